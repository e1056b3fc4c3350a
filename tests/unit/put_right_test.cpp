// Putting right what a run or an undo cut short left, case by case: each
// test guards one line that a wrong change would get past the rest of the
// suite.
#include <gtest/gtest.h>

#include <algorithm>

#include "envwriter/record.h"
#include "fixtures.h"

namespace tandrivo {
namespace {

std::string dword(std::uint32_t number) {
  return std::string{static_cast<char>(number & 0xFF), static_cast<char>((number >> 8) & 0xFF),
                     static_cast<char>((number >> 16) & 0xFF),
                     static_cast<char>((number >> 24) & 0xFF)};
}

class PutRightTest : public ProgramTest {
 protected:
  // Runs the program until it dies at the nth call that starts with `calls`.
  void dieAt(int nth, Texts args, const std::string& calls) {
    int made = 0;
    platform.onEveryCall = [&](const std::string& call) {
      if (call.rfind(calls, 0) == 0 && ++made == nth) throw Crash{};
    };
    try {
      run(std::move(args));
      ADD_FAILURE() << "did not die at " << calls << " " << nth;
    } catch (const Crash&) {
      platform.unlockRuns();
    }
    platform.onEveryCall = {};
  }
  void store(std::uint32_t number, const Record& record) {
    platform.keys[""];
    platform.keys["Records"];
    Record numbered = record;
    numbered.number = number;
    for (const NamedValue& value : encodeRecord(numbered)) {
      platform.keys[recordKey(Scope::User, number)][value.name] = {value.type, value.data};
    }
  }
};

// A run cut short before its first write leaves a record that claims
// nothing: it is deleted, not rewritten empty, and no longer in what the
// undo then takes back, which is the run before it.
TEST_F(PutRightTest, ARecordThatClaimsNothingGoes) {
  ASSERT_EQ(run({"C:\\a"}), 0);
  dieAt(1, {"C:\\b"}, "write ");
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

// A variable that cannot be read while a cut-short run is put right keeps
// its place in the record, so that it is still taken back later.
TEST_F(PutRightTest, AVariableThatCannotBeReadStaysInTheRecord) {
  platform.set("LIBRARY_PATH", ValueType::String, "D:\\mine");
  const MemoryPlatform::Values start = platform.values();
  dieAt(5, {"C:\\ruk"}, "write ");  // after LIBRARY_PATH is written
  platform.fail("read LIBRARY_PATH", 5);
  EXPECT_EQ(run({"--undo"}), 1);
  platform.fail("read LIBRARY_PATH", kSuccess);
  EXPECT_EQ(run({"--undo"}), 0);
  EXPECT_EQ(platform.values(), start);
  EXPECT_TRUE(platform.keys.empty());
}

// A variable that cannot be read while a cut-short run is put right stops
// the next run: whether the run wrote it is not guessed at.
TEST_F(PutRightTest, AVariableUnreadWhilePuttingRightStopsTheRun) {
  ASSERT_EQ(run({"C:\\a"}), 0);
  dieAt(1, {"C:\\b"}, "write ");  // its record claims every variable, none written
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

// An undo of one root's folded runs, cut short at any call, is finished by
// the next undo; the start record keeps the other root's parts meanwhile.
TEST_F(PutRightTest, AnUndoOfOneRootsFoldedRunsCutShortAnywhereIsFinished) {
  platform.set("PATH", ValueType::ExpandString, "%U%");
  const MemoryPlatform::Values start = platform.values();
  for (int i = 0; i < 12; ++i) ASSERT_EQ(run({i % 2 == 0 ? "C:\\a" : "C:\\b"}), 0);
  const MemoryPlatform twelve = platform;
  int deaths = 0;
  for (int nth = 1;; ++nth) {
    platform = twelve;
    bool died = false;
    int made = 0;
    platform.onEveryCall = [&](const std::string&) {
      if (++made == nth) throw Crash{};
    };
    try {
      run({"--undo", "C:\\a"});
    } catch (const Crash&) {
      died = true;
      platform.unlockRuns();
    }
    platform.onEveryCall = {};
    deaths += died ? 1 : 0;
    EXPECT_EQ(run({"--undo", "--all"}), 0) << nth;
    EXPECT_EQ(platform.values(), start) << nth;
    EXPECT_TRUE(platform.keys.empty()) << nth;
    if (!died) break;
  }
  EXPECT_GT(deaths, 50);
}

// A copy left by renumbering is put right against its own original only:
// the record after it, of another run, is no original of it.
TEST_F(PutRightTest, ACopyIsNeverTakenForAnotherRunsOriginal) {
  ASSERT_EQ(run({"C:\\a"}), 0);
  ASSERT_EQ(run({"C:\\b"}), 0);
  platform.keys.at("Records\\0000000001")["Pending"] = {ValueType::Dword, dword(3)};
  EXPECT_EQ(run({"--undo", "C:\\b"}), 0);
  EXPECT_EQ(platform.keys.count("Records\\0000000001"), 1u);
  EXPECT_EQ(platform.keys.at("Records\\0000000001").count("Pending"), 0u);
  EXPECT_EQ(run({"--undo", "C:\\a"}), 0);
  EXPECT_TRUE(platform.values().empty());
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

// A fold cut short anywhere is finished, or undone, by the next run; every
// record is still there once, and undoing everything ends at the start.
TEST_F(PutRightTest, AFoldCutShortAnywhereIsFinished) {
  platform.set("PATH", ValueType::ExpandString, "%U%");
  const MemoryPlatform::Values start = platform.values();
  // Eleven runs: the start record is there when the next fold begins.
  for (int i = 0; i < 11; ++i) ASSERT_EQ(run({i % 2 == 0 ? "C:\\a" : "C:\\b"}), 0);
  const MemoryPlatform ten = platform;
  int deaths = 0;
  for (int nth = 1;; ++nth) {
    platform = ten;
    bool died = false;
    int made = 0;
    bool folding = false;
    // From the first write of the new start record to the run's first write
    // of the environment.
    platform.onEveryCall = [&](const std::string& call) {
      folding =
          (folding || call == "create-key Records\\0000000014") && call.rfind("write ", 0) != 0;
      if (folding && ++made == nth) throw Crash{};
    };
    try {
      run({"C:\\c"});
    } catch (const Crash&) {
      died = true;
      platform.unlockRuns();
    }
    platform.onEveryCall = {};
    deaths += died ? 1 : 0;
    ASSERT_EQ(run({"C:\\d"}), 0) << nth;
    EXPECT_LE(platform.keys.size(), 2u + 11u) << nth;
    EXPECT_EQ(run({"--undo", "--all"}), 0) << nth;
    EXPECT_EQ(platform.values(), start) << nth;
    EXPECT_TRUE(platform.keys.empty()) << nth;
    if (!died) break;
  }
  EXPECT_GT(deaths, 20);
}

}  // namespace
}  // namespace tandrivo
