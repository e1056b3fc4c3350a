// The Windows program, run under Wine, with the registry read back by regtool.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "expected_texts.h"
#include "tandrivo_test.h"
#include "wine.h"

namespace e2e {
namespace {

TEST_F(TandrivoTest, SetsTheVariablesAndReportsCompletion) {
  const Result result = tandrivo({"C:\\ruk"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, completion("C:\\ruk"));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(dump(), completeRun(u"C:\\ruk"));
}

TEST_F(TandrivoTest, RootsAreWrittenAndShownAsTyped) {
  for (const std::string root :
       {"C:\\ruk\\", "ruk", "C:\\100%s%d\\ruk", "C:\\Program Files\\ruk"}) {
    plant({});
    const Result result = tandrivo({root});
    EXPECT_EQ(result.status, 0) << root;
    EXPECT_EQ(result.out, completion(root)) << root;
    EXPECT_EQ(dump().at("C_INCLUDE_PATH"), sz(widen(root) + u"\\include")) << root;
  }
}

TEST_F(TandrivoTest, ReplacesExistingValuesWithText) {
  plant({{"RUKTMPDIR", expandSz(u"%TEMP%")},
         {"LIBRARY_PATH", {4, std::string("\x01\0\0\0", 4)}},
         {"BISON_HAIRY", sz(u"old")}});
  ASSERT_EQ(tandrivo({"C:\\ruk"}).status, 0);
  const Values values = dump();
  EXPECT_EQ(values.at("RUKTMPDIR"), sz(u"C:\\ruk\\tmp"));
  EXPECT_EQ(values.at("LIBRARY_PATH"), sz(u"C:\\ruk\\lib"));
  EXPECT_EQ(values.at("BISON_HAIRY"), sz(u"C:\\ruk\\share\\bison.hairy"));
}

TEST_F(TandrivoTest, KeepsRootsOutsideTheAnsiCodePage) {
  const Result result = tandrivo({u8"D:\\Łódź\\ruk"});
  EXPECT_EQ(result.status, 0);
  // Redirected output is in the ANSI code page (1252 here), which has no Ł or ź.
  EXPECT_EQ(result.out, completion("D:\\?\xF3"
                                   "d?\\ruk"));
  EXPECT_EQ(dump(), completeRun(u"D:\\Łódź\\ruk"));
}

TEST_F(TandrivoTest, StoresTheLongestRootWhole) {
  const std::string root = "C:\\" + std::string(481, 'r');
  const Result result = tandrivo({root});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, completion(root));
  EXPECT_EQ(dump(), completeRun(widen(root)));
}

TEST_F(TandrivoTest, ReportsAKeyThatCannotBeOpened) {
  const Values before = {{"PATH", sz(u"C:\\x")}};
  plant(before);
  regtool({"lock"});
  const Result result = tandrivo({"C:\\ruk"});
  regtool({"unlock"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  const std::string prefix = "Error: cannot open registry key HKEY_CURRENT_USER\\Environment: ";
  EXPECT_EQ(result.err.substr(0, prefix.size()), prefix);
  // One line with the reason, then that the run changed nothing.
  const std::string closing = "\r\nNothing was changed.\r\n";
  ASSERT_GT(result.err.size(), prefix.size() + closing.size() + 1) << "no reason given";
  EXPECT_EQ(result.err.substr(result.err.size() - closing.size()), closing);
  EXPECT_EQ(result.err.find('\n'), result.err.size() - closing.size() + 1)
      << "one line: " << result.err;
  EXPECT_EQ(dump(), before);
}

// PATH is planted without a terminating zero, so any rewrite shows: what the
// program writes always carries one.
TEST_F(TandrivoTest, ExtendsPathOnlyWhenTheDirectoryIsNotAnEntry) {
  const struct {
    std::optional<std::u16string> before;  // nullopt: no PATH at all
    std::optional<std::u16string> after;   // nullopt: left exactly as it was
  } cases[] = {
      {std::nullopt, u"C:\\ruk\\bin"},
      {u"", u"C:\\ruk\\bin"},
      {u"C:\\ruk\\bin", std::nullopt},
      {u"C:\\x;C:\\ruk\\bin;C:\\y", std::nullopt},
      {u"C:\\x;C:\\ruk\\bin", std::nullopt},
      {u"C:\\x", u"C:\\x;C:\\ruk\\bin"},
      {u"C:\\x;", u"C:\\x;;C:\\ruk\\bin"},
      {u"C:\\RUK\\BIN", u"C:\\RUK\\BIN;C:\\ruk\\bin"},
      {u"C:\\ruk\\bin\\", u"C:\\ruk\\bin\\;C:\\ruk\\bin"},
      {u"C:\\ruk\\bin2;C:\\ruk\\bin", std::nullopt},
      {u"C:\\Users\\Łukasz\\bin", u"C:\\Users\\Łukasz\\bin;C:\\ruk\\bin"},
  };
  for (const auto& c : cases) {
    const std::string row = c.before ? "\"" + toAscii(*c.before) + "\"" : "(none)";
    Values before;
    if (c.before) before["PATH"] = {kRegSz, utf16(*c.before, false)};
    plant(before);
    const Result result = tandrivo({"C:\\ruk"});
    EXPECT_EQ(result.status, 0) << row;
    EXPECT_EQ(result.out, completion("C:\\ruk")) << row;
    const Value expected = c.after ? sz(*c.after) : before.at("PATH");
    EXPECT_EQ(dump().at("PATH"), expected) << row;
  }
}

// The text ends at its first zero, but a list is rewritten only when nothing
// stored after that zero would be lost.
TEST_F(TandrivoTest, LeavesListsHoldingMoreThanTheirText) {
  const struct {
    const char* what;
    std::string data;
    const char* message;  // nullptr: extended as usual
  } cases[] = {
      {"a second string", utf16(u"C:\\a") + utf16(u"C:\\b"),
       "Error: environment variable PATH holds more data after the end of its text, which "
       "rewriting it would lose; left unchanged\r\n"},
      {"17 bytes", utf16(u"C:\\a;C:\\b", false).substr(0, 17),
       "Error: environment variable PATH holds an odd number of bytes, which is not whole text; "
       "left unchanged\r\n"},
      {"three zeros", utf16(u"C:\\a") + utf16(u"") + utf16(u""), nullptr},
  };
  for (const auto& c : cases) {
    const Value before = {kRegSz, c.data};
    plant({{"PATH", before}});
    const Result result = tandrivo({"C:\\ruk"});
    Values expected = completeRun(u"C:\\ruk");
    if (c.message != nullptr) {
      EXPECT_EQ(result.status, 1) << c.what;
      EXPECT_EQ(result.out, "") << c.what;
      EXPECT_EQ(result.err,
                std::string(c.message) + expected::writtenCount(expected::kSetCount, "\r\n"))
          << c.what;
      expected["PATH"] = before;
    } else {
      EXPECT_EQ(result.status, 0) << c.what;
      expected["PATH"] = sz(u"C:\\a;C:\\ruk\\bin");
    }
    EXPECT_EQ(dump(), expected) << c.what;
  }
}

// Reading and setting values is all a run needs of the key.
TEST_F(TandrivoTest, NeedsOnlyReadAndWriteAccess) {
  regtool({"readwrite"});
  const Result result = tandrivo({"C:\\ruk"});
  regtool({"unlock"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, completion("C:\\ruk"));
  EXPECT_EQ(dump(), completeRun(u"C:\\ruk"));
}

// Runs started at once take turns: every run's entry is in PATH exactly once
// after what was there, and the ten other values all come from one of them.
void expectRunsAtOnceToTakeTurns(const std::u16string& path, const std::string& trial) {
  std::vector<Args> commands;
  std::vector<std::string> roots;
  for (int i = 0; i < 20; ++i) {
    roots.push_back(std::string("C:\\r") + (i < 10 ? "0" : "") + std::to_string(i));
    commands.push_back({WINE_PROGRAM, TANDRIVO_EXE, roots.back()});
  }
  const std::vector<Result> results = runAtOnce(commands);
  for (std::size_t i = 0; i < roots.size(); ++i) {
    EXPECT_EQ(results[i].status, 0) << trial << roots[i] << ": " << results[i].err;
    EXPECT_EQ(results[i].out, completion(roots[i])) << trial << roots[i];
  }

  Values values = dump();
  const std::u16string stored = fromUtf16(values.at("PATH").data);
  ASSERT_EQ(stored.substr(0, path.size() + 1), path + u";") << trial << "the earlier PATH changed";
  ASSERT_EQ(stored.back(), u'\0') << trial;
  std::multiset<std::u16string> added;
  const std::u16string tail = stored.substr(path.size() + 1, stored.size() - path.size() - 2);
  for (std::size_t start = 0;;) {
    const std::size_t end = tail.find(u';', start);
    added.insert(tail.substr(start, end - start));
    if (end == std::u16string::npos) break;
    start = end + 1;
  }
  std::multiset<std::u16string> expected;
  for (const std::string& root : roots) expected.insert(widen(root) + u"\\bin");
  EXPECT_EQ(added, expected) << trial;

  values.erase("PATH");
  // RUKTMPDIR names the root of the run that came last: "C:\\rNN\\tmp" and its zero.
  const std::u16string tmp = fromUtf16(values.at("RUKTMPDIR").data);
  Values fromOneRoot = completeRun(tmp.substr(0, tmp.size() < 5 ? 0 : tmp.size() - 5));
  fromOneRoot.erase("PATH");
  EXPECT_EQ(values, fromOneRoot) << trial << "values from more than one root";
}

// A dry run that cannot open the key prints no count line, which a script
// would take for the truth, and fails (one that cannot have the lock: see
// SlowLockTest).
TEST_F(TandrivoTest, DryRunThatCouldNotReadPrintsNoCount) {
  const Values before = {{"PATH", sz(u"C:\\x")}};
  plant(before);
  regtool({"lock"});
  const Result locked = tandrivo({"--dry-run", "C:\\ruk"});
  regtool({"unlock"});
  EXPECT_EQ(locked.status, 1);
  EXPECT_EQ(locked.out, "");
  EXPECT_EQ(locked.err.rfind("Error: cannot open registry key HKEY_CURRENT_USER\\Environment: ", 0),
            0u)
      << locked.err;
  EXPECT_EQ(dump(), before);
}

TEST_F(TandrivoTest, RunsAtOnceTakeTurns) {
  std::u16string path;
  while (path.size() < 300) path += u"C:\\tools\\" + widen(std::to_string(path.size())) + u";";
  path.resize(300, u'x');
  for (int trial = 1; trial <= 3; ++trial) {
    plant({{"PATH", sz(path)}});
    expectRunsAtOnceToTakeTurns(path, "trial " + std::to_string(trial) + ": ");
  }
  std::u16string longest;
  while (longest.size() < 32767)
    longest += u"C:\\\u0141ukasz\\" + widen(std::to_string(longest.size())) + u";";
  longest.resize(32767, u'x');
  plant({{"PATH", sz(longest)}});
  expectRunsAtOnceToTakeTurns(longest, "32,767 characters: ");
}

TEST_F(TandrivoTest, KeepsLongPathsWhole) {
  for (const std::size_t length : {499u, 500u, 501u, 5000u, 30000u}) {
    std::u16string path;
    while (path.size() < length)
      path += u"C:\\Łukasz\\tools" + widen(std::to_string(path.size())) + u";";
    path.resize(length, u'x');
    plant({{"PATH", sz(path)}});
    const Result result = tandrivo({"C:\\ruk"});
    EXPECT_EQ(result.status, 0) << length;
    EXPECT_EQ(result.err, "") << length;
    EXPECT_EQ(dump().at("PATH"), sz(path + u";C:\\ruk\\bin")) << length;
  }
}

TEST_F(TandrivoTest, KeepsExpandablePathsExpandable) {
  plant({{"Path", expandSz(u"%USERPROFILE%\\bin;%SystemRoot%")}});
  ASSERT_EQ(tandrivo({"C:\\ruk"}).status, 0);
  const Values values = dump();
  ASSERT_EQ(values.count("Path"), 1u) << "the name's spelling changed";
  EXPECT_EQ(values.at("Path"), expandSz(u"%USERPROFILE%\\bin;%SystemRoot%;C:\\ruk\\bin"));
}

TEST_F(TandrivoTest, LeavesValuesThatAreNotTextAndSaysSo) {
  const struct {
    Value value;
    const char* typeName;
  } cases[] = {
      {{4, std::string("\x01\0\0\0", 4)}, "REG_DWORD"},
      {{3, "C:\\x"}, "REG_BINARY"},
      {{7, utf16(u"C:\\x") + utf16(u"")}, "REG_MULTI_SZ"},
      {{0, ""}, "REG_NONE"},
  };
  for (const auto& c : cases) {
    plant({{"PATH", c.value}});
    const Result result = tandrivo({"C:\\ruk"});
    EXPECT_EQ(result.status, 1) << c.typeName;
    EXPECT_EQ(result.out, "") << c.typeName;
    EXPECT_EQ(result.err, std::string("Error: environment variable PATH is of type ") + c.typeName +
                              ", not text; left unchanged\r\n" +
                              expected::writtenCount(expected::kSetCount, "\r\n"));
    Values expected = completeRun(u"C:\\ruk");
    expected["PATH"] = c.value;
    EXPECT_EQ(dump(), expected) << c.typeName;
  }
}

// The registry writes of a run, as Wine traces the program's calls: the name
// of each managed variable set, in order, and "flush" for each flush. Wine
// skips rewriting a value with the same data, so neither the stored bytes nor
// the key's last-write time would show a needless write; the trace does.
std::vector<std::string> tracedWrites(const Args& args) {
  Args command = {TANDRIVO_EXE};
  command.insert(command.end(), args.begin(), args.end());
  const Result result = runWine(command, "-all,trace+reg");
  EXPECT_EQ(result.status, 0) << result.err.substr(result.err.size() - 300);
  const Values managed = completeRun(u"");
  std::vector<std::string> writes;
  std::istringstream lines(result.err);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("trace:reg:NtFlushKey") != std::string::npos) writes.emplace_back("flush");
    const std::size_t at = line.find("trace:reg:NtSetValueKey (");
    if (at == std::string::npos) continue;
    const std::size_t open = line.find("L\"", at);
    const std::size_t close = open == std::string::npos ? open : line.find('"', open + 2);
    if (close == std::string::npos) continue;
    const std::string name = line.substr(open + 2, close - open - 2);
    if (managed.count(name) != 0) writes.push_back(name);
  }
  return writes;
}

// A run that finds every value as it would write it writes nothing at all,
// not even a flush, and the key's last-write time stays as it was. (The first
// run's first flush keeps its record.)
TEST_F(TandrivoTest, ASecondRunWritesNothing) {
  plant({{"PATH", sz(u"C:\\x")}});
  // The record's flush, every variable in order, then the flush of the environment.
  std::vector<std::string> writes = {"flush"};
  for (const char* name : expected::variableNames()) writes.emplace_back(name);
  writes.emplace_back("flush");
  EXPECT_EQ(tracedWrites({"C:\\ruk"}), writes);
  const Values first = dump();
  const std::string written = regtool({"time"});
  EXPECT_EQ(tracedWrites({"C:\\ruk"}), std::vector<std::string>{});
  EXPECT_EQ(regtool({"time"}), written);
  EXPECT_EQ(dump(), first);
}

TEST_F(TandrivoTest, DryRunShowsTheChangesAndWritesNothing) {
  const Values before = {{"Path", expandSz(u"%USERPROFILE%\\bin;C:\\Users\\Łukasz\\bin")},
                         {"LIBRARY_PATH", sz(u"C:\\ruk\\lib")},
                         {"RUKTMPDIR", {kRegSz, utf16(u"C:\\ruk\\tmp", false)}}};
  plant(before);
  const std::string written = regtool({"time"});
  const Result result = tandrivo({"C:\\ruk", "--dry-run"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // Redirected output is in the ANSI code page (1252 here), which has no Ł.
  EXPECT_EQ(result.out,
            expected::joined(expected::variableLines(
                [](const expected::Variable& v) {
                  return std::string(v.name) + ": set, (not set) -> " + v.value + "\r\n";
                },
                {{"LIBRARY_PATH", "LIBRARY_PATH: unchanged, C:\\ruk\\lib\r\n"},
                 {"RUKTMPDIR",
                  "RUKTMPDIR: set, C:\\ruk\\tmp (without a terminating zero) -> C:\\ruk\\tmp\r\n"},
                 {"PATH",
                  "PATH: appended, %USERPROFILE%\\bin;C:\\Users\\?ukasz\\bin (REG_EXPAND_SZ) -> "
                  "%USERPROFILE%\\bin;C:\\Users\\?ukasz\\bin;C:\\ruk\\bin (REG_EXPAND_SZ)\r\n"}})) +
                std::to_string(expected::kVariableCount - 1) + " variables would change\r\n");
  EXPECT_EQ(dump(), before);
  EXPECT_EQ(regtool({"time"}), written);
}

TEST_F(TandrivoTest, ASecondRunChangesNothing) {
  plant({{"PATH", expandSz(u"%USERPROFILE%\\bin;C:\\Users\\Łukasz\\bin")},
         {"CPLUS_INCLUDE_PATH", sz(u"C:\\mine")}});
  ASSERT_EQ(tandrivo({"C:\\ruk"}).status, 0);
  const Values first = dump();
  EXPECT_EQ(first.at("CPLUS_INCLUDE_PATH"), sz(u"C:\\ruk\\include\\g++;C:\\ruk\\include"));
  const Result second = tandrivo({"C:\\ruk"});
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out,
            "The user environment already holds the ruk root directory: C:\\ruk\r\n"
            "Nothing was changed.\r\n");
  EXPECT_EQ(second.err, "");
  EXPECT_EQ(dump(), first);
}

// The ten variables, and USERPROFILE, as a program started from now on
// receives them: the prefix's wineserver is restarted first, which stands in
// for the restart the program asks for, so that every process gets an
// environment built afresh from HKEY_CURRENT_USER\Environment. `program` is
// a command line for launch.exe, which runs it as a Command Prompt would.
Result afterRestart(const std::string& program) {
  restartWineServer();
  // Wine hands this process's environment on: none of it may show through.
  std::string command = program;
  for (const char* name : expected::variableNames(expected::kSetCount)) {
    unsetenv(name);
    command += std::string(" ") + name;
  }
  return runWine({LAUNCH_EXE, command + " USERPROFILE PATH"});
}

std::map<std::string, std::string> variables(const std::string& printed) {
  std::istringstream lines(printed);
  std::map<std::string, std::string> seen;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) seen[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return seen;
}

// A program in the tree's bin is found by its bare name after the restart
// and sees the run's values; after --undo and another restart it is not
// found, and the values from before the run are back.
TEST_F(TandrivoTest, AProgramStartedAfterTheRestartSeesTheTree) {
  plant({{"PATH", expandSz(u"%USERPROFILE%\\tools")}, {"LIBRARY_PATH", sz(u"D:\\old\\lib")}});
  ASSERT_EQ(tandrivo({"C:\\ruk"}).status, 0);
  // A name of its own: one that only a search of PATH can find (launch.exe
  // would find printenv.exe beside itself).
  const std::string placed = std::string(WINE_PREFIX) + "/drive_c/ruk/bin/rukenv.exe";
  ASSERT_EQ(runProcess({"/bin/cp", PRINTENV_EXE, placed}).status, 0);
  const Result installed = afterRestart("rukenv");

  ASSERT_EQ(installed.status, 0) << installed.err;
  std::map<std::string, std::string> seen = variables(installed.out);
  const auto set = expected::setValues<std::map<std::string, std::string>>();
  for (const auto& [name, value] : set) EXPECT_EQ(seen[name], value) << name;
  // The user's PATH comes after the system's, expanded.
  const std::string user = seen["USERPROFILE"] + "\\tools;C:\\ruk\\bin";
  const std::string path = seen["PATH"];
  ASSERT_FALSE(seen["USERPROFILE"].empty()) << installed.out;
  ASSERT_GT(path.size(), user.size()) << path;
  EXPECT_EQ(path.substr(path.size() - user.size()), user) << path;
  EXPECT_EQ(path.rfind("C:\\windows\\system32;", 0), 0u) << path;

  ASSERT_EQ(tandrivo({"--undo"}).status, 0);
  const Result gone = afterRestart("rukenv");
  EXPECT_NE(gone.status, 0) << gone.out;
  EXPECT_EQ(gone.err, "launch: CreateProcessW failed with error 2\r\n");
  const Result undone = afterRestart("C:\\ruk\\bin\\rukenv.exe");
  runProcess({"/bin/rm", "-f", placed});
  ASSERT_EQ(undone.status, 0) << undone.err;
  seen = variables(undone.out);
  EXPECT_EQ(seen["LIBRARY_PATH"], "D:\\old\\lib");
  for (const auto& [name, value] : set) {
    if (name != "LIBRARY_PATH") {
      EXPECT_EQ(seen.count(name), 0u) << name << "=" << seen[name];
    }
  }
  const std::string before = seen["USERPROFILE"] + "\\tools";
  ASSERT_GT(seen["PATH"].size(), before.size());
  EXPECT_EQ(seen["PATH"].substr(seen["PATH"].size() - before.size()), before) << seen["PATH"];
}

// On a console the text goes out as UTF-16, so the root shows as typed even
// outside the ANSI code page. `script` gives Wine a terminal to run in.
TEST_F(TandrivoTest, ShowsTheRootAsTypedOnAConsole) {
  const std::string command =
      shellQuoted(WINE_PROGRAM) + " " + shellQuoted(TANDRIVO_EXE) + u8" 'D:\\Łódź\\ruk'";
  const Result result = runProcess({"/usr/bin/script", "-qec", command, "/dev/null"});
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find(u8"to the ruk root directory: D:\\Łódź\\ruk"), std::string::npos)
      << result.out;
  EXPECT_EQ(dump().at("RUKTMPDIR"), sz(u"D:\\Łódź\\ruk\\tmp"));
}

}  // namespace
}  // namespace e2e
