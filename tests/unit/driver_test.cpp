/*
 * Tests whole runs of the program against an in-memory registry: the texts on both streams, the
 * status, the platform calls and the values left behind, for runs, dry runs, undos and lists.
 * Tests build on state: a run leaves a record, a later undo or list works from it, and values
 * changed in between show how changes made by hand are told apart. The console and the call list
 * are emptied by hand where the output of one run alone is wanted; platform.fail makes a named
 * call fail, and kSuccess takes that failure back.
 */
#include "frontend/driver.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures.h"
#include "frontend/command_line.h"
#include "frontend/messages.h"
#include "platform/text.h"

namespace tandrivo {
namespace {

const Texts kRefusal = {
    "Tandrivo is useful only for NT environment.\n",
    "No changes to registry was made.\n",
};
// The same three lines that open kHelp, so a change to one text has to be made in the other as
// well.
const Texts kUsage = {
    "This utility sets the system registry for ruk/mingw environment on NT.\n",
    "Usage:    Tandrivo <path_to_rukroot_dir>\n",
    "Example:  Tandrivo C:\\ruk\n",
};
// One element for each text the program prints, in order; the comparisons with console.printed are
// element by element, so joining or splitting two lines here breaks them.
const Texts kHelp = {
    "This utility sets the system registry for ruk/mingw environment on NT.\n",
    "Usage:    Tandrivo <path_to_rukroot_dir>\n",
    "Example:  Tandrivo C:\\ruk\n",
    "\n",
    "Options:\n",
    "  --dry-run           show what a run would change, one line a variable; change nothing\n",
    "  --check             exit 0 if nothing would change, 2 if something would, 1 on failure\n",
    "  --notify            tell running programs, Explorer first, that the environment changed\n",
    "  --undo [ROOT]       take back the latest run, or every run for ROOT\n",
    "  --undo --all        take back every kept run, as an uninstaller of tandrivo does\n",
    "  --list [ROOT]       show the kept records of runs, newest first, or those for ROOT\n",
    "  --machine           work on the machine environment, for every user, not on yours\n",
    "  --shell ROOT [-- PROGRAM ARGUMENTS...]\n",
    "                      run the interpreter or PROGRAM in ROOT's environment; write nothing\n",
    "  --print FORMAT ROOT\n",
    "                      print ROOT's environment for cmd, powershell, github or azure\n",
    "  --version           show the program's version\n",
    "  /?, -?, -h, --help  show this text\n",
    // One line, split to fit: the two literals are one on purpose.
    // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
    "Each option can be typed with / for -- or -, and after / in any letter case: /dry-run, "
    "/UNDO, /h.\n",
};
// Stands in place of the completion text when a run finds every variable as it would write it.
const Texts kUnchanged = {
    "The user environment already holds the ruk root directory: C:\\ruk\n",
    "Nothing was changed.\n",
};
// The first element covers two lines and a blank one, because it is printed as one text. The other
// three are the restart notice, which does not depend on root; undo tests call completion("") and
// skip the first element to get just that notice.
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
using DriverTest = ProgramTest;

TEST_F(DriverTest, CompletesWithTheRootAsTyped) {
  // The last root looks like a format string and must come out unchanged in the text and in the
  // values.
  for (const std::string root : {"C:\\ruk", "C:\\ruk\\", "ruk", "C:\\100%s\\%d%n"}) {
    reset();
    // Both folders exist, which leaves out the warnings about missing ones; what remains is the
    // one warning for ruk and for C:\ruk\.
    platform.directories = {root, root + "\\bin"};
    EXPECT_EQ(run({root}), 0) << root;
    EXPECT_EQ(console.printed, completion(root)) << root;
    // Relative, or ending with a backslash.
    EXPECT_EQ(console.errors.size(), root == "ruk" || root == "C:\\ruk\\" ? 1u : 0u) << root;
    EXPECT_EQ(platform.get("RUKTMPDIR")->text, root + "\\tmp") << root;
  }
}

// Warnings go to standard error, before anything is written, and change
// nothing about the run.
TEST_F(DriverTest, WarnsOfRootsAndReplacedValues) {
  const struct {
    const char* root;
    // The folders that exist while the row runs. A missing root gives one warning and none about
    // its bin; an existing root without bin gets the one about bin.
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
      // A "/" is not read as "\\" by every program.
      {"d:/ruk",
       {"d:/ruk", "d:/ruk\\bin"},
       {"Warning: the root directory d:/ruk holds /, which not every Windows program reads as \\; "
        "d:\\ruk is probably what was meant. The values are written as typed.\n"}},
      {"C:\\ruk/",
       {"C:\\ruk/", "C:\\ruk/\\bin"},
       {"Warning: the root directory C:\\ruk/ holds /, which not every Windows program reads as "
        "\\; C:\\ruk is probably what was meant. The values are written as typed.\n"}},
      {"C:/ruk\\",
       {"C:/ruk\\", "C:/ruk\\\\bin"},
       {"Warning: the root directory C:/ruk\\ ends with a backslash, so every value has a "
        "doubled one (LIBRARY_PATH is C:/ruk\\\\lib); C:\\ruk is probably what was meant. The "
        "values are written as typed.\n",
        "Warning: the root directory C:/ruk\\ holds /, which not every Windows program reads as "
        "\\; C:\\ruk is probably what was meant. The values are written as typed.\n"}},
      {"C:/",
       {"C:/", "C:/\\bin"},
       {"Warning: the root directory C:/ holds /, which not every Windows program reads as \\; "
        "C:\\ is probably what was meant. The values are written as typed.\n"}},
      {"C:\\100%USERPROFILE%", {"C:\\100%USERPROFILE%", "C:\\100%USERPROFILE%\\bin"}, {}},
      // A trailing backslash doubles the one every value's suffix starts with.
      {"C:\\ruk\\",
       {"C:\\ruk\\", "C:\\ruk\\\\bin"},
       {"Warning: the root directory C:\\ruk\\ ends with a backslash, so every value has a "
        "doubled one (LIBRARY_PATH is C:\\ruk\\\\lib); C:\\ruk is probably what was meant. The "
        "values are written as typed.\n"}},
      {"D:\\Program Files\\ruk\\\\",
       {"D:\\Program Files\\ruk\\\\", "D:\\Program Files\\ruk\\\\\\bin"},
       {"Warning: the root directory D:\\Program Files\\ruk\\\\ ends with a backslash, so every "
        "value has a doubled one (LIBRARY_PATH is D:\\Program Files\\ruk\\\\\\lib); D:\\Program "
        "Files\\ruk is probably what was meant. The values are written as typed.\n"}},
      {"\\\\server\\share\\",
       {},
       {"Warning: the root directory \\\\server\\share\\ ends with a backslash, so every value "
        "has a doubled one (LIBRARY_PATH is \\\\server\\share\\\\lib); \\\\server\\share is "
        "probably what was meant. The values are written as typed.\n"}},
      // A drive's own root cannot be typed otherwise.
      {"C:\\", {"C:\\", "C:\\\\bin"}, {}},
      {"C:\\\\",
       {"C:\\\\", "C:\\\\\\bin"},
       {"Warning: the root directory C:\\\\ ends with a backslash, so every value has a doubled "
        "one (LIBRARY_PATH is C:\\\\\\lib); C:\\ is probably what was meant. The values are "
        "written as typed.\n"}},
  };
  for (const auto& c : cases) {
    reset();
    platform.directories = c.directories;
    EXPECT_EQ(run({c.root}), 0) << c.root;
    EXPECT_EQ(console.errors, c.warnings) << c.root;
    EXPECT_EQ(console.printed, completion(c.root)) << c.root;
    EXPECT_EQ(platform.get("LIBRARY_PATH")->text, c.root + std::string("\\lib")) << c.root;
  }

  // Values replaced: text other than what the run writes, or a value that is
  // not text, named in the set table's order.
  reset();
  platform.set("RUKTMPDIR", ValueType::ExpandString, "%TEMP%");
  platform.set("LIBRARY_PATH", ValueType::String, "D:\\lib");
  platform.set("BISON_HAIRY", ValueType::String, "");                      // nothing to lose
  platform.set("RUKLIBDIR", ValueType::ExpandString, "C:\\ruk\\lib");      // the same text
  platform.set("C_INCLUDE_PATH", ValueType::Dword, std::string(4, '\0'));  // not text
  platform.set("GCC_EXEC_PREFIX", ValueType::Binary, "");                  // not text, empty
  platform.set("PATH", ValueType::String, "D:\\bin");                      // extended, not replaced
  // Four of the seven values are named: the empty BISON_HAIRY, the RUKLIBDIR that already has the
  // run's text in another type, and PATH are left out. The order is the set table's, not the order
  // of the set() calls above.
  const Texts replaced = {
      "Warning: C_INCLUDE_PATH, LIBRARY_PATH, GCC_EXEC_PREFIX and RUKTMPDIR held other values, "
      "which this run replaces; tandrivo --undo gives them back.\n"};
  // The dry run goes first because it leaves the values alone; after the real run nothing would be
  // left to replace.
  for (const char* option : {"--dry-run", "--notify"}) {
    console = RecordingConsole();
    run({"C:\\ruk", option});
    EXPECT_EQ(console.errors, replaced) << option;
  }
  // The last call is the broadcast, so the lock is given back before it, and waiting for slow
  // programs does not hold up another run.
  EXPECT_EQ(platform.calls[platform.calls.size() - 2], "unlock");
  // A run that cannot keep its record replaces nothing, and says only that.
  console = RecordingConsole();
  platform.set("BISON_SIMPLE", ValueType::String, "D:\\share\\bison.simple");
  // The --notify run above stored record 1, so this run's record is 2. With its key failing, the
  // run stops before it replaces BISON_SIMPLE, and the warning about replacing must not appear.
  platform.fail("write-key Records\\0000000002", 5);
  EXPECT_EQ(run({"C:\\ruk"}), 1);
  ASSERT_EQ(console.errors.size(), 1u);
  EXPECT_EQ(console.errors[0].rfind("Error: cannot store the record", 0), 0u);
  // Takes the failure back, so that the next run can store record 2.
  platform.fail("write-key Records\\0000000002", kSuccess);
  // Once replaced, nothing more is.
  console = RecordingConsole();
  platform.set("BISON_SIMPLE", ValueType::String, "D:\\share\\bison.simple");
  run({"C:\\ruk"});
  EXPECT_EQ(console.errors, Texts{"Warning: BISON_SIMPLE held another value, which this run "
                                  "replaces; tandrivo --undo gives it back.\n"});
}

// Whatever it is asked, off NT the program refuses, and says that it did
// not do its job by its status.
TEST_F(DriverTest, RefusesOffNtBeforeLookingAtArguments) {
  for (const Texts& args : {Texts{}, Texts{""}, Texts{"C:\\ruk"}, Texts{"/?"}, Texts{"--version"},
                            Texts{"--bogus"}, Texts{"--list"}}) {
    reset();
    // Must come after reset(), which brings back a platform that is NT.
    platform.nt = false;
    EXPECT_EQ(run(args), 1);
    EXPECT_EQ(console.printed, kRefusal);
    EXPECT_TRUE(console.errors.empty());
    // One version query and nothing more: neither the lock nor the registry is reached, even for
    // --list.
    EXPECT_EQ(platform.calls, Texts{"version"});
  }
}

TEST_F(DriverTest, FailedVersionQueryCountsAsNotNt) {
  // A version query that fails gives the same refusal as one that answers no.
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
  const auto unknown = [&](const std::string& option) {
    return "Error: unknown option " + option + "; tandrivo /? lists the options." + noChanges;
  };
  // Offers a second reading of the argument as a path: root is the argument with each / turned
  // into \, as //server/share into \\server\share.
  const auto unknownSlash = [&](const std::string& option, const std::string& root) {
    return "Error: unknown option " + option +
           "; tandrivo /? lists the options. A root directory that begins with / can be typed "
           "with \\ instead: " +
           root + "." + noChanges;
  };
  // For arguments close to a known option; the hint keeps the typed style, so /dryrun is answered
  // with /dry-run and -undo with --undo.
  const auto meant = [&](const std::string& option, const std::string& named) {
    return "Error: unknown option " + option + "; did you mean " + named +
           "? tandrivo /? lists the options." + noChanges;
  };
  const std::string dashes =
      "Error: -- goes only with --shell, which runs the program after it: tandrivo --shell "
      "C:\\ruk -- PROGRAM ARGUMENTS..." +
      noChanges;
  // Rows are grouped by the rule that decides, and several show one rule beating another: --help
  // among conflicting options and two roots still prints the help; --version passes over the
  // unknown --bogus; an empty root beside C:\ruk gives the usage text, not the error about two
  // roots. With --undo or --list the same empty root is an error instead, since there a missing
  // root has a meaning of its own: the latest run, or every record.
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
    // An empty argument shows as [] in the label, which tells {""} from {}.
    for (const std::string& arg : c.args) row += " [" + arg + "]";
    reset();
    EXPECT_EQ(run(c.args), c.status) << row;
    EXPECT_EQ(console.printed, c.printed) << row;
    // Rows without an error text require that nothing went to standard error.
    EXPECT_EQ(console.errors, c.error.empty() ? Texts{} : Texts{c.error}) << row;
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
  // Each row is carried out twice from the same rebuilt state, once in each form, and the two
  // results are compared with each other and not with fixed texts.
  for (const auto& c : cases) {
    const std::string row = c.windows[0];
    Texts printed[2], errors[2], calls[2];
    MemoryPlatform::Values values[2];
    for (int form = 0; form < 2; ++form) {
      reset();
      platform.set("LIBRARY_PATH", ValueType::String, "D:\\old");
      ASSERT_EQ(run({"C:\\ruk"}), 0);  // something to undo and list
      // Changed after the run, so a new run has a value to write, and an undo meets one that is no
      // longer what the run set.
      platform.set("RUKTMPDIR", ValueType::String, "D:\\tmp");
      console = RecordingConsole();
      platform.calls.clear();
      // The status is left aside; the comparison is of texts, calls and values.
      run(form == 0 ? c.windows : c.dashes);
      printed[form] = console.printed;
      errors[form] = console.errors;
      calls[form] = platform.calls;
      values[form] = platform.values();
    }
    // Without this, two forms that both print nothing would count as equal.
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
  // Parses without running: the leading tandrivo.exe is passed over, /dry-run before -- is an
  // option, and --undo after it is not.
  const CommandLine line =
      parseCommandLine({"tandrivo.exe", "/dry-run", "C:\\ruk", "--", "cmd", "/c", "--undo", "--"});
  EXPECT_EQ(line.roots, Texts{"C:\\ruk"});
  EXPECT_TRUE(line.has(Option::DryRun));
  EXPECT_FALSE(line.has(Option::Undo));
  ASSERT_TRUE(line.command.has_value());
  EXPECT_EQ(*line.command, (Texts{"cmd", "/c", "--undo", "--"}));
  // Comparing the optional with Texts{} fails if command has no value, so this line shows that a
  // bare -- gives an empty command rather than none.
  EXPECT_EQ(parseCommandLine({"tandrivo.exe", "C:\\ruk", "--"}).command, Texts{});
  EXPECT_FALSE(parseCommandLine({"tandrivo.exe", "C:\\ruk"}).command.has_value());
}

// Before and after for every variable, the count last, and nothing written,
// wherever the option stands.
TEST_F(DriverTest, DryRunShowsEveryVariableAndWritesNothing) {
  for (const Texts& args : {Texts{"--dry-run", "C:\\ruk"}, Texts{"C:\\ruk", "--dry-run"}}) {
    reset();
    // The start covers the ways a value can look in its line: expandable text, text already right,
    // a value that is no text, and an empty one, shown as (empty) and so distinct from (not set).
    platform.set("PATH", ValueType::ExpandString, "%USERPROFILE%\\bin");
    platform.set("LIBRARY_PATH", ValueType::String, "C:\\ruk\\lib");
    platform.set("RUKTMPDIR", ValueType::ExpandString, "%TEMP%");
    // The length 4 is needed: without it the string would end at the first zero byte.
    platform.set("BISON_HAIRY", ValueType::Dword, std::string("\x01\0\0\0", 4));
    platform.set("RUKLIBDIR", ValueType::String, "");
    const MemoryPlatform::Values before = platform.values();
    EXPECT_EQ(run(args), 0);
    // Ten variables in table order and the count. LIBRARY_PATH already has its text, so 9 of the
    // 10 would change. PATH keeps the type it had, while RUKTMPDIR goes from REG_EXPAND_SZ to
    // plain text, which has no type after it.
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
    // The empty RUKLIBDIR is replaced without a warning, since no text is lost.
    EXPECT_EQ(console.errors,
              Texts{"Warning: BISON_HAIRY and RUKTMPDIR held other values, which this run "
                    "replaces; tandrivo --undo gives them back.\n"});
    EXPECT_TRUE(platform.writes.empty());
    EXPECT_EQ(platform.values(), before);
  }
}

TEST_F(DriverTest, UndoSaysWhatItGaveBack) {
  platform.set("PATH", ValueType::ExpandString, "%USERPROFILE%\\bin");
  platform.set("LIBRARY_PATH", ValueType::String, "D:\\old\\lib");
  platform.set("RUKTMPDIR", ValueType::ExpandString, "%TEMP%");
  // Already the text the run would write, so the run does not change it and the undo's lines below
  // do not mention it.
  platform.set("RUKLIBDIR", ValueType::String, "C:\\ruk\\lib");
  // Set before the run, because the record keeps this time and the undo's sentences quote it.
  platform.now = "2026-12-18 09:30:00 UTC";
  ASSERT_EQ(run({"C:\\ruk"}), 0);
  // A change made after the run; the undo must keep it, say so on both streams and end with status
  // 1.
  platform.set("BISON_HAIRY", ValueType::String, "E:\\mine");
  // Variables that were not set before the run are deleted; the others get back their old text and
  // type. Nine lines, of which BISON_HAIRY's says it is left, give the 8 in the dry run's count.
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

  // The dry run comes first: it leaves the record and the values in place for the real undo that
  // follows, and shows the same lines.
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
  // The real undo has no heading and no count; after the lines come the closing sentence and then
  // the restart notice.
  Texts done = lines;
  done.push_back(
      "The run of 2026-12-18 09:30:00 UTC for the ruk root directory C:\\ruk is taken back.\n\n");
  const Texts restart = completion("");
  done.insert(done.end(), restart.begin() + 1, restart.end());
  EXPECT_EQ(console.printed, done);
  EXPECT_EQ(console.errors, changedSince);

  // The record went with the undo although BISON_HAIRY was left alone, so a second undo finds
  // nothing and succeeds.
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
  // A dry run adds its count even when there is nothing to undo.
  EXPECT_EQ(console.printed, (Texts{"Nothing to undo.\n", "0 variables would change\n"}));
}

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
  // What is printed and said for each outcome of the broadcast. Only Delivered gives the text
  // without a restart; all three leave the status at 0, since the variables are written.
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
    // The second pass keeps the platform, so the environment is already set: the broadcast is sent
    // and its warning said again, but the printed text is the one for nothing changed.
    for (int second = 0; second < 2; ++second) {  // whether or not the run changed anything
      if (second == 0) reset();
      console = RecordingConsole();
      // The error number counts only for Failed; 1400 comes back in that row's warning.
      platform.broadcast = {c.outcome, c.outcome == Outcome::Failed ? 1400u : 0u};
      platform.calls.clear();
      EXPECT_EQ(run({"--notify", "C:\\ruk"}), 0);
      EXPECT_EQ(console.printed, second == 0 ? c.printed : kUnchanged);
      EXPECT_EQ(console.errors, c.errors);
      // Last of all, so programs that react to it read the finished environment.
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
  // One failed write is enough to keep the broadcast back.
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
  // Needed before end() - 2 below, which would be invalid on a shorter list. The lines for the
  // single variables come before those last two texts.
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
  // The calls were not cleared since the first undo, so the two broadcasts are one from each undo;
  // the run itself asked for none.
  EXPECT_EQ(std::count(platform.calls.begin(), platform.calls.end(), "broadcast"), 2);
}

// An empty root (an unset variable in an uninstall script) is not "any root":
// it is refused before anything is read, whatever is recorded.
TEST_F(DriverTest, UndoRefusesAnEmptyRoot) {
  // Leaves a record, so an empty root taken as "any root" would have something to undo, and the
  // comparisons at the end would show it.
  run({"C:\\ruk"});
  const auto values = platform.values();
  const auto keys = platform.keys;
  for (const Texts& args :
       {Texts{"--undo", ""}, Texts{"", "--undo"}, Texts{"--dry-run", "--undo", ""}}) {
    console = RecordingConsole();
    // The run above made calls of its own, which must not count.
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
  // The count starts with the run: flushes 1 and 2 belong to it, 3 and 4 to the undo, so the
  // fourth is the undo's last.
  platform.fail("flush", 5, 4);  // the run flushed twice, the undo's first went through
  console = RecordingConsole();
  EXPECT_EQ(run({"--undo"}), 1);
  ASSERT_FALSE(console.printed.empty());
  const Texts restart = completion("");
  // The closing sentence and the three texts of the restart notice.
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
    // The two roots alternate so that each run changes values and is recorded; the same root twice
    // in a row would find everything in place and write nothing.
    run({other});
  }
  console = RecordingConsole();
  EXPECT_EQ(run({"--undo", "C:\\ruk"}), 0);
  // Ten variable lines, the closing sentence and three texts of the restart notice: index 2 is
  // LIBRARY_PATH, 9 is PATH, 10 the sentence.
  ASSERT_EQ(console.printed.size(), 14u);
  EXPECT_EQ(console.printed[2],
            "LIBRARY_PATH: left as the later run for D:\\b set it, D:\\b\\lib\n");
  // Only the entry of C:\ruk leaves PATH; the entries of later runs keep their order.
  EXPECT_EQ(console.printed[9],
            "PATH: restored, C:\\ruk\\bin;D:\\a\\bin;D:\\b\\bin -> D:\\a\\bin;D:\\b\\bin\n");
  EXPECT_EQ(console.printed[10],
            "The earlier runs for the ruk root directory C:\\ruk are taken back.\n\n");
  EXPECT_EQ(console.errors, Texts{});
  EXPECT_EQ(platform.get("LIBRARY_PATH")->text, "D:\\b\\lib");
  console = RecordingConsole();
  // Taken back once, the root is gone from the records.
  EXPECT_EQ(run({"--undo", "C:\\ruk"}), 0);
  EXPECT_EQ(console.printed, Texts{"Nothing to undo for C:\\ruk.\n"});
}

// A root that a run would refuse is refused by --undo too, before any reading.
TEST_F(DriverTest, UndoRefusesRootsARunWould) {
  EXPECT_EQ(run({"--undo", "C:\\ruk\""}), 1);
  ASSERT_EQ(console.errors.size(), 1u);
  // Only the start of the text is compared; position 0 makes rfind accept a match at the front
  // alone.
  EXPECT_EQ(console.errors[0].rfind("Error: the root directory C:\\ruk\" contains", 0), 0u);
  EXPECT_EQ(platform.calls, Texts{"version"});
}

TEST_F(DriverTest, DryRunCountsAndReportsAsARunWould) {
  run({"C:\\ruk"});
  // One byte after the stored text makes the size odd; PATH cannot be extended without losing it.
  platform.setData("PATH", ValueType::String, storedData("C:\\a") + "x");
  console = RecordingConsole();
  EXPECT_EQ(run({"--dry-run", "C:\\ruk"}), 1);
  // Ten variables and the count. Every value was read, so the count is true and is printed even
  // with status 1; a failed read would leave it out.
  ASSERT_EQ(console.printed.size(), 11u);
  EXPECT_EQ(console.printed[9], "PATH: left as it is, C:\\a (and more data)\n");
  EXPECT_EQ(console.printed[10], "0 variables would change\n");
  EXPECT_EQ(console.errors,
            Texts{"Error: environment variable PATH holds an odd number of bytes, which is not "
                  "whole text; left unchanged\n"});

  // Replaces the odd data with whole text that lacks C:\ruk\bin, so PATH alone would change.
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

TEST_F(DriverTest, CountsRootLengthInWindowsCharacters) {
  // 481 Polish letters of two UTF-8 bytes each: 484 characters, 965 bytes.
  std::u16string wide = u"C:\\" + std::u16string(481, u'\u0141');
  // Accepted because the limit is measured in UTF-16 characters; counted in bytes, this root would
  // be far over 484.
  EXPECT_EQ(run({toUtf8(wide)}), 0);
  EXPECT_EQ(platform.get("RUKTMPDIR")->text, toUtf8(wide + u"\\tmp"));
}

TEST_F(DriverTest, KeepsNonAsciiRoot) {
  const std::string root = toUtf8(u"D:\\\u0141\u00f3d\u017a\\ruk");
  EXPECT_EQ(run({root}), 0);
  // The letters outside ASCII must survive the way from the argument to the stored value and to
  // the printed text.
  EXPECT_EQ(platform.get("C_INCLUDE_PATH")->text, root + "\\include");
  EXPECT_EQ(console.printed, completion(root));
}

// A run that failed ends its failure lines with what it wrote all the same,
// unless its failure says already that nothing was changed.
TEST_F(DriverTest, FailuresAreReportedInsteadOfCompletion) {
  const struct {
    // The name of the platform call to fail, with the variable or key it works on where it has
    // one.
    const char* call;
    // Needed for flush, which a run calls twice: the first follows the record, and its failure
    // stops the run before any variable is written; the second follows the ten variables, which
    // are then reported as written.
    int nth;  // 0: every time
    SystemError error;
    // A failure on one variable does not stop the run: with GCC_EXEC_PREFIX or LIBRARY_PATH
    // failing, the other 9 of 10 are written. The closing line is absent where the first already
    // ends in "No changes to registry was made."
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
        "9 variables were written; tandrivo --undo takes them back.\n"}},
      {"flush",
       2,
       1021,
       {"Error: cannot write registry hive HKEY_CURRENT_USER to disk: system error 1021\n",
        "10 variables were written; tandrivo --undo takes them back.\n"}},
      {"read LIBRARY_PATH",
       0,
       5,
       {"Error: cannot read environment variable LIBRARY_PATH, left unchanged: system error 5\n",
        "9 variables were written; tandrivo --undo takes them back.\n"}},
  };
  for (const auto& c : cases) {
    reset();
    platform.fail(c.call, c.error, c.nth);
    EXPECT_EQ(run({"C:\\ruk"}), 1) << c.call;
    EXPECT_TRUE(console.printed.empty()) << c.call;
    EXPECT_EQ(console.errors, c.messages) << c.call;
  }

  // All but one already set, and that one cannot be: nothing was written.
  reset();
  run({"C:\\ruk"});
  // All others are in place and PATH is of a type that cannot be extended, so the run has an error
  // and no write.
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
  // Now RUKTMPDIR differs as well and is written, while PATH still fails; the closing line uses
  // the singular.
  console = RecordingConsole();
  EXPECT_EQ(run({"C:\\ruk"}), 1);
  EXPECT_EQ(console.errors.back(), "1 variable was written; tandrivo --undo takes it back.\n");
}

// A second run finds everything as it would write it: it writes nothing and
// asks for no restart.
TEST_F(DriverTest, ARunThatChangesNothingSaysSo) {
  ASSERT_EQ(run({"C:\\ruk"}), 0);
  EXPECT_EQ(console.printed, completion("C:\\ruk"));
  console = RecordingConsole();
  // Empties what the first run wrote, so that the check at the end is about the second.
  platform.writes.clear();
  EXPECT_EQ(run({"C:\\ruk"}), 0);
  EXPECT_EQ(console.printed, kUnchanged);
  EXPECT_TRUE(console.errors.empty());
  EXPECT_TRUE(platform.writes.empty());
}

TEST_F(DriverTest, WaitsForAnotherRunThenGivesUp) {
  // The lock stays busy for the whole run, so the program says it waits and then gives up; both
  // lines go to standard error.
  platform.lockBusy = true;
  EXPECT_EQ(run({"C:\\ruk"}), 1);
  EXPECT_TRUE(console.printed.empty());
  EXPECT_EQ(console.errors,
            (Texts{"Waiting for another tandrivo to finish (at most 30 seconds)...\n",
                   "Error: another run of Tandrivo is still changing the environment; waited 30 "
                   "seconds for it to finish. No changes to registry was made.\n"}));
  EXPECT_TRUE(platform.writes.empty());
}

// A dry run that could not read all a run reads prints no count, which would
// not be true; its status says it failed.
TEST_F(DriverTest, DryRunThatCouldNotReadPrintsNoCount) {
  for (const Texts& args : {Texts{"--dry-run", "C:\\ruk"}, Texts{"--dry-run", "--undo"}}) {
    reset();
    platform.lockBusy = true;
    // args[1] is the label, since both rows begin with --dry-run.
    EXPECT_EQ(run(args), 1) << args[1];
    EXPECT_TRUE(console.printed.empty()) << args[1];
    EXPECT_EQ(console.errors,
              (Texts{"Waiting for another tandrivo to finish (at most 30 seconds)...\n",
                     "Error: another run of Tandrivo is still changing the environment; waited 30 "
                     "seconds for it to finish. No changes to registry was made.\n"}))
        << args[1];
  }

  reset();
  // Only one variable is unreadable, so the ten lines still come, with its own marked; the
  // eleventh, the count, is left out.
  platform.fail("read BISON_SIMPLE", 5);
  EXPECT_EQ(run({"--dry-run", "C:\\ruk"}), 1);
  ASSERT_EQ(console.printed.size(), 10u);
  EXPECT_EQ(console.printed[4], "BISON_SIMPLE: left as it is, (cannot be read)\n");
  EXPECT_EQ(console.printed[9], "PATH: appended, (not set) -> C:\\ruk\\bin\n");
  EXPECT_EQ(console.errors, Texts{"Error: cannot read environment variable BISON_SIMPLE, left "
                                  "unchanged: system error 5\n"});
  EXPECT_TRUE(platform.writes.empty());

  // An undo's dry run that cannot read the records.
  reset();
  run({"C:\\ruk"});
  // The run before leaves a record, but listing the records fails, so the undo has nothing it
  // could show.
  platform.fail("list Records", 5);
  console = RecordingConsole();
  EXPECT_EQ(run({"--dry-run", "--undo"}), 1);
  EXPECT_TRUE(console.printed.empty());
  EXPECT_EQ(console.errors.size(), 1u);
}

// The kept records, newest first, each with the variables it changed; with a
// root, the records of that folder however its letters and trailing
// backslash were typed. Nothing is written.
TEST_F(DriverTest, ListsTheKeptRecords) {
  EXPECT_EQ(run({"--list"}), 0);
  EXPECT_EQ(console.printed, Texts{"No runs are recorded.\n"});

  platform.now = "2026-12-18 09:00:00 UTC";
  ASSERT_EQ(run({"C:\\ruk"}), 0);
  platform.now = "2026-12-18 09:10:00 UTC";
  ASSERT_EQ(run({"D:\\b"}), 0);
  platform.now = "2026-12-18 09:20:00 UTC";
  ASSERT_EQ(run({"C:\\ruk"}), 0);  // PATH holds C:\ruk\bin already
  // The variables a run changes besides PATH, in table order, indented as the list prints them.
  const Texts nine = {"  C_INCLUDE_PATH\n",  "  CPLUS_INCLUDE_PATH\n", "  LIBRARY_PATH\n",
                      "  GCC_EXEC_PREFIX\n", "  BISON_SIMPLE\n",       "  BISON_HAIRY\n",
                      "  RUKLIBDIR\n",       "  RUKINCLUDEDIR\n",      "  RUKTMPDIR\n"};
  // path says whether the run changed PATH. The third run found its entry already there, so its
  // block ends after the nine.
  const auto block = [&](const std::string& heading, bool path) {
    Texts lines = {heading};
    lines.insert(lines.end(), nine.begin(), nine.end());
    if (path) lines.emplace_back("  PATH\n");
    return lines;
  };
  const Texts third =
      block("Record 3 of 2026-12-18 09:20:00 UTC for the ruk root directory C:\\ruk:\n", false);
  const Texts second =
      block("Record 2 of 2026-12-18 09:10:00 UTC for the ruk root directory D:\\b:\n", true);
  const Texts first =
      block("Record 1 of 2026-12-18 09:00:00 UTC for the ruk root directory C:\\ruk:\n", true);
  const auto joined = [](std::initializer_list<Texts> blocks) {
    Texts all;
    for (const Texts& one : blocks) all.insert(all.end(), one.begin(), one.end());
    return all;
  };
  const struct {
    Texts args;
    Texts printed;
  } cases[] = {
      {{"--list"}, joined({third, second, first})},
      {{"/LIST", "C:\\ruk"}, joined({third, first})},
      {{"c:\\RUK\\", "--list"}, joined({third, first})},
      {{"--list", "d:\\B"}, second},
      {{"--list", "C:\\ru"}, {"No runs are recorded for C:\\ru.\n"}},
  };
  for (const auto& c : cases) {
    console = RecordingConsole();
    platform.calls.clear();
    const MemoryPlatform::Values values = platform.values();
    const MemoryPlatform::Keys keys = platform.keys;
    EXPECT_EQ(run(c.args), 0) << c.args[0];
    EXPECT_EQ(console.printed, c.printed) << c.args[0];
    EXPECT_TRUE(console.errors.empty()) << c.args[0];
    EXPECT_EQ(platform.values(), values);
    EXPECT_EQ(platform.keys, keys);
    // The first call is the version query, so the lock comes before any reading and is given back
    // last.
    EXPECT_EQ(platform.calls.at(1), "lock");
    EXPECT_EQ(platform.calls.back(), "unlock");
    for (const std::string& call : platform.calls) {
      // rfind from position 0 gives npos unless the call begins with the word.
      EXPECT_EQ(call.rfind("write", 0), std::string::npos) << call;
      EXPECT_EQ(call.rfind("delete", 0), std::string::npos) << call;
    }
  }

  // Records that cannot be read, or trusted: said, with nothing listed.
  const struct {
    const char* call;
    const char* message;
  } failures[] = {
      {"list Records",
       "Error: cannot read the change records in HKEY_CURRENT_USER\\Software\\Tandrivo\\Records: "
       "system error 5\n"},
      {"read-key Records\\0000000002",
       "Error: cannot read the change records in "
       "HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000002: system error 5\n"},
      {"lock",
       "Error: cannot take the lock that keeps runs of Tandrivo apart: system error 5. No "
       "changes to registry was made.\n"},
  };
  // A list is all or nothing: with record 2 unreadable, records 3 and 1 are not shown either.
  for (const auto& f : failures) {
    platform.fail(f.call, 5);
    console = RecordingConsole();
    EXPECT_EQ(run({"--list"}), 1) << f.call;
    EXPECT_TRUE(console.printed.empty()) << f.call;
    EXPECT_EQ(console.errors, Texts{f.message}) << f.call;
    // The platform keeps its records between rows, so each failure is taken back by hand.
    platform.fail(f.call, kSuccess);
  }
  // The key stays but lacks one value; the error names it and the list is withheld.
  platform.keys["Records\\0000000002"].erase("Variables");
  console = RecordingConsole();
  EXPECT_EQ(run({"--list"}), 1);
  EXPECT_TRUE(console.printed.empty());
  EXPECT_EQ(console.errors,
            Texts{"Error: the change record "
                  "HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000002 is incomplete: it "
                  "has no value Variables; nothing in it is guessed at.\n"});
}

TEST_F(DriverTest, ReportsListsThatWouldLoseData) {
  // Three ways PATH can hold data that extending it would lose or misread: a second text, an odd
  // byte, and a type that is no text. A type without a name is given by its number, as 42.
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
    // PATH is the one of ten left alone; the run goes on with the others.
    EXPECT_EQ(console.errors,
              (Texts{c.message, "9 variables were written; tandrivo --undo takes them back.\n"}));
    EXPECT_EQ(platform.get("RUKTMPDIR")->text, "C:\\ruk\\tmp") << "the run stopped";
  }
}

// The two texts of a record that cannot be amended: a run's list, or an undo.
TEST(MessagesTest, AnAmendThatFailsSaysWhatWasLeft) {
  const std::string key = "HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000012";
  // With a variable's name the text says that this variable was left; without one it speaks of an
  // undo. The system's text is passed in and stands where other errors show the number.
  EXPECT_EQ(
      messages::failure(Failure::amendRecord(key, 5, "PATH"), "Access is denied"),
      "Error: cannot amend the change record " + key + ": Access is denied; PATH left unchanged\n");
  EXPECT_EQ(messages::failure(Failure::amendRecord(key, 5), "Access is denied"),
            "Error: cannot amend the change record " + key +
                ": Access is denied. Nothing was taken back.\n");
}
}  // namespace
}  // namespace tandrivo
