// The Windows program, run under Wine, with the registry read back by regtool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wine.h"

namespace e2e {
namespace {

using Args = std::vector<std::string>;

const std::string kUsage =
    "This utility sets the system registry for ruk/mingw environment on NT.\r\n"
    "Usage:    Tandrivo <path_to_rukroot_dir>\r\n"
    "Example:  Tandrivo C:\\ruk\r\n";
const std::string kRefusal =
    "Tandrivo is useful only for NT environment.\r\n"
    "No changes to registry was made.\r\n";

// Builds the whole expected output of a successful run, so tests can compare it exactly. `root`
// goes in byte for byte, so a caller passes it as the output shows it, not as the registry stores
// it.
std::string completion(const std::string& root) {
  const std::string separator = std::string(61, '*') + "\r\n";
  return "User environment will be set after restarting the computer \r\n"
         "to the ruk root directory: " +
         root + "\r\n\r\n" + separator +
         "!!! RESTART YOUR COMPUTER to validate the changes, please !!!\r\n" + separator;
}

// The nine variables that a run sets for `root`.
Values setValues(const std::u16string& root) {
  return {
      {"C_INCLUDE_PATH", sz(root + u"\\include")},
      {"CPLUS_INCLUDE_PATH", sz(root + u"\\include\\g++")},
      {"LIBRARY_PATH", sz(root + u"\\lib")},
      {"GCC_EXEC_PREFIX", sz(root + u"\\lib\\gcc-lib\\")},
      {"BISON_SIMPLE", sz(root + u"\\share\\bison.simple")},
      {"BISON_HAIRY", sz(root + u"\\share\\bison.hairy")},
      {"RUKLIBDIR", sz(root + u"\\lib")},
      {"RUKINCLUDEDIR", sz(root + u"\\include")},
      {"RUKTMPDIR", sz(root + u"\\tmp")},
  };
}

// Copies each char into one UTF-16 unit without decoding, which is right only for ASCII. The test
// with Łódź therefore needs a u"" literal of its own.
std::u16string widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

class TandrivoTest : public ::testing::Test {
 protected:
  // Every test starts from an environment key holding only `initial`.
  void plant(const Values& initial) {
    // The clear comes first in the list, or it would wipe the values planted by the operations
    // after it.
    Args ops = {"clear"};
    const Args set = setOps(initial);
    ops.insert(ops.end(), set.begin(), set.end());
    regtool(ops);
  }
  void SetUp() override { plant({}); }

  static Result tandrivo(const Args& args) {
    Args command = {TANDRIVO_EXE};
    command.insert(command.end(), args.begin(), args.end());
    return runWine(command);
  }
};

TEST_F(TandrivoTest, SetsTheVariablesAndReportsCompletion) {
  const Result result = tandrivo({"C:\\ruk"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, completion("C:\\ruk"));
  EXPECT_EQ(result.err, "");
  const Values values = dump();
  for (const auto& [name, value] : setValues(u"C:\\ruk")) {
    if (name != "CPLUS_INCLUDE_PATH") {
      EXPECT_EQ(values.at(name), value) << name;
    }
  }
}

TEST_F(TandrivoTest, RootsAreWrittenAndShownAsTyped) {
  for (const std::string root : {"C:\\ruk\\", "ruk", "C:\\100%s%d\\ruk", "C:\\Program Files\\ruk"}) {
    plant({});
    const Result result = tandrivo({root});
    EXPECT_EQ(result.status, 0) << root;
    EXPECT_EQ(result.out, completion(root)) << root;
    EXPECT_EQ(dump().at("C_INCLUDE_PATH"), sz(widen(root) + u"\\include")) << root;
  }
}

TEST_F(TandrivoTest, ReplacesExistingValuesWithText) {
  // The old values differ in type as well as in text: an expandable string, a REG_DWORD (type 4)
  // and a plain string. The length 4 given to std::string keeps the NUL bytes; without it the
  // string would end at the first of them.
  plant({{"RUKTMPDIR", expandSz(u"%TEMP%")},
         {"LIBRARY_PATH", {4, std::string("\x01\0\0\0", 4)}},
         {"BISON_HAIRY", sz(u"old")}});
  ASSERT_EQ(tandrivo({"C:\\ruk"}).status, 0);
  const Values values = dump();
  EXPECT_EQ(values.at("RUKTMPDIR"), sz(u"C:\\ruk\\tmp"));
  EXPECT_EQ(values.at("LIBRARY_PATH"), sz(u"C:\\ruk\\lib"));
  EXPECT_EQ(values.at("BISON_HAIRY"), sz(u"C:\\ruk\\share\\bison.hairy"));
}

TEST_F(TandrivoTest, IgnoresFurtherArguments) {
  const Result result = tandrivo({"C:\\ruk", "D:\\other", "/?"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, completion("C:\\ruk"));
  EXPECT_EQ(dump().at("RUKTMPDIR"), sz(u"C:\\ruk\\tmp"));
}

TEST_F(TandrivoTest, UsageWritesNothing) {
  const Values before = {{"PATH", sz(u"C:\\x")}};
  // Args{} passes no argument at all, Args{""} a single empty one; both must print the usage just
  // as the help switches do.
  for (const Args& args : {Args{}, Args{""}, Args{"/?"}, Args{"-?"}, Args{"-h"}, Args{"--help"}}) {
    plant(before);
    const Result result = tandrivo(args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kUsage);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(dump(), before);
  }
}

TEST_F(TandrivoTest, RefusesOffNt) {
  // Wine takes the Windows version it reports from this value. The name and the data are given as
  // hex of UTF-16LE text; the data ends in a zero unit, the name does not.
  regtool({"key", "Software\\Wine", "set", "560065007200730069006f006e00" /* Version */, "1",
           "770069006e0039003800000000" /* win98 */});
  const Values before = {{"PATH", sz(u"C:\\x")}};
  // The run without arguments shows that the NT check comes before the usage text.
  for (const Args& args : {Args{"C:\\ruk"}, Args{}}) {
    plant(before);
    const Result result = tandrivo(args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kRefusal);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(dump(), before);
  }
  // plant() resets the environment key, not this one, so without the deletion later tests would
  // still run as win98. The checks above are EXPECT, not ASSERT, so a failed one does not skip
  // this line.
  regtool({"key", "Software\\Wine", "del", "560065007200730069006f006e00"});
}

TEST_F(TandrivoTest, KeepsRootsOutsideTheAnsiCodePage) {
  const Result result = tandrivo({u8"D:\\Łódź\\ruk"});
  // In code page 1252 ó is F3. The expected literal below is split after \xF3 because the d that
  // follows is a hex digit and would be read as part of the escape.
  EXPECT_EQ(result.status, 0);
  // Redirected output is in the ANSI code page (1252 here), which has no Ł or ź.
  EXPECT_EQ(result.out, completion("D:\\?\xF3" "d?\\ruk"));
  const Values values = dump();
  for (const auto& [name, value] : setValues(u"D:\\Łódź\\ruk")) {
    if (name != "CPLUS_INCLUDE_PATH") {
      EXPECT_EQ(values.at(name), value) << name;
    }
  }
}

TEST_F(TandrivoTest, StoresTheLongestRootWhole) {
  const std::string root = "C:\\" + std::string(481, 'r');
  const Result result = tandrivo({root});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, completion(root));
  const Values values = dump();
  for (const auto& [name, value] : setValues(widen(root))) {
    if (name != "CPLUS_INCLUDE_PATH") {
      EXPECT_EQ(values.at(name), value) << name;
    }
  }
}

TEST_F(TandrivoTest, RefusedRootsLeaveTheRegistryAsItWas) {
  const struct {
    std::string root;
    std::string message;
  } cases[] = {
      {"C:\\" + std::string(482, 'r'),
       "Error: the root directory is 485 characters long; at most 484 are supported. "
       "No changes to registry was made.\r\n"},
      {"C:\\ruk;C:\\evil",
       "Error: the root directory must not contain \";\", which separates the entries of PATH. "
       "No changes to registry was made.\r\n"},
  };
  const Values before = {{"PATH", sz(u"C:\\x")}, {"RUKTMPDIR", sz(u"C:\\old")}};
  for (const auto& c : cases) {
    plant(before);
    const Result result = tandrivo({c.root});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(dump(), before);
  }
}

TEST_F(TandrivoTest, ReportsAKeyThatCannotBeOpened) {
  const Values before = {{"PATH", sz(u"C:\\x")}};
  plant(before);
  regtool({"lock"});
  const Result result = tandrivo({"C:\\ruk"});
  // Unlocked before any check, so that dump() below and the next test's plant() meet a key they
  // can open.
  regtool({"unlock"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  const std::string prefix = "Error: cannot open registry key HKEY_CURRENT_USER\\Environment: ";
  EXPECT_EQ(result.err.substr(0, prefix.size()), prefix);
  // The 2 stands for the closing \r\n, so at least one character of reason must follow the prefix.
  // Its wording is left open.
  EXPECT_GT(result.err.size(), prefix.size() + 2) << "no reason given";
  EXPECT_EQ(result.err.substr(result.err.size() - 2), "\r\n");
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
  EXPECT_EQ(dump(), before);
}

}  // namespace
}  // namespace e2e
