// Undo's rules, planned before anything is written: what each variable
// is given back, and how the later records are amended.
#include "envwriter/undo.h"

#include <gtest/gtest.h>

#include "fixtures.h"
#include "platform/memory_platform.h"
#include "platform/text.h"
#include "undo_test.h"

namespace tandrivo {
namespace {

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
