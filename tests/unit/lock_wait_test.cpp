// A run that finds the lock held says so at once, then waits for it; one
// that finds it free says nothing. And what writes nothing opens the user's
// environment key for reading alone.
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

// Opened for setting values only by what writes; for reading by the rest.
TEST_F(LockWaitTest, WhatWritesNothingOpensTheKeyForReading) {
  const struct {
    Texts args;
    const char* open;
  } cases[] = {
      {{"--list"}, "open for reading"},
      {{"--dry-run", "C:\\ruk"}, "open for reading"},
      {{"--check", "C:\\ruk"}, "open for reading"},
      {{"--dry-run", "--undo"}, "open for reading"},
      {{"--check", "--undo", "C:\\ruk"}, "open for reading"},
      {{"C:\\ruk"}, "open"},
      {{"--undo"}, "open"},
  };
  for (const auto& c : cases) {
    reset();
    // The user may only read the key.
    platform.fail("open", 5);
    run(c.args);
    Texts opens;
    for (const std::string& call : platform.calls) {
      if (call.rfind("open", 0) == 0) opens.push_back(call);
    }
    ASSERT_FALSE(opens.empty()) << c.args[0];
    for (const std::string& open : opens) EXPECT_EQ(open, c.open) << c.args[0];
    const bool refused =
        std::find(console.errors.begin(), console.errors.end(),
                  "Error: cannot open registry key HKEY_CURRENT_USER\\Environment: system error "
                  "5\n") != console.errors.end();
    EXPECT_EQ(refused, std::string(c.open) == "open") << c.args[0];
  }
}

}  // namespace
}  // namespace tandrivo
