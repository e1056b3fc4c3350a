// The lock that keeps runs apart, held by holdlock.exe: a process that owns it
// until the test ends it, as a run that is killed ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "wine.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

const Values kBefore = {{"PATH", sz(u"C:\\x")}};

// Another process that owns the lock, once it says so.
Started holdLock() {
  char ready[] = "/tmp/tandrivo-e2e-lock-XXXXXX";
  close(mkstemp(ready));
  std::remove(ready);  // holdlock creates it once it owns the lock
  Started holder = startProcess({WINE_PROGRAM, HOLDLOCK_EXE, windowsPath(ready)});
  EXPECT_TRUE(waitForFile(ready)) << "holdlock did not take the lock";
  std::remove(ready);
  return holder;
}

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A run waits while another process holds the lock, writing nothing, and
// takes over the lock that process leaves when it dies holding it.
TEST(LockTest, WaitsForTheLockAndTakesOverAnAbandonedOne) {
  startFrom(kBefore);
  const Started holder = holdLock();
  const Clock::time_point started = Clock::now();
  const Started run = startProcess({WINE_PROGRAM, TANDRIVO_EXE, "C:\\ruk"});
  sleep(1);  // how long the holder keeps the lock from the run
  EXPECT_EQ(dump(), kBefore) << "the run wrote while another held the lock";
  end(holder);
  const Result result = finish(run);
  EXPECT_GE(secondsSince(started), 1.0) << "the run did not wait for the lock";
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const Values after = {
      {"C_INCLUDE_PATH", sz(u"C:\\ruk\\include")},
      {"CPLUS_INCLUDE_PATH", sz(u"C:\\ruk\\include\\g++;C:\\ruk\\include")},
      {"LIBRARY_PATH", sz(u"C:\\ruk\\lib")},
      {"GCC_EXEC_PREFIX", sz(u"C:\\ruk\\lib\\gcc-lib\\")},
      {"BISON_SIMPLE", sz(u"C:\\ruk\\share\\bison.simple")},
      {"BISON_HAIRY", sz(u"C:\\ruk\\share\\bison.hairy")},
      {"RUKLIBDIR", sz(u"C:\\ruk\\lib")},
      {"RUKINCLUDEDIR", sz(u"C:\\ruk\\include")},
      {"RUKTMPDIR", sz(u"C:\\ruk\\tmp")},
      {"PATH", sz(u"C:\\x;C:\\ruk\\bin")},
  };
  EXPECT_EQ(dump(), after);
}

// The one test that waits in earnest: a lock held past the 30 seconds a run
// waits makes it give up, writing nothing. It runs in a prefix of its own,
// beside the others (the slow label).
TEST(SlowLockTest, GivesUpOnALockHeldLongerThanItWaits) {
  startFrom(kBefore);
  const Started holder = holdLock();
  const Result result = tandrivo({"C:\\ruk"});
  end(holder);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "Error: another run of Tandrivo is still changing the environment; waited 30 seconds "
            "for it to finish. No changes to registry was made.\r\n");
  EXPECT_EQ(dump(), kBefore);
}

}  // namespace
}  // namespace e2e
