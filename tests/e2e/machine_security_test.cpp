// Who may change the tree, under Wine, which keeps no folder access lists
// and reports one made from the Unix mode bits: "other" may write is
// Everyone may, and a folder of another uid is owned by ANONYMOUS LOGON
// (S-1-5-7). A machine run, dry run and check refuse such a tree with
// nothing written and no record; a user's run and --shell warn and go ahead.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "wine.h"

namespace e2e {
namespace {

// Ends the refusals that a narrower access list puts right. It begins with a blank because it is
// appended straight after a sentence's full stop. The refusals over an owner carry advice of their
// own and do not use it.
const char* const kRestrict =
    " Restrict the tree first (icacls C:\\ruk /inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F "
    "*S-1-5-18:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX) or unpack it under C:\\Program Files. No "
    "changes to registry was made.\r\n";

// Works on the real folder C:\ruk in the Wine prefix, so mode bits, owners and files that a test
// changes there outlive it. TearDown therefore puts them back itself, and also runs when an ASSERT
// has ended the test early.
class MachineSecurityTest : public ::testing::Test {
 protected:
  // Makes only the folders the prefix may lack; bin is not made here, so C:\ruk\bin has to be
  // there already. A failed mkdir is fatal, and gtest then skips the test's body.
  void SetUp() override {
    startFrom({});
    for (const char* folder : {"lib/gcc-lib", "include"}) {
      ASSERT_EQ(runProcess({"/bin/mkdir", "-p", tree(folder)}).status, 0);
    }
  }
  // The statuses are ignored on purpose: what a test made or changed differs, and a test may have
  // stopped halfway. The empty name stands for C:\ruk itself.
  void TearDown() override {
    for (const char* folder : {"", "bin", "lib", "lib/gcc-lib", "include"}) {
      runProcess({"/bin/chmod", "o-w", tree(folder)});
    }
    // Not recursive: it takes back the owner of the root folder alone. Objects deeper in the tree
    // that a test gives to another uid must be put back, or removed, separately.
    runProcess({"/bin/chown", "0", tree("")});
    runProcess({"/bin/rm", "-rf", tree("lib"), tree("include"), tree("i386-mingw32"),
                tree("bin/gcc.exe")});
    startFrom({});
  }
  // The Unix path of C:\ruk, or of a folder in it.
  static std::string tree(const std::string& folder) {
    // An empty name gives the root without a slash at the end: tree("") is <prefix>/drive_c/ruk
    // and tree("bin") is <prefix>/drive_c/ruk/bin.
    return winePrefix() + "/drive_c/ruk" + (folder.empty() ? "" : "/" + folder);
  }
  // Adds the one write bit for "other" and leaves the rest of the mode alone. The ASSERT returns
  // from this helper only, so a test goes on after a failed chmod, with its failure recorded.
  static void othersMayWrite(const std::string& folder) {
    ASSERT_EQ(runProcess({"/bin/chmod", "o+w", tree(folder)}).status, 0);
  }
  // Checks the three places a run could write to: the machine's environment, the program's own key
  // under Software, and the user's environment. It holds only while no run has succeeded since
  // SetUp, which empties the user's environment; after a successful run, compare with a dump taken
  // then.
  void expectNothingWritten() {
    EXPECT_EQ(dumpMachine(), machine.saved());
    EXPECT_EQ(regtool({"machinekey", "Software", "subkeys"}).find("Tandrivo"), std::string::npos);
    EXPECT_EQ(dump(), Values{});
  }

  MachineEnvironment machine;
};

// Opens one folder at a time and tries the run, the dry run and the check on it. All three must
// give the same error text, and nothing on standard output.
TEST_F(MachineSecurityTest, ATreeThatOthersMayChangeIsRefused) {
  struct Row {
    const char* folder;
    std::string error;
  };
  const Row rows[] = {
      {"bin",
       "Error: C:\\ruk\\bin can be changed by Everyone, not only by administrators: any user of "
       "this computer could put a program or a DLL there, and every user's programs, services "
       "running as the system account among them, would run it from the machine's PATH." +
           std::string(kRestrict)},
      {"lib/gcc-lib",
       "Error: C:\\ruk\\lib\\gcc-lib can be changed by Everyone, not only by administrators: any "
       "user of this computer could put a program there, which gcc runs for every user through "
       "GCC_EXEC_PREFIX." +
           std::string(kRestrict)},
      {"",
       "Error: C:\\ruk can be changed by Everyone, who could rename C:\\ruk\\bin away and put a "
       "folder of their own in its place." +
           std::string(kRestrict)},
  };
  for (const Row& row : rows) {
    othersMayWrite(row.folder);
    for (const char* action : {"--machine", "--dry-run", "--check"}) {
      std::vector<std::string> args = {action, "C:\\ruk"};
      // Puts --machine in front of the actions that are not the run itself: "--dry-run" becomes
      // --machine --dry-run C:\ruk, while "--machine" stays --machine C:\ruk.
      if (args[0] != "--machine") args.insert(args.begin(), "--machine");
      const Result result = tandrivo(args);
      EXPECT_EQ(result.status, 1) << row.folder << " " << action;
      EXPECT_EQ(result.out, "") << row.folder << " " << action;
      EXPECT_EQ(result.err, row.error) << row.folder << " " << action;
      expectNothingWritten();
    }
    // Closes the folder before the next row opens another. With two open at once, the error would
    // depend on which of them the program judges first.
    runProcess({"/bin/chmod", "o-w", tree(row.folder)});
  }
  // Put right, the tree runs.
  const Result run = tandrivo({"--machine", "C:\\ruk"});
  // The same tree now passes, which shows that the refusals above came from the write bit and not
  // from something else in the tree.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dumpMachine().at("LIBRARY_PATH"), sz(u"C:\\ruk\\lib"));
  // Takes back the values and the record of the run that succeeded, so that no Tandrivo key is
  // left for a later expectNothingWritten to find.
  EXPECT_EQ(tandrivo({"--undo", "--machine"}).status, 0);
}

// Changes the owner and no mode bit, so the refusal can only come from the owner. Changing an
// owner to another uid needs the tests to run with root's rights.
TEST_F(MachineSecurityTest, ARootOwnedByAnotherAccountIsRefused) {
  ASSERT_EQ(runProcess({"/bin/chown", "12345", tree("")}).status, 0);
  const Result result = tandrivo({"--machine", "C:\\ruk"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "Error: C:\\ruk is owned by NT AUTHORITY\\ANONYMOUS LOGON, who can always change who "
            "may write to it. Make Administrators its owner first (icacls C:\\ruk /setowner "
            "*S-1-5-32-544 /T). No changes to registry was made.\r\n");
  expectNothingWritten();
}

// These roots are refused for what they are, so nothing is prepared on disk. The first row needs
// C:\rukk not to exist in the prefix.
TEST_F(MachineSecurityTest, ARootThatIsMissingRelativeOrOnTheNetworkIsRefused) {
  struct Row {
    const char* root;
    const char* error;
  };
  const Row rows[] = {
      {"C:\\rukk",
       "Error: the root directory C:\\rukk does not exist: whoever creates it first would own "
       "what every user runs from its bin folder on the machine's PATH. Unpack the tree first, "
       "under C:\\Program Files. No changes to registry was made.\r\n"},
      {"ruk",
       "Error: the root directory ruk is relative: every program would look for it from its own "
       "current folder or drive, and run what it finds there. Give --machine the full path, such "
       "as \"C:\\Program Files\\ruk\". No changes to registry was made.\r\n"},
      {"\\\\server\\share\\ruk",
       "Error: the root directory \\\\server\\share\\ruk is on the network: whoever controls the "
       "share, or the network on the way, would control what every user runs from the machine's "
       "PATH. Unpack the tree on a local drive, under C:\\Program Files. No changes to registry "
       "was made.\r\n"},
  };
  for (const Row& row : rows) {
    const Result result = tandrivo({"--machine", row.root});
    EXPECT_EQ(result.status, 1) << row.root;
    EXPECT_EQ(result.out, "") << row.root;
    EXPECT_EQ(result.err, row.error) << row.root;
    expectNothingWritten();
  }
}

// What runs from the tree is judged file by file, and gcc's passes and
// tools at every depth, each refused by the first object that others may
// change (Everyone, through the mode bits, or the owner of another uid).
TEST_F(MachineSecurityTest, AProgramThatOthersMayChangeIsRefused) {
  // `object` is a path below C:\ruk with forward slashes, as tree() needs it. For `change` the
  // loop compares with "owner" alone: any other text, "o+w" here, leads to othersMayWrite.
  struct Row {
    const char* object;
    const char* change;
    std::string error;
  };
  const Row rows[] = {
      {"bin/gcc.exe", "o+w",
       "Error: C:\\ruk\\bin\\gcc.exe can be changed by Everyone, not only by administrators: any "
       "user of this computer could put a program of their own in its place, which every user's "
       "programs, services running as the system account among them, would run from the "
       "machine's PATH." +
           std::string(kRestrict)},
      {"bin/gcc.exe", "owner",
       "Error: C:\\ruk\\bin\\gcc.exe is owned by NT AUTHORITY\\ANONYMOUS LOGON, who can always "
       "change who may write to it. Make Administrators its owner first (icacls C:\\ruk "
       "/setowner *S-1-5-32-544 /T). No changes to registry was made.\r\n"},
      {"lib/gcc-lib/i386-mingw32/2.95", "o+w",
       "Error: C:\\ruk\\lib\\gcc-lib\\i386-mingw32\\2.95 can be changed by Everyone, not only by "
       "administrators: any user of this computer could put a program there, which gcc runs for "
       "every user through GCC_EXEC_PREFIX." +
           std::string(kRestrict)},
      {"lib/gcc-lib/i386-mingw32/2.95/cc1.exe", "o+w",
       "Error: C:\\ruk\\lib\\gcc-lib\\i386-mingw32\\2.95\\cc1.exe can be changed by Everyone, not "
       "only by administrators: any user of this computer could put a program of their own in "
       "its place, which gcc runs for every user through GCC_EXEC_PREFIX." +
           std::string(kRestrict)},
      {"i386-mingw32/bin", "o+w",
       "Error: C:\\ruk\\i386-mingw32\\bin can be changed by Everyone, not only by administrators: "
       "any user of this computer could put a program there, which gcc runs for every user "
       "before the as and ld on PATH." +
           std::string(kRestrict)},
  };
  // Builds the places gcc's passes and tools live in, which SetUp does not make. They must exist
  // before the loop, since each row changes an object that is already there.
  ASSERT_EQ(runProcess({"/bin/mkdir", "-p", tree("lib/gcc-lib/i386-mingw32/2.95"),
                        tree("i386-mingw32/bin")})
                .status,
            0);
  // Copies of iam.exe stand in for gcc and cc1. The test starts neither, it only needs files there
  // whose mode and owner can be judged.
  for (const char* file : {"bin/gcc.exe", "lib/gcc-lib/i386-mingw32/2.95/cc1.exe"}) {
    ASSERT_EQ(runProcess({"/bin/cp", IAM_EXE, tree(file)}).status, 0);
  }
  for (const Row& row : rows) {
    const std::string change = row.change;
    if (change == "owner") {
      ASSERT_EQ(runProcess({"/bin/chown", "12345", tree(row.object)}).status, 0);
    } else {
      othersMayWrite(row.object);
    }
    for (const char* action : {"--machine", "--check"}) {
      std::vector<std::string> args = {action, "C:\\ruk"};
      if (args[0] != "--machine") args.insert(args.begin(), "--machine");
      const Result result = tandrivo(args);
      EXPECT_EQ(result.status, 1) << row.object << " " << action;
      EXPECT_EQ(result.out, "") << row.object << " " << action;
      EXPECT_EQ(result.err, row.error) << row.object << " " << action;
      expectNothingWritten();
    }
    // Both changes are taken back whichever one the row made; the one that was not made is simply
    // repeated without effect. bin\gcc.exe has two rows, so its write bit must be gone before its
    // owner is tested.
    runProcess({"/bin/chmod", "o-w", tree(row.object)});
    runProcess({"/bin/chown", "0", tree(row.object)});
  }
  // Put right, the tree with its passes and tools runs.
  const Result run = tandrivo({"--machine", "C:\\ruk"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(tandrivo({"--undo", "--machine"}).status, 0);
  runProcess({"/bin/rm", "-rf", tree("bin/gcc.exe"), tree("i386-mingw32")});
}

// A link is judged where it lives before it is followed. Wine shows a Unix
// symbolic link as a reparse point whose target cannot be read, so the first
// link of a chain (C:\ruk4\bin to C:\wl\l1, whose folder Everyone may
// change, to a folder of the administrators') is refused by that rule.
TEST_F(MachineSecurityTest, ALinkWhoseTargetCannotBeReadIsRefused) {
  const std::string drive = winePrefix() + "/drive_c";
  ASSERT_EQ(
      runProcess({"/bin/mkdir", "-p", drive + "/ruk4", drive + "/wl", drive + "/safe"}).status, 0);
  // Opens the folder that holds l1, not the folder l1 leads to, so that the link itself could be
  // replaced by anyone.
  ASSERT_EQ(runProcess({"/bin/chmod", "0777", drive + "/wl"}).status, 0);
  ASSERT_EQ(runProcess({"/bin/ln", "-s", drive + "/safe", drive + "/wl/l1"}).status, 0);
  ASSERT_EQ(runProcess({"/bin/ln", "-s", drive + "/wl/l1", drive + "/ruk4/bin"}).status, 0);
  const Result result = tandrivo({"--machine", "C:\\ruk4"});
  // Cleans up before the checks. These folders lie outside C:\ruk, so TearDown does not remove
  // them. rm deletes the links themselves and does not follow them.
  runProcess({"/bin/rm", "-rf", drive + "/ruk4", drive + "/wl", drive + "/safe"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  // The text between the parentheses is the reason the target could not be read. It is left out of
  // the comparison, so only the start and the end of the message are fixed.
  const std::string start = "Error: C:\\ruk4\\bin is a reparse point whose target cannot be read (";
  const std::string end =
      "), so what it leads to cannot be judged; a tree for every user must be made of folders, "
      "and of links whose targets can be read. No changes to registry was made.\r\n";
  EXPECT_EQ(result.err.rfind(start, 0), 0u) << result.err;
  // Strictly greater, so that at least one character of a reason stands between the two fixed
  // parts.
  EXPECT_GT(result.err.size(), start.size() + end.size()) << result.err;
  // The min keeps the position from wrapping below zero when the error is shorter than `end`: with
  // 10 characters it is 10 - 10 = 0 and the whole text is compared, where a wrapped position would
  // make substr throw.
  EXPECT_EQ(result.err.substr(result.err.size() - std::min(end.size(), result.err.size())), end)
      << result.err;
  expectNothingWritten();
}

// Windows drops the blanks and dots at the end of a path's last name alone:
// "C:\ruk " opens C:\ruk, but "C:\ruk \bin" is another folder. The machine
// scope refuses such a root; the user's writes it as typed and warns.
TEST_F(MachineSecurityTest, ARootWhoseNameEndsInABlankOrADotIsRefused) {
  for (const char* root : {"C:\\ruk ", "C:\\ruk."}) {
    // Drops the three characters of "C:\", so "C:\ruk " gives "ruk " with its blank kept, as the
    // message quotes it.
    const std::string name = std::string(root).substr(3);
    const Result result = tandrivo({"--machine", root});
    EXPECT_EQ(result.status, 1) << root;
    EXPECT_EQ(result.out, "") << root;
    EXPECT_EQ(result.err, "Error: the name \"" + name + "\" in the root directory " + root +
                              " ends in a blank (or a dot), which Windows drops from the end of a "
                              "name; type the folder as it is named. No changes to registry was "
                              "made.\r\n")
        << root;
    expectNothingWritten();
  }
  const Result user = tandrivo({"C:\\ruk "});
  EXPECT_EQ(user.status, 0) << user.err;
  // The two blanks before "ends" are right: the first belongs to the root as typed, the second
  // separates the words.
  EXPECT_NE(user.err.find("Warning: the name \"ruk \" in the root directory C:\\ruk  ends in a "
                          "blank (or a dot), which Windows drops from the end of a name; type the "
                          "folder as it is named. The values are written as typed.\r\n"),
            std::string::npos)
      << user.err;
  EXPECT_EQ(dump().at("LIBRARY_PATH"), sz(u"C:\\ruk \\lib"));
}

// Uses the same open bin folder that makes a machine run fail. Standard error must hold the
// warning and nothing else, both for the run and for --shell.
TEST_F(MachineSecurityTest, TheUsersRunAndShellWarnAndGoAhead) {
  othersMayWrite("bin");
  const std::string warning =
      "Warning: C:\\ruk\\bin can be changed by Everyone: any user of this computer could put "
      "programs there that then run as you.\r\n";
  const Result run = tandrivo({"C:\\ruk"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, warning);
  EXPECT_EQ(dump().at("LIBRARY_PATH"), sz(u"C:\\ruk\\lib"));

  const Result shell = tandrivo({"--shell", "C:\\ruk", "--", windowsPath(IAM_EXE)});
  EXPECT_EQ(shell.status, 0) << shell.err;
  EXPECT_EQ(shell.err, warning);
  // iam.exe prints its own name, so finding it shows that the program was really started after the
  // warning.
  EXPECT_NE(shell.out.find("iam.exe"), std::string::npos) << shell.out;
}

// An open include folder lets others change what builds read, not a program that is run, so the
// machine run warns, still writes its values and returns 0.
TEST_F(MachineSecurityTest, WhatBuildsReadGivesAWarningOnlyForTheMachine) {
  othersMayWrite("include");
  const Result run = tandrivo({"--machine", "C:\\ruk"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err,
            "Warning: C:\\ruk\\include can be changed by Everyone: any user of this computer "
            "could change the headers, libraries or parser skeletons that every build with the "
            "tree reads from there.\r\n");
  EXPECT_EQ(dumpMachine().at("LIBRARY_PATH"), sz(u"C:\\ruk\\lib"));
  EXPECT_EQ(tandrivo({"--undo", "--machine"}).status, 0);
}

// Without ComSpec, --shell starts the system's cmd.exe, not the one that
// comes first on PATH (here iam.exe, which would print its own name).
TEST_F(MachineSecurityTest, ShellWithoutComSpecStartsTheSystemsInterpreter) {
  const std::string planted = tree("bin/cmd.exe");
  ASSERT_EQ(runProcess({"/bin/cp", IAM_EXE, planted}).status, 0);
  // No blank may stand before the first &&, since cmd would make it part of the value and ComSpec
  // would be set to a blank instead of removed. %PATH% is expanded when the line is read, so the
  // tree's bin folder goes in front of the PATH that was there before.
  const Result result = runWine({"cmd", "/c",
                                 "set ComSpec=&& set PATH=C:\\ruk\\bin;%PATH%&& " +
                                     windowsPath(TANDRIVO_EXE) + " --shell C:\\ruk"});
  // TearDown does not remove this file, and a cmd.exe left in the tree's bin folder could be
  // started by later tests.
  runProcess({"/bin/rm", "-f", planted});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out.find("cmd.exe"), std::string::npos) << result.out;
}

// Each key the program makes under HKEY_LOCAL_MACHINE gets Administrators as
// its owner and a protected list of its own; one that others may change is
// not used, by a run or an undo.
TEST_F(MachineSecurityTest, TheMachineKeysAreTheAdministratorsAlone) {
  ASSERT_EQ(tandrivo({"--machine", "C:\\ruk"}).status, 0);
  // In this notation O:BA makes Administrators the owner and D:P keeps entries of the parent key
  // out. Administrators (BA) and the system account (SY) get full access, KA, and Users (BU) get
  // read access, KR; CI hands each entry down to subkeys.
  const std::string own = "O:BAD:P(A;CI;KA;;;BA)(A;CI;KA;;;SY)(A;CI;KR;;;BU)";
  for (const char* key : {"Software\\Tandrivo", "Software\\Tandrivo\\Records",
                          "Software\\Tandrivo\\Records\\0000000001"}) {
    EXPECT_EQ(regtool({"machinekey", key, "security"}), own + "\r\n") << key;
  }
  // The run has succeeded, so expectNothingWritten would fail from here on. This dump is what the
  // refused commands must leave unchanged.
  const Values run = dumpMachine();
  // Differs from `own` in one place: Users get KA instead of KR. The owner stays the same, so the
  // refusal comes from the list alone.
  regtool({"machinekey", "Software\\Tandrivo\\Records", "setsecurity",
           "O:BAD:P(A;CI;KA;;;BA)(A;CI;KA;;;SY)(A;CI;KA;;;BU)"});
  const std::string refusal =
      "Error: HKEY_LOCAL_MACHINE\\Software\\Tandrivo\\Records can be changed by BUILTIN\\Users, "
      "not only by administrators: whoever may change it may change the records whose values "
      "tandrivo --undo --machine writes into every user's environment, so it is not used. Check "
      "what it holds, then delete it (reg delete "
      "\"HKEY_LOCAL_MACHINE\\Software\\Tandrivo\\Records\" /f). No changes to registry was "
      "made.\r\n";
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--undo", "--machine"},
                                               std::vector<std::string>{"--machine", "C:\\ruk"}}) {
    const Result result = tandrivo(args);
    EXPECT_EQ(result.status, 1) << args[0];
    EXPECT_EQ(result.out, "") << args[0];
    EXPECT_EQ(result.err, refusal) << args[0];
    EXPECT_EQ(dumpMachine(), run) << args[0];
  }
  // Must come before the undo, which would otherwise be refused again and leave the machine's
  // values and the record in place.
  regtool({"machinekey", "Software\\Tandrivo\\Records", "setsecurity", own});
  EXPECT_EQ(tandrivo({"--undo", "--machine"}).status, 0);
  EXPECT_EQ(dumpMachine(), machine.saved());
}

}  // namespace
}  // namespace e2e
