// One --undo ROOT takes a tree away, and no record ever blocks, drops or
// misleads: every run of the root taken back, records that cannot be read
// stopping runs and undos alike, records cut short while first written
// deleted, and what a record cannot hold left alone.
#include <gtest/gtest.h>

#include <algorithm>

#include "envwriter/record.h"
#include "envwriter/record_keys.h"
#include "envwriter/value_data.h"
#include "expected_texts.h"
#include "fixtures.h"
#include "undo_root_test.h"

namespace tandrivo {
namespace {

using Stored = MemoryPlatform::Stored;

const Texts kBanner = expected::restartBanner("\n");

// Runs of C:\ruk, D:\other and C:\ruk again: one --undo C:\ruk takes both of
// its runs back, newest first, names each, then says how many, and the
// banner once; D:\other keeps everything of its own.
TEST_F(UndoRootTest, TakesBackEveryRunOfTheRoot) {
  platform.set("PATH", ValueType::ExpandString, "%USERPROFILE%\\bin");
  ASSERT_EQ(run({"C:\\ruk"}), 0);
  platform.now = "2026-12-18 10:10:00 UTC";
  ASSERT_EQ(run({"D:\\other"}), 0);
  platform.now = "2026-12-18 10:20:00 UTC";
  ASSERT_EQ(run({"C:\\ruk"}), 0);
  ASSERT_EQ(platform.get("PATH")->text, "%USERPROFILE%\\bin;C:\\ruk\\bin;D:\\other\\bin");

  console = RecordingConsole();
  EXPECT_EQ(run({"--dry-run", "--undo", "c:\\RUK\\"}), 0);
  // The newest run's set variables, then the first's and its PATH entry.
  constexpr std::size_t kSet = expected::kSetCount;
  ASSERT_EQ(console.printed.size(), 2 * kSet + 4);
  EXPECT_EQ(console.printed[0],
            "Taking back the run of 2026-12-18 10:20:00 UTC for the ruk root directory C:\\ruk:\n");
  EXPECT_EQ(console.printed[1],
            "C_INCLUDE_PATH: restored, C:\\ruk\\include -> D:\\other\\include\n");
  EXPECT_EQ(console.printed[kSet + 1],
            "Taking back the run of 2026-12-18 10:00:00 UTC for the ruk root directory C:\\ruk:\n");
  EXPECT_EQ(console.printed[kSet + 2],
            "C_INCLUDE_PATH: left as the later run for D:\\other set it, D:\\other\\include\n");
  EXPECT_EQ(console.printed[2 * kSet + 2],
            "PATH: restored, %USERPROFILE%\\bin;C:\\ruk\\bin;D:\\other\\bin (REG_EXPAND_SZ) -> "
            "%USERPROFILE%\\bin;D:\\other\\bin (REG_EXPAND_SZ)\n");
  EXPECT_EQ(console.printed[2 * kSet + 3],
            std::to_string(expected::kVariableCount) + " variables would change\n");

  console = RecordingConsole();
  EXPECT_EQ(run({"--undo", "C:\\ruk"}), 0);
  ASSERT_EQ(console.printed.size(), 2 * kSet + 5);
  EXPECT_EQ(console.printed[2 * kSet + 1], "The 2 runs of C:\\ruk are taken back.\n\n");
  EXPECT_EQ(Texts(console.printed.begin() + 2 * kSet + 2, console.printed.end()), kBanner);
  EXPECT_EQ(console.errors, Texts{});
  EXPECT_EQ(platform.get("PATH")->text, "%USERPROFILE%\\bin;D:\\other\\bin");
  EXPECT_EQ(platform.get("LIBRARY_PATH")->text, "D:\\other\\lib");
  EXPECT_EQ(recordKeys(), Texts{"0000000002"});
  console = RecordingConsole();
  EXPECT_EQ(run({"--undo", "C:\\ruk"}), 0);
  EXPECT_EQ(console.printed, Texts{"Nothing to undo for C:\\ruk.\n"});
}

// Five alternating runs of two trees: --undo --all takes back every kept run
// in one call, and --check --undo --all then finds nothing left.
TEST_F(UndoRootTest, UndoAllTakesBackEveryKeptRun) {
  for (const char* root : {"C:\\ruk", "D:\\other", "C:\\ruk", "D:\\other", "C:\\ruk"}) {
    ASSERT_EQ(run({root}), 0);
  }
  console = RecordingConsole();
  EXPECT_EQ(run({"--undo", "--all"}), 0);
  EXPECT_EQ(console.printed[console.printed.size() - 4], "The 5 kept runs are taken back.\n\n");
  EXPECT_TRUE(platform.values().empty());
  EXPECT_TRUE(platform.keys.empty());
  console = RecordingConsole();
  EXPECT_EQ(run({"--check", "--undo", "--all"}), 0);
  EXPECT_EQ(console.printed, Texts{"Nothing to undo.\n"});
  for (const Texts& args : {Texts{"--all"}, Texts{"--undo", "--all", "C:\\ruk"}}) {
    console = RecordingConsole();
    EXPECT_EQ(run(args), 1);
    ASSERT_EQ(console.errors.size(), 1u);
  }
  EXPECT_EQ(console.errors[0],
            "Error: --undo --all takes back every kept run and no root directory; tandrivo --undo "
            "C:\\ruk takes back those of one root. No changes to registry was made.\n");
}

// The runs folded into the start record count as the runs they were: C:\\a,
// C:\\b and C:\\a again, then ten more, are thirteen; a folded run none of
// whose parts is left (C:\\b's, once its entry is off PATH) counts no more.
TEST_F(UndoRootTest, CountsTheRunsTheStartRecordHolds) {
  const char* const ten[] = {"C:\\c", "C:\\d", "C:\\c", "C:\\d", "C:\\c",
                             "C:\\d", "C:\\c", "C:\\d", "C:\\c", "C:\\d"};
  for (const bool entryGone : {false, true}) {
    reset();
    for (const char* root : {"C:\\a", "C:\\b", "C:\\a"}) ASSERT_EQ(run({root}), 0);
    if (entryGone) platform.set("PATH", ValueType::String, "C:\\a\\bin");
    for (const char* root : ten) ASSERT_EQ(run({root}), 0);
    ASSERT_EQ(recordKeys().size(), 11u);  // ten runs and the start record
    const std::string count = entryGone ? "12" : "13";
    console = RecordingConsole();
    EXPECT_EQ(run({"--check", "--undo", "--all"}), 2);
    EXPECT_EQ(console.printed, Texts{"The " + count + " kept runs would be taken back.\n"});
    console = RecordingConsole();
    EXPECT_EQ(run({"--undo", "--all"}), 0);
    EXPECT_EQ(console.printed[console.printed.size() - 4],
              "The " + count + " kept runs are taken back.\n\n");
  }
  // Of one root, its runs folded in count too.
  reset();
  for (const char* root : {"C:\\a", "C:\\b", "C:\\a"}) ASSERT_EQ(run({root}), 0);
  for (int i = 0; i < 9; ++i) ASSERT_EQ(run({ten[i]}), 0);
  ASSERT_EQ(run({"C:\\a"}), 0);
  console = RecordingConsole();
  EXPECT_EQ(run({"--check", "--undo", "C:\\a"}), 2);
  EXPECT_EQ(console.printed, Texts{"The 3 runs of C:\\a would be taken back.\n"});
}

// More than ten runs: nothing is dropped, and undoing until nothing is left
// ends at the start, byte for byte.
TEST_F(UndoRootTest, UndoingEverythingAfterManyRunsEndsAtTheStart) {
  platform.setData("PATH", ValueType::ExpandString, storedData("%U%\\bin", 2));
  platform.set("RUKTMPDIR", ValueType::ExpandString, "%TEMP%");
  const MemoryPlatform::Values start = platform.values();
  const char* const roots[] = {"C:\\a", "C:\\b", "C:\\c", "C:\\a", "C:\\d", "C:\\b", "C:\\e",
                               "C:\\a", "C:\\f", "C:\\c", "C:\\g", "C:\\a", "C:\\h", "C:\\b"};
  for (const char* root : roots) ASSERT_EQ(run({root}), 0);
  EXPECT_EQ(recordKeys().size(), 11u);  // ten runs and the start record
  for (int i = 0; i < 14 && !platform.keys.empty(); ++i) run({"--undo"});
  EXPECT_EQ(platform.values(), start);
  EXPECT_TRUE(platform.keys.empty());
}

// An undo that gives nothing back asks for no restart: it says so after its
// lines, for each run that gave nothing when several are taken back.
TEST_F(UndoRootTest, AnUndoThatGivesNothingBackSaysSo) {
  ASSERT_EQ(run({"C:\\ruk"}), 0);
  for (const char* name : kManaged) platform.set(name, ValueType::String, "E:\\mine");
  console = RecordingConsole();
  EXPECT_EQ(run({"--undo"}), 1);
  ASSERT_EQ(console.printed.size(), expected::kVariableCount + 1);
  EXPECT_EQ(console.printed.back(),
            "Nothing was given back: PATH already holds what it held before the run, and the "
            "other variables were changed since.\n");
  // PATH, without the entry, needs nothing.
  EXPECT_EQ(console.errors.size(), expected::kSetCount);

  reset();
  ASSERT_EQ(run({"C:\\ruk"}), 0);
  for (const char* name : kManaged) platform.set(name, ValueType::String, "E:\\mine");
  ASSERT_EQ(run({"C:\\ruk"}), 0);
  platform.set("LIBRARY_PATH", ValueType::String, "E:\\again");
  console = RecordingConsole();
  EXPECT_EQ(run({"--undo", "C:\\ruk"}), 1);
  const Texts& printed = console.printed;
  EXPECT_EQ(std::count(printed.begin(), printed.end(),
                       "Nothing was given back: LIBRARY_PATH and PATH already hold what they "
                       "held before the run, and the other variables were changed since.\n"),
            1);
  // LIBRARY_PATH, changed since the second run, is what the first now found.
  EXPECT_EQ(printed[printed.size() - 4],
            "The 2 runs of C:\\ruk are taken back, except LIBRARY_PATH, C_INCLUDE_PATH, "
            "CPLUS_INCLUDE_PATH, GCC_EXEC_PREFIX, BISON_SIMPLE, BISON_HAIRY, RUKLIBDIR, "
            "RUKINCLUDEDIR and RUKTMPDIR, which are left as they are.\n\n");
  EXPECT_EQ(Texts(printed.end() - 3, printed.end()), kBanner);
}

const std::string kRecordOne = "HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000001";
const std::string kOlderRecord = expected::olderRecord(kRecordOne);
// A whole record as the format before this one wrote it, Format first.
const std::vector<NamedValue> kFormatOneRecord = {
    {"Format", ValueType::Dword, dword(1)},
    {"Root", ValueType::String, storedData("C:\\ruk")},
    {"Time", ValueType::String, storedData("2026-12-18 10:00:00 UTC")},
    {"RUKTMPDIR.After", ValueType::String, storedData("C:\\ruk\\tmp")},
    {"Variables", ValueType::MultiString, multiString({"RUKTMPDIR"})},
};

// A record the program cannot read stops a run as it stops an undo: status
// 1, nothing written, and the message names the key and how to go on. A
// record of a newer format, or of an earlier one, is refused by name.
TEST_F(UndoRootTest, ARecordItCannotReadStopsEveryRunAndUndo) {
  const struct {
    const char* name;
    std::vector<NamedValue> values;
    const char* run;
    const char* undo;
  } cases[] = {
      {"no Variables, marked as an undo",
       {{"Pending", ValueType::Dword, dword(2)}, {"Format", ValueType::Dword, dword(2)}},
       "Error: the change record HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000001 is "
       "incomplete: it has no value Variables; nothing in it is guessed at. Delete it with reg "
       "delete HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000001 /f to go on. No changes "
       "to registry was made.\n",
       "Error: the change record HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000001 is "
       "incomplete: it has no value Variables; nothing in it is guessed at, so nothing was taken "
       "back. Delete it with reg delete HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000001 "
       "/f to go on.\n"},
      {"no Variables, unmarked",
       {{"Root", ValueType::String, storedData("C:\\ruk")}, {"Format", ValueType::Dword, dword(2)}},
       "Error: the change record HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000001 is "
       "incomplete: it has no value Variables; nothing in it is guessed at. Delete it with reg "
       "delete HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000001 /f to go on. No changes "
       "to registry was made.\n",
       nullptr},
      {"earlier format", kFormatOneRecord, kOlderRecord.c_str(), kOlderRecord.c_str()},
      {"no format, read as the earlier",
       {kFormatOneRecord.begin() + 1, kFormatOneRecord.end()},
       kOlderRecord.c_str(),
       kOlderRecord.c_str()},
      {"newer format",
       {{"Format", ValueType::Dword, dword(3)}},
       "Error: the change record HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000001 was "
       "written by a newer tandrivo; take it back with that version. No changes to registry was "
       "made.\n",
       "Error: the change record HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000001 was "
       "written by a newer tandrivo; take it back with that version. No changes to registry was "
       "made.\n"},
  };
  for (const auto& row : cases) {
    reset();
    platform.keys[""];
    platform.keys["Records"];
    for (const NamedValue& value : row.values) {
      platform.keys["Records\\0000000001"][value.name] = {value.type, value.data};
    }
    const MemoryPlatform::Keys keys = platform.keys;
    for (const Texts& args : {Texts{"C:\\ruk"}, Texts{"--undo"}, Texts{"--undo", "C:\\ruk"}}) {
      console = RecordingConsole();
      platform.calls.clear();
      EXPECT_EQ(run(args), 1) << row.name << " " << args[0];
      const char* expected = args[0] == "C:\\ruk" ? row.run : row.undo;
      if (expected != nullptr) {
        EXPECT_EQ(console.errors, Texts{expected}) << row.name << " " << args[0];
      }
      EXPECT_EQ(console.printed, Texts{}) << row.name;
      EXPECT_FALSE(writesAnything()) << row.name << " " << args[0];
      EXPECT_TRUE(platform.values().empty()) << row.name;
      EXPECT_EQ(platform.keys, keys) << row.name;
    }
  }
}

// A key with no values (the program killed between making it and writing
// its first value), or marked as a first write or a copy without Variables,
// says nothing: the next run deletes it and goes on, and --list never shows
// it. Every other form is refused, never deleted (see above).
TEST_F(UndoRootTest, DeletesARecordCutShortWhileFirstWritten) {
  const struct {
    const char* name;
    std::vector<NamedValue> values;
  } cases[] = {
      {"no values", {}},
      {"a first write", {{"Pending", ValueType::Dword, dword(1)}}},
      {"a start record's first value", {{"Format", ValueType::Dword, dword(2)}}},
      {"a start record's first two values",
       {{"Format", ValueType::Dword, dword(2)}, {"Start", ValueType::Dword, dword(1)}}},
  };
  for (const auto& row : cases) {
    reset();
    platform.keys[""];
    platform.keys["Records"];
    platform.keys["Records\\0000000001"];
    for (const NamedValue& value : row.values) {
      platform.keys["Records\\0000000001"][value.name] = {value.type, value.data};
    }
    EXPECT_EQ(run({"--list"}), 0) << row.name;
    EXPECT_EQ(console.printed, Texts{"No runs are recorded.\n"}) << row.name;
    EXPECT_EQ(run({"C:\\ruk"}), 0) << row.name;
    EXPECT_EQ(recordKeys(), Texts{"0000000001"}) << row.name;
    EXPECT_EQ(run({"--undo"}), 0) << row.name;
    EXPECT_TRUE(platform.values().empty()) << row.name;
    EXPECT_TRUE(platform.keys.empty()) << row.name;
  }
}

// A PATH ending in more zero characters than a record can say is left alone
// and reported, as other lists a run cannot record are; the other variables
// are still written, and the record stays one that undo reads.
TEST_F(UndoRootTest, LeavesAPathItsRecordCouldNotHold) {
  for (const std::size_t zeros : {std::size_t{32767}, std::size_t{32768}}) {
    reset();
    platform.setData("PATH", ValueType::String, storedData("C:\\x", zeros));
    const Stored path = *platform.stored("PATH");
    const int status = run({"C:\\ruk"});
    if (zeros == 32767) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(platform.get("PATH")->text, "C:\\x;C:\\ruk\\bin");
    } else {
      EXPECT_EQ(status, 1);
      ASSERT_EQ(console.errors.size(), 2u);
      EXPECT_EQ(console.errors.back(), expected::writtenCount(expected::kSetCount));
      EXPECT_EQ(console.errors.front(),
                "Error: environment variable PATH ends in 32768 zero characters, more than its "
                "record can say; left unchanged\n");
      EXPECT_EQ(*platform.stored("PATH"), path);
    }
    EXPECT_EQ(run({"--undo"}), 0) << zeros;
    EXPECT_EQ(*platform.stored("PATH"), path) << zeros;
    EXPECT_TRUE(platform.keys.empty()) << zeros;
  }
}

}  // namespace
}  // namespace tandrivo
