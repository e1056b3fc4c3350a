// --print under Wine: what cmd takes into itself from it, the exact bytes
// added to GitHub's files, the exact lines for PowerShell and Azure, and the
// registry left as it was by every form.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "wine.h"

namespace e2e {
namespace {

using Args = std::vector<std::string>;

class PrintUnderWineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    startFrom({{"PATH", sz(u"C:\\tools")}, {"LIBRARY_PATH", sz(u"D:\\old\\lib")}});
    ASSERT_EQ(
        runProcess({"/bin/mkdir", "-p", std::string(WINE_PREFIX) + "/drive_c/ruk/bin"}).status, 0);
    // Wine hands this process's environment on: none of the tree's values
    // may come from here.
    unsetenv("LIBRARY_PATH");
    unsetenv("GITHUB_ENV");
    unsetenv("GITHUB_PATH");
    before_ = dump();
    time_ = regtool({"time"});
  }
  // The registry is as it was, to its last-write time, and nothing recorded.
  void TearDown() override {
    unsetenv("GITHUB_ENV");
    unsetenv("GITHUB_PATH");
    EXPECT_EQ(dump(), before_);
    EXPECT_EQ(regtool({"time"}), time_);
    EXPECT_EQ(regtool({"key", "Software\\Tandrivo", "subkeys"}), "");
  }

  Values before_;
  std::string time_;
};

// cmd sets what it prints, one variable a line, as the README's batch file
// takes it (through a file under %TEMP%, which keeps the exit status): then
// gcc by name is the tree's, ahead of another on the PATH.
TEST_F(PrintUnderWineTest, CmdTakesTheTreeIntoItself) {
  const OtherCompilers others;
  const std::string batch = std::string(WINE_PREFIX) + "/drive_c/tandrivo-print.cmd";
  const std::string lines =
      "@echo off\r\n" + windowsPath(TANDRIVO_EXE) +
      " --print cmd C:\\ruk > \"%TEMP%\\ruk-env.txt\"\r\n"
      "if errorlevel 1 exit /b 1\r\n"
      "for /f \"usebackq delims=\" %%L in (\"%TEMP%\\ruk-env.txt\") do set \"%%L\"\r\n"
      "gcc\r\n"
      "echo LIBRARY_PATH=%LIBRARY_PATH%\r\n"
      "echo RUKTMPDIR=%RUKTMPDIR%\r\n"
      "echo PATH=%PATH%\r\n";
  ASSERT_EQ(runProcess({"/bin/sh", "-c", "printf '%s' \"$0\" > \"$1\"", lines, batch}).status, 0);
  const Result result = runWine({"cmd", "/c", "C:\\tandrivo-print.cmd"});
  runProcess({"/bin/rm", "-f", batch});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::string expected =
      "C:\\ruk\\bin\\gcc.exe\r\n"
      "LIBRARY_PATH=C:\\ruk\\lib\r\n"
      "RUKTMPDIR=C:\\ruk\\tmp\r\n"
      "PATH=C:\\ruk\\bin;C:\\othertools;";
  EXPECT_EQ(result.out.substr(0, expected.size()), expected) << result.out;
}

// What cmd's "for /f" hands to set is text: &, ^, %, ! and quotes in PATH
// arrive as they were.
TEST_F(PrintUnderWineTest, CmdKeepsEveryCharacterOfThePath) {
  const std::string batch = std::string(WINE_PREFIX) + "/drive_c/tandrivo-path.cmd";
  const std::string lines =
      "@echo off\r\n" + windowsPath(TANDRIVO_EXE) +
      " --print cmd C:\\ruk > \"%TEMP%\\ruk-env.txt\"\r\n"
      "if errorlevel 1 exit /b 1\r\n"
      "for /f \"usebackq delims=\" %%L in (\"%TEMP%\\ruk-env.txt\") do set \"%%L\"\r\n"
      "set PATH\r\n";
  ASSERT_EQ(runProcess({"/bin/sh", "-c", "printf '%s' \"$0\" > \"$1\"", lines, batch}).status, 0);
  const std::string path = "C:\\windows\\system32;C:\\a&b;C:\\100%X%;\"C:\\q r\";C:\\c^d;C:\\e!f";
  setenv("LAUNCH_PATH", path.c_str(), 1);
  const Result result = runWine({LAUNCH_EXE, "cmd /c C:\\tandrivo-path.cmd"});
  unsetenv("LAUNCH_PATH");
  runProcess({"/bin/rm", "-f", batch});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out.substr(0, result.out.find("\r\n") + 2),
            "PATH=C:\\ruk\\bin;" + path + "\r\n");
}

// examples/tandrivo-env.cmd, called by another batch file as the README
// shows, with tandrivo.exe one folder up as the zip unpacks: it gives the
// caller the tree, and on a refused root (an unset variable, a ";") it sets
// nothing and exits 1, so that the caller builds nothing.
TEST_F(PrintUnderWineTest, TheBatchRecipeStopsOnARefusal) {
  char scratch[] = "/tmp/tandrivo-e2e-recipe-XXXXXX";
  ASSERT_NE(mkdtemp(scratch), nullptr);
  const std::string folder = scratch;
  ASSERT_EQ(runProcess({"/bin/mkdir", folder + "/examples"}).status, 0);
  ASSERT_EQ(runProcess(
                {"/bin/cp", std::string(EXAMPLES_DIR) + "/tandrivo-env.cmd", folder + "/examples/"})
                .status,
            0);
  ASSERT_EQ(runProcess({"/bin/cp", TANDRIVO_EXE, folder + "/"}).status, 0);
  const std::string caller =
      "@echo off\r\n"
      "call \"%~dp0examples\\tandrivo-env.cmd\" \"%RUKROOT%\"\r\n"
      "if errorlevel 1 (\r\n"
      "  echo refused [%LIBRARY_PATH%][%RUKTMPDIR%][%tandrivo%][%lines%]\r\n"
      "  if exist \"%TEMP%\\tandrivo-env-*.txt\" echo a file is left\r\n"
      "  exit /b 1\r\n"
      ")\r\n"
      "echo LIBRARY_PATH=%LIBRARY_PATH% [%tandrivo%][%lines%]\r\n"
      "echo PATH=%PATH%\r\n"
      "if exist \"%TEMP%\\tandrivo-env-*.txt\" echo a file is left\r\n"
      "echo built> \"%~dp0built.txt\"\r\n";
  ASSERT_EQ(
      runProcess({"/bin/sh", "-c", "printf '%s' \"$0\" > \"$1\"", caller, folder + "/build.cmd"})
          .status,
      0);
  const std::string build = windowsPath(folder + "/build.cmd");

  for (const char* root : {"", "C:\\ruk;D:\\x"}) {
    setenv("RUKROOT", root, 1);
    const Result refused = runWine({"cmd", "/c", build});
    EXPECT_EQ(refused.status, 1) << root << refused.out << refused.err;
    // LIBRARY_PATH as the registry gives it, the rest not set.
    EXPECT_EQ(refused.out, "refused [D:\\old\\lib][][][]\r\n") << root;
    EXPECT_NE(refused.err.find("Nothing was printed.\r\n"), std::string::npos) << refused.err;
    EXPECT_EQ(slurp(folder + "/built.txt"), "") << root << ": nothing is built";
  }

  setenv("RUKROOT", "C:\\ruk", 1);
  const Result result = runWine({"cmd", "/c", build});
  unsetenv("RUKROOT");
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out.rfind("LIBRARY_PATH=C:\\ruk\\lib [][]\r\nPATH=C:\\ruk\\bin;", 0), 0u)
      << result.out;
  EXPECT_EQ(result.out.find("a file is left"), std::string::npos) << result.out;
  EXPECT_EQ(slurp(folder + "/built.txt"), "built\r\n");
  runProcess({"/bin/rm", "-rf", folder});
}

TEST_F(PrintUnderWineTest, PrintsPowerShellAndAzureLines) {
  const struct {
    Args args;
    std::string out;
    std::string err;
  } cases[] = {
      {{"--print", "powershell", "C:\\o'k"},
       expected::joined(expected::variableLines(
           [](const expected::Variable& v) {
             return "$env:" + std::string(v.name) + " = '" + expected::valueFor(v, "C:\\o''k") +
                    "'\r\n";
           },
           {{"PATH", "$env:PATH = 'C:\\o''k\\bin;' + $env:PATH\r\n"}})),
       "Warning: the root directory C:\\o'k does not exist; the values are used as typed.\r\n"},
      {{"/PRINT", "azure", "C:\\ruk"},
       expected::joined(expected::variableLines(
           [](const expected::Variable& v) {
             return "##vso[task.setvariable variable=" + std::string(v.name) + "]" + v.value +
                    "\r\n";
           },
           {{"PATH", "##vso[task.prependpath]C:\\ruk\\bin\r\n"}})),
       ""},
      {{"--print", "azure", "C:\\100%"},
       expected::joined(expected::variableLines(
           [](const expected::Variable& v) {
             return "##vso[task.setvariable variable=" + std::string(v.name) + "]" +
                    expected::valueFor(v, "C:\\100%AZP25") + "\r\n";
           },
           {{"PATH", "##vso[task.prependpath]C:\\100%AZP25\\bin\r\n"}})),
       "Warning: the root directory C:\\100% does not exist; the values are used as typed.\r\n"},
  };
  for (const auto& c : cases) {
    const Result result = tandrivo(c.args);
    EXPECT_EQ(result.status, 0) << c.args[1];
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
  }
}

// Redirected, the output is in the ANSI code page: a root it cannot carry
// would arrive as "?", so nothing is printed.
TEST_F(PrintUnderWineTest, PrintsNothingThatTheCodePageLacks) {
  const Result result = tandrivo({"--print", "cmd", u8"C:\\ruk\\Łódź"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  const std::string error =
      "Error: C_INCLUDE_PATH holds a character that the code page of a redirected output lacks, "
      "which would arrive as \"?\"; chcp 65001 before it makes that output UTF-8, which carries "
      "every character. Nothing was printed.\r\n";
  ASSERT_GE(result.err.size(), error.size()) << result.err;
  EXPECT_EQ(result.err.substr(result.err.size() - error.size()), error);
}

TEST_F(PrintUnderWineTest, AddsToTheFilesGitHubNames) {
  char scratch[] = "/tmp/tandrivo-e2e-github-XXXXXX";
  ASSERT_NE(mkdtemp(scratch), nullptr);
  const std::string envFile = std::string(scratch) + "/set_env";
  const std::string pathFile = std::string(scratch) + "/add_path";
  // What earlier steps wrote: in PowerShell's way, and without a line end.
  ASSERT_EQ(runProcess({"/bin/sh", "-c", "printf 'X=1\\r\\n' > \"$0\"; printf 'C:\\\\x' > \"$1\"",
                        envFile, pathFile})
                .status,
            0);

  // Without the files, nothing is written anywhere.
  Result result = tandrivo({"--print", "github", "C:\\ruk"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "Error: --print github runs inside a GitHub Actions step, which names the files "
            "GITHUB_ENV and GITHUB_PATH; they are not set here.\r\n");
  EXPECT_EQ(result.out, "");
  setenv("GITHUB_ENV", windowsPath(envFile).c_str(), 1);
  result = tandrivo({"--print", "github", "C:\\ruk"});
  EXPECT_EQ(result.status, 1) << "GITHUB_PATH is not set";
  EXPECT_EQ(slurp(envFile), "X=1\r\n");
  EXPECT_EQ(slurp(pathFile), "C:\\x");

  setenv("GITHUB_PATH", windowsPath(pathFile).c_str(), 1);
  result = tandrivo({"--print", "github", "C:\\ruk"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "Set for the later steps of this job:\r\n" +
                            expected::joined(expected::variableLines(
                                [](const expected::Variable& v) {
                                  return "  " + std::string(v.name) + "=" + v.value + "\r\n";
                                },
                                {{"PATH", "  PATH gains C:\\ruk\\bin first\r\n"}})));
  // UTF-8 without a byte-order mark, LF line ends, after what they held.
  result = tandrivo({"--print", "github", u8"D:\\Łódź"});
  EXPECT_EQ(result.status, 0) << result.err;
  const auto entries = [](const std::string& root) {
    return expected::joined(expected::variableLines(
        [&root](const expected::Variable& v) {
          return std::string(v.name) + "=" + expected::valueFor(v, root) + "\n";
        },
        {}, expected::kSetCount));
  };
  EXPECT_EQ(slurp(envFile), "X=1\r\n" + entries("C:\\ruk") + entries(u8"D:\\Łódź"));
  // The line left open is ended first.
  EXPECT_EQ(slurp(pathFile), std::string(u8"C:\\x\nC:\\ruk\\bin\nD:\\Łódź\\bin\n"));
  // This output's code page lacks them, the files do not: a line says so.
  EXPECT_NE(result.out.find("\r\nThe files hold every value whole, in UTF-8; a \"?\" above stands "
                            "for a character that the code page of this output lacks.\r\n"),
            std::string::npos)
      << result.out;

  // Both or neither: a GITHUB_PATH that cannot be opened leaves GITHUB_ENV's
  // file as it was, and the message names the one that failed.
  const std::string envBefore = slurp(envFile);
  const std::string unwritable = windowsPath(std::string(scratch) + "/missing/add_path");
  setenv("GITHUB_PATH", unwritable.c_str(), 1);
  result = tandrivo({"--print", "github", "C:\\ruk"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  const std::string named =
      "Error: cannot add to the file " + unwritable + " that GITHUB_PATH names: ";
  EXPECT_EQ(result.err.substr(0, named.size()), named) << result.err;
  const std::string neither = ". Nothing was added to either file.\r\n";
  ASSERT_GE(result.err.size(), neither.size()) << result.err;
  EXPECT_EQ(result.err.substr(result.err.size() - neither.size()), neither) << result.err;
  EXPECT_EQ(slurp(envFile), envBefore);
  runProcess({"/bin/rm", "-rf", scratch});
}

}  // namespace
}  // namespace e2e
