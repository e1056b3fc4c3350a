// --machine under Wine, whose processes run as an elevated administrator, so
// that the machine's environment key is writable: the run and its undo, kept
// apart from the user's, what a new process sees after the restart, the
// refusal when the key may not be set, and the lock that another account
// made first. Every test puts the machine's key back as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "expected_texts.h"
#include "wine.h"

namespace e2e {
namespace {

std::string machineCompletion(const std::string& root) {
  return expected::joined(expected::completion(root, "\r\n", "Machine"));
}

// The nine variables a run sets for `root`, with CPLUS_INCLUDE_PATH's entry.
Values treeValues(const std::u16string& root) {
  Values values = completeRun(root);
  values.erase("PATH");
  return values;
}

std::u16string textOf(const Value& value) {
  std::u16string text = fromUtf16(value.data);
  return text.substr(0, text.find(u'\0'));
}

// The names of the subkeys of HKEY_LOCAL_MACHINE\`key`, or of the user's.
std::string machineSubkeys(const std::string& key) {
  return regtool({"machinekey", key, "subkeys"});
}
std::string userSubkeys(const std::string& key) {
  return regtool({"key", key, "subkeys"});
}

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override { startFrom({}); }
  void TearDown() override { startFrom({}); }

  // The machine's key as saved, with the tree of `root` written into it.
  Values machineWith(const std::u16string& root) const {
    Values values = machine.saved();
    for (const auto& [name, value] : treeValues(root)) values[name] = value;
    const Value& path = machine.saved().at("PATH");
    values["PATH"] = {path.type, utf16(textOf(path) + u";" + root + u"\\bin")};
    return values;
  }

  MachineEnvironment machine;
};

TEST_F(MachineTest, ARunAndItsUndoLeaveTheMachineKeyAsItWas) {
  const Result run = tandrivo({"--machine", "C:\\ruk"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, machineCompletion("C:\\ruk"));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(dumpMachine(), machineWith(u"C:\\ruk"));
  EXPECT_EQ(dump(), Values{});  // the user's own environment is not touched
  EXPECT_EQ(machineSubkeys("Software\\Tandrivo\\Records"), "0000000001\r\n");
  EXPECT_EQ(userSubkeys("Software\\Tandrivo"), "");

  const Result again = tandrivo({"/MACHINE", "C:\\ruk"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out,
            "The machine environment already holds the ruk root directory: C:\\ruk\r\n"
            "Nothing was changed.\r\n");

  const Result listed = tandrivo({"--list", "--machine"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out.rfind("Record 1 of ", 0), 0u) << listed.out;
  EXPECT_EQ(tandrivo({"--list"}).out, "No runs are recorded.\r\n");
  EXPECT_EQ(tandrivo({"--undo"}).out, "Nothing to undo.\r\n");
  EXPECT_EQ(dumpMachine(), machineWith(u"C:\\ruk"));  // a user undo leaves the machine's

  const Result undo = tandrivo({"--undo", "--machine"});
  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_EQ(dumpMachine(), machine.saved());
  EXPECT_EQ(machineSubkeys("Software").find("Tandrivo"), std::string::npos);
  EXPECT_EQ(tandrivo({"--undo", "--machine"}).out, "Nothing to undo.\r\n");
}

TEST_F(MachineTest, UserAndMachineRunsAreTakenBackEachInItsOwnScope) {
  // A machine run refuses a root that does not exist.
  const std::string ruk2 = winePrefix() + "/drive_c/ruk2";
  ASSERT_EQ(runProcess({"/bin/mkdir", "-p", ruk2 + "/bin"}).status, 0);
  ASSERT_EQ(tandrivo({"C:\\ruk"}).status, 0);
  ASSERT_EQ(tandrivo({"--machine", "C:\\ruk2"}).status, 0);
  Values user = treeValues(u"C:\\ruk");
  user["PATH"] = sz(u"C:\\ruk\\bin");
  EXPECT_EQ(dump(), user);
  EXPECT_EQ(dumpMachine(), machineWith(u"C:\\ruk2"));

  // Each scope has only its own run to take back.
  EXPECT_EQ(tandrivo({"--undo", "C:\\ruk2"}).status, 0);
  EXPECT_EQ(dump(), user);
  EXPECT_EQ(tandrivo({"--undo", "--machine", "C:\\ruk"}).out, "Nothing to undo for C:\\ruk.\r\n");
  EXPECT_EQ(dumpMachine(), machineWith(u"C:\\ruk2"));

  const Result machineUndo = tandrivo({"--undo", "--machine", "C:\\ruk2"});
  EXPECT_EQ(machineUndo.status, 0) << machineUndo.err;
  EXPECT_EQ(dumpMachine(), machine.saved());
  EXPECT_EQ(dump(), user);
  const Result userUndo = tandrivo({"--undo", "C:\\ruk"});
  EXPECT_EQ(userUndo.status, 0) << userUndo.err;
  EXPECT_EQ(dump(), Values{});
  EXPECT_EQ(dumpMachine(), machine.saved());
  runProcess({"/bin/rm", "-rf", ruk2});
}

// After the prefix's wineserver restarts, which stands in for the restart the
// run asks for, a program started by name from the tree sees the machine's
// values, and the machine's PATH before the user's.
TEST_F(MachineTest, AProgramStartedAfterTheRestartSeesTheMachineValues) {
  regtool(setOps({{"PATH", sz(u"C:\\userbin")}}));
  ASSERT_EQ(tandrivo({"--machine", "C:\\ruk"}).status, 0);
  const std::string placed = std::string(WINE_PREFIX) + "/drive_c/ruk/bin/rukenv.exe";
  ASSERT_EQ(runProcess({"/bin/cp", PRINTENV_EXE, placed}).status, 0);

  restartWineServer();
  for (const char* name : {"LIBRARY_PATH", "RUKTMPDIR", "CPLUS_INCLUDE_PATH"}) unsetenv(name);
  const Result seen =
      runWine({LAUNCH_EXE, "rukenv LIBRARY_PATH RUKTMPDIR CPLUS_INCLUDE_PATH PATH"});
  runProcess({"/bin/rm", "-f", placed});

  ASSERT_EQ(seen.status, 0) << seen.err;
  std::istringstream lines(seen.out);
  std::map<std::string, std::string> variables;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) variables[line.substr(0, equals)] = line.substr(equals + 1);
  }
  EXPECT_EQ(variables["LIBRARY_PATH"], "C:\\ruk\\lib");
  EXPECT_EQ(variables["RUKTMPDIR"], "C:\\ruk\\tmp");
  EXPECT_EQ(variables["CPLUS_INCLUDE_PATH"], "C:\\ruk\\include\\g++;C:\\ruk\\include");
  const std::string path = variables["PATH"];
  const std::string tail = ";C:\\ruk\\bin;C:\\userbin";
  ASSERT_GT(path.size(), tail.size()) << path;
  EXPECT_EQ(path.substr(path.size() - tail.size()), tail) << path;
  EXPECT_EQ(path.rfind("C:\\windows\\system32;", 0), 0u) << path;
}

// A key whose access list denies setting values, as the machine's key is to
// a user who is not elevated: a run and an undo stop before anything is
// written; a dry run and a check, which only read, go ahead.
class MachineRefusalTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    dacl_ = regtool({"machine", "sddl"});
    while (!dacl_.empty() && (dacl_.back() == '\n' || dacl_.back() == '\r')) dacl_.pop_back();
    ASSERT_FALSE(dacl_.empty());
  }
  void TearDown() override {
    regtool({"machine", "setsddl", dacl_});
    EXPECT_EQ(regtool({"machine", "sddl"}), dacl_ + "\r\n");
    MachineTest::TearDown();
  }
  static void denySettingValues() {
    // Everyone may do all but set values (0x2, KEY_SET_VALUE).
    regtool({"machine", "setsddl", "D:(D;;0x2;;;WD)(A;;KA;;;WD)"});
  }
  std::string dacl_;
};

const char* const kNeedsElevation =
    "Error: cannot open registry key HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\"
    "Session Manager\\Environment for setting values: Access denied. Setting the machine "
    "environment needs an elevated Command Prompt (Run as administrator). No changes to "
    "registry was made.\r\n";

TEST_F(MachineRefusalTest, ARunStopsBeforeAnythingIsWritten) {
  denySettingValues();
  const Result run = tandrivo({"--machine", "C:\\ruk"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, kNeedsElevation);
  EXPECT_EQ(dumpMachine(), machine.saved());
  EXPECT_EQ(machineSubkeys("Software").find("Tandrivo"), std::string::npos);  // no record

  // A dry run shows its plan, and a check tells, that the run would fail.
  const Result dryRun = tandrivo({"--dry-run", "--machine", "C:\\ruk"});
  EXPECT_EQ(dryRun.status, 1) << dryRun.err;
  EXPECT_NE(
      dryRun.out.find(std::to_string(expected::kVariableCount) + " variables would change\r\n"),
      std::string::npos)
      << dryRun.out;
  EXPECT_EQ(dryRun.err, kNeedsElevation);
  const Result check = tandrivo({"--check", "--machine", "C:\\ruk"});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, "");
  EXPECT_EQ(check.err, kNeedsElevation);
  EXPECT_EQ(tandrivo({"--list", "--machine"}).status, 0);
  EXPECT_EQ(dumpMachine(), machine.saved());
}

TEST_F(MachineRefusalTest, AnUndoStopsBeforeAnythingIsChanged) {
  ASSERT_EQ(tandrivo({"--machine", "C:\\ruk"}).status, 0);
  denySettingValues();
  const Result undo = tandrivo({"--undo", "--machine"});
  EXPECT_EQ(undo.status, 1);
  EXPECT_EQ(undo.out, "");
  EXPECT_EQ(undo.err, kNeedsElevation);
  EXPECT_EQ(dumpMachine(), machineWith(u"C:\\ruk"));
  EXPECT_EQ(machineSubkeys("Software\\Tandrivo\\Records"), "0000000001\r\n");  // still kept
  regtool({"machine", "setsddl", dacl_});
  EXPECT_EQ(tandrivo({"--undo", "--machine"}).status, 0);
  EXPECT_EQ(dumpMachine(), machine.saved());
}

// squat.exe makes the machine lock first, as another account would, and runs
// the command while it keeps it: the machine run will not use it, the user's
// run has its own lock and goes ahead.
TEST_F(MachineTest, ALockMadeFirstByAnotherAccountIsNotUsed) {
  const std::string program = windowsPath(TANDRIVO_EXE);
  const Result machineRun = runWine({SQUAT_EXE, program + " --machine C:\\ruk"});
  EXPECT_EQ(machineRun.status, 1);
  EXPECT_EQ(machineRun.out, "");
  EXPECT_EQ(machineRun.err,
            "Error: cannot take the lock that keeps runs of Tandrivo apart: Access denied. No "
            "changes to registry was made.\r\n");
  EXPECT_EQ(dumpMachine(), machine.saved());

  const Result userRun = runWine({SQUAT_EXE, program + " C:\\ruk"});
  EXPECT_EQ(userRun.status, 0) << userRun.err;
  EXPECT_EQ(dump().at("LIBRARY_PATH"), sz(u"C:\\ruk\\lib"));
}

TEST_F(MachineTest, ShellDoesNotGoWithMachine) {
  const Result result = tandrivo({"--shell", "C:\\ruk", "--machine"});
  EXPECT_EQ(result.status, 125);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "Error: --shell cannot go together with --machine: it writes nothing and only starts "
            "a program. Nothing was started.\r\n");
}

}  // namespace
}  // namespace e2e
