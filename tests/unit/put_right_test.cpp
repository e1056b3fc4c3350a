// Putting right what a run or an undo cut short left, case by case: each
// test guards one line that a wrong change would get past the rest of the
// suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "envwriter/record.h"
#include "fixtures.h"
#include "put_right_test.h"
#include "record_test.h"

namespace tandrivo {
namespace {

// A run cut short before its first write leaves a record that claims
// nothing: it is deleted, not rewritten empty, and no longer in what the
// undo then takes back, which is the run before it.
TEST_F(PutRightTest, ARecordThatClaimsNothingGoes) {
  ASSERT_EQ(run({"C:\\a"}), 0);
  EXPECT_TRUE(dieAt(1, {"C:\\b"}, startingWith("write ")));
  ASSERT_EQ(platform.keys.count("Records\\0000000002"), 1u);
  platform.calls.clear();
  console = RecordingConsole();
  EXPECT_EQ(run({"--undo"}), 0);
  ASSERT_GE(console.printed.size(), 4u);
  EXPECT_EQ(
      console.printed[console.printed.size() - 4],
      "The run of 2026-12-18 10:00:00 UTC for the ruk root directory C:\\a is taken back.\n\n");
  for (const std::string& call : platform.calls) {
    EXPECT_NE(call, "write-key Records\\0000000002");
  }
  EXPECT_TRUE(platform.keys.empty());
}

// A variable or a list that cannot be read while a cut-short run is put
// right keeps its place in the record, so that it is still taken back later.
TEST_F(PutRightTest, AVariableThatCannotBeReadStaysInTheRecord) {
  const struct {
    const char* name;
    const char* dying;  // the nth call of the run starting with it
    int nth;
  } cases[] = {
      {"LIBRARY_PATH", "write ", 5},    // after LIBRARY_PATH is written
      {"PATH", "delete-key-value", 1},  // after every write, before Pending goes
  };
  for (const auto& c : cases) {
    reset();
    platform.set("LIBRARY_PATH", ValueType::String, "D:\\mine");
    platform.set("PATH", ValueType::String, "C:\\x");
    const MemoryPlatform::Values start = platform.values();
    EXPECT_TRUE(dieAt(c.nth, {"C:\\ruk"}, startingWith(c.dying))) << c.name;
    platform.fail(std::string("read ") + c.name, 5);
    EXPECT_EQ(run({"--undo"}), 1) << c.name;
    platform.fail(std::string("read ") + c.name, kSuccess);
    EXPECT_EQ(run({"--undo"}), 0) << c.name;
    EXPECT_EQ(platform.values(), start) << c.name;
    EXPECT_TRUE(platform.keys.empty()) << c.name;
  }
}

// A variable that cannot be read while a cut-short run is put right stops
// the next run: whether the run wrote it is not guessed at.
TEST_F(PutRightTest, AVariableUnreadWhilePuttingRightStopsTheRun) {
  ASSERT_EQ(run({"C:\\a"}), 0);
  EXPECT_TRUE(dieAt(1, {"C:\\b"},
                    startingWith("write ")));  // its record claims every variable, none written
  const MemoryPlatform::Values values = platform.values();
  const auto reads = std::count(platform.calls.begin(), platform.calls.end(), "read LIBRARY_PATH");
  platform.fail("read LIBRARY_PATH", 5, static_cast<int>(reads) + 1);
  EXPECT_EQ(run({"C:\\c"}), 1);
  EXPECT_EQ(platform.values(), values);
  EXPECT_EQ(platform.keys.at("Records\\0000000002").count("Pending"), 1u);
  EXPECT_EQ(run({"--undo", "--all"}), 0);
  EXPECT_TRUE(platform.values().empty());
  EXPECT_TRUE(platform.keys.empty());
}

// A fold cut short whose repeat fails every time is tried once: the run
// stops, says why, and writes nothing, and the next run finishes it.
TEST_F(PutRightTest, AFoldThatCannotBeFinishedStopsTheRun) {
  platform.set("PATH", ValueType::ExpandString, "%U%");
  const MemoryPlatform::Values start = platform.values();
  // Eleven runs: the start record, 0000000012, is there when the next fold
  // begins; that fold dies once its values are written, before run 2's
  // record goes.
  for (int i = 0; i < 11; ++i) ASSERT_EQ(run({i % 2 == 0 ? "C:\\a" : "C:\\b"}), 0);
  const std::string old = "delete-key Records\\0000000002";
  ASSERT_TRUE(dieAt(1, {"C:\\c"}, [&](const std::string& call) { return call == old; }));
  const MemoryPlatform::Values values = platform.values();
  int tries = 0;
  platform.onCall(old, [&](int) {
    if (++tries > 5) throw Crash{};  // for ever, not once
  });
  platform.fail(old, 5);
  console = RecordingConsole();
  EXPECT_EQ(run({"C:\\d"}), 1);
  EXPECT_EQ(tries, 1);
  EXPECT_EQ(
      std::count(console.errors.begin(), console.errors.end(),
                 "Error: cannot remove the change record "
                 "HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000002: system error 5\n"),
      1);
  EXPECT_EQ(platform.values(), values);
  platform.onCall(old, {});
  platform.fail(old, kSuccess);
  EXPECT_EQ(run({"C:\\d"}), 0);
  EXPECT_EQ(run({"--undo", "--all"}), 0);
  EXPECT_EQ(platform.values(), start);
  EXPECT_TRUE(platform.keys.empty());
}

// An undo of one root's folded runs cut short is finished for that root
// alone, whatever finishes it: a run, an undo of another root or of that
// root, or a plain undo. The start record keeps the other root's parts, and
// nothing of the mark.
TEST_F(PutRightTest, AnUndoOfOneRootsFoldedRunsCutShortIsFinishedForThatRootAlone) {
  // C:\a and C:\b, folded into the start record by ten later runs.
  for (int i = 0; i < 12; ++i) {
    ASSERT_EQ(run({i == 0 ? "C:\\a" : i == 1 ? "C:\\b" : i % 2 == 0 ? "C:\\c" : "C:\\d"}), 0);
  }
  ASSERT_TRUE(dieAt(1, {"--undo", "C:\\a"}, startingWith("write PATH")));
  const MemoryPlatform interrupted = platform;
  const char* const restored =
      "PATH: restored, C:\\a\\bin;C:\\b\\bin;C:\\c\\bin;C:\\d\\bin -> "
      "C:\\b\\bin;C:\\c\\bin;C:\\d\\bin\n";
  const struct {
    Texts args;
    const char* first;  // the first line it prints, when it says what it took back
  } cases[] = {
      {{"C:\\e"}, nullptr},
      {{"--undo", "C:\\c"}, nullptr},
      {{"--undo", "C:\\a"}, restored},
      {{"--undo"}, restored},
  };
  for (const auto& c : cases) {
    platform = interrupted;
    console = RecordingConsole();
    EXPECT_EQ(run(c.args), 0) << c.args.back();
    if (c.first != nullptr) {
      ASSERT_FALSE(console.printed.empty()) << c.args.back();
      EXPECT_EQ(console.printed.front(), c.first) << c.args.back();
    }
    const std::string path = platform.get("PATH")->text;
    EXPECT_EQ(path.find("C:\\a\\bin"), std::string::npos) << c.args.back() << ": " << path;
    EXPECT_NE(path.find("C:\\b\\bin"), std::string::npos) << c.args.back() << ": " << path;
    for (const auto& [key, values] : platform.keys) {
      if (values.count("Start") == 0) continue;
      EXPECT_EQ(values.count("Pending"), 0u) << c.args.back();
      EXPECT_EQ(values.count("UndoRoot"), 0u) << c.args.back();
    }
    console = RecordingConsole();
    EXPECT_EQ(run({"--list", "C:\\b"}), 0) << c.args.back();
    EXPECT_NE(console.printed, Texts{"No runs are recorded for C:\\b.\n"}) << c.args.back();
    EXPECT_EQ(run({"--undo", "--all"}), 0) << c.args.back();
    EXPECT_TRUE(platform.values().empty()) << c.args.back();
    EXPECT_TRUE(platform.keys.empty()) << c.args.back();
  }
}

// A fold cut short after its first write into the start record, whose run
// then records nothing, leaves ten runs: the start record names the run it
// folds in, and the fold is done before anything is taken back, so that no
// run is taken back once as its record and again as part of the start.
TEST_F(PutRightTest, AFoldCutShortIsDoneBeforeAnUndo) {
  platform.set("PATH", ValueType::ExpandString, "%U%");
  const MemoryPlatform::Values start = platform.values();
  for (int i = 0; i < 11; ++i) ASSERT_EQ(run({i % 2 == 0 ? "C:\\a" : "C:\\b"}), 0);
  ASSERT_TRUE(dieAt(1, {"C:\\c"}, startingWith("write-key Records\\0000000012")));
  ASSERT_TRUE(dieAt(2, {"C:\\c"}, startingWith("write-key Records\\0000000012")));
  platform.calls.clear();
  EXPECT_EQ(run({"--undo", "C:\\b"}), 0);
  const std::size_t folded = indexOf(platform.calls, "delete-key Records\\0000000002");
  ASSERT_LT(folded, platform.calls.size());
  EXPECT_LT(folded, indexOf(platform.calls, "write-key Records\\0000000010"));
  EXPECT_EQ(platform.get("PATH")->text, "%U%;C:\\a\\bin");
  EXPECT_EQ(run({"--undo", "--all"}), 0);
  EXPECT_EQ(platform.values(), start);
  EXPECT_TRUE(platform.keys.empty());
}

// --undo ROOT over the start record marks it first, with UndoRoot, before
// anything is given back or deleted; deletes the root's values one by one;
// and deletes the mark last, once no part of the root is left.
TEST_F(PutRightTest, AnUndoOfOneRootsFoldedRunsIsMarkedFirstAndUnmarkedLast) {
  for (int i = 0; i < 12; ++i) {
    ASSERT_EQ(run({i == 0 ? "C:\\a" : i == 1 ? "C:\\b" : i % 2 == 0 ? "C:\\c" : "C:\\d"}), 0);
  }
  const std::string start = "Records\\0000000012";
  ASSERT_EQ(platform.keys.at(start).count("Start"), 1u);
  const auto partsOfA = [&] {
    std::vector<NamedValue> values;
    for (const auto& [name, stored] : platform.keys.at(start)) {
      values.push_back({name, stored.type, stored.data});
    }
    const DecodedRecord decoded = decodeRecord("0000000012", values);
    EXPECT_TRUE(decoded.record) << decoded.problem;
    return decoded.record ? partsOf(*decoded.record, "C:\\a").variables.size() +
                                partsOf(*decoded.record, "C:\\a").lists.size()
                          : 0;
  };
  const std::size_t before = partsOfA();
  ASSERT_GT(before, 0u);
  bool marked = false;
  bool unmarked = false;
  platform.onEveryCall = [&](const std::string& call) {
    const bool mark = platform.keys.at(start).count("UndoRoot") == 1;
    const std::size_t parts = partsOfA();
    const bool environment = call.rfind("write ", 0) == 0 || call.rfind("delete ", 0) == 0;
    if (marked && !mark) unmarked = true;
    // Until the mark goes, every part taken out and every variable given back is under it.
    if (!unmarked && (environment || parts < before)) {
      EXPECT_TRUE(mark) << call;
    }
    if (unmarked) {
      EXPECT_EQ(parts, 0u) << call;
    }
    marked = marked || mark;
  };
  EXPECT_EQ(run({"--undo", "C:\\a"}), 0);
  platform.onEveryCall = {};
  EXPECT_TRUE(marked);
  EXPECT_EQ(platform.keys.at(start).count("UndoRoot"), 0u);
  EXPECT_EQ(partsOfA(), 0u);
}

// An undo whose list another program keeps changing keeps its record, so
// that the next undo finishes it.
TEST_F(PutRightTest, AListThatKeptChangingKeepsTheRecord) {
  ASSERT_EQ(run({"C:\\ruk"}), 0);
  int added = 0;
  platform.onCall("read PATH", [&](int) {
    platform.set("PATH", ValueType::String, "C:\\ruk\\bin;C:\\other" + std::to_string(++added));
  });
  EXPECT_EQ(run({"--undo"}), 1);
  EXPECT_EQ(platform.keys.count("Records\\0000000001"), 1u);
  platform.onCall("read PATH", {});
  EXPECT_EQ(run({"--undo"}), 0);
  EXPECT_EQ(platform.get("PATH")->text, "C:\\other" + std::to_string(added));
  EXPECT_TRUE(platform.keys.empty());
}

// A record whose values cannot be read stops a run: its number is not
// taken again and nothing is written.
TEST_F(PutRightTest, ARecordThatCannotBeReadStopsARun) {
  ASSERT_EQ(run({"C:\\a"}), 0);
  const MemoryPlatform::Keys keys = platform.keys;
  const MemoryPlatform::Values values = platform.values();
  platform.fail("read-key Records\\0000000001", 5);
  console = RecordingConsole();
  EXPECT_EQ(run({"C:\\b"}), 1);
  ASSERT_FALSE(console.errors.empty());
  EXPECT_EQ(console.errors.back(),
            "Error: cannot store the record of this run in "
            "HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000001: system error 5. No "
            "changes to registry was made.\n");
  EXPECT_EQ(platform.keys, keys);
  EXPECT_EQ(platform.values(), values);
}

// --check --undo reads what the undo reads: a variable that cannot be read
// makes it fail, whatever else it finds.
TEST_F(PutRightTest, ACheckOfAnUndoThatCannotReadFails) {
  ASSERT_EQ(run({"C:\\ruk"}), 0);
  platform.fail("read RUKTMPDIR", 5);
  console = RecordingConsole();
  EXPECT_EQ(run({"--check", "--undo", "C:\\ruk"}), 1);
  EXPECT_EQ(console.printed, Texts{});
  EXPECT_EQ(console.errors.size(), 1u);
}

}  // namespace
}  // namespace tandrivo
