#include "frontend/shadowing.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures.h"
#include "platform/memory_platform.h"
#include "platform/memory_process.h"

namespace tandrivo {
namespace {

TEST(ShadowingTest, ExpandsReferencesAsWindowsDoes) {
  MemoryMachine machine;
  machine.variables = {{"USERPROFILE", "C:\\Users\\dev"}, {"Tools", "D:\\tools"}, {"EMPTY", ""}};
  const struct {
    const char* text;
    std::optional<std::string> expanded;
  } cases[] = {
      {"C:\\plain", "C:\\plain"},
      {"%USERPROFILE%\\bin", "C:\\Users\\dev\\bin"},
      {"%userprofile%\\bin", "C:\\Users\\dev\\bin"},
      {"%Tools%\\%USERPROFILE%", "D:\\tools\\C:\\Users\\dev"},
      {"%EMPTY%C:\\x", "C:\\x"},
      {"C:\\100%", "C:\\100%"},
      {"C:\\a%%b", "C:\\a%%b"},
      {"C:\\50%\\%Tools%", std::nullopt},  // "%\\%" names no variable that is set
      {"%NOT_SET%\\bin", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(expandReferences(c.text, machine), c.expanded) << c.text;
}

// The folders in the order a new process searches them: the machine's PATH,
// then the user's; the tree's bin wherever it stands, however spelled.
TEST(ShadowingTest, SearchesTheMachinesPathThenTheUsers) {
  MemoryMachine machine;
  machine.remoteDrives = "N";
  const std::vector<SearchFolder> folders = searchOrder(
      StoredPath("%SystemRoot%\\system32;;\\\\server\\share\\bin;n:\\tools;relative\\bin;"
                 "%NOT_SET%\\bin;C:\\Strawberry\\c\\bin"),
      StoredPath("%USERPROFILE%\\bin;c:/RUK/BIN/;N:\\more;D:\\after"), "C:\\ruk\\bin", machine);
  const std::vector<SearchFolder> expected = {
      {"C:\\Windows\\system32", true, false},
      {"C:\\Strawberry\\c\\bin", true, false},
      {"C:\\Users\\dev\\bin", false, false},
      {"c:\\RUK\\BIN", false, true},
      {"D:\\after", false, false},
  };
  ASSERT_EQ(folders.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(folders[i], expected[i]) << i << ": " << folders[i].folder;
  }
  // A drive is asked about once, and a network path never looked into.
  EXPECT_EQ(std::count(machine.calls.begin(), machine.calls.end(), "drive N"), 1);
  for (const std::string& call : machine.calls) EXPECT_EQ(call.find("server"), std::string::npos);
}

// A quoted entry is searched, and a REG_SZ PATH keeps its "%" as text.
TEST(ShadowingTest, SearchesQuotedEntriesAndExpandsOnlyAnExpandablePath) {
  MemoryMachine machine;
  machine.variables = {{"TOOLS", "D:\\tools"}};
  const std::vector<SearchFolder> folders =
      searchOrder(StoredPath("\"C:\\sh1\";%TOOLS%\\bin", false),
                  StoredPath("%TOOLS%\\more;C:\\ruk\\bin\\.", true), "C:\\ruk\\bin", machine);
  const std::vector<SearchFolder> expected = {
      {"C:\\sh1", true, false},
      {"D:\\tools\\more", false, false},
      {"C:\\ruk\\bin", false, true},
  };
  EXPECT_EQ(folders, expected);
}

TEST(ShadowingTest, ATreeEntryThatExpandsToTheTreeIsTheTrees) {
  MemoryMachine machine;
  machine.variables = {{"RUK", "C:\\ruk"}};
  const std::vector<SearchFolder> folders =
      searchOrder(StoredPath(""), StoredPath("%RUK%\\bin"), "C:\\ruk\\bin", machine);
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(folders[0], (SearchFolder{"C:\\ruk\\bin", false, true}));
  // A root is written as typed, a "%" in it too: its entry is the tree's
  // even when it names a variable that is not set.
  const std::vector<SearchFolder> literal = searchOrder(
      StoredPath(""), StoredPath("C:\\a%NOT_SET%b\\bin"), "C:\\a%NOT_SET%b\\bin", machine);
  ASSERT_EQ(literal.size(), 1u);
  EXPECT_EQ(literal[0], (SearchFolder{"C:\\a%NOT_SET%b\\bin", false, true}));
}

// Each warning is said when its cause is there, and not when it is not, in a
// run (and so in a dry run and a check, which print the same warnings).
class TreeWarningsTest : public ProgramTest {
 protected:
  // The warnings about an earlier tree, without the others.
  Texts earlierTrees() const {
    Texts found;
    for (const std::string& line : console.errors) {
      if (line.find(", of the earlier run for ") != std::string::npos) found.push_back(line);
    }
    return found;
  }
  void treeHolds(std::initializer_list<const char*> programs) {
    for (const char* program : programs) {
      platform.outside.files.insert(std::string("C:\\ruk\\bin\\") + program);
    }
  }
};

TEST_F(TreeWarningsTest, NamesTheProgramThatRunsInsteadOfTheTrees) {
  const std::string strawberry =
      "Warning: C:\\Strawberry\\c\\bin\\gcc.exe comes first on the machine's PATH, so gcc runs "
      "it, not C:\\ruk\\bin\\gcc.exe.\n";
  const struct {
    const char* name;
    const char* machinePath;
    const char* userPath;  // before the run, which appends C:\ruk\bin
    Texts files;           // outside the tree
    Texts warnings;
  } cases[] = {
      {"on the machine's PATH",
       "C:\\Windows;C:\\Strawberry\\c\\bin",
       "",
       {"C:\\Strawberry\\c\\bin\\gcc.exe"},
       {strawberry}},
      {"first folder wins",
       "C:\\Strawberry\\c\\bin;D:\\mingw\\bin",
       "",
       {"C:\\Strawberry\\c\\bin\\gcc.exe", "D:\\mingw\\bin\\gcc.exe", "D:\\mingw\\bin\\make.exe"},
       {strawberry,
        "Warning: D:\\mingw\\bin\\make.exe comes first on the machine's PATH, so make runs it, "
        "not C:\\ruk\\bin\\make.exe.\n"}},
      {"on the user's PATH, expanded",
       "",
       "%USERPROFILE%\\tools",
       {"C:\\Users\\dev\\tools\\gcc.exe"},
       {"Warning: C:\\Users\\dev\\tools\\gcc.exe comes first on the user's PATH, so gcc runs it, "
        "not C:\\ruk\\bin\\gcc.exe.\n"}},
      {"after the tree", "", "C:\\ruk\\bin;D:\\mingw\\bin", {"D:\\mingw\\bin\\gcc.exe"}, {}},
      {"the tree first on the machine's PATH",
       "C:/RUK/Bin/;C:\\Strawberry\\c\\bin",
       "",
       {"C:\\Strawberry\\c\\bin\\gcc.exe"},
       {}},
      {"a program the tree does not hold", "D:\\mingw\\bin", "", {"D:\\mingw\\bin\\gdb.exe"}, {}},
      {"a library", "D:\\mingw\\bin", "", {"D:\\mingw\\bin\\libgcc_s_seh-1.dll"}, {}},
      {"a network share", "\\\\server\\tools", "", {"\\\\server\\tools\\gcc.exe"}, {}},
      {"a network drive", "N:\\tools", "", {"N:\\tools\\gcc.exe"}, {}},
      {"a reference to nothing", "%NOT_SET%\\bin", "", {"\\bin\\gcc.exe"}, {}},
      {"a relative entry", "bin", "", {"bin\\gcc.exe"}, {}},
  };
  for (const auto& c : cases) {
    reset();
    platform.outside.remoteDrives = "N";
    platform.outside.setMachine("Path", c.machinePath);
    if (*c.userPath != '\0') platform.set("PATH", ValueType::ExpandString, c.userPath);
    treeHolds({"gcc.exe", "make.exe", "libgcc_s_seh-1.dll"});
    for (const std::string& file : c.files) platform.outside.files.insert(file);
    EXPECT_EQ(run({"C:\\ruk"}), 0) << c.name;
    EXPECT_EQ(console.errors, c.warnings) << c.name;
  }
}

// With --first the tree's bin comes before every other folder of the scope's
// PATH; in the user's environment the machine's PATH still comes first, which
// a second line says, naming what does win.
TEST_F(TreeWarningsTest, FirstIsSearchedInItsNewPlace) {
  const std::string strawberry =
      "Warning: C:\\Strawberry\\c\\bin\\gcc.exe comes first on the machine's PATH, so gcc "
      "runs it, not C:\\ruk\\bin\\gcc.exe.\n";
  const std::string wins =
      "Warning: --first puts C:\\ruk\\bin first on the user's PATH, but every program searches "
      "the machine's PATH before it; tandrivo --machine --first C:\\ruk, run as an "
      "administrator, puts the tree first for every program, and tandrivo --shell C:\\ruk or "
      "tandrivo --print FORMAT C:\\ruk for one console or job.\n";
  const struct {
    const char* name;
    Texts args;
    const char* machinePath;
    const char* userPath;
    Texts warnings;
  } cases[] = {
      {"the user's PATH, first", {"--first", "C:\\ruk"}, "", "D:\\mingw\\bin", {}},
      {"the user's PATH, first already",
       {"--first", "C:\\ruk"},
       "",
       "C:\\ruk\\bin;D:\\mingw\\bin",
       {}},
      {"the user's PATH, appended",
       {"C:\\ruk"},
       "",
       "D:\\mingw\\bin",
       {"Warning: D:\\mingw\\bin\\gcc.exe comes first on the user's PATH, so gcc runs it, not "
        "C:\\ruk\\bin\\gcc.exe.\n"}},
      {"the machine's PATH, first",
       {"--first", "C:\\ruk"},
       "C:\\Strawberry\\c\\bin",
       "",
       {strawberry, wins}},
      {"the machine's PATH, first already",
       {"--first", "C:\\ruk"},
       "C:\\Strawberry\\c\\bin",
       "C:\\ruk\\bin",
       {strawberry, wins}},
      {"the machine's PATH, appended", {"C:\\ruk"}, "C:\\Strawberry\\c\\bin", "", {strawberry}},
      {"--machine --first", {"--machine", "--first", "C:\\ruk"}, "C:\\Strawberry\\c\\bin", "", {}},
      {"--machine, appended", {"--machine", "C:\\ruk"}, "C:\\Strawberry\\c\\bin", "", {strawberry}},
  };
  for (const auto& c : cases) {
    reset();
    platform.outside.setMachine("Path", c.machinePath);
    if (*c.userPath != '\0') platform.set("PATH", ValueType::ExpandString, c.userPath);
    treeHolds({"gcc.exe"});
    platform.outside.files.insert("C:\\Strawberry\\c\\bin\\gcc.exe");
    platform.outside.files.insert("D:\\mingw\\bin\\gcc.exe");
    EXPECT_EQ(run(c.args), 0) << c.name;
    EXPECT_EQ(console.errors, c.warnings) << c.name;
  }
  // An earlier tree that the tree now comes before is no warning either.
  reset();
  platform.directories.push_back("C:\\other");
  EXPECT_EQ(run({"C:\\other"}), 0);
  EXPECT_EQ(run({"--first", "C:\\ruk"}), 0);
  EXPECT_EQ(earlierTrees(), Texts{});
  EXPECT_EQ(run({"C:\\ruk3"}), 0);
  EXPECT_EQ(earlierTrees().size(), 2u);
}

TEST_F(TreeWarningsTest, FourProgramsFromOneFolderMakeOneLine) {
  treeHolds({"gcc.exe", "g++.exe", "c++.exe", "cpp.exe", "as.exe", "ld.exe", "gdb.exe", "make.exe",
             "mingw32-make.exe"});
  platform.outside.setMachine("Path", "C:\\msys64\\mingw64\\bin;C:\\old");
  for (const char* program : {"mingw32-make.exe", "gcc.exe", "g++.exe", "ld.exe", "gdb.exe"}) {
    platform.outside.files.insert(std::string("C:\\msys64\\mingw64\\bin\\") + program);
  }
  for (const char* program : {"gcc.exe", "as.exe", "cpp.exe", "make.exe"}) {
    platform.outside.files.insert(std::string("C:\\old\\") + program);
  }
  EXPECT_EQ(run({"C:\\ruk"}), 0);
  EXPECT_EQ(
      console.errors,
      (Texts{"Warning: C:\\msys64\\mingw64\\bin comes first on the machine's PATH and holds 5 "
             "of the tree's programs (gcc, g++, ld, gdb, mingw32-make), so they run from "
             "there, not from C:\\ruk\\bin.\n",
             "Warning: C:\\old\\cpp.exe comes first on the machine's PATH, so cpp runs it, "
             "not C:\\ruk\\bin\\cpp.exe.\n",
             "Warning: C:\\old\\as.exe comes first on the machine's PATH, so as runs it, not "
             "C:\\ruk\\bin\\as.exe.\n",
             "Warning: C:\\old\\make.exe comes first on the machine's PATH, so make runs it, "
             "not C:\\ruk\\bin\\make.exe.\n"}));
}

// Nothing outside the tree is looked at when its bin holds none of the
// programs, and nothing at all for a root that is not on a drive.
TEST_F(TreeWarningsTest, LooksOnlyWhereItCanSaySomething) {
  platform.outside.setMachine("Path", "D:\\mingw\\bin");
  platform.outside.files.insert("D:\\mingw\\bin\\gcc.exe");
  EXPECT_EQ(run({"C:\\ruk"}), 0);
  EXPECT_TRUE(console.errors.empty());
  for (const std::string& call : platform.outside.calls) {
    EXPECT_TRUE(call == "list C:\\ruk\\bin" || call == "drive C" ||
                (call.rfind("machine ", 0) == 0 && call != "machine Path"))
        << call;
  }
  for (const std::string root : {"\\\\server\\ruk", "ruk"}) {
    reset();
    platform.directories = {root, root + "\\bin"};
    platform.outside.files.insert(root + "\\bin\\gcc.exe");
    EXPECT_EQ(run({root}), 0) << root;
    for (const std::string& call : platform.outside.calls) {
      EXPECT_EQ(call.rfind("machine ", 0), 0u) << root << ": " << call;
    }
  }
}

// A run lists the tree's bin first, and each folder before it once, however
// often and however spelled it stands on the two lists; when bin holds none
// of the programs, it lists nothing else.
TEST_F(TreeWarningsTest, ListsEachFolderOnceAndNothingWhenBinHoldsNone) {
  const struct {
    const char* name;
    const char* machinePath;
    const char* userPath;  // before the run, which appends C:\ruk\bin
    Texts treeHolds;
    Texts listed;  // every listing, in order
  } cases[] = {
      {"each folder once",
       "D:\\mingw\\bin;C:\\Windows;d:/MINGW/bin/;\"D:\\mingw\\bin\"",
       "C:\\Windows\\.;D:\\other;D:\\mingw\\lib\\..\\bin",
       {"gcc.exe", "make.exe"},
       {"list C:\\ruk\\bin", "list D:\\mingw\\bin", "list C:\\Windows", "list D:\\other"}},
      {"bin holds none", "D:\\mingw\\bin;C:\\Windows", "D:\\other", {}, {"list C:\\ruk\\bin"}},
      {"bin holds only what is not looked for",
       "D:\\mingw\\bin",
       "",
       {"libgcc_s_seh-1.dll", "gcc.dll"},
       {"list C:\\ruk\\bin"}},
      {"all found early",
       "C:\\Strawberry\\c\\bin;D:\\mingw\\bin",
       "D:\\other",
       {"gcc.exe"},
       {"list C:\\ruk\\bin", "list C:\\Strawberry\\c\\bin"}},
  };
  for (const auto& c : cases) {
    reset();
    platform.outside.setMachine("Path", c.machinePath);
    if (*c.userPath != '\0') platform.set("PATH", ValueType::ExpandString, c.userPath);
    for (const std::string& program : c.treeHolds) {
      platform.outside.files.insert("C:\\ruk\\bin\\" + program);
    }
    platform.outside.files.insert("C:\\Strawberry\\c\\bin\\gcc.exe");
    platform.outside.calls.clear();
    EXPECT_EQ(run({"C:\\ruk"}), 0) << c.name;
    Texts listed;
    for (const std::string& call : platform.outside.calls) {
      if (call.rfind("list ", 0) == 0) listed.push_back(call);
    }
    EXPECT_EQ(listed, c.listed) << c.name;
  }
}

TEST_F(TreeWarningsTest, NamesAnEarlierTreeBeforeThisOne) {
  const std::string earlier =
      "Warning: C:\\old\\bin, of the earlier run for C:\\old, comes before C:\\ruk\\bin on the "
      "user's PATH, so the programs of C:\\old run, not those of C:\\ruk; tandrivo --undo C:\\old "
      "takes it away.\n";
  platform.directories = {"C:\\old", "C:\\old\\bin", "C:\\ruk", "C:\\ruk\\bin"};
  ASSERT_EQ(run({"C:\\old"}), 0);
  EXPECT_EQ(earlierTrees(), Texts{});
  // Two records of one root: it is named once.
  platform.set("RUKTMPDIR", ValueType::String, "E:\\tmp");
  ASSERT_EQ(run({"C:\\old"}), 0);
  ASSERT_EQ(platform.keys.count("Records\\0000000002"), 1u);
  console = RecordingConsole();
  ASSERT_EQ(run({"C:\\ruk"}), 0);
  EXPECT_EQ(earlierTrees(), Texts{earlier});
  EXPECT_EQ(platform.get("PATH")->text, "C:\\old\\bin;C:\\ruk\\bin");

  // Again, and in a dry run: the same. The earlier tree after this one, or
  // this root's own earlier run, is not named.
  for (const Texts& args : {Texts{"C:\\ruk"}, Texts{"--dry-run", "C:\\ruk"}}) {
    console = RecordingConsole();
    ASSERT_EQ(run(args), 0);
    EXPECT_EQ(earlierTrees(), Texts{earlier}) << args[0];
  }
  console = RecordingConsole();
  ASSERT_EQ(run({"C:\\old"}), 0);
  EXPECT_EQ(earlierTrees(), Texts{});
  // With no record of it left, it is not named: it may be anything.
  const Texts nothingLeft = {"Nothing to undo for C:\\old.\n"};
  for (int undo = 0; undo < 5 && console.printed != nothingLeft; ++undo) {
    console = RecordingConsole();
    run({"--undo", "C:\\old"});
  }
  ASSERT_EQ(console.printed, nothingLeft);
  platform.set("PATH", ValueType::String, "C:\\old\\bin;C:\\ruk\\bin");
  console = RecordingConsole();
  ASSERT_EQ(run({"C:\\ruk"}), 0);
  EXPECT_EQ(earlierTrees(), Texts{});
}

// The earlier tree's bin is known however PATH spells it; an entry that only
// starts like it, or ends in another name, is no tree's.
TEST_F(TreeWarningsTest, NamesAnEarlierTreeHoweverItsBinIsSpelled) {
  const struct {
    const char* entry;
    bool named;
  } cases[] = {
      {"C:\\OLD\\BIN", true},        {"C:\\old\\Bin\\", true},
      {"C:/old/bin", true},          {"\"C:\\old\\bin\"", true},
      {"C:\\old\\.\\bin", true},     {"C:\\old\\bin\\.", true},
      {"C:\\old\\x\\..\\bin", true}, {"C:\\old\\binx", false},
      {"C:\\old\\bin\\x", false},    {"C:\\old", false},
  };
  platform.directories = {"C:\\old", "C:\\old\\bin", "C:\\ruk", "C:\\ruk\\bin"};
  ASSERT_EQ(run({"C:\\old"}), 0);
  for (const auto& c : cases) {
    platform.set("PATH", ValueType::String, std::string(c.entry) + ";C:\\ruk\\bin");
    console = RecordingConsole();
    ASSERT_EQ(run({"C:\\ruk"}), 0) << c.entry;
    const Texts named = {"Warning: " + std::string(c.entry) +
                         ", of the earlier run for C:\\old, comes before C:\\ruk\\bin on the "
                         "user's PATH, so the programs of C:\\old run, not those of C:\\ruk; "
                         "tandrivo --undo C:\\old takes it away.\n"};
    EXPECT_EQ(earlierTrees(), c.named ? named : Texts{}) << c.entry;
  }
}

TEST_F(TreeWarningsTest, SaysWhenAListHoldsTheFolderSpelledOtherwise) {
  const struct {
    const char* path;
    const char* warning;
  } cases[] = {
      {"C:\\RUK\\BIN",
       "Warning: PATH already holds C:\\RUK\\BIN, the same folder as C:\\ruk\\bin spelled "
       "otherwise; entries are compared exactly, so both spellings are now on PATH.\n"},
      {"D:\\x;C:/ruk/bin;E:\\y",
       "Warning: PATH already holds C:/ruk/bin, the same folder as C:\\ruk\\bin spelled "
       "otherwise; entries are compared exactly, so both spellings are now on PATH.\n"},
      {"C:\\ruk\\bin\\",
       "Warning: PATH already holds C:\\ruk\\bin\\, the same folder as C:\\ruk\\bin spelled "
       "otherwise; entries are compared exactly, so both spellings are now on PATH.\n"},
      {"C:\\ruk\\bin;C:\\RUK\\BIN", nullptr},  // nothing added
      {"C:\\ruk\\binx;C:\\ruk", nullptr},
  };
  for (const auto& c : cases) {
    reset();
    platform.set("PATH", ValueType::String, c.path);
    EXPECT_EQ(run({"C:\\ruk"}), 0) << c.path;
    EXPECT_EQ(console.errors, c.warning ? Texts{c.warning} : Texts{}) << c.path;
  }
  EXPECT_EQ(platform.get("PATH")->text, "C:\\ruk\\binx;C:\\ruk;C:\\ruk\\bin");

  // A dry run and a check write nothing: both spellings would be there.
  const struct {
    const char* option;
    int status;
  } shown[] = {{"--dry-run", 0}, {"--check", 2}};
  for (const auto& c : shown) {
    reset();
    platform.set("PATH", ValueType::String, "C:\\RUK\\BIN");
    EXPECT_EQ(run({c.option, "C:\\ruk"}), c.status) << c.option;
    EXPECT_EQ(console.errors,
              Texts{"Warning: PATH already holds C:\\RUK\\BIN, the same folder as C:\\ruk\\bin "
                    "spelled otherwise; entries are compared exactly, so both spellings would be "
                    "on PATH.\n"})
        << c.option;
    EXPECT_EQ(platform.get("PATH")->text, "C:\\RUK\\BIN") << c.option;
  }
}

TEST_F(TreeWarningsTest, SaysWhichMachineValuesTheUsersHide) {
  platform.outside.setMachine("LIBRARY_PATH", "D:\\mingw\\lib");
  platform.outside.setMachine("RUKTMPDIR", "C:\\ruk\\tmp");  // the same text: nothing hidden
  platform.outside.setMachine("RUKLIBDIR", "");
  platform.outside.setMachine("Path", "C:\\Windows");
  platform.outside.machineValues["BISON_SIMPLE"] = ValueRead::failed(5);
  EXPECT_EQ(run({"C:\\ruk"}), 0);
  EXPECT_EQ(console.errors,
            Texts{"Warning: the machine's environment sets LIBRARY_PATH to D:\\mingw\\lib; for "
                  "this user the value written, C:\\ruk\\lib, replaces it.\n"});
  // And every time, since the machine's value stays hidden.
  console = RecordingConsole();
  EXPECT_EQ(run({"C:\\ruk"}), 0);
  EXPECT_EQ(console.errors.size(), 1u);
}

}  // namespace
}  // namespace tandrivo
