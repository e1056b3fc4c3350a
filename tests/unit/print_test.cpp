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
  void SetUp() override { reset(); }
  void reset() override {
    ProgramTest::reset();
    platform.directories = {"C:\\ruk", "C:\\ruk\\bin"};
    process.environment = {{"Path", "C:\\windows;C:\\RUK\\BIN\\;C:\\tools"},
                           {"LIBRARY_PATH", "D:\\old\\lib"},
                           {"GITHUB_ENV", "D:\\a\\_temp\\set_env"},
                           {"GITHUB_PATH", "D:\\a\\_temp\\add_path"}};
  }
  // Nothing was read from or written to the registry, locked or started,
  // and this process's environment is as it was.
  void expectNothingChanged(const std::string& what) {
    EXPECT_EQ(platform.calls, Texts{"version"}) << what;
    EXPECT_TRUE(platform.values().empty()) << what;
    EXPECT_TRUE(process.runs.empty()) << what;
    EXPECT_EQ(process.environment.at("LIBRARY_PATH"), "D:\\old\\lib") << what;
  }
};

TEST_F(PrintTest, PrintsEachFormat) {
  const struct {
    Texts args;
    Texts printed;
  } cases[] = {
      {{"--print", "cmd", "C:\\ruk"},
       {"C_INCLUDE_PATH=C:\\ruk\\include\n",
        "CPLUS_INCLUDE_PATH=C:\\ruk\\include\\g++;C:\\ruk\\include\n",
        "LIBRARY_PATH=C:\\ruk\\lib\n", "GCC_EXEC_PREFIX=C:\\ruk\\lib\\gcc-lib\\\n",
        "BISON_SIMPLE=C:\\ruk\\share\\bison.simple\n", "BISON_HAIRY=C:\\ruk\\share\\bison.hairy\n",
        "RUKLIBDIR=C:\\ruk\\lib\n", "RUKINCLUDEDIR=C:\\ruk\\include\n", "RUKTMPDIR=C:\\ruk\\tmp\n",
        "PATH=C:\\ruk\\bin;C:\\windows;C:\\tools\n"}},
      {{"C:\\ruk", "/PRINT", "PowerShell"},
       {"$env:C_INCLUDE_PATH = 'C:\\ruk\\include'\n",
        "$env:CPLUS_INCLUDE_PATH = 'C:\\ruk\\include\\g++;C:\\ruk\\include'\n",
        "$env:LIBRARY_PATH = 'C:\\ruk\\lib'\n",
        "$env:GCC_EXEC_PREFIX = 'C:\\ruk\\lib\\gcc-lib\\'\n",
        "$env:BISON_SIMPLE = 'C:\\ruk\\share\\bison.simple'\n",
        "$env:BISON_HAIRY = 'C:\\ruk\\share\\bison.hairy'\n", "$env:RUKLIBDIR = 'C:\\ruk\\lib'\n",
        "$env:RUKINCLUDEDIR = 'C:\\ruk\\include'\n", "$env:RUKTMPDIR = 'C:\\ruk\\tmp'\n",
        "$env:PATH = 'C:\\ruk\\bin;' + $env:PATH\n"}},
      {{"/print", "azure", "C:\\ruk"},
       {"##vso[task.setvariable variable=C_INCLUDE_PATH]C:\\ruk\\include\n",
        std::string("##vso[task.setvariable variable=CPLUS_INCLUDE_PATH]") +
            "C:\\ruk\\include\\g++;C:\\ruk\\include\n",
        "##vso[task.setvariable variable=LIBRARY_PATH]C:\\ruk\\lib\n",
        "##vso[task.setvariable variable=GCC_EXEC_PREFIX]C:\\ruk\\lib\\gcc-lib\\\n",
        "##vso[task.setvariable variable=BISON_SIMPLE]C:\\ruk\\share\\bison.simple\n",
        "##vso[task.setvariable variable=BISON_HAIRY]C:\\ruk\\share\\bison.hairy\n",
        "##vso[task.setvariable variable=RUKLIBDIR]C:\\ruk\\lib\n",
        "##vso[task.setvariable variable=RUKINCLUDEDIR]C:\\ruk\\include\n",
        "##vso[task.setvariable variable=RUKTMPDIR]C:\\ruk\\tmp\n",
        "##vso[task.prependpath]C:\\ruk\\bin\n"}},
  };
  for (const auto& c : cases) {
    reset();
    EXPECT_EQ(run(c.args), 0) << c.args[1];
    EXPECT_EQ(console.printed, c.printed);
    EXPECT_EQ(console.errors, Texts{}) << c.args[1];
    EXPECT_TRUE(process.fileContents.empty()) << c.args[1];
    expectNothingChanged(c.args[1]);
  }
}

// Values as the shell or the agent reads them back: every character
// PowerShell takes for a single quote doubled; Azure's escapes.
TEST_F(PrintTest, QuotesAndEscapesTheRoot) {
  const std::string root =
      "C:\\o'k \xE2\x80\x98"
      "a\xE2\x80\x99"
      "b\xE2\x80\x9A"
      "c\xE2\x80\x9B"
      "d 100%";
  ASSERT_EQ(run({"--print", "powershell", root}), 0);
  EXPECT_EQ(console.printed.front(),
            "$env:C_INCLUDE_PATH = 'C:\\o''k \xE2\x80\x98\xE2\x80\x98"
            "a\xE2\x80\x99\xE2\x80\x99"
            "b\xE2\x80\x9A\xE2\x80\x9A"
            "c\xE2\x80\x9B\xE2\x80\x9B"
            "d 100%\\include'\n");
  EXPECT_EQ(console.printed.back(),
            "$env:PATH = 'C:\\o''k \xE2\x80\x98\xE2\x80\x98"
            "a\xE2\x80\x99\xE2\x80\x99"
            "b\xE2\x80\x9A\xE2\x80\x9A"
            "c\xE2\x80\x9B\xE2\x80\x9B"
            "d 100%\\bin;' + $env:PATH\n");

  reset();
  ASSERT_EQ(run({"--print", "azure", "C:\\100%;x"}), 1) << "a root with ; is refused";
  reset();
  ASSERT_EQ(run({"--print", "azure", "C:\\100%25x"}), 0);
  EXPECT_EQ(console.printed.front(),
            "##vso[task.setvariable variable=C_INCLUDE_PATH]C:\\100%AZP2525x\\include\n");
  EXPECT_EQ(console.printed.back(), "##vso[task.prependpath]C:\\100%AZP2525x\\bin\n");
  expectNothingChanged("azure");
}

TEST_F(PrintTest, AddsToTheFilesGitHubNames) {
  const std::string entries =
      "C_INCLUDE_PATH=C:\\ruk\\include\nCPLUS_INCLUDE_PATH=C:\\ruk\\include\\g++;C:\\ruk\\include\n"
      "LIBRARY_PATH=C:\\ruk\\lib\nGCC_EXEC_PREFIX=C:\\ruk\\lib\\gcc-lib\\\n"
      "BISON_SIMPLE=C:\\ruk\\share\\bison.simple\nBISON_HAIRY=C:\\ruk\\share\\bison.hairy\n"
      "RUKLIBDIR=C:\\ruk\\lib\nRUKINCLUDEDIR=C:\\ruk\\include\nRUKTMPDIR=C:\\ruk\\tmp\n";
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
    EXPECT_EQ(process.fileContents, c.after) << c.what;
    EXPECT_EQ(
        console.printed,
        (Texts{"Set for the later steps of this job:\n", "  C_INCLUDE_PATH=C:\\ruk\\include\n",
               "  CPLUS_INCLUDE_PATH=C:\\ruk\\include\\g++;C:\\ruk\\include\n",
               "  LIBRARY_PATH=C:\\ruk\\lib\n", "  GCC_EXEC_PREFIX=C:\\ruk\\lib\\gcc-lib\\\n",
               "  BISON_SIMPLE=C:\\ruk\\share\\bison.simple\n",
               "  BISON_HAIRY=C:\\ruk\\share\\bison.hairy\n", "  RUKLIBDIR=C:\\ruk\\lib\n",
               "  RUKINCLUDEDIR=C:\\ruk\\include\n", "  RUKTMPDIR=C:\\ruk\\tmp\n",
               "  PATH gains C:\\ruk\\bin first\n"}))
        << c.what;
    EXPECT_EQ(console.errors, Texts{}) << c.what;
    expectNothingChanged(c.what);
  }
}

TEST_F(PrintTest, GitHubNeedsBothFilesAndSaysWhichCannotBeWritten) {
  const std::string notSet =
      "Error: --print github runs inside a GitHub Actions step, which names the files GITHUB_ENV "
      "and GITHUB_PATH; they are not set here.\n";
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
      EXPECT_TRUE(process.fileContents.empty()) << missing;
      expectNothingChanged(missing);
    }
  }

  // A file that cannot be added to: GITHUB_ENV's is added to first, and its
  // failure leaves GITHUB_PATH's alone too.
  const struct {
    const char* file;
    const char* error;
    std::size_t filesAddedTo;
  } failing[] = {
      {"D:\\a\\_temp\\set_env",
       "Error: cannot add to the file D:\\a\\_temp\\set_env that GITHUB_ENV names: "
       "system error 5.\n",
       0},
      {"D:\\a\\_temp\\add_path",
       "Error: cannot add to the file D:\\a\\_temp\\add_path that GITHUB_PATH names: "
       "system error 5.\n",
       1},
  };
  for (const auto& row : failing) {
    reset();
    process.failingFile = row.file;
    process.appendError = 5;
    EXPECT_EQ(run({"--print", "github", "C:\\ruk"}), 1) << row.file;
    EXPECT_EQ(console.errors, Texts{row.error}) << row.file;
    EXPECT_EQ(console.printed, Texts{}) << row.file;
    EXPECT_EQ(process.fileContents.size(), row.filesAddedTo) << row.file;
  }
}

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
  EXPECT_EQ(console.printed.back().size(), 5 + 32767 + 1);
}

// A character that a redirected output lacks would arrive as "?": another
// value than the tree's. Nothing is printed then.
TEST_F(PrintTest, PrintsNothingThatWouldNotArriveAsItIs) {
  const struct {
    Texts args;
    const char* path;
    const char* variable;
  } cases[] = {
      {{"--print", "cmd",
        "D:\\\xC5\x81\xC3\xB3"
        "d\xC5\xBA"},
       "C:\\windows",
       "C_INCLUDE_PATH"},
      {{"--print", "cmd", "C:\\ruk"}, "C:\\Users\\\xC5\x81ukasz\\bin", "PATH"},
      {{"--print", "powershell", "C:\\\xC5\x81"}, "C:\\windows", "C_INCLUDE_PATH"},
      {{"--print", "azure", "C:\\\xC5\x81"}, "C:\\windows", "C_INCLUDE_PATH"},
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
                  "would arrive as \"?\"; --print github, which writes UTF-8, carries every "
                  "character. Nothing was printed.\n");
    EXPECT_EQ(console.printed, Texts{}) << c.variable;
  }
  // PowerShell and Azure Pipelines are given the PATH they have, untouched.
  for (const char* format : {"powershell", "azure"}) {
    reset();
    console.lacking = "\xC5\x81";
    process.environment["Path"] = "C:\\Users\\\xC5\x81ukasz\\bin";
    EXPECT_EQ(run({"--print", format, "C:\\ruk"}), 0) << format;
    EXPECT_EQ(console.printed.size(), 10u) << format;
  }
}

// The root is warned of as a run warns of it, on standard error, apart from
// what the shell reads.
TEST_F(PrintTest, WarnsOfTheRootOnStandardError) {
  platform.directories = {};
  EXPECT_EQ(run({"--print", "cmd", "ruk"}), 0);
  EXPECT_EQ(console.errors,
            (Texts{"Warning: the root directory ruk is relative: every program will look for it "
                   "from its own current folder or drive.\n",
                   "Warning: the root directory ruk does not exist; the values are used as "
                   "typed.\n"}));
  EXPECT_EQ(console.printed.front(), "C_INCLUDE_PATH=ruk\\include\n");
  EXPECT_EQ(console.printed.back(), "PATH=ruk\\bin;C:\\windows;C:\\RUK\\BIN\\;C:\\tools\n");
  expectNothingChanged("warned");
}

TEST_F(PrintTest, RefusesMistakesOnTheCommandLine) {
  const std::string formats =
      "; it is one of cmd, powershell, github or azure: tandrivo --print cmd C:\\ruk. Nothing was "
      "printed.\n";
  const auto conflict = [](const std::string& other) {
    return "Error: --print and " + other +
           " cannot go together; tandrivo /? lists the options. No changes to registry was made.\n";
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
       "Files\\ruk\". No changes to registry was made.\n"},
      {{"--print", "cmd", "C:\\ruk", "--", "gcc"},
       "Error: -- goes only with --shell, which runs the program after it: tandrivo --shell "
       "C:\\ruk -- PROGRAM ARGUMENTS... No changes to registry was made.\n"},
      {{"--print", "cmd", "C:\\ruk;D:\\x"},
       "Error: the root directory must not contain \";\", which separates the entries of PATH. No "
       "changes to registry was made.\n"},
      {{"--print", "cmd", "C:\\ruk", "--force"},
       "Error: unknown option --force; tandrivo /? lists the options. No changes to registry was "
       "made.\n"},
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
    EXPECT_EQ(console.errors, Texts{c.error});
    EXPECT_EQ(console.printed, Texts{}) << c.error;
    EXPECT_TRUE(process.fileContents.empty()) << c.error;
    expectNothingChanged(c.error);
  }
  // Help still wins.
  reset();
  EXPECT_EQ(run({"--print", "cmd", "C:\\ruk", "/?"}), 0);
  EXPECT_EQ(console.printed.at(1), "Usage:    Tandrivo <path_to_rukroot_dir>\n");
}

}  // namespace
}  // namespace tandrivo
