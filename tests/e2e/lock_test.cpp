// The lock that keeps runs apart, held by holdlock.exe: a process that owns it
// until the test ends it, as a run that is killed ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "wine.h"

namespace e2e {
namespace {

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

const std::string kWaiting = "Waiting for another tandrivo to finish (at most 30 seconds)...\r\n";

// Waits, up to 20 seconds, until the file `path` starts with `text`.
bool waitForText(const std::string& path, const std::string& text) {
  for (int i = 0; i < 2000; ++i) {
    if (slurp(path).rfind(text, 0) == 0) return true;
    usleep(10 * 1000);
  }
  return false;
}

// A run waits while another process holds the lock, saying so at once and
// writing nothing, and takes over the lock that process leaves when it dies
// holding it.
TEST(LockTest, WaitsForTheLockAndTakesOverAnAbandonedOne) {
  startFrom(kBefore);
  const Started holder = holdLock();
  const Started run = startProcess({WINE_PROGRAM, TANDRIVO_EXE, "C:\\ruk"});
  EXPECT_TRUE(waitForText(run.errPath, kWaiting)) << slurp(run.errPath);
  EXPECT_EQ(dump(), kBefore) << "the run wrote while another held the lock";
  end(holder);
  const Result result = finish(run);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, kWaiting);
  Values after = completeRun(u"C:\\ruk");
  after["PATH"] = sz(u"C:\\x;C:\\ruk\\bin");
  EXPECT_EQ(dump(), after);
}

// --list waits for the lock too, and says so.
TEST(LockTest, AListSaysThatItWaits) {
  startFrom(kBefore);
  const Started holder = holdLock();
  const Started list = startProcess({WINE_PROGRAM, TANDRIVO_EXE, "--list"});
  EXPECT_TRUE(waitForText(list.errPath, kWaiting)) << slurp(list.errPath);
  EXPECT_EQ(slurp(list.outPath), "") << "the list did not wait for the lock";
  end(holder);
  const Result result = finish(list);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "No runs are recorded.\r\n");
  EXPECT_EQ(result.err, kWaiting);
}

// A run that finds the lock free says nothing of it.
TEST(LockTest, AFreeLockIsNotTold) {
  startFrom(kBefore);
  const Result result = tandrivo({"--list"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
}

// The one test that waits in earnest: a lock held past the 30 seconds a run
// waits makes each who waits give up, writing nothing, and say so: a run; a
// dry run, which prints no count line a script would take for the truth; a
// check, which cannot tell (status 1); and the logon script, which exits 1.
// They wait side by side, in a prefix of their own, beside the other tests
// (the slow label).
TEST(SlowLockTest, GivesUpOnALockHeldLongerThanItWaits) {
  startFrom(kBefore);
  // A policy's Scripts folder: the logon script with tandrivo.exe beside it.
  char folder[] = "/tmp/tandrivo-e2e-scripts-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  for (const std::string& file :
       {std::string(EXAMPLES_DIR) + "/ruk-logon.cmd", std::string(TANDRIVO_EXE)}) {
    ASSERT_EQ(runProcess({"/bin/cp", file, folder}).status, 0);
  }
  const Started holder = holdLock();
  const Started waiting[] = {
      startProcess({WINE_PROGRAM, TANDRIVO_EXE, "C:\\ruk"}),
      startProcess({WINE_PROGRAM, TANDRIVO_EXE, "--dry-run", "C:\\ruk"}),
      startProcess({WINE_PROGRAM, TANDRIVO_EXE, "--check", "C:\\ruk"}),
      startProcess(
          {WINE_PROGRAM, "cmd", "/c", windowsPath(std::string(folder) + "/ruk-logon.cmd")}),
  };
  const char* const names[] = {"run", "dry run", "check", "logon script"};
  std::vector<Result> results;
  for (const Started& one : waiting) results.push_back(finish(one));
  end(holder);
  runProcess({"/bin/rm", "-rf", folder});
  for (std::size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ(results[i].status, 1) << names[i] << results[i].out;
    EXPECT_EQ(results[i].out, "") << names[i];
    EXPECT_EQ(results[i].err,
              kWaiting +
                  "Error: another run of Tandrivo is still changing the environment; waited 30 "
                  "seconds for it to finish. No changes to registry was made.\r\n")
        << names[i];
  }
  EXPECT_EQ(dump(), kBefore);
}

}  // namespace
}  // namespace e2e
