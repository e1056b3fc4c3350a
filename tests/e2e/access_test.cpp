// What a user may do to HKEY_CURRENT_USER\Environment: on a key the user may
// only read, everything that writes nothing still works, and a run is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wine.h"

namespace e2e {
namespace {

class AccessTest : public ::testing::Test {
 protected:
  void SetUp() override { startFrom({{"PATH", sz(u"C:\\x")}}); }
  // Anyone may do anything with the key again, as the other tests that
  // change its access list leave it.
  void TearDown() override { regtool({"unlock"}); }
};

const char kRefused[] = "Error: cannot open registry key HKEY_CURRENT_USER\\Environment: ";

// Everyone may do all but set values (0x2, KEY_SET_VALUE).
void readOnly() {
  regtool({"setsddl", "D:(D;;0x2;;;WD)(A;;KA;;;WD)"});
}

// On a key the user may only read, what changes nothing succeeds; what would
// write it is refused before anything is written, and a check or a dry run
// says so as the run would, status 1.
TEST_F(AccessTest, WhatWritesNothingNeedsOnlyToReadTheKey) {
  const Values before = dump();
  readOnly();
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;  // with a refusal: what it starts with
  } cases[] = {
      {{"--list"}, 0, "No runs are recorded.\r\n"},
      {{"--check", "C:\\ruk"}, 1, ""},
      {{"--check", "--undo"}, 0, "Nothing to undo.\r\n"},
      {{"--dry-run", "--undo", "C:\\ruk"},
       0,
       "Nothing to undo for C:\\ruk.\r\n0 variables would change\r\n"},
      {{"--dry-run", "C:\\ruk"}, 1, "C_INCLUDE_PATH: set, (not set) -> C:\\ruk\\include\r\n"},
      {{"C:\\ruk"}, 1, ""},
      {{"--undo"}, 0, "Nothing to undo.\r\n"},
  };
  for (const auto& c : cases) {
    const Result result = tandrivo(c.args);
    EXPECT_EQ(result.status, c.status) << c.args[0] << result.err;
    if (c.status == 0) {
      EXPECT_EQ(result.out, c.out) << c.args[0];
      EXPECT_EQ(result.err, "") << c.args[0];
      continue;
    }
    EXPECT_EQ(result.out.rfind(c.out, 0), 0u) << c.args[0] << result.out;
    EXPECT_EQ(result.err.rfind(kRefused, 0), 0u) << c.args[0] << result.err;
  }
  const Result dryRun = tandrivo({"--dry-run", "C:\\ruk"});
  EXPECT_NE(dryRun.out.find("\r\n" + std::to_string(expected::kVariableCount) +
                            " variables would change\r\n"),
            std::string::npos)
      << dryRun.out;
  const Result run = tandrivo({"C:\\ruk"});
  EXPECT_EQ(run.err.substr(run.err.find("\r\n") + 2), "Nothing was changed.\r\n") << run.err;
  EXPECT_EQ(dump(), before);
}

// Once the tree is in place, a run changes nothing and succeeds on a key it
// may only read; an undo would write, and is refused, as its check says.
TEST_F(AccessTest, ARunInPlaceNeedsOnlyToReadAndAnUndoIsRefused) {
  ASSERT_EQ(tandrivo({"C:\\ruk"}).status, 0);
  const Values done = dump();
  readOnly();
  const Result again = tandrivo({"C:\\ruk"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out,
            "The user environment already holds the ruk root directory: C:\\ruk\r\n"
            "Nothing was changed.\r\n");
  const Result check = tandrivo({"--check", "C:\\ruk"});
  EXPECT_EQ(check.status, 0) << check.err;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--check", "--undo"}, std::vector<std::string>{"--undo"},
        std::vector<std::string>{"--dry-run", "--undo"}}) {
    const Result result = tandrivo(args);
    EXPECT_EQ(result.status, 1) << args.back();
    EXPECT_NE(result.err.find(kRefused), std::string::npos) << args.back() << result.err;
  }
  EXPECT_EQ(tandrivo({"--list"}).status, 0);
  EXPECT_EQ(dump(), done);
}

}  // namespace
}  // namespace e2e
