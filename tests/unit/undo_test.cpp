#include "envwriter/undo.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures.h"
#include "platform/memory_platform.h"
#include "platform/text.h"
#include "undo_test.h"

namespace tandrivo {
namespace {

using Values = MemoryPlatform::Values;
using Stored = MemoryPlatform::Stored;
using Action = Change::Action;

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

// What the next later run found decides: one that found either this run's
// value or what was there before it (the user had put it back by hand) is
// left as it set it; one that found something else was preceded by a change
// by hand, which is reported.
TEST_F(UndoTest, LeavesWhatALaterRunSetWhenItFoundEitherValue) {
  run("C:\\a");
  platform.remove("RUKTMPDIR");
  platform.set("LIBRARY_PATH", ValueType::String, "E:\\mine");
  run("C:\\b");
  const Undo a = undo("C:\\a");
  ASSERT_EQ(a.failures.size(), 1u);
  EXPECT_EQ(a.failures[0].kind, Failure::Kind::ChangedSince);
  EXPECT_EQ(a.failures[0].variable, "LIBRARY_PATH");
  // Found this run's value, and found what was there before.
  EXPECT_EQ(changeTo(a.changes, "C_INCLUDE_PATH").action, Action::KeptLater);
  EXPECT_EQ(changeTo(a.changes, "RUKTMPDIR").action, Action::KeptLater);
  EXPECT_TRUE(a.removed);
  EXPECT_TRUE(undo("C:\\b").failures.empty());
  EXPECT_EQ(platform.values(),
            (Values{{"LIBRARY_PATH", {ValueType::String, storedData("E:\\mine")}}}));
}

// Changed since by hand or by another program: left as it is and reported;
// everything else is given back.
TEST_F(UndoTest, ReportsAndLeavesAVariableChangedSince) {
  kStarts[1].fill(platform);
  run();
  platform.set("LIBRARY_PATH", ValueType::ExpandString, "E:\\mine");
  const Undo undone = undo();
  ASSERT_EQ(undone.failures.size(), 1u);
  EXPECT_EQ(undone.failures[0].kind, Failure::Kind::ChangedSince);
  EXPECT_EQ(undone.failures[0].variable, "LIBRARY_PATH");
  EXPECT_EQ(platform.get("LIBRARY_PATH"),
            (MemoryPlatform::Value{ValueType::ExpandString, "E:\\mine"}));
  EXPECT_EQ(platform.get("RUKLIBDIR")->text, "D:\\old\\RUKLIBDIR");
  EXPECT_TRUE(undone.removed);
}

TEST_F(UndoTest, PathKeepsWhatWasAddedSince) {
  platform.setData("PATH", ValueType::ExpandString, storedData("%X%;C:\\a", 0));
  run();
  platform.setData("PATH", ValueType::ExpandString,
                   storedData("%X%;C:\\a;C:\\ruk\\bin;D:\\other", 0));
  ASSERT_TRUE(undo().failures.empty());
  EXPECT_EQ(platform.stored("PATH"),
            (Stored{ValueType::ExpandString, storedData("%X%;C:\\a;D:\\other", 0)}));

  // Gone already, or with nothing else left where there was no PATH before.
  for (const char* path : {"D:\\other", ""}) {
    platform = MemoryPlatform();
    run();
    platform.set("PATH", ValueType::String, path);
    ASSERT_TRUE(undo().failures.empty()) << path;
    EXPECT_EQ(platform.get("PATH")->text, path) << path;
  }
  platform = MemoryPlatform();
  run();
  ASSERT_TRUE(undo().failures.empty());
  EXPECT_FALSE(platform.get("PATH"));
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
  ASSERT_EQ(undone.changes.size(), 9u);
  for (const Change& change : undone.changes) EXPECT_NE(change.variable, "BISON_HAIRY");
  EXPECT_EQ(platform.values(), start);
}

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

// A dry run writes nothing, and says exactly what the real one then does.
TEST_F(UndoTest, DryRunPredictsTheUndo) {
  kStarts[2].fill(platform);
  run("C:\\a");
  run("C:\\b");
  platform.set("PATH", ValueType::ExpandString, "%USERPROFILE%\\tools;C:\\a\\bin;C:\\b\\bin;E:\\x");
  const auto values = platform.values();
  const auto keys = platform.keys;
  platform.calls.clear();
  const Undo planned = undo("C:\\a", Mode::DryRun);
  EXPECT_EQ(platform.values(), values);
  EXPECT_EQ(platform.keys, keys);
  for (const std::string& call : platform.calls) {
    EXPECT_TRUE(call.rfind("read", 0) == 0 || call.rfind("list", 0) == 0 || call == "lock" ||
                call == "unlock" || call == "open for reading")
        << call;
  }
  const Undo done = undo("C:\\a");
  ASSERT_EQ(planned.changes.size(), done.changes.size());
  for (std::size_t i = 0; i < done.changes.size(); ++i) {
    EXPECT_EQ(planned.changes[i].action, done.changes[i].action) << planned.changes[i].variable;
    EXPECT_EQ(planned.changes[i].given, done.changes[i].given) << planned.changes[i].variable;
  }
  EXPECT_EQ(done.changes.back().action, Action::Restored);
  EXPECT_EQ(platform.get("PATH")->text, "%USERPROFILE%\\tools;C:\\b\\bin;E:\\x");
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

// Fault B: the first of three runs taken back first. PATH comes back exactly
// (not set, or with its type and both ending zeros), and the variables are
// said to be left as the latest run set them.
TEST_F(UndoTest, TakingBackTheFirstOfThreeAmendsEveryLaterList) {
  for (const Start* start : {&kStarts[0], &kStarts[2], &kStarts[5]}) {
    platform = MemoryPlatform();
    start->fill(platform);
    if (start == &kStarts[2]) {
      platform.setData("Path", ValueType::ExpandString, storedData("%USERPROFILE%\\tools", 2));
    }
    const Values before = platform.values();
    run("C:\\A");
    run("C:\\B");
    run("C:\\C");
    const Undo a = undo("C:\\A");
    EXPECT_TRUE(a.failures.empty()) << start->name;
    const Change& first = changeTo(a.changes, "C_INCLUDE_PATH");
    ASSERT_EQ(first.action, Action::KeptLater) << start->name;
    EXPECT_EQ(first.laterRoot, "C:\\C") << start->name;
    EXPECT_TRUE(undo().failures.empty()) << start->name;
    EXPECT_TRUE(undo().failures.empty()) << start->name;
    EXPECT_EQ(platform.values(), before) << start->name;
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
  EXPECT_EQ(undone.changes.size(), 9u);  // eight set variables and PATH
  EXPECT_EQ(platform.get("LIBRARY_PATH")->text, "D:\\mine");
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
