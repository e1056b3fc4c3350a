// Undo's rules, planned before anything is written: what each variable
// is given back, and how the later records are amended.
#include "envwriter/undo.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "fixtures.h"
#include "platform/memory_platform.h"
#include "platform/text.h"
#include "undo_test.h"

namespace tandrivo {
namespace {

// A variable that a later run set too is decided by the latest such run:
// holding that run's value, it is left as that run set it; holding anything
// else, even the value of the run taken back, someone set it since, so it is
// left and reported. The next later run, amended only when it found the
// taken run's value, then gives back what was there before.
TEST_F(UndoTest, ALaterRunDecidesAVariableItSetToo) {
  struct Row {
    const char* name;
    std::function<void(MemoryPlatform&)> between;  // after C:\ruk's run
    std::function<void(MemoryPlatform&)> after;    // after C:\other's
    // What was changed since, as --undo C:\ruk, then --undo, report it.
    const char* changedSince[2];
    Values end;
  };
  const auto setLibrary = [](const char* value) {
    return [value](MemoryPlatform& p) { p.set("LIBRARY_PATH", ValueType::String, value); };
  };
  const Row rows[] = {
      {"the user puts back the earlier tree's value",
       {},
       setLibrary("C:\\ruk\\lib"),
       {"LIBRARY_PATH", "LIBRARY_PATH"},
       Values{{"LIBRARY_PATH", {ValueType::String, storedData("C:\\ruk\\lib")}}}},
      {"the user sets a value of their own",
       {},
       setLibrary("E:\\mine"),
       {"LIBRARY_PATH", "LIBRARY_PATH"},
       Values{{"LIBRARY_PATH", {ValueType::String, storedData("E:\\mine")}}}},
      {"the user deletes it",
       {},
       [](MemoryPlatform& p) { p.remove("LIBRARY_PATH"); },
       {"LIBRARY_PATH", nullptr},
       Values{}},
      {"set by hand between the runs",
       setLibrary("D:\\mine"),
       {},
       {},
       Values{{"LIBRARY_PATH", {ValueType::String, storedData("D:\\mine")}}}},
      {"deleted by hand between the runs",
       [](MemoryPlatform& p) { p.remove("RUKTMPDIR"); },
       {},
       {},
       Values{}},
      {"nothing else", {}, {}, {}, Values{}},
  };
  for (const Row& row : rows) {
    platform = MemoryPlatform();
    run("C:\\ruk");
    if (row.between) row.between(platform);
    run("C:\\other");
    if (row.after) row.after(platform);
    const Undo ruk = undo("C:\\ruk");
    EXPECT_TRUE(ruk.removed) << row.name;
    // Every variable that holds C:\other's value is left as that run set it.
    EXPECT_EQ(changeTo(ruk.changes, "C_INCLUDE_PATH").action, Action::KeptLater) << row.name;
    EXPECT_EQ(changeTo(ruk.changes, "C_INCLUDE_PATH").laterRoot, "C:\\other") << row.name;
    const Undo other = undo();
    const Undo* done[] = {&ruk, &other};
    for (int i = 0; i < 2; ++i) {
      if (row.changedSince[i] == nullptr) {
        EXPECT_TRUE(done[i]->failures.empty()) << row.name << " " << i;
        continue;
      }
      ASSERT_EQ(done[i]->failures.size(), 1u) << row.name << " " << i;
      EXPECT_EQ(done[i]->failures[0].kind, Failure::Kind::ChangedSince) << row.name;
      EXPECT_EQ(done[i]->failures[0].variable, row.changedSince[i]) << row.name;
    }
    EXPECT_EQ(platform.values(), row.end) << row.name;
    EXPECT_FALSE(hasRecords()) << row.name;
  }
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

// The earlier of two runs taken back first: the later run's record is made
// to say what its run would have found without the earlier run's entry, only
// when it found that entry there and the list is still as it left it
// (entries of later runs aside), so that taking it back later keeps another
// program's edit exactly, type and ending zeros too, and deletes a PATH that
// neither run found.
TEST_F(UndoTest, TheLaterRecordOfAListIsAmendedOnlyForWhatItsRunFound) {
  struct Row {
    const char* name;
    std::function<void(MemoryPlatform&)> start, between, after;  // C:\a runs, then C:\b
    bool amended;               // C:\b's record of PATH, by --undo C:\a
    std::optional<Stored> end;  // PATH after --undo
  };
  const auto path = [](ValueType type, const std::string& data) {
    return [type, data](MemoryPlatform& p) { p.setData("PATH", type, data); };
  };
  const auto setNine = [](MemoryPlatform& p) {
    for (const char* name : kManaged) {
      if (name != std::string("PATH"))
        p.set(name, ValueType::String, std::string("D:\\mine\\") + name);
    }
  };
  const Row rows[] = {
      {"no PATH before, the nine set by hand between the runs",
       {},
       setNine,
       {},
       true,
       std::nullopt},  // amended for its list alone: deleted, not an empty value
      {"written without its terminating zero between the runs",
       path(ValueType::String, storedData("P")),
       path(ValueType::String, storedData("P;C:\\a\\bin;X", 0)),
       {},
       true,
       Stored{ValueType::String, storedData("P;X", 0)}},
      {"made expandable after the later run",
       path(ValueType::String, storedData("P")),
       {},
       path(ValueType::ExpandString, storedData("P;C:\\a\\bin;C:\\b\\bin;%Y%")),
       false,
       Stored{ValueType::ExpandString, storedData("P;%Y%")}},
      {"the later run's entry taken out by hand",
       path(ValueType::String, storedData("P")),
       {},
       path(ValueType::String, storedData("P;C:\\a\\bin")),
       false,
       Stored{ValueType::String, storedData("P")}},
      {"the earlier run's entry taken out by hand between the runs, leaving it empty",
       {},
       path(ValueType::String, storedData("")),
       {},
       false,
       Stored{ValueType::String, storedData("")}},
  };
  // What C:\b's record holds of PATH.
  const auto laterList = [this] {
    Values list;
    for (const auto& [name, value] : platform.keys.at("Records\\0000000002")) {
      if (name.rfind("PATH.", 0) == 0) list.emplace(name, value);
    }
    return list;
  };
  for (const Row& row : rows) {
    platform = MemoryPlatform();
    if (row.start) row.start(platform);
    run("C:\\a");
    if (row.between) row.between(platform);
    run("C:\\b");
    if (row.after) row.after(platform);
    const Values later = laterList();
    EXPECT_TRUE(undo("C:\\a").failures.empty()) << row.name;
    if (!row.amended) {
      EXPECT_EQ(laterList(), later) << row.name;
    }
    EXPECT_TRUE(undo().failures.empty()) << row.name;
    EXPECT_EQ(platform.stored("PATH"), row.end) << row.name;
    EXPECT_FALSE(hasRecords()) << row.name;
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

}  // namespace
}  // namespace tandrivo
