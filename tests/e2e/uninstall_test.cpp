// One --undo ROOT takes a tree away under Wine, and no record blocks or
// drops a run: the registry read back by regtool, the advice the program
// gives followed with Wine's own reg.exe.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "wine.h"

namespace e2e {
namespace {

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool programKeyLeft() {
  return regtool({"key", "Software", "subkeys"}).find("Tandrivo\r\n") != std::string::npos;
}

class UninstallUnderWineTest : public ::testing::Test {
 protected:
  void SetUp() override { startFrom(start_); }
  const Values start_ = {{"Path", expandSz(u"%USERPROFILE%\\tools")},
                         {"LIBRARY_PATH", sz(u"D:\\mine\\lib")}};
};

// Runs of C:\ruk, D:\other and C:\ruk again: one --undo C:\ruk takes both of
// its runs away, and D:\other keeps all of its own.
TEST_F(UninstallUnderWineTest, OneUndoOfTheRootTakesEveryRunOfIt) {
  for (const char* root : {"C:\\ruk", "D:\\other", "C:\\ruk"}) {
    ASSERT_EQ(tandrivo({root}).status, 0) << root;
  }
  const Result check = tandrivo({"--check", "--undo", "C:\\ruk"});
  EXPECT_EQ(check.status, 2) << check.err;
  EXPECT_EQ(check.out, "The 2 runs of C:\\ruk would be taken back.\r\n");

  const Result undo = tandrivo({"--undo", "C:\\ruk"});
  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_EQ(undo.err, "");
  EXPECT_TRUE(endsWith(undo.out, "\r\nThe 2 runs of C:\\ruk are taken back.\r\n\r\n" + kRestart))
      << undo.out;
  Values expected = completeRun(u"D:\\other");
  expected.erase("PATH");
  expected["Path"] = expandSz(u"%USERPROFILE%\\tools;D:\\other\\bin");
  EXPECT_EQ(dump(), expected);

  const Result again = tandrivo({"--check", "--undo", "C:\\ruk"});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "Nothing to undo for C:\\ruk.\r\n");
  const Result other = tandrivo({"--undo", "D:\\other"});
  EXPECT_EQ(other.status, 0) << other.err;
  EXPECT_EQ(dump(), start_);
  EXPECT_FALSE(programKeyLeft());
}

// Fourteen runs of two trees: no record is dropped, --list shows the folded
// runs of each root, and one --undo --all ends where it started.
TEST_F(UninstallUnderWineTest, ManyRunsAreAllTakenBack) {
  for (int i = 0; i < 14; ++i) {
    ASSERT_EQ(tandrivo({i % 2 == 0 ? "C:\\ruk" : "D:\\other"}).status, 0) << i;
  }
  const std::string records = regtool({"key", kRecords, "subkeys"});
  EXPECT_EQ(std::count(records.begin(), records.end(), '\n'), 11) << records;
  const Result list = tandrivo({"--list", "C:\\ruk"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_NE(list.out.find(", the earlier runs folded into one, up to "), std::string::npos)
      << list.out;
  EXPECT_NE(list.out.find("  PATH C:\\ruk\\bin, of C:\\ruk\r\n"), std::string::npos) << list.out;
  const Result undo = tandrivo({"--undo", "--all"});
  EXPECT_EQ(undo.status, 0) << undo.err;
  // Fourteen runs, as they were made: the ten kept, and the four folded into
  // the start record.
  EXPECT_TRUE(endsWith(undo.out, "The 14 kept runs are taken back.\r\n\r\n" + kRestart))
      << undo.out;
  EXPECT_EQ(dump(), start_);
  EXPECT_FALSE(programKeyLeft());
  const Result check = tandrivo({"--check", "--undo", "--all"});
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.out, "Nothing to undo.\r\n");
}

// An undo that gives nothing back asks for no restart, and says why.
TEST_F(UninstallUnderWineTest, AnUndoThatGivesNothingBackSaysSo) {
  ASSERT_EQ(tandrivo({"C:\\ruk"}).status, 0);
  Values mine;
  for (const auto& [name, value] : completeRun(u"C:\\ruk")) mine[name] = sz(u"E:\\mine");
  mine["PATH"] = sz(u"E:\\mine");
  regtool({"key", "Environment", "clear"});
  regtool(setOps(mine));
  const Result undo = tandrivo({"--undo", "C:\\ruk"});
  EXPECT_EQ(undo.status, 1);
  EXPECT_TRUE(endsWith(undo.out,
                       "PATH: unchanged, E:\\mine\r\nNothing was given back: PATH already "
                       "holds what it held before the run, and the other variables were "
                       "changed since.\r\n"))
      << undo.out;
  EXPECT_EQ(undo.out.find("RESTART"), std::string::npos);
  EXPECT_EQ(dump(), mine);
  EXPECT_FALSE(programKeyLeft());
}

// A record the program would not read stops a run, naming the command that
// removes it; run as it says, the next run goes on. An empty key, as a kill
// between making it and writing its first value leaves, is deleted.
TEST_F(UninstallUnderWineTest, ARecordItCannotReadStopsTheRunAndSaysHowToGoOn) {
  std::vector<std::string> plant = {"key", kRecords + "\\0000000001"};
  const std::vector<std::string> pending = setOps({{"Pending", dword(2)}, {"Format", dword(2)}});
  plant.insert(plant.end(), pending.begin(), pending.end());
  regtool(plant);
  const Result refused = tandrivo({"C:\\ruk"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  const std::string key = "HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000001";
  EXPECT_EQ(refused.err, "Error: the change record " + key +
                             " is incomplete: it has no value Variables; nothing in it is guessed "
                             "at. Delete it with reg delete " +
                             key + " /f to go on. No changes to registry was made.\r\n");
  EXPECT_EQ(dump(), start_);
  const Result deleted = runWine({"reg", "delete", key, "/f"});
  ASSERT_EQ(deleted.status, 0) << deleted.out << deleted.err;

  regtool({"key", kRecords + "\\0000000001", "clear"});
  const Result run = tandrivo({"C:\\ruk"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(regtool({"key", kRecords, "subkeys"}), "0000000001\r\n");
  const Result undo = tandrivo({"--undo", "C:\\ruk"});
  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_EQ(dump(), start_);
}

}  // namespace
}  // namespace e2e
