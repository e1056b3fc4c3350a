// --switch ROOT: every kept run of every other root of the scope taken back,
// then ROOT run, under one lock, with one report; nothing at all written when
// a take-back would leave a variable changed since.
#include "frontend/switch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "fixtures.h"

namespace tandrivo {
namespace {

// Head of the line that opens each take-back; tests add the root, a colon and a newline. The date
// is the same for every run, so two runs of one root open with two identical lines.
const std::string kTook =
    "Taking back the run of 2026-12-18 10:00:00 UTC for the ruk root directory ";

// Two trees, each with its bin folder, on the in-memory platform. Without the bin folders a run
// would warn that PATH gains a folder that does not exist, and the exact comparisons of
// console.errors would fail.
class SwitchTest : public ProgramTest {
 protected:
  // Kept apart from SetUp so that tests with a table of cases can start each row from nothing. The
  // directories are assigned after the base's reset, so they hold whatever that leaves there.
  void reset() override {
    ProgramTest::reset();
    platform.directories = {"C:\\ruk", "C:\\ruk\\bin", "D:\\ruk12", "D:\\ruk12\\bin"};
  }
  void SetUp() override { reset(); }
  // Each command is told on a console of its own.
  int command(Texts args) {
    // The platform is kept while the console is replaced: values and records of earlier commands
    // carry over, but printed and errors hold the lines of the latest command alone.
    console = RecordingConsole();
    return run(std::move(args));
  }
  // The values a run of `root` writes into an environment that held none.
  static MemoryPlatform::Values treeValues(const std::string& root) {
    // Derived from the fixture's table for C:\ruk by putting root in its place. PATH comes out as
    // a plain string with a single entry, so a test that starts with a PATH of its own must
    // replace that value.
    MemoryPlatform::Values values;
    for (const expected::Variable& variable : expected::kVariables) {
      std::string text = variable.value;
      // The search goes on behind the root just put in. With D:\ruk12, C:\ruk\bin becomes
      // D:\ruk12\bin and the next search starts at 8. Starting again at the same place would never
      // end for a root such as C:\ruk12, which contains the text searched for.
      for (std::size_t at = text.find("C:\\ruk"); at != std::string::npos;
           at = text.find("C:\\ruk", at + root.size())) {
        // 6 is the length of C:\ruk.
        text.replace(at, 6, root);
      }
      // Values compare by type and stored bytes, so the text is turned into the UTF-16 data with
      // its terminator that the registry would hold.
      values[variable.name] = {ValueType::String, storedData(text)};
    }
    return values;
  }
};

// The same command without --switch runs on a second platform with the same folders; lines, values
// and records must all agree.
TEST_F(SwitchTest, WithNoOtherRootKeptItIsAPlainRun) {
  MemoryPlatform plain;
  plain.directories = platform.directories;
  RecordingConsole plainConsole;
  MemoryProcess plainProcess;
  EXPECT_EQ(runTandrivo({"tandrivo.exe", "C:\\ruk"}, plain, plainConsole, plainProcess), 0);
  EXPECT_EQ(command({"--switch", "C:\\ruk"}), 0);
  EXPECT_EQ(console.printed, plainConsole.printed);
  EXPECT_EQ(console.printed, completion("C:\\ruk"));
  EXPECT_EQ(platform.values(), plain.values());
  // Equal records mean that a later --undo treats the switch as it would a plain run.
  EXPECT_EQ(platform.keys, plain.keys);
  // Runs of the root itself stay kept: another switch to it changes nothing.
  EXPECT_EQ(command({"--switch", "C:\\ruk"}), 0);
  // The root's own record is not taken back and written again, which would end in the same values
  // but not in these lines.
  EXPECT_EQ(console.printed, Texts({"The user environment already holds the ruk root directory: "
                                    "C:\\ruk\n",
                                    "Nothing was changed.\n"}));
}

// C:\ruk is run twice so that the switch has two records to take back, and LIBRARY_PATH and PATH
// start with values of the user's own that must come through.
TEST_F(SwitchTest, TakesBackTheOtherTreeThenRunsThisOne) {
  platform.set("PATH", ValueType::ExpandString, "%SystemRoot%;C:\\tools");
  platform.set("LIBRARY_PATH", ValueType::String, "C:\\mine\\lib");
  const MemoryPlatform::Values start = platform.values();
  ASSERT_EQ(command({"C:\\ruk"}), 0);
  // The other variables already hold this root's values, so the second run changes PATH alone, and
  // its take-back prints a single line.
  ASSERT_EQ(command({"C:\\ruk", "--first"}), 0);
  EXPECT_EQ(platform.get("PATH")->text, "C:\\ruk\\bin;%SystemRoot%;C:\\tools;C:\\ruk\\bin");
  // From here on the calls are those of the switch alone, for the count of locks below.
  platform.calls.clear();
  EXPECT_EQ(command({"--switch", "D:\\ruk12"}), 0);
  // The take-backs first return LIBRARY_PATH to C:\mine\lib; the run for D:\ruk12 then finds that
  // value and warns as any run would.
  EXPECT_EQ(console.errors, Texts{"Warning: LIBRARY_PATH held another value, which this run "
                                  "replaces; tandrivo --undo gives it back.\n"});
  // The newest run goes first. Its line ends with the PATH that the older run had left, which is
  // where the older run's own PATH line begins; in the other order the two would not join up.
  Texts expected = {
      kTook + "C:\\ruk:\n",
      "PATH: restored, C:\\ruk\\bin;%SystemRoot%;C:\\tools;C:\\ruk\\bin (REG_EXPAND_SZ) "
      "-> %SystemRoot%;C:\\tools;C:\\ruk\\bin (REG_EXPAND_SZ)\n",
      kTook + "C:\\ruk:\n"};
  for (const expected::Variable& variable : expected::kVariables) {
    const std::string name = variable.name;
    if (name == "PATH") {
      // The older run had appended its entry, so taking it out leaves the user's two entries,
      // still as REG_EXPAND_SZ.
      expected.push_back(
          "PATH: restored, %SystemRoot%;C:\\tools;C:\\ruk\\bin (REG_EXPAND_SZ) -> "
          "%SystemRoot%;C:\\tools (REG_EXPAND_SZ)\n");
    } else if (name == "LIBRARY_PATH") {
      // A variable that held a value before the run is restored to it; one that was not set is
      // deleted, as in the branch below.
      expected.push_back("LIBRARY_PATH: restored, C:\\ruk\\lib -> C:\\mine\\lib\n");
    } else {
      expected.push_back(name + ": deleted, " + variable.value + " -> (not set)\n");
    }
  }
  // The run that follows the take-backs adds only its closing banner, with no line for each
  // variable.
  const Texts banner = expected::switched("C:\\ruk", "D:\\ruk12", "\n");
  expected.insert(expected.end(), banner.begin(), banner.end());
  EXPECT_EQ(console.printed, expected);
  MemoryPlatform::Values tree = treeValues("D:\\ruk12");
  // PATH keeps the expandable type of the user's value, and without --first the new entry goes to
  // the end.
  tree["PATH"] = {ValueType::ExpandString, storedData("%SystemRoot%;C:\\tools;D:\\ruk12\\bin")};
  // Nothing of C:\ruk may be left, in PATH or elsewhere, so the whole environment is compared.
  EXPECT_EQ(platform.values(), tree);
  // One lock for it all.
  EXPECT_EQ(std::count(platform.calls.begin(), platform.calls.end(), "lock"), 1);
  // Only the run for D:\ruk12 is still recorded. Undoing it must reach the values from before the
  // first run, and no key may stay behind.
  EXPECT_EQ(command({"--undo", "--all"}), 0);
  EXPECT_EQ(platform.values(), start);
  EXPECT_TRUE(platform.keys.empty());
}

// A user's --undo --all after any number of switches, with --first or not,
// gives back what the user had before the first run.
TEST_F(SwitchTest, UndoAllAfterManySwitchesGivesBackTheStart) {
  // These two are compared at the end by type and stored data, not by text alone, so they must
  // come back exactly in the form set here after many runs have written over them.
  platform.setData("PATH", ValueType::String, storedData("C:\\tools", 2));
  platform.set("RUKTMPDIR", ValueType::ExpandString, "%TEMP%");
  const MemoryPlatform::Values start = platform.values();
  // Even rounds go to D:\ruk12, odd ones to C:\ruk. --first comes at 0, 3, 6, 9 and 12, so each
  // root is switched to both with and without it.
  for (int i = 0; i < 14; ++i) {
    Texts args = {"--switch", i % 2 == 0 ? "D:\\ruk12" : "C:\\ruk"};
    if (i % 3 == 0) args.push_back("--first");
    ASSERT_EQ(command(args), 0) << i;
    // PATH must hold no entry of the root just left. In round 0 this holds from the start, since
    // C:\ruk has not been run yet.
    const std::string other = i % 2 == 0 ? "C:\\ruk\\bin" : "D:\\ruk12\\bin";
    EXPECT_EQ(platform.get("PATH")->text.find(other), std::string::npos) << i;
  }
  EXPECT_EQ(command({"--undo", "--all"}), 0);
  EXPECT_EQ(platform.values(), start);
  EXPECT_TRUE(platform.keys.empty());
}

// One variable that cannot be given back is enough to refuse the whole switch; the other
// variables, which could be, must stay untouched too.
TEST_F(SwitchTest, WritesNothingWhenATakeBackWouldLeaveAVariableChangedSince) {
  ASSERT_EQ(command({"C:\\ruk"}), 0);
  // Set between the run and the switch, so the value is no longer the C:\ruk\lib that the run
  // wrote, and an undo would leave it alone.
  platform.set("LIBRARY_PATH", ValueType::String, "D:\\mine");
  const MemoryPlatform::Values before = platform.values();
  const MemoryPlatform::Keys records = platform.keys;
  // Cleared after the setup, so that an empty list below speaks for the refused commands alone.
  platform.writes.clear();
  // The refusal must not depend on the other options: --first and --notify give the same error.
  for (const Texts& args :
       {Texts{"--switch", "D:\\ruk12"}, Texts{"--switch", "D:\\ruk12", "--first"},
        Texts{"--notify", "--switch", "D:\\ruk12"}}) {
    EXPECT_EQ(command(args), 1) << args.back();
    EXPECT_EQ(console.errors,
              Texts{"Error: nothing was switched: LIBRARY_PATH was changed since a run of C:\\ruk "
                    "set it, so taking the runs back would leave it as it is. tandrivo --undo "
                    "C:\\ruk takes back the rest and reports what it leaves, or tandrivo "
                    "D:\\ruk12 sets D:\\ruk12 beside it. No changes to registry was made.\n"})
        << args.back();
    EXPECT_TRUE(console.printed.empty()) << args.back();
    EXPECT_TRUE(platform.writes.empty()) << args.back();
    EXPECT_EQ(platform.values(), before);
    // The records stay as they were, so the --undo that the error proposes can still be used.
    EXPECT_EQ(platform.keys, records);
  }
  // Status 1 says that the switch would be refused; 2 would say that it would change something.
  EXPECT_EQ(command({"--check", "--switch", "D:\\ruk12"}), 1);
}

TEST_F(SwitchTest, ADryRunShowsBothPartsAndCountsThem) {
  ASSERT_EQ(command({"C:\\ruk"}), 0);
  const MemoryPlatform::Values before = platform.values();
  const MemoryPlatform::Keys records = platform.keys;
  platform.writes.clear();
  EXPECT_EQ(command({"--dry-run", "--switch", "D:\\ruk12", "--first"}), 0);
  // One heading, 10 variables, a second heading, 10 variables and the count make 23 lines, at 0, 1
  // to 10, 11, 12 to 21 and 22. It is an ASSERT because the lines below are read by index.
  ASSERT_EQ(console.printed.size(), 23u);
  EXPECT_EQ(console.printed[0], kTook + "C:\\ruk:\n");
  EXPECT_EQ(console.printed[1], "C_INCLUDE_PATH: deleted, C:\\ruk\\include -> (not set)\n");
  EXPECT_EQ(console.printed[10], "PATH: deleted, C:\\ruk\\bin -> (not set)\n");
  EXPECT_EQ(console.printed[11], "Then the run for the ruk root directory D:\\ruk12:\n");
  EXPECT_EQ(console.printed[12], "C_INCLUDE_PATH: set, (not set) -> D:\\ruk12\\include\n");
  // The second part is planned on what the take-back would leave: PATH still holds C:\ruk\bin at
  // this moment, yet the line starts from (not set).
  EXPECT_EQ(console.printed[21], "PATH: put first, (not set) -> D:\\ruk12\\bin\n");
  EXPECT_EQ(console.printed[22],
            "1 run would be taken back, changing 10 variables, and the run would change 10\n");
  EXPECT_TRUE(platform.writes.empty());
  EXPECT_EQ(platform.values(), before);
  EXPECT_EQ(platform.keys, records);
}

TEST_F(SwitchTest, ACheckTellsWhetherASwitchWouldChangeAnything) {
  // A kept run of another root settles the answer by itself, so this line names the root and no
  // variables.
  const std::string otherKept = "Every kept run of C:\\ruk would be taken back.\n";
  const struct {
    const char* what;
    Texts before;  // commands run first
    Texts check;   // after --check
    int status;
    std::string line;
  } cases[] = {
      {"nothing kept",
       {},
       {"--switch", "D:\\ruk12"},
       2,
       "9 variables would change: C_INCLUDE_PATH, CPLUS_INCLUDE_PATH, LIBRARY_PATH, "
       "GCC_EXEC_PREFIX, BISON_SIMPLE, BISON_HAIRY, RUKLIBDIR, RUKINCLUDEDIR, RUKTMPDIR.\n"},
      {"in place", {"D:\\ruk12"}, {"--switch", "D:\\ruk12"}, 0, "D:\\ruk12 is in place.\n"},
      {"in place, not first",
       {"D:\\ruk12"},
       {"--switch", "D:\\ruk12", "--first"},
       2,
       "1 variable would change: PATH.\n"},
      {"first",
       {"D:\\ruk12", "--first"},
       {"--first", "--switch", "D:\\ruk12"},
       0,
       "D:\\ruk12 is in place.\n"},
      {"another root kept", {"C:\\ruk"}, {"--switch", "D:\\ruk12"}, 2, otherKept},
  };
  // Status 0 means in place and 2 means something would change; both are answers, and neither may
  // write.
  for (const auto& c : cases) {
    reset();
    // PATH already holds the entry of D:\ruk12, but last. So 9 variables rather than 10 would
    // change when nothing is kept, and PATH alone would change when only --first is missing.
    platform.set("PATH", ValueType::String, "C:\\tools;D:\\ruk12\\bin");
    if (!c.before.empty()) {
      ASSERT_EQ(command(c.before), 0) << c.what;
    }
    const MemoryPlatform::Values before = platform.values();
    platform.writes.clear();
    Texts args = {"--check"};
    args.insert(args.end(), c.check.begin(), c.check.end());
    EXPECT_EQ(command(args), c.status) << c.what;
    EXPECT_EQ(console.printed, Texts{c.line}) << c.what;
    EXPECT_TRUE(platform.writes.empty()) << c.what;
    EXPECT_EQ(platform.values(), before) << c.what;
  }
}

// A switch acts on one scope: the machine's takes back machine runs alone.
TEST_F(SwitchTest, TheMachineScopeSwitchesOnItsOwn) {
  platform.directories.push_back("C:\\Program Files\\ruk");
  platform.directories.push_back("C:\\Program Files\\ruk\\bin");
  // The user's run is for a root other than the one switched to, so it would be taken back if the
  // scopes were not kept apart.
  ASSERT_EQ(command({"C:\\ruk"}), 0);
  const MemoryPlatform::Values user = platform.values();
  const MemoryPlatform::Keys userKeys = platform.keys;
  ASSERT_EQ(command({"--machine", "C:\\Program Files\\ruk"}), 0);
  EXPECT_EQ(command({"--machine", "--switch", "D:\\ruk12"}), 0);
  EXPECT_EQ(console.printed.back(), expected::restartBanner("\n").back());
  // The lines after this one are the restart notice. Only the machine's root is named as switched
  // from, not the user's C:\ruk.
  EXPECT_EQ(console.printed[console.printed.size() - 4],
            "The machine environment will be switched from C:\\Program Files\\ruk to the ruk root "
            "directory D:\\ruk12 after restarting the computer: every kept run of C:\\Program "
            "Files\\ruk is taken back.\n\n");
  EXPECT_EQ(platform.values(), user);
  EXPECT_EQ(platform.keys, userKeys);
}

// A write that fails during the take-backs stops the switch there: what was
// given back is said, and the tree is not run.
TEST_F(SwitchTest, AFailedWriteStopsTheSwitchBeforeTheRun) {
  ASSERT_EQ(command({"C:\\ruk"}), 0);
  // 5 is Windows' access denied. The failure strikes one variable in the middle of the take-back.
  platform.fail("delete RUKTMPDIR", 5);
  EXPECT_EQ(command({"--switch", "D:\\ruk12"}), 1);
  EXPECT_EQ(console.printed.front(), kTook + "C:\\ruk:\n");
  EXPECT_EQ(console.errors,
            (Texts{"Error: cannot delete environment variable RUKTMPDIR: system error 5\n",
                   "Error: the switch stopped there, before the run for D:\\ruk12: what the lines "
                   "above give back is given back, and D:\\ruk12 is not set.\n"}));
  // Only the variable that failed keeps its value. The others of the same run are given back, and
  // LIBRARY_PATH and PATH would be set again had the run for D:\ruk12 followed.
  EXPECT_EQ(platform.get("RUKTMPDIR")->text, "C:\\ruk\\tmp");
  EXPECT_FALSE(platform.get("LIBRARY_PATH"));
  EXPECT_FALSE(platform.get("PATH"));
}

// A lock held too long stops it before anything, told as it is for a run.
TEST_F(SwitchTest, ABusyLockIsToldAsARunTellsIt) {
  ASSERT_EQ(command({"C:\\ruk"}), 0);
  const MemoryPlatform::Values before = platform.values();
  platform.lockBusy = true;
  EXPECT_EQ(command({"--switch", "D:\\ruk12"}), 1);
  EXPECT_EQ(console.errors,
            (Texts{"Waiting for another tandrivo to finish (at most 30 seconds)...\n",
                   "Error: another run of Tandrivo is still changing the environment; waited 30 "
                   "seconds for it to finish. No changes to registry was made.\n"}));
  // Not even the heading of a take-back may appear, since nothing is decided before the lock is
  // held.
  EXPECT_TRUE(console.printed.empty());
  EXPECT_EQ(platform.values(), before);
}

TEST_F(SwitchTest, NotifyTellsRunningProgramsOnceItIsDone) {
  ASSERT_EQ(command({"C:\\ruk"}), 0);
  platform.calls.clear();
  // An option may stand between --switch and the root.
  EXPECT_EQ(command({"--switch", "--notify", "D:\\ruk12"}), 0);
  // The broadcast has to be the last call: sent between the take-back and the run, it would have
  // programs read an environment with neither tree.
  EXPECT_EQ(platform.calls.back(), "broadcast");
  // The size is unsigned, so with fewer than two lines the index below would wrap round.
  ASSERT_GE(console.printed.size(), 2u);
  EXPECT_EQ(console.printed[console.printed.size() - 2],
            "The user environment is switched from C:\\ruk to the ruk root directory D:\\ruk12: "
            "every kept run of C:\\ruk is taken back.\n\n");
}

// A key the user may only read: a switch that writes nothing only reads it,
// and one that would write learns that it may not by opening it for setting,
// writes nothing, and says so as a run does, status 1.
TEST_F(SwitchTest, OnAKeyThatMayOnlyBeReadItWritesNothing) {
  // A switch that may write tries to open the key for setting and falls back to reading. A dry run
  // or a check reads first and tries to open for setting only when something would change.
  const struct {
    Texts args;
    Texts opens;
    int status;
    // Rows that leave this out start with a kept run of C:\ruk alone.
    Texts runs = {"C:\\ruk"};  // recorded first
  } cases[] = {
      {{"--switch", "C:\\ruk"}, {"open", "open for reading"}, 0},  // in place already
      {{"--check", "--switch", "C:\\ruk"}, {"open for reading"}, 0},
      {{"--switch", "D:\\ruk12"}, {"open", "open for reading"}, 1},
      {{"--dry-run", "--switch", "D:\\ruk12"}, {"open for reading", "open"}, 1},
      {{"--check", "--switch", "D:\\ruk12"}, {"open for reading", "open"}, 1},
      // Only the take-back would write: D:\ruk12 is in place once C:\ruk's run goes.
      {{"--switch", "D:\\ruk12"}, {"open", "open for reading"}, 1, {"C:\\ruk", "D:\\ruk12"}},
      {{"--dry-run", "--switch", "D:\\ruk12"},
       {"open for reading", "open"},
       1,
       {"C:\\ruk", "D:\\ruk12"}},
  };
  for (const auto& c : cases) {
    reset();
    // These runs have to write, so they come before the key is made read-only.
    for (const std::string& root : c.runs) ASSERT_EQ(command({root}), 0);
    expectOnAReadOnlyKey(c.args, c.status, c.opens,
                         c.args[0] + " " + c.args.back() + " after " + c.runs.back());
  }
}

}  // namespace
}  // namespace tandrivo
