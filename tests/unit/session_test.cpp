// The session every command works in: nothing is done without the lock or
// the key, and the lock is let go however the work ends.
#include "envwriter/session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "platform/memory_platform.h"

namespace tandrivo {
namespace {

using Calls = std::vector<std::string>;
// Driven through a run, which works under the lock: the suite is the run's.
using EnvironmentTest = RunTest;

TEST_F(EnvironmentTest, NothingIsDoneWithoutTheLock) {
  // A lock held at the first try is waited for, 30 seconds.
  const struct {
    bool busy;
    SystemError error;
    Failure::Kind kind;
    Calls calls;
  } cases[] = {
      {true, kSuccess, Failure::Kind::Busy, {"lock", "lock"}},
      {false, 5, Failure::Kind::LockFailed, {"lock"}},
  };
  for (const auto& c : cases) {
    platform = MemoryPlatform();
    platform.lockBusy = c.busy;
    if (c.error != kSuccess) platform.fail("lock", c.error);
    const std::vector<Failure> failures = run();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].kind, c.kind);
    EXPECT_EQ(failures[0].error, c.error);
    EXPECT_EQ(platform.calls, c.calls);
    if (c.busy) {
      EXPECT_EQ(platform.lockTimeoutMs, 30000u);
    }
  }
}

// A key that may only be read is read, and a run that would write it then
// writes nothing, records nothing, and reports the refusal.
TEST_F(EnvironmentTest, OpenFailureWritesNothing) {
  platform.fail("open", 5);
  const std::vector<Failure> failures = run();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].kind, Failure::Kind::OpenKey);
  EXPECT_EQ(failures[0].error, 5u);
  EXPECT_EQ(platform.calls,
            (Calls{"lock", "open", "open for reading", "list Records", "read C_INCLUDE_PATH",
                   "read CPLUS_INCLUDE_PATH", "read LIBRARY_PATH", "read GCC_EXEC_PREFIX",
                   "read BISON_SIMPLE", "read BISON_HAIRY", "read RUKLIBDIR", "read RUKINCLUDEDIR",
                   "read RUKTMPDIR", "read PATH", "unlock"}));
  // Nor is a key that cannot be read at all.
  platform = MemoryPlatform();
  platform.fail("open", 5);
  platform.fail("open for reading", 5);
  ASSERT_EQ(run().size(), 1u);
  EXPECT_EQ(platform.calls, (Calls{"lock", "open", "open for reading", "unlock"}));
}

// However the work under the lock ends, here cut short by an exception, the
// next run may go ahead.
TEST_F(EnvironmentTest, LetsTheLockGoWhenTheWorkThrows) {
  struct CutShort {};
  platform.onCall("write PATH", [](int) { throw CutShort{}; });
  EXPECT_THROW(run(), CutShort);
  EXPECT_FALSE(platform.lockHeld());
  EXPECT_EQ(platform.calls.back(), "unlock");
}

}  // namespace
}  // namespace tandrivo
