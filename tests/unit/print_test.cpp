// --print against the stand-ins: the exact lines of each format, the files
// GitHub names, the command line's mistakes, and that nothing is read from
// or written to the registry.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "frontend/print.h"
#include "platform/memory_platform.h"
#include "platform/memory_process.h"

namespace tandrivo {
namespace {

using Environment = std::map<std::string, std::string, NameLess>;

class PrintTest : public ProgramTest {
 protected:
  // The first case of a test starts from the same state as later ones, which call reset()
  // themselves.
  void SetUp() override { reset(); }
  void reset() override {
    ProgramTest::reset();
    // C:\ruk has to exist here: a root that does not draws a warning, and the tests that expect no
    // error lines at all would fail.
    platform.directories = {"C:\\ruk", "C:\\ruk\\bin"};
    // Path already holds the tree's bin directory in other letter case and with a trailing
    // backslash, so a format that writes PATH whole must recognise it as the same entry.
    // LIBRARY_PATH has an old value, which shows whether the process's own environment was
    // overwritten.
    process.environment = {{"Path", "C:\\windows;C:\\RUK\\BIN\\;C:\\tools"},
                           {"LIBRARY_PATH", "D:\\old\\lib"},
                           {"GITHUB_ENV", "D:\\a\\_temp\\set_env"},
                           {"GITHUB_PATH", "D:\\a\\_temp\\add_path"}};
  }
  // Nothing was read from or written to the registry, locked or started,
  // and this process's environment is as it was.
  void expectNothingChanged(const std::string& what) {
    // The list is compared whole, so a single further recorded call fails it. It also means this
    // check fits exactly one run() since the last reset(): a second run would add its own calls.
    EXPECT_EQ(platform.calls, Texts{"version"}) << what;
    EXPECT_TRUE(platform.values().empty()) << what;
    EXPECT_TRUE(process.runs.empty()) << what;
    // at() throws when the variable is gone, so its removal fails the test just as a changed value
    // does.
    EXPECT_EQ(process.environment.at("LIBRARY_PATH"), "D:\\old\\lib") << what;
  }
};

// The rows also vary how the command is typed: the option as --print, /print or /PRINT, the format
// as PowerShell, and the root before or after them. The github format writes files as well and has
// its own test.
TEST_F(PrintTest, PrintsEachFormat) {
  const struct {
    Texts args;
    Texts printed;
  } cases[] = {
      {{"--print", "cmd", "C:\\ruk"},
       expected::variableLines(
           [](const expected::Variable& v) { return std::string(v.name) + "=" + v.value + "\n"; },
           {{"PATH", "PATH=C:\\ruk\\bin;C:\\windows;C:\\tools\n"}})},
      {{"C:\\ruk", "/PRINT", "PowerShell"},
       expected::variableLines(
           [](const expected::Variable& v) {
             return "$env:" + std::string(v.name) + " = '" + v.value + "'\n";
           },
           {{"PATH", "$env:PATH = 'C:\\ruk\\bin;' + $env:PATH\n"}})},
      {{"/print", "azure", "C:\\ruk"},
       expected::variableLines(
           [](const expected::Variable& v) {
             // Azure Pipelines reads these lines as logging commands. For PATH only the directory
             // is passed, and the agent puts it in front itself.
             return "##vso[task.setvariable variable=" + std::string(v.name) + "]" + v.value + "\n";
           },
           {{"PATH", "##vso[task.prependpath]C:\\ruk\\bin\n"}})},
  };
  for (const auto& c : cases) {
    reset();
    EXPECT_EQ(run(c.args), 0) << c.args[1];
    EXPECT_EQ(console.printed, c.printed);
    EXPECT_EQ(console.errors, Texts{}) << c.args[1];
    // GITHUB_ENV and GITHUB_PATH are set in this environment, yet only the github format may touch
    // the files they name.
    EXPECT_TRUE(process.fileContents.empty()) << c.args[1];
    expectNothingChanged(c.args[1]);
  }
}

// Values as the shell or the agent reads them back: every character
// PowerShell takes for a single quote doubled; Azure's escapes.
TEST_F(PrintTest, QuotesAndEscapesTheRoot) {
  // The bytes are U+2018 to U+201B in UTF-8. The literal is split after each of them because a hex
  // escape takes in every hex digit that follows: \x98 directly before an a would be read as
  // \x98a.
  const std::string root =
      "C:\\o'k \xE2\x80\x98"
      "a\xE2\x80\x99"
      "b\xE2\x80\x9A"
      "c\xE2\x80\x9B"
      "d 100%";
  // ASSERT rather than EXPECT: a refused run prints nothing, and front() on an empty list is
  // undefined.
  ASSERT_EQ(run({"--print", "powershell", root}), 0);
  // Each quote character is doubled with itself, not with a plain apostrophe, and the percent sign
  // stays as it is. The first printed line is C_INCLUDE_PATH and the last is PATH.
  EXPECT_EQ(console.printed.front(),
            "$env:C_INCLUDE_PATH = 'C:\\o''k \xE2\x80\x98\xE2\x80\x98"
            "a\xE2\x80\x99\xE2\x80\x99"
            "b\xE2\x80\x9A\xE2\x80\x9A"
            "c\xE2\x80\x9B\xE2\x80\x9B"
            "d 100%\\include'\n");
  // The closing quote comes after the semicolon, so the root stays inside the literal while
  // $env:PATH stays outside it and is expanded.
  EXPECT_EQ(console.printed.back(),
            "$env:PATH = 'C:\\o''k \xE2\x80\x98\xE2\x80\x98"
            "a\xE2\x80\x99\xE2\x80\x99"
            "b\xE2\x80\x9A\xE2\x80\x9A"
            "c\xE2\x80\x9B\xE2\x80\x9B"
            "d 100%\\bin;' + $env:PATH\n");

  reset();
  ASSERT_EQ(run({"--print", "azure", "C:\\100%;x"}), 1) << "a root with ; is refused";
  reset();
  // The root already holds the text %25, which must come back as typed. Only the percent sign is
  // replaced, by %AZP25, and the 25 after it is kept: 100%25x becomes 100%AZP2525x.
  ASSERT_EQ(run({"--print", "azure", "C:\\100%25x"}), 0);
  EXPECT_EQ(console.printed.front(),
            "##vso[task.setvariable variable=C_INCLUDE_PATH]C:\\100%AZP2525x\\include\n");
  EXPECT_EQ(console.printed.back(), "##vso[task.prependpath]C:\\100%AZP2525x\\bin\n");
  expectNothingChanged("azure");
}

// What --print github C:\ruk adds to the file GITHUB_ENV names.
std::string githubEntries() {
  std::string entries;
  // PATH needs no text of its own here: its directory goes bare into the file GITHUB_PATH names,
  // not as NAME=value into this one.
  for (const std::string& line : expected::variableLines(
           [](const expected::Variable& v) { return std::string(v.name) + "=" + v.value + "\n"; },
           {}, expected::kSetCount)) {
    entries += line;
  }
  return entries;
}

// Both files are only ever added to. A file that ends in a line break, \r\n included, gets the new
// lines straight after it. One that ends in X=1 without a break gets a \n first, since the first
// entry would otherwise run on as part of that value.
TEST_F(PrintTest, AddsToTheFilesGitHubNames) {
  const std::string entries = githubEntries();
  const struct {
    const char* what;
    std::map<std::string, std::string> before;
    std::map<std::string, std::string> after;
  } cases[] = {
      {"new files",
       {},
       {{"D:\\a\\_temp\\set_env", entries}, {"D:\\a\\_temp\\add_path", "C:\\ruk\\bin\n"}}},
      {"after what they hold",
       {{"D:\\a\\_temp\\set_env", "X=1\r\n"}, {"D:\\a\\_temp\\add_path", "C:\\x\n"}},
       {{"D:\\a\\_temp\\set_env", "X=1\r\n" + entries},
        {"D:\\a\\_temp\\add_path", "C:\\x\nC:\\ruk\\bin\n"}}},
      {"on a line of its own",
       {{"D:\\a\\_temp\\set_env", "X=1"}, {"D:\\a\\_temp\\add_path", "C:\\x"}},
       {{"D:\\a\\_temp\\set_env", "X=1\n" + entries},
        {"D:\\a\\_temp\\add_path", "C:\\x\nC:\\ruk\\bin\n"}}},
  };
  for (const auto& c : cases) {
    reset();
    process.fileContents = c.before;
    EXPECT_EQ(run({"--print", "github", "C:\\ruk"}), 0) << c.what;
    // The whole map is compared, so a third file written by mistake fails too.
    EXPECT_EQ(process.fileContents, c.after) << c.what;
    // The summary on the console is for a reader, not for the runner: the lines are indented, and
    // PATH is told as a gain because its full new value is not written anywhere.
    Texts summary = expected::variableLines(
        [](const expected::Variable& v) {
          return "  " + std::string(v.name) + "=" + v.value + "\n";
        },
        {{"PATH", "  PATH gains C:\\ruk\\bin first\n"}});
    summary.insert(summary.begin(), "Set for the later steps of this job:\n");
    EXPECT_EQ(console.printed, summary) << c.what;
    EXPECT_EQ(console.errors, Texts{}) << c.what;
    expectNothingChanged(c.what);
  }
}

TEST_F(PrintTest, GitHubNeedsBothFilesAndSaysWhichCannotBeWritten) {
  const std::string notSet =
      "Error: --print github runs inside a GitHub Actions step, which names the files GITHUB_ENV "
      "and GITHUB_PATH; they are not set here.\n";
  // Four cases: either name missing, each once erased and once set to an empty string. Both count
  // as not set and give the same message.
  for (const char* missing : {"GITHUB_ENV", "GITHUB_PATH"}) {
    for (const bool empty : {false, true}) {
      reset();
      if (empty) {
        process.environment[missing] = "";
      } else {
        process.environment.erase(missing);
      }
      EXPECT_EQ(run({"--print", "github", "C:\\ruk"}), 1) << missing;
      EXPECT_EQ(console.errors, Texts{notSet}) << missing;
      EXPECT_EQ(console.printed, Texts{}) << missing;
      // The file whose name is still set must not be written either.
      EXPECT_TRUE(process.fileContents.empty()) << missing;
      expectNothingChanged(missing);
    }
  }

  // Both files or neither: each is opened before either is added to. When a
  // file cannot be opened, or cannot be added to, the message says what each
  // file holds. GITHUB_ENV's is added to first.
  const std::string env = "D:\\a\\_temp\\set_env";
  const std::string path = "D:\\a\\_temp\\add_path";
  // Both fragments begin with a blank because they follow the sentence that ends in "system error
  // 5.".
  const std::string envHolds = " The file D:\\a\\_temp\\set_env that GITHUB_ENV names ";
  const std::string pathHolds = " The file D:\\a\\_temp\\add_path that GITHUB_PATH names ";
  const std::string entries = githubEntries();
  using Step = MemoryProcess::Step;
  // One row for each file and each step that can fail: opening it, adding to it with nothing
  // written, and adding to it with only a part written. The field after holds what both files must
  // contain then.
  const struct {
    std::string file;
    Step step;
    std::string error;
    std::map<std::string, std::string> after;
  } failing[] = {
      {env,
       Step::Open,
       "Error: cannot add to the file D:\\a\\_temp\\set_env that GITHUB_ENV names: system error "
       "5. Nothing was added to either file.\n",
       {{env, "X=1"}, {path, "C:\\x\n"}}},
      {path,
       Step::Open,
       "Error: cannot add to the file D:\\a\\_temp\\add_path that GITHUB_PATH names: system "
       "error 5. Nothing was added to either file.\n",
       {{env, "X=1"}, {path, "C:\\x\n"}}},
      {env,
       Step::Add,
       "Error: cannot add to the file D:\\a\\_temp\\set_env that GITHUB_ENV names: system error "
       "5. Nothing was added to either file.\n",
       {{env, "X=1"}, {path, "C:\\x\n"}}},
      {env,
       Step::AddPart,
       "Error: cannot add to the file D:\\a\\_temp\\set_env that GITHUB_ENV names: system error "
       "5." +
           envHolds + "may hold a part of the lines being added to it." + pathHolds +
           "holds what it held before.\n",
       {{env, "X=1\n" + entries.substr(0, entries.size() / 2)}, {path, "C:\\x\n"}}},
      {path,
       Step::Add,
       "Error: cannot add to the file D:\\a\\_temp\\add_path that GITHUB_PATH names: system "
       "error 5." +
           envHolds + "holds its lines already, which the runner gives the later steps." +
           pathHolds + "holds what it held before.\n",
       {{env, "X=1\n" + entries}, {path, "C:\\x\n"}}},
      {path,
       Step::AddPart,
       "Error: cannot add to the file D:\\a\\_temp\\add_path that GITHUB_PATH names: system "
       "error 5." +
           envHolds + "holds its lines already, which the runner gives the later steps." +
           pathHolds + "may hold a part of the lines being added to it.\n",
       {{env, "X=1\n" + entries}, {path, "C:\\x\nC:\\ru"}}},
  };
  for (const auto& row : failing) {
    reset();
    // One file ends without a line break and the other with one. When nothing was added, X=1 must
    // still lack its break.
    process.fileContents = {{env, "X=1"}, {path, "C:\\x\n"}};
    process.failingFile = row.file;
    process.failingStep = row.step;
    // This is the number the messages give as "system error 5".
    process.appendError = 5;
    // The same file stands in three rows, so the step's number is needed to tell a failing row
    // from the others.
    const std::string what = row.file + " " + std::to_string(static_cast<int>(row.step));
    EXPECT_EQ(run({"--print", "github", "C:\\ruk"}), 1) << what;
    EXPECT_EQ(console.errors, Texts{row.error}) << what;
    EXPECT_EQ(console.printed, Texts{}) << what;
    EXPECT_EQ(process.fileContents, row.after) << what;
  }
}

// Calls githubEnvironmentEntry directly, without the fixture. A value on one line stays NAME=value
// even with << in it, as the = after the name comes first. A \n or a lone \r calls for the
// delimiter form. The delimiter must not occur in the value: with TANDRIVO_EOF and TANDRIVO_EOF_1
// both in it, TANDRIVO_EOF_2 is taken.
TEST(GitHubEntryTest, TakesTheDelimiterFormForALineBreak) {
  const struct {
    const char* value;
    const char* entry;
  } cases[] = {
      {"C:\\ruk\\lib", "LIBRARY_PATH=C:\\ruk\\lib\n"},
      {"a<<b=c", "LIBRARY_PATH=a<<b=c\n"},
      {"a\nb", "LIBRARY_PATH<<TANDRIVO_EOF\na\nb\nTANDRIVO_EOF\n"},
      {"a\rb", "LIBRARY_PATH<<TANDRIVO_EOF\na\rb\nTANDRIVO_EOF\n"},
      {"a\nTANDRIVO_EOF\nTANDRIVO_EOF_1",
       "LIBRARY_PATH<<TANDRIVO_EOF_2\na\nTANDRIVO_EOF\nTANDRIVO_EOF_1\nTANDRIVO_EOF_2\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(githubEnvironmentEntry("LIBRARY_PATH", c.value), c.entry) << c.value;
  }
}

// What one line a value cannot carry, and a PATH a variable cannot hold.
TEST_F(PrintTest, RefusesWhatALineCannotCarry) {
  // The field path replaces the process's PATH, so a row can put the bad text either in the root
  // or in the PATH that cmd writes out whole. Printed as it is, C:\r, a line break and PATH=x
  // would give the shell a second assignment. The escape character, U+0085 and U+202E are refused
  // with the same message as a line break.
  const struct {
    Texts args;
    std::string path;
    std::string error;
  } cases[] = {
      {{"--print", "cmd", "C:\\r\nPATH=x"},
       "C:\\windows",
       "Error: the root directory holds a line break, which no Windows path holds and --print cmd "
       "cannot carry: each line it writes is one value. Nothing was printed.\n"},
      {{"--print", "github", "C:\\r\rk"},
       "C:\\windows",
       "Error: the root directory holds a line break, which no Windows path holds and --print "
       "github cannot carry: each line it writes is one value. Nothing was printed.\n"},
      // Any other control character too, in every format: its warnings
      // would print it in a CI log.
      {{"--print", "azure", "C:\\a\r\n##vso[task.setvariable variable=EVIL]pwned"},
       "C:\\windows",
       "Error: the root directory holds a line break, which no Windows path holds and --print "
       "azure cannot carry: each line it writes is one value. Nothing was printed.\n"},
      {{"--print", "powershell", "C:\\r\x1B[2Kuk"},
       "C:\\windows",
       "Error: the root directory holds a line break, which no Windows path holds and --print "
       "powershell cannot carry: each line it writes is one value. Nothing was printed.\n"},
      {{"--print", "cmd", "C:\\r\xC2\x85uk"},
       "C:\\windows",
       "Error: the root directory holds a line break, which no Windows path holds and --print cmd "
       "cannot carry: each line it writes is one value. Nothing was printed.\n"},
      {{"--print", "github", "C:\\ruk\xE2\x80\xAE"},
       "C:\\windows",
       "Error: the root directory holds a line break, which no Windows path holds and --print "
       "github cannot carry: each line it writes is one value. Nothing was printed.\n"},
      {{"--print", "cmd", "C:\\ruk"},
       "C:\\windows\nComSpec=x",
       "Error: PATH holds a line break, which --print cmd cannot carry: each line it writes is one "
       "value. Nothing was printed.\n"},
      {{"--print", "cmd", "C:\\ruk"},
       "C:\\" + std::string(32757 - 3, 'p'),
       "Error: PATH would be 32768 characters long with the tree's values, and a variable holds at "
       "most 32767. Nothing was printed.\n"},
  };
  // The last row is one character too long: its PATH has 32757 characters, and C:\ruk\bin with its
  // semicolon adds 11, which makes 32768.
  for (const auto& c : cases) {
    reset();
    process.environment["Path"] = c.path;
    EXPECT_EQ(run(c.args), 1) << c.error;
    EXPECT_EQ(console.errors, Texts{c.error});
    EXPECT_EQ(console.printed, Texts{}) << c.error;
    EXPECT_TRUE(process.fileContents.empty()) << c.error;
    expectNothingChanged(c.error);
  }
  reset();
  process.environment["Path"] = "C:\\" + std::string(32756 - 3, 'p');
  EXPECT_EQ(run({"--print", "cmd", "C:\\ruk"}), 0);
  // The line is PATH= with 5 characters, the value with 32767, and the line break.
  EXPECT_EQ(console.printed.back().size(), 5 + 32767 + 1);
}

// A character that a redirected output lacks would arrive as "?": another
// value than the tree's. Nothing is printed then.
TEST_F(PrintTest, PrintsNothingThatWouldNotArriveAsItIs) {
  const std::string chcp = "chcp 65001 before it makes that output UTF-8";
  const std::string encoding =
      "[Console]::OutputEncoding = [Text.UTF8Encoding]::new() before it has PowerShell read that "
      "output as UTF-8";
  // The field variable is the one the message must name. A character in the root is met first in
  // C_INCLUDE_PATH; one that only the old PATH holds is met in PATH. The advice depends on the
  // format: PowerShell is told to change how it decodes the output, the others to change the code
  // page.
  const struct {
    Texts args;
    const char* path;
    const char* variable;
    std::string makesUtf8;
  } cases[] = {
      {{"--print", "cmd",
        "D:\\\xC5\x81\xC3\xB3"
        "d\xC5\xBA"},
       "C:\\windows",
       "C_INCLUDE_PATH",
       chcp},
      {{"--print", "cmd", "C:\\ruk"}, "C:\\Users\\\xC5\x81ukasz\\bin", "PATH", chcp},
      {{"--print", "powershell", "C:\\\xC5\x81"}, "C:\\windows", "C_INCLUDE_PATH", encoding},
      {{"--print", "azure", "C:\\\xC5\x81"}, "C:\\windows", "C_INCLUDE_PATH", chcp},
  };
  for (const auto& c : cases) {
    reset();
    console.lacking = "\xC5\x81";  // U+0141
    process.environment["Path"] = c.path;
    EXPECT_EQ(run(c.args), 1) << c.variable;
    ASSERT_FALSE(console.errors.empty()) << c.variable;
    EXPECT_EQ(console.errors.back(),
              std::string("Error: ") + c.variable +
                  " holds a character that the code page of a redirected output lacks, which "
                  "would arrive as \"?\"; " +
                  c.makesUtf8 + ", which carries every character. Nothing was printed.\n");
    // Holds even when the character is only in PATH, the last line: the values are checked before
    // the first line is printed.
    EXPECT_EQ(console.printed, Texts{}) << c.variable;
  }
  // PowerShell and Azure Pipelines are given the PATH they have, untouched.
  for (const char* format : {"powershell", "azure"}) {
    reset();
    console.lacking = "\xC5\x81";
    // The same PATH makes cmd fail above. Here it passes, because these two formats print only the
    // bin directory to put in front and never the old value.
    process.environment["Path"] = "C:\\Users\\\xC5\x81ukasz\\bin";
    EXPECT_EQ(run({"--print", format, "C:\\ruk"}), 0) << format;
    EXPECT_EQ(console.printed.size(), expected::kVariableCount) << format;
  }
  // GitHub's files take every character; only the summary on this output
  // would show "?", and a line after it says so.
  reset();
  console.lacking = "\xC5\x81";
  EXPECT_EQ(run({"--print", "github", "C:\\\xC5\x81"}), 0);
  EXPECT_EQ(process.fileContents.at("D:\\a\\_temp\\add_path"), "C:\\\xC5\x81\\bin\n");
  // The heading, one line for each variable, and the note about the question marks.
  ASSERT_EQ(console.printed.size(), expected::kVariableCount + 2);
  EXPECT_EQ(console.printed.back(),
            "The files hold every value whole, in UTF-8; a \"?\" above stands for a character that "
            "the code page of this output lacks.\n");
}

// The root is warned of as a run warns of it, on standard error, apart from
// what the shell reads.
TEST_F(PrintTest, WarnsOfTheRootOnStandardError) {
  platform.directories = {};
  // Warnings do not change the exit code, and the values are still printed.
  EXPECT_EQ(run({"--print", "cmd", "ruk"}), 0);
  // The parentheses around Texts{...} are needed: the preprocessor would take the comma between
  // the two strings as the start of another macro argument.
  EXPECT_EQ(console.errors,
            (Texts{"Warning: the root directory ruk is relative: every program will look for it "
                   "from its own current folder or drive.\n",
                   "Warning: the root directory ruk does not exist; the values are used as "
                   "typed.\n"}));
  EXPECT_EQ(console.printed.front(), "C_INCLUDE_PATH=ruk\\include\n");
  EXPECT_EQ(console.printed.back(), "PATH=ruk\\bin;C:\\windows;C:\\RUK\\BIN\\;C:\\tools\n");
  expectNothingChanged("warned");
}

// An empty format or root counts as a missing one. Some rows hold two mistakes and fix which is
// reported: --list without a root, and --shell with its -- part, are told as conflicts, and
// --machine in the format's place is taken as an option, not as an unknown format.
TEST_F(PrintTest, RefusesMistakesOnTheCommandLine) {
  const std::string formats =
      "; it is one of cmd, powershell, github or azure: tandrivo --print cmd C:\\ruk. Nothing was "
      "printed.\n";
  // The other option is repeated as it was typed, so /Undo is not turned into --undo.
  const auto conflict = [](const std::string& other) {
    return "Error: --print and " + other +
           " cannot go together; tandrivo /? lists the options. Nothing was printed.\n";
  };
  const struct {
    Texts args;
    std::string error;
  } cases[] = {
      {{"--print"}, "Error: --print needs a format" + formats},
      {{"--print", "", "C:\\ruk"}, "Error: --print needs a format" + formats},
      {{"--print", "C:\\ruk"}, "Error: unknown format C:\\ruk for --print" + formats},
      {{"--print", "bash", "C:\\ruk"}, "Error: unknown format bash for --print" + formats},
      {{"--print", "cmd"},
       "Error: --print needs the root directory after its format: tandrivo --print cmd C:\\ruk. "
       "Nothing was printed.\n"},
      {{"--print", "Azure", ""},
       "Error: --print needs the root directory after its format: tandrivo --print Azure C:\\ruk. "
       "Nothing was printed.\n"},
      {{"--print", "cmd", "C:\\Program", "Files\\ruk"},
       "Error: 2 root directories were given, where one is expected: C:\\Program and Files\\ruk. A "
       "root with blanks in it is typed in quotation marks: tandrivo --print cmd \"C:\\Program "
       "Files\\ruk\". Nothing was printed.\n"},
      {{"--print", "cmd", "C:\\ruk", "--", "gcc"},
       "Error: -- goes only with --shell, which runs the program after it: tandrivo --shell "
       "C:\\ruk -- PROGRAM ARGUMENTS... Nothing was printed.\n"},
      {{"--print", "cmd", "C:\\ruk;D:\\x"},
       "Error: the root directory must not contain \";\", which separates the entries of PATH. "
       "Nothing was printed.\n"},
      {{"--print", "cmd", "C:\\ruk", "--force"},
       "Error: unknown option --force; tandrivo /? lists the options. Nothing was printed.\n"},
      {{"--print", "--machine", "C:\\ruk"}, conflict("--machine")},
      {{"/Undo", "--print", "cmd", "C:\\ruk"}, conflict("/Undo")},
      {{"--print", "cmd", "C:\\ruk", "--dry-run"}, conflict("--dry-run")},
      {{"--check", "--print", "cmd", "C:\\ruk"}, conflict("--check")},
      {{"--print", "cmd", "C:\\ruk", "--notify"}, conflict("--notify")},
      {{"--list", "--print", "cmd"}, conflict("--list")},
      {{"--print", "cmd", "C:\\ruk", "--all"}, conflict("--all")},
      {{"--shell", "C:\\ruk", "--print", "cmd", "--", "gcc"}, conflict("--shell")},
  };
  for (const auto& c : cases) {
    reset();
    EXPECT_EQ(run(c.args), 1) << c.error;
    // The whole list is compared, so a command line with several mistakes still gives one message.
    EXPECT_EQ(console.errors, Texts{c.error});
    EXPECT_EQ(console.printed, Texts{}) << c.error;
    EXPECT_TRUE(process.fileContents.empty()) << c.error;
    expectNothingChanged(c.error);
  }
  // Help still wins.
  reset();
  // The command is complete without /?, so this shows that help replaces the printing instead of
  // only standing in for an error.
  EXPECT_EQ(run({"--print", "cmd", "C:\\ruk", "/?"}), 0);
  EXPECT_EQ(console.printed.at(1), "Usage:    Tandrivo <path_to_rukroot_dir>\n");
}

}  // namespace
}  // namespace tandrivo
