// What a machine run judges of a tree, against the stand-in with Windows'
// own descriptors in SDDL: each program, gcc's passes at every depth and its
// tool folder, the folders that would hold a missing one, each link where it
// lives and then where it leads, the root's drive and the form of its names,
// and the bound on what is read.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixtures.h"
#include "frontend/folder_judgement.h"
#include "platform/sddl.h"

namespace tandrivo {
namespace {

// Rows use the account ending in 1001 as somebody else: the same rights or ownership are a problem
// for that one and not for this one.
constexpr const char* kUser = "S-1-5-21-1-2-3-1000";  // the account running the program

// A folder an administrator made under C:\, which inherits C:\'s list; a
// file made in one; C:\ itself.
constexpr const char* kUnderC =
    "D:AI(A;OICIID;FA;;;BA)(A;OICIID;FA;;;SY)(A;OICIID;0x1200a9;;;BU)(A;ID;0x1301bf;;;AU)"
    "(A;OICIIOID;SDGXGWGR;;;AU)";
// 0x1301bf is the modify right: it includes writing, appending and deleting, but not changing the
// list or the owner. ID marks an entry as inherited.
constexpr const char* kFileUnderC =
    "O:BAD:AI(A;ID;FA;;;BA)(A;ID;FA;;;SY)(A;ID;0x1200a9;;;BU)(A;ID;0x1301bf;;;AU)";
constexpr const char* kDriveC =
    "O:S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"
    "D:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)(A;OICIIO;SDGXGWGR;;;AU)"
    "(A;;LC;;;AU)";
// The README's icacls line on C:\ruk, what it leaves there and below.
constexpr const char* kRestricted =
    "O:BAD:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)";
// The same three entries as on the root, now marked as inherited and still passed on.
constexpr const char* kRestrictedBelow =
    "O:BAD:AI(A;OICIID;FA;;;BA)(A;OICIID;FA;;;SY)(A;OICIID;0x1200a9;;;BU)";
// A file has nothing below it, so its entries carry no OI or CI.
constexpr const char* kRestrictedFile = "O:BAD:AI(A;ID;FA;;;BA)(A;ID;FA;;;SY)(A;ID;0x1200a9;;;BU)";

// A text that does not parse fails the test with the text shown, and an empty descriptor lets the
// remaining rows run.
SecurityDescriptor parsed(const char* sddl) {
  const auto descriptor = parseSddl(sddl);
  EXPECT_TRUE(descriptor) << sddl;
  return descriptor.value_or(SecurityDescriptor());
}

using Problem = Judgement::Problem;

// sid is the account that the judgement names, as the message to the user would, and is empty when
// there is no problem.
struct JudgementRow {
  const char* name;
  const char* sddl;
  Problem problem;
  const char* sid;
};

TEST(ProgramJudgementTest, AProgramIsUnsafeWhenOthersMayChangeOrReplaceIt) {
  // Each of the rights to write (0x2), append (0x4), delete (SD), change the list (WD) or take
  // ownership (WO) is enough alone, while 0x1200a9, read and run, has none of them. WD means
  // Everyone when it stands in the last field. An object without a list is open to all, hence
  // S-1-1-0.
  const JudgementRow rows[] = {
      {"made under C:\\", kFileUnderC, Problem::Writable, "S-1-5-11"},
      {"restricted", kRestrictedFile, Problem::None, ""},
      {"Everyone may write it", "O:BAD:(A;;FA;;;BA)(A;;0x2;;;WD)", Problem::Writable, "S-1-1-0"},
      {"Users may append to it", "O:BAD:(A;;0x4;;;BU)", Problem::Writable, "S-1-5-32-545"},
      {"Users may delete it", "O:BAD:(A;;SD;;;BU)", Problem::Writable, "S-1-5-32-545"},
      {"another account may write its list", "O:BAD:(A;;WD;;;S-1-5-21-1-2-3-1001)",
       Problem::Writable, "S-1-5-21-1-2-3-1001"},
      {"Users may take it over", "O:BAD:(A;;WO;;;BU)", Problem::Writable, "S-1-5-32-545"},
      {"generic write", "O:BAD:(A;;GW;;;AU)", Problem::Writable, "S-1-5-11"},
      {"owned by another account", "O:S-1-5-21-1-2-3-1001D:(A;;FA;;;BA)", Problem::Owner,
       "S-1-5-21-1-2-3-1001"},
      {"owned by the running account", "O:S-1-5-21-1-2-3-1000D:(A;;FA;;;BA)", Problem::None, ""},
      {"read and run for Everyone", "O:BAD:(A;;0x1200a9;;;WD)", Problem::None, ""},
      {"an entry that only a folder's files inherit", "O:BAD:(A;OIIO;FA;;;BU)", Problem::None, ""},
      {"no access list", "O:BAD:NO_ACCESS_CONTROL", Problem::Writable, "S-1-1-0"},
  };
  for (const JudgementRow& row : rows) {
    // The owner is judged as well as the list, because an owner can always rewrite the list, even
    // one that names administrators alone.
    const Judgement judgement = judgeProgram(parsed(row.sddl), kUser);
    EXPECT_EQ(judgement.problem, row.problem) << row.name;
    EXPECT_EQ(judgement.sid, row.sid) << row.name;
  }
}

TEST(ProgramJudgementTest, AFolderOfGccsPassesIsUnsafeWhenWhatIsMadeBelowWouldBe) {
  // gcc's passes lie in folders below this one, so entries that only subfolders inherit (CIIO)
  // count too, though they give nothing on the folder itself. An entry for CO turns into one for
  // whoever makes the subfolder, so it names nobody who gains a right here.
  const JudgementRow rows[] = {
      {"restricted", kRestrictedBelow, Problem::None, ""},
      {"Users (CI)(IO)F, as icacls grants it", "O:BAD:(A;OICI;FA;;;BA)(A;CIIO;FA;;;BU)",
       Problem::Writable, "S-1-5-32-545"},
      {"subfolders may gain files", "O:BAD:(A;CIIO;0x2;;;AU)", Problem::Writable, "S-1-5-11"},
      {"subfolders' lists may be written", "O:BAD:(A;CIIO;WD;;;WD)", Problem::Writable, "S-1-1-0"},
      {"the folder itself", "O:BAD:(A;;0x4;;;BU)", Problem::Writable, "S-1-5-32-545"},
      {"its files", "O:BAD:(A;OIIO;SD;;;BU)", Problem::Writable, "S-1-5-32-545"},
      {"subfolders readable", "O:BAD:(A;CIIO;GXGR;;;BU)", Problem::None, ""},
      {"subfolders' creators", "O:BAD:(A;OICIIO;GA;;;CO)", Problem::None, ""},
  };
  for (const JudgementRow& row : rows) {
    const Judgement judgement = judgeProgramTree(parsed(row.sddl), kUser);
    EXPECT_EQ(judgement.problem, row.problem) << row.name;
    EXPECT_EQ(judgement.sid, row.sid) << row.name;
    // A folder of bin's is not judged by what its subfolders inherit.
    if (std::string(row.name).rfind("subfolders", 0) == 0) {
      // PATH runs only what lies in bin itself. Write access that only subfolders inherit is
      // therefore Writable for the tree of passes and no problem for bin.
      EXPECT_EQ(judgeContents(parsed(row.sddl), kUser).problem, Problem::None) << row.name;
    }
  }
}

TEST(ProgramJudgementTest, ALinkIsUnsafeWhenOthersMayMakeItLeadElsewhere) {
  // What counts for a link is who may write its own data, which holds where it leads, or gain that
  // right through its list or ownership. Entries meant for files below it do not matter.
  const JudgementRow rows[] = {
      {"a junction made under C:\\", kUnderC, Problem::Replaceable, "S-1-5-11"},
      {"restricted", kRestricted, Problem::None, ""},
      {"Users may rewrite where it leads", "O:BAD:(A;;0x2;;;BU)", Problem::Replaceable,
       "S-1-5-32-545"},
      {"generic write", "O:BAD:(A;;GW;;;WD)", Problem::Replaceable, "S-1-1-0"},
      {"Users may write its list", "O:BAD:(A;;WD;;;BU)", Problem::Replaceable, "S-1-5-32-545"},
      {"owned by another account", "O:S-1-5-21-1-2-3-1001D:(A;;FA;;;BA)", Problem::Owner,
       "S-1-5-21-1-2-3-1001"},
      {"what its files would inherit", "O:BAD:(A;OIIO;0x2;;;BU)", Problem::None, ""},
  };
  // The target is restricted in every row, so a problem can only come from the link itself.
  const SecurityDescriptor target = parsed(kRestricted);
  for (const JudgementRow& row : rows) {
    const Judgement judgement = judgeLink(parsed(row.sddl), &target, kUser);
    EXPECT_EQ(judgement.problem, row.problem) << row.name;
    EXPECT_EQ(judgement.sid, row.sid) << row.name;
  }
}

// Ends every refusal that tighter rights would cure, and starts with a blank because it follows a
// sentence. The icacls line drops inherited entries and gives Administrators and the system full
// control and Users read and run. The accounts are given as SIDs, which are the same in every
// language of Windows.
const char* const kRestrictLine =
    " Restrict the tree first (icacls C:\\ruk /inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F "
    "*S-1-5-18:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX) or unpack it under C:\\Program Files. No "
    "changes to registry was made.\n";

// C:\ruk with bin\gcc.exe, gcc's passes in lib\gcc-lib\i386-mingw32\2.95, its
// tools in i386-mingw32\bin, include, share and tmp: each an administrator's
// unless a row says otherwise.
class TreeWalkTest : public ProgramTest {
 protected:
  // Rows rely on this to drop the descriptors and links that the row before had set.
  void reset() override {
    ProgramTest::reset();
    // A folder's parents count as present without being listed: C:\ruk\lib and C:\ruk\lib\gcc-lib
    // exist here through the version's folder.
    platform.directories = {"C:\\ruk",
                            "C:\\ruk\\bin",
                            "C:\\ruk\\lib\\gcc-lib\\i386-mingw32\\2.95",
                            "C:\\ruk\\i386-mingw32\\bin",
                            "C:\\ruk\\include",
                            "C:\\ruk\\share",
                            "C:\\ruk\\tmp"};
    platform.outside.files = {"C:\\ruk\\bin\\gcc.exe",
                              "C:\\ruk\\lib\\gcc-lib\\i386-mingw32\\2.95\\cc1.exe",
                              "C:\\ruk\\i386-mingw32\\bin\\as.exe"};
  }
  void SetUp() override { reset(); }
  std::string& sddl(const std::string& object) { return platform.folderSecurity.sddl[object]; }
  // Refused for the machine, with nothing opened, locked or recorded.
  void expectRefused(const std::string& root, const std::string& error, const std::string& name) {
    // The empty string stands for the run itself. A check has to refuse with the same words, or it
    // would promise a run that then fails.
    for (const char* action : {"", "--check"}) {
      console = RecordingConsole();
      platform.calls.clear();
      Texts args = {"--machine", root};
      if (*action != '\0') args.insert(args.begin(), action);
      EXPECT_EQ(run(args), 1) << name << " " << action;
      // Exactly one error: a machine run stops at the first problem it finds.
      EXPECT_EQ(console.errors, Texts{error}) << name << " " << action;
      EXPECT_EQ(console.printed, Texts{}) << name << " " << action;
      // The tree is judged before the environment is touched, so asking for the Windows version is
      // the only call made, with no lock taken and no key opened.
      EXPECT_EQ(platform.calls, Texts{"version"}) << name << " " << action;
      // Holds only if the test has not recorded a machine run since the last reset.
      EXPECT_TRUE(platform.machineKeys.empty()) << name << " " << action;
    }
  }
};

// What a row does not name stays an administrator's, so the error can only come from the objects
// listed.
struct TreeRow {
  const char* name;
  std::vector<std::pair<std::string, std::string>> objects;  // object, SDDL
  std::string error;
};

TEST_F(TreeWalkTest, EveryObjectThatRunsIsJudged) {
  // The middle of each message about a file, which could be replaced. Messages about a folder
  // speak of a program put there instead.
  const std::string programs =
      ", not only by administrators: any user of this computer could put a program of their own "
      "in its place, which ";
  // The rows go from bin to the passes, at each depth under lib\gcc-lib, and then to the tool
  // folder and its parent. In the last row 0x44 is 0x40, deleting what the folder holds, with 0x4,
  // adding a subfolder: together they let Users move bin away and put their own in its place.
  const TreeRow rows[] = {
      {"a program in bin",
       {{"C:\\ruk\\bin\\gcc.exe", kFileUnderC}},
       "Error: C:\\ruk\\bin\\gcc.exe can be changed by NT AUTHORITY\\Authenticated Users" +
           programs +
           "every user's programs, services running as the system account among them, would run "
           "from the machine's PATH." +
           kRestrictLine},
      {"a program's owner",
       {{"C:\\ruk\\bin\\gcc.exe", "O:S-1-5-21-1-2-3-1001D:(A;;FA;;;BA)"}},
       "Error: C:\\ruk\\bin\\gcc.exe is owned by PC01\\jdoe, who can always change who may write "
       "to it. Make Administrators its owner first (icacls C:\\ruk /setowner *S-1-5-32-544 /T). "
       "No changes to registry was made.\n"},
      {"an inherit-only entry on lib\\gcc-lib",
       {{"C:\\ruk\\lib\\gcc-lib", "O:BAD:(A;OICI;FA;;;BA)(A;CIIO;FA;;;BU)"}},
       "Error: C:\\ruk\\lib\\gcc-lib can be changed by BUILTIN\\Users, not only by administrators: "
       "any user of this computer could put a program there, which gcc runs for every user "
       "through GCC_EXEC_PREFIX." +
           std::string(kRestrictLine)},
      {"a version's folder",
       {{"C:\\ruk\\lib\\gcc-lib\\i386-mingw32\\2.95", "O:BAD:(A;OICI;FA;;;BA)(A;;0x2;;;WD)"}},
       "Error: C:\\ruk\\lib\\gcc-lib\\i386-mingw32\\2.95 can be changed by Everyone, not only by "
       "administrators: any user of this computer could put a program there, which gcc runs for "
       "every user through GCC_EXEC_PREFIX." +
           std::string(kRestrictLine)},
      {"a pass",
       {{"C:\\ruk\\lib\\gcc-lib\\i386-mingw32\\2.95\\cc1.exe", "O:BAD:(A;;FA;;;BA)(A;;SD;;;AU)"}},
       "Error: C:\\ruk\\lib\\gcc-lib\\i386-mingw32\\2.95\\cc1.exe can be changed by NT "
       "AUTHORITY\\Authenticated Users" +
           programs + "gcc runs for every user through GCC_EXEC_PREFIX." + kRestrictLine},
      {"the tool folder",
       {{"C:\\ruk\\i386-mingw32\\bin", kUnderC}},
       "Error: C:\\ruk\\i386-mingw32\\bin can be changed by NT AUTHORITY\\Authenticated Users, not "
       "only by administrators: any user of this computer could put a program there, which gcc "
       "runs for every user before the as and ld on PATH." +
           std::string(kRestrictLine)},
      {"a tool",
       {{"C:\\ruk\\i386-mingw32\\bin\\as.exe", "O:BAD:(A;;FA;;;BA)(A;;WD;;;BU)"}},
       "Error: C:\\ruk\\i386-mingw32\\bin\\as.exe can be changed by BUILTIN\\Users" + programs +
           "gcc runs for every user before the as and ld on PATH." + kRestrictLine},
      {"the folder above the tool folder",
       {{"C:\\ruk\\i386-mingw32", "O:BAD:(A;OICI;FA;;;BA)(A;;0x44;;;BU)"}},
       "Error: C:\\ruk\\i386-mingw32 can be changed by BUILTIN\\Users, who could rename "
       "C:\\ruk\\i386-mingw32\\bin away and put a folder of their own in its place." +
           std::string(kRestrictLine)},
  };
  for (const TreeRow& row : rows) {
    reset();
    for (const auto& [object, text] : row.objects) sddl(object) = text;
    expectRefused("C:\\ruk", row.error, row.name);
  }
}

TEST_F(TreeWalkTest, AMissingFolderIsJudgedByTheOneThatWouldHoldIt) {
  // The tool folder refuses, as a missing bin does.
  platform.directories = {"C:\\ruk", "C:\\ruk\\bin", "C:\\ruk\\lib\\gcc-lib\\i386-mingw32"};
  // The files would lie in folders that this case needs to be missing, as.exe in the tool folder
  // itself.
  platform.outside.files.clear();
  // 0x4 on a folder is the right to add subfolders. It does not let Users move an existing one, so
  // only what is missing is at risk.
  sddl("C:\\ruk") = "O:BAD:(A;OICI;FA;;;BA)(A;;0x4;;;BU)";
  // The tool folder is looked for because lib\gcc-lib holds an i386-mingw32. What would be run
  // from it goes to every user, so its absence refuses rather than warns.
  expectRefused("C:\\ruk",
                "Error: C:\\ruk can be changed by BUILTIN\\Users, who could create "
                "C:\\ruk\\i386-mingw32\\bin, which does not exist yet, as a folder of their own." +
                    std::string(kRestrictLine),
                "tool folder");
  // What builds read warns, once for the folder.
  reset();
  // lib\gcc-lib has no target folder here, so no tool folder is expected and the run is not
  // refused. include and tmp are both missing, but the warning for C:\ruk comes once and names
  // include.
  platform.directories = {"C:\\ruk", "C:\\ruk\\bin", "C:\\ruk\\lib\\gcc-lib", "C:\\ruk\\share"};
  platform.outside.files.clear();
  sddl("C:\\ruk") = "O:BAD:(A;OICI;FA;;;BA)(A;;0x4;;;BU)";
  EXPECT_EQ(run({"--machine", "C:\\ruk"}), 0);
  EXPECT_EQ(console.errors,
            Texts{"Warning: C:\\ruk can be changed by BUILTIN\\Users, who could create "
                  "C:\\ruk\\include, which does not exist yet, as a folder of their own, and "
                  "change what every build with the tree reads from there.\n"});
  // The run went ahead in spite of the warning and was recorded.
  EXPECT_EQ(platform.machineKeys.count("Records\\0000000001"), 1u);
  // tmp too, when it is the only one missing.
  reset();
  platform.directories = {"C:\\ruk", "C:\\ruk\\bin", "C:\\ruk\\include", "C:\\ruk\\share",
                          "C:\\ruk\\lib"};
  platform.outside.files.clear();
  sddl("C:\\ruk") = "O:BAD:(A;OICI;FA;;;BA)(A;;0x4;;;BU)";
  EXPECT_EQ(run({"--machine", "C:\\ruk"}), 0);
  EXPECT_EQ(console.errors,
            Texts{"Warning: C:\\ruk can be changed by BUILTIN\\Users, who could create "
                  "C:\\ruk\\tmp, which does not exist yet, as a folder of their own, and change "
                  "what every build with the tree reads from there.\n"});
}

TEST_F(TreeWalkTest, ALinkIsJudgedWhereItLivesThenWhereItLeads) {
  // The tree lies at the folder given, and C:\ruk with its bin is present as the name through
  // which it is reached.
  const auto unpackAt = [&](const std::string& folder) {
    platform.directories = {folder, folder + "\\bin", "C:\\ruk", "C:\\ruk\\bin"};
  };
  // A junction made under C:\ inherits C:\'s list, whatever its target's.
  unpackAt("D:\\trees\\ruk");
  platform.folderSecurity.links["C:\\ruk"] = "D:\\trees\\ruk";
  sddl("C:\\") = kDriveC;
  // The descriptor of the junction itself, not of D:\trees\ruk, which stays an administrator's.
  sddl("C:\\ruk") = kUnderC;
  expectRefused("C:\\ruk",
                "Error: C:\\ruk, a link to D:\\trees\\ruk, can be changed by NT "
                "AUTHORITY\\Authenticated Users, who could make it lead to a folder of their own." +
                    std::string(kRestrictLine),
                "junction");
  // The user's scope warns of it, and of C:\, which lets them make it anew,
  // and goes ahead.
  console = RecordingConsole();
  EXPECT_EQ(run({"C:\\ruk"}), 0);
  // A user's run gathers both problems as warnings, where the machine's stopped at the first.
  EXPECT_EQ(console.errors,
            (Texts{"Warning: C:\\ruk, a link to D:\\trees\\ruk, can be changed by NT "
                   "AUTHORITY\\Authenticated Users, who could make it lead to a folder of their "
                   "own, with programs that then run as you.\n",
                   "Warning: C:\\ can be changed by NT AUTHORITY\\Authenticated Users, who could "
                   "rename C:\\ruk away and put a folder of their own in its place, with programs "
                   "that then run as you.\n"}));
  // The same junction, restricted, leads to a tree that is judged where it is.
  sddl("C:\\ruk") = kRestricted;
  sddl("D:\\trees") = "O:BAD:(A;OICI;FA;;;BA)(A;;WD;;;BU)";
  expectRefused("C:\\ruk",
                "Error: D:\\trees can be changed by BUILTIN\\Users, who could rename "
                "D:\\trees\\ruk away and put a folder of their own in its place." +
                    std::string(kRestrictLine),
                "target");
  // A link in the middle of a chain: C:\ruk\bin to C:\wl\l1 to C:\safe,
  // with C:\wl open to Everyone.
  reset();
  platform.directories = {"C:\\ruk", "C:\\wl", "C:\\safe"};
  platform.folderSecurity.links["C:\\ruk\\bin"] = "C:\\wl\\l1";
  // The middle link and its final target are left as an administrator's. Only C:\wl, which holds
  // the link, is open, so the error shows that the folder of each link on the way is judged.
  platform.folderSecurity.links["C:\\wl\\l1"] = "C:\\safe";
  sddl("C:\\wl") = "O:BAD:(A;OICI;FA;;;BA)(A;OICI;FA;;;WD)";
  expectRefused("C:\\ruk",
                "Error: C:\\wl can be changed by Everyone, who could rename C:\\wl\\l1 away and "
                "put a folder of their own in its place." +
                    std::string(kRestrictLine),
                "chain");
  // A relative link is followed from the folder that holds it.
  reset();
  platform.directories = {"C:\\ruk", "C:\\tools\\bin"};
  platform.folderSecurity.links["C:\\ruk\\bin"] = "..\\tools\\bin";
  sddl("C:\\tools\\bin") = "O:BAD:(A;OICI;FA;;;BA)(A;;0x2;;;WD)";
  expectRefused("C:\\ruk",
                "Error: C:\\tools\\bin can be changed by Everyone, not only by administrators: any "
                "user of this computer could put a program or a DLL there, and every user's "
                "programs, services running as the system account among them, would run it from "
                "the machine's PATH." +
                    std::string(kRestrictLine),
                "relative");
}

TEST_F(TreeWalkTest, AChainOfMoreThan31LinksIsRefused) {
  for (const int links : {31, 32}) {
    reset();
    platform.directories = {"C:\\ruk", "C:\\ruk\\bin", "C:\\end"};
    // This is the first link. The loop adds those from l2 up to the one before the last, and the
    // line after it leads the last to C:\end: for 31 that is 1 + 29 + 1.
    platform.folderSecurity.links["C:\\ruk\\bin"] = "C:\\l2";
    for (int i = 2; i < links; ++i) {
      platform.folderSecurity.links["C:\\l" + std::to_string(i)] = "C:\\l" + std::to_string(i + 1);
    }
    platform.folderSecurity.links["C:\\l" + std::to_string(links)] = "C:\\end";
    if (links == 31) {
      // 31 links are still followed to the end, without a warning; one more is refused.
      EXPECT_EQ(run({"--machine", "C:\\ruk"}), 0);
      EXPECT_EQ(console.errors, Texts{});
      continue;
    }
    expectRefused("C:\\ruk",
                  "Error: the way to C:\\ruk\\bin leads through more than 31 junctions and "
                  "symbolic links, more than are followed. Unpack the tree in folders of its own, "
                  "under C:\\Program Files. No changes to registry was made.\n",
                  "32 links");
  }
}

TEST_F(TreeWalkTest, AReparsePointThatCannotBeFollowedIsRefused) {
  // Both kinds of reparse point end in the same words; only the reason before them differs.
  const std::string tail =
      ", so what it leads to cannot be judged; a tree for every user must be made of folders, "
      "and of links whose targets can be read. No changes to registry was made.\n";
  // The system error given here has to come back in the message, so the reader can look it up.
  platform.folderSecurity.unreadableLinks["C:\\ruk\\bin"] = 4390;
  expectRefused("C:\\ruk",
                "Error: C:\\ruk\\bin is a reparse point whose target cannot be read (system error "
                "4390)" +
                    tail,
                "unreadable");
  reset();
  // The point lies below lib\gcc-lib, so the walk must stop at it there as it does at bin. Its tag
  // is reported in hexadecimal.
  platform.folderSecurity.otherReparsePoints["C:\\ruk\\lib\\gcc-lib\\i386-mingw32"] = 0x9000001A;
  expectRefused("C:\\ruk",
                "Error: C:\\ruk\\lib\\gcc-lib\\i386-mingw32 is a reparse point of another kind "
                "than a junction or a symbolic link (tag 0x9000001A)" +
                    tail,
                "cloud files");
  // The user's scope says nothing of it.
  reset();
  platform.folderSecurity.unreadableLinks["C:\\ruk\\bin"] = 4390;
  // The user's run succeeds although its own bin is the point that cannot be read.
  EXPECT_EQ(run({"C:\\ruk"}), 0);
  EXPECT_EQ(console.errors, Texts{});
}

TEST_F(TreeWalkTest, ARootOnASubstLetterOrARemovableDriveIsRefused) {
  // E:\ruk has no bin folder, yet the only error expected for it below is the one about the drive,
  // which therefore comes first.
  platform.directories.insert(platform.directories.end(), {"S:\\ruk", "S:\\ruk\\bin", "E:\\ruk"});
  // S:\ruk is really C:\trees\ruk, and the error has to work that out from this entry to name the
  // folder to use instead.
  platform.outside.substitutes['S'] = "C:\\trees";
  platform.outside.removableDrives = "E";
  expectRefused("S:\\ruk",
                "Error: the root directory S:\\ruk is on S:, a letter that subst made in this "
                "session alone: the system account and other users' sessions find another folder "
                "there, or none. Give --machine the real folder, C:\\trees\\ruk. No changes to "
                "registry was made.\n",
                "subst");
  expectRefused("E:\\ruk",
                "Error: the root directory E:\\ruk is on E:, a removable drive, which can be "
                "swapped for another after it is checked: every user would then run what the "
                "other holds from the machine's PATH. Unpack the tree on a fixed drive, under "
                "C:\\Program Files. No changes to registry was made.\n",
                "removable");
  // The user's scope goes ahead.
  EXPECT_EQ(run({"S:\\ruk"}), 0);
}

TEST_F(TreeWalkTest, ARootWhoseNameWindowsWouldShortenIsRefused) {
  // name is the part of root that the error must quote, with its blanks and dots.
  struct Case {
    const char* root;
    const char* name;
  };
  // The last row has the bad name in the middle of the path: every name is looked at, not just the
  // last. A run of several dots is quoted whole.
  const Case cases[] = {{"C:\\ruk ", "ruk "},
                        {"C:\\ruk.", "ruk."},
                        {"C:\\ruk...", "ruk..."},
                        {"C:\\x. \\ruk", "x. "}};
  for (const Case& c : cases) {
    reset();
    // The folder exists under the name as typed, so the refusal is for the name and not for a
    // missing root.
    platform.directories.push_back(c.root);
    expectRefused(c.root,
                  "Error: the name \"" + std::string(c.name) + "\" in the root directory " +
                      c.root +
                      " ends in a blank (or a dot), which Windows drops from the end of a name; "
                      "type the folder as it is named. No changes to registry was made.\n",
                  c.root);
  }
  // The user's scope writes it as typed, and says so.
  reset();
  platform.directories.push_back("C:\\ruk ");
  EXPECT_EQ(run({"C:\\ruk "}), 0);
  // The second warning comes because only the root was added with the blank, and no bin below it.
  // The two blanks in the text are the one in the name and the one after it.
  EXPECT_EQ(console.errors,
            (Texts{"Warning: the name \"ruk \" in the root directory C:\\ruk  ends in a blank (or "
                   "a dot), which Windows drops from the end of a name; type the folder as it is "
                   "named. The values are written as typed.\n",
                   "Warning: the root directory C:\\ruk  has no bin folder: C:\\ruk \\bin, which "
                   "PATH gains, does not exist.\n"}));
  // The blank stays in the written value, before the backslash.
  EXPECT_EQ(platform.get("LIBRARY_PATH")->text, "C:\\ruk \\lib");
  // "." and ".." are names Windows takes out; what is judged is where they lead.
  reset();
  platform.directories.push_back("C:\\x\\..\\ruk");
  // The descriptor is set under C:\ruk, where C:\x\..\ruk leads, so the error appears only if the
  // .. was taken out before judging.
  sddl("C:\\ruk\\bin") = kUnderC;
  EXPECT_EQ(run({"--machine", "C:\\x\\..\\ruk"}), 1);
  ASSERT_EQ(console.errors.size(), 1u);
  // Only the beginning is compared, enough to show which object was judged.
  EXPECT_EQ(console.errors[0].rfind("Error: C:\\ruk\\bin can be changed by NT "
                                    "AUTHORITY\\Authenticated Users, not only by administrators: ",
                                    0),
            0u)
      << console.errors[0];
}

TEST_F(TreeWalkTest, ATreeOverTheBoundIsRefusedAsTooLargeToJudge) {
  // One more than the bound of 20000, in bin alone, before any other object of the tree is
  // counted.
  for (int i = 0; i < 20001; ++i) {
    platform.outside.files.insert("C:\\ruk\\bin\\p" + std::to_string(i) + ".exe");
  }
  expectRefused("C:\\ruk",
                "Error: the root directory C:\\ruk is too large to judge: more than 20000 files "
                "and folders would have to be read to tell who may change what runs from it. Keep "
                "only what the tree needs in bin and lib\\gcc-lib. No changes to registry was "
                "made.\n",
                "over the bound");
  // expectRefused goes through the tree twice, for the run and for --check, and the list of reads
  // is not cleared between them. Each pass may read up to 20000 objects, and 50 is slack; reading
  // everything before giving up would exceed that.
  EXPECT_LE(platform.folderSecurity.reads.size(), 2u * 20000u + 50u);
}

// Under C:\Program Files, and after the README's icacls line, a tree is
// admitted with no warning, each object's security read once.
TEST_F(TreeWalkTest, ASafeTreeIsAdmittedEachObjectReadOnce) {
  // The first pass takes the descriptors as reset leaves them, the second those that the icacls
  // line gives.
  for (const bool restricted : {false, true}) {
    reset();
    if (restricted) {
      sddl("C:\\") = kDriveC;
      for (const std::string& folder : platform.directories) sddl(folder) = kRestrictedBelow;
      for (const std::string& file : platform.outside.files) sddl(file) = kRestrictedFile;
      // Must come after the loop over the folders, which includes C:\ruk and gave it the inherited
      // form. The root is where the line was applied, so its own entries are not inherited.
      sddl("C:\\ruk") = kRestricted;
    }
    EXPECT_EQ(run({"--machine", "C:\\ruk"}), 0) << restricted;
    EXPECT_EQ(console.errors, Texts{}) << restricted;
    EXPECT_EQ(platform.machineKeys.count("Records\\0000000001"), 1u) << restricted;
    // A copy, because it is sorted below to bring equal names together.
    Texts reads = platform.folderSecurity.reads;
    for (const char* object :
         {"C:\\ruk\\bin\\gcc.exe", "C:\\ruk\\lib\\gcc-lib\\i386-mingw32\\2.95\\cc1.exe",
          "C:\\ruk\\i386-mingw32\\bin\\as.exe", "C:\\ruk\\tmp"}) {
      // These must have been read at all, which the search for duplicates below would not show: a
      // list of no reads has none.
      EXPECT_EQ(std::count(reads.begin(), reads.end(), object), 1) << object;
    }
    std::sort(reads.begin(), reads.end());
    // After sorting, an object read twice stands next to itself, so one pass over neighbours finds
    // any repeat.
    const auto twice = std::adjacent_find(reads.begin(), reads.end());
    // The iterator is followed for the message only when a repeat was found, since the end must
    // not be read.
    EXPECT_EQ(twice, reads.end()) << restricted << " " << (twice != reads.end() ? *twice : "");
  }
  // A user's run reads the folders that hold the programs, not each one.
  reset();
  EXPECT_EQ(run({"C:\\ruk"}), 0);
  EXPECT_EQ(console.errors, Texts{});
  for (const std::string& read : platform.folderSecurity.reads) {
    // No program is opened one by one in a user's run, and neither the passes nor the tool folder
    // are looked at, which keeps it short on a large tree.
    EXPECT_EQ(read.find(".exe"), std::string::npos) << read;
    EXPECT_EQ(read.find("i386-mingw32"), std::string::npos) << read;
  }
}

}  // namespace
}  // namespace tandrivo
