#include "envwriter/undo.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures.h"
#include "platform/memory_platform.h"
#include "platform/text.h"
#include "undo_test.h"

namespace tandrivo {
namespace {

TEST_F(UndoTest, GivesBackEveryStartingEnvironmentExactly) {
  for (const Start& start : kStarts) {
    const Values before = startFrom(start);
    ASSERT_TRUE(run().empty()) << start.name;
    ASSERT_NE(platform.values(), before) << start.name;
    const Undo undone = undo();
    EXPECT_TRUE(undone.failures.empty()) << start.name;
    EXPECT_TRUE(undone.removed) << start.name;
    EXPECT_EQ(platform.values(), before) << start.name;
    EXPECT_FALSE(hasRecords()) << start.name;
  }
}

// Runs for A, B and A again, then --undo B and one undo of A, which takes
// back both its runs, newest first: the user is back where they started.
TEST_F(UndoTest, InterleavedRunsUndoneOutOfOrderEndWhereTheyStarted) {
  kStarts[1].fill(platform);
  const Values start = platform.values();
  run("C:\\a");
  run("C:\\b");
  run("C:\\a");
  const Undo b = undo("C:\\b");
  ASSERT_TRUE(b.record);
  EXPECT_EQ(b.record->number, 2u);
  EXPECT_TRUE(b.failures.empty());
  EXPECT_EQ(platform.get("LIBRARY_PATH")->text, "C:\\a\\lib");
  EXPECT_EQ(platform.get("PATH")->text, "D:\\old\\PATH;C:\\a\\bin");
  const Undo a = undo("C:\\a");
  ASSERT_EQ(a.runs.size(), 2u);
  EXPECT_EQ(a.runs[0].record.number, 3u);
  EXPECT_EQ(a.runs[1].record.number, 1u);
  EXPECT_TRUE(a.runs[1].removed);
  EXPECT_TRUE(a.failures.empty());
  EXPECT_EQ(platform.values(), start);
  EXPECT_FALSE(undo().record);
}

TEST_F(UndoTest, TwoRootsUndoneInEitherOrder) {
  for (const Start* start : {&kStarts[0], &kStarts[1], &kStarts[5]}) {
    for (const char* first : {"C:\\a", "C:\\b"}) {
      const Values before = startFrom(*start);
      run("C:\\a");
      run("C:\\b");
      const Undo one = undo(first);
      EXPECT_TRUE(one.failures.empty()) << start->name << first;
      if (first == std::string("C:\\a")) {
        // B's values stay, and B's record now says what was there before A.
        EXPECT_EQ(changeTo(one.changes, "BISON_SIMPLE").action, Action::KeptLater);
        EXPECT_EQ(changeTo(one.changes, "BISON_SIMPLE").laterRoot, "C:\\b");
        EXPECT_EQ(platform.get("BISON_SIMPLE")->text, "C:\\b\\share\\bison.simple");
        EXPECT_EQ(platform.get("PATH")->text.substr(platform.get("PATH")->text.size() - 8),
                  "C:\\b\\bin");
      }
      const Undo two = undo(first == std::string("C:\\a") ? "C:\\b" : "C:\\a");
      EXPECT_TRUE(two.failures.empty()) << start->name << first;
      EXPECT_EQ(platform.values(), before) << start->name << first;
    }
  }
}

// A failed write is just a write that did not happen.
TEST_F(UndoTest, TakesBackARunWhoseWriteFailed) {
  kStarts[1].fill(platform);
  const Values start = platform.values();
  platform.fail("write BISON_HAIRY", 5);
  run();
  platform.fail("write BISON_HAIRY", kSuccess);
  const Undo undone = undo();
  EXPECT_TRUE(undone.failures.empty());
  // Its record does not claim the value it could not write.
  ASSERT_EQ(undone.changes.size(), expected::kVariableCount - 1);
  for (const Change& change : undone.changes) EXPECT_NE(change.variable, "BISON_HAIRY");
  EXPECT_EQ(platform.values(), start);
}

TEST_F(UndoTest, NothingRecordedIsNothingToUndo) {
  EXPECT_FALSE(undo().record);
  run("C:\\a");
  const Undo other = undo("C:\\b");
  EXPECT_FALSE(other.record);
  EXPECT_TRUE(other.failures.empty());
  EXPECT_EQ(std::count(platform.calls.begin(), platform.calls.end(), "write C_INCLUDE_PATH"), 1);
}

// A record that is not what the program writes stops the undo before any change.
TEST_F(UndoTest, ChangesNothingOverARecordItCannotTrust) {
  const struct {
    const char* name;
    void (*spoil)(MemoryPlatform&);
    const char* key;
  } cases[] = {
      {"cut short", [](MemoryPlatform& p) { p.keys.at("Records\\0000000002").erase("Variables"); },
       "HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000002"},
      {"foreign key", [](MemoryPlatform& p) { p.keys["Records\\Notes"]; },
       "HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\Notes"},
      {"zeros edited by hand",
       [](MemoryPlatform& p) {
         p.keys.at("Records\\0000000001").at("PATH.EndingZeros").data =
             std::string("\0\0\0\x10", 4);
       },
       "HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000001"},
  };
  for (const auto& c : cases) {
    platform = MemoryPlatform();
    run("C:\\a");
    run("C:\\b");
    c.spoil(platform);
    const auto values = platform.values();
    const auto keys = platform.keys;
    const Undo undone = undo("C:\\a");
    ASSERT_EQ(undone.failures.size(), 1u) << c.name;
    EXPECT_EQ(undone.failures[0].kind, Failure::Kind::BadRecord) << c.name;
    EXPECT_EQ(undone.failures[0].key, c.key) << c.name;
    EXPECT_EQ(platform.values(), values) << c.name;
    EXPECT_EQ(platform.keys, keys) << c.name;
  }
}

TEST_F(UndoTest, HoldsTheLockThroughout) {
  run();
  platform.calls.clear();
  undo();
  EXPECT_EQ(platform.calls.front(), "lock");
  EXPECT_EQ(platform.calls.back(), "unlock");
  platform.lockBusy = true;
  const Undo busy = undo();
  ASSERT_EQ(busy.failures.size(), 1u);
  EXPECT_EQ(busy.failures[0].kind, Failure::Kind::Busy);
  EXPECT_EQ(platform.lockTimeoutMs, 30000u);
}

// Fault A: a run cut short after its record was stored, run again, then the
// earlier run taken back out of order. The value the user had comes back,
// and nothing is reported as changed since. A run whose write failed, or an
// undo cut short after it gave the values back, followed by the same steps,
// ends the same way.
TEST_F(UndoTest, ARunOrAnUndoCutShortIsNotTakenForTheOneThatOverwrote) {
  const struct {
    const char* name;
    void (*cutShort)(UndoTest&);
  } cases[] = {
      {"run cut short before its writes",
       [](UndoTest& t) { t.crashAt("write C_INCLUDE_PATH", 1, [&] { t.run("C:\\B"); }); }},
      {"run whose write failed",
       [](UndoTest& t) {
         t.platform.fail("write C_INCLUDE_PATH", 5, 2);  // the first was run A's
         t.run("C:\\B");
         t.platform.fail("write C_INCLUDE_PATH", kSuccess);
       }},
      {"undo cut short before removing its record",
       [](UndoTest& t) {
         t.run("C:\\B");
         t.crashAt("delete-key Records\\0000000002", 1, [&] { t.undo(); });
       }},
  };
  for (const auto& c : cases) {
    const Values start = startFrom(kExpandableStart);
    run("C:\\A");
    c.cutShort(*this);
    run("C:\\B");
    const Undo a = undo("C:\\A");
    EXPECT_TRUE(a.failures.empty()) << c.name;
    for (int i = 0; i < 5 && hasRecords(); ++i) {
      const Undo next = undo();
      EXPECT_TRUE(next.failures.empty()) << c.name;
    }
    EXPECT_FALSE(hasRecords()) << c.name;
    EXPECT_EQ(platform.values(), start) << c.name;
  }
}

// Fault C: the program's own key may hold what others put there; a run and
// an undo touch only the program's values and keys, and the last undo takes
// away only those.
TEST_F(UndoTest, LeavesWhatOthersKeepUnderTheProgramsKey) {
  const Stored note{ValueType::String, storedData("kept")};
  platform.keys[""]["InstalledBy"] = note;
  platform.keys["Options"]["Colour"] = note;
  const Values start = platform.values();
  run("C:\\A");
  run("C:\\B");
  EXPECT_EQ(platform.keys.at("").at("InstalledBy"), note);
  EXPECT_TRUE(undo().removed);
  EXPECT_TRUE(undo().removed);
  EXPECT_EQ(platform.values(), start);
  EXPECT_EQ(platform.keys,
            (MemoryPlatform::Keys{{"", {{"InstalledBy", note}}}, {"Options", {{"Colour", note}}}}));

  // With nothing else there, nothing of the program's is left at all.
  platform = MemoryPlatform();
  run("C:\\A");
  run("C:\\B");
  undo("C:\\A");
  undo();
  EXPECT_TRUE(platform.keys.empty());
}

// Mend 4: a set variable that cannot be read is neither overwritten nor
// recorded, so no undo can later delete the user's value.
TEST_F(UndoTest, AVariableThatCannotBeReadIsLeftAndNotRecorded) {
  platform.set("LIBRARY_PATH", ValueType::String, "D:\\mine");
  platform.fail("read LIBRARY_PATH", 5, 1);
  const std::vector<Failure> failures = run();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].kind, Failure::Kind::ReadValue);
  EXPECT_EQ(failures[0].variable, "LIBRARY_PATH");
  EXPECT_EQ(platform.get("LIBRARY_PATH")->text, "D:\\mine");
  EXPECT_EQ(std::count(platform.calls.begin(), platform.calls.end(), "write LIBRARY_PATH"), 0);
  const Undo undone = undo();
  EXPECT_TRUE(undone.failures.empty());
  EXPECT_EQ(undone.changes.size(), expected::kVariableCount - 1);  // all but the one unread
  EXPECT_EQ(platform.get("LIBRARY_PATH")->text, "D:\\mine");
}

// A run, and an undo, that find one cut short put it right first.
TEST_F(UndoTest, TheNextRunFinishesAnUndoCutShort) {
  kStarts[1].fill(platform);
  const Values start = platform.values();
  run("C:\\A");
  crashAt("write LIBRARY_PATH", 1, [&] { undo(); });
  EXPECT_EQ(platform.get("C_INCLUDE_PATH")->text, "D:\\old\\C_INCLUDE_PATH");
  EXPECT_EQ(platform.get("LIBRARY_PATH")->text, "C:\\A\\lib");
  EXPECT_TRUE(run("C:\\B").empty());
  EXPECT_EQ(records().size(), 1u);
  EXPECT_TRUE(undo().removed);
  EXPECT_EQ(platform.values(), start);
}

// Found by the model (seeds 3327 and 8973): a record of a run cut short that
// cannot be put right stops the next run before it changes anything, since
// put right later, from values that run would have overwritten, it would
// lose what the cut-short run changed.
TEST_F(UndoTest, ARecordThatCannotBePutRightStopsTheNextRun) {
  kStarts[1].fill(platform);
  const Values start = platform.values();
  crashAt("write LIBRARY_PATH", 1, [&] { run("C:\\C"); });
  const Values cut = platform.values();
  platform.fail("delete-key-value Records\\0000000001", 5);
  const std::vector<Failure> failures = run("C:\\A");
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].kind, Failure::Kind::AmendRecord);
  EXPECT_EQ(failures[0].key, "HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000001");
  EXPECT_EQ(platform.values(), cut);
  EXPECT_EQ(records(), std::vector<std::string>{"Records\\0000000001"});
  platform.fail("delete-key-value Records\\0000000001", kSuccess);
  EXPECT_TRUE(run("C:\\A").empty());
  for (int i = 0; i < 3 && hasRecords(); ++i) EXPECT_TRUE(undo().failures.empty());
  EXPECT_EQ(platform.values(), start);
}
}  // namespace
}  // namespace tandrivo
