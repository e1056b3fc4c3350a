// A scope is a row of data: a scope the program does not know, defined here
// by a row of its own, is run in and taken back with nothing but that row,
// and keeps to its own values and keys.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "envwriter/environment.h"
#include "envwriter/undo.h"
#include "platform/memory_platform.h"
#include "platform/scope.h"
#include "platform/text.h"

namespace tandrivo {
namespace {

constexpr ScopeKeys kScratchRow = [] {
  ScopeKeys row{};
  row.hive = Hive::CurrentUser;
  row.hiveName = "HKEY_SCRATCH";
  row.environment = "Scratch\\Environment";
  row.program = "Software\\Scratch";
  row.records = "Runs";
  row.lockName = "Local\\Scratch-";
  row.lockPerUser = true;
  row.environmentName = "scratch environment";
  row.undoCommand = "tandrivo --undo --scratch";
  row.machineWide = false;
  row.administered = false;
  row.refusesUntrustedTree = false;
  row.warnsOfSystemAccount = false;
  return row;
}();
const Scope kScratch{kScratchRow};

using Calls = std::vector<std::string>;

// The text of a value of the scratch scope, or "(not set)".
std::string scratchText(MemoryPlatform& platform, const std::string& name) {
  const MemoryPlatform::Values& values = platform.stateOf(kScratch).values;
  const auto found = values.find(name);
  if (found == values.end()) return "(not set)";
  return readStoredText(found->second.data).text;
}

TEST(ScopeTest, AScopeOfItsOwnKeepsToItsOwnValuesAndKeys) {
  MemoryPlatform platform;
  platform.set("PATH", ValueType::String, "D:\\user");
  platform.outside.setMachine("Path", "D:\\machine");
  const MemoryPlatform::Values user = platform.values();
  const auto machine = platform.outside.machineValues;

  const Update update = updateEnvironment("C:\\ruk", platform, Mode::Write, {}, kScratch);
  EXPECT_TRUE(update.failures.empty());
  EXPECT_EQ(scratchText(platform, "PATH"), "C:\\ruk\\bin");
  EXPECT_EQ(scratchText(platform, "RUKLIBDIR"), "C:\\ruk\\lib");
  EXPECT_EQ(platform.stateOf(kScratch).keys.count("Runs\\0000000001"), 1u);
  EXPECT_EQ(platform.values(), user);
  EXPECT_EQ(platform.outside.machineValues, machine);
  EXPECT_TRUE(platform.keys.empty());
  EXPECT_TRUE(platform.machineKeys.empty());
  // Its calls carry its hive's name, as the machine's do.
  ASSERT_GE(platform.calls.size(), 2u);
  EXPECT_EQ(Calls(platform.calls.begin(), platform.calls.begin() + 2),
            (Calls{"lock HKEY_SCRATCH", "open HKEY_SCRATCH"}));
  EXPECT_EQ(platform.calls[platform.calls.size() - 2], "flush HKEY_SCRATCH");
  EXPECT_EQ(platform.calls.back(), "unlock");

  const Undo undo = undoRun(std::nullopt, platform, Mode::Write, kScratch);
  EXPECT_TRUE(undo.failures.empty());
  EXPECT_TRUE(undo.removed);
  EXPECT_EQ(scratchText(platform, "PATH"), "(not set)");
  EXPECT_TRUE(platform.stateOf(kScratch).values.empty());
  EXPECT_TRUE(platform.stateOf(kScratch).keys.empty());
  EXPECT_EQ(platform.values(), user);
  EXPECT_EQ(platform.outside.machineValues, machine);
  EXPECT_TRUE(platform.keys.empty());
  EXPECT_TRUE(platform.machineKeys.empty());
}

}  // namespace
}  // namespace tandrivo
