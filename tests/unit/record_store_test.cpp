// Where records are kept: stored and flushed before the run writes, folded
// into the start record past the last ten, numbered without repeats, and
// read back newest first.
#include "envwriter/record_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "envwriter/undo.h"
#include "fixtures.h"
#include "platform/memory_platform.h"
#include "record_test.h"

namespace tandrivo {
namespace {

using Names = std::vector<std::string>;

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
    const Update update = updateEnvironment("C:\\ruk", platform);
    ASSERT_EQ(update.failures.size(), 1u) << call;
    EXPECT_EQ(update.failures[0].kind, Failure::Kind::StoreRecord) << call;
    EXPECT_EQ(platform.values(), before) << call;
    EXPECT_TRUE(records().empty()) << call;
    // And the run says so: every change it planned is left undone.
    EXPECT_TRUE(std::none_of(update.changes.begin(), update.changes.end(), changes)) << call;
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
// into the start record, which is made once, under a new number, and grows
// in place: the run's values are written into it and flushed before the
// run's record goes. It holds, for each variable, what it held before the
// first folded run, what the last wrote, that run's root and number, and
// every folded entry still on PATH with its own root.
TEST_F(RecordTest, FoldsTheOldestIntoTheStartRecord) {
  for (int i = 0; i < 12; ++i) run(i % 2 == 0 ? "C:\\ruk" : "D:\\ruk");
  EXPECT_EQ(records(), (Names{"0000000003", "0000000004", "0000000005", "0000000006", "0000000007",
                              "0000000008", "0000000009", "0000000010", "0000000011", "0000000012",
                              "0000000013"}));
  const Record start = record("0000000012");
  EXPECT_TRUE(start.start);
  ASSERT_EQ(start.variables.size(), expected::kSetCount);
  EXPECT_EQ(start.variables[2], (RecordedVariable{"LIBRARY_PATH", ValueRead::notFound(),
                                                  "D:\\ruk\\lib", "D:\\ruk", 2}));
  ASSERT_EQ(start.lists.size(), 2u);
  EXPECT_EQ(start.lists[0].entry, "C:\\ruk\\bin");
  EXPECT_EQ(start.lists[0].root, "C:\\ruk");
  EXPECT_EQ(start.lists[0].part, 1u);
  EXPECT_EQ(start.lists[1].entry, "D:\\ruk\\bin");
  EXPECT_EQ(start.lists[1].root, "D:\\ruk");
  EXPECT_EQ(start.lists[1].part, 2u);
  EXPECT_EQ(start.foldedLast, 2u);
  EXPECT_EQ(start.foldedRuns, (std::vector<Counted>{{"D:\\ruk", 1}, {"C:\\ruk", 1}}));
  const std::size_t folded = indexOf(platform.calls, "delete-key Records\\0000000002");
  ASSERT_LT(folded, platform.calls.size());
  EXPECT_EQ(platform.calls[folded - 1], "flush");
  EXPECT_EQ(platform.calls[folded - 2], "write-key Records\\0000000012");
  EXPECT_EQ(indexOf(platform.calls, "delete-key Records\\0000000012"), platform.calls.size());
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
  EXPECT_EQ(platform.keys.at("Records\\0000000012").count("PATH#1"), 0u);
  const Record start = record("0000000012");
  EXPECT_TRUE(start.start);
  EXPECT_EQ(start.variables.size(), expected::kSetCount);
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

// The next number is one past every kept record, the start record's too
// (which stands first, whatever its number), and at least the counter.
TEST(NextNumberTest, IsNeverTheNumberOfAKeptRecord) {
  const auto kept = [](std::initializer_list<std::uint64_t> numbers) {
    std::vector<KeptRecord> records;
    for (const std::uint64_t number : numbers) {
      KeptRecord record;
      record.record.number = number;
      records.push_back(std::move(record));
    }
    return records;
  };
  const struct {
    std::vector<KeptRecord> kept;
    std::uint64_t counter;
    std::uint64_t next;
  } cases[] = {
      {kept({}), 0, 1},
      {kept({}), 7, 7},
      {kept({3, 5}), 0, 6},
      {kept({3, 5}), 9, 9},
      {kept({14, 3, 4, 13}), 0, 15},  // the start record first, its number the highest
      {kept({14, 3, 4, 13}), 12, 15},
      {kept({4294967295u}), 0, 4294967296u},
      {kept({9999999999u}), 0, 10000000000u},
      {kept({3}), 10000000000u, 10000000000u},
  };
  for (const auto& c : cases) EXPECT_EQ(nextNumber(c.kept, c.counter), c.next) << c.counter;
}

// A counter deleted, or of another type or size than the program writes (a
// REG_DWORD, as the format before wrote it, too), or lower than a kept
// number, never makes a run take a kept record's number: after a fold the
// start record holds the highest, and a run stored under it would overwrite
// it. The run is kept, listed, and taken back with the others.
TEST_F(RecordTest, ALostOrMalformedCounterNeverOverwritesARecord) {
  const struct {
    const char* name;
    std::optional<NamedValue> counter;
  } cases[] = {
      {"deleted", std::nullopt},
      {"text", NamedValue{"NextRecord", ValueType::String, storedData("13")}},
      {"two bytes", NamedValue{"NextRecord", ValueType::Dword, std::string("\x0d\0", 2)}},
      {"a dword", NamedValue{"NextRecord", ValueType::Dword, dword(13)}},
      {"four bytes", NamedValue{"NextRecord", ValueType::Qword, dword(13)}},
      {"too low", NamedValue{"NextRecord", ValueType::Qword, qword(1)}},
  };
  for (const auto& c : cases) {
    const MemoryPlatform::Values start = startFrom(kExpandableStart);
    for (int i = 0; i < 11; ++i) ASSERT_TRUE(run(i % 2 == 0 ? "C:\\ruk" : "C:\\ruk2").empty());
    ASSERT_TRUE(record("0000000012").start) << c.name;
    platform.keys.at("").erase("NextRecord");
    if (c.counter) platform.keys.at("")[c.counter->name] = {c.counter->type, c.counter->data};
    ASSERT_TRUE(run("C:\\ruk3").empty()) << c.name;
    EXPECT_EQ(records(), (Names{"0000000003", "0000000004", "0000000005", "0000000006",
                                "0000000007", "0000000008", "0000000009", "0000000010",
                                "0000000011", "0000000012", "0000000013"}))
        << c.name;
    EXPECT_EQ(record("0000000013").root, "C:\\ruk3") << c.name;
    EXPECT_EQ(platform.keys.at("").at("NextRecord"),
              (MemoryPlatform::Stored{ValueType::Qword, qword(14)}))
        << c.name;
    std::vector<Failure> failures;
    std::unique_ptr<EnvironmentKey> key = platform.openEnvironment(Scope::User, Access::Read).key;
    LockResult lock = platform.lockRuns(Scope::User, 0);
    const std::vector<Record> listed = readAllRecords(*key, failures);
    lock.guard.reset();
    ASSERT_EQ(listed.size(), 11u) << c.name;
    EXPECT_EQ(listed.front().root, "C:\\ruk3") << c.name;
    EXPECT_TRUE(listed.back().start) << c.name;
    EXPECT_TRUE(undoRun(std::nullopt, platform, Mode::Write, Scope::User, true).failures.empty())
        << c.name;
    EXPECT_EQ(platform.values(), start) << c.name;
    EXPECT_TRUE(platform.keys.empty()) << c.name;
  }
}

// Record numbers keep ten digits: the last is 9999999999. A run whose record
// (or the start record its fold makes) would pass it is refused before
// anything is written, with advice; once every run is taken back, numbering
// starts again at 1. A counter past the last number, however it came to say
// so, is refused alike.
TEST_F(RecordTest, RefusesARunPastTheLastRecordNumber) {
  const MemoryPlatform::Values start = startFrom(kExpandableStart);
  platform.keys[""]["NextRecord"] = {ValueType::Qword, qword(9999999989u)};
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(run(i % 2 == 0 ? "C:\\ruk" : "D:\\ruk").empty());
  // The eleventh run's record would take the last number, its fold's start record none.
  const Update refused = updateEnvironment("E:\\ruk", platform);
  ASSERT_EQ(refused.failures.size(), 1u);
  EXPECT_EQ(refused.failures[0].kind, Failure::Kind::StoreRecord);
  EXPECT_EQ(refused.failures[0].error, kRecordNumbersUsedUp);
  EXPECT_EQ(refused.failures[0].key, "HKEY_CURRENT_USER\\Software\\Tandrivo");
  EXPECT_TRUE(std::none_of(refused.changes.begin(), refused.changes.end(), changes));
  EXPECT_EQ(records().size(), 10u);
  EXPECT_EQ(records().back(), "9999999998");
  EXPECT_TRUE(undoRun(std::nullopt, platform, Mode::Write, Scope::User, true).failures.empty());
  EXPECT_EQ(platform.values(), start);
  EXPECT_TRUE(platform.keys.empty());
  // A run that makes no start record may take the last number itself.
  platform.keys[""]["NextRecord"] = {ValueType::Qword, qword(9999999999u)};
  ASSERT_TRUE(run("C:\\ruk").empty());
  EXPECT_EQ(records(), Names{"9999999999"});
  EXPECT_EQ(updateEnvironment("D:\\ruk", platform).failures.at(0).error, kRecordNumbersUsedUp);
  for (const std::uint64_t absurd : {std::uint64_t{10000000000u}, std::uint64_t{UINT64_MAX}}) {
    platform.keys[""]["NextRecord"] = {ValueType::Qword, qword(absurd)};
    EXPECT_EQ(updateEnvironment("D:\\ruk", platform).failures.at(0).error, kRecordNumbersUsedUp)
        << absurd;
    EXPECT_EQ(records(), Names{"9999999999"}) << absurd;
  }
  EXPECT_TRUE(undoRun(std::nullopt, platform, Mode::Write, Scope::User, true).failures.empty());
  EXPECT_TRUE(platform.keys.empty());
  ASSERT_TRUE(run("C:\\ruk").empty());
  EXPECT_EQ(records(), Names{"0000000001"});
}

// What --list and a dry run see while a fold is cut short after its writes,
// before the run's record went: the start record as the fold leaves it, and
// not the run's record it took in, which the next run or undo deletes.
TEST_F(RecordTest, AFoldCutShortIsSeenAsFinished) {
  for (int i = 0; i < 11; ++i) run(i % 2 == 0 ? "C:\\ruk" : "D:\\ruk");
  ASSERT_TRUE(dieAt(
      1, [&] { run("E:\\ruk"); }, startingWith("delete-key Records\\0000000002")));
  EXPECT_EQ(records(), (Names{"0000000002", "0000000003", "0000000004", "0000000005", "0000000006",
                              "0000000007", "0000000008", "0000000009", "0000000010", "0000000011",
                              "0000000012", "0000000013"}));
  std::vector<Failure> failures;
  std::unique_ptr<EnvironmentKey> key = platform.openEnvironment(Scope::User, Access::Read).key;
  LockResult lock = platform.lockRuns(Scope::User, 0);
  const std::vector<Record> listed = readAllRecords(*key, failures);
  EXPECT_TRUE(failures.empty());
  ASSERT_EQ(listed.size(), 11u);
  EXPECT_EQ(listed.front().root, "E:\\ruk");
  EXPECT_EQ(listed[1].number, 11u);
  EXPECT_EQ(listed.back().number, 12u);
  EXPECT_EQ(listed.back().variables[2].root, "D:\\ruk");  // run 2's LIBRARY_PATH
  EXPECT_EQ(listed.back(), record("0000000012"));
}

// A fold cut short at any call, then done again by the next run, leaves the
// start record value for value as the undisturbed fold does: each of its
// writes gives the same value again, and what it reads before it overwrites
// is decided the same way (LIBRARY_PATH and RUKTMPDIR were changed between
// the first two runs, and the first run's entry has left PATH since).
TEST_F(RecordTest, AFoldCutShortAtAnyCallIsDoneAgainToTheSameRecord) {
  const auto prepare = [&] {
    platform = MemoryPlatform();
    platform.set("PATH", ValueType::ExpandString, "%U%");
    platform.set("RUKTMPDIR", ValueType::String, "T:\\old");
    run("C:\\ruk");
    platform.set("LIBRARY_PATH", ValueType::String, "X:\\mine");
    platform.remove("RUKTMPDIR");
    for (int i = 1; i < 11; ++i) run(i == 1 ? "D:\\ruk" : "E:\\" + std::to_string(i));
    // The first run's entry is taken off by hand.
    std::string path = platform.get("PATH")->text;
    path.erase(path.find(";C:\\ruk\\bin"), 11);
    platform.set("PATH", ValueType::ExpandString, path);
  };
  prepare();
  ASSERT_TRUE(run("F:\\ruk").empty());
  const MemoryPlatform::Values whole = platform.keys.at("Records\\0000000012");
  const MemoryPlatform::Values environment = platform.values();
  ASSERT_EQ(platform.keys.count("Records\\0000000002"), 0u);
  const Record folded = record("0000000012");
  ASSERT_EQ(folded.variables[2].name, "LIBRARY_PATH");
  EXPECT_EQ(folded.variables[2].before,
            ValueRead::found(ValueType::String, storedData("X:\\mine")));
  EXPECT_EQ(whole.count("RUKTMPDIR.Before"), 0u);
  EXPECT_EQ(whole.count("PATH#1"), 0u);
  int deaths = 0;
  for (int nth = 1;; ++nth) {
    prepare();
    bool folding = false;
    const bool died = dieAt(
        nth, [&] { run("F:\\ruk"); },
        [&](const std::string& call) {
          folding =
              (folding || call == "write-key Records\\0000000012") && call.rfind("write ", 0) != 0;
          return folding;
        });
    if (!died) break;
    ++deaths;
    ASSERT_TRUE(run("F:\\ruk").empty()) << nth;
    EXPECT_EQ(platform.keys.at("Records\\0000000012"), whole) << nth;
    EXPECT_EQ(platform.keys.count("Records\\0000000002"), 0u) << nth;
    EXPECT_EQ(platform.values(), environment) << nth;
  }
  EXPECT_GT(deaths, 5);
}

// A value rewritten with the same bytes but another type is written again:
// REG_EXPAND_SZ is not REG_SZ.
TEST_F(RecordTest, RewritesAValueWhoseTypeAloneChanged) {
  ASSERT_TRUE(run().empty());
  Record updated = record("0000000001");
  ASSERT_EQ(updated.variables[2].name, "LIBRARY_PATH");
  updated.variables[2].before = ValueRead::found(ValueType::String, storedData("%X%"));
  std::vector<Failure> failures;
  std::unique_ptr<EnvironmentKey> key =
      platform.openEnvironment(Scope::User, Access::ReadWrite).key;
  LockResult lock = platform.lockRuns(Scope::User, 0);
  std::vector<KeptRecord> kept = readKeptRecords(*key, failures);
  ASSERT_EQ(kept.size(), 1u);
  ASSERT_EQ(rewriteRecord(*key, kept[0], updated), kSuccess);
  updated.variables[2].before = ValueRead::found(ValueType::ExpandString, storedData("%X%"));
  ASSERT_EQ(rewriteRecord(*key, kept[0], updated), kSuccess);
  const MemoryPlatform::Stored& before =
      platform.keys.at("Records\\0000000001").at("LIBRARY_PATH.Before");
  EXPECT_EQ(before.type, ValueType::ExpandString);
  EXPECT_EQ(record("0000000001"), updated);
}

// A record that would not read back as itself is a fault of the program's:
// it is not written, not one value of it, nor the counter; the run says so
// and changes nothing.
TEST_F(RecordTest, NeverWritesARecordThatWouldNotReadBack) {
  const Record unreadable[] = {
      {0, "C:\\ruk", "2026-12-18 10:00:00 UTC", {}, {{"PATH", "C:\\a;C:\\b"}}},
      {0, "", "2026-12-18 10:00:00 UTC", {{"RUKTMPDIR", ValueRead::notFound(), "C:\\t"}}, {}},
      {0, "C:\\ruk", "", {{"RUKTMPDIR", ValueRead::failed(5), "C:\\t"}}, {}},
  };
  for (const Record& bad : unreadable) {
    platform = MemoryPlatform();
    std::vector<Failure> failures;
    std::unique_ptr<EnvironmentKey> key =
        platform.openEnvironment(Scope::User, Access::ReadWrite).key;
    LockResult lock = platform.lockRuns(Scope::User, 0);
    std::vector<KeptRecord> kept;
    Record stored = bad;
    std::string failedKey;
    EXPECT_EQ(storeRecord(*key, kept, stored, failedKey), kRecordNotReadBack) << bad.root;
    EXPECT_EQ(failedKey, "HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000001");
    KeptRecord none;
    stored.number = 1;
    EXPECT_EQ(rewriteRecord(*key, none, stored), kRecordNotReadBack) << bad.root;
    EXPECT_TRUE(platform.keys.empty()) << bad.root;
    EXPECT_TRUE(std::none_of(platform.calls.begin(), platform.calls.end(),
                             [](const std::string& call) {
                               return call.rfind("write", 0) == 0 || call.rfind("create", 0) == 0;
                             }))
        << bad.root;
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

}  // namespace
}  // namespace tandrivo
