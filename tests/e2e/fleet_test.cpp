// The README's examples for many machines, run under Wine as far as Wine
// runs them: the logon scripts whole, through cmd; for the PowerShell and
// Ansible ones, the command lines they run and the statuses they decide on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "wine.h"

namespace e2e {
namespace {

using Args = std::vector<std::string>;

std::string withoutCarriageReturns(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

std::string example(const std::string& name) {
  return slurp(std::string(EXAMPLES_DIR) + "/" + name);
}

const char* const kExamples[] = {
    "ruk-logon.cmd",        "ruk-logon-undo.cmd",        "intune-detect.ps1",
    "intune-remediate.ps1", "intune-machine-detect.ps1", "intune-machine-remediate.ps1",
    "ruk-ansible.yml",      "ruk-ansible-machine.yml"};

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// What each Intune remediation runs: it stops with status 1 when the program
// is missing, sends the program's standard error to its output (Intune
// reports a remediation that writes to standard error as failed), and
// exits 1 when the program gave no status at all.
const std::string kRemediation =
    "if (-not (Test-Path -LiteralPath $tandrivo -PathType Leaf)) {\n"
    "    \"Tandrivo is missing: $tandrivo does not exist.\"\n"
    "    exit 1\n"
    "}\n"
    "# Intune reports a remediation that writes to standard error as failed,\n"
    "# whatever its exit status: the program's warnings go to the output instead.\n"
    "& $tandrivo ";
const std::string kStatus =
    " 2>&1 | ForEach-Object { \"$_\" }\n"
    "# No status at all (the program did not run) is a failure too.\n"
    "if ($LASTEXITCODE -isnot [int]) {\n"
    "    exit 1\n"
    "}\n"
    "exit $LASTEXITCODE\n";

// In each play of the Ansible examples: a missing program stops it with a
// message; the check never reports "changed" and fails on any status but 0
// and 2; the run follows only a check that found something to change.
const char* const kPlayLines[] = {
    "      when: not ruk_tandrivo.stat.exists\n",
    "      changed_when: false\n",
    "      failed_when: ruk_check.rc not in [0, 2]\n",
    "      when: ruk_check.rc == 2\n",
};

class FleetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    startFrom({});
    // A policy's Scripts folder: the scripts with tandrivo.exe beside them.
    char folder[] = "/tmp/tandrivo-e2e-scripts-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    for (const std::string& file :
         {std::string(EXAMPLES_DIR) + "/ruk-logon.cmd",
          std::string(EXAMPLES_DIR) + "/ruk-logon-undo.cmd", std::string(TANDRIVO_EXE)}) {
      ASSERT_EQ(runProcess({"/bin/cp", file, folder_}).status, 0);
    }
  }
  void TearDown() override { runProcess({"/bin/rm", "-rf", folder_}); }

  std::string scriptPath(const std::string& name) const {
    return windowsPath(folder_ + "/" + name);
  }
  Result script(const std::string& name) const { return runWine({"cmd", "/c", scriptPath(name)}); }

 private:
  std::string folder_;
};

// The README shows each example exactly as it is shipped.
TEST_F(FleetTest, TheReadmeShowsEachExampleAsItIs) {
  const std::string readme = slurp(README_FILE);
  for (const char* name : kExamples) {
    const std::string text = withoutCarriageReturns(example(name));
    ASSERT_FALSE(text.empty()) << name;
    EXPECT_NE(readme.find(text), std::string::npos) << name << " differs from the README";
  }
}

TEST_F(FleetTest, LogonScriptSetsTheTreeOnceAndTakesItBack) {
  Result result = script("ruk-logon.cmd");
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.out.rfind(expected::allWouldChange("\r\n"), 0), 0u) << result.out;
  EXPECT_NE(result.out.find("ruk root directory: C:\\ruk"), std::string::npos) << result.out;
  EXPECT_EQ(dump().at("LIBRARY_PATH"), sz(u"C:\\ruk\\lib"));

  result = script("ruk-logon.cmd");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "C:\\ruk is in place.\r\n");

  result = script("ruk-logon-undo.cmd");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out.rfind("The run of C:\\ruk (record 1) would be taken back.\r\n", 0), 0u)
      << result.out;
  EXPECT_EQ(dump(), Values{});
  result = script("ruk-logon-undo.cmd");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "Nothing to undo for C:\\ruk.\r\n");
}

// The check fails (a PATH that is not text, a value that cannot be read), or
// the run does: the script exits 1 and the program says why.
TEST_F(FleetTest, LogonScriptsFailWhenTandrivoFails) {
  regtool(setOps({{"PATH", {4, std::string("\x01\0\0\0", 4)}}}));
  Result result = script("ruk-logon.cmd");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "Error: environment variable PATH is of type REG_DWORD, not text; left unchanged\r\n");
  EXPECT_EQ(dump(), (Values{{"PATH", {4, std::string("\x01\0\0\0", 4)}}}));

  // A run of C:\ruk whose record was edited by hand: it cannot be taken back.
  startFrom({});
  ASSERT_EQ(tandrivo({"C:\\ruk"}).status, 0);
  regtool({"key", "Software\\Tandrivo\\Records\\0000000001", "del",
           "5600610072006900610062006c0065007300"});  // Variables
  result = script("ruk-logon-undo.cmd");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("0000000001 is incomplete: it has no value Variables"),
            std::string::npos)
      << result.err;
}

// However often the tree was set up, and whatever ran in between, one pass
// of the undo script takes it away.
TEST_F(FleetTest, TheUndoScriptTakesTheTreeAwayInOnePass) {
  for (const char* root : {"C:\\ruk", "D:\\other", "C:\\ruk", "D:\\other", "C:\\ruk"}) {
    ASSERT_EQ(tandrivo({root}).status, 0) << root;
  }
  Result result = script("ruk-logon-undo.cmd");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out.rfind("The 3 runs of C:\\ruk would be taken back.\r\n", 0), 0u)
      << result.out;
  Values other = completeRun(u"D:\\other");
  EXPECT_EQ(dump(), other);
  result = script("ruk-logon-undo.cmd");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "Nothing to undo for C:\\ruk.\r\n");
}

// The Intune and Ansible examples run the check and decide on its status
// alone; what they run gives the statuses they expect.
TEST_F(FleetTest, TheScriptsDecideOnTheChecksStatus) {
  EXPECT_NE(example("intune-detect.ps1")
                .find("& $tandrivo --check C:\\ruk\n"
                      "if ($LASTEXITCODE -eq 0) {"),
            std::string::npos);
  EXPECT_NE(example("intune-remediate.ps1").find(kRemediation + "--notify C:\\ruk" + kStatus),
            std::string::npos);
  const std::string play = example("ruk-ansible.yml");
  for (const char* line :
       {"tandrivo.exe --check C:\\ruk\n", "tandrivo.exe --check --undo C:\\ruk\n",
        "tandrivo.exe C:\\ruk\n", "tandrivo.exe --undo C:\\ruk\n"}) {
    EXPECT_NE(play.find(line), std::string::npos) << line;
  }
  for (const char* line : kPlayLines) EXPECT_EQ(occurrences(play, line), 2u) << line;
  // No script reads what the program prints.
  for (const char* name : kExamples) {
    for (const char* text : {"for /f", "findstr", "stdout", "$plan", "-eq '", "-match"}) {
      EXPECT_EQ(example(name).find(text), std::string::npos) << name << " reads " << text;
    }
  }

  EXPECT_EQ(tandrivo({"--check", "C:\\ruk"}).status, 2);  // not set up: remediate
  EXPECT_EQ(tandrivo({"--notify", "C:\\ruk"}).status, 0);
  EXPECT_EQ(tandrivo({"--check", "C:\\ruk"}).status, 0);  // set up: compliant
  EXPECT_EQ(tandrivo({"--check", "--undo", "C:\\ruk"}).status, 2);
  EXPECT_EQ(tandrivo({"--undo", "C:\\ruk"}).status, 0);
  EXPECT_EQ(tandrivo({"--check", "--undo", "C:\\ruk"}).status, 0);
}

// The machine forms, for every user of the computer: the Intune pair in the
// system context and the Ansible play as an administrator run the check and
// the switch with --machine on a tree under C:\Program Files, and decide on the
// check's status alone; what they run changes the machine's environment, and
// the user's not at all.
TEST_F(FleetTest, TheMachineScriptsDecideOnTheChecksStatus) {
  EXPECT_NE(example("intune-machine-detect.ps1")
                .find("& $tandrivo --check --switch --machine 'C:\\Program Files\\ruk'\n"
                      "if ($LASTEXITCODE -eq 0) {\n"
                      "    exit 0\n"
                      "}\n"
                      "exit 1\n"),
            std::string::npos);
  // Its last line, which Intune's report shows, is the status and the root.
  EXPECT_NE(example("intune-machine-remediate.ps1")
                .find(kRemediation + "--switch --machine 'C:\\Program Files\\ruk'" +
                      " 2>&1 | ForEach-Object { \"$_\" }\n"
                      "# Intune's report shows the last line written: the status and the root, "
                      "not\n"
                      "# the program's restart banner. No status at all (the program did not "
                      "run)\n"
                      "# is a failure too.\n"
                      "$status = $LASTEXITCODE\n"
                      "if ($status -isnot [int]) {\n"
                      "    \"Failed: tandrivo gave no exit status for C:\\Program Files\\ruk.\"\n"
                      "    exit 1\n"
                      "}\n"
                      "if ($status -eq 0) {\n"
                      "    \"Set for every user (status 0): C:\\Program Files\\ruk\"\n"
                      "} else {\n"
                      "    \"Failed (status $status): C:\\Program Files\\ruk\"\n"
                      "}\n"
                      "exit $status\n"),
            std::string::npos);
  const std::string play = example("ruk-ansible-machine.yml");
  const std::string program = "\"C:\\Program Files\\Tandrivo\\tandrivo.exe\" ";
  for (const char* line : {"--check --switch --machine \"C:\\Program Files\\ruk\"\n",
                           "--check --undo --machine \"C:\\Program Files\\ruk\"\n",
                           "--switch --machine \"C:\\Program Files\\ruk\"\n",
                           "--undo --machine \"C:\\Program Files\\ruk\"\n"}) {
    EXPECT_EQ(occurrences(play, program + line), 1u) << line;
  }
  // The play installs the program itself, so only the play that takes the
  // tree back looks for it first; the tree's access list is set without a
  // "changed" either.
  for (const auto& [line, count] : std::vector<std::pair<const char*, std::size_t>>{
           {"      when: not ruk_tandrivo.stat.exists\n", 1},
           {"      changed_when: false\n", 3},
           {"      failed_when: ruk_check.rc not in [0, 2]\n", 2},
           {"      when: ruk_check.rc == 2\n", 2}}) {
    EXPECT_EQ(occurrences(play, line), count) << line;
  }
  // The play restricts the tree as the refusal of one that others may change says.
  EXPECT_EQ(occurrences(play,
                        "icacls \"C:\\Program Files\\ruk\" /inheritance:r /grant:r "
                        "*S-1-5-32-544:(OI)(CI)F\n        *S-1-5-18:(OI)(CI)F "
                        "*S-1-5-32-545:(OI)(CI)RX\n"),
            1u);
  // Every command of the machine forms has --machine.
  for (const char* name :
       {"intune-machine-detect.ps1", "intune-machine-remediate.ps1", "ruk-ansible-machine.yml"}) {
    const std::string text = example(name);
    EXPECT_EQ(occurrences(text, "& $tandrivo ") + occurrences(text, "tandrivo.exe\" "),
              occurrences(text, " --machine 'C:\\Program Files\\ruk'") +
                  occurrences(text, " --machine \"C:\\Program Files\\ruk\"\n"))
        << name;
  }

  const std::string tree = winePrefix() + "/drive_c/Program Files/ruk";
  ASSERT_EQ(runProcess({"/bin/mkdir", "-p", tree + "/bin"}).status, 0);
  const MachineEnvironment machine;
  const std::string root = "C:\\Program Files\\ruk";
  EXPECT_EQ(tandrivo({"--check", "--switch", "--machine", root}).status, 2);  // remediate
  const Result run = tandrivo({"--switch", "--machine", root});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dumpMachine().at("LIBRARY_PATH"), sz(u"C:\\Program Files\\ruk\\lib"));
  EXPECT_EQ(tandrivo({"--check", "--switch", "--machine", root}).status, 0);  // compliant
  EXPECT_EQ(tandrivo({"--check", root}).status, 2);  // the user's own is not
  EXPECT_EQ(tandrivo({"--check", "--undo", "--machine", root}).status, 2);
  EXPECT_EQ(tandrivo({"--undo", "--machine", root}).status, 0);
  EXPECT_EQ(tandrivo({"--check", "--undo", "--machine", root}).status, 0);
  EXPECT_EQ(dumpMachine(), machine.saved());
  EXPECT_EQ(dump(), Values{});
  runProcess({"/bin/rm", "-rf", tree});
}

}  // namespace
}  // namespace e2e
