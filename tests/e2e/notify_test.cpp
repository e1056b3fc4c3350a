// --notify under Wine, on the suite's X server (Wine creates windows only with
// a display), with test-side windows that record what they get.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "expected_texts.h"
#include "wine.h"

namespace e2e {
namespace {

using Args = std::vector<std::string>;

// A window of the test's, running in the background, and the file it writes.
struct Listener {
  Started process;
  std::string file;
};

class NotifyTest : public ::testing::Test {
 protected:
  void SetUp() override { startFrom({}); }

  // Starts a listener, and waits until its windows exist.
  static Listener listen(bool hang = false) {
    char path[] = "/tmp/tandrivo-e2e-listener-XXXXXX";
    close(mkstemp(path));
    Args args = {WINE_PROGRAM, LISTENER_EXE, windowsPath(path)};
    if (hang) args.emplace_back("hang");
    Listener listener{startProcess(args), path};
    EXPECT_TRUE(waitForFile(listener.file + ".ready")) << "the listener's window did not open";
    return listener;
  }
  // What the listener got, one line a message, once it has handled every
  // message sent before the sentinel that ends it.
  static std::string heard(const Listener& listener) {
    const Result ended = runWine({LISTENER_EXE, "end", windowsPath(listener.file)});
    EXPECT_EQ(ended.status, 0) << ended.err;
    const Result result = finish(listener.process);
    EXPECT_EQ(result.status, 0) << result.err;
    return collect(listener);
  }
  // What a listener that hangs got: it is ended, since it answers nothing.
  static std::string heardHung(const Listener& listener) {
    end(listener.process);
    return collect(listener);
  }

 private:
  static std::string collect(const Listener& listener) {
    std::string lines = slurp(listener.file);
    std::remove(listener.file.c_str());
    std::remove((listener.file + ".ready").c_str());
    return lines;
  }
};

const std::string kNotified =
    "User environment is set to the ruk root directory: C:\\ruk\r\n\r\n"
    "Programs started from now on see the new environment; consoles and programs already running "
    "keep the old one.\r\n";

// One notice, "Environment", sent once the new PATH is stored.
TEST_F(NotifyTest, RunningProgramsAreToldOnceTheEnvironmentIsWritten) {
  regtool(setOps({{"PATH", sz(u"C:\\x")}}));
  const Listener listener = listen();
  const Result result = tandrivo({"--notify", "C:\\ruk"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, kNotified);
  EXPECT_EQ(heard(listener), "Environment\tC:\\x;C:\\ruk\\bin\n");
  EXPECT_EQ(dump().at("PATH"), sz(u"C:\\x;C:\\ruk\\bin"));
}

TEST_F(NotifyTest, NothingIsBroadcastUnlessAskedFor) {
  const Listener listener = listen();
  EXPECT_EQ(tandrivo({"C:\\ruk"}).status, 0);
  EXPECT_EQ(tandrivo({"--undo"}).status, 0);
  EXPECT_EQ(tandrivo({"--dry-run", "--notify", "C:\\ruk"}).status, 0);
  EXPECT_EQ(heard(listener), "");
}

// Asked for, it is broadcast after an undo, and after a run that changed nothing.
TEST_F(NotifyTest, UndoAndUnchangedRunsNotifyToo) {
  ASSERT_EQ(tandrivo({"C:\\ruk"}).status, 0);
  const Listener listener = listen();
  EXPECT_EQ(tandrivo({"--notify", "C:\\ruk"}).status, 0);
  const Result undo = tandrivo({"--undo", "--notify"});
  EXPECT_EQ(undo.status, 0);
  EXPECT_NE(undo.out.find("Programs started from now on see the new environment"),
            std::string::npos)
      << undo.out;
  EXPECT_EQ(heard(listener), "Environment\tC:\\ruk\\bin\nEnvironment\t(none)\n");
}

// A program that stops answering does not hold the run past its bound: the
// run warns, asks for the restart, and leaves the hung program waiting.
TEST_F(NotifyTest, AWindowThatHangsDoesNotHoldTheRun) {
  const Listener hung = listen(true);
  const Listener answering = listen();
  const Result result = tandrivo({"--notify", "C:\\ruk"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err,
            "Warning: not every running program took the news that the environment changed "
            "within 2 seconds; those that did not see it after a restart.\r\n");
  EXPECT_EQ(result.out, expected::joined(expected::completion("C:\\ruk", "\r\n")));
  EXPECT_EQ(heard(answering), "Environment\tC:\\ruk\\bin\n");
  EXPECT_EQ(heardHung(hung), "Environment\tC:\\ruk\\bin\n");
  EXPECT_EQ(dump().at("PATH"), sz(u"C:\\ruk\\bin"));
}

}  // namespace
}  // namespace e2e
