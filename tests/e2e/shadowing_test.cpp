// The warnings about which gcc runs, proven under Wine: after a restart of
// the prefix's wineserver, which stands in for the restart a run asks for, a
// new process that runs gcc by name runs the one the warning named.
#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "wine.h"

namespace e2e {
namespace {

class ShadowingUnderWineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    startFrom({});
    machinePath_ = dumpMachine().at("PATH");
  }
  // The machine's PATH goes back as it was, byte for byte, whatever happened.
  void TearDown() override {
    setMachinePath(machinePath_);
    EXPECT_EQ(dumpMachine().at("PATH"), machinePath_);
    for (const std::string& path : placed_) runProcess({"/bin/rm", "-f", path});
    for (const std::string& folder : folders_) runProcess({"/bin/rm", "-rf", folder});
  }

  // Puts iam.exe, which prints its own file name, at C:\<folder>\gcc.exe.
  void placeGcc(const std::string& folder, bool ownFolder = true) {
    const std::string unixFolder = std::string(WINE_PREFIX) + "/drive_c/" + folder;
    ASSERT_EQ(runProcess({"/bin/mkdir", "-p", unixFolder}).status, 0);
    ASSERT_EQ(runProcess({"/bin/cp", IAM_EXE, unixFolder + "/gcc.exe"}).status, 0);
    placed_.push_back(unixFolder + "/gcc.exe");
    if (ownFolder) folders_.push_back(std::string(WINE_PREFIX) + "/drive_c/" + folder);
  }

  void setMachinePath(const Value& value) {
    std::vector<std::string> ops = {"machine"};
    const std::vector<std::string> set = setOps({{"PATH", value}});
    ops.insert(ops.end(), set.begin(), set.end());
    regtool(ops);
  }
  // The machine's PATH with `entry` added last, of the type it had.
  void addToMachinePath(const std::u16string& entry) {
    std::u16string text = fromUtf16(machinePath_.data);
    text = text.substr(0, text.find(u'\0'));
    setMachinePath({machinePath_.type, utf16(text + u";" + entry)});
  }

  // What `gcc`, typed by name, runs in a process started after the restart.
  static std::string gccAfterRestart() {
    restartWineServer();
    const Result result = runWine({LAUNCH_EXE, "gcc"});
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
  }

  Value machinePath_;
  std::vector<std::string> placed_;
  std::vector<std::string> folders_;
};

TEST_F(ShadowingUnderWineTest, TheWarningNamesTheGccThatRuns) {
  const std::string warning =
      "Warning: C:\\othergcc\\gcc.exe comes first on the machine's PATH, so gcc runs it, not "
      "C:\\ruk\\bin\\gcc.exe.\r\n";
  placeGcc("othergcc");
  placeGcc("ruk/bin", false);
  addToMachinePath(u"C:\\othergcc");

  Result result = tandrivo({"--check", "C:\\ruk"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, warning);
  result = tandrivo({"C:\\ruk"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, warning);
  EXPECT_EQ(dump().at("PATH"), sz(u"C:\\ruk\\bin"));
  EXPECT_EQ(gccAfterRestart(), "C:\\othergcc\\gcc.exe\r\n");

  // Without it on the machine's PATH, no warning, and the tree's gcc runs.
  TearDown();
  placeGcc("ruk/bin", false);
  result = tandrivo({"--check", "C:\\ruk"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(gccAfterRestart(), "C:\\ruk\\bin\\gcc.exe\r\n");
}

TEST_F(ShadowingUnderWineTest, AnEarlierTreeKeepsItsGccUntilItIsTakenBack) {
  placeGcc("ruk/bin", false);
  placeGcc("ruk2/bin");
  folders_.push_back(std::string(WINE_PREFIX) + "/drive_c/ruk2");
  Result result = tandrivo({"C:\\ruk"});
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");

  result = tandrivo({"C:\\ruk2"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(
      result.err,
      "Warning: " + expected::joinedNames(", ", expected::kSetCount - 1) + " and " +
          expected::kVariables[expected::kSetCount - 1].name +
          " held other values, which this run replaces; tandrivo --undo gives them "
          "back.\r\n"
          "Warning: C:\\ruk\\bin\\gcc.exe comes first on the user's PATH, so gcc runs it, not "
          "C:\\ruk2\\bin\\gcc.exe.\r\n"
          "Warning: C:\\ruk\\bin, of the earlier run for C:\\ruk, comes before C:\\ruk2\\bin on "
          "the user's PATH, so the programs of C:\\ruk run, not those of C:\\ruk2; tandrivo "
          "--undo C:\\ruk takes it away.\r\n");
  EXPECT_EQ(dump().at("PATH"), sz(u"C:\\ruk\\bin;C:\\ruk2\\bin"));
  EXPECT_EQ(gccAfterRestart(), "C:\\ruk\\bin\\gcc.exe\r\n");

  // As the warning says.
  result = tandrivo({"--undo", "C:\\ruk"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(dump().at("PATH"), sz(u"C:\\ruk2\\bin"));
  result = tandrivo({"--check", "C:\\ruk2"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(gccAfterRestart(), "C:\\ruk2\\bin\\gcc.exe\r\n");
}

// The other two warnings about what a new process sees: the tree's folder
// already on PATH in another spelling, and a machine value the user's hides.
TEST_F(ShadowingUnderWineTest, NamesOtherSpellingsAndHiddenMachineValues) {
  startFrom({{"PATH", sz(u"c:/RUK/bin/")}});
  std::vector<std::string> ops = {"machine"};
  const std::vector<std::string> set = setOps({{"LIBRARY_PATH", sz(u"D:\\mingw\\lib")}});
  ops.insert(ops.end(), set.begin(), set.end());
  regtool(ops);
  const Result result = tandrivo({"C:\\ruk"});
  regtool({"machine", "del", "4c004900420052004100520059005f005000410054004800"});  // LIBRARY_PATH
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err,
            "Warning: PATH already holds c:/RUK/bin/, the same folder as C:\\ruk\\bin spelled "
            "otherwise; entries are compared exactly, so both spellings are now on PATH.\r\n"
            "Warning: the machine's environment sets LIBRARY_PATH to D:\\mingw\\lib; for this "
            "user the value written, C:\\ruk\\lib, replaces it.\r\n");
  EXPECT_EQ(dump().at("PATH"), sz(u"c:/RUK/bin/;C:\\ruk\\bin"));
  EXPECT_EQ(dumpMachine().count("LIBRARY_PATH"), 0u);
}

// PATH entries read as the search reads them: a quoted folder is searched,
// the tree's bin spelled with "." or other letters is the tree's, and a "%"
// in a REG_SZ PATH is text.
TEST_F(ShadowingUnderWineTest, ReadsEntriesAsTheSearchDoes) {
  placeGcc("sh1");
  placeGcc("othergcc");
  placeGcc(u8"łódź/bin");
  placeGcc("ruk/bin", false);
  setenv("RUK_E2E_OTHER", "C:\\othergcc", 1);
  std::u16string text = fromUtf16(machinePath_.data);
  text = text.substr(0, text.find(u'\0'));
  // REG_SZ: %RUK_E2E_OTHER% is not expanded, so names no folder there is.
  setMachinePath(sz(text + u";%RUK_E2E_OTHER%;C:\\ruk\\.\\bin;\"C:\\sh1\""));
  const Result result = tandrivo({"--check", "C:\\ruk"});
  unsetenv("RUK_E2E_OTHER");
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "");

  setMachinePath(sz(text + u";\"C:\\sh1\""));
  startFrom({{"PATH", sz(u"C:\\ruk\\bin\\.")}});
  const Result quoted = tandrivo({"--check", "C:\\ruk"});
  EXPECT_EQ(quoted.status, 2);
  EXPECT_EQ(quoted.err,
            "Warning: C:\\sh1\\gcc.exe comes first on the machine's PATH, so gcc runs it, not "
            "C:\\ruk\\bin\\gcc.exe.\r\n"
            "Warning: PATH already holds C:\\ruk\\bin\\., the same folder as C:\\ruk\\bin spelled "
            "otherwise; entries are compared exactly, so both spellings would be on PATH.\r\n");

  // The tree's bin in capitals beyond ASCII is the tree's own.
  setMachinePath(sz(text + u";C:\\ŁÓDŹ\\BIN"));
  startFrom({});
  const Result capitals = tandrivo({"--check", u8"C:\\łódź"});
  EXPECT_EQ(capitals.status, 2);
  EXPECT_EQ(capitals.err, "");
}

}  // namespace
}  // namespace e2e
