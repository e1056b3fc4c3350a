// Command lines under Wine, as typed at a Command Prompt: the help, the
// refusals, and the registry left as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "expected_texts.h"
#include "tandrivo_test.h"
#include "wine.h"

namespace e2e {
namespace {

const std::string kUsage =
    expected::joined(expected::lines(expected::kHelp, "\r\n", expected::kUsageLines));
const std::string kHelp = expected::joined(expected::lines(expected::kHelp, "\r\n"));
const std::string kRefusal = expected::joined(expected::lines(expected::kRefusal, "\r\n"));

// The README shows the help and the completion texts as the program prints
// them, the completion's trailing blank included.
TEST_F(TandrivoTest, TheReadmeShowsTheTextsAsPrinted) {
  const std::string readme = slurp(README_FILE);
  const auto block = [](std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return "```\n" + text + "```\n";
  };
  const Result help = tandrivo({"/?"});
  ASSERT_EQ(help.status, 0);
  EXPECT_NE(readme.find(block(help.out)), std::string::npos) << help.out;
  const Result run = tandrivo({"C:\\ruk"});
  ASSERT_EQ(run.status, 0);
  EXPECT_NE(readme.find(block(run.out)), std::string::npos) << run.out;
  const Result again = tandrivo({"C:\\ruk"});
  ASSERT_EQ(again.status, 0);
  EXPECT_NE(readme.find(block(again.out)), std::string::npos) << again.out;
}

// Wine reports Windows 98 (platform 1) while HKCU\Software\Wine says so.
void pretendWindows98(bool on) {
  Args ops = {"key", "Software\\Wine"};
  const Args set = setOps({{"Version", sz(u"win98")}});
  if (on) ops.insert(ops.end(), set.begin(), set.end());
  if (!on) ops.insert(ops.end(), {"del", set[1]});
  regtool(ops);
}

// Every command line that is decided before anything is written, as typed at
// a Command Prompt: its status, both streams, and the registry left as it was.
TEST_F(TandrivoTest, CommandLinesDecidedBeforeAnythingIsWritten) {
  const std::string noChanges = " No changes to registry was made.\r\n";
  const auto unknown = [](const std::string& option) {
    return expected::unknownOption(option, "\r\n");
  };
  const auto unknownSlash = [](const std::string& option, const std::string& root) {
    return expected::unknownOption(option, root, "\r\n");
  };
  std::string dryRun;
  for (const std::string& line : expected::variableLines(
           [](const expected::Variable& v) {
             return std::string(v.name) + ": set, (not set) -> " + v.value + "\r\n";
           },
           {{"PATH", "PATH: appended, C:\\x -> C:\\x;C:\\ruk\\bin\r\n"}})) {
    dryRun += line;
  }
  dryRun += std::to_string(expected::kVariableCount) + " variables would change\r\n";
  const struct {
    bool windows98;
    const char* typed;  // the command line after the program's name
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      // Help, in every form.
      {false, "/?", 0, kHelp, ""},
      {false, "-?", 0, kHelp, ""},
      {false, "-h", 0, kHelp, ""},
      {false, "--help", 0, kHelp, ""},
      {false, "/h", 0, kHelp, ""},
      {false, "/HELP", 0, kHelp, ""},
      {false, "C:\\ruk --bogus /Help", 0, kHelp, ""},
      // The version the build gave the program.
      {false, "--version", 0, std::string("Tandrivo ") + TANDRIVO_VERSION + "\r\n", ""},
      {false, "/Version C:\\ruk", 0, std::string("Tandrivo ") + TANDRIVO_VERSION + "\r\n", ""},
      // Windows forms of the options that only read.
      {false, "/dry-run C:\\ruk", 0, dryRun, ""},
      {false, "C:\\ruk /DRY-RUN /Notify", 0, dryRun, ""},
      {false, "/UNDO", 0, "Nothing to undo.\r\n", ""},
      {false, "/undo C:\\ruk", 0, "Nothing to undo for C:\\ruk.\r\n", ""},
      {false, "/List", 0, "No runs are recorded.\r\n", ""},
      // No root, or an empty one.
      {false, "", 1, kUsage, ""},
      {false, "\"\"", 1, kUsage, ""},
      {false, "--dry-run", 1, kUsage, ""},
      {false, "/notify \"\"", 1, kUsage, ""},
      // Unknown options.
      {false, "C:\\ruk --undo-all", 1, "", unknown("--undo-all")},
      {false, "-dry-run C:\\ruk", 1, "",
       "Error: unknown option -dry-run; did you mean --dry-run? tandrivo /? lists the options. No "
       "changes to registry was made.\r\n"},
      {false, "-H", 1, "", unknown("-H")},
      {false, "-v", 1, "", unknown("-v")},
      {false, "-x C:\\ruk", 1, "", unknown("-x")},
      {false, "/x C:\\ruk", 1, "", unknownSlash("/x", "\\x")},
      {false, "/ruk", 1, "", unknownSlash("/ruk", "\\ruk")},
      // An option typed twice is named as typed first; --print takes its first format.
      {false, "--list /dry-run --dry-run", 1, "",
       "Error: --list and /dry-run cannot go together; tandrivo /? lists the options." + noChanges},
      {false, "--print bash --print cmd C:\\ruk", 1, "",
       "Error: unknown format bash for --print; it is one of cmd, powershell, github or azure: "
       "tandrivo --print cmd C:\\ruk. Nothing was printed.\r\n"},
      // One root, and only one.
      {false, "C:\\Program Files\\ruk", 1, "",
       "Error: 2 root directories were given, where one is expected: C:\\Program and Files\\ruk. "
       "A root with blanks in it is typed in quotation marks: tandrivo \"C:\\Program "
       "Files\\ruk\"." +
           noChanges},
      {false, "C:\\ruk D:\\other", 1, "",
       "Error: 2 root directories were given, where one is expected: C:\\ruk and D:\\other. A "
       "root with blanks in it is typed in quotation marks: tandrivo \"C:\\ruk D:\\other\"." +
           noChanges},
      {false, "--undo \"\"", 1, "",
       "Error: the root directory given to --undo is empty; without a root, --undo takes back "
       "the latest run." +
           noChanges},
      // What cannot go together.
      {false, "--list /undo", 1, "",
       "Error: --list and /undo cannot go together; tandrivo /? lists the options." + noChanges},
      {false, "C:\\ruk -- cmd", 1, "",
       "Error: -- goes only with --shell, which runs the program after it: tandrivo --shell "
       "C:\\ruk -- PROGRAM ARGUMENTS..." +
           noChanges},
      // Off NT: the refusal, whatever was asked.
      {true, "C:\\ruk", 1, kRefusal, ""},
      {true, "", 1, kRefusal, ""},
      {true, "/?", 1, kRefusal, ""},
      {true, "--version", 1, kRefusal, ""},
      {true, "--dry-run C:\\ruk", 1, kRefusal, ""},
  };
  plant({{"PATH", sz(u"C:\\x")}});
  // The environment, and whether the program's own key exists.
  const Args state = {"dump", "key", "Software", "subkeys"};
  const std::string before = regtool(state);
  ASSERT_EQ(before.find("Tandrivo"), std::string::npos) << before;
  const std::string program = "\"" + windowsPath(TANDRIVO_EXE) + "\"";
  for (const auto& c : cases) {
    const std::string row = (c.windows98 ? "Windows 98: [" : "[") + std::string(c.typed) + "]";
    if (c.windows98) pretendWindows98(true);
    const Result result = runWine({LAUNCH_EXE, program + " " + c.typed});
    if (c.windows98) pretendWindows98(false);
    EXPECT_EQ(result.status, c.status) << row;
    EXPECT_EQ(result.out, c.out) << row;
    EXPECT_EQ(result.err, c.err) << row;
    EXPECT_EQ(regtool(state), before) << row << ": something was written";
  }
}

TEST_F(TandrivoTest, RefusedRootsLeaveTheRegistryAsItWas) {
  const struct {
    std::string root;
    std::string message;
  } cases[] = {
      {"C:\\" + std::string(482, 'r'),
       "Error: the root directory is 485 characters long; at most 484 are supported. "
       "No changes to registry was made.\r\n"},
      {"C:\\ruk;C:\\evil",
       "Error: the root directory must not contain \";\", which separates the entries of PATH. "
       "No changes to registry was made.\r\n"},
  };
  const Values before = {{"PATH", sz(u"C:\\x")}, {"RUKTMPDIR", sz(u"C:\\old")}};
  for (const auto& c : cases) {
    plant(before);
    const Result result = tandrivo({c.root});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(dump(), before);
  }
}

// Typed as a user types it: a backslash before the closing quote escapes it.
TEST_F(TandrivoTest, RefusesARootThatSwallowedItsClosingQuote) {
  const std::string program = "\"" + windowsPath(TANDRIVO_EXE) + "\"";
  const Values before = {{"PATH", sz(u"C:\\x")}};
  plant(before);
  const Result refused = runWine({LAUNCH_EXE, program + " \"C:\\Program Files\\ruk\\\""});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(
      refused.err,
      "Error: the root directory C:\\Program Files\\ruk\" contains a quotation mark, which no "
      "Windows path holds: a backslash right before a closing quote makes the quote part of "
      "the argument. Type the root without a trailing backslash, as \"C:\\Program Files\\ruk\". "
      "No changes to registry was made.\r\n");
  EXPECT_EQ(dump(), before);

  // As suggested; typed with the backslash doubled instead, it is kept, with a warning.
  const Result suggested = runWine({LAUNCH_EXE, program + " \"C:\\Program Files\\ruk\""});
  EXPECT_EQ(suggested.status, 0) << suggested.err;
  EXPECT_EQ(suggested.out, completion("C:\\Program Files\\ruk"));
  EXPECT_EQ(dump().at("RUKTMPDIR"), sz(u"C:\\Program Files\\ruk\\tmp"));
  const Result doubled = runWine({LAUNCH_EXE, program + " \"C:\\Program Files\\ruk\\\\\""});
  EXPECT_EQ(doubled.status, 0) << doubled.err;
  EXPECT_EQ(doubled.out, completion("C:\\Program Files\\ruk\\"));
  const std::string warning =
      "Warning: the root directory C:\\Program Files\\ruk\\ ends with a backslash, so every value "
      "has a doubled one (LIBRARY_PATH is C:\\Program Files\\ruk\\\\lib); C:\\Program Files\\ruk "
      "is "
      "probably what was meant. The values are written as typed.\r\n";
  EXPECT_EQ(doubled.err.substr(0, warning.size()), warning);
  EXPECT_EQ(dump().at("RUKTMPDIR"), sz(u"C:\\Program Files\\ruk\\\\tmp"));
}

}  // namespace
}  // namespace e2e
