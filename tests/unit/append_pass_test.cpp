#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "envwriter/append_pass.h"
#include "frontend/driver.h"
#include "platform/memory_platform.h"
#include "platform/memory_process.h"
#include "platform/text.h"
#include "recording_console.h"

namespace tandrivo {
namespace {

using Value = MemoryPlatform::Value;

std::vector<std::string> split(const std::string& list) {
  std::vector<std::string> entries;
  for (std::size_t start = 0;;) {
    const std::size_t end = list.find(';', start);
    entries.push_back(list.substr(start, end - start));
    if (end == std::string::npos) return entries;
    start = end + 1;
  }
}

TEST(EntryListTest, FindsWholeEntriesOnly) {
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

const Value kFullCplusIncludePath = {ValueType::String, "C:\\ruk\\include\\g++;C:\\ruk\\include"};

class AppendPassTest : public ::testing::Test {
 protected:
  MemoryPlatform platform;

  std::vector<Failure> run() { return updateEnvironment("C:\\ruk", platform).failures; }
  bool wrote(const std::string& name) const {
    for (const auto& write : platform.writes) {
      if (write.first == name) return true;
    }
    return false;
  }
};

TEST_F(AppendPassTest, ExtendsPathUnlessTheDirectoryIsAnEntry) {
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
    EXPECT_EQ(wrote("PATH"), c.after.has_value()) << row;
    const std::string expected = c.after ? *c.after : *c.before;
    EXPECT_EQ(platform.get("PATH"), (Value{ValueType::String, expected})) << row;
  }
}

TEST_F(AppendPassTest, CplusIncludePathGainsTheIncludeDirectory) {
  platform.set("CPLUS_INCLUDE_PATH", ValueType::ExpandString, "%MY%\\include");
  EXPECT_TRUE(run().empty());
  EXPECT_EQ(platform.get("CPLUS_INCLUDE_PATH"),
            (Value{ValueType::String, "C:\\ruk\\include\\g++;C:\\ruk\\include"}));
}

TEST_F(AppendPassTest, WritesBackTheTypeThatWasRead) {
  platform.set("Path", ValueType::ExpandString, "%USERPROFILE%\\bin;C:\\x");
  EXPECT_TRUE(run().empty());
  EXPECT_EQ(platform.get("PATH"),
            (Value{ValueType::ExpandString, "%USERPROFILE%\\bin;C:\\x;C:\\ruk\\bin"}));
  EXPECT_EQ(platform.values().find("PATH")->first, "Path") << "the name's spelling changed";
}

TEST_F(AppendPassTest, KeepsLongValuesWhole) {
  for (const std::size_t length : {499u, 500u, 501u, 5000u, 30000u}) {
    platform = MemoryPlatform();
    std::string path;
    while (path.size() < length) path += "C:\\dir" + std::to_string(path.size()) + ";";
    path.resize(length, 'x');
    platform.set("PATH", ValueType::String, path);
    EXPECT_TRUE(run().empty()) << length;
    EXPECT_EQ(platform.get("PATH")->text, path + ";C:\\ruk\\bin") << length;
  }
}

TEST_F(AppendPassTest, LeavesValuesThatAreNotTextAndSaysSo) {
  for (const ValueType type : {ValueType::None, ValueType::Binary, ValueType::Dword,
                               ValueType::MultiString, ValueType::Qword}) {
    platform = MemoryPlatform();
    platform.set("PATH", type, "");
    const std::vector<Failure> failures = run();
    ASSERT_EQ(failures.size(), 1u) << typeName(type);
    EXPECT_EQ(failures[0].kind, Failure::Kind::NotText);
    EXPECT_EQ(failures[0].variable, "PATH");
    EXPECT_EQ(failures[0].type, type);
    EXPECT_FALSE(wrote("PATH")) << typeName(type);
    EXPECT_EQ(platform.get("CPLUS_INCLUDE_PATH"), kFullCplusIncludePath) << "the pass stopped";
  }
}

TEST_F(AppendPassTest, FailedReadIsNeverTakenForEmpty) {
  platform.set("PATH", ValueType::String, "C:\\x");
  platform.fail("read PATH", 5);
  const std::vector<Failure> failures = run();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].kind, Failure::Kind::ReadValue);
  EXPECT_EQ(failures[0].error, 5u);
  EXPECT_FALSE(wrote("PATH"));
  EXPECT_EQ(platform.get("PATH")->text, "C:\\x");
  EXPECT_EQ(platform.get("CPLUS_INCLUDE_PATH"), kFullCplusIncludePath) << "the pass stopped";
}

TEST_F(AppendPassTest, FailedWriteDoesNotStopThePass) {
  platform.fail("write PATH", 5);
  const std::vector<Failure> failures = run();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].kind, Failure::Kind::WriteValue);
  EXPECT_EQ(failures[0].variable, "PATH");
  EXPECT_EQ(platform.get("CPLUS_INCLUDE_PATH"), kFullCplusIncludePath) << "the pass stopped";
}

// Each list is read again right before it is written, to catch another
// program's change in between.
TEST_F(AppendPassTest, CallsInOrder) {
  run();
  const std::vector<std::string> tail = {"write RUKTMPDIR", "read PATH",
                                         "write PATH",      "delete-key-value Records\\0000000001",
                                         "flush",           "unlock"};
  ASSERT_GE(platform.calls.size(), tail.size());
  EXPECT_EQ(std::vector<std::string>(platform.calls.end() - 6, platform.calls.end()), tail);
}

// Another program, which shares no lock with this one, changes PATH between
// the read and the write: its change is kept, and the entry is still added.
TEST_F(AppendPassTest, KeepsAnotherProgramsChangeMadeMeanwhile) {
  platform.set("PATH", ValueType::String, "C:\\x");
  platform.onCall("read PATH", [this](int count) {
    if (count == 2) platform.set("PATH", ValueType::ExpandString, "C:\\x;%APPDATA%\\other");
  });
  EXPECT_TRUE(run().empty());
  EXPECT_EQ(platform.get("PATH"),
            (Value{ValueType::ExpandString, "C:\\x;%APPDATA%\\other;C:\\ruk\\bin"}));
}

TEST_F(AppendPassTest, GivesUpOnAListThatKeepsChanging) {
  platform.set("PATH", ValueType::String, "C:\\x");
  platform.onCall("read PATH", [this](int count) {
    platform.set("PATH", ValueType::String, "C:\\x;C:\\other" + std::to_string(count));
  });
  const std::vector<Failure> failures = run();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].kind, Failure::Kind::KeptChanging);
  EXPECT_EQ(failures[0].variable, "PATH");
  EXPECT_FALSE(wrote("PATH"));
  EXPECT_EQ(platform.get("CPLUS_INCLUDE_PATH"), kFullCplusIncludePath) << "the pass stopped";
}

// The text ends at the first zero character, but what is stored after it is
// the user's too: a list whose rewrite would lose data is left as it is.
TEST_F(AppendPassTest, LeavesListsHoldingMoreThanTheirText) {
  const std::string zero(2, '\0');
  const struct {
    const char* what;
    std::string data;
    std::optional<Failure::Kind> failure;  // nullopt: extended as usual
    const char* after;
  } cases[] = {
      {"a second string", storedData("C:\\a") + storedData("C:\\b"), Failure::Kind::DataPastText,
       nullptr},
      {"junk after the zero", storedData("C:\\a") + std::string("j\0", 2),
       Failure::Kind::DataPastText, nullptr},
      {"odd size", storedData("C:\\a").substr(0, 8) + "x", Failure::Kind::OddSize, nullptr},
      {"odd size after the zero", storedData("C:\\a") + "x", Failure::Kind::OddSize, nullptr},
      {"no terminator", storedData("C:\\a").substr(0, 8), std::nullopt, "C:\\a;C:\\ruk\\bin"},
      {"one terminator", storedData("C:\\a"), std::nullopt, "C:\\a;C:\\ruk\\bin"},
      {"several zeros", storedData("C:\\a") + zero + zero, std::nullopt, "C:\\a;C:\\ruk\\bin"},
  };
  for (const auto& c : cases) {
    platform = MemoryPlatform();
    platform.setData("PATH", ValueType::String, c.data);
    const std::vector<Failure> failures = run();
    if (c.failure) {
      ASSERT_EQ(failures.size(), 1u) << c.what;
      EXPECT_EQ(failures[0].kind, *c.failure) << c.what;
      EXPECT_EQ(failures[0].variable, "PATH") << c.what;
      EXPECT_EQ(platform.stored("PATH"), (MemoryPlatform::Stored{ValueType::String, c.data}))
          << c.what;
      EXPECT_EQ(platform.get("CPLUS_INCLUDE_PATH"), kFullCplusIncludePath) << c.what;
    } else {
      EXPECT_TRUE(failures.empty()) << c.what;
      EXPECT_EQ(platform.get("PATH"), (Value{ValueType::String, c.after})) << c.what;
    }
  }
}

TEST_F(AppendPassTest, DriverReportsEveryFailureAndNoCompletion) {
  platform.set("PATH", ValueType::Dword, "");
  platform.fail("write BISON_HAIRY", 5);
  RecordingConsole console;
  MemoryProcess process;
  EXPECT_EQ(runTandrivo({"tandrivo.exe", "C:\\ruk"}, platform, console, process), 1);
  EXPECT_TRUE(console.printed.empty());
  EXPECT_EQ(console.errors,
            (std::vector<std::string>{
                "Error: environment variable PATH is of type REG_DWORD, not text; left unchanged\n",
                "Error: cannot set environment variable BISON_HAIRY: system error 5\n",
                "8 variables were written; tandrivo --undo takes them back.\n"}));
}

// Over generated lists: a second run changes nothing, and no entry that was
// there is lost, changed or moved.
TEST_F(AppendPassTest, RunningTwiceEqualsRunningOnceAndKeepsEveryEntry) {
  const std::string pool[] = {
      "",      "C:\\ruk\\bin", "C:\\ruk\\bin\\", "C:\\RUK\\bin", "C:\\ruk\\bin2",
      "C:\\x", "%PATH%",       " C:\\ruk\\bin",  "C:\\ruk",      "\\bin"};
  std::mt19937 random(20261218);
  for (int round = 0; round < 500; ++round) {
    std::string before;
    const int count = std::uniform_int_distribution<int>(0, 6)(random);
    for (int i = 0; i < count; ++i) {
      if (i > 0) before += ';';
      before += pool[std::uniform_int_distribution<std::size_t>(0, std::size(pool) - 1)(random)];
    }
    platform = MemoryPlatform();
    platform.set("PATH", ValueType::ExpandString, before);
    run();
    const Value once = *platform.get("PATH");
    platform.writes.clear();
    run();
    EXPECT_EQ(*platform.get("PATH"), once) << '"' << before << '"';
    EXPECT_FALSE(wrote("PATH")) << '"' << before << '"';

    const std::vector<std::string> entries = split(once.text);
    ASSERT_TRUE(containsEntry(once.text, "C:\\ruk\\bin")) << '"' << before << '"';
    if (once.text != before) {
      const std::vector<std::string> kept =
          before.empty() ? std::vector<std::string>{} : split(before);
      ASSERT_EQ(entries.size(), kept.size() + 1) << '"' << before << '"';
      EXPECT_TRUE(std::equal(kept.begin(), kept.end(), entries.begin())) << '"' << before << '"';
      EXPECT_EQ(entries.back(), "C:\\ruk\\bin");
    }
  }
}

}  // namespace
}  // namespace tandrivo
