// --shell under Wine: the program it starts gets every argument and the whole
// environment, with the tree's values, and the registry is left as it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "expected_texts.h"
#include "wine.h"

namespace e2e {
namespace {

using Args = std::vector<std::string>;
using Environment = std::map<std::string, std::string>;

// The nine values, as a program started through --shell C:\ruk sees them.
const Environment kTreeValues = expected::setValues<Environment>();

std::string utf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// What showargs.exe printed: its arguments, and its environment by name.
struct Shown {
  Args arguments;
  Environment environment;
};

Shown shown(const std::string& printed) {
  Shown result;
  std::istringstream lines(printed);
  std::string kind, hex;
  while (lines >> kind >> hex) {
    std::string bytes;
    for (std::size_t i = 0; hex != "-" && i + 1 < hex.size(); i += 2) {
      bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    const std::string text = utf8(fromUtf16(bytes));
    if (kind == "arg") {
      result.arguments.push_back(text);
    } else if (const std::size_t equals = text.find('=', 1); equals != std::string::npos) {
      result.environment[text.substr(0, equals)] = text.substr(equals + 1);
    }
  }
  return result;
}

class ShellTest : public ::testing::Test {
 protected:
  const std::string placed = std::string(WINE_PREFIX) + "/drive_c/ruk/bin/rukargs.exe";

  void SetUp() override {
    startFrom({{"PATH", sz(u"C:\\tools")}, {"LIBRARY_PATH", sz(u"D:\\old\\lib")}});
    // Wine hands this process's environment on: none of the tree's values
    // may come from here.
    for (const auto& [name, value] : kTreeValues) unsetenv(name.c_str());
    unsetenv("PROMPT");
    unsetenv("SHOWARGS_EXIT");
    // A name that only a search of the changed PATH finds.
    ASSERT_EQ(runProcess({"/bin/cp", SHOWARGS_EXE, placed}).status, 0);
  }
  void TearDown() override {
    unsetenv("SHOWARGS_EXIT");
    runProcess({"/bin/rm", "-f", placed});
  }

  // The registry is as it was, to its last-write time, and nothing recorded.
  void expectNothingWritten(const Values& before, const std::string& time) {
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(regtool({"time"}), time);
    EXPECT_EQ(regtool({"key", "Software\\Tandrivo", "subkeys"}), "");
  }
};

TEST_F(ShellTest, RunsAProgramWithEveryArgumentAndTheTreesEnvironment) {
  const Values before = dump();
  const std::string time = regtool({"time"});
  setenv("SHOWARGS_EXIT", "7", 1);
  setenv("RUK_E2E_OWN", "100% & \"kept\" ^|<>", 1);  // one of the console's own entries
  const Result direct = runWine({placed});
  ASSERT_EQ(direct.status, 7) << direct.err;

  const Args arguments = {"",
                          "a b",
                          "tab\there",
                          "\"",
                          "say \"hi\"",
                          "back\\\"slash",
                          "two\\\\\"slashes",
                          "end\\",
                          "ends\\\\",
                          "C:\\Program Files\\ruk\\",
                          "  ",
                          "--undo",
                          "/?",
                          "--",
                          "%PATH%",
                          u8"D:\\Łódź"};
  Args command = {"--shell", "C:\\ruk", "--", "rukargs"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const Result result = tandrivo(command);
  unsetenv("RUK_E2E_OWN");
  EXPECT_EQ(result.status, 7);
  EXPECT_EQ(result.err, "");
  const Shown seen = shown(result.out);
  EXPECT_EQ(seen.arguments, arguments);

  // Everything else exactly as a program started directly gets it.
  Environment expected = shown(direct.out).environment;
  ASSERT_EQ(expected.at("RUK_E2E_OWN"), "100% & \"kept\" ^|<>");
  const std::string path = expected.at("PATH");
  for (const auto& [name, value] : kTreeValues) expected[name] = value;
  expected["PATH"] = "C:\\ruk\\bin;" + path;
  expected["PROMPT"] = "(ruk) $P$G";
  EXPECT_EQ(seen.environment, expected);
  expectNothingWritten(before, time);
}

// The tree's bin comes first, once: other spellings of it later on PATH are
// taken out, and a PATH that starts with it stays as it is. A tree elsewhere
// than C:\ruk is only warned of; rukargs is found in C:\ruk\bin further on.
TEST_F(ShellTest, PutsTheTreesBinFirstOnce) {
  setenv("SHOWARGS_EXIT", "0", 1);
  const Result once = tandrivo({"--shell", "C:\\ruk", "--", "rukargs"});
  ASSERT_EQ(once.status, 0) << once.err;
  const std::string path = shown(once.out).environment.at("PATH");
  ASSERT_EQ(path.rfind("C:\\ruk\\bin;", 0), 0u) << path;
  const std::string rest = path.substr(std::string("C:\\ruk\\bin;").size());
  const struct {
    std::string root;
    std::string parentPath;
    std::string path;
  } cases[] = {
      {"C:\\ruk", path, path},
      {"C:\\ruk", "C:\\x;c:/RUK/bin/;\"C:\\ruk\\.\\bin\";" + rest, "C:\\ruk\\bin;C:\\x;" + rest},
      // ".." and an unclosed quotation mark, as every spelling is read.
      {"C:\\ruk", "C:\\x;C:\\ruk\\..\\ruk\\bin;\"C:\\ruk\\bin;" + rest,
       "C:\\ruk\\bin;C:\\x;" + rest},
      // Letter case as Windows folds it: ı is i, ſ is s, ł is Ł; ß is not ss.
      {"C:\\ruk", u8"C:\\RUK\\BıN;" + rest, "C:\\ruk\\bin;" + rest},
      {u8"C:\\ſrc", "C:\\x;C:\\SRC\\BIN\\;C:\\ruk\\bin;" + rest,
       u8"C:\\ſrc\\bin;C:\\x;C:\\ruk\\bin;" + rest},
      {u8"C:\\Users\\Łukasz", u8"C:\\Users\\łukasz\\bin;C:\\ruk\\bin;" + rest,
       u8"C:\\Users\\Łukasz\\bin;C:\\ruk\\bin;" + rest},
      {u8"C:\\Straße", u8"C:\\STRASSE\\bin;C:\\STRAßE\\bin;C:\\ruk\\bin;" + rest,
       u8"C:\\Straße\\bin;C:\\STRASSE\\bin;C:\\ruk\\bin;" + rest},
  };
  for (const auto& c : cases) {
    setenv("LAUNCH_PATH", c.parentPath.c_str(), 1);
    const Result nested =
        runWine({LAUNCH_EXE, windowsPath(TANDRIVO_EXE) + " --shell " + c.root + " -- rukargs"});
    unsetenv("LAUNCH_PATH");
    ASSERT_EQ(nested.status, 0) << nested.err;
    EXPECT_EQ(shown(nested.out).environment.at("PATH"), c.path) << c.parentPath;
  }
}

// With another compiler's folder first on the machine's PATH, the tree's
// programs run: the one started, and those that a child of it starts by name.
TEST_F(ShellTest, TheTreesProgramsWinOverOthersOnThePath) {
  const OtherCompilers others;
  // As a new process finds them without the tree.
  Result result = runWine({LAUNCH_EXE, "gcc"});
  ASSERT_EQ(result.out, "C:\\othertools\\gcc.exe\r\n") << result.err;

  const struct {
    Args command;
    std::string ran;
  } cases[] = {
      {{"mingw32-make"}, "C:\\ruk\\bin\\mingw32-make.exe\r\n"},
      {{"cmd", "/c", "gcc"}, "C:\\ruk\\bin\\gcc.exe\r\n"},
  };
  for (const auto& c : cases) {
    Args command = {"--shell", "C:\\ruk", "--"};
    command.insert(command.end(), c.command.begin(), c.command.end());
    result = tandrivo(command);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, c.ran) << c.command[0];
    EXPECT_EQ(result.err, "") << c.command[0];
  }
}

// A PATH that a variable cannot hold with the tree's bin is refused, never
// handed on cut.
TEST_F(ShellTest, RefusesAPathTooLongForTheProgram) {
  const Values before = dump();
  const std::string time = regtool({"time"});
  setenv("LAUNCH_PATH", ("C:\\" + std::string(32757, 'p')).c_str(), 1);
  const Result result =
      runWine({LAUNCH_EXE, windowsPath(TANDRIVO_EXE) + " --shell C:\\ruk -- rukargs"});
  unsetenv("LAUNCH_PATH");
  EXPECT_EQ(result.status, 126);
  EXPECT_EQ(result.err,
            "Error: cannot set PATH for the program: with the tree's values it would be 32771 "
            "characters long, and a variable holds at most 32767. Nothing was started.\r\n");
  EXPECT_EQ(result.out, "");
  expectNothingWritten(before, time);
}

TEST_F(ShellTest, TellsWhatCouldNotBeStarted) {
  ASSERT_EQ(runProcess({"/bin/sh", "-c",
                        "echo not a program > " + std::string(WINE_PREFIX) +
                            "/drive_c/ruk/bin/notexe.exe"})
                .status,
            0);
  // A batch file that the names below would run through cmd, were they not refused.
  ASSERT_EQ(runProcess({"/bin/sh", "-c",
                        "printf '@echo ran\\r\\n' > " + std::string(WINE_PREFIX) +
                            "/drive_c/ruk/bin/b.cmd"})
                .status,
            0);
  const Values before = dump();
  const std::string time = regtool({"time"});
  const struct {
    Args command;
    int status;
    std::string error;
  } cases[] = {
      {{"nosuch"},
       127,
       "Error: cannot find the program nosuch: no folder of PATH holds nosuch.exe. Nothing was "
       "started.\r\n"},
      {{"C:\\ruk\\bin\\nosuch.exe", "x"},
       127,
       "Error: cannot find the program C:\\ruk\\bin\\nosuch.exe: C:\\ruk\\bin\\nosuch.exe does "
       "not exist. Nothing was started.\r\n"},
      // Wine's reason for a file that is not a program; Windows gives its own.
      {{"notexe"},
       126,
       "Error: cannot start the program C:\\ruk\\bin\\notexe.exe: Bad EXE format for "
       "C:\\ruk\\bin\\notexe.exe.\r\n"},
      {{"build.cmd", "a b"},
       125,
       "Error: build.cmd is a batch file: cmd, which runs it, reads its arguments again by its own "
       "rules, so they could not arrive as typed. Run it as tandrivo --shell C:\\ruk -- cmd /c "
       "build.cmd ARGUMENTS... Nothing was started.\r\n"},
      // Windows would open these as the batch files b.cmd and B.CMD.
      {{"b.cmd."},
       125,
       "Error: b.cmd. is a batch file: cmd, which runs it, reads its arguments again by its own "
       "rules, so they could not arrive as typed. Run it as tandrivo --shell C:\\ruk -- cmd /c "
       "b.cmd. ARGUMENTS... Nothing was started.\r\n"},
      {{"B.CMD "},
       125,
       "Error: B.CMD  is a batch file: cmd, which runs it, reads its arguments again by its own "
       "rules, so they could not arrive as typed. Run it as tandrivo --shell C:\\ruk -- cmd /c "
       "\"B.CMD \" ARGUMENTS... Nothing was started.\r\n"},
  };
  for (const auto& c : cases) {
    Args command = {"--shell", "C:\\ruk", "--"};
    command.insert(command.end(), c.command.begin(), c.command.end());
    const Result result = tandrivo(command);
    EXPECT_EQ(result.status, c.status) << c.error;
    EXPECT_EQ(result.err, c.error);
    EXPECT_EQ(result.out, "") << c.error;
  }
  runProcess({"/bin/rm", "-f", std::string(WINE_PREFIX) + "/drive_c/ruk/bin/notexe.exe"});
  runProcess({"/bin/rm", "-f", std::string(WINE_PREFIX) + "/drive_c/ruk/bin/b.cmd"});
  expectNothingWritten(before, time);
}

TEST_F(ShellTest, RefusesUnderWineWhatCannotGoTogether) {
  const Values before = dump();
  const std::string time = regtool({"time"});
  const struct {
    Args args;
    int status;
    std::string error;
  } cases[] = {
      {{"--shell", "C:\\ruk", "--undo", "--", "rukargs"},
       125,
       "Error: --shell cannot go together with --undo: it writes nothing and only starts a "
       "program. Nothing was started.\r\n"},
      {{"/SHELL", "--dry-run", "--notify", "C:\\ruk"},
       125,
       "Error: --shell cannot go together with --dry-run and --notify: it writes nothing and only "
       "starts a program. Nothing was started.\r\n"},
      {{"--shell", "--", "C:\\ruk"},
       125,
       "Error: --shell needs the root directory, before any --: tandrivo --shell C:\\ruk "
       "[-- PROGRAM ARGUMENTS...]. Nothing was started.\r\n"},
      {{"C:\\ruk", "--", "rukargs"},
       1,
       "Error: -- goes only with --shell, which runs the program after it: tandrivo --shell "
       "C:\\ruk -- PROGRAM ARGUMENTS... No changes to registry was made.\r\n"},
  };
  for (const auto& c : cases) {
    const Result result = tandrivo(c.args);
    EXPECT_EQ(result.status, c.status) << c.error;
    EXPECT_EQ(result.err, c.error);
    EXPECT_EQ(result.out, "") << c.error;
  }
  expectNothingWritten(before, time);
}

// The interpreter reads its commands from the input it was given. (Wine's
// cmd sets PROMPT to $P$G whatever it is given, so the prompt is checked
// with the interpreter that ComSpec names, below.)
TEST_F(ShellTest, TheDefaultInterpreterReadsItsInput) {
  const Values before = dump();
  const std::string time = regtool({"time"});
  char input[] = "/tmp/tandrivo-e2e-in-XXXXXX";
  const int fd = mkstemp(input);
  const std::string commands = "set\r\nexit 3\r\n";
  ASSERT_EQ(write(fd, commands.data(), commands.size()), static_cast<ssize_t>(commands.size()));
  close(fd);
  setenv("WINEPREFIX", WINE_PREFIX, 1);
  setenv("WINEDEBUG", "-all", 1);
  const Result result =
      runProcess({"/bin/sh", "-c", "exec \"$0\" \"$1\" --shell 'C:\\ruk' < \"$2\"", WINE_PROGRAM,
                  TANDRIVO_EXE, input});
  std::remove(input);
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.err, "");
  for (const auto& [name, value] : kTreeValues) {
    std::string line = "\r\n";
    line.append(name).append("=").append(value).append("\r\n");
    EXPECT_NE(result.out.find(line), std::string::npos) << name << " in " << result.out;
  }
  EXPECT_NE(result.out.find("\r\nPATH=C:\\ruk\\bin;"), std::string::npos) << result.out;
  expectNothingWritten(before, time);
}

TEST_F(ShellTest, StartsTheInterpreterThatComSpecNamesWithThePromptMarked) {
  setenv("SHOWARGS_EXIT", "5", 1);
  const Result result = runWine({"cmd", "/c",
                                 "set ComSpec=C:\\ruk\\bin\\rukargs.exe&& set PROMPT=$N$G&& " +
                                     windowsPath(TANDRIVO_EXE) + " --shell C:\\ruk"});
  EXPECT_EQ(result.status, 5) << result.err;
  const Shown seen = shown(result.out);
  EXPECT_EQ(seen.arguments, Args{});
  EXPECT_EQ(seen.environment.at("PROMPT"), "(ruk) $N$G");
  EXPECT_EQ(seen.environment.at("RUKTMPDIR"), "C:\\ruk\\tmp");
}

// A ComSpec that is no absolute path to a file is not searched for: the
// system's cmd.exe starts, not the tree's own cmd.exe first on PATH (here
// iam.exe, which would print its own name).
TEST_F(ShellTest, AComSpecThatIsABareNameStartsTheSystemsInterpreter) {
  const std::string planted = std::string(WINE_PREFIX) + "/drive_c/ruk/bin/cmd.exe";
  ASSERT_EQ(runProcess({"/bin/cp", IAM_EXE, planted}).status, 0);
  for (const char* comspec : {"cmd.exe", "cmd", "ruk\\bin\\cmd.exe"}) {
    const Result result = runWine({"cmd", "/c",
                                   "cd /d C:\\&& set ComSpec=" + std::string(comspec) +
                                       "&& set PATH=C:\\ruk\\bin;%PATH%&& " +
                                       windowsPath(TANDRIVO_EXE) + " --shell C:\\ruk"});
    EXPECT_EQ(result.status, 0) << comspec << ": " << result.err;
    EXPECT_EQ(result.err, "") << comspec;
    EXPECT_EQ(result.out.find("cmd.exe"), std::string::npos) << comspec << ": " << result.out;
  }
  runProcess({"/bin/rm", "-f", planted});
  // The tree's own, named by its whole path, is what ComSpec names.
  ASSERT_EQ(runProcess({"/bin/cp", IAM_EXE, planted}).status, 0);
  const Result named = runWine(
      {"cmd", "/c",
       "set ComSpec=C:\\ruk\\bin\\cmd.exe&& " + windowsPath(TANDRIVO_EXE) + " --shell C:\\ruk"});
  runProcess({"/bin/rm", "-f", planted});
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.out, "C:\\ruk\\bin\\cmd.exe\r\n");
}

}  // namespace
}  // namespace e2e
