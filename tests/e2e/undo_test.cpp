// Taking runs back under Wine, the registry read back by regtool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_texts.h"
#include "wine.h"

namespace e2e {
namespace {

using Args = std::vector<std::string>;

std::u16string longPath() {
  std::u16string path;
  for (char16_t digit = u'0'; path.size() < 30000; digit = digit == u'9' ? u'0' : digit + 1) {
    path += u"C:\\Tools\\t" + std::u16string(1, digit) + u";";
  }
  path.resize(30000, u'x');
  return path;
}

// Environments a run and its undo must give back byte for byte.
struct Start {
  const char* name;
  Values values;
};
std::vector<Start> starts() {
  Values other;
  for (const char* name : expected::variableNames()) {
    other[name] =
        sz(u"D:\\old\\" + std::u16string(name, name + std::char_traits<char>::length(name)));
  }
  return {
      {"empty", {}},
      {"every variable other text", other},
      {"expandable Path", {{"Path", expandSz(u"%USERPROFILE%\\tools")}}},
      {"30000-character PATH", {{"PATH", sz(longPath())}}},
      {"non-ASCII",
       {{"PATH", sz(u"C:\\Users\\Łukasz\\bin")}, {"LIBRARY_PATH", sz(u"D:\\Łódź\\lib")}}},
      {"without terminating zeros",
       {{"PATH", {kRegSz, utf16(u"C:\\a", false)}},
        {"LIBRARY_PATH", {kRegSz, utf16(u"C:", false)}},
        {"RUKTMPDIR", {kRegExpandSz, utf16(u"T") + std::string(4, '\0')}}}},
      {"non-text CPLUS_INCLUDE_PATH", {{"CPLUS_INCLUDE_PATH", {4, std::string("\x07\0\0\0", 4)}}}},
  };
}

class UndoUnderWineTest : public ::testing::Test {
 protected:
  void SetUp() override { startFrom({}); }

  static std::string records() { return regtool({"key", kRecords, "subkeys"}); }
};

TEST_F(UndoUnderWineTest, GivesBackEveryStartingEnvironmentExactly) {
  for (const Start& s : starts()) {
    startFrom(s.values);
    const Result run = tandrivo({"C:\\ruk"});
    ASSERT_EQ(run.status, 0) << s.name << run.err;
    ASSERT_NE(dump(), s.values) << s.name;
    const Result undo = tandrivo({"--undo"});
    EXPECT_EQ(undo.status, 0) << s.name << undo.err;
    EXPECT_EQ(undo.err, "") << s.name;
    const std::string closing = "is taken back.\r\n\r\n" + kRestart;
    ASSERT_GE(undo.out.size(), closing.size()) << s.name;
    EXPECT_EQ(undo.out.substr(undo.out.size() - closing.size()), closing) << s.name;
    EXPECT_EQ(dump(), s.values) << s.name;
    EXPECT_EQ(records(), "") << s.name;
  }
}

TEST_F(UndoUnderWineTest, TwoRootsUndoneInEitherOrderEndWhereTheyStarted) {
  const std::vector<Start> all = starts();
  for (const Start* s : {&all[1], &all[5]}) {
    for (const bool firstFirst : {true, false}) {
      startFrom(s->values);
      ASSERT_EQ(tandrivo({"C:\\a"}).status, 0);
      ASSERT_EQ(tandrivo({"D:\\b"}).status, 0);
      const Result one = tandrivo({"--undo", firstFirst ? "C:\\a" : "D:\\b"});
      EXPECT_EQ(one.status, 0) << s->name << one.err;
      const Result two = tandrivo({"--undo", firstFirst ? "D:\\b" : "C:\\a"});
      EXPECT_EQ(two.status, 0) << s->name << two.err;
      EXPECT_EQ(dump(), s->values) << s->name << firstFirst;
    }
  }
}

// A user who switched trees puts one variable back to the first tree's value:
// neither undo overrules it. Each leaves it, says so, and ends with status 1.
TEST_F(UndoUnderWineTest, AValueTheUserSetAfterALaterRunIsKept) {
  startFrom({});
  ASSERT_EQ(tandrivo({"C:\\ruk"}).status, 0);
  ASSERT_EQ(tandrivo({"C:\\other"}).status, 0);
  regtool(setOps({{"LIBRARY_PATH", sz(u"C:\\ruk\\lib")}}));
  const std::string changed =
      "Error: environment variable LIBRARY_PATH was changed after the run, by hand or by another "
      "program; left unchanged\r\n";
  const Result ruk = tandrivo({"--undo", "C:\\ruk"});
  EXPECT_EQ(ruk.status, 1);
  EXPECT_EQ(ruk.err, changed);
  EXPECT_NE(ruk.out.find("LIBRARY_PATH: left as it is, C:\\ruk\\lib\r\n"), std::string::npos)
      << ruk.out;
  EXPECT_NE(ruk.out.find(" for the ruk root directory C:\\ruk is taken back, except "
                         "LIBRARY_PATH, which is left as it is.\r\n"),
            std::string::npos)
      << ruk.out;
  const Result other = tandrivo({"--undo"});
  EXPECT_EQ(other.status, 1);
  EXPECT_EQ(other.err, changed);
  EXPECT_EQ(dump(), (Values{{"LIBRARY_PATH", sz(u"C:\\ruk\\lib")}}));
  EXPECT_EQ(tandrivo({"--undo"}).out, "Nothing to undo.\r\n");
}

// The nine set by hand between two runs, with no PATH before either: the
// later record is amended for its PATH alone when the earlier run is taken
// back, so taking it back too deletes PATH, as it was, and keeps the nine.
TEST_F(UndoUnderWineTest, APathNeitherRunFoundIsDeletedWhenBothAreTakenBack) {
  startFrom({});
  ASSERT_EQ(tandrivo({"C:\\ruk"}).status, 0);
  Values mine;
  for (const char* name : expected::variableNames(expected::kSetCount)) {
    mine[name] =
        sz(u"D:\\mine\\" + std::u16string(name, name + std::char_traits<char>::length(name)));
  }
  regtool(setOps(mine));
  ASSERT_EQ(tandrivo({"D:\\ruk"}).status, 0);
  const Result ruk = tandrivo({"--undo", "C:\\ruk"});
  EXPECT_EQ(ruk.status, 0) << ruk.err;
  EXPECT_NE(ruk.out.find("PATH: restored, C:\\ruk\\bin;D:\\ruk\\bin -> D:\\ruk\\bin\r\n"),
            std::string::npos)
      << ruk.out;
  const Result later = tandrivo({"--undo"});
  EXPECT_EQ(later.status, 0) << later.err;
  EXPECT_NE(later.out.find("PATH: deleted, D:\\ruk\\bin -> (not set)\r\n"), std::string::npos)
      << later.out;
  EXPECT_EQ(dump(), mine);
  EXPECT_EQ(records(), "");
}

// A program that extended PATH between the run and the undo keeps its entry.
TEST_F(UndoUnderWineTest, KeepsWhatAnotherProgramAddedToPath) {
  startFrom({{"Path", expandSz(u"%USERPROFILE%\\tools")}});
  ASSERT_EQ(tandrivo({"C:\\ruk"}).status, 0);
  regtool(setOps({{"Path", expandSz(u"%USERPROFILE%\\tools;C:\\ruk\\bin;D:\\other\\bin")}}));
  const Result undo = tandrivo({"--undo", "C:\\ruk"});
  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_EQ(dump(), (Values{{"Path", expandSz(u"%USERPROFILE%\\tools;D:\\other\\bin")}}));
}

// What a record holds, as regedit and reg query show it.
TEST_F(UndoUnderWineTest, RecordsTheRunReadably) {
  startFrom({{"LIBRARY_PATH", sz(u"D:\\old")}, {"Path", expandSz(u"%X%")}});
  ASSERT_EQ(tandrivo({"C:\\ruk"}).status, 0);
  EXPECT_EQ(records(), "0000000001\r\n");
  const Values record = dump(kRecords + "\\0000000001");
  EXPECT_EQ(record.at("Root"), sz(u"C:\\ruk"));
  EXPECT_EQ(record.at("LIBRARY_PATH.Before"), sz(u"D:\\old"));
  EXPECT_EQ(record.at("LIBRARY_PATH.After"), sz(u"C:\\ruk\\lib"));
  EXPECT_EQ(record.count("RUKTMPDIR.Before"), 0u);
  EXPECT_EQ(record.at("PATH.Entry"), sz(u"C:\\ruk\\bin"));
  EXPECT_EQ(record.at("PATH.Existed"), dword(1));
  EXPECT_EQ(record.at("PATH.Type"), dword(2));
  EXPECT_EQ(record.at("PATH.EndingZeros"), dword(1));
  EXPECT_EQ(record.at("Time").data.size(), utf16(u"2026-12-18 10:00:00 UTC").size());
  EXPECT_EQ(record.at("Format"), dword(2));
  // Root, Time, Format, Variables; each set variable's After, LIBRARY_PATH's
  // Before; PATH's Entry, Existed, Type, EndingZeros and Checksum.
  EXPECT_EQ(record.size(), 4 + expected::kSetCount + 1 + 5);
  EXPECT_EQ(dump("Software\\Tandrivo"),
            (Values{{"NextRecord", {11, std::string("\2\0\0\0\0\0\0\0", 8)}}}));
  const Result query = runWine({"reg", "query", "HKCU\\" + kRecords + "\\0000000001"});
  EXPECT_NE(query.out.find("LIBRARY_PATH.Before    REG_SZ    D:\\old"), std::string::npos)
      << query.out;
}

TEST_F(UndoUnderWineTest, DryRunOfAnUndoWritesNothing) {
  startFrom(starts()[1].values);
  ASSERT_EQ(tandrivo({"C:\\ruk"}).status, 0);
  const Values environment = dump();
  const Values record = dump(kRecords + "\\0000000001");
  const std::string times = regtool({"time", "key", kRecords + "\\0000000001", "time"});
  const Result dry = tandrivo({"--undo", "--dry-run"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_NE(dry.out.find("LIBRARY_PATH: restored, C:\\ruk\\lib -> D:\\old\\LIBRARY_PATH\r\n"),
            std::string::npos)
      << dry.out;
  const std::string last = std::to_string(expected::kVariableCount) + " variables would change\r\n";
  EXPECT_EQ(dry.out.substr(dry.out.size() - last.size()), last);
  EXPECT_EQ(dump(), environment);
  EXPECT_EQ(dump(kRecords + "\\0000000001"), record);
  EXPECT_EQ(regtool({"time", "key", kRecords + "\\0000000001", "time"}), times);
}

TEST_F(UndoUnderWineTest, NothingToUndoIsNoFailure) {
  Result result = tandrivo({"--undo"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "Nothing to undo.\r\n");
  ASSERT_EQ(tandrivo({"D:\\other"}).status, 0);
  const Values values = dump();
  result = tandrivo({"--undo", "C:\\ruk"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "Nothing to undo for C:\\ruk.\r\n");
  EXPECT_EQ(dump(), values);
}

TEST_F(UndoUnderWineTest, ARecordItCannotTrustChangesNothing) {
  ASSERT_EQ(tandrivo({"C:\\ruk"}).status, 0);
  regtool({"key", kRecords + "\\0000000001", "del", "5600610072006900610062006c0065007300"});
  const Values values = dump();
  const Result result = tandrivo({"--undo"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "Error: the change record HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000001 "
            "is incomplete: it has no value Variables; nothing in it is guessed at, so nothing "
            "was taken back. Delete it with reg delete "
            "HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000001 /f to go on.\r\n");
  EXPECT_EQ(dump(), values);
}

// No record, no change.
TEST_F(UndoUnderWineTest, ARunThatCannotRecordChangesNothing) {
  const Values before = {{"LIBRARY_PATH", sz(u"D:\\old")}};
  startFrom(before);
  regtool({"key", "Software\\Tandrivo", "dump", "lock"});
  const Result result = tandrivo({"C:\\ruk"});
  regtool({"key", "Software\\Tandrivo", "unlock"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "Error: cannot store the record of this run in HKEY_CURRENT_USER\\Software\\Tandrivo: "
            "Access denied. No changes to registry was made.\r\n");
  EXPECT_EQ(dump(), before);
}

// The kept records, newest first, each naming what its run changed; with a
// root, those of that folder however it is typed. Nothing is written.
TEST_F(UndoUnderWineTest, ListsTheKeptRecords) {
  startFrom({{"PATH", sz(u"C:\\x")}});
  ASSERT_EQ(tandrivo({"C:\\ruk"}).status, 0);
  ASSERT_EQ(tandrivo({"D:\\b"}).status, 0);
  ASSERT_EQ(tandrivo({"C:\\ruk"}).status, 0);  // PATH holds C:\ruk\bin already
  const Values environment = dump();
  const std::string times = regtool({"time", "key", kRecords, "time"});
  const Result all = tandrivo({"--list"});
  const Result one = tandrivo({"/LIST", "c:\\RUK\\"});
  const Result none = tandrivo({"--list", "E:\\x"});

  // The time of each run, as its record holds it.
  std::string time[4];
  for (int n = 1; n <= 3; ++n) {
    const std::u16string stored =
        fromUtf16(dump(kRecords + "\\000000000" + std::to_string(n)).at("Time").data);
    time[n] = toAscii(stored.substr(0, stored.size() - 1));
  }
  const std::string nine = expected::joined(expected::variableLines(
      [](const expected::Variable& v) { return "  " + std::string(v.name) + "\r\n"; }, {},
      expected::kSetCount));
  const std::string third =
      "Record 3 of " + time[3] + " for the ruk root directory C:\\ruk:\r\n" + nine;
  const std::string second =
      "Record 2 of " + time[2] + " for the ruk root directory D:\\b:\r\n" + nine + "  PATH\r\n";
  const std::string first =
      "Record 1 of " + time[1] + " for the ruk root directory C:\\ruk:\r\n" + nine + "  PATH\r\n";
  EXPECT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(all.out, third + second + first);
  EXPECT_EQ(all.err, "");
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out, third + first);
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(none.out, "No runs are recorded for E:\\x.\r\n");
  EXPECT_EQ(dump(), environment);
  EXPECT_EQ(regtool({"time", "key", kRecords, "time"}), times);
}

// --undo finds a run by the folder its root names: the run of C:\ruk is
// found as c:\RUK\, and named as it was recorded.
TEST_F(UndoUnderWineTest, FindsTheRunOfAFolderHoweverItIsTyped) {
  startFrom({{"PATH", sz(u"C:\\x")}});
  ASSERT_EQ(tandrivo({"C:\\ruk"}).status, 0);
  const Result undo = tandrivo({"--undo", "c:\\RUK\\"});
  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_NE(undo.out.find("for the ruk root directory C:\\ruk is taken back."), std::string::npos)
      << undo.out;
  EXPECT_EQ(dump(), (Values{{"PATH", sz(u"C:\\x")}}));
}

// Once every run is taken back nothing of Tandrivo's is left in the
// registry; what another program keeps under its key is never touched.
TEST_F(UndoUnderWineTest, TheLastUndoLeavesNothingOfTheProgramsButWhatOthersKeep) {
  ASSERT_EQ(tandrivo({"C:\\a"}).status, 0);
  ASSERT_EQ(tandrivo({"D:\\b"}).status, 0);
  ASSERT_EQ(tandrivo({"--undo"}).status, 0);
  ASSERT_EQ(tandrivo({"--undo"}).status, 0);
  EXPECT_EQ(regtool({"key", "Software", "subkeys"}).find("Tandrivo\r\n"), std::string::npos);

  std::vector<std::string> others = {"key", "Software\\Tandrivo"};
  const std::vector<std::string> note = setOps({{"InstalledBy", sz(u"setup.msi")}});
  others.insert(others.end(), note.begin(), note.end());
  regtool(others);
  ASSERT_EQ(tandrivo({"C:\\a"}).status, 0);
  EXPECT_EQ(dump("Software\\Tandrivo"),
            (Values{{"InstalledBy", sz(u"setup.msi")},
                    {"NextRecord", {11, std::string("\2\0\0\0\0\0\0\0", 8)}}}));
  ASSERT_EQ(tandrivo({"--undo"}).status, 0);
  EXPECT_EQ(regtool({"key", "Software\\Tandrivo", "subkeys"}), "");
  EXPECT_EQ(dump("Software\\Tandrivo"), (Values{{"InstalledBy", sz(u"setup.msi")}}));
  EXPECT_EQ(dump(), Values{});
}

// An empty root after --undo, as a script with an unset variable passes it,
// is refused: it does not take back the latest run of some other tree.
TEST_F(UndoUnderWineTest, RefusesAnEmptyRoot) {
  ASSERT_EQ(tandrivo({"C:\\ruk"}).status, 0);
  const Values environment = dump();
  const Values record = dump(kRecords + "\\0000000001");
  const Result refused = runWine({LAUNCH_EXE, "\"" + windowsPath(TANDRIVO_EXE) + "\" --undo \"\""});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "Error: the root directory given to --undo is empty; without a root, --undo takes back "
            "the latest run. No changes to registry was made.\r\n");
  EXPECT_EQ(dump(), environment);
  EXPECT_EQ(dump(kRecords + "\\0000000001"), record);
}

// A run killed after its record was stored, before its writes, leaves the
// record marked Pending; the next run keeps only what the variables show
// was done, so the value the user had comes back whatever the order.
TEST_F(UndoUnderWineTest, ARunCutShortIsPutRightByTheNext) {
  const Values start = {{"RUKTMPDIR", expandSz(u"%X%\\start")}};
  startFrom(start);
  ASSERT_EQ(tandrivo({"C:\\a"}).status, 0);
  const Values afterA = dump();
  ASSERT_EQ(tandrivo({"D:\\b"}).status, 0);
  // What a kill of the second run before its first write leaves.
  std::vector<std::string> killed = {"key", "Environment", "clear"};
  const std::vector<std::string> back = setOps(afterA);
  killed.insert(killed.end(), back.begin(), back.end());
  killed.insert(killed.end(), {"key", kRecords + "\\0000000002"});
  const std::vector<std::string> pending = setOps({{"Pending", dword(1)}});
  killed.insert(killed.end(), pending.begin(), pending.end());
  regtool(killed);
  ASSERT_EQ(tandrivo({"D:\\b"}).status, 0);
  EXPECT_EQ(records(), "0000000001\r\n0000000003\r\n");
  const Result a = tandrivo({"--undo", "c:\\A\\"});
  EXPECT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(a.err, "");
  EXPECT_NE(a.out.find("for the ruk root directory C:\\a is taken back"), std::string::npos)
      << a.out;
  const Result b = tandrivo({"--undo"});
  EXPECT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(dump(), start);
  EXPECT_EQ(regtool({"key", "Software", "subkeys"}).find("Tandrivo\r\n"), std::string::npos);
}
}  // namespace
}  // namespace e2e
