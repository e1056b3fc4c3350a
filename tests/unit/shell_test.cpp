// --shell against the stand-ins: the environment it gives, the program it
// finds, the statuses it returns, and that it writes nothing.
#include <gtest/gtest.h>

#include "envwriter/shell_environment.h"
#include "fixtures.h"
#include "frontend/program_search.h"
#include "platform/memory_platform.h"
#include "platform/memory_process.h"

namespace tandrivo {
namespace {

using Texts = std::vector<std::string>;
using Environment = std::map<std::string, std::string, NameLess>;

// The nine values a run for C:\ruk sets.
const std::vector<Assignment> kSetValues = expected::setValues<std::vector<Assignment>>();

// PATH goes last, after the set values. The tests compare whole vectors, so this order is part of
// what treeEnvironment must return. Copying kSetValues leaves the shared constant as it is for the
// next case.
std::vector<Assignment> withPath(const std::string& path) {
  std::vector<Assignment> assignments = kSetValues;
  assignments.push_back({"PATH", path});
  return assignments;
}

// The nine are set as a run sets them, whatever they held; PATH gets the
// tree's bin first, once, so that the tree's programs win.
TEST(TreeEnvironmentTest, SetsTheNineAndPutsTheTreesBinFirst) {
  const struct {
    const char* what;
    // Names are looked up through NameLess, so a variable held as "Path" is the one that the
    // expected assignment calls "PATH".
    Environment before;
    std::vector<Assignment> assignments;
  } cases[] = {
      {"absent", {}, withPath("C:\\ruk\\bin")},
      {"empty", {{"PATH", ""}}, withPath("C:\\ruk\\bin")},
      {"present",
       {{"Path", "C:\\windows;C:\\tools"}},
       withPath("C:\\ruk\\bin;C:\\windows;C:\\tools")},
      {"expandable, kept as text",
       {{"PATH", "%USERPROFILE%\\bin;C:\\tools"}},
       withPath("C:\\ruk\\bin;%USERPROFILE%\\bin;C:\\tools")},
      {"a later entry taken out",
       {{"PATH", "C:\\x;C:\\ruk\\bin;D:\\y"}},
       withPath("C:\\ruk\\bin;C:\\x;D:\\y")},
      {"first already", {{"PATH", "C:\\ruk\\bin;C:\\x"}}, withPath("C:\\ruk\\bin;C:\\x")},
      {"only a part of an entry",
       {{"PATH", "C:\\ruk\\bin2;C:\\ruk"}},
       withPath("C:\\ruk\\bin;C:\\ruk\\bin2;C:\\ruk")},
      {"set values replaced",
       {{"CPLUS_INCLUDE_PATH", "C:\\mine"}, {"LIBRARY_PATH", "D:\\old"}, {"PATH", "C:\\ruk\\bin"}},
       withPath("C:\\ruk\\bin")},
  };
  for (const auto& c : cases) {
    MemoryProcess process;
    process.environment = c.before;
    // Vector equality checks order, the spelling of names and values together, so a plan that
    // holds the right values in another order fails here.
    EXPECT_EQ(treeEnvironment("C:\\ruk", process), c.assignments) << c.what;
    // The plan is returned, not carried out: the process passed in must still hold exactly what it
    // held before the call.
    EXPECT_EQ(process.environment, c.before) << c.what << ": only planned";
  }
}

// Every spelling of the tree's bin after the first entry is taken out, and
// nothing else: other folders, empty entries and the order stay.
TEST(TreeEnvironmentTest, TakesOutEverySpellingOfTheFolderAndNothingElse) {
  const struct {
    // A PATH value is split at each ";", and empty entries count as entries. "C:\x;;C:\ruk\bin;"
    // has four: C:\x, an empty one, the folder and another empty one. With the folder taken out
    // and put in front, the result is "C:\ruk\bin;C:\x;;", so both empty entries survive.
    const char* list;
    // This spelling is the one that ends up in front, with its own letter case and closing
    // backslash, even when the list already held the folder spelled otherwise.
    const char* folder;
    const char* after;
  } cases[] = {
      {"C:\\RUK\\BIN", "C:\\ruk\\bin", "C:\\ruk\\bin"},
      {"c:/ruk/bin/", "C:\\ruk\\bin", "C:\\ruk\\bin"},
      {"C:\\ruk\\bin\\\\;C:\\ruk\\.\\bin\\.;C:\\ruk\\\\bin", "C:\\ruk\\bin", "C:\\ruk\\bin"},
      {"\"C:\\ruk\\bin\";\"C:\\x y\"", "C:\\ruk\\bin", "C:\\ruk\\bin;\"C:\\x y\""},
      {"C:\\x;;C:\\ruk\\bin;", "C:\\ruk\\bin", "C:\\ruk\\bin;C:\\x;;"},
      {"C:\\ruk\\bin\\..;C:\\ruk\\bin.;D:\\ruk\\bin;C:\\ruk", "C:\\ruk\\bin",
       "C:\\ruk\\bin;C:\\ruk\\bin\\..;C:\\ruk\\bin.;D:\\ruk\\bin;C:\\ruk"},
      {"\\\\server\\share\\bin;\\server\\share\\bin", "\\\\SERVER\\share\\bin\\",
       "\\\\SERVER\\share\\bin\\;\\server\\share\\bin"},
      {"bin;.\\bin;C:\\bin", "bin", "bin;C:\\bin"},
      // An unclosed quotation mark is taken off as a closed one is.
      {"\"C:\\ruk\\bin;C:\\x", "C:\\ruk\\bin", "C:\\ruk\\bin;C:\\x"},
      {"C:\\x;C:\\ruk\\..\\ruk\\bin;C:\\ruk\\lib\\..\\bin\\", "C:\\ruk\\bin", "C:\\ruk\\bin;C:\\x"},
      // Letter case as Windows folds it: ł and Ł are one letter, ſ is s, ı
      // is i; ß is not ss.
      {u8"C:\\Users\\łukasz\\bin;C:\\x", u8"C:\\Users\\Łukasz\\bin",
       u8"C:\\Users\\Łukasz\\bin;C:\\x"},
      {u8"C:\\ſrc\\tıme\\bin;C:\\ruk", "C:\\SRC\\TIME\\bin", "C:\\SRC\\TIME\\bin;C:\\ruk"},
      {u8"C:\\STRASSE\\bin;C:\\STRAßE\\bin", u8"C:\\straße\\bin",
       u8"C:\\straße\\bin;C:\\STRASSE\\bin"},
  };
  for (const auto& c : cases) {
    // Spellings are compared only to decide what to take out. Entries that stay are expected
    // character for character, with their quotation marks and dots, so a normalized form must not
    // leak into the result.
    EXPECT_EQ(withFolderFirst(c.list, c.folder), c.after) << c.list;
  }
}

TEST(ProgramSearchTest, FindsBareNamesOnPathAndTakesFoldersAsGiven) {
  // The files are chosen to mislead a loose search: gcc.exe lies in two folders, so the order of
  // PATH decides; make has no extension and ar.com has another one, so neither may answer to its
  // bare name.
  const std::vector<std::string> files = {"C:\\ruk\\bin\\gcc.exe", "C:\\tools\\gcc.exe",
                                          "C:\\tools\\make", "D:\\q q\\tool.exe",
                                          "C:\\ruk\\bin\\ar.com"};
  // The entries cover a folder that holds nothing, an empty entry, one that already ends in a
  // backslash and one in quotation marks. For "tool" the marks must come off before joining,
  // giving D:\q q\tool.exe; for "gcc" the closing backslash must not be doubled.
  const std::string path = "C:\\missing;;C:\\ruk\\bin\\;C:\\tools;\"D:\\q q\"";
  const struct {
    const char* name;
    // The values stand for found, searched and path. A bare name is searched for on PATH; a name
    // with a folder or a drive, such as C:gcc, is not. When nothing is found, path still holds the
    // name that was tried, with ".exe" added if the name had no extension. The dot in x.y\gcc
    // belongs to the folder, so ".exe" is added there too.
    ProgramFile file;
  } cases[] = {
      {"gcc", {true, true, "C:\\ruk\\bin\\gcc.exe"}},  // the first folder that holds it
      {"gcc.exe", {true, true, "C:\\ruk\\bin\\gcc.exe"}},
      {"ar.com", {true, true, "C:\\ruk\\bin\\ar.com"}},
      {"ar", {false, true, "ar.exe"}},
      {"make", {false, true, "make.exe"}},  // ".exe" is added
      {"tool", {true, true, "D:\\q q\\tool.exe"}},
      {"C:\\tools\\gcc", {true, false, "C:\\tools\\gcc.exe"}},
      {"C:\\tools\\make", {false, false, "C:\\tools\\make.exe"}},
      {"C:\\nowhere\\gcc.exe", {false, false, "C:\\nowhere\\gcc.exe"}},
      {"bin/gcc", {false, false, "bin/gcc.exe"}},  // relative: from the current folder
      {"C:gcc", {false, false, "C:gcc.exe"}},
      {"x.y\\gcc", {false, false, "x.y\\gcc.exe"}},
  };
  for (const auto& c : cases) {
    MemoryProcess process;
    process.files = files;
    const ProgramFile found = findProgram(c.name, path, process);
    EXPECT_EQ(found.found, c.file.found) << c.name;
    EXPECT_EQ(found.searched, c.file.searched) << c.name;
    EXPECT_EQ(found.path, c.file.path) << c.name;
  }
}

// Fixture for runs of --shell: each test, and each case in the loops that call reset, begins with
// the same small process environment and set of files, so that recorded runs, errors and platform
// calls belong to one run only.
class ShellTest : public ProgramTest {
 protected:
  // The call reaches the override below, so a single-run test starts from the same state as a case
  // in a loop.
  void SetUp() override { reset(); }
  // A process with a Path, a ComSpec and a variable of the tree's own.
  void reset() override {
    // The base comes first, so that the environment and files assigned below are what stands when
    // the test begins.
    ProgramTest::reset();
    // LIBRARY_PATH is one of the values the tree sets, so its old content must be replaced, while
    // USERPROFILE must pass through untouched. PROMPT is left out on purpose of the cases that
    // expect the default prompt.
    process.environment = {{"Path", "C:\\windows\\system32;C:\\windows"},
                           {"ComSpec", "C:\\windows\\system32\\cmd.exe"},
                           {"LIBRARY_PATH", "D:\\old\\lib"},
                           {"USERPROFILE", "C:\\users\\me"}};
    process.files = {"C:\\windows\\system32\\cmd.exe", "C:\\ruk\\bin\\gcc.exe",
                     "C:\\windows\\system32\\where.exe"};
  }
  // Nothing was read from or written to the registry, nor locked.
  void expectRegistryUntouched(const std::string& what) {
    // The list must be exactly one "version" call, so this holds only after a single run since the
    // last reset; a second run would add to it.
    EXPECT_EQ(platform.calls, Texts{"version"}) << what;
    EXPECT_TRUE(platform.values().empty()) << what;
  }
};

TEST_F(ShellTest, RunsTheProgramWithTheTreesEnvironment) {
  process.outcome = {ProgramRun::Outcome::Exited, 7, kSuccess};
  EXPECT_EQ(run({"--shell", "C:\\ruk", "--", "gcc", "-v", "a b"}), 7);
  EXPECT_TRUE(console.printed.empty());
  // The message is evaluated only when the check fails, and then there is at least one error, so
  // front() has something to return.
  EXPECT_TRUE(console.errors.empty()) << console.errors.front();
  // An ASSERT, because front() on an empty list of runs would be undefined behaviour.
  ASSERT_EQ(process.runs.size(), 1u);
  const MemoryProcess::Run& started = process.runs.front();
  EXPECT_EQ(started.path, "C:\\ruk\\bin\\gcc.exe");
  // Only the argument that holds a blank is put in quotation marks; the others are passed bare.
  EXPECT_EQ(started.commandLine, "C:\\ruk\\bin\\gcc.exe -v \"a b\"");
  // Comparing two maps with == compares the names as plain strings, not through NameLess. The
  // variable must therefore still be spelled "Path" in the started program's environment, although
  // the plan names it "PATH".
  Environment expected = {
      {"Path", "C:\\ruk\\bin;C:\\windows\\system32;C:\\windows"},
      {"ComSpec", "C:\\windows\\system32\\cmd.exe"},
      {"USERPROFILE", "C:\\users\\me"},
      {"PROMPT", "(ruk) $P$G"},
  };
  // Assigning by name adds the set values, so the old D:\old\lib is not expected to survive in
  // LIBRARY_PATH.
  for (const Assignment& value : kSetValues) expected[value.name] = value.value;
  EXPECT_EQ(started.environment, expected);
  expectRegistryUntouched("a program run");
}

// Without a program, the interpreter that ComSpec names when it is an
// absolute path to a file that exists, else the system folder's cmd.exe,
// never one on PATH or in the current folder; the prompt shows the tree.
TEST_F(ShellTest, StartsTheInterpreterWithThePromptMarked) {
  const struct {
    Texts args;
    // nullopt means that ComSpec is absent and "" that it is there but empty; both lead to the
    // system folder's cmd.exe.
    std::optional<std::string> comspec;
    // An absent PROMPT and an empty one both give the default $P$G after the mark.
    std::optional<std::string> prompt;
    // An accepted ComSpec is used as spelled, so C:/ruk/bin/cmd.exe keeps its forward slashes.
    // Only its form and existence count: the gcc.exe case shows that the file need not be a
    // command interpreter.
    const char* path;
    // The mark goes in front of whatever prompt the parent had, without a look for an earlier
    // mark: "(ruk) $P$G" becomes "(ruk) (ruk) $P$G", one mark for each nested shell.
    const char* shownPrompt;
  } cases[] = {
      {{"--shell", "C:\\ruk"},
       "C:\\windows\\system32\\cmd.exe",
       std::nullopt,
       "C:\\windows\\system32\\cmd.exe",
       "(ruk) $P$G"},
      {{"C:\\ruk", "/SHELL", "--"},
       "C:\\ruk\\bin\\gcc.exe",
       "$N$G",
       "C:\\ruk\\bin\\gcc.exe",
       "(ruk) $N$G"},
      {{"/shell", "C:\\ruk"}, std::nullopt, "", "C:\\windows\\system32\\cmd.exe", "(ruk) $P$G"},
      {{"--shell", "C:\\ruk"},
       "",
       "(ruk) $P$G",
       "C:\\windows\\system32\\cmd.exe",
       "(ruk) (ruk) $P$G"},
      {{"--shell", "C:\\ruk"},
       "cmd.exe",
       std::nullopt,
       "C:\\windows\\system32\\cmd.exe",
       "(ruk) $P$G"},
      {{"--shell", "C:\\ruk"}, "cmd", std::nullopt, "C:\\windows\\system32\\cmd.exe", "(ruk) $P$G"},
      {{"--shell", "C:\\ruk"},
       "ruk\\bin\\cmd.exe",
       std::nullopt,
       "C:\\windows\\system32\\cmd.exe",
       "(ruk) $P$G"},
      {{"--shell", "C:\\ruk"},
       "C:ruk\\bin\\cmd.exe",
       std::nullopt,
       "C:\\windows\\system32\\cmd.exe",
       "(ruk) $P$G"},
      {{"--shell", "C:\\ruk"},
       "\\ruk\\bin\\cmd.exe",
       std::nullopt,
       "C:\\windows\\system32\\cmd.exe",
       "(ruk) $P$G"},
      {{"--shell", "C:\\ruk"},
       "C:\\tools\\missing.exe",
       std::nullopt,
       "C:\\windows\\system32\\cmd.exe",
       "(ruk) $P$G"},
      {{"--shell", "C:\\ruk"},
       "C:\\ruk\\bin",
       std::nullopt,
       "C:\\windows\\system32\\cmd.exe",
       "(ruk) $P$G"},
      {{"--shell", "C:\\ruk"},
       "\\\\server\\tools\\sh.exe",
       std::nullopt,
       "\\\\server\\tools\\sh.exe",
       "(ruk) $P$G"},
      {{"--shell", "C:\\ruk"},
       "C:/ruk/bin/cmd.exe",
       std::nullopt,
       "C:/ruk/bin/cmd.exe",
       "(ruk) $P$G"},
  };
  for (const auto& c : cases) {
    reset();
    // A cmd.exe that comes first on PATH is not the interpreter.
    process.environment["Path"] = "C:\\ruk\\bin;" + process.environment["Path"];
    // This file and the next four make the ComSpec paths of the cases exist. The relative,
    // drive-relative and rooted ones must then be turned down for their form; were the files
    // missing, those cases would pass for the wrong reason.
    process.files.emplace_back("C:\\ruk\\bin\\cmd.exe");
    process.files.emplace_back("C:/ruk/bin/cmd.exe");
    process.files.emplace_back("ruk\\bin\\cmd.exe");  // in the current folder
    process.files.emplace_back("C:ruk\\bin\\cmd.exe");
    process.files.emplace_back("\\ruk\\bin\\cmd.exe");
    process.files.emplace_back("\\\\server\\tools\\sh.exe");
    // Taken out first, so that a case with nullopt runs without the ComSpec that reset put there.
    process.environment.erase("ComSpec");
    if (c.comspec) process.environment["ComSpec"] = *c.comspec;
    if (c.prompt) process.environment["PROMPT"] = *c.prompt;
    process.outcome = {ProgramRun::Outcome::Exited, 3, kSuccess};
    EXPECT_EQ(run(c.args), 3) << c.args[0];
    ASSERT_EQ(process.runs.size(), 1u) << c.args[0];
    EXPECT_EQ(process.runs[0].path, c.path) << c.args[0];
    // With no program given, the command line is the interpreter's path alone, without arguments.
    EXPECT_EQ(process.runs[0].commandLine, c.path) << c.args[0];
    EXPECT_EQ(process.runs[0].environment.at("PROMPT"), c.shownPrompt) << c.args[0];
    EXPECT_TRUE(console.errors.empty()) << c.args[0];
    expectRegistryUntouched(c.args[0]);
  }
}

// After "--" nothing is an option or a root; before it, help still wins.
TEST_F(ShellTest, ReadsNothingAfterTheDashes) {
  // Each word after the first "--" would change the run if it were read: --undo is refused beside
  // --shell, /? would print the help, and D:\other would be another root.
  EXPECT_EQ(run({"--shell", "C:\\ruk", "--", "gcc", "--undo", "/?", "--", "D:\\other", "/shell"}),
            0);
  ASSERT_EQ(process.runs.size(), 1u);
  // The second "--" is an ordinary argument and is handed on; only the first one is consumed.
  EXPECT_EQ(process.runs[0].commandLine, "C:\\ruk\\bin\\gcc.exe --undo /? -- D:\\other /shell");
  // The value comes from C:\ruk, which shows that D:\other was not taken as the root.
  EXPECT_EQ(process.runs[0].environment.at("RUKTMPDIR"), "C:\\ruk\\tmp");

  // Clears the run recorded above; otherwise the check below that nothing was started would fail.
  reset();
  EXPECT_EQ(run({"--shell", "C:\\ruk", "/?", "--", "gcc"}), 0);
  EXPECT_EQ(console.printed.at(1), "Usage:    Tandrivo <path_to_rukroot_dir>\n");
  EXPECT_TRUE(process.runs.empty());
}

// Usage errors and refused roots: one line, status 125, nothing started.
TEST_F(ShellTest, RefusesWhatCannotGoTogether) {
  const struct {
    Texts args;
    // The whole text is compared. Options that clash are named in a fixed order, not as typed:
    // --undo, --notify, --dry-run is reported as --dry-run, --undo and --notify. In the command
    // that a message suggests, a root or program with a blank is put in quotation marks.
    std::string error;
  } cases[] = {
      {{"--shell", "C:\\ruk", "--dry-run"},
       "Error: --shell cannot go together with --dry-run: it writes nothing and only starts a "
       "program. Nothing was started.\n"},
      {{"--undo", "--shell", "--notify", "C:\\ruk", "--dry-run"},
       "Error: --shell cannot go together with --dry-run, --undo and --notify: it writes nothing "
       "and only starts a program. Nothing was started.\n"},
      {{"--shell"},
       "Error: --shell needs the root directory, before any --: tandrivo --shell C:\\ruk "
       "[-- PROGRAM ARGUMENTS...]. Nothing was started.\n"},
      {{"--shell", "--", "C:\\ruk"},
       "Error: --shell needs the root directory, before any --: tandrivo --shell C:\\ruk "
       "[-- PROGRAM ARGUMENTS...]. Nothing was started.\n"},
      {{"--shell", ""},
       "Error: --shell needs the root directory, before any --: tandrivo --shell C:\\ruk "
       "[-- PROGRAM ARGUMENTS...]. Nothing was started.\n"},
      {{"--shell", "C:\\ruk", "--force"},
       "Error: unknown option --force; tandrivo /? lists the options. No changes to registry was "
       "made.\n"},
      {{"--shell", "C:\\ruk;D:\\x"},
       "Error: the root directory must not contain \";\", which separates the entries of PATH. No "
       "changes to registry was made.\n"},
      {{"--shell", "C:\\ruk", "--", ""},
       "Error: the program after -- is empty. Nothing was started.\n"},
      {{"--shell", "C:\\ruk", "--", "build.cmd", "a b"},
       "Error: build.cmd is a batch file: cmd, which runs it, reads its arguments again by its own "
       "rules, so they could not arrive as typed. Run it as tandrivo --shell C:\\ruk -- cmd /c "
       "build.cmd ARGUMENTS... Nothing was started.\n"},
      {{"--shell", "C:\\Program Files\\ruk", "--", "D:\\x y\\MAKE.BAT"},
       "Error: D:\\x y\\MAKE.BAT is a batch file: cmd, which runs it, reads its arguments again by "
       "its own rules, so they could not arrive as typed. Run it as tandrivo --shell \"C:\\Program "
       "Files\\ruk\" -- cmd /c \"D:\\x y\\MAKE.BAT\" ARGUMENTS... Nothing was started.\n"},
      // Windows opens these as b.cmd, and would run it through cmd.
      {{"--shell", "C:\\ruk", "--", "b.cmd."},
       "Error: b.cmd. is a batch file: cmd, which runs it, reads its arguments again by its own "
       "rules, so they could not arrive as typed. Run it as tandrivo --shell C:\\ruk -- cmd /c "
       "b.cmd. ARGUMENTS... Nothing was started.\n"},
      {{"--shell", "C:\\ruk", "--", "b.Bat. . "},
       "Error: b.Bat. .  is a batch file: cmd, which runs it, reads its arguments again by its "
       "own rules, so they could not arrive as typed. Run it as tandrivo --shell C:\\ruk -- cmd "
       "/c \"b.Bat. . \" ARGUMENTS... Nothing was started.\n"},
  };
  for (const auto& c : cases) {
    reset();
    // The batch file exists on the tree's PATH, so its refusal cannot come from a failed search.
    // D:\x y\MAKE.BAT does not exist and is still refused as a batch file, not as a missing one:
    // the name is judged before the search.
    process.files.push_back("C:\\ruk\\bin\\build.cmd");
    const Environment before = process.environment;
    // With --shell on the command line even an unknown option gives 125, which keeps these
    // failures apart from the statuses 126 and 127 below.
    EXPECT_EQ(run(c.args), 125) << c.error;
    EXPECT_EQ(console.errors, Texts{c.error});
    EXPECT_TRUE(console.printed.empty()) << c.error;
    EXPECT_TRUE(process.runs.empty()) << c.error;
    // A refusal must come before the first variable is set in the process's own environment.
    EXPECT_EQ(process.environment, before) << c.error;
    expectRegistryUntouched(c.error);
  }
}

// Without --shell the status is 1, the one for ordinary usage errors, and the message speaks of
// the registry because this would have been a run that writes to it.
TEST_F(ShellTest, DashesWithoutShellAreAUsageError) {
  for (const Texts& args : {Texts{"C:\\ruk", "--"}, Texts{"--", "C:\\ruk"},
                            Texts{"--dry-run", "C:\\ruk", "--", "gcc"}}) {
    reset();
    EXPECT_EQ(run(args), 1) << args[0];
    EXPECT_EQ(console.errors,
              Texts{"Error: -- goes only with --shell, which runs the program after it: tandrivo "
                    "--shell C:\\ruk -- PROGRAM ARGUMENTS... No changes to registry was made.\n"});
    EXPECT_TRUE(console.printed.empty());
    EXPECT_TRUE(process.runs.empty());
    expectRegistryUntouched(args[0]);
  }
}

// The program's own failures have statuses of their own.
TEST_F(ShellTest, TellsAProgramNotFoundFromOneThatCannotStart) {
  const struct {
    Texts command;
    ProgramRun outcome;
    // The variable whose setting fails with the error in setError; an empty name lets all of them
    // succeed.
    std::string failingVariable;
    // 127 means that the program was not found and 126 that it was found but could not be started
    // or given its environment. Otherwise the program's status is returned with the same 32 bits:
    // 0xC000013A is 3221225786, and less 4294967296 that is -1073741510 as an int.
    int status;
    std::string error;
  } cases[] = {
      {{"nosuch"},
       {},
       "",
       127,
       "Error: cannot find the program nosuch: no folder of PATH holds nosuch.exe. Nothing was "
       "started.\n"},
      {{"C:\\ruk\\bin\\nosuch"},
       {},
       "",
       127,
       "Error: cannot find the program C:\\ruk\\bin\\nosuch: C:\\ruk\\bin\\nosuch.exe does not "
       "exist. Nothing was started.\n"},
      // Gone between the search and the start.
      {{"gcc"},
       {ProgramRun::Outcome::NotFound, 0, 2},
       "",
       127,
       "Error: cannot find the program gcc: C:\\ruk\\bin\\gcc.exe does not exist. Nothing was "
       "started.\n"},
      {{"gcc"},
       {ProgramRun::Outcome::Failed, 0, 193},
       "",
       126,
       "Error: cannot start the program C:\\ruk\\bin\\gcc.exe: system error 193.\n"},
      {{"gcc"},
       {},
       "PATH",
       126,
       "Error: cannot set PATH for the program: system error 206. Nothing was started.\n"},
      {{"gcc"}, {ProgramRun::Outcome::Exited, 0xC000013A, kSuccess}, "", -1073741510, ""},
      // A name that ends in "cmd" or "bat" without the dot is a program.
      {{"C:\\ruk\\bin\\notcmd"},
       {},
       "",
       127,
       "Error: cannot find the program C:\\ruk\\bin\\notcmd: C:\\ruk\\bin\\notcmd.exe does not "
       "exist. Nothing was started.\n"},
  };
  for (const auto& c : cases) {
    reset();
    process.outcome = c.outcome;
    process.failingVariable = c.failingVariable;
    process.setError = 206;
    Texts args = {"--shell", "C:\\ruk", "--"};
    args.insert(args.end(), c.command.begin(), c.command.end());
    EXPECT_EQ(run(args), c.status) << c.error;
    // An empty error text stands for no output at all, not for one empty line.
    EXPECT_EQ(console.errors, c.error.empty() ? Texts{} : Texts{c.error});
    EXPECT_TRUE(console.printed.empty()) << c.error;
    expectRegistryUntouched(c.error);
  }
}

// The root's warnings, as a run gives them; the program still runs.
TEST_F(ShellTest, WarnsOfTheRootAndGoesAhead) {
  // With no directories known to the platform, the root counts as missing, which brings the second
  // warning.
  platform.directories = {};
  // The tree's bin goes on PATH as typed, so the bare gcc is looked for as ruk\bin\gcc.exe; the
  // file under C:\ruk\bin is not on this PATH.
  process.files.push_back("ruk\\bin\\gcc.exe");
  EXPECT_EQ(run({"--shell", "ruk", "--", "gcc"}), 0);
  EXPECT_EQ(console.errors,
            (Texts{"Warning: the root directory ruk is relative: every program will look for it "
                   "from its own current folder or drive.\n",
                   "Warning: the root directory ruk does not exist; the values are used as "
                   "typed.\n"}));
  ASSERT_EQ(process.runs.size(), 1u);
  EXPECT_EQ(process.runs[0].path, "ruk\\bin\\gcc.exe");
  EXPECT_EQ(platform.calls, Texts{"version"});
}

// A value that a variable cannot hold is refused, never handed on cut.
TEST_F(ShellTest, RefusesAPathTooLongToHandOn) {
  const struct {
    // The tree's entry "C:\ruk\bin;" adds 11 characters. A PATH of 32756 grows to exactly 32767
    // and passes, while 32757 grows to 32768 and is refused. 32760 would fit by itself, but grows
    // to 32771.
    std::size_t length;  // of the parent's PATH
    int status;
  } cases[] = {{32767 - 11, 0}, {32767 - 10, 126}, {32760, 126}};
  for (const auto& c : cases) {
    reset();
    // "C:\" is three characters, so the filler makes up the rest and the whole value has exactly
    // the wanted length.
    process.environment["Path"] = "C:\\" + std::string(c.length - 3, 'p');
    EXPECT_EQ(run({"--shell", "C:\\ruk", "--", "gcc"}), c.status) << c.length;
    if (c.status == 0) {
      ASSERT_EQ(process.runs.size(), 1u);
      EXPECT_EQ(process.runs[0].environment.at("PATH").size(), 32767u);
      EXPECT_TRUE(console.errors.empty());
      continue;
    }
    EXPECT_EQ(console.errors,
              Texts{"Error: cannot set PATH for the program: with the tree's values it would be " +
                    std::to_string(c.length + 11) +
                    " characters long, and a variable holds at most 32767. Nothing was "
                    "started.\n"});
    EXPECT_TRUE(process.runs.empty());
    // The length is checked before anything is set, so the parent's PATH keeps its old size.
    EXPECT_EQ(process.environment.at("PATH").size(), c.length) << "nothing set";
    // reset gives no RUKTMPDIR, so finding one here would mean that some of the values were set
    // before PATH was refused.
    EXPECT_EQ(process.environment.count("RUKTMPDIR"), 0u) << "nothing set";
  }
  // Counted as Windows counts: 20000 characters are 40000 bytes of UTF-8.
  reset();
  // The value has 20003 characters and grows to 20014 with the tree's entry, well under 32767. A
  // count of bytes would come to 40014 and refuse it.
  std::string wide = "C:\\";
  for (int i = 0; i < 20000; ++i) wide += "\xC5\x81";  // U+0141
  process.environment["Path"] = wide;
  EXPECT_EQ(run({"--shell", "C:\\ruk", "--", "gcc"}), 0);
  EXPECT_TRUE(console.errors.empty());
}

}  // namespace
}  // namespace tandrivo
