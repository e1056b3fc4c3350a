// --notify under Wine, with a display: Wine creates windows only with one, so
// each test runs its own Xvfb and test-side windows that record what they get.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "wine.h"

namespace e2e {
namespace {

using Args = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

bool exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// Polls for `path` for up to 20 seconds.
bool waitFor(const std::string& path) {
  for (int i = 0; i < 200; ++i) {
    if (exists(path)) return true;
    usleep(100 * 1000);
  }
  return false;
}

// A window of the test's, running in the background, and the file it writes.
struct Listener {
  Started process;
  std::string file;
};

class NotifyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display_ = ":" + std::to_string(70 + getpid() % 200);
    xvfb_ = startProcess({XVFB_PROGRAM, display_, "-nolisten", "tcp"});
    ASSERT_TRUE(waitFor("/tmp/.X11-unix/X" + display_.substr(1))) << "Xvfb did not start";
    setenv("DISPLAY", display_.c_str(), 1);
    // The prefix's desktop process is started afresh, on this display.
    runProcess({WINESERVER_PROGRAM, "-k"});
    runProcess({WINESERVER_PROGRAM, "-p", "30"});
    startFrom({});
  }
  void TearDown() override {
    // The prefix's desktop process drew on this display: it goes with the
    // server, which the next test starts warm again.
    runProcess({WINESERVER_PROGRAM, "-k"});
    unsetenv("DISPLAY");
    if (xvfb_.pid > 0) kill(xvfb_.pid, SIGTERM);
    finish(xvfb_);
    runProcess({WINESERVER_PROGRAM, "-p", "30"});
  }

  // Starts a listener that lives `ms` milliseconds, and waits until its window exists.
  static Listener listen(int ms, bool hang = false) {
    char path[] = "/tmp/tandrivo-e2e-listener-XXXXXX";
    close(mkstemp(path));
    Args args = {WINE_PROGRAM, LISTENER_EXE, windowsPath(path), std::to_string(ms)};
    if (hang) args.emplace_back("hang");
    Listener listener{startProcess(args), path};
    EXPECT_TRUE(waitFor(listener.file + ".ready")) << "the listener's window did not open";
    return listener;
  }
  // What the listener got, once it has ended: one line a message.
  static std::string heard(const Listener& listener) {
    const Result result = finish(listener.process);
    EXPECT_EQ(result.status, 0) << result.err;
    std::string lines = slurp(listener.file);
    std::remove(listener.file.c_str());
    std::remove((listener.file + ".ready").c_str());
    return lines;
  }

 private:
  std::string display_;
  Started xvfb_;
};

const std::string kNotified =
    "User environment is set to the ruk root directory: C:\\ruk\r\n\r\n"
    "Programs started from now on see the new environment; consoles and programs already running "
    "keep the old one.\r\n";

// One notice, "Environment", sent once the new PATH is stored.
TEST_F(NotifyTest, RunningProgramsAreToldOnceTheEnvironmentIsWritten) {
  regtool(setOps({{"PATH", sz(u"C:\\x")}}));
  const Listener listener = listen(4000);
  const Result result = tandrivo({"--notify", "C:\\ruk"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, kNotified);
  EXPECT_EQ(heard(listener), "Environment\tC:\\x;C:\\ruk\\bin\n");
  EXPECT_EQ(dump().at("PATH"), sz(u"C:\\x;C:\\ruk\\bin"));
}

TEST_F(NotifyTest, NothingIsBroadcastUnlessAskedFor) {
  const Listener listener = listen(3000);
  EXPECT_EQ(tandrivo({"C:\\ruk"}).status, 0);
  EXPECT_EQ(tandrivo({"--undo"}).status, 0);
  EXPECT_EQ(tandrivo({"--dry-run", "--notify", "C:\\ruk"}).status, 0);
  EXPECT_EQ(heard(listener), "");
}

// Asked for, it is broadcast after an undo, and after a run that changed nothing.
TEST_F(NotifyTest, UndoAndUnchangedRunsNotifyToo) {
  ASSERT_EQ(tandrivo({"C:\\ruk"}).status, 0);
  const Listener listener = listen(4000);
  EXPECT_EQ(tandrivo({"--notify", "C:\\ruk"}).status, 0);
  const Result undo = tandrivo({"--undo", "--notify"});
  EXPECT_EQ(undo.status, 0);
  EXPECT_NE(undo.out.find("Programs started from now on see the new environment"),
            std::string::npos)
      << undo.out;
  EXPECT_EQ(heard(listener), "Environment\tC:\\ruk\\bin\nEnvironment\t(none)\n");
}

// A window that never answers does not hold the program past its bound.
TEST_F(NotifyTest, AWindowThatHangsDoesNotHoldTheRun) {
  const Listener hung = listen(2000, true);
  const Listener answering = listen(5000);
  const auto started = Clock::now();
  const Result result = tandrivo({"--notify", "C:\\ruk"});
  const auto seconds = std::chrono::duration<double>(Clock::now() - started).count();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_LT(seconds, 5.0);
  EXPECT_EQ(dump().at("PATH"), sz(u"C:\\ruk\\bin"));
  heard(hung);
  heard(answering);
}

}  // namespace
}  // namespace e2e
