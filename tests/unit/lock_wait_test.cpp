// A run that finds the lock held says so at once, then waits for it; one
// that finds it free says nothing. And what writes nothing needs only to read
// the user's environment key.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures.h"

namespace tandrivo {
namespace {

using LockWaitTest = ProgramTest;

const std::string kWaiting = "Waiting for another tandrivo to finish (at most 30 seconds)...\n";

// Every action that takes the lock: held at the first try, it is told of
// before the wait, and the action goes ahead once it is let go.
TEST_F(LockWaitTest, TellsAtOnceThatItWaits) {
  const struct {
    Texts args;
    int status;
  } cases[] = {
      {{"C:\\ruk"}, 0}, {{"--dry-run", "C:\\ruk"}, 0}, {{"--check", "C:\\ruk"}, 2},
      {{"--undo"}, 0},  {{"--dry-run", "--undo"}, 0},  {{"--check", "--undo"}, 0},
      {{"--list"}, 0},  {{"--machine", "C:\\ruk"}, 0}, {{"--list", "--machine"}, 0},
  };
  for (const auto& c : cases) {
    reset();
    std::vector<std::uint32_t> waits;
    for (const char* lock : {"lock", "lock HKEY_LOCAL_MACHINE"}) {
      platform.onCall(lock, [&](int nth) {
        waits.push_back(platform.lockTimeoutMs);
        platform.lockBusy = nth == 1;  // let go after the first try
      });
    }
    EXPECT_EQ(run(c.args), c.status) << c.args[0];
    ASSERT_FALSE(console.errors.empty()) << c.args[0];
    EXPECT_EQ(console.errors.front(), kWaiting) << c.args[0];
    EXPECT_EQ(waits, (std::vector<std::uint32_t>{0, 30000})) << c.args[0];
    EXPECT_FALSE(console.printed.empty()) << c.args[0];
  }

  // A lock that is free is taken at once, without a word.
  reset();
  EXPECT_EQ(run({"C:\\ruk"}), 0);
  EXPECT_TRUE(console.errors.empty());
  EXPECT_EQ(platform.lockTimeoutMs, 0u);
}

// A key the user may only read: what writes nothing only reads it, and what
// would write it learns that it may not by opening it for setting, writes
// nothing, and says so as the run would, status 1.
TEST_F(LockWaitTest, WhatWritesNothingNeedsOnlyToReadTheKey) {
  const struct {
    Texts args;
    bool recorded;  // one run of C:\ruk is recorded first
    Texts opens;
    int status;
  } cases[] = {
      {{"--list"}, true, {"open for reading"}, 0},
      {{"--dry-run", "C:\\ruk"}, false, {"open for reading", "open"}, 1},
      {{"--check", "C:\\ruk"}, false, {"open for reading", "open"}, 1},
      {{"--dry-run", "--undo"}, false, {"open for reading"}, 0},
      {{"--check", "--undo", "C:\\ruk"}, false, {"open for reading"}, 0},
      {{"--check", "--undo", "C:\\ruk"}, true, {"open for reading", "open"}, 1},
      {{"--dry-run", "--undo"}, true, {"open for reading", "open"}, 1},
      {{"C:\\ruk"}, false, {"open", "open for reading"}, 1},
      {{"C:\\ruk"}, true, {"open", "open for reading"}, 0},  // in place already
      {{"--check", "C:\\ruk"}, true, {"open for reading"}, 0},
      {{"--undo"}, false, {"open", "open for reading"}, 0},
      {{"--undo"}, true, {"open", "open for reading"}, 1},
  };
  for (const auto& c : cases) {
    reset();
    if (c.recorded) {
      ASSERT_EQ(run({"C:\\ruk"}), 0);
    }
    expectOnAReadOnlyKey(c.args, c.status, c.opens, c.args[0] + (c.recorded ? " after a run" : ""));
  }
}

}  // namespace
}  // namespace tandrivo
