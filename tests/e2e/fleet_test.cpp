// The README's examples for many machines, run under Wine as far as Wine
// runs them: the logon scripts whole, through cmd; for the PowerShell and
// Ansible ones, the command lines they run and the lines they compare.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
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

std::string lastLine(const std::string& out) {
  std::string text = withoutCarriageReturns(out);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
}

const char* const kExamples[] = {"ruk-logon.cmd", "ruk-logon-undo.cmd", "intune-detect.ps1",
                                 "intune-remediate.ps1", "ruk-ansible.yml"};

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

  Result script(const std::string& name) const {
    return runWine({"cmd", "/c", windowsPath(folder_ + "/" + name)});
  }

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
  EXPECT_NE(result.out.find("ruk root directory: C:\\ruk"), std::string::npos) << result.out;
  EXPECT_EQ(dump().at("LIBRARY_PATH"), sz(u"C:\\ruk\\lib"));

  result = script("ruk-logon.cmd");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "Tandrivo: C:\\ruk already set\r\n");

  result = script("ruk-logon-undo.cmd");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(dump(), Values{});
  result = script("ruk-logon-undo.cmd");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "Nothing to undo for C:\\ruk.\r\n");
}

TEST_F(FleetTest, LogonScriptFailsWhenTandrivoFails) {
  regtool(setOps({{"PATH", {4, std::string("\x01\0\0\0", 4)}}}));
  const Result result = script("ruk-logon.cmd");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("PATH is of type REG_DWORD"), std::string::npos) << result.err;
}

// What the Intune and Ansible examples run, and what they look for.
TEST_F(FleetTest, TheScriptsCommandsPrintWhatTheyCompare) {
  for (const char* name : {"intune-detect.ps1", "ruk-ansible.yml"}) {
    EXPECT_NE(example(name).find("--dry-run C:\\ruk"), std::string::npos) << name;
    EXPECT_NE(example(name).find("'0 variables would change'"), std::string::npos) << name;
  }
  EXPECT_NE(example("intune-remediate.ps1").find("--notify C:\\ruk"), std::string::npos);
  EXPECT_NE(example("ruk-ansible.yml").find("tandrivo.exe C:\\ruk"), std::string::npos);
  EXPECT_NE(example("ruk-ansible.yml").find("--undo C:\\ruk"), std::string::npos);
  EXPECT_NE(example("ruk-ansible.yml").find("'Nothing to undo' not in"), std::string::npos);

  Result result = tandrivo({"--dry-run", "C:\\ruk"});  // not set up: remediate
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(lastLine(result.out), "10 variables would change");
  result = tandrivo({"--notify", "C:\\ruk"});
  EXPECT_EQ(result.status, 0) << result.err;
  result = tandrivo({"--dry-run", "C:\\ruk"});  // set up: compliant
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(lastLine(result.out), "0 variables would change");

  result = tandrivo({"--undo", "C:\\ruk"});  // changed
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out.find("Nothing to undo"), std::string::npos);
  result = tandrivo({"--undo", "C:\\ruk"});  // nothing left to change
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "Nothing to undo for C:\\ruk.\r\n");
  result = tandrivo({"--dry-run", "--undo", "C:\\ruk"});
  EXPECT_EQ(lastLine(result.out), "0 variables would change");
}

}  // namespace
}  // namespace e2e
