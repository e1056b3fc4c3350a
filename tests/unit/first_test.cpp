// --first: PATH gains the tree's bin as its first entry, the record says so,
// and the undo takes that first occurrence out again, giving PATH back byte
// for byte when nothing else changed it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "envwriter/record_format.h"
#include "fixtures.h"
#include "undo_test.h"

namespace tandrivo {
namespace {

class FirstTest : public UndoTest {
 protected:
  std::vector<Failure> runFirst(std::string_view root = "C:\\ruk") {
    return updateEnvironment(root, platform, Mode::Write, {}, Scope::User, {}, true).failures;
  }
  Undo undoAll() { return undoRun(std::nullopt, platform, Mode::Write, Scope::User, true); }
  std::string path() const { return platform.get("PATH") ? platform.get("PATH")->text : "(none)"; }
  void addToPath(const std::string& entry, bool front) {
    const std::optional<MemoryPlatform::Value> now = platform.get("PATH");
    const ValueType type = now ? now->type : ValueType::String;
    const std::string text = now ? now->text : "";
    platform.set("PATH", type,
                 text.empty() ? entry : (front ? entry + ";" + text : text + ";" + entry));
  }
};

TEST_F(FirstTest, PutsTheBinFirstUnlessItIsFirstAlreadyAndTheUndoGivesPathBack) {
  const struct {
    const char* what;
    std::optional<Stored> before;  // nullopt: PATH not set
    std::optional<MemoryPlatform::Value> after;
    bool written;
  } cases[] = {
      {"missing", std::nullopt, MemoryPlatform::Value{ValueType::String, "C:\\ruk\\bin"}, true},
      {"empty", Stored{ValueType::String, storedData("")},
       MemoryPlatform::Value{ValueType::String, "C:\\ruk\\bin"}, true},
      {"first already", Stored{ValueType::String, storedData("C:\\ruk\\bin;C:\\x")},
       MemoryPlatform::Value{ValueType::String, "C:\\ruk\\bin;C:\\x"}, false},
      {"further down only", Stored{ValueType::String, storedData("C:\\x;C:\\ruk\\bin")},
       MemoryPlatform::Value{ValueType::String, "C:\\ruk\\bin;C:\\x;C:\\ruk\\bin"}, true},
      {"first in another spelling", Stored{ValueType::String, storedData("C:\\RUK\\BIN;C:\\x")},
       MemoryPlatform::Value{ValueType::String, "C:\\ruk\\bin;C:\\RUK\\BIN;C:\\x"}, true},
      {"REG_EXPAND_SZ", Stored{ValueType::ExpandString, storedData("%USERPROFILE%\\bin")},
       MemoryPlatform::Value{ValueType::ExpandString, "C:\\ruk\\bin;%USERPROFILE%\\bin"}, true},
      {"without a terminating zero", Stored{ValueType::String, storedData("C:\\x", 0)},
       MemoryPlatform::Value{ValueType::String, "C:\\ruk\\bin;C:\\x"}, true},
      {"three zeros", Stored{ValueType::ExpandString, storedData("C:\\x", 3)},
       MemoryPlatform::Value{ValueType::ExpandString, "C:\\ruk\\bin;C:\\x"}, true},
  };
  for (const auto& c : cases) {
    platform = MemoryPlatform();
    kStarts[1].fill(platform);
    if (c.before) {
      platform.setData("PATH", c.before->type, c.before->data);
    } else {
      platform.remove("PATH");
    }
    const Values start = platform.values();
    EXPECT_TRUE(runFirst().empty()) << c.what;
    EXPECT_EQ(platform.get("PATH"), c.after) << c.what;
    bool wrotePath = false;
    for (const auto& write : platform.writes) wrotePath = wrotePath || write.first == "PATH";
    EXPECT_EQ(wrotePath, c.written) << c.what;
    const Undo undone = undo();
    EXPECT_TRUE(undone.failures.empty()) << c.what;
    EXPECT_EQ(platform.values(), start) << c.what;
    EXPECT_FALSE(hasRecords()) << c.what;
  }
}

TEST_F(FirstTest, TheRecordSaysTheEntryWentFirst) {
  platform.set("PATH", ValueType::String, "C:\\x");
  runFirst("C:\\a");
  run("C:\\b");
  const auto& first = platform.keys.at("Records\\0000000001");
  ASSERT_EQ(first.count("PATH.First"), 1u);
  EXPECT_EQ(first.at("PATH.First"), (Stored{ValueType::Dword, dword(1)}));
  EXPECT_EQ(platform.keys.at("Records\\0000000002").count("PATH.First"), 0u);
  // Read back as the program wrote it; a value other than 1 is refused.
  std::vector<NamedValue> values;
  for (const auto& [name, stored] : first) values.push_back({name, stored.type, stored.data});
  const DecodedRecord decoded = decodeRecord("0000000001", values);
  ASSERT_TRUE(decoded.record);
  ASSERT_EQ(decoded.record->lists.size(), 1u);
  EXPECT_TRUE(decoded.record->lists[0].first);
  EXPECT_EQ(decodeRecord("0000000001", encodeRecord(*decoded.record)).record, decoded.record);
  const struct {
    const char* what;
    NamedValue value;
  } refused[] = {
      {"0", {"PATH.First", ValueType::Dword, dword(0)}},
      {"2", {"PATH.First", ValueType::Dword, dword(2)}},
      {"text", {"PATH.First", ValueType::String, storedData("1")}},
      {"a QWORD", {"PATH.First", ValueType::Qword, dword(1) + dword(0)}},
  };
  for (const auto& c : refused) {
    std::vector<NamedValue> changed = values;
    for (NamedValue& value : changed) {
      if (value.name == "PATH.First") value = c.value;
    }
    const DecodedRecord bad = decodeRecord("0000000001", changed);
    EXPECT_FALSE(bad.record) << c.what;
    EXPECT_EQ(bad.problem, "holds value PATH.First that is not 1") << c.what;
  }
}

// Later runs that append, and runs of other roots, first or not, are amended
// as for any run: each undo, in any order, gives back what was there.
TEST_F(FirstTest, LaterRunsAreAmendedSoThatEveryOrderEndsWhereItStarted) {
  const struct {
    const char* what;
    std::vector<std::pair<const char*, bool>> runs;  // root, --first
    std::vector<const char*> undos;                  // roots, in order
    const char* between;                             // PATH after the first undo
  } cases[] = {
      {"first, then appends, first undone first",
       {{"C:\\a", true}, {"C:\\b", false}, {"C:\\c", false}},
       {"C:\\a", "C:\\c", "C:\\b"},
       "S:\\p;C:\\b\\bin;C:\\c\\bin"},
      {"first, then appends, last undone first",
       {{"C:\\a", true}, {"C:\\b", false}, {"C:\\c", false}},
       {"C:\\c", "C:\\a", "C:\\b"},
       "C:\\a\\bin;S:\\p;C:\\b\\bin"},
      {"append, then first, of one root", {{"C:\\a", false}, {"C:\\a", true}}, {"C:\\a"}, "S:\\p"},
      {"two firsts, older undone first",
       {{"C:\\a", true}, {"C:\\b", true}},
       {"C:\\a", "C:\\b"},
       "C:\\b\\bin;S:\\p"},
      {"first over an append of another root",
       {{"C:\\b", false}, {"C:\\a", true}},
       {"C:\\b", "C:\\a"},
       "C:\\a\\bin;S:\\p"},
      {"A, B, A, all first, B undone first",
       {{"C:\\a", true}, {"C:\\b", true}, {"C:\\a", true}},
       {"C:\\b", "C:\\a"},
       "C:\\a\\bin;C:\\a\\bin;S:\\p"},
  };
  for (const auto& c : cases) {
    for (const ValueType type : {ValueType::String, ValueType::ExpandString}) {
      platform = MemoryPlatform();
      platform.setData("PATH", type, storedData("S:\\p", 2));
      const Values start = platform.values();
      for (const auto& [root, first] : c.runs) {
        EXPECT_TRUE((first ? runFirst(root) : run(root)).empty()) << c.what;
      }
      for (std::size_t i = 0; i < c.undos.size(); ++i) {
        EXPECT_TRUE(undo(std::string(c.undos[i])).failures.empty()) << c.what << " " << i;
        if (i == 0) {
          EXPECT_EQ(path(), c.between) << c.what;
        }
      }
      EXPECT_EQ(platform.values(), start) << c.what;
      EXPECT_FALSE(hasRecords()) << c.what;
    }
  }
}

// The tree's bin further down stays; a later run's record is amended to have
// found what the --first run found, so that its undo gives PATH back exactly,
// ending zeros and all.
TEST_F(FirstTest, ALaterRecordLosesTheFirstOccurrenceOnly) {
  const struct {
    const char* what;
    std::vector<std::pair<const char*, bool>> runs;  // root, --first
    const char* undone;                              // the root undone first
    const char* between;                             // PATH after that undo
  } cases[] = {
      {"the tree's own bin further down",
       {{"C:\\ruk", true}, {"C:\\b", false}},
       "C:\\ruk",
       "S:\\p;C:\\ruk\\bin;C:\\b\\bin"},
      {"a later --first of a root further down",
       {{"C:\\b", false}, {"C:\\ruk", true}},
       "C:\\b",
       "C:\\ruk\\bin;S:\\p;C:\\ruk\\bin"},
  };
  for (const auto& c : cases) {
    platform = MemoryPlatform();
    platform.setData("PATH", ValueType::ExpandString, storedData("S:\\p;C:\\ruk\\bin", 2));
    const Values start = platform.values();
    for (const auto& [root, first] : c.runs) {
      EXPECT_TRUE((first ? runFirst(root) : run(root)).empty()) << c.what;
    }
    EXPECT_TRUE(undo(std::string(c.undone)).failures.empty()) << c.what;
    EXPECT_EQ(path(), c.between) << c.what;
    EXPECT_TRUE(undo().failures.empty()) << c.what;
    EXPECT_EQ(platform.values(), start) << c.what;
  }
}

// An undo cut short once PATH is given back is finished by the next one,
// which leaves the tree's bin further down: that one is not the run's.
TEST_F(FirstTest, AnUndoCutShortAfterPathIsFinishedWithoutTakingOutAnother) {
  platform.set("PATH", ValueType::String, "S:\\p;C:\\ruk\\bin");
  const Values start = platform.values();
  EXPECT_TRUE(runFirst().empty());
  EXPECT_TRUE(dieAt(
      1, [&] { static_cast<void>(undo()); }, startingWith("delete-key")));
  EXPECT_EQ(path(), "S:\\p;C:\\ruk\\bin");
  const Undo finished = undo();
  EXPECT_TRUE(finished.failures.empty());
  EXPECT_EQ(changeTo(finished.changes, "PATH").action, Action::Unchanged);
  EXPECT_EQ(platform.values(), start);
  EXPECT_FALSE(hasRecords());
}

// Put right by the next command, a run or an undo of a --first run cut short
// leaves the tree's bin that stands further down, of another run: every
// undo after ends where it started.
TEST_F(FirstTest, WhatWasCutShortIsPutRightWithoutTakingOutAnotherOccurrence) {
  const struct {
    const char* what;
    std::vector<std::pair<const char*, bool>> runs;  // root, --first
    bool undoDies;                                   // else the next --first run of C:\ruk dies
    const char* left;                                // PATH once it died
  } cases[] = {
      {"a run that died before writing PATH",
       {{"C:\\ruk", true}, {"C:\\a", true}},
       false,
       "C:\\a\\bin;C:\\ruk\\bin;S:\\p"},
      {"an undo that died after giving PATH back, with a later run's entry",
       {{"C:\\ruk", false}, {"C:\\ruk", true}, {"C:\\c", false}},
       true,
       "S:\\p;C:\\ruk\\bin;C:\\c\\bin"},
  };
  for (const auto& c : cases) {
    platform = MemoryPlatform();
    platform.setData("PATH", ValueType::ExpandString, storedData("S:\\p", 2));
    const Values start = platform.values();
    for (const auto& [root, first] : c.runs) {
      EXPECT_TRUE((first ? runFirst(root) : run(root)).empty()) << c.what;
    }
    if (c.undoDies) {
      EXPECT_TRUE(dieAt(
          1, [&] { static_cast<void>(undo(std::string("C:\\ruk"))); }, startingWith("delete-key ")))
          << c.what;
    } else {
      EXPECT_TRUE(dieAt(
          1, [&] { static_cast<void>(runFirst()); }, startingWith("write PATH")))
          << c.what;
    }
    EXPECT_EQ(path(), c.left) << c.what;
    // The other root's run taken back first, as a switch would.
    EXPECT_TRUE(undo(std::string("C:\\a")).failures.empty()) << c.what;
    EXPECT_TRUE(undoAll().failures.empty()) << c.what;
    EXPECT_EQ(platform.values(), start) << c.what << ": " << path();
    EXPECT_FALSE(hasRecords()) << c.what;
  }
}

// Another program's entries, added before the run and after it, at the front
// or at the end, stay; only the run's own occurrence goes.
TEST_F(FirstTest, TheUndoKeepsOtherProgramsEditsBeforeAndAfterTheRun) {
  const struct {
    const char* what;
    std::vector<std::pair<const char*, bool>> before;  // entry, at the front
    std::vector<std::pair<const char*, bool>> after;
    const char* undone;
  } cases[] = {
      {"before only", {{"U:\\1", false}, {"U:\\0", true}}, {}, "U:\\0;S:\\p;U:\\1"},
      {"after, at the front", {}, {{"U:\\f", true}}, "U:\\f;S:\\p"},
      {"after, at the end", {}, {{"U:\\e", false}}, "S:\\p;U:\\e"},
      {"both", {{"U:\\1", false}}, {{"U:\\f", true}, {"U:\\e", false}}, "U:\\f;S:\\p;U:\\1;U:\\e"},
      {"the tree's bin added again at the end",
       {},
       {{"C:\\ruk\\bin", false}},
       "S:\\p;C:\\ruk\\bin"},
  };
  for (const auto& c : cases) {
    platform = MemoryPlatform();
    platform.set("PATH", ValueType::String, "S:\\p");
    for (const auto& [entry, front] : c.before) addToPath(entry, front);
    EXPECT_TRUE(runFirst().empty()) << c.what;
    for (const auto& [entry, front] : c.after) addToPath(entry, front);
    const Undo undone = undo();
    EXPECT_TRUE(undone.failures.empty()) << c.what;
    EXPECT_EQ(changeTo(undone.changes, "PATH").action, Action::Restored) << c.what;
    EXPECT_EQ(path(), c.undone) << c.what;
  }
}

// More runs than are kept fold into the start record; an entry put first
// beside an earlier one keeps a part each, so --undo --all takes both out.
TEST_F(FirstTest, FoldedRunsAreAllTakenBack) {
  for (const bool firstOnly : {true, false}) {
    platform = MemoryPlatform();
    platform.set("PATH", ValueType::ExpandString, "S:\\p");
    const Values start = platform.values();
    const char* const roots[] = {"C:\\a", "C:\\b", "C:\\a"};
    for (int i = 0; i < 24; ++i) {
      const bool first = firstOnly || i % 2 == 0;
      const char* root = roots[i % 3];
      EXPECT_TRUE((first ? runFirst(root) : run(root)).empty()) << i;
    }
    bool folded = false;
    for (const auto& [key, values] : platform.keys) folded = folded || values.count("Start") > 0;
    EXPECT_TRUE(folded) << firstOnly;
    const Undo undone = undoAll();
    EXPECT_TRUE(undone.failures.empty()) << firstOnly;
    EXPECT_EQ(platform.values(), start) << firstOnly << " " << path();
    EXPECT_FALSE(hasRecords()) << firstOnly;
  }
}

// Two parts of one root in the start record, the tree's bin appended and then
// put first: they are taken back latest first, and the earlier gives PATH back
// exactly, its type and ending zeros too.
TEST_F(FirstTest, TwoFoldedPartsOfOneRootGiveBackPathExactly) {
  for (const ValueType type : {ValueType::String, ValueType::ExpandString}) {
    platform = MemoryPlatform();
    platform.setData("PATH", type, storedData("S:\\p", 2));
    const Values start = platform.values();
    EXPECT_TRUE(run("C:\\a").empty());
    EXPECT_TRUE(runFirst("C:\\a").empty());
    EXPECT_EQ(path(), "C:\\a\\bin;S:\\p;C:\\a\\bin");
    for (int i = 0; i < 12; ++i) EXPECT_TRUE(run(i % 2 == 0 ? "C:\\b" : "C:\\c").empty()) << i;
    const Undo undone = undoAll();
    EXPECT_TRUE(undone.failures.empty());
    EXPECT_EQ(platform.values(), start) << path();
  }
}

}  // namespace
}  // namespace tandrivo
