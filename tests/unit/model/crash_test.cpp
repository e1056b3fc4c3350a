// The program dies at every call, or every write, of a run or an undo, one
// after another, and what comes next still ends where the user started.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "envwriter/record_keys.h"
#include "envwriter/undo.h"
#include "fixtures.h"
#include "put_right_test.h"
#include "record_test.h"
#include "undo_root_test.h"
#include "undo_test.h"

namespace tandrivo {
namespace {

using Values = MemoryPlatform::Values;

// Whichever write the run died at, the undo gives back the start.
TEST_F(UndoTest, TakesBackARunCutShortAtAnyWrite) {
  std::vector<std::pair<std::string, int>> deaths = {{"flush", 1}, {"flush", 2}};
  for (const char* name : kManaged) deaths.emplace_back(std::string("write ") + name, 1);
  for (const auto& [call, nth] : deaths) {
    const Values start = startFrom(kStarts[1]);
    crashAt(call, nth, [&] { run(); });
    const Undo undone = undo();
    EXPECT_TRUE(undone.failures.empty()) << call << nth;
    EXPECT_EQ(platform.values(), start) << call << nth;
  }
}

// An undo that died on the way is run again and finishes the job: the undo
// of the one run, and the undo of the earlier of two runs by its root, which
// amends the later record first.
TEST_F(UndoTest, AnUndoCutShortFinishesWhenRunAgain) {
  struct Death {
    std::vector<const char*> roots;  // run in order; undone by root when more than one
    std::string call;
    int nth;
  };
  std::vector<Death> deaths = {{{"C:\\ruk"}, "delete-key Records\\0000000001", 1},
                               {{"C:\\ruk"}, "flush", 1}};
  for (const char* name : kManaged)
    deaths.push_back({{"C:\\ruk"}, std::string("write ") + name, 1});
  for (const auto& [call, nth] :
       std::vector<std::pair<const char*, int>>{{"write-key Records\\0000000002", 1},
                                                {"flush", 1},
                                                {"write PATH", 1},
                                                {"delete-key Records\\0000000001", 1},
                                                {"flush", 2}}) {
    deaths.push_back({{"C:\\a", "C:\\b"}, call, nth});
  }
  for (const Death& death : deaths) {
    const std::string row = death.call + " #" + std::to_string(death.nth) + " after " +
                            std::to_string(death.roots.size()) + " runs";
    const bool byRoot = death.roots.size() > 1;
    const Values start = startFrom(kStarts[1]);
    for (const char* root : death.roots) run(root);
    crashAt(death.call, death.nth,
            [&] { byRoot ? undo(std::string(death.roots.front())) : undo(); });
    if (byRoot) {
      for (const char* root : death.roots) {
        EXPECT_TRUE(undo(std::string(root)).failures.empty()) << row << ", " << root;
      }
    } else {
      EXPECT_TRUE(undo().failures.empty()) << row;
    }
    EXPECT_EQ(platform.values(), start) << row;
    EXPECT_FALSE(undo().record) << row;
  }
}

// Whichever call a run or an undo dies at, whatever comes after it, taking
// every record back ends where the user started: a record rewritten value by
// value is never read half old, half new.
TEST_F(UndoTest, DyingAtAnyCallLosesNothing) {
  const struct {
    const char* name;
    void (*before)(UndoTest&);
    void (*dying)(UndoTest&);
    bool otherProgram;
  } cases[] = {
      {"second run", [](UndoTest& t) { t.run("C:\\A"); }, [](UndoTest& t) { t.run("C:\\B"); },
       false},
      {"undo of the earlier run",
       [](UndoTest& t) {
         t.run("C:\\A");
         t.run("C:\\B");
       },
       [](UndoTest& t) { t.undo("C:\\A"); }, false},
      {"run whose PATH another program changes meanwhile",
       [](UndoTest& t) {
         t.run("C:\\A");
         t.platform.onCall("read PATH", [&t](int count) {
           if (count == 3) t.platform.set("PATH", ValueType::ExpandString, "D:\\old\\PATH;E:\\x");
         });
       },
       [](UndoTest& t) { t.run("C:\\B"); }, true},
  };
  for (const auto& c : cases) {
    // PATH set before, and not: the later record of a list amended half-way
    // would then give back an empty PATH instead of none.
    for (const Start* start : {&kStarts[1], &kStarts[0]}) {
      if (c.otherProgram && start != &kStarts[1]) continue;
      // Every call of the dying work is one death: the last, undisturbed
      // work's calls are counted.
      int deaths = 0;
      int calls = 0;
      for (int call = 1;; ++call) {
        Values expected = startFrom(*start);
        if (c.otherProgram) {
          expected["PATH"] = {ValueType::ExpandString, storedData("D:\\old\\PATH;E:\\x")};
        }
        c.before(*this);
        calls = 0;
        const bool died = dieAt(
            call, [&] { c.dying(*this); },
            [&](const std::string&) {
              ++calls;
              return true;
            });
        deaths += died ? 1 : 0;
        platform.onCall("read PATH", {});
        // The other program's change came after the run died: not seen at all.
        if (c.otherProgram && platform.get("PATH")->text.find("E:\\x") == std::string::npos) {
          expected["PATH"] = {ValueType::String, storedData("D:\\old\\PATH")};
        }
        for (int i = 0; i < 5 && hasRecords(); ++i) undo();
        EXPECT_FALSE(hasRecords()) << c.name << " dying at call " << call;
        EXPECT_EQ(platform.values(), expected)
            << c.name << ", " << start->name << ", dying at call " << call;
        if (!died) break;
      }
      EXPECT_GE(deaths, calls) << c.name << ", " << start->name;
      EXPECT_GT(calls, 0) << c.name << ", " << start->name;
    }
  }
}

// A run killed while writing the environment, then run again, leaves two
// records for one root: --undo ROOT takes back both, and every variable
// gets back what it held.
TEST_F(UndoRootTest, TakesBackARunCutShortAndTheRunAfterIt) {
  for (int nth = 2; nth <= 10; ++nth) {
    reset();
    platform.set("LIBRARY_PATH", ValueType::String, "D:\\mine\\lib");
    const MemoryPlatform::Values start = platform.values();
    ASSERT_TRUE(dieAt(nth, {"C:\\ruk"}, startingWith("write "))) << nth;
    ASSERT_EQ(run({"C:\\ruk"}), 0) << nth;
    ASSERT_EQ(recordKeys().size(), 2u) << nth;
    EXPECT_EQ(run({"--undo", "C:\\ruk"}), 0) << nth;
    EXPECT_EQ(platform.values(), start) << nth;
    EXPECT_TRUE(platform.keys.empty()) << nth;
  }
}

// The program killed at every call of a first run, then run again: the run
// always goes on, and one undo of the root ends where it started.
TEST_F(UndoRootTest, AKillAtAnyCallOfARunNeverBlocksTheNext) {
  // Every call of the run is one death: the last, undisturbed run's calls
  // are counted.
  int deaths = 0;
  int calls = 0;
  for (int nth = 1;; ++nth) {
    reset();
    platform.set("PATH", ValueType::String, "C:\\x");
    const MemoryPlatform::Values start = platform.values();
    calls = 0;
    const bool died = dieAt(nth, {"C:\\ruk"}, [&](const std::string&) {
      ++calls;
      return true;
    });
    deaths += died ? 1 : 0;
    console = RecordingConsole();
    EXPECT_EQ(run({"C:\\ruk"}), 0) << nth << console.errors.size();
    EXPECT_EQ(run({"--list"}), 0) << nth;
    EXPECT_EQ(run({"--undo", "C:\\ruk"}), 0) << nth;
    EXPECT_EQ(platform.values(), start) << nth;
    EXPECT_TRUE(platform.keys.empty()) << nth;
    if (!died) break;
  }
  EXPECT_GE(deaths, calls);
  EXPECT_GT(calls, 0);
}

// An undo of one root's folded runs, cut short at any call, is finished by
// the next undo; the start record keeps the other root's parts meanwhile.
TEST_F(PutRightTest, AnUndoOfOneRootsFoldedRunsCutShortAnywhereIsFinished) {
  platform.set("PATH", ValueType::ExpandString, "%U%");
  const MemoryPlatform::Values start = platform.values();
  for (int i = 0; i < 12; ++i) ASSERT_EQ(run({i % 2 == 0 ? "C:\\a" : "C:\\b"}), 0);
  const MemoryPlatform twelve = platform;
  int deaths = 0;
  int calls = 0;  // of the last, undisturbed undo
  for (int nth = 1;; ++nth) {
    platform = twelve;
    calls = 0;
    const bool died = dieAt(nth, {"--undo", "C:\\a"}, [&](const std::string&) {
      ++calls;
      return true;
    });
    deaths += died ? 1 : 0;
    EXPECT_EQ(run({"--undo", "--all"}), 0) << nth;
    EXPECT_EQ(platform.values(), start) << nth;
    EXPECT_TRUE(platform.keys.empty()) << nth;
    if (!died) break;
  }
  EXPECT_GE(deaths, calls);
  EXPECT_GT(calls, 0);
}

// A fold cut short anywhere is finished, or undone, by the next run; every
// record is still there once, and undoing everything ends at the start.
TEST_F(PutRightTest, AFoldCutShortAnywhereIsFinished) {
  platform.set("PATH", ValueType::ExpandString, "%U%");
  const MemoryPlatform::Values start = platform.values();
  // Eleven runs: the start record is there when the next fold begins.
  for (int i = 0; i < 11; ++i) ASSERT_EQ(run({i % 2 == 0 ? "C:\\a" : "C:\\b"}), 0);
  const MemoryPlatform ten = platform;
  int deaths = 0;
  int calls = 0;  // of the last, undisturbed run's fold
  for (int nth = 1;; ++nth) {
    platform = ten;
    calls = 0;
    bool folding = false;
    // From the first write into the start record to the run's first write
    // of the environment.
    const bool died = dieAt(nth, {"C:\\c"}, [&](const std::string& call) {
      folding =
          (folding || call == "write-key Records\\0000000012") && call.rfind("write ", 0) != 0;
      calls += folding ? 1 : 0;
      return folding;
    });
    deaths += died ? 1 : 0;
    ASSERT_EQ(run({"C:\\d"}), 0) << nth;
    EXPECT_LE(platform.keys.size(), 2u + 11u) << nth;
    EXPECT_EQ(run({"--undo", "--all"}), 0) << nth;
    EXPECT_EQ(platform.values(), start) << nth;
    EXPECT_TRUE(platform.keys.empty()) << nth;
    if (!died) break;
  }
  EXPECT_GE(deaths, calls);
  EXPECT_GT(calls, 0);
}

// The counter never wraps and never gives a kept record's number again: past
// the last number a run is refused before it writes anything, and each kept
// run can still be taken back. Dying at any call of the refused run loses no
// record and leaves nothing of it.
TEST_F(RecordTest, RefusesARunPastTheLastNumberWhereverItDies) {
  int deaths = 0;
  int calls = 0;  // of the last, undisturbed run
  for (int nth = 1;; ++nth) {
    const MemoryPlatform::Values start = startFrom(kExpandableStart);
    run("C:\\a");
    platform.keys.at("").at("NextRecord") = {ValueType::Qword, qword(9999999999u)};
    run("C:\\b");
    EXPECT_EQ(records(), (Texts{"0000000001", "9999999999"}));
    const MemoryPlatform::Keys kept = platform.keys;
    const MemoryPlatform::Values values = platform.values();
    calls = 0;
    const bool died = dieAt(
        nth, [&] { EXPECT_EQ(updateEnvironment("C:\\c", platform).failures.size(), 1u); },
        [&](const std::string&) {
          ++calls;
          return true;
        });
    deaths += died ? 1 : 0;
    EXPECT_EQ(platform.keys, kept) << nth;
    EXPECT_EQ(platform.values(), values) << nth;
    std::vector<std::string> roots;
    for (int i = 0; i < 4; ++i) {
      const Undo undone = undoRun(std::nullopt, platform, Mode::Write);
      EXPECT_TRUE(undone.failures.empty()) << nth;
      if (!undone.record) break;
      roots.push_back(undone.record->root);
    }
    EXPECT_EQ(roots, (std::vector<std::string>{"C:\\b", "C:\\a"})) << nth;
    EXPECT_EQ(platform.values(), start) << nth;
    EXPECT_TRUE(platform.keys.empty()) << nth;
    if (!died) break;
  }
  EXPECT_GE(deaths, calls);
  EXPECT_GT(calls, 0);
}

}  // namespace
}  // namespace tandrivo
