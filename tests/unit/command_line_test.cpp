/*
 * Pins down what the program does with its arguments before it looks at the environment: help,
 * version, usage, refusals of options and roots, and the spelling of each option in the errors.
 * The table tests feed command lines through the whole program and require that the version query
 * was the only platform call, which shows that the arguments alone decided. One test compares full
 * runs of the / and the -- forms, and one calls parseCommandLine directly. The help, usage and
 * refusal texts are taken from the expected namespace.
 */
#include "frontend/command_line.h"

#include <gtest/gtest.h>

#include "expected_texts.h"
#include "fixtures.h"

namespace tandrivo {
namespace {

const Texts kRefusal = expected::lines(expected::kRefusal, "\n");
// Taken from the same kHelp as the full help text, with kUsageLines as its line count, so the two
// expectations have one source.
const Texts kUsage = expected::lines(expected::kHelp, "\n", expected::kUsageLines);
const Texts kHelp = expected::lines(expected::kHelp, "\n");

// Whatever it is asked, off NT the program refuses, and says that it did
// not do its job by its status.
TEST_F(DriverTest, RefusesOffNtBeforeLookingAtArguments) {
  for (const Texts& args : {Texts{}, Texts{""}, Texts{"C:\\ruk"}, Texts{"/?"}, Texts{"--version"},
                            Texts{"--bogus"}, Texts{"--list"}}) {
    reset();
    // Set after reset(), which gives each row a fresh platform. The rows include /? and --version,
    // which on NT win over the other arguments and here still get the refusal.
    platform.nt = false;
    EXPECT_EQ(run(args), 1);
    EXPECT_EQ(console.printed, kRefusal);
    EXPECT_TRUE(console.errors.empty());
    EXPECT_EQ(platform.calls, Texts{"version"});
  }
}

TEST_F(DriverTest, FailedVersionQueryCountsAsNotNt) {
  // The query fails instead of answering no; the program treats both alike and does not go on to
  // the registry.
  platform.fail("version", 87);
  EXPECT_EQ(run({"C:\\ruk"}), 1);
  EXPECT_EQ(console.printed, kRefusal);
  EXPECT_EQ(platform.calls, Texts{"version"});
}

// Every command line that is decided before anything is read: what it
// prints, to which stream, and its status. Nothing is read or written.
TEST_F(DriverTest, DecidesFromTheArgumentsAlone) {
  const std::string version = std::string("Tandrivo ") + TANDRIVO_VERSION + "\n";
  const std::string noChanges = " No changes to registry was made.\n";
  const auto unknown = [](const std::string& option) {
    return expected::unknownOption(option, "\n");
  };
  // An unknown option that begins with / may have been meant as a path, so its error also offers
  // the text with every / turned into \: /ruk/bin gives \ruk\bin.
  const auto unknownSlash = [](const std::string& option, const std::string& root) {
    return expected::unknownOption(option, root, "\n");
  };
  // Used where the argument differs from a known option only in letter case, in its leading dashes
  // or in a missing inner dash, as --DRY-RUN, -undo and /dryrun do. -H and -v get the plain error
  // without such a hint.
  const auto meant = [&](const std::string& option, const std::string& named) {
    return "Error: unknown option " + option + "; did you mean " + named +
           "? tandrivo /? lists the options." + noChanges;
  };
  const std::string dashes =
      "Error: -- goes only with --shell, which runs the program after it: tandrivo --shell "
      "C:\\ruk -- PROGRAM ARGUMENTS..." +
      noChanges;
  // The rows show an order of precedence: help beats the version, the version beats unknown
  // options, conflicts and extra roots, and an empty root gives the usage text even beside a
  // second root. A -- ends this: /? after it is no longer help. Of several unknown options the
  // first typed is named. A conflict names its two options in a fixed order but as typed, so
  // --undo /LIST is reported as /LIST and --undo.
  const struct {
    Texts args;
    int status;
    Texts printed;
    std::string error;  // the one line on standard error, if any
  } cases[] = {
      // Help, in every form, wins over everything before any "--".
      {{"/?"}, 0, kHelp, ""},
      {{"-?"}, 0, kHelp, ""},
      {{"-h"}, 0, kHelp, ""},
      {{"--help"}, 0, kHelp, ""},
      {{"/h"}, 0, kHelp, ""},
      {{"/H"}, 0, kHelp, ""},
      {{"/help"}, 0, kHelp, ""},
      {{"/HeLp"}, 0, kHelp, ""},
      {{"C:\\ruk", "/?"}, 0, kHelp, ""},
      {{"--bogus", "--dry-run", "-h"}, 0, kHelp, ""},
      {{"--version", "/?"}, 0, kHelp, ""},
      {{"--list", "--undo", "C:\\a", "D:\\b", "--help", "--"}, 0, kHelp, ""},
      // Then the version.
      {{"--version"}, 0, {version}, ""},
      {{"/version"}, 0, {version}, ""},
      {{"/VERSION"}, 0, {version}, ""},
      {{"C:\\ruk", "--version", "--bogus", "D:\\x", "--list", "--undo"}, 0, {version}, ""},
      // No root, or an empty one: the usage text, and a status that says so.
      {{}, 1, kUsage, ""},
      {{""}, 1, kUsage, ""},
      {{"", "C:\\ruk"}, 1, kUsage, ""},
      {{"C:\\ruk", ""}, 1, kUsage, ""},
      {{"--dry-run"}, 1, kUsage, ""},
      {{"/DRY-RUN", ""}, 1, kUsage, ""},
      {{"--notify"}, 1, kUsage, ""},
      // Unknown options, named as typed: the dash forms are matched exactly.
      {{"--undo-all"}, 1, {}, unknown("--undo-all")},
      {{"C:\\ruk", "--force"}, 1, {}, unknown("--force")},
      {{"--DRY-RUN", "C:\\ruk"}, 1, {}, meant("--DRY-RUN", "--dry-run")},
      {{"-dry-run", "C:\\ruk"}, 1, {}, meant("-dry-run", "--dry-run")},
      {{"-undo"}, 1, {}, meant("-undo", "--undo")},
      {{"-H"}, 1, {}, unknown("-H")},
      {{"-v"}, 1, {}, unknown("-v")},
      {{"-"}, 1, {}, unknown("-")},
      {{"--dry-run", "--one", "C:\\ruk", "--two"}, 1, {}, unknown("--one")},
      {{"/x", "C:\\ruk"}, 1, {}, unknownSlash("/x", "\\x")},
      {{"/dryrun", "C:\\ruk"}, 1, {}, meant("/dryrun", "/dry-run")},
      {{"/ruk/bin"}, 1, {}, unknownSlash("/ruk/bin", "\\ruk\\bin")},
      {{"//server/share"}, 1, {}, unknownSlash("//server/share", "\\\\server\\share")},
      {{"/"}, 1, {}, unknownSlash("/", "\\")},
      // "--" ends the options, for --shell alone.
      {{"--", "C:\\ruk"}, 1, {}, dashes},
      {{"C:\\ruk", "--"}, 1, {}, dashes},
      {{"C:\\ruk", "--", "/?"}, 1, {}, dashes},
      {{"C:\\ruk", "--", "--bogus", "D:\\x"}, 1, {}, dashes},
      // Options that cannot go together.
      {{"--list", "--dry-run"},
       1,
       {},
       "Error: --list and --dry-run cannot go together; tandrivo /? lists the options." +
           noChanges},
      {{"--undo", "/LIST", "C:\\ruk"},
       1,
       {},
       "Error: /LIST and --undo cannot go together; tandrivo /? lists the options." + noChanges},
      {{"--check", "--notify", "C:\\ruk"},
       1,
       {},
       "Error: --check and --notify cannot go together: a check changes nothing, so there is "
       "nothing to tell running programs." +
           noChanges},
      {{"/LIST", "--check"},
       1,
       {},
       "Error: /LIST and --check cannot go together; tandrivo /? lists the options." + noChanges},
      {{"--notify", "--list"},
       1,
       {},
       "Error: --list and --notify cannot go together; tandrivo /? lists the options." + noChanges},
      // One root directory, and only one.
      {{"C:\\Program", "Files\\ruk"},
       1,
       {},
       "Error: 2 root directories were given, where one is expected: C:\\Program and Files\\ruk. "
       "A root with blanks in it is typed in quotation marks: tandrivo \"C:\\Program "
       "Files\\ruk\"." +
           noChanges},
      {{"/Dry-Run", "C:\\Program", "Files", "(x86)\\ruk\\", "--notify"},
       1,
       {},
       "Error: 3 root directories were given, where one is expected: C:\\Program, Files and "
       "(x86)\\ruk\\. A root with blanks in it is typed in quotation marks: tandrivo /Dry-Run "
       "\"C:\\Program Files (x86)\\ruk\" --notify." +
           noChanges},
      {{"--undo", "C:\\a", "D:\\b"},
       1,
       {},
       "Error: 2 root directories were given, where one is expected: C:\\a and D:\\b. A root "
       "with blanks in it is typed in quotation marks: tandrivo --undo \"C:\\a D:\\b\"." +
           noChanges},
      // An empty root given to --undo or --list is a mistake, not "all of them".
      {{"--undo", ""},
       1,
       {},
       "Error: the root directory given to --undo is empty; without a root, --undo takes back "
       "the latest run." +
           noChanges},
      {{"", "/Undo", "C:\\ruk"},
       1,
       {},
       "Error: the root directory given to /Undo is empty; without a root, /Undo takes back the "
       "latest run." +
           noChanges},
      {{"/list", ""},
       1,
       {},
       "Error: the root directory given to /list is empty; without a root, /list shows every kept "
       "record." +
           noChanges},
  };
  for (const auto& c : cases) {
    std::string row;
    // Brackets make an empty argument visible in a failure message, as [].
    for (const std::string& arg : c.args) row += " [" + arg + "]";
    reset();
    EXPECT_EQ(run(c.args), c.status) << row;
    EXPECT_EQ(console.printed, c.printed) << row;
    // An empty error in the row stands for an empty standard error, not for an empty line on it.
    EXPECT_EQ(console.errors, c.error.empty() ? Texts{} : Texts{c.error}) << row;
    EXPECT_EQ(platform.calls, Texts{"version"}) << row << ": registry touched";
  }
}

// --first and --switch go with a run, --machine, --notify, --dry-run, --check
// and each other; with anything else they are refused as every conflict is,
// status 1 (125 for --shell's), nothing read.
TEST_F(DriverTest, RefusesFirstAndSwitchWithWhatTheyCannotGoWith) {
  // The three builders differ in their last sentence, which names what did not happen: no change,
  // nothing printed, nothing started.
  const auto together = [](const std::string& first, const std::string& second) {
    return "Error: " + first + " and " + second +
           " cannot go together; tandrivo /? lists the options. No changes to registry was made.\n";
  };
  const auto print = [](const std::string& other) {
    return "Error: --print and " + other +
           " cannot go together; tandrivo /? lists the options. Nothing was printed.\n";
  };
  const auto shell = [](const std::string& other) {
    return "Error: --shell cannot go together with " + other +
           ": it writes nothing and only starts a program. Nothing was started.\n";
  };
  // Two rows are about something other than a conflict of --switch. It goes with both --check and
  // --notify, so what is left to refuse is that pair; and --all is refused because --undo is
  // absent.
  const struct {
    Texts args;
    int status;
    std::string error;
  } cases[] = {
      {{"--undo", "--first", "C:\\ruk"}, 1, together("--undo", "--first")},
      {{"--first", "--undo"}, 1, together("--undo", "--first")},
      {{"--undo", "--all", "--first"}, 1, together("--undo", "--first")},
      {{"--switch", "/UNDO", "C:\\ruk"}, 1, together("/UNDO", "--switch")},
      {{"--list", "--first"}, 1, together("--list", "--first")},
      {{"/Switch", "--list", "C:\\ruk"}, 1, together("--list", "/Switch")},
      {{"--print", "cmd", "C:\\ruk", "--first"}, 1, print("--first")},
      {{"--switch", "--print", "cmd", "C:\\ruk"}, 1, print("--switch")},
      {{"--shell", "C:\\ruk", "--first"}, 125, shell("--first")},
      {{"--switch", "--shell", "C:\\ruk"}, 125, shell("--switch")},
      {{"--switch", "--all", "C:\\ruk"},
       1,
       "Error: --all goes only with --undo: tandrivo --undo --all takes back every kept run. No "
       "changes to registry was made.\n"},
      {{"--check", "--switch", "--notify", "C:\\ruk"},
       1,
       "Error: --check and --notify cannot go together: a check changes nothing, so there is "
       "nothing to tell running programs. No changes to registry was made.\n"},
  };
  for (const auto& c : cases) {
    std::string row;
    for (const std::string& arg : c.args) row += " [" + arg + "]";
    reset();
    EXPECT_EQ(run(c.args), c.status) << row;
    EXPECT_EQ(console.errors, Texts{c.error}) << row;
    EXPECT_EQ(console.printed, Texts{}) << row;
    EXPECT_EQ(platform.calls, Texts{"version"}) << row << ": registry touched";
  }
  // Without a root, as a run: the usage text.
  for (const Texts& args : {Texts{"--first"}, Texts{"--switch"}, Texts{"--switch", ""},
                            Texts{"--machine", "--first", "--switch"}}) {
    // Each of these combinations is allowed, so the missing or empty root is all that is left to
    // complain of.
    reset();
    EXPECT_EQ(run(args), 1) << args[0];
    EXPECT_EQ(console.printed, kUsage) << args[0];
  }
}

// An option typed twice, in two spellings, is named as it was typed first,
// and --print given two formats takes the first.
TEST_F(DriverTest, AnOptionTypedTwiceIsTakenAsTypedFirst) {
  const std::string noChanges = " No changes to registry was made.\n";
  // Each row ends in an error, because that is where the chosen spelling or value shows. bash
  // comes before cmd and is therefore the format that is judged and refused, although the later
  // one is valid.
  const struct {
    Texts args;
    std::string error;
  } cases[] = {
      {{"--list", "/dry-run", "--dry-run"},
       "Error: --list and /dry-run cannot go together; tandrivo /? lists the options." + noChanges},
      {{"/Undo", "--undo", ""},
       "Error: the root directory given to /Undo is empty; without a root, /Undo takes back the "
       "latest run." +
           noChanges},
      {{"/PRINT", "cmd", "--print", "cmd", "--machine", "C:\\ruk"},
       "Error: /PRINT and --machine cannot go together; tandrivo /? lists the options. Nothing "
       "was printed.\n"},
      {{"--print", "bash", "--print", "cmd", "C:\\ruk"},
       "Error: unknown format bash for --print; it is one of cmd, powershell, github or azure: "
       "tandrivo --print cmd C:\\ruk. Nothing was printed.\n"},
  };
  for (const auto& c : cases) {
    std::string row;
    for (const std::string& arg : c.args) row += " [" + arg + "]";
    reset();
    EXPECT_EQ(run(c.args), 1) << row;
    EXPECT_EQ(console.printed, Texts{}) << row;
    EXPECT_EQ(console.errors, Texts{c.error}) << row;
    EXPECT_EQ(platform.calls, Texts{"version"}) << row << ": registry touched";
  }
}

// The Windows forms do what the "--" forms do, in any letter case.
TEST_F(DriverTest, WindowsFormsActAsTheDashForms) {
  platform.now = "2026-12-18 09:30:00 UTC";
  const struct {
    Texts windows;
    Texts dashes;
  } cases[] = {
      {{"/dry-run", "C:\\ruk"}, {"--dry-run", "C:\\ruk"}},
      {{"C:\\ruk", "/DRY-RUN"}, {"C:\\ruk", "--dry-run"}},
      {{"/Notify", "C:\\ruk"}, {"--notify", "C:\\ruk"}},
      {{"/UNDO"}, {"--undo"}},
      {{"/undo", "/dry-run", "C:\\ruk"}, {"--undo", "--dry-run", "C:\\ruk"}},
      {{"/List"}, {"--list"}},
  };
  for (const auto& c : cases) {
    const std::string row = c.windows[0];
    // Index 0 holds the results of the / form, index 1 those of the -- form.
    Texts printed[2], errors[2], calls[2];
    MemoryPlatform::Values values[2];
    for (int form = 0; form < 2; ++form) {
      reset();
      // Both forms start from the same state: LIBRARY_PATH held something before the run, and
      // RUKTMPDIR is changed after it. A new run thus has one value to change, and an undo has
      // both a value to restore and one it must leave.
      platform.set("LIBRARY_PATH", ValueType::String, "D:\\old");
      ASSERT_EQ(run({"C:\\ruk"}), 0);  // something to undo and list
      platform.set("RUKTMPDIR", ValueType::String, "D:\\tmp");
      // The console and the calls are emptied after the setup, so only the run under comparison is
      // collected.
      console = RecordingConsole();
      platform.calls.clear();
      // The status is not compared, only what the run said, called and stored.
      run(form == 0 ? c.windows : c.dashes);
      printed[form] = console.printed;
      errors[form] = console.errors;
      calls[form] = platform.calls;
      values[form] = platform.values();
    }
    // Guards the comparisons below: two forms that both printed nothing would agree without
    // proving anything.
    EXPECT_FALSE(printed[1].empty()) << row;
    EXPECT_EQ(printed[0], printed[1]) << row;
    EXPECT_EQ(errors[0], errors[1]) << row;
    EXPECT_EQ(calls[0], calls[1]) << row;
    EXPECT_EQ(values[0], values[1]) << row;
  }
}

// What follows "--" is kept whole for the option that runs a command, and
// nothing in it is an option or a root.
TEST(CommandLineTest, KeepsWhatFollowsTheEndOfOptions) {
  // The first element is the program's own name and is no root. Up to -- the words are sorted into
  // options and roots; after it even --undo and a second -- are kept as plain words of the
  // command.
  const CommandLine line =
      parseCommandLine({"tandrivo.exe", "/dry-run", "C:\\ruk", "--", "cmd", "/c", "--undo", "--"});
  EXPECT_EQ(line.roots, Texts{"C:\\ruk"});
  EXPECT_TRUE(line.has(Option::DryRun));
  EXPECT_FALSE(line.has(Option::Undo));
  ASSERT_TRUE(line.command.has_value());
  EXPECT_EQ(*line.command, (Texts{"cmd", "/c", "--undo", "--"}));
  // A -- with nothing after it gives a command that is present but empty, which differs from no --
  // at all, where command has no value.
  EXPECT_EQ(parseCommandLine({"tandrivo.exe", "C:\\ruk", "--"}).command, Texts{});
  EXPECT_FALSE(parseCommandLine({"tandrivo.exe", "C:\\ruk"}).command.has_value());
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
       "argument. Type the root without a trailing backslash, as \"C:\\Program Files\\ruk\". No "
       "changes to registry was made.\n"},
      {"C:\\ruk\\\"",
       "Error: the root directory C:\\ruk\\\" contains a quotation mark, which no Windows path "
       "holds: a backslash right before a closing quote makes the quote part of the argument. Type "
       "the root without a trailing backslash, as \"C:\\ruk\". No changes to registry was made.\n"},
      // "C:\" gives C:", and a drive's own root needs no quotation marks.
      {"C:\"",
       "Error: the root directory C:\" contains a quotation mark, which no Windows path holds: a "
       "backslash right before a closing quote makes the quote part of the argument. Type the "
       "root without a trailing backslash, as C:\\. No changes to registry was made.\n"},
      {"\"C:\\ruk",
       "Error: the root directory \"C:\\ruk contains a quotation mark, which no Windows path "
       "holds: a backslash right before a closing quote makes the quote part of the argument. Type "
       "the root without a trailing backslash, as \"C:\\Program Files\\ruk\". No changes to "
       "registry was made.\n"},
  };
  for (const auto& c : cases) {
    reset();
    EXPECT_EQ(run({c.root}), 1) << c.root;
    EXPECT_EQ(console.errors, Texts{c.message});
    EXPECT_TRUE(console.printed.empty());
    EXPECT_EQ(platform.calls, Texts{"version"}) << "registry touched";
  }
}

}  // namespace
}  // namespace tandrivo
