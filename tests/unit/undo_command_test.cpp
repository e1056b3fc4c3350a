// --undo as typed, against the stand-ins: what it says it gave back, and the
// roots it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fixtures.h"

namespace tandrivo {
namespace {

TEST_F(DriverTest, UndoSaysWhatItGaveBack) {
  platform.set("PATH", ValueType::ExpandString, "%USERPROFILE%\\bin");
  platform.set("LIBRARY_PATH", ValueType::String, "D:\\old\\lib");
  platform.set("RUKTMPDIR", ValueType::ExpandString, "%TEMP%");
  platform.set("RUKLIBDIR", ValueType::String, "C:\\ruk\\lib");
  platform.now = "2026-12-18 09:30:00 UTC";
  ASSERT_EQ(run({"C:\\ruk"}), 0);
  platform.set("BISON_HAIRY", ValueType::String, "E:\\mine");
  const Texts lines = expected::variableLines(
      [](const expected::Variable& v) {
        return std::string(v.name) + ": deleted, " + v.value + " -> (not set)\n";
      },
      {{"LIBRARY_PATH", "LIBRARY_PATH: restored, C:\\ruk\\lib -> D:\\old\\lib\n"},
       {"BISON_HAIRY", "BISON_HAIRY: left as it is, E:\\mine\n"},
       {"RUKLIBDIR", ""},  // not recorded: it held its value already
       {"RUKTMPDIR", "RUKTMPDIR: restored, C:\\ruk\\tmp -> %TEMP% (REG_EXPAND_SZ)\n"},
       {"PATH", std::string("PATH: restored, %USERPROFILE%\\bin;C:\\ruk\\bin (REG_EXPAND_SZ) -> ") +
                    "%USERPROFILE%\\bin (REG_EXPAND_SZ)\n"}});
  const Texts changedSince = {
      "Error: environment variable BISON_HAIRY was changed after the run, by hand or by another "
      "program; left unchanged\n"};

  console = RecordingConsole();
  EXPECT_EQ(run({"--undo", "--dry-run"}), 1);
  Texts planned = {
      "Taking back the run of 2026-12-18 09:30:00 UTC for the ruk root directory "
      "C:\\ruk:\n"};
  planned.insert(planned.end(), lines.begin(), lines.end());
  planned.push_back(std::to_string(expected::kVariableCount - 2) + " variables would change\n");
  EXPECT_EQ(console.printed, planned);
  EXPECT_EQ(console.errors, changedSince);

  console = RecordingConsole();
  EXPECT_EQ(run({"--undo", "C:\\ruk"}), 1);
  Texts done = lines;
  done.push_back(
      "The run of 2026-12-18 09:30:00 UTC for the ruk root directory C:\\ruk is taken back, "
      "except BISON_HAIRY, which is left as it is.\n\n");
  const Texts restart = completion("");
  done.insert(done.end(), restart.begin() + 1, restart.end());
  EXPECT_EQ(console.printed, done);
  EXPECT_EQ(console.errors, changedSince);

  for (const Texts& args : {Texts{"--undo"}, Texts{"C:\\ruk", "--undo"}}) {
    console = RecordingConsole();
    EXPECT_EQ(run(args), 0);
    // RUKLIBDIR, changed by hand to what the run had set, is the user's now:
    // without a record, nothing is guessed from what values look like.
    EXPECT_EQ(console.printed,
              Texts{args[0] == "--undo" ? "Nothing to undo.\n" : "Nothing to undo for C:\\ruk.\n"});
  }
  console = RecordingConsole();
  EXPECT_EQ(run({"--dry-run", "--undo"}), 0);
  EXPECT_EQ(console.printed, (Texts{"Nothing to undo.\n", "0 variables would change\n"}));
}

// A value that could not be given back is said to be left as it is, never
// restored or deleted, and nothing says the run is taken back.
TEST_F(DriverTest, UndoSaysWhatItCouldNotGiveBack) {
  const struct {
    const char* call;
    const char* before;  // RUKLIBDIR before the run
    const char* error;
  } cases[] = {
      {"write RUKLIBDIR", "D:\\old",
       "Error: cannot set environment variable RUKLIBDIR: system error 5\n"},
      {"delete RUKLIBDIR", nullptr,
       "Error: cannot delete environment variable RUKLIBDIR: system error 5\n"},
  };
  for (const auto& c : cases) {
    reset();
    if (c.before != nullptr) platform.set("RUKLIBDIR", ValueType::String, c.before);
    ASSERT_EQ(run({"C:\\ruk"}), 0) << c.call;
    platform.fail(c.call, 5);
    console = RecordingConsole();
    EXPECT_EQ(run({"--undo"}), 1) << c.call;
    EXPECT_EQ(std::count(console.printed.begin(), console.printed.end(),
                         "RUKLIBDIR: left as it is, C:\\ruk\\lib\n"),
              1)
        << c.call;
    for (const std::string& line : console.printed) {
      EXPECT_EQ(line.find("taken back"), std::string::npos) << c.call << ": " << line;
    }
    EXPECT_EQ(console.errors, Texts{c.error}) << c.call;
  }
}

// An empty root (an unset variable in an uninstall script) is not "any root":
// it is refused before anything is read, whatever is recorded.
TEST_F(DriverTest, UndoRefusesAnEmptyRoot) {
  run({"C:\\ruk"});
  const auto values = platform.values();
  const auto keys = platform.keys;
  for (const Texts& args :
       {Texts{"--undo", ""}, Texts{"", "--undo"}, Texts{"--dry-run", "--undo", ""}}) {
    console = RecordingConsole();
    platform.calls.clear();
    EXPECT_EQ(run(args), 1) << args[0] << args[1];
    EXPECT_EQ(console.printed, Texts{}) << args[0] << args[1];
    EXPECT_EQ(console.errors,
              Texts{"Error: the root directory given to --undo is empty; without a root, --undo "
                    "takes back the latest run. No changes to registry was made.\n"})
        << args[0] << args[1];
    EXPECT_EQ(platform.calls, Texts{"version"}) << args[0] << args[1];
  }
  EXPECT_EQ(platform.values(), values);
  EXPECT_EQ(platform.keys, keys);
}

// A flush that fails once the record is gone: the run is taken back, and
// the failure is said too (status 1), so that --undo is not run again to
// take back the next older run.
TEST_F(DriverTest, UndoWhoseLastFlushFailsSaysTheRunIsTakenBack) {
  platform.now = "2026-12-18 09:30:00 UTC";
  run({"C:\\ruk"});
  platform.fail("flush", 5, 4);  // the run flushed twice, the undo's first went through
  console = RecordingConsole();
  EXPECT_EQ(run({"--undo"}), 1);
  ASSERT_FALSE(console.printed.empty());
  const Texts restart = completion("");
  const Texts tail(console.printed.end() - 4, console.printed.end());
  EXPECT_EQ(tail[0],
            "The run of 2026-12-18 09:30:00 UTC for the ruk root directory C:\\ruk is taken "
            "back.\n\n");
  EXPECT_EQ(Texts(tail.begin() + 1, tail.end()), Texts(restart.begin() + 1, restart.end()));
  EXPECT_EQ(console.errors,
            Texts{"Error: cannot write registry hive HKEY_CURRENT_USER to disk: system error 5\n"});
}

// A root with no kept record whose values the environment still holds (its
// record went after ten later runs) is not simply "nothing to undo".
// The run of C:\ruk, folded into the start record by ten later runs, is
// still what --undo C:\ruk takes back: its PATH entry goes, and the values
// later runs set stay.
TEST_F(DriverTest, UndoTakesARootOutOfTheStartRecord) {
  run({"C:\\ruk"});
  for (const char* other :
       {"D:\\a", "D:\\b", "D:\\a", "D:\\b", "D:\\a", "D:\\b", "D:\\a", "D:\\b", "D:\\a", "D:\\b"}) {
    run({other});
  }
  console = RecordingConsole();
  EXPECT_EQ(run({"--undo", "C:\\ruk"}), 0);
  ASSERT_EQ(console.printed.size(), expected::kVariableCount + 4);
  EXPECT_EQ(console.printed[2],
            "LIBRARY_PATH: left as the later run for D:\\b set it, D:\\b\\lib\n");
  EXPECT_EQ(console.printed[expected::kSetCount],
            "PATH: restored, C:\\ruk\\bin;D:\\a\\bin;D:\\b\\bin -> D:\\a\\bin;D:\\b\\bin\n");
  EXPECT_EQ(console.printed[expected::kVariableCount],
            "The earlier runs for the ruk root directory C:\\ruk are taken back.\n\n");
  EXPECT_EQ(console.errors, Texts{});
  EXPECT_EQ(platform.get("LIBRARY_PATH")->text, "D:\\b\\lib");
  console = RecordingConsole();
  EXPECT_EQ(run({"--undo", "C:\\ruk"}), 0);
  EXPECT_EQ(console.printed, Texts{"Nothing to undo for C:\\ruk.\n"});
}

// A root that a run would refuse is refused by --undo too, before any reading.
TEST_F(DriverTest, UndoRefusesRootsARunWould) {
  EXPECT_EQ(run({"--undo", "C:\\ruk\""}), 1);
  ASSERT_EQ(console.errors.size(), 1u);
  EXPECT_EQ(console.errors[0].rfind("Error: the root directory C:\\ruk\" contains", 0), 0u);
  EXPECT_EQ(platform.calls, Texts{"version"});
}

}  // namespace
}  // namespace tandrivo
