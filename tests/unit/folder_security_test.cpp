// Who may change the tree's folders: the judgement on descriptors written in
// SDDL, as Windows prints them, and the check of a whole tree against the
// stand-in, which refuses a tree that others may change for the machine's
// PATH and warns of one for the user's.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fixtures.h"
#include "frontend/folder_judgement.h"
#include "frontend/tree_security.h"
#include "platform/sddl.h"

namespace tandrivo {
namespace {

constexpr const char* kUser = "S-1-5-21-1-2-3-1000";  // the account running the program

// A folder an administrator made under C:\, which inherits C:\'s list.
constexpr const char* kUnderC =
    "D:AI(A;OICIID;FA;;;BA)(A;OICIID;FA;;;SY)(A;OICIID;0x1200a9;;;BU)(A;ID;0x1301bf;;;AU)"
    "(A;OICIIOID;SDGXGWGR;;;AU)";
// The same after the icacls line the refusals give.
constexpr const char* kRestricted =
    "O:BAD:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)";
// A folder under C:\Program Files.
constexpr const char* kProgramFiles =
    "O:S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"
    "D:AI(A;ID;FA;;;S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464)"
    "(A;CIIOID;GA;;;S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464)"
    "(A;ID;FA;;;SY)(A;OICIIOID;GA;;;SY)(A;ID;FA;;;BA)(A;OICIIOID;GA;;;BA)(A;ID;0x1200a9;;;BU)"
    "(A;OICIIOID;GXGR;;;BU)(A;OICIIOID;GA;;;CO)(A;ID;0x1200a9;;;AC)(A;OICIIOID;GXGR;;;AC)";
// C:\ itself.
constexpr const char* kDriveC =
    "O:S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"
    "D:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)(A;OICIIO;SDGXGWGR;;;AU)"
    "(A;;LC;;;AU)";

// A string that does not parse fails the test here with its text, but the check is not fatal: the
// caller gets an empty descriptor and goes on, so a typing mistake in one row does not keep the
// later rows from running.
SecurityDescriptor parsed(const char* sddl) {
  const auto descriptor = parseSddl(sddl);
  EXPECT_TRUE(descriptor) << sddl;
  return descriptor.value_or(SecurityDescriptor());
}

using Problem = Judgement::Problem;

// One row for a judgement that needs a single descriptor. The SID is expected in its full numeric
// form even where the SDDL uses a two-letter alias, so BU in a string is S-1-5-32-545 here, and it
// is empty when no problem is expected.
struct Row {
  const char* name;
  const char* sddl;
  Problem problem;
  const char* sid;
};

TEST(FolderJudgementTest, AFolderOfProgramsIsUnsafeWhenOthersMayChangeWhatIsInIt) {
  // Inheritance flags decide some rows. OIIO passes an entry to the files in the folder, so write,
  // append or delete there counts; CIIO passes it to subfolders alone and does not. Delete on the
  // folder itself is no problem here, because it matters only together with rights on the folder
  // above, which judgeAbove weighs. Deny entries are ignored, so a list that first denies and then
  // allows Users still counts as Writable.
  const Row rows[] = {
      {"under C:\\", kUnderC, Problem::Writable, "S-1-5-11"},
      {"restricted", kRestricted, Problem::None, ""},
      {"under Program Files", kProgramFiles, Problem::None, ""},
      {"Everyone may add a file", "O:BAD:(A;;FA;;;BA)(A;;0x2;;;WD)", Problem::Writable, "S-1-1-0"},
      {"Users may add a subfolder", "O:BAD:(A;;0x4;;;BU)", Problem::Writable, "S-1-5-32-545"},
      {"INTERACTIVE may delete child", "O:BAD:(A;;DT;;;IU)", Problem::Writable, "S-1-5-4"},
      {"another account may write the list", "O:BAD:(A;;WD;;;S-1-5-21-1-2-3-1001)",
       Problem::Writable, "S-1-5-21-1-2-3-1001"},
      {"write owner", "O:BAD:(A;;WO;;;AU)", Problem::Writable, "S-1-5-11"},
      {"generic write", "O:BAD:(A;;GW;;;BU)", Problem::Writable, "S-1-5-32-545"},
      {"generic all, files only", "O:BAD:(A;OIIO;GA;;;BU)", Problem::Writable, "S-1-5-32-545"},
      {"files may be written", "O:BAD:(A;OIIO;0x2;;;AU)", Problem::Writable, "S-1-5-11"},
      {"files may be appended to", "O:BAD:(A;OIIO;0x4;;;BU)", Problem::Writable, "S-1-5-32-545"},
      {"files may be deleted", "O:BAD:(A;OIIO;SD;;;AU)", Problem::Writable, "S-1-5-11"},
      {"files' list may be written", "O:BAD:(A;OIIO;WD;;;BU)", Problem::Writable, "S-1-5-32-545"},
      {"subfolders only", "O:BAD:(A;CIIO;FA;;;BU)", Problem::None, ""},
      {"delete on the folder itself", "O:BAD:(A;;SD;;;BU)", Problem::None, ""},
      {"creator owner", "O:BAD:(A;OICIIO;GA;;;CO)", Problem::None, ""},
      {"creator group", "O:BAD:(A;OICIIO;GA;;;CG)", Problem::None, ""},
      {"a deny is not subtracted", "O:BAD:(D;;FA;;;BU)(A;;FA;;;BU)", Problem::Writable,
       "S-1-5-32-545"},
      {"the running account", "O:BAD:(A;OICI;FA;;;S-1-5-21-1-2-3-1000)", Problem::None, ""},
      {"read and run for Everyone", "O:BAD:(A;OICI;0x1200a9;;;WD)", Problem::None, ""},
      {"no access list", "O:BAD:NO_ACCESS_CONTROL", Problem::Writable, "S-1-1-0"},
      {"owned by another account", "O:S-1-5-21-1-2-3-1001D:P(A;;FA;;;BA)", Problem::Owner,
       "S-1-5-21-1-2-3-1001"},
      {"owned by a stranger's uid under Wine", "O:AND:(A;;FA;;;BA)", Problem::Owner, "S-1-5-7"},
      {"owned by the running account", "O:S-1-5-21-1-2-3-1000D:(A;;FA;;;BA)", Problem::None, ""},
      {"owned by SYSTEM", "O:SYD:(A;;FA;;;SY)", Problem::None, ""},
  };
  for (const Row& row : rows) {
    // The running account is passed in because its own rights are accepted: full access for the
    // SID ending in 1000 gives None, while the right to write the list gives Writable for the one
    // ending in 1001.
    const Judgement judgement = judgeContents(parsed(row.sddl), kUser);
    EXPECT_EQ(judgement.problem, row.problem) << row.name;
    EXPECT_EQ(judgement.sid, row.sid) << row.name;
  }
}

// One row for a folder together with the one below it. The lower folder may be read, not read or
// missing, which takes both fields: a null string with the flag unset means its list is unknown,
// and the flag set means there is no such folder.
struct AboveRow {
  const char* name;
  const char* sddl;
  const char* below;  // null: not read
  // Changes the verdict for the same upper list. Users with 0x4 (add subfolder) give None above
  // the restricted folder, but Creatable when the folder below is missing, because they can then
  // make it themselves.
  bool belowMissing;
  Problem problem;
  const char* sid;
};

// Replacing a folder takes two rights: getting the present one out of the way and adding another.
// Adding alone (0x4) gives None, while 0x44 also holds delete child (0x40) and gives Replaceable.
// Writing the list or taking ownership is enough alone, since it lets the holder grant the rest.
// The two halves may come from different lists, but not from two unrelated accounts.
TEST(FolderJudgementTest, AFolderAboveIsUnsafeWhenOthersMayPutAnotherInPlaceOfTheOneBelow) {
  // The drive's root lets Authenticated Users add subfolders (LC is 0x4). Above the restricted
  // tree that is harmless, as its protected list gives them no delete. Above a folder that took
  // over the inherited entries it is Replaceable, because 0x1301bf there contains delete
  // (0x10000). Where different SIDs hold the two halves, the one expected is the one that adds:
  // Users, not the Authenticated Users who may delete the folder below.
  const AboveRow rows[] = {
      {"under C:\\, through the inheritable entry", kUnderC, nullptr, false, Problem::Replaceable,
       "S-1-5-11"},
      {"under C:\\, above its own bin", kUnderC, kUnderC, false, Problem::Replaceable, "S-1-5-11"},
      {"restricted", kRestricted, nullptr, false, Problem::None, ""},
      {"restricted, above its bin", kRestricted, kRestricted, false, Problem::None, ""},
      {"under Program Files", kProgramFiles, nullptr, false, Problem::None, ""},
      {"C:\\ above a restricted tree", kDriveC, kRestricted, false, Problem::None, ""},
      {"C:\\ above a folder it passed its entries to", kDriveC, kUnderC, false,
       Problem::Replaceable, "S-1-5-11"},
      {"owned by another account", "O:S-1-5-21-1-2-3-1001D:(A;;FA;;;BA)", nullptr, false,
       Problem::Owner, "S-1-5-21-1-2-3-1001"},
      {"Users may write its list", "O:BAD:(A;;WD;;;BU)", nullptr, false, Problem::Replaceable,
       "S-1-5-32-545"},
      {"Users may take it over", "O:BAD:(A;;WO;;;BU)", nullptr, false, Problem::Replaceable,
       "S-1-5-32-545"},
      {"generic all", "O:BAD:(A;;GA;;;IU)", nullptr, false, Problem::Replaceable, "S-1-5-4"},
      {"add subfolder and delete child", "O:BAD:(A;;0x44;;;BU)", nullptr, false,
       Problem::Replaceable, "S-1-5-32-545"},
      {"add subfolder alone", "O:BAD:(A;;0x4;;;BU)", kRestricted, false, Problem::None, ""},
      {"add subfolder, the one below deletable by everyone", "O:BAD:(A;;0x4;;;BU)",
       "O:BAD:(A;;SD;;;AU)", false, Problem::Replaceable, "S-1-5-32-545"},
      {"add subfolder and delete below, two other accounts", "O:BAD:(A;;0x4;;;S-1-5-21-1-2-3-1001)",
       "O:BAD:(A;;SD;;;S-1-5-21-1-2-3-1002)", false, Problem::None, ""},
      {"add subfolder, the one below missing", "O:BAD:(A;;0x4;;;BU)", nullptr, true,
       Problem::Creatable, "S-1-5-32-545"},
      {"delete inherited by files alone", "O:BAD:(A;;0x4;;;BU)(A;OIIO;SD;;;BU)", nullptr, false,
       Problem::None, ""},
      {"add subfolder for files' creators", "O:BAD:(A;;0x4;;;CO)(A;CI;SD;;;CO)", nullptr, false,
       Problem::None, ""},
      {"no access list", "O:BAD:NO_ACCESS_CONTROL", nullptr, false, Problem::Replaceable,
       "S-1-1-0"},
  };
  for (const AboveRow& row : rows) {
    // The empty descriptor only gives the variable a value when nothing was read; the next call
    // then passes a null pointer instead of it. The variable has to be a local, because its
    // address is handed on.
    const SecurityDescriptor below = row.below ? parsed(row.below) : SecurityDescriptor();
    const Judgement judgement =
        judgeAbove(parsed(row.sddl), row.below ? &below : nullptr, row.belowMissing, kUser);
    EXPECT_EQ(judgement.problem, row.problem) << row.name;
    EXPECT_EQ(judgement.sid, row.sid) << row.name;
  }
}

// The numbers follow from the letters. OICIID is 0x1 + 0x2 + 0x10 = 0x13, CIIO is 0x2 + 0x8 =
// 0x0a, and SDWD is 0x10000 + 0x40000 = 0x50000. P sets protectedDacl, and the entries keep the
// order in which they are written.
TEST(SddlTest, ReadsOwnerFlagsRightsAndSids) {
  const SecurityDescriptor descriptor =
      parsed("O:S-1-5-21-1-2-3-1001G:SYD:PAI(A;OICIID;0x1200a9;;;BU)(D;CIIO;SDWD;;;S-1-5-7)");
  EXPECT_EQ(descriptor.owner, "S-1-5-21-1-2-3-1001");
  EXPECT_TRUE(descriptor.protectedDacl);
  EXPECT_FALSE(descriptor.nullDacl);
  // Fatal, because the lines after it index the entries and would read past the end of a shorter
  // list.
  ASSERT_EQ(descriptor.entries.size(), 2u);
  EXPECT_EQ(descriptor.entries[0].type, AccessEntry::Type::Allow);
  EXPECT_EQ(descriptor.entries[0].flags, 0x13u);
  EXPECT_EQ(descriptor.entries[0].mask, 0x1200a9u);
  EXPECT_EQ(descriptor.entries[0].sid, "S-1-5-32-545");
  EXPECT_EQ(descriptor.entries[1].type, AccessEntry::Type::Deny);
  EXPECT_EQ(descriptor.entries[1].flags, 0x0au);
  EXPECT_EQ(descriptor.entries[1].mask, 0x50000u);
  EXPECT_EQ(descriptor.entries[1].sid, "S-1-5-7");
  // An unknown right or an unknown account alias makes the whole string fail. Dropping just that
  // entry would judge a folder by a list shorter than its real one.
  EXPECT_FALSE(parseSddl("D:(A;;XX;;;BA)"));
  EXPECT_FALSE(parseSddl("D:(A;;FA;;;ZZ)"));
  EXPECT_TRUE(parseSddl("O:BAD:NO_ACCESS_CONTROL")->nullDacl);
}

// The ending shared by refusals that call for a tighter list. It starts with a blank because it
// follows another sentence, and it has C:\ruk written into it, so tests with another root spell
// out their own text. Accounts are given as *SID, which icacls accepts whatever language Windows
// names them in. As this is a plain pointer, a message made of literals alone needs a std::string
// on one side of the +.
const char* const kRestrictLine =
    " Restrict the tree first (icacls C:\\ruk /inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F "
    "*S-1-5-18:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX) or unpack it under C:\\Program Files. No "
    "changes to registry was made.\n";

// The whole tree, against the stand-in: C:\ruk with bin, lib\gcc-lib,
// include and share, each an administrator's folder unless a row says
// otherwise.
class TreeSecurityTest : public ProgramTest {
 protected:
  // Overrides the base so that a reset in the middle of a test brings back the whole default tree
  // as well. The base runs first and the folder list is set after it. Tests that need another
  // layout assign or extend platform.directories after this call, never before it.
  void reset() override {
    ProgramTest::reset();
    platform.directories = {"C:\\ruk",          "C:\\ruk\\bin",   "C:\\ruk\\lib\\gcc-lib",
                            "C:\\ruk\\include", "C:\\ruk\\share", "C:\\ruk\\tmp"};
  }
  void SetUp() override { reset(); }
  std::string& sddl(const std::string& folder) { return platform.folderSecurity.sddl[folder]; }
  // Nothing was opened, locked or recorded.
  void expectNothingDone() {
    // The whole call list is compared, so one more recorded call of whatever kind fails the test.
    // The version query is the single call that a refused run may have made.
    EXPECT_EQ(platform.calls, Texts{"version"});
    EXPECT_TRUE(platform.machineKeys.empty());
    EXPECT_TRUE(platform.writes.empty());
  }
};

struct TreeRow {
  const char* name;
  std::vector<std::pair<std::string, std::string>> folders;  // folder, SDDL
  std::string error;
};

TEST_F(TreeSecurityTest, AMachineRunRefusesATreeThatOthersMayChange) {
  const std::string au = "NT AUTHORITY\\Authenticated Users";
  // In the row for the root, Authenticated Users may add subfolders (0x4) and pass delete on to
  // subfolders (CIIO;SD). That entry reaches lib as well as bin, but one line naming bin is
  // expected, not one for each folder below.
  const TreeRow rows[] = {
      {"bin",
       {{"C:\\ruk\\bin", kUnderC}},
       "Error: C:\\ruk\\bin can be changed by " + au +
           ", not only by administrators: any user of this computer could put a program or a DLL "
           "there, and every user's programs, services running as the system account among them, "
           "would run it from the machine's PATH." +
           kRestrictLine},
      {"lib\\gcc-lib",
       {{"C:\\ruk\\lib\\gcc-lib", kUnderC}},
       "Error: C:\\ruk\\lib\\gcc-lib can be changed by " + au +
           ", not only by administrators: any user of this computer could put a program there, "
           "which gcc runs for every user through GCC_EXEC_PREFIX." +
           kRestrictLine},
      {"the root",
       {{"C:\\ruk", "O:BAD:(A;OICI;FA;;;BA)(A;;0x4;;;AU)(A;CIIO;SD;;;AU)"}},
       "Error: C:\\ruk can be changed by " + au +
           ", who could rename C:\\ruk\\bin away and put a folder of their own in its place." +
           kRestrictLine},
      {"lib, above gcc-lib",
       {{"C:\\ruk\\lib", "O:BAD:(A;OICI;FA;;;BA)(A;;0x44;;;BU)"}},
       "Error: C:\\ruk\\lib can be changed by BUILTIN\\Users, who could rename "
       "C:\\ruk\\lib\\gcc-lib away and put a folder of their own in its place." +
           std::string(kRestrictLine)},
      {"C:\\, above the root",
       {{"C:\\", "O:SYD:(A;OICI;FA;;;BA)(A;;GA;;;WD)"}},
       "Error: C:\\ can be changed by Everyone, who could rename C:\\ruk away and put a folder "
       "of their own in its place." +
           std::string(kRestrictLine)},
      {"the root's owner",
       {{"C:\\ruk", "O:S-1-5-21-1-2-3-1001D:(A;OICI;FA;;;BA)"}},
       "Error: C:\\ruk is owned by PC01\\jdoe, who can always change who may write to it. Make "
       "Administrators its owner first (icacls C:\\ruk /setowner *S-1-5-32-544 /T). No changes "
       "to registry was made.\n"},
      {"an owner above the root",
       {{"C:\\", "O:S-1-5-21-1-2-3-1001D:(A;OICI;FA;;;BA)"}},
       "Error: C:\\ is owned by PC01\\jdoe, who can always change who may write to it. Make "
       "Administrators its owner first (icacls C:\\ /setowner *S-1-5-32-544). No changes to "
       "registry was made.\n"},
      {"an owner without a name",
       {{"C:\\ruk\\bin", "O:S-1-5-21-9-9-9-1234D:(A;OICI;FA;;;BA)"}},
       "Error: C:\\ruk\\bin is owned by S-1-5-21-9-9-9-1234, who can always change who may write "
       "to it. Make Administrators its owner first (icacls C:\\ruk /setowner *S-1-5-32-544 /T). "
       "No changes to registry was made.\n"},
  };
  for (const TreeRow& row : rows) {
    // The plain run, the dry run and the check have to refuse with the same text and the same exit
    // code, so a check cannot pass a tree that the real run would turn down.
    for (const char* action : {"", "--dry-run", "--check"}) {
      reset();
      for (const auto& [folder, text] : row.folders) sddl(folder) = text;
      Texts args = {"--machine", "C:\\ruk"};
      // The empty action stands for no option. Inserting it would hand the program an empty
      // argument instead of leaving the argument out.
      if (*action != '\0') args.insert(args.begin(), action);
      EXPECT_EQ(run(args), 1) << row.name << " " << action;
      EXPECT_EQ(console.errors, Texts{row.error}) << row.name << " " << action;
      EXPECT_EQ(console.printed, Texts{}) << row.name << " " << action;
      expectNothingDone();
    }
  }
}

TEST_F(TreeSecurityTest, AMissingFolderIsJudgedByTheNearestOneAboveIt) {
  // Only the root exists, so bin and lib\gcc-lib are both missing and the root is the nearest
  // folder to judge for either. Users hold 0x4 there, which is enough to create what is missing,
  // and a single message naming bin is expected.
  platform.directories = {"C:\\ruk"};
  sddl("C:\\ruk") = "O:BAD:(A;OICI;FA;;;BA)(A;;0x4;;;BU)";
  EXPECT_EQ(run({"--machine", "C:\\ruk"}), 1);
  EXPECT_EQ(console.errors,
            Texts{"Error: C:\\ruk can be changed by BUILTIN\\Users, who could create C:\\ruk\\bin, "
                  "which does not exist yet, as a folder of their own." +
                  std::string(kRestrictLine)});
  expectNothingDone();

  // The same folder with lib\gcc-lib missing alone.
  reset();
  // With lib present, the nearest folder above the missing gcc-lib is lib and no longer the root,
  // so the message has to name lib even though the root's own list is in order.
  platform.directories = {"C:\\ruk", "C:\\ruk\\bin", "C:\\ruk\\lib"};
  sddl("C:\\ruk\\lib") = "O:BAD:(A;OICI;FA;;;BA)(A;;0x4;;;BU)";
  EXPECT_EQ(run({"--machine", "C:\\ruk"}), 1);
  EXPECT_EQ(console.errors, Texts{"Error: C:\\ruk\\lib can be changed by BUILTIN\\Users, who "
                                  "could create C:\\ruk\\lib\\gcc-lib, which does not exist yet, "
                                  "as a folder of their own." +
                                  std::string(kRestrictLine)});
}

TEST_F(TreeSecurityTest, ALinkIsFollowedAndWhereItLeadsIsJudgedToo) {
  platform.directories.push_back("D:\\trees\\bin");
  platform.folderSecurity.links["C:\\ruk\\bin"] = "D:\\trees\\bin";
  // The bad list sits on the link's target while C:\ruk\bin keeps its default, so a judgement that
  // stopped at the link would find nothing. The message names the target, which is the folder that
  // has to be changed.
  sddl("D:\\trees\\bin") = "O:BAD:(A;OICI;FA;;;BA)(A;OICI;FA;;;WD)";
  EXPECT_EQ(run({"--machine", "C:\\ruk"}), 1);
  ASSERT_EQ(console.errors.size(), 1u);
  // Searching backwards from position 0 can only match at the very start, so a result of 0 means
  // the message begins with this text. The rest of the line is left unchecked.
  EXPECT_EQ(console.errors[0].rfind("Error: D:\\trees\\bin can be changed by Everyone, not only "
                                    "by administrators: ",
                                    0),
            0u)
      << console.errors[0];

  reset();
  platform.directories.push_back("D:\\trees\\bin");
  platform.folderSecurity.links["C:\\ruk\\bin"] = "D:\\trees\\bin";
  // Now the target's own list is in order and the folder above it is the problem: Users may write
  // the list of D:\trees, can thereby give themselves the other rights, and could then swap
  // D:\trees\bin.
  sddl("D:\\trees") = "O:BAD:(A;OICI;FA;;;BA)(A;;WD;;;BU)";
  EXPECT_EQ(run({"--machine", "C:\\ruk"}), 1);
  EXPECT_EQ(console.errors,
            Texts{"Error: D:\\trees can be changed by BUILTIN\\Users, who could rename "
                  "D:\\trees\\bin away and put a folder of their own in its place." +
                  std::string(kRestrictLine)});

  reset();
  platform.directories.push_back("\\\\server\\share\\bin");
  // A target on a share is refused for its place and not for its access list. The message gives
  // both the root as typed and the target, because the typed path alone does not show that it
  // leaves the computer.
  platform.folderSecurity.links["C:\\ruk\\bin"] = "\\\\server\\share\\bin";
  EXPECT_EQ(run({"--machine", "C:\\ruk"}), 1);
  EXPECT_EQ(console.errors,
            Texts{"Error: the root directory C:\\ruk leads to \\\\server\\share\\bin, on the "
                  "network: whoever controls the share, or the network on the way, would control "
                  "what every user runs from the machine's PATH. Unpack the tree on a local "
                  "drive, under C:\\Program Files. No changes to registry was made.\n"});
}

TEST_F(TreeSecurityTest, AMachineRunRefusesARootThatIsNotAFolderOfItsOwnOnThisComputer) {
  struct Case {
    const char* root;
    std::string error;
  };
  // The kind of root is settled before its access lists matter. The relative "ruk" is not among
  // the folders that exist, yet the expected message is the one about relative paths, so that test
  // comes before the one for existence. N:\ruk looks like a local path and is known as remote only
  // by its drive letter.
  const Case cases[] = {
      {"C:\\rukk",
       "Error: the root directory C:\\rukk does not exist: whoever creates it first would own "
       "what every user runs from its bin folder on the machine's PATH. Unpack the tree first, "
       "under C:\\Program Files. No changes to registry was made.\n"},
      {"ruk",
       "Error: the root directory ruk is relative: every program would look for it from its own "
       "current folder or drive, and run what it finds there. Give --machine the full path, such "
       "as \"C:\\Program Files\\ruk\". No changes to registry was made.\n"},
      {"\\\\server\\share\\ruk",
       "Error: the root directory \\\\server\\share\\ruk is on the network: whoever controls the "
       "share, or the network on the way, would control what every user runs from the machine's "
       "PATH. Unpack the tree on a local drive, under C:\\Program Files. No changes to registry "
       "was made.\n"},
      {"N:\\ruk",
       "Error: the root directory N:\\ruk is on the network: whoever controls the share, or the "
       "network on the way, would control what every user runs from the machine's PATH. Unpack "
       "the tree on a local drive, under C:\\Program Files. No changes to registry was made.\n"},
      {"E:\\ruk",
       "Error: the root directory E:\\ruk is on a volume that keeps no access lists (FAT or "
       "exFAT): any user of this computer could put programs in it that every user, services "
       "running as the system account among them, would run from the machine's PATH. Unpack the "
       "tree on an NTFS volume, under C:\\Program Files. No changes to registry was made.\n"},
  };
  for (const Case& c : cases) {
    for (const char* action : {"", "--check"}) {
      reset();
      // The network and FAT roots are added as existing folders, so their refusals cannot come
      // from the test for existence. C:\rukk is left out on purpose.
      platform.directories.insert(platform.directories.end(),
                                  {"N:\\ruk", "E:\\ruk", "E:\\ruk\\bin", "\\\\server\\share\\ruk"});
      platform.outside.remoteDrives = "N";
      platform.folderSecurity.fatDrives = "E";
      Texts args = {"--machine", c.root};
      if (*action != '\0') args.insert(args.begin(), action);
      EXPECT_EQ(run(args), 1) << c.root << " " << action;
      EXPECT_EQ(console.errors, Texts{c.error}) << c.root << " " << action;
      expectNothingDone();
    }
  }
  // The user's scope only warns of those, as it did.
  reset();
  EXPECT_EQ(run({"C:\\rukk"}), 0);
  EXPECT_EQ(console.errors, Texts{"Warning: the root directory C:\\rukk does not exist; the "
                                  "values are written as typed.\n"});
  // A network drive is not looked into beyond its root.
  reset();
  platform.directories = {"N:\\ruk", "N:\\ruk\\bin"};
  platform.outside.remoteDrives = "N";
  EXPECT_EQ(run({"N:\\ruk"}), 0);
  EXPECT_EQ(console.errors, Texts{});
  // Shows that no descriptor was read at all, which is more than the absence of warnings: a read
  // that found nothing wrong would give no message either.
  EXPECT_EQ(platform.folderSecurity.reads, Texts{});
  // A volume without access lists, once, not for each of its folders.
  reset();
  platform.directories = {"E:\\ruk", "E:\\ruk\\bin", "E:\\ruk\\lib\\gcc-lib"};
  platform.folderSecurity.fatDrives = "E";
  EXPECT_EQ(run({"E:\\ruk"}), 0);
  // Three folders of the tree lie on the volume, but the lack of access lists belongs to the
  // volume, so one warning naming the root is expected.
  EXPECT_EQ(console.errors,
            Texts{"Warning: the root directory E:\\ruk is on a volume that keeps no access lists "
                  "(FAT or exFAT): any user of this computer could put programs in it that then "
                  "run as you.\n"});
}

// Without the quotation marks icacls would take C:\dev as the path and the rest as further
// arguments. Both remedies are covered, the restricting one through a writable bin and the one
// that sets the owner through the root.
TEST_F(TreeSecurityTest, ARootWithABlankIsQuotedInTheIcaclsLines) {
  platform.directories = {"C:\\dev tools\\ruk", "C:\\dev tools\\ruk\\bin"};
  sddl("C:\\dev tools\\ruk\\bin") = kUnderC;
  EXPECT_EQ(run({"--machine", "C:\\dev tools\\ruk"}), 1);
  ASSERT_EQ(console.errors.size(), 1u);
  EXPECT_NE(console.errors[0].find(" Restrict the tree first (icacls \"C:\\dev tools\\ruk\" "
                                   "/inheritance:r /grant:r "),
            std::string::npos)
      << console.errors[0];

  reset();
  platform.directories = {"C:\\dev tools\\ruk", "C:\\dev tools\\ruk\\bin"};
  sddl("C:\\dev tools\\ruk") = "O:S-1-5-21-1-2-3-1001D:(A;OICI;FA;;;BA)";
  EXPECT_EQ(run({"--machine", "C:\\dev tools\\ruk"}), 1);
  ASSERT_EQ(console.errors.size(), 1u);
  EXPECT_NE(console.errors[0].find("(icacls \"C:\\dev tools\\ruk\" /setowner *S-1-5-32-544 /T)"),
            std::string::npos)
      << console.errors[0];
}

TEST_F(TreeSecurityTest, AFolderWhoseAccessCannotBeReadIsRefused) {
  // The value is the system error that reading this folder gives, and it has to turn up unchanged
  // in the message. For the machine an unreadable list counts as a refusal, because nothing then
  // shows that others are kept out.
  platform.folderSecurity.failing["C:\\ruk\\bin"] = 5;
  EXPECT_EQ(run({"--machine", "C:\\ruk"}), 1);
  EXPECT_EQ(console.errors,
            Texts{"Error: cannot read who may change C:\\ruk\\bin: system error 5; a tree for "
                  "every user must be one whose access can be checked. No changes to registry "
                  "was made.\n"});
  expectNothingDone();
  // The user's scope says nothing of it.
  reset();
  platform.folderSecurity.failing["C:\\ruk\\bin"] = 5;
  EXPECT_EQ(run({"C:\\ruk"}), 0);
  EXPECT_EQ(console.errors, Texts{});
}

TEST_F(TreeSecurityTest, ASafeTreeRunsForTheMachineWithWarningsOfWhatBuildsRead) {
  EXPECT_EQ(run({"--machine", "C:\\ruk"}), 0);
  EXPECT_EQ(console.errors, Texts{});
  // The first record under the machine key shows that the run went through to its changes; an exit
  // code of 0 with no errors would not prove that alone.
  EXPECT_EQ(platform.machineKeys.count("Records\\0000000001"), 1u);

  reset();
  sddl("C:\\ruk\\include") = "O:BAD:(A;OICI;FA;;;BA)(A;OICI;FA;;;WD)";
  // Users may only delete files in share (OIIO;SD) and cannot add one, and that is already enough
  // for the warning. Folders that builds read are judged by their contents as bin is, but the
  // outcome is a warning and the run goes on.
  sddl("C:\\ruk\\share") = "O:BAD:(A;OICI;FA;;;BA)(A;OIIO;SD;;;BU)";
  EXPECT_EQ(run({"--machine", "C:\\ruk"}), 0);
  // The list holds two texts, and the preprocessor splits macro arguments at commas inside braces.
  // The outer parentheses keep it one argument.
  EXPECT_EQ(console.errors,
            (Texts{"Warning: C:\\ruk\\include can be changed by Everyone: any user of this "
                   "computer could change the headers, libraries or parser skeletons that every "
                   "build with the tree reads from there.\n",
                   "Warning: C:\\ruk\\share can be changed by BUILTIN\\Users: any user of this "
                   "computer could change the headers, libraries or parser skeletons that every "
                   "build with the tree reads from there.\n"}));
  EXPECT_EQ(platform.machineKeys.count("Records\\0000000001"), 1u);
}

TEST_F(TreeSecurityTest, TheUserScopeAndShellWarnAndGoAhead) {
  // The order is part of the check: first the two folders that programs are run from, then the
  // root above them, then include, which builds read. Unlike the machine's refusal, which ends
  // with one message, the user's scope reports all four findings.
  const Texts expected = {
      "Warning: C:\\ruk\\bin can be changed by Everyone: any user of this computer could put "
      "programs there that then run as you.\n",
      "Warning: C:\\ruk\\lib\\gcc-lib is owned by PC01\\jdoe, who can always change who may write "
      "to it.\n",
      "Warning: C:\\ruk can be changed by NT AUTHORITY\\Authenticated Users, who could rename "
      "C:\\ruk\\bin away and put a folder of their own in its place, with programs that then run "
      "as you.\n",
      "Warning: C:\\ruk\\include can be changed by BUILTIN\\Users: any user of this computer "
      "could change the headers, libraries or parser skeletons that every build with the tree "
      "reads from there.\n",
  };
  // Planting is a function of its own because reset() between the two runs takes the descriptors
  // away, and both runs have to meet the same tree to give the same warnings.
  const auto plant = [&] {
    sddl("C:\\ruk\\bin") = "O:BAD:(A;OICI;FA;;;BA)(A;OICI;FA;;;WD)";
    sddl("C:\\ruk\\lib\\gcc-lib") = "O:S-1-5-21-1-2-3-1001D:(A;OICI;FA;;;BA)";
    sddl("C:\\ruk") = "O:BAD:(A;OICI;FA;;;BA)(A;;0x4;;;AU)(A;CIIO;SD;;;AU)";
    sddl("C:\\ruk\\include") = "O:BAD:(A;OICI;FA;;;BA)(A;;GW;;;BU)";
  };
  plant();
  EXPECT_EQ(run({"C:\\ruk"}), 0);
  EXPECT_EQ(console.errors, expected);
  // The variable was written, so the warnings did not stop the run.
  EXPECT_EQ(platform.get("LIBRARY_PATH")->text, "C:\\ruk\\lib");

  reset();
  plant();
  process.files = {"C:\\Windows\\system32\\cmd.exe"};
  process.environment["ComSpec"] = "C:\\Windows\\system32\\cmd.exe";
  EXPECT_EQ(run({"--shell", "C:\\ruk"}), 0);
  EXPECT_EQ(console.errors, expected);
  EXPECT_EQ(process.runs.size(), 1u);
}

}  // namespace
}  // namespace tandrivo

namespace tandrivo {
namespace {

TEST(FolderJudgementTest, AMachineKeyIsUnsafeUnlessAdministratorsAloneMayChangeIt) {
  // Registry rights are weighed differently from folder rights. Delete on the key itself counts as
  // Writable, though the same right on a folder of programs does not. KW is 0x20006 and so
  // contains both set value (0x2) and create subkey (0x4), while KR contains neither and is
  // accepted for Users.
  const Row rows[] = {
      {"as the program makes it", "O:BAD:P(A;CI;KA;;;BA)(A;CI;KA;;;SY)(A;CI;KR;;;BU)",
       Problem::None, ""},
      {"inherited from Software",
       "O:BAD:AI(A;CIIOID;GA;;;CO)(A;CIID;KR;;;BU)(A;CIID;KA;;;BA)"
       "(A;CIID;KA;;;SY)(A;CIID;KR;;;AC)",
       Problem::None, ""},
      {"owned by TrustedInstaller",
       "O:S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464D:(A;;KA;;;BA)",
       Problem::None, ""},
      {"owned by SYSTEM", "O:SYD:(A;;KA;;;SY)", Problem::None, ""},
      {"owned by the account that runs the program", "O:S-1-5-21-1-2-3-1000D:(A;;KA;;;BA)",
       Problem::Owner, "S-1-5-21-1-2-3-1000"},
      {"Users may set values", "O:BAD:(A;;0x2;;;BU)", Problem::Writable, "S-1-5-32-545"},
      {"Everyone may make subkeys", "O:BAD:(A;;0x4;;;WD)", Problem::Writable, "S-1-1-0"},
      {"another account may write the list", "O:BAD:(A;;WD;;;S-1-5-21-1-2-3-1001)",
       Problem::Writable, "S-1-5-21-1-2-3-1001"},
      {"Users may delete it", "O:BAD:(A;;SD;;;BU)", Problem::Writable, "S-1-5-32-545"},
      {"Users may write", "O:BAD:(A;;KW;;;BU)", Problem::Writable, "S-1-5-32-545"},
      {"no access list", "O:BAD:NO_ACCESS_CONTROL", Problem::Writable, "S-1-1-0"},
  };
  for (const Row& row : rows) {
    // No running account is passed, unlike in judgeContents: a key owned by the account that runs
    // the program is an Owner problem here, where a folder owned by it is accepted.
    const Judgement judgement = judgeMachineKey(parsed(row.sddl));
    EXPECT_EQ(judgement.problem, row.problem) << row.name;
    EXPECT_EQ(judgement.sid, row.sid) << row.name;
  }
}

TEST_F(TreeSecurityTest, AMachineKeyThatOthersMayChangeIsNotUsed) {
  // The end of the message is the same for the five argument lists below, including the undo runs,
  // where the records would be read back and written into the environment.
  const std::string tail =
      ": whoever may change it may change the records whose values tandrivo --undo --machine "
      "writes into every user's environment, so it is not used. Check what it holds, then delete "
      "it (reg delete \"HKEY_LOCAL_MACHINE\\Software\\Tandrivo\\Records\" /f). No changes to "
      "registry was made.\n";
  for (const Texts& args :
       {Texts{"--machine", "C:\\ruk"}, Texts{"--dry-run", "--machine", "C:\\ruk"},
        Texts{"--check", "--machine", "C:\\ruk"}, Texts{"--undo", "--machine"},
        Texts{"--check", "--undo", "--machine"}}) {
    reset();
    // The upper key has an acceptable list and the Records key below it does not, so the refusal
    // shows that the lower key is judged by itself and not by its parent.
    platform.folderSecurity.machineKeys["Software\\Tandrivo"] =
        "O:BAD:P(A;CI;KA;;;BA)(A;CI;KR;;;BU)";
    platform.folderSecurity.machineKeys["Software\\Tandrivo\\Records"] = "O:BAD:(A;;KA;;;BU)";
    EXPECT_EQ(run(args), 1) << args[0];
    EXPECT_EQ(console.errors,
              Texts{"Error: HKEY_LOCAL_MACHINE\\Software\\Tandrivo\\Records can be changed by "
                    "BUILTIN\\Users, not only by administrators" +
                    tail})
        << args[0];
    expectNothingDone();
  }
  reset();
  // The list is present but has no entries, so it grants nothing to anyone and the owner is the
  // only ground left for the refusal.
  platform.folderSecurity.machineKeys["Software\\Tandrivo"] = "O:S-1-5-21-1-2-3-1001D:";
  EXPECT_EQ(run({"--undo", "--machine"}), 1);
  ASSERT_EQ(console.errors.size(), 1u);
  EXPECT_EQ(console.errors[0].rfind("Error: HKEY_LOCAL_MACHINE\\Software\\Tandrivo is owned by "
                                    "PC01\\jdoe, not by Administrators, SYSTEM or "
                                    "TrustedInstaller: ",
                                    0),
            0u)
      << console.errors[0];
  // A list reads the records too; the user's scope does not look.
  reset();
  platform.folderSecurity.machineKeys["Software\\Tandrivo"] = "O:BAD:(A;;KA;;;BU)";
  // Listing writes nothing, but it is refused as well, because what it would show comes from
  // records that others could have altered.
  EXPECT_EQ(run({"--list", "--machine"}), 1);
  ASSERT_EQ(console.errors.size(), 1u);
  EXPECT_EQ(
      console.errors[0].rfind("Error: HKEY_LOCAL_MACHINE\\Software\\Tandrivo can be changed by "
                              "BUILTIN\\Users, not only by administrators: ",
                              0),
      0u)
      << console.errors[0];
  expectNothingDone();
  reset();
  platform.folderSecurity.machineKeys["Software\\Tandrivo"] = "O:BAD:(A;;KA;;;BU)";
  EXPECT_EQ(run({"C:\\ruk"}), 0);
  EXPECT_EQ(run({"--list"}), 0);
  EXPECT_EQ(console.errors, Texts{});
}

}  // namespace
}  // namespace tandrivo

namespace tandrivo {
namespace {

// Everyone, Authenticated Users, Users and INTERACTIVE each hold every user,
// so one account and such a group may be the same person: a root that lets
// one add a subfolder while the other may delete bin (on bin, by deleting
// children of the root, or by an entry bin inherits) is refused, either way
// round. An entry that only folders made below inherit is not the root's own.
TEST_F(TreeSecurityTest, AGroupOfEveryUserMayBeAnyOneAccount) {
  // Add subfolder (0x4) for the account that the messages call PC01\jdoe. In the root's list this
  // is one half of a replacement; the rows supply the other half, a right to delete bin, in
  // different ways.
  const std::string jdoe = "(A;;0x4;;;S-1-5-21-1-2-3-1001)";
  const std::string byJdoe = "(A;;SD;;;S-1-5-21-1-2-3-1001)";
  // The refusal names whoever may add the subfolder and not whoever may delete: jdoe where the
  // account adds, the group where the group does. In the row where bin inherits INTERACTIVE's
  // delete, bin's planted list names administrators alone and has no P flag, yet the root's CIIO
  // entry is counted against it. Two separate accounts, ending in 1001 and 1002, are not taken to
  // be one person, so that row is admitted.
  const struct {
    const char* name;
    std::string root;  // entries after the administrators'
    std::string bin;
    const char* principal;  // whom the refusal names; null: admitted
  } rows[] = {
      {"an account adds, Everyone deletes bin", jdoe, "(A;;SD;;;WD)", "PC01\\jdoe"},
      {"an account adds, Authenticated Users delete bin", jdoe, "(A;;SD;;;AU)", "PC01\\jdoe"},
      {"an account adds, INTERACTIVE deletes bin", jdoe, "(A;;SD;;;IU)", "PC01\\jdoe"},
      {"an account adds, Users delete bin", jdoe, "(A;;SD;;;BU)", "PC01\\jdoe"},
      {"an account adds, Authenticated Users delete children", jdoe + "(A;;DT;;;AU)", "",
       "PC01\\jdoe"},
      {"an account adds, bin inherits INTERACTIVE's delete", jdoe + "(A;CIIO;SD;;;IU)", "",
       "PC01\\jdoe"},
      {"Everyone adds, an account deletes bin", "(A;;0x4;;;WD)", byJdoe, "Everyone"},
      {"Authenticated Users add, an account deletes bin", "(A;;0x4;;;AU)", byJdoe,
       "NT AUTHORITY\\Authenticated Users"},
      {"INTERACTIVE adds, an account deletes bin", "(A;;0x4;;;IU)", byJdoe,
       "NT AUTHORITY\\INTERACTIVE"},
      {"an account adds, another deletes bin", jdoe, "(A;;SD;;;S-1-5-21-1-2-3-1002)", nullptr},
      {"an account adds only in the folders made below", "(A;CIIO;0x4;;;S-1-5-21-1-2-3-1001)",
       "(A;;SD;;;AU)", nullptr},
  };
  for (const auto& row : rows) {
    reset();
    // Administrators keep full access in both lists, so the row's own entries are what decides the
    // outcome.
    sddl("C:\\ruk") = "O:BAD:(A;OICI;FA;;;BA)" + row.root;
    sddl("C:\\ruk\\bin") = "O:BAD:(A;OICI;FA;;;BA)" + row.bin;
    if (row.principal == nullptr) {
      EXPECT_EQ(run({"--machine", "C:\\ruk"}), 0) << row.name;
      EXPECT_EQ(console.errors, Texts{}) << row.name;
      continue;
    }
    EXPECT_EQ(run({"--machine", "C:\\ruk"}), 1) << row.name;
    EXPECT_EQ(console.errors,
              Texts{"Error: C:\\ruk can be changed by " + std::string(row.principal) +
                    ", who could rename C:\\ruk\\bin away and put a folder of "
                    "their own in its place." +
                    kRestrictLine})
        << row.name;
    expectNothingDone();
  }
}

// The folder above C:\ruk is C:\, the drive's root: "C:" would be the
// drive's current folder, wherever that is. A tree may be a drive's root
// itself, and every folder in it is then in the tree.
TEST_F(TreeSecurityTest, TheFoldersAboveEndAtTheDrivesRoot) {
  EXPECT_EQ(run({"--machine", "C:\\ruk"}), 0);
  const Texts& reads = platform.folderSecurity.reads;
  EXPECT_NE(std::find(reads.begin(), reads.end(), "C:\\"), reads.end());
  for (const std::string& read : reads) EXPECT_FALSE(isDriveName(read)) << read;

  reset();
  platform.directories = {"D:\\", "D:\\bin", "D:\\lib\\gcc-lib"};
  sddl("D:\\lib") = "O:S-1-5-21-1-2-3-1001D:(A;OICI;FA;;;BA)";
  EXPECT_EQ(run({"--machine", "D:\\"}), 1);
  EXPECT_EQ(console.errors,
            Texts{"Error: D:\\lib is owned by PC01\\jdoe, who can always change who may write to "
                  "it. Make Administrators its owner first (icacls D:\\ /setowner *S-1-5-32-544 "
                  "/T). No changes to registry was made.\n"});
  expectNothingDone();
}

// What builds read is warned of, never refused, even when it is missing
// from a root where others may create it.
TEST_F(TreeSecurityTest, AMissingFolderThatBuildsReadIsNoRefusal) {
  platform.directories = {"C:\\ruk", "C:\\ruk\\bin", "C:\\ruk\\lib\\gcc-lib"};
  // Users could create include and share here, both of which are missing. A missing bin under the
  // same list is refused, so the difference lies in what the folder is used for. The present bin
  // gives no ground either, as adding without deleting cannot replace it.
  sddl("C:\\ruk") = "O:BAD:(A;OICI;FA;;;BA)(A;;0x4;;;BU)";
  EXPECT_EQ(run({"--machine", "C:\\ruk"}), 0);
  // The wording is left open: whatever lines appear have to be warnings, and a run without lines
  // passes too.
  for (const std::string& line : console.errors) EXPECT_EQ(line.rfind("Warning: ", 0), 0u) << line;
  EXPECT_EQ(platform.machineKeys.count("Records\\0000000001"), 1u);
}

// A tree whose bin leads to a share is not looked into for the user's
// scope, as a tree on a share is not, and nothing is said of it.
TEST_F(TreeSecurityTest, TheUserScopeSaysNothingOfALinkToAShare) {
  platform.directories.push_back("\\\\server\\share\\bin");
  // The same link makes a machine run fail with a message about the network. Here the values are
  // still written and the console stays empty.
  platform.folderSecurity.links["C:\\ruk\\bin"] = "\\\\server\\share\\bin";
  EXPECT_EQ(run({"C:\\ruk"}), 0);
  EXPECT_EQ(console.errors, Texts{});
  EXPECT_EQ(platform.get("LIBRARY_PATH")->text, "C:\\ruk\\lib");
}

// A link met above the root is followed, and the folders above where it
// leads are judged up to that drive's root.
TEST_F(TreeSecurityTest, ALinkAboveTheRootIsFollowedUpItsOwnChain) {
  // The way up from the root goes C:\trees\ruk, C:\trees, then through the link to D:\store and on
  // to D:\, where Everyone holds full access and could swap D:\store. The list at fault is on D:\,
  // but the command in the message still names the root as it was typed.
  platform.directories = {"C:\\trees\\ruk", "C:\\trees\\ruk\\bin", "C:\\trees\\ruk\\lib\\gcc-lib",
                          "D:\\store"};
  platform.folderSecurity.links["C:\\trees"] = "D:\\store";
  sddl("D:\\") = "O:SYD:(A;OICI;FA;;;BA)(A;;GA;;;WD)";
  EXPECT_EQ(run({"--machine", "C:\\trees\\ruk"}), 1);
  EXPECT_EQ(console.errors,
            Texts{"Error: D:\\ can be changed by Everyone, who could rename D:\\store away and put "
                  "a folder of their own in its place. Restrict the tree first (icacls "
                  "C:\\trees\\ruk /inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F "
                  "*S-1-5-18:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX) or unpack it under C:\\Program "
                  "Files. No changes to registry was made.\n"});
  expectNothingDone();
}

}  // namespace
}  // namespace tandrivo
