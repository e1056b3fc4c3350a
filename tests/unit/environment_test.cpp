#include "envwriter/environment.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fixtures.h"
#include "platform/memory_platform.h"
#include "platform/text.h"

namespace tandrivo {
namespace {

using Value = MemoryPlatform::Value;
using Calls = std::vector<std::string>;

Value text(std::string s) {
  return {ValueType::String, std::move(s)};
}

// The run's tests, on the stand-in (the session's are in session_test.cpp).
using EnvironmentTest = RunTest;

// Every write a run makes on an empty environment, in order: the nine set
// variables, CPLUS_INCLUDE_PATH with its list entry too, then PATH.
TEST_F(EnvironmentTest, WritesEveryVariableOnceInOrder) {
  std::vector<std::pair<std::string, Value>> expected;
  for (const expected::Variable& variable : expected::kVariables) {
    expected.emplace_back(variable.name, text(variable.value));
  }
  EXPECT_TRUE(run().empty());
  EXPECT_EQ(platform.writes, expected);
}

// The lock is held from before the key is opened until after the flush.
TEST_F(EnvironmentTest, WorksUnderTheLockAndFlushesLast) {
  run();
  ASSERT_GE(platform.calls.size(), 4u);
  EXPECT_EQ(Calls(platform.calls.begin(), platform.calls.begin() + 4),
            (Calls{"lock", "open", "list Records", "read C_INCLUDE_PATH"}));
  EXPECT_EQ(Calls(platform.calls.end() - 2, platform.calls.end()), (Calls{"flush", "unlock"}));
  EXPECT_FALSE(platform.lockHeld());
}

// Only what changes is written: a second run writes nothing, not even a flush.
TEST_F(EnvironmentTest, WritesOnlyWhatChanges) {
  run();
  platform.writes.clear();
  platform.calls.clear();
  EXPECT_TRUE(run().empty());
  EXPECT_TRUE(platform.writes.empty());
  for (const std::string& call : platform.calls) {
    EXPECT_EQ(call.rfind("write", 0), std::string::npos) << call;
    EXPECT_NE(call, "flush");
  }
}

// Exactly its final value means as REG_SZ with its terminating zero.
TEST_F(EnvironmentTest, RewritesValuesThatOnlyLookTheSame) {
  run();
  platform.set("LIBRARY_PATH", ValueType::ExpandString, "C:\\ruk\\lib");
  platform.setData("RUKLIBDIR", ValueType::String, storedData("C:\\ruk\\lib").substr(0, 20));
  platform.writes.clear();
  EXPECT_TRUE(run().empty());
  EXPECT_EQ(platform.writes, (std::vector<std::pair<std::string, Value>>{
                                 {"LIBRARY_PATH", text("C:\\ruk\\lib")},
                                 {"RUKLIBDIR", text("C:\\ruk\\lib")},
                             }));
}

// A dry run reads what a run reads and writes nothing; what it plans is
// exactly what a run then writes.
TEST_F(EnvironmentTest, DryRunPredictsTheWritesOfARun) {
  platform.set("PATH", ValueType::ExpandString, "%USERPROFILE%\\bin");
  platform.set("RUKTMPDIR", ValueType::String, "C:\\ruk\\tmp");
  platform.set("LIBRARY_PATH", ValueType::Dword, std::string("\x01\0\0\0", 4));
  const MemoryPlatform::Values before = platform.values();
  const Update planned = updateEnvironment("C:\\ruk", platform, Mode::DryRun);
  EXPECT_TRUE(planned.failures.empty());
  EXPECT_TRUE(platform.writes.empty());
  EXPECT_EQ(platform.values(), before);
  EXPECT_EQ(platform.calls.back(), "unlock");
  EXPECT_EQ(std::count(platform.calls.begin(), platform.calls.end(), "flush"), 0);

  std::vector<std::pair<std::string, Value>> predicted;
  for (const Change& change : planned.changes) {
    if (changes(change)) predicted.push_back({change.variable, {change.type, change.after}});
  }
  EXPECT_EQ(predicted.size(), expected::kSetCount);  // not RUKTMPDIR, and PATH
  run();
  EXPECT_EQ(platform.writes, predicted);
}

TEST_F(EnvironmentTest, ReplacesExistingValuesOfAnyType) {
  platform.set("RUKTMPDIR", ValueType::ExpandString, "%TEMP%");
  platform.set("LIBRARY_PATH", ValueType::Dword, std::string("\x01\0\0\0", 4));
  platform.set("bison_simple", ValueType::Binary, "");
  run();
  EXPECT_EQ(platform.get("RUKTMPDIR"), text("C:\\ruk\\tmp"));
  EXPECT_EQ(platform.get("LIBRARY_PATH"), text("C:\\ruk\\lib"));
  EXPECT_EQ(platform.get("BISON_SIMPLE"), text("C:\\ruk\\share\\bison.simple"));
}

TEST_F(EnvironmentTest, KeepsTrailingBackslashAndRelativeRoots) {
  run("C:\\ruk\\");
  EXPECT_EQ(platform.get("C_INCLUDE_PATH"), text("C:\\ruk\\\\include"));
  run("ruk");
  EXPECT_EQ(platform.get("C_INCLUDE_PATH"), text("ruk\\include"));
}

TEST_F(EnvironmentTest, StoresLongRootsWhole) {
  const std::string root = "C:\\" + std::string(481, 'r');
  EXPECT_TRUE(run(root).empty());
  EXPECT_EQ(platform.get("BISON_SIMPLE"), text(root + "\\share\\bison.simple"));
}

TEST_F(EnvironmentTest, FailedWriteDoesNotStopThePass) {
  platform.fail("write LIBRARY_PATH", 5);
  platform.fail("write RUKTMPDIR", 1450);
  const std::vector<Failure> failures = run();
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].kind, Failure::Kind::WriteValue);
  EXPECT_EQ(failures[0].variable, "LIBRARY_PATH");
  EXPECT_EQ(failures[0].error, 5u);
  EXPECT_EQ(failures[1].variable, "RUKTMPDIR");
  EXPECT_EQ(platform.get("RUKLIBDIR"), text("C:\\ruk\\lib"));
  EXPECT_FALSE(platform.get("LIBRARY_PATH"));
  EXPECT_EQ(platform.get("PATH"), text("C:\\ruk\\bin"));
  EXPECT_EQ(platform.calls.back(), "unlock");
}

TEST_F(EnvironmentTest, FlushFailureIsReported) {
  platform.fail("flush", 1021, 2);  // the first one keeps the record
  const std::vector<Failure> failures = run();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].kind, Failure::Kind::Flush);
  EXPECT_FALSE(platform.lockHeld());
}

// The scope is passed through to the platform, and the failures name that
// scope's keys and hive.
TEST_F(EnvironmentTest, ScopeReachesThePlatformAndTheFailures) {
  // The machine's key is opened before the lock: a run that may not set it
  // is told so before it waits for anything.
  platform.fail("open HKEY_LOCAL_MACHINE", 5);
  Update update = updateEnvironment("C:\\ruk", platform, Mode::Write, {}, Scope::Machine);
  ASSERT_EQ(update.failures.size(), 1u);
  EXPECT_EQ(update.failures[0].kind, Failure::Kind::NeedsElevation);
  EXPECT_EQ(update.failures[0].key,
            "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment");
  EXPECT_EQ(platform.calls, (Calls{"open HKEY_LOCAL_MACHINE"}));
  platform = MemoryPlatform();
  platform.fail("open HKEY_LOCAL_MACHINE", kNotFound);
  update = updateEnvironment("C:\\ruk", platform, Mode::Write, {}, Scope::Machine);
  ASSERT_EQ(update.failures.size(), 1u);
  EXPECT_EQ(update.failures[0].kind, Failure::Kind::OpenKey);

  platform = MemoryPlatform();
  platform.fail("flush HKEY_LOCAL_MACHINE", 1021, 2);
  update = updateEnvironment("C:\\ruk", platform, Mode::Write, {}, Scope::Machine);
  ASSERT_EQ(update.failures.size(), 1u);
  EXPECT_EQ(update.failures[0].kind, Failure::Kind::Flush);
  EXPECT_EQ(update.failures[0].key, "HKEY_LOCAL_MACHINE");

  platform = MemoryPlatform();
  platform.fail("open", 5);
  update = updateEnvironment("C:\\ruk", platform);
  ASSERT_EQ(update.failures.size(), 1u);
  EXPECT_EQ(update.failures[0].key, "HKEY_CURRENT_USER\\Environment");
}

}  // namespace
}  // namespace tandrivo
