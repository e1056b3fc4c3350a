// The write sequence of taking one record back: what is kept for another
// try when a value, an amend or a flush fails, and a list read again first.
#include "envwriter/undo.h"

#include <gtest/gtest.h>

#include "fixtures.h"
#include "platform/memory_platform.h"
#include "platform/text.h"
#include "undo_test.h"

namespace tandrivo {
namespace {

// A value that could not be given back keeps the record for another try.
TEST_F(UndoTest, KeepsTheRecordWhenAValueCannotBeGivenBack) {
  const struct {
    const Start& start;
    const char* call;
    Failure::Kind kind;
  } cases[] = {
      {kStarts[1], "write RUKLIBDIR", Failure::Kind::WriteValue},
      {kStarts[1], "read RUKLIBDIR", Failure::Kind::ReadValue},
      {kStarts[0], "delete RUKLIBDIR", Failure::Kind::DeleteValue},
  };
  for (const auto& c : cases) {
    const Values start = startFrom(c.start);
    run();
    platform.fail(c.call, 5);
    const Undo failed = undo();
    ASSERT_EQ(failed.failures.size(), 1u) << c.call;
    EXPECT_EQ(failed.failures[0].kind, c.kind) << c.call;
    EXPECT_FALSE(failed.removed) << c.call;
    platform.fail(c.call, kSuccess);
    EXPECT_TRUE(undo().removed) << c.call;
    EXPECT_EQ(platform.values(), start) << c.call;
  }
}

// Another program deletes a value between the undo's plan and its delete:
// it is gone, as the undo meant, and the run is taken back.
TEST_F(UndoTest, AValueDeletedMeanwhileIsTakenBack) {
  run();
  platform.onCall("delete RUKLIBDIR", [this](int) { platform.remove("RUKLIBDIR"); });
  const Undo undone = undo();
  EXPECT_TRUE(undone.failures.empty());
  EXPECT_TRUE(undone.removed);
  EXPECT_EQ(changeTo(undone.changes, "RUKLIBDIR").action, Action::Deleted);
  EXPECT_TRUE(platform.values().empty());
  EXPECT_FALSE(hasRecords());
}

// Mends 1 and 2: a flush that fails before anything is given back leaves
// every variable, and says so; once the record is gone, a failed flush
// does not take back the news that the run is taken back.
TEST_F(UndoTest, AFailedFlushSaysWhatWasDone) {
  kStarts[1].fill(platform);
  const Values start = platform.values();
  run();
  const Values after = platform.values();
  platform.fail("flush", 5, 3);  // the run flushed twice; this is the undo's first
  const Undo early = undo();
  ASSERT_EQ(early.failures.size(), 1u);
  EXPECT_EQ(early.failures[0].kind, Failure::Kind::Flush);
  EXPECT_FALSE(early.removed);
  for (const Change& change : early.changes)
    EXPECT_EQ(change.action, Action::Left) << change.variable;
  EXPECT_EQ(platform.values(), after);

  platform.fail("flush", 5, 5);  // the second undo's flush after the record is removed
  const Undo late = undo();
  ASSERT_EQ(late.failures.size(), 1u);
  EXPECT_EQ(late.failures[0].kind, Failure::Kind::Flush);
  EXPECT_TRUE(late.removed);
  EXPECT_EQ(platform.values(), start);
  EXPECT_FALSE(hasRecords());
}

// Another program changes PATH between the undo's plan and its write: what
// it wrote is kept and the run's entry still goes.
TEST_F(UndoTest, ReadsPathAgainBeforeGivingItBack) {
  platform.set("PATH", ValueType::String, "C:\\x");
  run();
  platform.onCall("read PATH", [this](int count) {
    // The run read it twice; the undo plans from its third read and reads again before writing.
    if (count == 4)
      platform.set("PATH", ValueType::ExpandString, "C:\\x;C:\\ruk\\bin;%APPDATA%\\y");
  });
  const Undo undone = undo();
  EXPECT_TRUE(undone.failures.empty());
  EXPECT_EQ(platform.stored("PATH"),
            (Stored{ValueType::ExpandString, storedData("C:\\x;%APPDATA%\\y")}));
}

// A later record that cannot be amended stops the undo before anything is
// given back; the record stays marked, and the next undo finishes the job.
TEST_F(UndoTest, AnAmendThatFailsGivesNothingBack) {
  kStarts[1].fill(platform);
  const Values start = platform.values();
  run("C:\\A");
  run("C:\\B");
  const Values both = platform.values();
  platform.fail("write-key Records\\0000000002", 5, 0);
  const Undo a = undo("C:\\A");
  ASSERT_EQ(a.failures.size(), 1u);
  EXPECT_EQ(a.failures[0].kind, Failure::Kind::AmendRecord);
  EXPECT_EQ(a.failures[0].key, "HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000002");
  EXPECT_EQ(a.failures[0].variable, "");
  EXPECT_FALSE(a.removed);
  for (const Change& change : a.changes) EXPECT_FALSE(changes(change)) << change.variable;
  EXPECT_EQ(platform.values(), both);
  platform.fail("write-key Records\\0000000002", kSuccess);
  EXPECT_EQ(undo("C:\\A").record->root, "C:\\A");
  EXPECT_TRUE(undo().removed);
  EXPECT_EQ(platform.values(), start);
}

}  // namespace
}  // namespace tandrivo
