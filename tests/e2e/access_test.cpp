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

TEST_F(AccessTest, WhatWritesNothingNeedsOnlyToReadTheKey) {
  const Values before = dump();
  // Everyone may do all but set values (0x2, KEY_SET_VALUE).
  regtool({"setsddl", "D:(D;;0x2;;;WD)(A;;KA;;;WD)"});
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out;
  } cases[] = {
      {{"--list"}, 0, "No runs are recorded.\r\n"},
      {{"--check", "C:\\ruk"}, 2, expected::allWouldChange("\r\n")},
      {{"--check", "--undo"}, 0, "Nothing to undo.\r\n"},
      {{"--dry-run", "--undo", "C:\\ruk"},
       0,
       "Nothing to undo for C:\\ruk.\r\n0 variables would change\r\n"},
  };
  for (const auto& c : cases) {
    const Result result = tandrivo(c.args);
    EXPECT_EQ(result.status, c.status) << c.args[0] << result.err;
    EXPECT_EQ(result.out, c.out) << c.args[0];
    EXPECT_EQ(result.err, "") << c.args[0];
  }
  const Result dryRun = tandrivo({"--dry-run", "C:\\ruk"});
  EXPECT_EQ(dryRun.status, 0) << dryRun.err;
  EXPECT_NE(dryRun.out.find("\r\n" + std::to_string(expected::kVariableCount) +
                            " variables would change\r\n"),
            std::string::npos)
      << dryRun.out;

  // A run needs to set values, and is refused.
  const Result run = tandrivo({"C:\\ruk"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("Error: cannot open registry key HKEY_CURRENT_USER\\Environment: ", 0),
            0u)
      << run.err;
  EXPECT_EQ(dump(), before);
}

}  // namespace
}  // namespace e2e
