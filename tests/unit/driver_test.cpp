#include "frontend/driver.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/memory_platform.h"
#include "platform/text.h"
#include "recording_console.h"

namespace tandrivo {
namespace {

using Texts = std::vector<std::string>;

const Texts kRefusal = {
    "Tandrivo is useful only for NT environment.\n",
    "No changes to registry was made.\n",
};
const Texts kUsage = {
    "This utility sets the system registry for ruk/mingw environment on NT.\n",
    "Usage:    Tandrivo <path_to_rukroot_dir>\n",
    "Example:  Tandrivo C:\\ruk\n",
};
Texts completion(const std::string& root) {
  const std::string separator = std::string(61, '*') + "\n";
  return {
      "User environment will be set after restarting the computer \nto the ruk root directory: " +
          root + "\n\n",
      separator,
      "!!! RESTART YOUR COMPUTER to validate the changes, please !!!\n",
      separator,
  };
}

// Each case starts from a fresh platform and console: reset() between rows.
class DriverTest : public ::testing::Test {
 protected:
  MemoryPlatform platform;
  RecordingConsole console;

  void reset() {
    platform = MemoryPlatform();
    console = RecordingConsole();
  }
  int run(Texts args) {
    args.insert(args.begin(), "tandrivo.exe");
    return runTandrivo(args, platform, console);
  }
};

TEST_F(DriverTest, CompletesWithTheRootAsTyped) {
  for (const std::string root : {"C:\\ruk", "C:\\ruk\\", "ruk", "C:\\100%s\\%d%n"}) {
    reset();
    platform.directories = {root, root + "\\bin"};
    EXPECT_EQ(run({root}), 0) << root;
    EXPECT_EQ(console.printed, completion(root)) << root;
    EXPECT_EQ(console.errors.size(), root == "ruk" ? 1u : 0u) << root;  // relative
    EXPECT_EQ(platform.get("RUKTMPDIR")->text, root + "\\tmp") << root;
  }
}

// Warnings go to standard error, before anything is written, and change
// nothing about the run.
TEST_F(DriverTest, WarnsOfRootsAndReplacedValues) {
  const struct {
    const char* root;
    std::vector<std::string> directories;
    Texts warnings;
  } cases[] = {
      {"C:\\ruk", {"C:\\ruk", "C:\\ruk\\bin"}, {}},
      {"C:\\ruk",
       {},
       {"Warning: the root directory C:\\ruk does not exist; the values are written as typed.\n"}},
      {"C:\\ruk",
       {"C:\\ruk"},
       {"Warning: the root directory C:\\ruk has no bin folder: C:\\ruk\\bin, which PATH gains, "
        "does not exist.\n"}},
      {"ruk",
       {"ruk", "ruk\\bin"},
       {"Warning: the root directory ruk is relative: every program will look for it from its "
        "own current folder or drive.\n"}},
      {"C:ruk",
       {"C:ruk", "C:ruk\\bin"},
       {"Warning: the root directory C:ruk is relative: every program will look for it from its "
        "own current folder or drive.\n"}},
      {"\\ruk",
       {},
       {"Warning: the root directory \\ruk is relative: every program will look for it from its "
        "own current folder or drive.\n",
        "Warning: the root directory \\ruk does not exist; the values are written as typed.\n"}},
      {"\\\\server\\share\\ruk", {}, {}},  // not looked at: the network may be slow
      {"d:/ruk", {"d:/ruk", "d:/ruk\\bin"}, {}},
      {"C:\\100%USERPROFILE%", {"C:\\100%USERPROFILE%", "C:\\100%USERPROFILE%\\bin"}, {}},
  };
  for (const auto& c : cases) {
    reset();
    platform.directories = c.directories;
    EXPECT_EQ(run({c.root}), 0) << c.root;
    EXPECT_EQ(console.errors, c.warnings) << c.root;
    EXPECT_EQ(console.printed, completion(c.root)) << c.root;
    EXPECT_EQ(platform.get("LIBRARY_PATH")->text, c.root + std::string("\\lib")) << c.root;
  }

  // Values replaced: text other than what the run writes, in the set table's order.
  reset();
  platform.set("RUKTMPDIR", ValueType::ExpandString, "%TEMP%");
  platform.set("LIBRARY_PATH", ValueType::String, "D:\\lib");
  platform.set("BISON_HAIRY", ValueType::String, "");                      // nothing to lose
  platform.set("RUKLIBDIR", ValueType::ExpandString, "C:\\ruk\\lib");      // the same text
  platform.set("C_INCLUDE_PATH", ValueType::Dword, std::string(4, '\0'));  // not text
  platform.set("PATH", ValueType::String, "D:\\bin");                      // extended, not replaced
  const Texts replaced = {
      "Warning: LIBRARY_PATH and RUKTMPDIR held other values, which this run replaces; tandrivo "
      "--undo gives them back.\n"};
  for (const char* option : {"--dry-run", "--notify"}) {
    console = RecordingConsole();
    run({"C:\\ruk", option});
    EXPECT_EQ(console.errors, replaced) << option;
  }
  EXPECT_EQ(platform.calls[platform.calls.size() - 2], "unlock");
  // A run that cannot keep its record replaces nothing, and says only that.
  console = RecordingConsole();
  platform.set("BISON_SIMPLE", ValueType::String, "D:\\share\\bison.simple");
  platform.fail("write-key Records\\0000000002", 5);
  EXPECT_EQ(run({"C:\\ruk"}), 1);
  ASSERT_EQ(console.errors.size(), 1u);
  EXPECT_EQ(console.errors[0].rfind("Error: cannot store the record", 0), 0u);
  platform.fail("write-key Records\\0000000002", kSuccess);
  // Once replaced, nothing more is.
  console = RecordingConsole();
  platform.set("BISON_SIMPLE", ValueType::String, "D:\\share\\bison.simple");
  run({"C:\\ruk"});
  EXPECT_EQ(console.errors, Texts{"Warning: BISON_SIMPLE held another value, which this run "
                                  "replaces; tandrivo --undo gives it back.\n"});
}

TEST_F(DriverTest, RefusesOffNtBeforeLookingAtArguments) {
  for (const Texts& args : {Texts{}, Texts{""}, Texts{"C:\\ruk"}, Texts{"/?"}}) {
    reset();
    platform.nt = false;
    EXPECT_EQ(run(args), 0);
    EXPECT_EQ(console.printed, kRefusal);
    EXPECT_EQ(platform.calls, Texts{"version"});
  }
}

TEST_F(DriverTest, FailedVersionQueryCountsAsNotNt) {
  platform.fail("version", 87);
  EXPECT_EQ(run({"C:\\ruk"}), 0);
  EXPECT_EQ(console.printed, kRefusal);
  EXPECT_EQ(platform.calls, Texts{"version"});
}

TEST_F(DriverTest, PrintsUsageWithoutUsableRoot) {
  for (const Texts& args :
       {Texts{}, Texts{""}, Texts{"", "C:\\ruk"}, Texts{"--dry-run"}, Texts{"--dry-run", ""}}) {
    reset();
    EXPECT_EQ(run(args), 0);
    EXPECT_EQ(console.printed, kUsage);
    EXPECT_TRUE(console.errors.empty());
    EXPECT_EQ(platform.calls, Texts{"version"}) << "registry touched";
  }
}

// A help form anywhere wins over everything but the refusal.
TEST_F(DriverTest, HelpListsTheOptions) {
  Texts help = kUsage;
  help.insert(help.end(),
              {"\n", "Options:\n",
               std::string("  --dry-run           show what a run would change, one line a "
                           "variable; change nothing\n"),
               std::string("  --check             exit 0 if nothing would change, 2 if "
                           "something would, 1 on failure\n"),
               std::string("  --notify            tell running programs, Explorer first, that "
                           "the environment changed\n"),
               "  --undo [ROOT]       take back the latest run, or the latest run for ROOT\n",
               "  /?, -?, -h, --help  show this text\n"});
  for (const Texts& args : {Texts{"/?"}, Texts{"-?"}, Texts{"-h"}, Texts{"--help"},
                            Texts{"C:\\ruk", "/?"}, Texts{"--bogus", "--dry-run", "-h"}}) {
    reset();
    EXPECT_EQ(run(args), 0) << args.back();
    EXPECT_EQ(console.printed, help) << args.back();
    EXPECT_TRUE(console.errors.empty());
    EXPECT_EQ(platform.calls, Texts{"version"}) << "registry touched";
  }
}

TEST_F(DriverTest, RefusesUnknownOptions) {
  const struct {
    Texts args;
    const char* named;  // the option the message names: the first unknown one
  } cases[] = {
      {{"--undo-all"}, "--undo-all"},
      {{"C:\\ruk", "--force"}, "--force"},
      {{"--", "C:\\ruk"}, "--"},
      {{"--DRY-RUN", "C:\\ruk"}, "--DRY-RUN"},
      {{"--dry-run", "--one", "C:\\ruk", "--two"}, "--one"},
  };
  for (const auto& c : cases) {
    reset();
    EXPECT_EQ(run(c.args), 1) << c.named;
    EXPECT_TRUE(console.printed.empty());
    EXPECT_EQ(console.errors, Texts{std::string("Error: unknown option ") + c.named +
                                    "; tandrivo /? lists the options. No changes to registry "
                                    "was made.\n"});
    EXPECT_EQ(platform.calls, Texts{"version"}) << "registry touched";
  }
}

TEST_F(DriverTest, IgnoresFurtherArguments) {
  run({"C:\\ruk"});
  const Texts single = console.printed;
  const MemoryPlatform::Values values = platform.values();
  const Texts calls = platform.calls;
  reset();
  EXPECT_EQ(run({"C:\\ruk", "D:\\other", "-x"}), 0);
  EXPECT_EQ(console.printed, single);
  EXPECT_EQ(platform.values(), values);
  EXPECT_EQ(platform.calls, calls);
}

// Before and after for every variable, the count last, and nothing written,
// wherever the option stands.
TEST_F(DriverTest, DryRunShowsEveryVariableAndWritesNothing) {
  for (const Texts& args : {Texts{"--dry-run", "C:\\ruk"}, Texts{"C:\\ruk", "--dry-run"}}) {
    reset();
    platform.set("PATH", ValueType::ExpandString, "%USERPROFILE%\\bin");
    platform.set("LIBRARY_PATH", ValueType::String, "C:\\ruk\\lib");
    platform.set("RUKTMPDIR", ValueType::ExpandString, "%TEMP%");
    platform.set("BISON_HAIRY", ValueType::Dword, std::string("\x01\0\0\0", 4));
    platform.set("RUKLIBDIR", ValueType::String, "");
    const MemoryPlatform::Values before = platform.values();
    EXPECT_EQ(run(args), 0);
    EXPECT_EQ(console.printed,
              (Texts{
                  "C_INCLUDE_PATH: set, (not set) -> C:\\ruk\\include\n",
                  "CPLUS_INCLUDE_PATH: set, (not set) -> C:\\ruk\\include\\g++;C:\\ruk\\include\n",
                  "LIBRARY_PATH: unchanged, C:\\ruk\\lib\n",
                  "GCC_EXEC_PREFIX: set, (not set) -> C:\\ruk\\lib\\gcc-lib\\\n",
                  "BISON_SIMPLE: set, (not set) -> C:\\ruk\\share\\bison.simple\n",
                  "BISON_HAIRY: set, (REG_DWORD, 4 bytes) -> C:\\ruk\\share\\bison.hairy\n",
                  "RUKLIBDIR: set, (empty) -> C:\\ruk\\lib\n",
                  "RUKINCLUDEDIR: set, (not set) -> C:\\ruk\\include\n",
                  "RUKTMPDIR: set, %TEMP% (REG_EXPAND_SZ) -> C:\\ruk\\tmp\n",
                  std::string("PATH: appended, %USERPROFILE%\\bin (REG_EXPAND_SZ) -> ") +
                      "%USERPROFILE%\\bin;C:\\ruk\\bin (REG_EXPAND_SZ)\n",
                  "9 variables would change\n",
              }));
    EXPECT_EQ(console.errors,
              Texts{"Warning: RUKTMPDIR held another value, which this run replaces; tandrivo "
                    "--undo gives it back.\n"});
    EXPECT_TRUE(platform.writes.empty());
    EXPECT_EQ(platform.values(), before);
  }
}

TEST_F(DriverTest, UndoSaysWhatItGaveBack) {
  platform.set("PATH", ValueType::ExpandString, "%USERPROFILE%\\bin");
  platform.set("LIBRARY_PATH", ValueType::String, "D:\\old\\lib");
  platform.set("RUKTMPDIR", ValueType::ExpandString, "%TEMP%");
  platform.set("RUKLIBDIR", ValueType::String, "C:\\ruk\\lib");
  platform.now = "2026-12-18 09:30:00 UTC";
  ASSERT_EQ(run({"C:\\ruk"}), 0);
  platform.set("BISON_HAIRY", ValueType::String, "E:\\mine");
  const Texts lines = {
      "C_INCLUDE_PATH: deleted, C:\\ruk\\include -> (not set)\n",
      "CPLUS_INCLUDE_PATH: deleted, C:\\ruk\\include\\g++;C:\\ruk\\include -> (not set)\n",
      "LIBRARY_PATH: restored, C:\\ruk\\lib -> D:\\old\\lib\n",
      "GCC_EXEC_PREFIX: deleted, C:\\ruk\\lib\\gcc-lib\\ -> (not set)\n",
      "BISON_SIMPLE: deleted, C:\\ruk\\share\\bison.simple -> (not set)\n",
      "BISON_HAIRY: left as it is, E:\\mine\n",
      "RUKINCLUDEDIR: deleted, C:\\ruk\\include -> (not set)\n",
      "RUKTMPDIR: restored, C:\\ruk\\tmp -> %TEMP% (REG_EXPAND_SZ)\n",
      std::string("PATH: restored, %USERPROFILE%\\bin;C:\\ruk\\bin (REG_EXPAND_SZ) -> ") +
          "%USERPROFILE%\\bin (REG_EXPAND_SZ)\n",
  };
  const Texts changedSince = {
      "Error: environment variable BISON_HAIRY was changed after the run, by hand or by another "
      "program; left unchanged\n"};

  console = RecordingConsole();
  EXPECT_EQ(run({"--undo", "--dry-run"}), 1);
  Texts planned = {
      "Taking back the run of 2026-12-18 09:30:00 UTC for the ruk root directory "
      "C:\\ruk:\n"};
  planned.insert(planned.end(), lines.begin(), lines.end());
  planned.push_back("8 variables would change\n");
  EXPECT_EQ(console.printed, planned);
  EXPECT_EQ(console.errors, changedSince);

  console = RecordingConsole();
  EXPECT_EQ(run({"--undo", "C:\\ruk"}), 1);
  Texts done = lines;
  done.push_back(
      "The run of 2026-12-18 09:30:00 UTC for the ruk root directory C:\\ruk is taken back.\n\n");
  const Texts restart = completion("");
  done.insert(done.end(), restart.begin() + 1, restart.end());
  EXPECT_EQ(console.printed, done);
  EXPECT_EQ(console.errors, changedSince);

  for (const Texts& args : {Texts{"--undo"}, Texts{"C:\\ruk", "--undo"}, Texts{"--undo", ""}}) {
    console = RecordingConsole();
    EXPECT_EQ(run(args), 0);
    EXPECT_EQ(console.printed,
              Texts{args[0] == "--undo" ? "Nothing to undo.\n" : "Nothing to undo for C:\\ruk.\n"});
  }
  console = RecordingConsole();
  EXPECT_EQ(run({"--dry-run", "--undo"}), 0);
  EXPECT_EQ(console.printed, (Texts{"Nothing to undo.\n", "0 variables would change\n"}));
}

// With --notify, running programs are told once everything is written, and
// the completion text says what that means; when they could not all be told,
// a warning, and the restart is still asked for.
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
      EXPECT_EQ(console.printed, c.printed);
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

// A root that a run would refuse is refused by --undo too, before any reading.
TEST_F(DriverTest, UndoRefusesRootsARunWould) {
  EXPECT_EQ(run({"--undo", "C:\\ruk\""}), 1);
  ASSERT_EQ(console.errors.size(), 1u);
  EXPECT_EQ(console.errors[0].rfind("Error: the root directory C:\\ruk\" contains", 0), 0u);
  EXPECT_EQ(platform.calls, Texts{"version"});
}

TEST_F(DriverTest, DryRunCountsAndReportsAsARunWould) {
  run({"C:\\ruk"});
  platform.setData("PATH", ValueType::String, storedData("C:\\a") + "x");
  console = RecordingConsole();
  EXPECT_EQ(run({"--dry-run", "C:\\ruk"}), 1);
  ASSERT_EQ(console.printed.size(), 11u);
  EXPECT_EQ(console.printed[9], "PATH: left as it is, C:\\a (and more data)\n");
  EXPECT_EQ(console.printed[10], "0 variables would change\n");
  EXPECT_EQ(console.errors,
            Texts{"Error: environment variable PATH holds an odd number of bytes, which is not "
                  "whole text; left unchanged\n"});

  platform.set("PATH", ValueType::String, "C:\\a");
  console = RecordingConsole();
  EXPECT_EQ(run({"--dry-run", "C:\\ruk"}), 0);
  EXPECT_EQ(console.printed.back(), "1 variable would change\n");
}

TEST_F(DriverTest, RefusesRootsThatWouldBreakPath) {
  const struct {
    std::string root;
    const char* message;
  } cases[] = {
      {"C:\\ruk;D:\\evil",
       "Error: the root directory must not contain \";\", which separates "
       "the entries of PATH. No changes to registry was made.\n"},
      {";",
       "Error: the root directory must not contain \";\", which separates the entries of "
       "PATH. No changes to registry was made.\n"},
      {"C:\\" + std::string(482, 'r'),
       "Error: the root directory is 485 characters long; at most "
       "484 are supported. No changes to registry was made.\n"},
      // What "C:\Program Files\ruk\" gives: the last backslash escapes the quote.
      {"C:\\Program Files\\ruk\"",
       "Error: the root directory C:\\Program Files\\ruk\" contains a quotation mark, which no "
       "Windows path holds: a backslash right before a closing quote makes the quote part of the "
       "argument. Type the root as \"C:\\Program Files\\ruk\" or as \"C:\\Program "
       "Files\\ruk\\\\\". No changes to registry was made.\n"},
      {"\"C:\\ruk",
       "Error: the root directory \"C:\\ruk contains a quotation mark, which no Windows path "
       "holds: a backslash right before a closing quote makes the quote part of the argument. Type "
       "the root as \"C:\\Program Files\\ruk\" or as \"C:\\Program Files\\ruk\\\\\". No "
       "changes to registry was made.\n"},
  };
  for (const auto& c : cases) {
    reset();
    EXPECT_EQ(run({c.root}), 1) << c.root;
    EXPECT_EQ(console.errors, Texts{c.message});
    EXPECT_TRUE(console.printed.empty());
    EXPECT_EQ(platform.calls, Texts{"version"}) << "registry touched";
  }
}

TEST_F(DriverTest, CountsRootLengthInWindowsCharacters) {
  // 481 Polish letters of two UTF-8 bytes each: 484 characters, 965 bytes.
  std::u16string wide = u"C:\\" + std::u16string(481, u'\u0141');
  EXPECT_EQ(run({toUtf8(wide)}), 0);
  EXPECT_EQ(platform.get("RUKTMPDIR")->text, toUtf8(wide + u"\\tmp"));
}

TEST_F(DriverTest, KeepsNonAsciiRoot) {
  const std::string root = toUtf8(u"D:\\\u0141\u00f3d\u017a\\ruk");
  EXPECT_EQ(run({root}), 0);
  EXPECT_EQ(platform.get("C_INCLUDE_PATH")->text, root + "\\include");
  EXPECT_EQ(console.printed, completion(root));
}

TEST_F(DriverTest, FailuresAreReportedInsteadOfCompletion) {
  const struct {
    const char* call;
    int nth;  // 0: every time
    SystemError error;
    bool written;  // something could still be written
    const char* message;
  } cases[] = {
      {"lock", 0, 5, false,
       "Error: cannot take the lock that keeps runs of Tandrivo apart: system error 5. "
       "No changes to registry was made.\n"},
      {"open", 0, 2, false,
       "Error: cannot open registry key HKEY_CURRENT_USER\\Environment: system error 2\n"},
      {"write-key Records\\0000000001", 0, 5, false,
       "Error: cannot store the record of this run in "
       "HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000001: system error 5. No changes "
       "to registry was made.\n"},
      {"write-key ", 0, 5, false,
       "Error: cannot store the record of this run in HKEY_CURRENT_USER\\Software\\Tandrivo: "
       "system error 5. No changes to registry was made.\n"},
      {"flush", 1, 1021, false,
       "Error: cannot store the record of this run in "
       "HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000001: system error 1021. No "
       "changes to registry was made.\n"},
      {"write GCC_EXEC_PREFIX", 0, 5, true,
       "Error: cannot set environment variable GCC_EXEC_PREFIX: system error 5\n"},
      {"flush", 2, 1021, true,
       "Error: cannot write registry hive HKEY_CURRENT_USER to disk: system error 1021\n"},
  };
  for (const auto& c : cases) {
    reset();
    platform.fail(c.call, c.error, c.nth);
    EXPECT_EQ(run({"C:\\ruk"}), 1) << c.call;
    EXPECT_TRUE(console.printed.empty()) << c.call;
    EXPECT_EQ(console.errors, Texts{c.message}) << c.call;
    EXPECT_EQ(!platform.writes.empty(), c.written) << c.call;
  }
}

TEST_F(DriverTest, WaitsForAnotherRunThenGivesUp) {
  platform.lockBusy = true;
  EXPECT_EQ(run({"C:\\ruk"}), 1);
  EXPECT_TRUE(console.printed.empty());
  EXPECT_EQ(console.errors,
            Texts{"Error: another run of Tandrivo is still changing the environment; waited 30 "
                  "seconds for it to finish. No changes to registry was made.\n"});
  EXPECT_TRUE(platform.writes.empty());
}

TEST_F(DriverTest, ReportsListsThatWouldLoseData) {
  const struct {
    ValueType type;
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
    EXPECT_EQ(console.errors, Texts{c.message});
    EXPECT_EQ(platform.get("RUKTMPDIR")->text, "C:\\ruk\\tmp") << "the run stopped";
  }
}

}  // namespace
}  // namespace tandrivo
