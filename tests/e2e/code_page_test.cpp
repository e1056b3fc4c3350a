// Redirected output in the code page of the console it was typed in: a
// --list of a root outside the ANSI code page survives "chcp 65001" and a
// redirect byte for byte. (Under Wine a process has a console only on a
// terminal, which `script` gives it.)
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "wine.h"

namespace e2e {
namespace {

std::string quotedForSh(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

class CodePageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    startFrom({});
    ASSERT_EQ(tandrivo({u8"D:\\Łódź\\ruk"}).status, 0);
  }
};

TEST_F(CodePageTest, RedirectedOutputIsInTheConsolesCodePage) {
  char file[] = "/tmp/tandrivo-e2e-list-XXXXXX";
  close(mkstemp(file));
  // Wine hands cmd a quotation mark escaped, which cmd does not read back:
  // the paths, which hold no blanks, go without.
  const std::string command =
      "chcp 65001 >nul && " + windowsPath(TANDRIVO_EXE) + " --list > " + windowsPath(file);
  setenv("WINEPREFIX", winePrefix().c_str(), 1);
  setenv("WINEDEBUG", "-all", 1);
  const Result result =
      runProcess({"/usr/bin/script", "-qec",
                  quotedForSh(WINE_PROGRAM) + " cmd /c " + quotedForSh(command), "/dev/null"});
  const std::string listed = slurp(file);
  std::remove(file);
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_NE(listed.find(u8" UTC for the ruk root directory D:\\Łódź\\ruk:\r\n  C_INCLUDE_PATH\r\n"),
            std::string::npos)
      << listed;
}

// --print, which refuses a value the output's code page lacks, judges the
// code page it writes in: under "chcp 65001" a root outside the ANSI code
// page is printed whole, in UTF-8.
TEST_F(CodePageTest, PrintJudgesTheCodePageItWritesIn) {
  char file[] = "/tmp/tandrivo-e2e-print-XXXXXX";
  close(mkstemp(file));
  const std::string command = "chcp 65001 >nul && " + windowsPath(TANDRIVO_EXE) +
                              u8" --print cmd D:\\Łódź\\ruk > " + windowsPath(file);
  setenv("WINEPREFIX", winePrefix().c_str(), 1);
  setenv("WINEDEBUG", "-all", 1);
  // Wine reads its command line in the locale's character set.
  setenv("LC_ALL", "C.UTF-8", 1);
  const Result result =
      runProcess({"/usr/bin/script", "-qec",
                  quotedForSh(WINE_PROGRAM) + " cmd /c " + quotedForSh(command), "/dev/null"});
  const std::string printed = slurp(file);
  unsetenv("LC_ALL");
  std::remove(file);
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_NE(printed.find(u8"LIBRARY_PATH=D:\\Łódź\\ruk\\lib\r\n"), std::string::npos) << printed;
}

// Without a console, the ANSI code page: what it lacks becomes "?".
TEST_F(CodePageTest, WithoutAConsoleTheAnsiCodePage) {
  const Result result = tandrivo({"--list"});
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find(" UTC for the ruk root directory D:\\?\xF3"
                            "d?\\ruk:\r\n"),
            std::string::npos)
      << result.out;
}

}  // namespace
}  // namespace e2e
