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
  ASSERT_EQ(start.variables.size(), expected::kSetCount);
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
