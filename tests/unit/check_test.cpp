/*
 * Tests the check mode from the command line down: each test puts a state into an in-memory
 * platform, runs the program through the fixture, and compares the status, the printed line and
 * the errors. Status 0 stands for nothing to change, 2 for something to change and 1 for failure,
 * for a run and for an undo alike. What earlier runs stored stays in the platform while the
 * console is replaced on each run, so a test that prepares its state with runs clears the recorded
 * writes and calls before the check it judges.
 */
#include "frontend/check.h"

#include <gtest/gtest.h>

#include <functional>

#include "fixtures.h"
#include "platform/text.h"

namespace tandrivo {
namespace {

const std::string kWaiting = "Waiting for another tandrivo to finish (at most 30 seconds)...\n";
const std::string kBusy =
    "Error: another run of Tandrivo is still changing the environment; waited 30 seconds for it "
    "to finish. No changes to registry was made.\n";

// Hides ProgramTest::run with a version that starts from an empty console, so printed and errors
// hold the last run's output alone. The platform is not reset here; tests with several independent
// rows call reset() themselves.
class CheckTest : public ProgramTest {
 protected:
  // Each check is told on a console of its own.
  int run(Texts args) {
    console = RecordingConsole();
    return ProgramTest::run(std::move(args));
  }
  // A check writes nothing: no value, no record, no flush.
  void expectNothingWritten(const std::string& name) const {
    // Looks at everything recorded since the lists were last cleared, so a setup run must be
    // followed by clearing both writes and calls, or its own writes would fail the test.
    EXPECT_TRUE(platform.writes.empty()) << name;
    for (const std::string& call : platform.calls) {
      // rfind with position 0 is a prefix test: "write" matches both "write RUKTMPDIR" and
      // "write-key Records\0000000001", while "flush" and "broadcast" are compared whole.
      const bool writes = call.rfind("write", 0) == 0 || call.rfind("delete", 0) == 0 ||
                          call == "flush" || call == "broadcast";
      EXPECT_FALSE(writes) << name << ": " << call;
    }
  }
};

// The status says whether a run would change anything, and the one line
// names what, in the tables' order.
TEST_F(CheckTest, TellsWhetherARunWouldChangeAnything) {
  const struct {
    const char* name;
    Texts args;
    // What to change after the setup run: a null text removes the variable, an empty one stores an
    // empty value.
    std::vector<std::pair<const char*, const char*>> values;
    int status;
    std::string line;
  } cases[] = {
      {"nothing set",
       {"--check", "C:\\ruk"},
       {},
       2,
       std::to_string(expected::kVariableCount) +
           " variables would change: " + expected::joinedNames(", ") + ".\n"},
      {"in place", {"C:\\ruk", "--check"}, {{"PATH", "C:\\ruk\\bin"}}, 0, "C:\\ruk is in place.\n"},
      {"three",
       {"/check", "C:\\ruk"},
       {{"LIBRARY_PATH", "D:\\lib"}, {"RUKTMPDIR", nullptr}, {"PATH", ""}},
       2,
       "3 variables would change: LIBRARY_PATH, RUKTMPDIR, PATH.\n"},
      {"one",
       {"/CHECK", "--dry-run", "C:\\ruk"},
       {{"PATH", "C:\\x"}},
       2,
       "1 variable would change: PATH.\n"},
  };
  for (const auto& c : cases) {
    reset();
    // The row's name decides its start: every other row begins with a real run, so all variables
    // are in place and only the row's own values differ. In "three" that leaves LIBRARY_PATH with
    // another text, RUKTMPDIR missing and PATH empty, hence a count of 3.
    if (std::string(c.name) != "nothing set") {
      ASSERT_EQ(run({"C:\\ruk"}), 0);
      platform.writes.clear();
    }
    for (const auto& [variable, text] : c.values) {
      if (text == nullptr) {
        platform.remove(variable);
      } else {
        platform.set(variable, ValueType::String, text);
      }
    }
    // Cleared last, so the calls recorded from here on are the check's own.
    platform.calls.clear();
    const MemoryPlatform::Values before = platform.values();
    const MemoryPlatform::Keys records = platform.keys;
    EXPECT_EQ(run(c.args), c.status) << c.name;
    EXPECT_EQ(console.printed, Texts{c.line}) << c.name;
    expectNothingWritten(c.name);
    EXPECT_EQ(platform.values(), before) << c.name;
    EXPECT_EQ(platform.keys, records) << c.name;
    EXPECT_FALSE(platform.lockHeld()) << c.name;
  }
}

// It cannot tell, or the run would fail: status 1, the failure said as a run
// says it, and no line on standard output.
// --check --first is in place only with the tree's bin first; --check alone
// keeps its meaning, an entry anywhere on PATH.
TEST_F(CheckTest, WithFirstTheBinMustBeFirst) {
  const std::string inPlace = "C:\\ruk is in place.\n";
  const std::string pathWould = "1 variable would change: PATH.\n";
  const struct {
    const char* name;
    Texts before;  // the run made first
    const char* path;
    int plain;  // --check's status
    int first;  // --check --first's
  } cases[] = {
      {"appended", {"C:\\ruk"}, "C:\\x", kCheckInPlace, kCheckWouldChange},
      {"put first", {"--first", "C:\\ruk"}, "C:\\x", kCheckInPlace, kCheckInPlace},
      {"first and further down",
       {"--first", "C:\\ruk"},
       "C:\\x;C:\\ruk\\bin",
       kCheckInPlace,
       kCheckInPlace},
      {"first by hand", {"C:\\ruk"}, "C:\\ruk\\bin;C:\\x", kCheckInPlace, kCheckInPlace},
  };
  for (const auto& c : cases) {
    reset();
    platform.set("PATH", ValueType::String, c.path);
    // PATH is set before this run, so the run extends it: in "appended" it becomes
    // C:\x;C:\ruk\bin, which a plain check accepts and --first does not, because C:\x still stands
    // before the bin.
    ASSERT_EQ(run(c.before), 0) << c.name;
    platform.writes.clear();
    platform.calls.clear();
    EXPECT_EQ(run({"--check", "C:\\ruk"}), c.plain) << c.name;
    EXPECT_EQ(console.printed, Texts{inPlace}) << c.name;
    EXPECT_EQ(run({"--first", "--check", "C:\\ruk"}), c.first) << c.name;
    EXPECT_EQ(console.printed, Texts{c.first == kCheckInPlace ? inPlace : pathWould}) << c.name;
    // The calls are not cleared between the two checks, so this covers both.
    expectNothingWritten(c.name);
  }
}

TEST_F(CheckTest, FailsWhenARunWouldFail) {
  const struct {
    const char* name;
    // Applied after reset(), to an environment where nothing is set. Other variables would
    // therefore change in the rows where only one cannot be read or extended, yet the failure
    // decides: status 1, not 2.
    std::function<void(MemoryPlatform&)> setUp;
    Texts errors;
  } cases[] = {
      {"lock held", [](MemoryPlatform& p) { p.lockBusy = true; }, {kWaiting, kBusy}},
      {"lock failed",
       [](MemoryPlatform& p) { p.fail("lock", 5); },
       {"Error: cannot take the lock that keeps runs of Tandrivo apart: system error 5. No "
        "changes to registry was made.\n"}},
      {"key not opened",
       [](MemoryPlatform& p) { p.fail("open for reading", 5); },
       {"Error: cannot open registry key HKEY_CURRENT_USER\\Environment: system error 5\n"}},
      {"unreadable",
       [](MemoryPlatform& p) { p.fail("read LIBRARY_PATH", 5); },
       {"Error: cannot read environment variable LIBRARY_PATH, left unchanged: system error 5\n"}},
      {"PATH not text",
       [](MemoryPlatform& p) { p.setData("PATH", ValueType::Dword, std::string("\x01\0\0\0", 4)); },
       {"Error: environment variable PATH is of type REG_DWORD, not text; left unchanged\n"}},
      {"PATH with more data",
       [](MemoryPlatform& p) {
         // Two stored texts back to back: the second lies after the end of the first, where a
         // rewrite of PATH would lose it.
         p.setData("PATH", ValueType::String, storedData("C:\\a") + storedData("C:\\b"));
       },
       {"Error: environment variable PATH holds more data after the end of its text, which "
        "rewriting it would lose; left unchanged\n"}},
  };
  for (const auto& c : cases) {
    reset();
    c.setUp(platform);
    EXPECT_EQ(run({"--check", "C:\\ruk"}), 1) << c.name;
    EXPECT_EQ(console.printed, Texts{}) << c.name;
    EXPECT_EQ(console.errors, c.errors) << c.name;
    expectNothingWritten(c.name);
  }
}

// Warnings go to standard error as in a run, and leave the status alone.
TEST_F(CheckTest, WarnsAsARunDoes) {
  // With no folder existing, the root gets the first warning; the other text in LIBRARY_PATH gets
  // the second. Neither turns the 2 into a 1.
  platform.directories = {};
  platform.set("LIBRARY_PATH", ValueType::String, "D:\\lib");
  EXPECT_EQ(run({"--check", "C:\\ruk"}), 2);
  EXPECT_EQ(console.errors,
            (Texts{"Warning: the root directory C:\\ruk does not exist; the values are written as "
                   "typed.\n",
                   "Warning: LIBRARY_PATH held another value, which this run replaces; tandrivo "
                   "--undo gives it back.\n"}));
  EXPECT_EQ(console.printed.size(), 1u);
}

// Whatever PATH holds, the line stays short.
TEST_F(CheckTest, TheLineIsShortWhateverPathHolds) {
  // Each entry has 26 characters, so the loop stops at 1154 entries and 30004 characters.
  std::string path;
  while (path.size() < 30000) path += "C:\\Program Files\\Tool\\bin;";
  platform.set("PATH", ValueType::String, path);
  EXPECT_EQ(run({"--check", "C:\\ruk"}), 2);
  EXPECT_EQ(console.printed.size(), 1u);
  // The line holds names and no values: with all ten variables named it comes to 164 characters.
  EXPECT_LT(console.printed[0].size(), 200u);
}

TEST_F(CheckTest, NotifyCannotGoWithACheck) {
  // The refusal does not depend on the order of the options or on --undo, and its text says
  // --check even where /check was typed.
  for (const Texts& args :
       {Texts{"--check", "--notify", "C:\\ruk"}, Texts{"--notify", "C:\\ruk", "/check"},
        Texts{"--check", "--undo", "--notify"}}) {
    reset();
    EXPECT_EQ(run(args), 1);
    EXPECT_EQ(console.errors,
              Texts{"Error: --check and --notify cannot go together: a check changes nothing, so "
                    "there is nothing to tell running programs. No changes to registry was "
                    "made.\n"});
    EXPECT_EQ(console.printed, Texts{});
    EXPECT_EQ(platform.calls, Texts{"version"}) << "nothing is read";
  }
}

// With --undo: 0 when there is nothing to take back, 2 when a recorded run
// would be, 1 when the undo would fail or could not take it back.
TEST_F(CheckTest, TellsWhetherAnUndoWouldChangeAnything) {
  EXPECT_EQ(run({"--check", "--undo"}), 0);
  EXPECT_EQ(console.printed, Texts{"Nothing to undo.\n"});
  EXPECT_EQ(run({"--undo", "/check", "C:\\ruk"}), 0);
  EXPECT_EQ(console.printed, Texts{"Nothing to undo for C:\\ruk.\n"});

  // These two runs leave record 1 for C:\old and record 2 for C:\ruk. An undo without a root looks
  // at the latest, an undo with a root at that root's own.
  ASSERT_EQ(run({"C:\\old"}), 0);
  ASSERT_EQ(run({"C:\\ruk"}), 0);
  platform.writes.clear();
  platform.calls.clear();
  const MemoryPlatform::Values values = platform.values();
  const MemoryPlatform::Keys records = platform.keys;
  EXPECT_EQ(run({"--check", "--undo"}), 2);
  EXPECT_EQ(console.printed, Texts{"The run of C:\\ruk (record 2) would be taken back.\n"});
  EXPECT_EQ(run({"--check", "--undo", "C:\\old"}), 2);
  EXPECT_EQ(console.printed, Texts{"The run of C:\\old (record 1) would be taken back.\n"});
  EXPECT_EQ(console.errors, Texts{});
  expectNothingWritten("undo");
  EXPECT_EQ(platform.values(), values);
  EXPECT_EQ(platform.keys, records);

  // A change made by hand after the run keeps the undo from giving everything back, so the answer
  // moves from 2 to 1 and no line is printed.
  platform.set("RUKTMPDIR", ValueType::String, "E:\\mine");
  EXPECT_EQ(run({"--check", "--undo"}), 1);
  EXPECT_EQ(console.printed, Texts{});
  EXPECT_EQ(console.errors,
            Texts{"Error: environment variable RUKTMPDIR was changed after the run, by hand or by "
                  "another program; left unchanged\n"});

  platform.lockBusy = true;
  EXPECT_EQ(run({"--check", "--undo"}), 1);
  EXPECT_EQ(console.errors, (Texts{kWaiting, kBusy}));
  platform.lockBusy = false;

  // RUKTMPDIR is still changed here, but the records cannot be read, so that is the only error
  // said.
  platform.fail("list Records", 5);
  EXPECT_EQ(run({"--check", "--undo"}), 1);
  EXPECT_EQ(console.errors,
            Texts{"Error: cannot read the change records in "
                  "HKEY_CURRENT_USER\\Software\\Tandrivo\\Records: system error 5. Nothing was "
                  "taken back.\n"});
  expectNothingWritten("failed undo");
}

// What an undo would take back is decided from the records alone: values
// that look like the tree's, with no run of it kept, are the user's own,
// before any run and after a complete undo alike.
TEST_F(CheckTest, WithoutAKeptRunThereIsNothingToUndo) {
  platform.set("PATH", ValueType::String, "C:\\x;C:\\ruk\\bin");
  platform.set("LIBRARY_PATH", ValueType::String, "C:\\ruk\\lib");
  const MemoryPlatform::Values start = platform.values();
  // The first pass checks before any run; its run and undo then set the scene for the second. Both
  // values already match what a run for C:\ruk writes, so neither the run nor the undo has to
  // touch them.
  for (const char* when : {"before any run", "after a complete undo"}) {
    console = RecordingConsole();
    EXPECT_EQ(run({"--check", "--undo", "C:\\ruk"}), 0) << when;
    EXPECT_EQ(console.printed, Texts{"Nothing to undo for C:\\ruk.\n"}) << when;
    EXPECT_EQ(console.errors, Texts{}) << when;
    ASSERT_EQ(run({"C:\\ruk"}), 0);
    ASSERT_EQ(run({"--undo", "C:\\ruk"}), 0);
    ASSERT_EQ(platform.values(), start) << when;
  }
}

// Every kept run of the root would be taken back, and says how many.
TEST_F(CheckTest, CountsTheRunsOfTheRootThatWouldBeTakenBack) {
  ASSERT_EQ(run({"C:\\ruk"}), 0);
  ASSERT_EQ(run({"D:\\other"}), 0);
  // Makes a record too, since the run for D:\other replaced the values of the first one. C:\ruk
  // then has records 1 and 3, and D:\other only record 2, which is why its line is in the singular
  // with the record's number.
  ASSERT_EQ(run({"C:\\ruk"}), 0);
  platform.writes.clear();
  platform.calls.clear();
  console = RecordingConsole();
  EXPECT_EQ(run({"--check", "--undo", "C:\\ruk"}), 2);
  EXPECT_EQ(console.printed, Texts{"The 2 runs of C:\\ruk would be taken back.\n"});
  console = RecordingConsole();
  EXPECT_EQ(run({"--check", "--undo", "--all"}), 2);
  EXPECT_EQ(console.printed, Texts{"The 3 kept runs would be taken back.\n"});
  console = RecordingConsole();
  EXPECT_EQ(run({"--check", "--undo", "D:\\other"}), 2);
  EXPECT_EQ(console.printed, Texts{"The run of D:\\other (record 2) would be taken back.\n"});
  expectNothingWritten("check of several runs");
}

}  // namespace
}  // namespace tandrivo
