/*
 * Tests how the environment update extends PATH, and what it does when PATH cannot be read,
 * extended or written, against a registry held in memory. A test arranges stored values, failures
 * or changes by another program on the MemoryPlatform, calls run, and then checks the returned
 * failures, the stored values and the recorded writes and calls. Table tests assign a new platform
 * for each row, so nothing carries over from one row to the next. One test goes through the driver
 * to check exit status and messages, and the last compares generated lists with an expectation
 * worked out independently.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "envwriter/append_pass.h"
#include "envwriter/environment.h"
#include "envwriter/path_list.h"
#include "expected_texts.h"
#include "frontend/driver.h"
#include "platform/memory_platform.h"
#include "platform/memory_process.h"
#include "platform/text.h"
#include "recording_console.h"

namespace tandrivo {
namespace {

using Value = MemoryPlatform::Value;

// The UTF-16LE bytes of ASCII `text`, followed by `zeros` zero characters.
std::string bytes(const std::string& text, int zeros = 1) {
  std::string data;
  // The braces append both characters, zero included, where a string literal would end at its
  // zero. With one terminator "ab" gives 61 00 62 00 00 00.
  for (const char c : text) data += {c, '\0'};
  return data + std::string(2 * static_cast<std::size_t>(zeros), '\0');
}

TEST(EntryListTest, FindsWholeEntriesOnly) {
  // The directory sought is C:\ruk\bin in every row. An entry counts only if it is equal character
  // for character, so a space, a trailing backslash or another letter case makes it a different
  // one.
  const struct {
    const char* list;
    bool present;
  } cases[] = {
      {"", false},
      {"C:\\ruk\\bin", true},
      {"C:\\x;C:\\ruk\\bin;C:\\y", true},
      {"C:\\x;C:\\ruk\\bin", true},
      {"C:\\ruk\\bin;C:\\x", true},
      {";C:\\ruk\\bin", true},
      {"C:\\ruk\\bin;", true},
      {"C:\\x;;C:\\ruk\\bin", true},
      {"C:\\ruk\\bin2;C:\\ruk\\bin", true},  // a longer entry first hides nothing
      {"C:\\ruk\\bin\\;C:\\ruk\\bin", true},
      {"C:\\x", false},
      {"C:\\x;", false},
      {"C:\\RUK\\BIN", false},  // letter case counts
      {"C:\\ruk\\bin\\", false},
      {"C:\\ruk\\bin2", false},
      {"xC:\\ruk\\bin", false},
      {" C:\\ruk\\bin", false},
      {"C:\\ruk\\bin ;C:\\y", false},
      {";", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(containsEntry(c.list, "C:\\ruk\\bin"), c.present) << '"' << c.list << '"';
  }
}

// What CPLUS_INCLUDE_PATH holds after a run for C:\ruk. Tests in which PATH fails compare with it
// to see that the rest of the update was still done.
const Value kFullCplusIncludePath = {ValueType::String, "C:\\ruk\\include\\g++;C:\\ruk\\include"};

class AppendPassTest : public ::testing::Test {
 protected:
  MemoryPlatform platform;

  // Gives only the failures; the effects of the run are read from `platform`.
  std::vector<Failure> run() { return updateEnvironment("C:\\ruk", platform).failures; }
  bool wrote(const std::string& name) const {
    // Compares the spelling exactly, so a write recorded as "Path" is not found under "PATH".
    for (const auto& write : platform.writes) {
      if (write.first == name) return true;
    }
    return false;
  }
};

TEST_F(AppendPassTest, ExtendsPathUnlessTheDirectoryIsAnEntry) {
  // An empty or absent list gets the entry without a separator. Any other gets ";" and the entry,
  // even after a final ";": "C:\x;" becomes "C:\x;;C:\ruk\bin", so the empty entries are kept as
  // they were. A list that has the entry twice is left alone.
  const struct {
    std::optional<std::string> before;  // nullopt: no such value
    std::optional<std::string> after;   // nullopt: not written at all
  } cases[] = {
      {std::nullopt, "C:\\ruk\\bin"},
      {"", "C:\\ruk\\bin"},
      {"C:\\ruk\\bin", std::nullopt},
      {"C:\\x;C:\\ruk\\bin;C:\\y", std::nullopt},
      {"C:\\x;C:\\ruk\\bin", std::nullopt},
      {"C:\\x", "C:\\x;C:\\ruk\\bin"},
      {"C:\\x;", "C:\\x;;C:\\ruk\\bin"},
      {"C:\\RUK\\BIN", "C:\\RUK\\BIN;C:\\ruk\\bin"},
      {"C:\\ruk\\bin\\", "C:\\ruk\\bin\\;C:\\ruk\\bin"},
      {"C:\\ruk\\bin2;C:\\ruk\\bin", std::nullopt},
      {"C:\\ruk\\bin2", "C:\\ruk\\bin2;C:\\ruk\\bin"},
      {";;C:\\x;;", ";;C:\\x;;;C:\\ruk\\bin"},
      {"C:\\ruk\\bin;C:\\ruk\\bin", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::string row = c.before ? '"' + *c.before + '"' : "(none)";
    platform = MemoryPlatform();
    if (c.before) platform.set("PATH", ValueType::String, *c.before);
    EXPECT_TRUE(run().empty()) << row;
    // Checked apart from the value, since writing the same text back would leave the value looking
    // right.
    EXPECT_EQ(wrote("PATH"), c.after.has_value()) << row;
    // A row without `after` must have a `before`, which is then expected to remain.
    const std::string expected = c.after ? *c.after : *c.before;
    EXPECT_EQ(platform.get("PATH"), (Value{ValueType::String, expected})) << row;
  }
}

// A list keeps the name's spelling and the type it was read with, however its
// stored data ended; CPLUS_INCLUDE_PATH, set as well, is replaced as REG_SZ.
TEST_F(AppendPassTest, ExtendsEachListKeepingItsNameAndType) {
  const struct {
    const char* what;
    const char* name;  // as stored before the run
    ValueType type;
    std::string data;
    const char* variable;
    Value after;
  } cases[] = {
      {"PATH spelled Path, expandable",
       "Path",
       ValueType::ExpandString,
       bytes("%USERPROFILE%\\bin;C:\\x"),
       "PATH",
       {ValueType::ExpandString, "%USERPROFILE%\\bin;C:\\x;C:\\ruk\\bin"}},
      {"no terminator",
       "PATH",
       ValueType::String,
       bytes("C:\\a", 0),
       "PATH",
       {ValueType::String, "C:\\a;C:\\ruk\\bin"}},
      {"one terminator",
       "PATH",
       ValueType::String,
       bytes("C:\\a"),
       "PATH",
       {ValueType::String, "C:\\a;C:\\ruk\\bin"}},
      {"several zeros",
       "PATH",
       ValueType::String,
       bytes("C:\\a", 3),
       "PATH",
       {ValueType::String, "C:\\a;C:\\ruk\\bin"}},
      {"CPLUS_INCLUDE_PATH, expandable",
       "CPLUS_INCLUDE_PATH",
       ValueType::ExpandString,
       bytes("%MY%\\include"),
       "CPLUS_INCLUDE_PATH",
       {ValueType::String, "C:\\ruk\\include\\g++;C:\\ruk\\include"}},
  };
  for (const auto& c : cases) {
    platform = MemoryPlatform();
    // Stores raw bytes, so that the rows can differ in how the data ends; the comparison below is
    // with the decoded text, which has no terminator.
    platform.setData(c.name, c.type, c.data);
    EXPECT_TRUE(run().empty()) << c.what;
    EXPECT_EQ(platform.get(c.variable), c.after) << c.what;
    // The value stored as Path has to be found under PATH; its key then shows whether the run kept
    // the stored spelling.
    EXPECT_EQ(platform.values().find(c.variable)->first, c.name) << c.what << ": the name changed";
  }
}

TEST_F(AppendPassTest, KeepsLongValuesWhole) {
  // Just below, at and just above 500 characters, then far beyond.
  for (const std::size_t length : {499u, 500u, 501u, 5000u, 30000u}) {
    platform = MemoryPlatform();
    // Each piece carries the position it starts at, "C:\dir0;C:\dir8;C:\dir16;" and so on, so a
    // part lost or repeated in the middle shows up in the comparison.
    std::string path;
    while (path.size() < length) path += "C:\\dir" + std::to_string(path.size()) + ";";
    // The loop has reached at least `length`, so this only cuts the text to size and the fill
    // character is not used.
    path.resize(length, 'x');
    platform.set("PATH", ValueType::String, path);
    EXPECT_TRUE(run().empty()) << length;
    EXPECT_EQ(platform.get("PATH")->text, path + ";C:\\ruk\\bin") << length;
  }
}

// A PATH that cannot be extended is reported and not written, and the pass
// goes on to the next list.
TEST_F(AppendPassTest, LeavesAListItCannotExtendAndSaysSo) {
  using Stored = MemoryPlatform::Stored;
  // Makes the arranging step for a row. The type and bytes are captured by copy because the step
  // runs later, when the arguments it was made from are gone.
  const auto stored = [](ValueType type, const std::string& data) {
    return [type, data](MemoryPlatform& stand) { stand.setData("PATH", type, data); };
  };
  // Each row gives a state of PATH, the one failure expected and what must still be stored
  // afterwards, bytes and type alike.
  const struct {
    const char* what;
    std::function<void(MemoryPlatform&)> arrange;
    Failure failure;
    std::optional<Stored> after;  // what PATH holds after the run; nullopt: not set
  } cases[] = {
      {"REG_NONE", stored(ValueType::None, ""), Failure::notText("PATH", ValueType::None),
       Stored{ValueType::None, ""}},
      {"REG_BINARY", stored(ValueType::Binary, "\x01"), Failure::notText("PATH", ValueType::Binary),
       Stored{ValueType::Binary, "\x01"}},
      {"REG_DWORD", stored(ValueType::Dword, std::string(4, '\0')),
       Failure::notText("PATH", ValueType::Dword), Stored{ValueType::Dword, std::string(4, '\0')}},
      {"REG_MULTI_SZ", stored(ValueType::MultiString, bytes("C:\\a", 2)),
       Failure::notText("PATH", ValueType::MultiString),
       Stored{ValueType::MultiString, bytes("C:\\a", 2)}},
      {"REG_QWORD", stored(ValueType::Qword, std::string(8, '\0')),
       Failure::notText("PATH", ValueType::Qword), Stored{ValueType::Qword, std::string(8, '\0')}},
      {"a second string", stored(ValueType::String, bytes("C:\\a") + bytes("C:\\b")),
       Failure::dataPastText("PATH"), Stored{ValueType::String, bytes("C:\\a") + bytes("C:\\b")}},
      {"junk after the zero", stored(ValueType::String, bytes("C:\\a") + std::string("j\0", 2)),
       Failure::dataPastText("PATH"),
       Stored{ValueType::String, bytes("C:\\a") + std::string("j\0", 2)}},
      {"odd size", stored(ValueType::String, bytes("C:\\a", 0) + "x"), Failure::oddSize("PATH"),
       Stored{ValueType::String, bytes("C:\\a", 0) + "x"}},
      {"odd size after the zero", stored(ValueType::String, bytes("C:\\a") + "x"),
       Failure::oddSize("PATH"), Stored{ValueType::String, bytes("C:\\a") + "x"}},
      {"a read that fails is never taken for empty",
       [](MemoryPlatform& stand) {
         // If the failed read passed for an empty list, the run would write C:\ruk\bin alone and
         // C:\x would be lost.
         stand.setData("PATH", ValueType::String, bytes("C:\\x"));
         stand.fail("read PATH", 5);
       },
       Failure::readValue("PATH", 5), Stored{ValueType::String, bytes("C:\\x")}},
      {"a write that fails", [](MemoryPlatform& stand) { stand.fail("write PATH", 5); },
       Failure::writeValue("PATH", 5), std::nullopt},
      {"another program keeps changing it",
       [](MemoryPlatform& stand) {
         stand.setData("PATH", ValueType::String, bytes("C:\\x"));
         // Plants C:\a on odd reads and C:\b on even ones, so PATH is changed again at every read
         // and the run has to give up.
         stand.onCall("read PATH", [&stand](int count) {
           stand.setData("PATH", ValueType::String, bytes(count % 2 ? "C:\\a" : "C:\\b"));
         });
       },
       Failure::keptChanging("PATH"), std::nullopt},
  };
  for (const auto& c : cases) {
    platform = MemoryPlatform();
    c.arrange(platform);
    const std::vector<Failure> failures = run();
    // An assertion that stops the test, since the lines below index the first failure.
    ASSERT_EQ(failures.size(), 1u) << c.what;
    EXPECT_EQ(failures[0].kind, c.failure.kind) << c.what;
    EXPECT_EQ(failures[0].variable, c.failure.variable) << c.what;
    EXPECT_EQ(failures[0].error, c.failure.error) << c.what;
    EXPECT_EQ(failures[0].type, c.failure.type) << c.what;
    // Holds for the failing write too: an attempt that fails is not to be recorded in `writes`.
    EXPECT_FALSE(wrote("PATH")) << c.what;
    // Here PATH holds whatever the hook planted last, which depends on how many reads were made,
    // so it is not compared.
    if (c.failure.kind != Failure::Kind::KeptChanging) {
      EXPECT_EQ(platform.stored("PATH"), c.after) << c.what;
    }
    EXPECT_EQ(platform.get("CPLUS_INCLUDE_PATH"), kFullCplusIncludePath)
        << c.what << ": the pass stopped";
  }
}

// Each list is read again right before it is written, to catch another
// program's change in between.
TEST_F(AppendPassTest, CallsInOrder) {
  run();
  // PATH comes after the last of the variables that are simply set. The flush has to follow every
  // change and come before the unlock.
  const std::vector<std::string> tail = {
      std::string("write ") + expected::kVariables[expected::kSetCount - 1].name,
      "read PATH",
      "write PATH",
      "open-key Records\\0000000001",
      "delete-key-value Records\\0000000001",
      "flush",
      "unlock"};
  // Guards the iterator arithmetic below, which would step before the beginning of a shorter list.
  // Calls before the last seven are left open.
  ASSERT_GE(platform.calls.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(platform.calls.end() - 7, platform.calls.end()), tail);
}

// Another program, which shares no lock with this one, changes PATH between
// the read and the write: its change is kept, and the entry is still added.
TEST_F(AppendPassTest, KeepsAnotherProgramsChangeMadeMeanwhile) {
  platform.set("PATH", ValueType::String, "C:\\x");
  platform.onCall("read PATH", [this](int count) {
    // The first read sees C:\x; the second, right before the write, finds the longer list and a
    // new type. Both must be in the result: an update built on the first read would drop
    // %APPDATA%\other and go back to REG_SZ.
    if (count == 2) platform.set("PATH", ValueType::ExpandString, "C:\\x;%APPDATA%\\other");
  });
  EXPECT_TRUE(run().empty());
  EXPECT_EQ(platform.get("PATH"),
            (Value{ValueType::ExpandString, "C:\\x;%APPDATA%\\other;C:\\ruk\\bin"}));
}

TEST_F(AppendPassTest, DriverReportsEveryFailureAndNoCompletion) {
  // Two failures of different kinds in one run: a PATH that is not text, and a variable whose
  // write is refused. Neither may hide the other.
  platform.set("PATH", ValueType::Dword, "");
  platform.fail("write BISON_HAIRY", 5);
  RecordingConsole console;
  MemoryProcess process;
  EXPECT_EQ(runTandrivo({"tandrivo.exe", "C:\\ruk"}, platform, console, process), 1);
  EXPECT_TRUE(console.printed.empty());
  // The order counts: PATH's error, then BISON_HAIRY's, then the number written. That is one less
  // than kSetCount, because BISON_HAIRY failed and PATH, left unchanged, adds nothing.
  EXPECT_EQ(console.errors,
            (std::vector<std::string>{
                "Error: environment variable PATH is of type REG_DWORD, not text; left unchanged\n",
                "Error: cannot set environment variable BISON_HAIRY: system error 5\n",
                expected::writtenCount(expected::kSetCount - 1)}));
}

// Over generated lists: the entry is added once, at the end, unless one of
// the entries already is it; a second run changes nothing.
TEST_F(AppendPassTest, RunningTwiceEqualsRunningOnceAndKeepsEveryEntry) {
  // Only the second string is the entry itself. The others are near misses, empty entries and
  // ordinary ones, so many lists resemble a match without having one.
  const std::string pool[] = {
      "",      "C:\\ruk\\bin", "C:\\ruk\\bin\\", "C:\\RUK\\bin", "C:\\ruk\\bin2",
      "C:\\x", "%PATH%",       " C:\\ruk\\bin",  "C:\\ruk",      "\\bin"};
  // A fixed seed makes the same lists on each run with the same library. All rounds share one
  // generator, so a failing round comes up again only after those before it.
  const unsigned seed = 20261218;
  std::mt19937 random(seed);
  for (int round = 0; round < 500; ++round) {
    std::vector<std::string> entries;
    const int count = std::uniform_int_distribution<int>(0, 6)(random);
    entries.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      entries.push_back(
          pool[std::uniform_int_distribution<std::size_t>(0, std::size(pool) - 1)(random)]);
    }
    std::string before;
    // Empty entries survive the joining: two of them make ";", while a single one gives an empty
    // list, the same as none at all.
    for (std::size_t i = 0; i < entries.size(); ++i) before += (i > 0 ? ";" : "") + entries[i];
    // Looks among the entries before they were joined, so the expectation does not rest on the
    // splitting that is being tested.
    const bool present = std::find(entries.begin(), entries.end(), "C:\\ruk\\bin") != entries.end();
    // For two empty entries `before` is ";", and the result expected is ";;C:\ruk\bin".
    const std::string expected =
        present ? before : before + (before.empty() ? "" : ";") + "C:\\ruk\\bin";
    const std::string row =
        "seed " + std::to_string(seed) + ", round " + std::to_string(round) + ": \"" + before + '"';

    platform = MemoryPlatform();
    platform.set("PATH", ValueType::ExpandString, before);
    run();
    EXPECT_EQ(platform.get("PATH"), (Value{ValueType::ExpandString, expected})) << row;
    EXPECT_EQ(wrote("PATH"), !present) << row;
    // Forgets the first run's writes but keeps its stored values, so the second run starts from
    // the first one's result and wrote() speaks of the second alone.
    platform.writes.clear();
    run();
    EXPECT_EQ(platform.get("PATH"), (Value{ValueType::ExpandString, expected})) << row;
    EXPECT_FALSE(wrote("PATH")) << row;
  }
}

}  // namespace
}  // namespace tandrivo
