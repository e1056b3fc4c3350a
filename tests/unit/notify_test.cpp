// --notify against the stand-ins: when running programs are told, and what a
// run or an undo then says.
#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures.h"

namespace tandrivo {
namespace {

// With --notify, running programs are told once everything is written, and
// the completion text says what that means; when they could not all be told,
// a warning, and the restart is still asked for. A run that changed nothing
// is broadcast too, and says only that nothing changed.
TEST_F(DriverTest, NotifyTellsRunningProgramsAndSaysSo) {
  using Outcome = BroadcastResult::Outcome;
  const Texts notified = {
      "User environment is set to the ruk root directory: C:\\ruk\n\n",
      "Programs started from now on see the new environment; consoles and programs already "
      "running keep the old one.\n"};
  const struct {
    Outcome outcome;
    Texts printed;
    Texts errors;
  } cases[] = {
      {Outcome::Delivered, notified, {}},
      {Outcome::TimedOut,
       completion("C:\\ruk"),
       {"Warning: not every running program took the news that the environment changed within 2 "
        "seconds; those that did not see it after a restart.\n"}},
      {Outcome::Failed,
       completion("C:\\ruk"),
       {"Warning: cannot tell running programs that the environment changed: system error "
        "1400.\n"}},
  };
  for (const auto& c : cases) {
    for (int second = 0; second < 2; ++second) {  // whether or not the run changed anything
      if (second == 0) reset();
      console = RecordingConsole();
      platform.broadcast = {c.outcome, c.outcome == Outcome::Failed ? 1400u : 0u};
      platform.calls.clear();
      EXPECT_EQ(run({"--notify", "C:\\ruk"}), 0);
      EXPECT_EQ(console.printed, second == 0 ? c.printed : kUnchanged);
      EXPECT_EQ(console.errors, c.errors);
      EXPECT_EQ(platform.calls.back(), "broadcast");
    }
  }

  // Not asked for, a dry run, or a run that failed: nothing is broadcast.
  for (const Texts& args : {Texts{"C:\\ruk"}, Texts{"--notify", "--dry-run", "C:\\ruk"}}) {
    reset();
    run(args);
    EXPECT_EQ(std::count(platform.calls.begin(), platform.calls.end(), "broadcast"), 0);
  }
  reset();
  platform.fail("write RUKTMPDIR", 5);
  EXPECT_EQ(run({"--notify", "C:\\ruk"}), 1);
  EXPECT_EQ(std::count(platform.calls.begin(), platform.calls.end(), "broadcast"), 0);
  EXPECT_TRUE(console.printed.empty());
}

TEST_F(DriverTest, NotifyAfterAnUndo) {
  platform.now = "2026-12-18 09:30:00 UTC";
  run({"C:\\ruk"});
  console = RecordingConsole();
  EXPECT_EQ(run({"--undo", "--notify"}), 0);
  ASSERT_GE(console.printed.size(), 2u);
  EXPECT_EQ(Texts(console.printed.end() - 2, console.printed.end()),
            (Texts{"The run of 2026-12-18 09:30:00 UTC for the ruk root directory C:\\ruk is taken "
                   "back.\n\n",
                   "Programs started from now on see the new environment; consoles and programs "
                   "already running keep the old one.\n"}));
  EXPECT_EQ(platform.calls.back(), "broadcast");
  // Nothing to undo is no failure: it is broadcast too, as asked.
  console = RecordingConsole();
  EXPECT_EQ(run({"--undo", "--notify"}), 0);
  EXPECT_EQ(console.printed, Texts{"Nothing to undo.\n"});
  EXPECT_EQ(std::count(platform.calls.begin(), platform.calls.end(), "broadcast"), 2);
}

}  // namespace
}  // namespace tandrivo
