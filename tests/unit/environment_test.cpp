#include "envwriter/environment.h"

#include <gtest/gtest.h>

#include "platform/memory_platform.h"

namespace tandrivo {
namespace {

using Value = MemoryPlatform::Value;

class SetPassTest : public ::testing::Test {
 protected:
  MemoryPlatform platform;

  static Value text(std::string s) { return {ValueType::String, std::move(s)}; }
  static std::vector<std::string> setCalls() {
    std::vector<std::string> calls = {"open"};
    for (const TableEntry* entry = kSetTable; entry->name != nullptr; ++entry) {
      calls.push_back(std::string("write ") + entry->name);
    }
    return calls;
  }
};

TEST_F(SetPassTest, WritesEveryVariableAsText) {
  EXPECT_TRUE(updateEnvironment("C:\\ruk", platform).empty());
  const std::pair<const char*, const char*> expected[] = {
      {"C_INCLUDE_PATH", "C:\\ruk\\include"},
      {"LIBRARY_PATH", "C:\\ruk\\lib"},
      {"GCC_EXEC_PREFIX", "C:\\ruk\\lib\\gcc-lib\\"},
      {"BISON_SIMPLE", "C:\\ruk\\share\\bison.simple"},
      {"BISON_HAIRY", "C:\\ruk\\share\\bison.hairy"},
      {"RUKLIBDIR", "C:\\ruk\\lib"},
      {"RUKINCLUDEDIR", "C:\\ruk\\include"},
      {"RUKTMPDIR", "C:\\ruk\\tmp"},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(platform.get(name), text(value)) << name;
}

TEST_F(SetPassTest, WritesInTableOrderAndFlushesLast) {
  updateEnvironment("C:\\ruk", platform);
  const std::vector<std::string> head = setCalls();
  ASSERT_GE(platform.calls.size(), head.size() + 1);
  EXPECT_EQ(std::vector<std::string>(platform.calls.begin(), platform.calls.begin() + head.size()),
            head);
  EXPECT_EQ(platform.calls.back(), "flush");
  EXPECT_EQ(platform.writes.front().first, "C_INCLUDE_PATH");
}

TEST_F(SetPassTest, ReplacesExistingValuesOfAnyType) {
  platform.set("RUKTMPDIR", ValueType::ExpandString, "%TEMP%");
  platform.set("LIBRARY_PATH", ValueType::Dword, "");
  platform.set("bison_simple", ValueType::Binary, "");
  updateEnvironment("C:\\ruk", platform);
  EXPECT_EQ(platform.get("RUKTMPDIR"), text("C:\\ruk\\tmp"));
  EXPECT_EQ(platform.get("LIBRARY_PATH"), text("C:\\ruk\\lib"));
  EXPECT_EQ(platform.get("BISON_SIMPLE"), text("C:\\ruk\\share\\bison.simple"));
}

TEST_F(SetPassTest, KeepsTrailingBackslashAndRelativeRoots) {
  updateEnvironment("C:\\ruk\\", platform);
  EXPECT_EQ(platform.get("C_INCLUDE_PATH"), text("C:\\ruk\\\\include"));
  updateEnvironment("ruk", platform);
  EXPECT_EQ(platform.get("C_INCLUDE_PATH"), text("ruk\\include"));
}

TEST_F(SetPassTest, StoresLongRootsWhole) {
  const std::string root = "C:\\" + std::string(kMaxRootLength - 3, 'r');
  EXPECT_TRUE(updateEnvironment(root, platform).empty());
  EXPECT_EQ(platform.get("BISON_SIMPLE"), text(root + "\\share\\bison.simple"));
}

TEST_F(SetPassTest, OpenFailureWritesNothing) {
  platform.fail("open", 5);
  const std::vector<Failure> failures = updateEnvironment("C:\\ruk", platform);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].kind, Failure::Kind::OpenKey);
  EXPECT_EQ(failures[0].error, 5u);
  EXPECT_EQ(platform.calls, std::vector<std::string>{"open"});
}

TEST_F(SetPassTest, FailedWriteDoesNotStopThePass) {
  platform.fail("write LIBRARY_PATH", 5);
  platform.fail("write RUKTMPDIR", 1450);
  const std::vector<Failure> failures = updateEnvironment("C:\\ruk", platform);
  ASSERT_GE(failures.size(), 2u);
  EXPECT_EQ(failures[0].kind, Failure::Kind::WriteValue);
  EXPECT_EQ(failures[0].variable, "LIBRARY_PATH");
  EXPECT_EQ(failures[0].error, 5u);
  EXPECT_EQ(failures[1].variable, "RUKTMPDIR");
  EXPECT_EQ(platform.get("RUKLIBDIR"), text("C:\\ruk\\lib"));
  EXPECT_FALSE(platform.get("LIBRARY_PATH"));
  EXPECT_EQ(platform.calls.back(), "flush");
}

TEST_F(SetPassTest, FlushFailureIsReported) {
  platform.fail("flush", 1021);
  const std::vector<Failure> failures = updateEnvironment("C:\\ruk", platform);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].kind, Failure::Kind::Flush);
}

}  // namespace
}  // namespace tandrivo
