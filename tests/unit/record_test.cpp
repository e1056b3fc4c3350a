#include "envwriter/record.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "envwriter/environment.h"
#include "envwriter/record_format.h"
#include "envwriter/record_keys.h"
#include "envwriter/record_store.h"
#include "envwriter/undo.h"
#include "fixtures.h"
#include "platform/memory_platform.h"
#include "platform/text.h"
#include "record_test.h"

namespace tandrivo {
namespace {

using Calls = std::vector<std::string>;
using Names = std::vector<std::string>;

// Where the nth `call` was made; calls.size() when it was not.
std::size_t indexOf(const Calls& calls, const std::string& call, int nth = 1) {
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i] == call && --nth == 0) return i;
  }
  return calls.size();
}

// What a record holds: the exact state before of each variable set, what was
// written, and for PATH the entry, whether it existed, its type and zeros.
TEST_F(RecordTest, KeepsWhatEachVariableHeldExactly) {
  platform.setData("C_INCLUDE_PATH", ValueType::ExpandString, std::string("D\0:\0", 4));
  platform.setData("LIBRARY_PATH", ValueType::Dword, dword(7));
  platform.setData("PATH", ValueType::ExpandString, std::string("%\0U\0%\0\0\0\0\0", 10));
  platform.set("RUKTMPDIR", ValueType::String, "C:\\ruk\\tmp");  // already as it will be
  platform.now = "2026-12-18 11:12:13 UTC";
  ASSERT_TRUE(run().empty());

  ASSERT_EQ(records(), Names{"0000000001"});
  const Record kept = record("0000000001");
  EXPECT_EQ(kept.number, 1u);
  EXPECT_EQ(kept.root, "C:\\ruk");
  EXPECT_EQ(kept.time, "2026-12-18 11:12:13 UTC");
  ASSERT_EQ(kept.variables.size(), 8u);  // not RUKTMPDIR
  EXPECT_EQ(kept.variables[0],
            (RecordedVariable{"C_INCLUDE_PATH",
                              ValueRead::found(ValueType::ExpandString, std::string("D\0:\0", 4)),
                              "C:\\ruk\\include"}));
  EXPECT_EQ(kept.variables[1].before, ValueRead::notFound());
  EXPECT_EQ(kept.variables[1].after, "C:\\ruk\\include\\g++;C:\\ruk\\include");
  EXPECT_EQ(kept.variables[2].before, ValueRead::found(ValueType::Dword, dword(7)));
  EXPECT_EQ(kept.variables[7].name, "RUKINCLUDEDIR");
  ASSERT_EQ(kept.lists.size(), 1u);
  EXPECT_EQ(kept.lists[0], (RecordedList{"PATH", "C:\\ruk\\bin", true, ValueType::ExpandString, 2,
                                         0x99ef0417b77c8ebeULL}));  // FNV-1a of "%U%"
  EXPECT_EQ(platform.keys.at("").at("NextRecord"),
            (MemoryPlatform::Stored{ValueType::Dword, dword(2)}));
}

// The layout a user reads in regedit, value by value.
TEST_F(RecordTest, LayoutNamesEachPart) {
  const Record sample{
      3,
      "C:\\ruk",
      "2026-12-18 10:00:00 UTC",
      {{"LIBRARY_PATH", ValueRead::found(ValueType::String, storedData("D:\\lib")), "C:\\ruk\\lib"},
       {"RUKTMPDIR", ValueRead::notFound(), "C:\\ruk\\tmp"}},
      {{"PATH", "C:\\ruk\\bin", false, ValueType::String, 0, 0xcbf29ce484222325ULL}},
  };
  const std::vector<NamedValue> values = encodeRecord(sample);
  Names names;
  for (const NamedValue& value : values) names.push_back(value.name);
  EXPECT_EQ(names, (Names{"Format", "Root", "Time", "LIBRARY_PATH.Before", "LIBRARY_PATH.After",
                          "RUKTMPDIR.After", "PATH.Entry", "PATH.Existed", "PATH.Type",
                          "PATH.EndingZeros", "PATH.Checksum", "Variables"}));
  EXPECT_EQ(values.back().type, ValueType::MultiString);
  EXPECT_EQ(values.back().data, storedData("LIBRARY_PATH") + storedData("RUKTMPDIR") +
                                    storedData("PATH") + std::string(2, '\0'));
  EXPECT_EQ(decodeRecord("0000000003", values).record, sample);
}

// A record that is not exactly what the program writes is never guessed at.
TEST_F(RecordTest, RefusesRecordsNotInTheFormWritten) {
  const Record sample{
      1,
      "C:\\ruk",
      "2026-12-18 10:00:00 UTC",
      {{"LIBRARY_PATH", ValueRead::notFound(), "C:\\ruk\\lib"}},
      {{"PATH", "C:\\ruk\\bin", true, ValueType::String, 1, 42}},
  };
  const auto without = [&](const std::string& name) {
    std::vector<NamedValue> values = encodeRecord(sample);
    values.erase(std::remove_if(values.begin(), values.end(),
                                [&](const NamedValue& value) { return value.name == name; }),
                 values.end());
    return values;
  };
  const auto with = [&](NamedValue extra) {
    std::vector<NamedValue> values = without(extra.name);
    values.push_back(std::move(extra));
    return values;
  };
  const std::string sz = storedData("x");
  const struct {
    const char* name;
    std::vector<NamedValue> values;
    const char* problem;
  } cases[] = {
      {"cut short", without("Variables"), "is incomplete: it has no value Variables"},
      {"no after", without("LIBRARY_PATH.After"), "has no value LIBRARY_PATH.After"},
      {"no root", without("Root"), "has no value Root"},
      {"no list part", without("PATH.Checksum"), "has no value PATH.Checksum"},
      {"root not text", with({"Root", ValueType::Dword, dword(1)}),
       "holds value Root that is not text (REG_SZ)"},
      {"after without zero", with({"LIBRARY_PATH.After", ValueType::String, std::string("x\0", 2)}),
       "holds value LIBRARY_PATH.After that is not text (REG_SZ)"},
      {"existed 2", with({"PATH.Existed", ValueType::Dword, dword(2)}),
       "holds value PATH.Existed that is not 0 or 1"},
      {"type not text", with({"PATH.Type", ValueType::Dword, dword(4)}),
       "holds value PATH.Type that is not a text type"},
      {"foreign variable",
       with({"Variables", ValueType::MultiString,
             storedData("LIBRARY_PATH") + storedData("PATH") + storedData("TEMP") +
                 std::string(2, '\0')}),
       "names variable TEMP, which Tandrivo does not manage"},
      {"foreign value", with({"TEMP.After", ValueType::String, sz}),
       "names variable TEMP, which Tandrivo does not manage"},
      {"stray value", with({"Comment", ValueType::String, sz}),
       "holds value Comment, which no record of Tandrivo has"},
      {"before not named", with({"RUKTMPDIR.Before", ValueType::String, sz}),
       "holds value RUKTMPDIR.Before, which no record of Tandrivo has"},
      {"list cut", with({"Variables", ValueType::MultiString, storedData("PATH")}),
       "holds value Variables that is not a list of names (REG_MULTI_SZ)"},
      {"data after the list",
       with({"Variables", ValueType::MultiString,
             storedData("LIBRARY_PATH") + storedData("PATH") + std::string(2, '\0') +
                 storedData("x")}),
       "holds value Variables that is not a list of names (REG_MULTI_SZ)"},
      {"variable named twice",
       with({"Variables", ValueType::MultiString,
             storedData("LIBRARY_PATH") + storedData("PATH") + storedData("library_path") +
                 std::string(2, '\0')}),
       "names variable LIBRARY_PATH twice"},
      {"value twice", with({"ROOT", ValueType::String, sz}), "holds value ROOT twice"},
      {"empty root", with({"Root", ValueType::String, storedData("")}), "names no root directory"},
      {"empty entry", with({"PATH.Entry", ValueType::String, storedData("")}),
       "holds value PATH.Entry that is not a directory (REG_SZ)"},
      {"entry of two", with({"PATH.Entry", ValueType::String, storedData("C:\\a;C:\\b")}),
       "holds value PATH.Entry that is not a directory (REG_SZ)"},
      {"checksum a dword", with({"PATH.Checksum", ValueType::Dword, dword(42)}),
       "holds value PATH.Checksum that is not a REG_QWORD"},
      {"checksum short", with({"PATH.Checksum", ValueType::Qword, dword(42)}),
       "holds value PATH.Checksum that is not a REG_QWORD"},
      {"zeros a run never writes", with({"PATH.EndingZeros", ValueType::Dword, dword(0x10000000)}),
       "holds value PATH.EndingZeros that is not a number of zeros a list can end with"},
      {"zeros past the bound", with({"PATH.EndingZeros", ValueType::Dword, dword(32768)}),
       "holds value PATH.EndingZeros that is not a number of zeros a list can end with"},
      {"pending unknown", with({"Pending", ValueType::Dword, dword(4)}),
       "holds value Pending that is not 1, 2 or 3"},
  };
  for (const auto& c : cases) {
    const DecodedRecord decoded = decodeRecord("0000000001", c.values);
    EXPECT_FALSE(decoded.record) << c.name;
    EXPECT_EQ(decoded.problem, c.problem) << c.name;
  }
  EXPECT_EQ(decodeRecord("1", encodeRecord(sample)).problem, "is not named by a record number");
  // The most zeros a record may hold is as many as a variable has characters.
  EXPECT_TRUE(decodeRecord("0000000001", with({"PATH.EndingZeros", ValueType::Dword, dword(32767)}))
                  .record);
  // Marked Pending, a record may hold what a rewrite cut short left behind.
  std::vector<NamedValue> pending = with({"Pending", ValueType::Dword, dword(1)});
  pending.push_back({"RUKTMPDIR.After", ValueType::String, sz});
  EXPECT_TRUE(decodeRecord("0000000001", pending).record);
  pending.erase(std::find_if(pending.begin(), pending.end(),
                             [](const NamedValue& value) { return value.name == "Variables"; }));
  EXPECT_TRUE(decodeRecord("0000000001", pending).cutShort);
}

TEST_F(RecordTest, IsStoredAndFlushedBeforeTheFirstEnvironmentWrite) {
  ASSERT_TRUE(run().empty());
  const std::size_t stored = indexOf(platform.calls, "write-key Records\\0000000001");
  const std::size_t flushed = indexOf(platform.calls, "flush");
  EXPECT_LT(stored, flushed);
  EXPECT_LT(flushed, indexOf(platform.calls, "write C_INCLUDE_PATH"));
  EXPECT_EQ(indexOf(platform.calls, "read-key Records\\0000000001"), platform.calls.size());
}

// Whichever step of storing it fails, no record is left and nothing changes:
// a record written but not flushed is taken out again.
TEST_F(RecordTest, NothingIsChangedWhenItCannotBeStored) {
  const std::pair<const char*, int> steps[] = {
      {"list Records", 0}, {"write-key ", 0}, {"write-key Records\\0000000001", 0}, {"flush", 1}};
  for (const auto& [call, nth] : steps) {
    platform = MemoryPlatform();
    platform.set("LIBRARY_PATH", ValueType::String, "D:\\lib");
    const MemoryPlatform::Values before = platform.values();
    platform.fail(call, 5, nth);
    const std::vector<Failure> failures = run();
    ASSERT_EQ(failures.size(), 1u) << call;
    EXPECT_EQ(failures[0].kind, Failure::Kind::StoreRecord) << call;
    EXPECT_EQ(platform.values(), before) << call;
    EXPECT_TRUE(records().empty()) << call;
  }
}

// A second run over what the first one wrote changes nothing and so records nothing.
TEST_F(RecordTest, RecordsOnlyRunsThatChangeSomething) {
  run();
  run();
  EXPECT_EQ(records(), Names{"0000000001"});
}

// The last ten are kept, and the oldest goes only once the eleventh is on disk.
// No record is ever dropped: once ten runs are kept, the oldest is folded
// into the start record. The new start record is written whole and flushed
// under a new number before the run's record (and the start record before
// it) go; it holds, for each variable, what it held before the first folded
// run, what the last wrote and that run's root, and every folded entry still
// on PATH with its own root.
TEST_F(RecordTest, FoldsTheOldestIntoTheStartRecord) {
  for (int i = 0; i < 12; ++i) run(i % 2 == 0 ? "C:\\ruk" : "D:\\ruk");
  EXPECT_EQ(records(), (Names{"0000000003", "0000000004", "0000000005", "0000000006", "0000000007",
                              "0000000008", "0000000009", "0000000010", "0000000011", "0000000013",
                              "0000000014"}));
  const Record start = record("0000000014");
  EXPECT_TRUE(start.start);
  ASSERT_EQ(start.variables.size(), 9u);
  EXPECT_EQ(start.variables[2],
            (RecordedVariable{"LIBRARY_PATH", ValueRead::notFound(), "D:\\ruk\\lib", "D:\\ruk"}));
  ASSERT_EQ(start.lists.size(), 2u);
  EXPECT_EQ(start.lists[0].entry, "C:\\ruk\\bin");
  EXPECT_EQ(start.lists[0].root, "C:\\ruk");
  EXPECT_EQ(start.lists[1].entry, "D:\\ruk\\bin");
  EXPECT_EQ(start.lists[1].root, "D:\\ruk");
  const std::size_t folded = indexOf(platform.calls, "delete-key Records\\0000000002");
  ASSERT_LT(folded, platform.calls.size());
  EXPECT_EQ(platform.calls[folded - 1], "delete-key Records\\0000000012");
  EXPECT_EQ(platform.calls[folded - 2], "flush");
  EXPECT_EQ(platform.calls[folded - 3], "write-key Records\\0000000014");
  // Undoing until nothing is left ends where it started.
  for (int i = 0; i < 11; ++i) undo();
  EXPECT_TRUE(platform.values().empty());
  EXPECT_TRUE(platform.keys.empty());
}

// A fold lets go of the entries that are no longer on PATH: the start
// record never holds more parts than PATH holds entries.
TEST_F(RecordTest, TheStartRecordLetsGoOfEntriesNoLongerOnPath) {
  for (int i = 0; i < 11; ++i) run(i % 2 == 0 ? "C:\\ruk" : "D:\\ruk");
  EXPECT_EQ(record("0000000012").lists.size(), 1u);
  platform.remove("PATH");
  run("E:\\ruk");
  const Record start = record("0000000014");
  EXPECT_TRUE(start.start);
  EXPECT_EQ(start.variables.size(), 9u);
  EXPECT_EQ(start.lists, std::vector<RecordedList>{});
}

// No two kept records get one number: not after a later one is taken back,
// nor when the counter was lost. Once every record is taken back nothing of
// the program's is left, and numbers start again.
TEST_F(RecordTest, NumbersNeverRepeatWhileKept) {
  run("C:\\ruk");
  run("D:\\ruk");
  static_cast<void>(undoRun(std::nullopt, platform, Mode::Write));
  run("E:\\ruk");
  EXPECT_EQ(records(), (Names{"0000000001", "0000000003"}));
  platform.keys.at("").erase("NextRecord");
  run("D:\\ruk");
  EXPECT_EQ(records(), (Names{"0000000001", "0000000003", "0000000004"}));
  for (int i = 0; i < 3; ++i) static_cast<void>(undoRun(std::nullopt, platform, Mode::Write));
  EXPECT_TRUE(platform.keys.empty());
  run("C:\\ruk");
  EXPECT_EQ(records(), Names{"0000000001"});
}

// Another program changes PATH between the plan and the write: the record is
// made to say what the run then really does, before it does it.
TEST_F(RecordTest, IsAmendedWhenAListIsPlannedAgain) {
  platform.set("PATH", ValueType::String, "C:\\a");
  platform.onCall("read PATH", [&](int count) {
    if (count == 2) platform.setData("PATH", ValueType::ExpandString, storedData("C:\\b", 2));
  });
  ASSERT_TRUE(run().empty());
  const std::size_t amended = indexOf(platform.calls, "write-key Records\\0000000001", 2);
  EXPECT_LT(amended, indexOf(platform.calls, "write PATH"));
  EXPECT_EQ(record("0000000001").lists,
            (std::vector<RecordedList>{{"PATH", "C:\\ruk\\bin", true, ValueType::ExpandString, 2,
                                        0xaaf0e09dede142caULL}}));  // FNV-1a of "C:\\b"

  // Now the other program adds the entry itself: the run does not, and its
  // record does not claim it.
  platform = MemoryPlatform();
  platform.set("PATH", ValueType::String, "C:\\a");
  platform.onCall("read PATH", [&](int count) {
    if (count == 2) platform.set("PATH", ValueType::String, "C:\\a;C:\\ruk\\bin");
  });
  ASSERT_TRUE(run().empty());
  EXPECT_TRUE(record("0000000001").lists.empty());
  EXPECT_EQ(record("0000000001").variables.size(), 9u);

  // And when the list was all the run had to change, no record is left.
  platform = MemoryPlatform();
  run();
  platform.set("PATH", ValueType::String, "C:\\a");
  // The first run read PATH twice; the second plans from its third read.
  platform.onCall("read PATH", [&](int count) {
    if (count == 4) platform.set("PATH", ValueType::String, "C:\\a;C:\\ruk\\bin");  // re-read
  });
  ASSERT_TRUE(run().empty());
  // Stored before the write, then taken out again.
  EXPECT_LT(indexOf(platform.calls, "write-key Records\\0000000002"),
            indexOf(platform.calls, "delete-key Records\\0000000002"));
  EXPECT_LT(indexOf(platform.calls, "delete-key Records\\0000000002"), platform.calls.size());
  EXPECT_EQ(records(), Names{"0000000001"});

  // When the record cannot be amended, the list is left as it is, and the
  // record does not claim it once it is put right.
  platform = MemoryPlatform();
  platform.set("PATH", ValueType::String, "C:\\a");
  platform.onCall("read PATH", [&](int count) {
    if (count != 2) return;
    platform.set("PATH", ValueType::String, "C:\\b");
    platform.fail("write-key Records\\0000000001", 5);
  });
  const std::vector<Failure> failures = run();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].kind, Failure::Kind::AmendRecord);
  EXPECT_EQ(failures[0].variable, "PATH");
  EXPECT_EQ(platform.get("PATH")->text, "C:\\b");
  platform.fail("write-key Records\\0000000001", kSuccess);
  EXPECT_TRUE(undoRun(std::nullopt, platform, Mode::Write).removed);
  EXPECT_EQ(platform.get("PATH")->text, "C:\\b");
  EXPECT_FALSE(platform.get("LIBRARY_PATH"));
}

// Known answers, so that a change of the function is caught.
TEST(ListChecksumTest, IsFnv1aOfTheUtf8Text) {
  EXPECT_EQ(listChecksum(""), 0xcbf29ce484222325ULL);
  EXPECT_EQ(listChecksum("a"), 0xaf63dc4c8601ec8cULL);
  EXPECT_EQ(listChecksum("C:\\\xc5\x81\xc3\xb3"
                         "d\xc5\xba"),
            0xc7a0211e36c2f3d7ULL);
}

TEST(SameRootTest, IgnoresCaseAndOneTrailingBackslash) {
  const struct {
    const char* recorded;
    const char* root;
    bool same;
  } cases[] = {
      {"C:\\ruk", "C:\\ruk", true},
      {"c:\\ruk", "C:\\RUK", true},
      {"C:\\ruk\\", "C:\\ruk", true},
      {"C:\\ruk", "c:\\ruk\\", true},
      {"C:\\ruk\\\\", "C:\\ruk", false},
      {"C:\\ruk2", "C:\\ruk", false},
      {"C:\\ru", "C:\\ruk", false},
      {"D:\\ruk", "C:\\ruk", false},
      {u8"D:\\Łódź\\ruk", u8"d:\\ŁÓDŹ\\RUK\\", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sameRoot(c.recorded, c.root), c.same) << c.recorded << " " << c.root;
  }
}

// What --list shows: every kept record, newest first; none when one cannot
// be trusted, with the reason.
TEST_F(RecordTest, ReadsAllRecordsNewestFirst) {
  std::vector<Failure> failures;
  LockResult lock = platform.lockRuns(Scope::User, 0);
  std::unique_ptr<EnvironmentKey> key = platform.openEnvironment(Scope::User, Access::Read).key;
  EXPECT_TRUE(readAllRecords(*key, failures).empty());
  EXPECT_TRUE(failures.empty());
  lock.guard.reset();
  run("C:\\a");
  run("D:\\b");
  lock = platform.lockRuns(Scope::User, 0);
  std::vector<Record> records = readAllRecords(*key, failures);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].root, "D:\\b");
  EXPECT_EQ(records[0].number, 2u);
  EXPECT_EQ(records[1].root, "C:\\a");
  EXPECT_TRUE(failures.empty());
  platform.keys.at("Records\\0000000001").erase("Root");
  records = readAllRecords(*key, failures);
  EXPECT_TRUE(records.empty());
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].kind, Failure::Kind::BadRecord);
  EXPECT_EQ(failures[0].detail, "has no value Root");
}

// A dry run reads the records as a run does; when it cannot, it says so.
TEST_F(RecordTest, ADryRunReadsTheRecordsAsARunDoes) {
  run("C:\\a");
  platform.calls.clear();
  static_cast<void>(updateEnvironment("D:\\b", platform, Mode::DryRun));
  EXPECT_LT(indexOf(platform.calls, "read-key Records\\0000000001"), platform.calls.size());
  platform.fail("list Records", 5);
  const Update update = updateEnvironment("D:\\b", platform, Mode::DryRun);
  ASSERT_EQ(update.failures.size(), 1u);
  EXPECT_EQ(update.failures[0].kind, Failure::Kind::ReadRecords);
  EXPECT_EQ(update.failures[0].key, "HKEY_CURRENT_USER\\Software\\Tandrivo\\Records");
}
}  // namespace
}  // namespace tandrivo
