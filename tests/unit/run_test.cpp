// A run as typed, against the stand-ins: what it prints on success, failure
// and a dry run, and what it writes.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "platform/text.h"

namespace tandrivo {
namespace {

TEST_F(DriverTest, CompletesWithTheRootAsTyped) {
  // The last root is full of printf conversions: it has to come out of the messages and into the
  // values letter for letter, so it must never serve as a format string.
  for (const std::string root : {"C:\\ruk", "C:\\ruk\\", "ruk", "C:\\100%s\\%d%n"}) {
    reset();
    platform.directories = {root, root + "\\bin"};
    EXPECT_EQ(run({root}), 0) << root;
    EXPECT_EQ(console.printed, completion(root)) << root;
    // Relative, or ending with a backslash.
    EXPECT_EQ(console.errors.size(), root == "ruk" || root == "C:\\ruk\\" ? 1u : 0u) << root;
    // The root is put in front as typed, not tidied: `C:\ruk\` gives `C:\ruk\\tmp`, with both
    // backslashes.
    EXPECT_EQ(platform.get("RUKTMPDIR")->text, root + "\\tmp") << root;
  }
}

TEST_F(DriverTest, CountsRootLengthInWindowsCharacters) {
  // 481 Polish letters of two UTF-8 bytes each: 484 characters, 965 bytes.
  std::u16string wide = u"C:\\" + std::u16string(481, u'\u0141');
  // The root passes only if its length is not taken in bytes: 3 + 481 is 484 characters, but 3 + 2
  // * 481 is 965 bytes, so a limit between the two would refuse it if it counted bytes.
  EXPECT_EQ(run({toUtf8(wide)}), 0);
  EXPECT_EQ(platform.get("RUKTMPDIR")->text, toUtf8(wide + u"\\tmp"));
}

TEST_F(DriverTest, KeepsNonAsciiRoot) {
  const std::string root = toUtf8(u"D:\\\u0141\u00f3d\u017a\\ruk");
  EXPECT_EQ(run({root}), 0);
  // The value and the printed text are both compared as UTF-8, so a letter lost on the way to the
  // environment or to the console shows up here.
  EXPECT_EQ(platform.get("C_INCLUDE_PATH")->text, root + "\\include");
  EXPECT_EQ(console.printed, completion(root));
}

// A run that failed ends its failure lines with what it wrote all the same,
// unless its failure says already that nothing was changed.
TEST_F(DriverTest, FailuresAreReportedInsteadOfCompletion) {
  const struct {
    // Matched against the platform's call log names. `write-key ` ends in a space because the
    // program's own key has no subkey name to follow; the record's key has its own case.
    const char* call;
    // The number tells the two flushes of a run apart. The first follows the storing of the
    // record, so its failure leaves the environment untouched; the second follows the variable
    // writes, so its failure still reports all of them as written.
    int nth;  // 0: every time
    SystemError error;
    Texts messages;
  } cases[] = {
      {"lock",
       0,
       5,
       {"Error: cannot take the lock that keeps runs of Tandrivo apart: system error 5. "
        "No changes to registry was made.\n"}},
      {"open",
       0,
       2,
       {"Error: cannot open registry key HKEY_CURRENT_USER\\Environment: system error 2\n",
        "Nothing was changed.\n"}},
      {"write-key Records\\0000000001",
       0,
       5,
       {"Error: cannot store the record of this run in "
        "HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000001: system error 5. No changes "
        "to registry was made.\n"}},
      {"write-key ",
       0,
       5,
       {"Error: cannot store the record of this run in HKEY_CURRENT_USER\\Software\\Tandrivo: "
        "system error 5. No changes to registry was made.\n"}},
      {"flush",
       1,
       1021,
       {"Error: cannot store the record of this run in "
        "HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000001: system error 1021. No "
        "changes to registry was made.\n"}},
      {"write GCC_EXEC_PREFIX",
       0,
       5,
       {"Error: cannot set environment variable GCC_EXEC_PREFIX: system error 5\n",
        expected::writtenCount(expected::kVariableCount - 1)}},
      {"flush",
       2,
       1021,
       {"Error: cannot write registry hive HKEY_CURRENT_USER to disk: system error 1021\n",
        expected::writtenCount(expected::kVariableCount)}},
      {"read LIBRARY_PATH",
       0,
       5,
       {"Error: cannot read environment variable LIBRARY_PATH, left unchanged: system error 5\n",
        expected::writtenCount(expected::kVariableCount - 1)}},
  };
  for (const auto& c : cases) {
    // Starting afresh drops the failure set for the case before and the values its run may have
    // written, either of which would change the messages.
    reset();
    // The arguments are not in the order of the struct: the error comes before the occurrence.
    platform.fail(c.call, c.error, c.nth);
    EXPECT_EQ(run({"C:\\ruk"}), 1) << c.call;
    EXPECT_TRUE(console.printed.empty()) << c.call;
    EXPECT_EQ(console.errors, c.messages) << c.call;
  }

  // All but one already set, and that one cannot be: nothing was written.
  reset();
  run({"C:\\ruk"});
  // The type alone stops PATH from being appended to. The first run has set the other variables
  // already, so the second has nothing left to write.
  platform.set("PATH", ValueType::Dword, std::string(4, '\0'));
  platform.writes.clear();
  console = RecordingConsole();
  EXPECT_EQ(run({"C:\\ruk"}), 1);
  EXPECT_EQ(console.errors,
            (Texts{"Error: environment variable PATH is of type REG_DWORD, not text; left "
                   "unchanged\n",
                   "Nothing was changed.\n"}));
  EXPECT_TRUE(platform.writes.empty());
  // One written.
  platform.set("RUKTMPDIR", ValueType::String, "D:\\tmp");
  // RUKTMPDIR is now the one value that differs, while PATH still fails: the status stays 1, and a
  // count of one takes the singular wording.
  console = RecordingConsole();
  EXPECT_EQ(run({"C:\\ruk"}), 1);
  EXPECT_EQ(console.errors.back(), "1 variable was written; tandrivo --undo takes it back.\n");
}

// A second run finds everything as it would write it: it writes nothing and
// asks for no restart.
TEST_F(DriverTest, ARunThatChangesNothingSaysSo) {
  ASSERT_EQ(run({"C:\\ruk"}), 0);
  EXPECT_EQ(console.printed, completion("C:\\ruk"));
  // Output and writes of the first run are cleared, so that the checks below see the second run
  // alone.
  console = RecordingConsole();
  platform.writes.clear();
  EXPECT_EQ(run({"C:\\ruk"}), 0);
  EXPECT_EQ(console.printed, kUnchanged);
  EXPECT_TRUE(console.errors.empty());
  EXPECT_TRUE(platform.writes.empty());
}

TEST_F(DriverTest, WaitsForAnotherRunThenGivesUp) {
  // The lock stays taken for the whole test, so the run announces its wait, gives up and exits
  // with 1. Both lines go to standard error, the notice first.
  platform.lockBusy = true;
  EXPECT_EQ(run({"C:\\ruk"}), 1);
  EXPECT_TRUE(console.printed.empty());
  EXPECT_EQ(console.errors,
            (Texts{"Waiting for another tandrivo to finish (at most 30 seconds)...\n",
                   "Error: another run of Tandrivo is still changing the environment; waited 30 "
                   "seconds for it to finish. No changes to registry was made.\n"}));
  EXPECT_TRUE(platform.writes.empty());
}

TEST_F(DriverTest, ReportsListsThatWouldLoseData) {
  const struct {
    ValueType type;
    // Raw bytes, since none of these values could be set as plain text: a second text after the
    // end of the first, one byte more than whole two-byte characters, and a type number that has
    // no name and is therefore shown as 42.
    std::string data;
    const char* message;
  } cases[] = {
      {ValueType::String, storedData("C:\\a") + storedData("C:\\b"),
       "Error: environment variable PATH holds more data after the end of its text, which "
       "rewriting it would lose; left unchanged\n"},
      {ValueType::ExpandString, storedData("C:\\a") + "x",
       "Error: environment variable PATH holds an odd number of bytes, which is not whole text; "
       "left unchanged\n"},
      {static_cast<ValueType>(42), "",
       "Error: environment variable PATH is of type 42, not text; left unchanged\n"},
  };
  for (const auto& c : cases) {
    reset();
    platform.setData("PATH", c.type, c.data);
    EXPECT_EQ(run({"C:\\ruk"}), 1);
    EXPECT_TRUE(console.printed.empty());
    // A list that is left alone costs only itself: the kSetCount variables that are simply set are
    // still written and counted.
    EXPECT_EQ(console.errors, (Texts{c.message, expected::writtenCount(expected::kSetCount)}));
    EXPECT_EQ(platform.get("RUKTMPDIR")->text, "C:\\ruk\\tmp") << "the run stopped";
  }
}

// Before and after for every variable, the count last, and nothing written,
// wherever the option stands.
TEST_F(DriverTest, DryRunShowsEveryVariableAndWritesNothing) {
  for (const Texts& args : {Texts{"--dry-run", "C:\\ruk"}, Texts{"C:\\ruk", "--dry-run"}}) {
    reset();
    // Each start value shows another form of the line: an expandable list to append to, a value
    // already right, a value that is not text, an empty one, and an expandable text to be
    // replaced.
    platform.set("PATH", ValueType::ExpandString, "%USERPROFILE%\\bin");
    platform.set("LIBRARY_PATH", ValueType::String, "C:\\ruk\\lib");
    platform.set("RUKTMPDIR", ValueType::ExpandString, "%TEMP%");
    platform.set("BISON_HAIRY", ValueType::Dword, std::string("\x01\0\0\0", 4));
    platform.set("RUKLIBDIR", ValueType::String, "");
    const MemoryPlatform::Values before = platform.values();
    EXPECT_EQ(run(args), 0);
    // The function gives the line of a variable that was not set before; the names listed after it
    // get their own line instead.
    Texts shown = expected::variableLines(
        [](const expected::Variable& v) {
          return std::string(v.name) + ": set, (not set) -> " + v.value + "\n";
        },
        {{"LIBRARY_PATH", "LIBRARY_PATH: unchanged, C:\\ruk\\lib\n"},
         {"BISON_HAIRY", "BISON_HAIRY: set, (REG_DWORD, 4 bytes) -> C:\\ruk\\share\\bison.hairy\n"},
         {"RUKLIBDIR", "RUKLIBDIR: set, (empty) -> C:\\ruk\\lib\n"},
         {"RUKTMPDIR", "RUKTMPDIR: set, %TEMP% (REG_EXPAND_SZ) -> C:\\ruk\\tmp\n"},
         {"PATH", std::string("PATH: appended, %USERPROFILE%\\bin (REG_EXPAND_SZ) -> ") +
                      "%USERPROFILE%\\bin;C:\\ruk\\bin (REG_EXPAND_SZ)\n"}});
    // One less than all, because LIBRARY_PATH already holds what the run would write.
    shown.push_back(std::to_string(expected::kVariableCount - 1) + " variables would change\n");
    EXPECT_EQ(console.printed, shown);
    // Only values that would be lost are named: the empty RUKLIBDIR, the unchanged LIBRARY_PATH
    // and PATH, which is added to, are not.
    EXPECT_EQ(console.errors,
              Texts{"Warning: BISON_HAIRY and RUKTMPDIR held other values, which this run "
                    "replaces; tandrivo --undo gives them back.\n"});
    EXPECT_TRUE(platform.writes.empty());
    EXPECT_EQ(platform.values(), before);
  }
}

TEST_F(DriverTest, DryRunCountsAndReportsAsARunWould) {
  run({"C:\\ruk"});
  platform.setData("PATH", ValueType::String, storedData("C:\\a") + "x");
  console = RecordingConsole();
  // The status is 1 as for a real run, yet the count is printed: PATH was read, it just cannot be
  // rewritten. Only a failed read leaves the count out.
  EXPECT_EQ(run({"--dry-run", "C:\\ruk"}), 1);
  ASSERT_EQ(console.printed.size(), expected::kVariableCount + 1);
  // PATH comes after the kSetCount variables that are set, so this index is its line; the count
  // follows it.
  EXPECT_EQ(console.printed[expected::kSetCount], "PATH: left as it is, C:\\a (and more data)\n");
  EXPECT_EQ(console.printed.back(), "0 variables would change\n");
  EXPECT_EQ(console.errors,
            Texts{"Error: environment variable PATH holds an odd number of bytes, which is not "
                  "whole text; left unchanged\n"});

  // With whole text again, PATH lacks only the run's entry, which makes it the single change.
  platform.set("PATH", ValueType::String, "C:\\a");
  console = RecordingConsole();
  EXPECT_EQ(run({"--dry-run", "C:\\ruk"}), 0);
  EXPECT_EQ(console.printed.back(), "1 variable would change\n");
}

// A dry run that could not read all a run reads prints no count, which would
// not be true; its status says it failed.
TEST_F(DriverTest, DryRunThatCouldNotReadPrintsNoCount) {
  // A dry run takes the lock too, so a busy one stops it before it has anything to show. The
  // second argument tells the cases apart in the messages.
  for (const Texts& args : {Texts{"--dry-run", "C:\\ruk"}, Texts{"--dry-run", "--undo"}}) {
    reset();
    platform.lockBusy = true;
    EXPECT_EQ(run(args), 1) << args[1];
    EXPECT_TRUE(console.printed.empty()) << args[1];
    EXPECT_EQ(console.errors,
              (Texts{"Waiting for another tandrivo to finish (at most 30 seconds)...\n",
                     "Error: another run of Tandrivo is still changing the environment; waited 30 "
                     "seconds for it to finish. No changes to registry was made.\n"}))
        << args[1];
  }

  reset();
  platform.fail("read BISON_SIMPLE", 5);
  EXPECT_EQ(run({"--dry-run", "C:\\ruk"}), 1);
  // One line a variable and no more: the count would have been the extra one, so the last line is
  // that of PATH.
  ASSERT_EQ(console.printed.size(), expected::kVariableCount);
  EXPECT_EQ(console.printed[4], "BISON_SIMPLE: left as it is, (cannot be read)\n");
  EXPECT_EQ(console.printed.back(), "PATH: appended, (not set) -> C:\\ruk\\bin\n");
  EXPECT_EQ(console.errors, Texts{"Error: cannot read environment variable BISON_SIMPLE, left "
                                  "unchanged: system error 5\n"});
  EXPECT_TRUE(platform.writes.empty());

  // An undo's dry run that cannot read the records.
  reset();
  // Leaves a record behind, so that there is something to undo and the failed listing is what
  // stops the dry run.
  run({"C:\\ruk"});
  platform.fail("list Records", 5);
  console = RecordingConsole();
  EXPECT_EQ(run({"--dry-run", "--undo"}), 1);
  EXPECT_TRUE(console.printed.empty());
  EXPECT_EQ(console.errors.size(), 1u);
}

}  // namespace
}  // namespace tandrivo
