// The stand-in a dry run of an undo runs on.
#include "envwriter/undo.h"

#include <gtest/gtest.h>

#include "fixtures.h"
#include "platform/memory_platform.h"
#include "undo_test.h"

namespace tandrivo {
namespace {

// A dry run writes nothing, and says exactly what the real one then does.
TEST_F(UndoTest, DryRunPredictsTheUndo) {
  kStarts[2].fill(platform);
  run("C:\\a");
  run("C:\\b");
  platform.set("PATH", ValueType::ExpandString, "%USERPROFILE%\\tools;C:\\a\\bin;C:\\b\\bin;E:\\x");
  const auto values = platform.values();
  const auto keys = platform.keys;
  platform.calls.clear();
  const Undo planned = undo("C:\\a", Mode::DryRun);
  EXPECT_EQ(platform.values(), values);
  EXPECT_EQ(platform.keys, keys);
  // It reads, and opens the key for setting only to learn that the undo may.
  for (const std::string& call : platform.calls) {
    EXPECT_TRUE(call.rfind("read", 0) == 0 || call.rfind("list", 0) == 0 || call == "lock" ||
                call == "unlock" || call == "open for reading" || call == "open")
        << call;
  }
  const Undo done = undo("C:\\a");
  ASSERT_EQ(planned.changes.size(), done.changes.size());
  for (std::size_t i = 0; i < done.changes.size(); ++i) {
    EXPECT_EQ(planned.changes[i].action, done.changes[i].action) << planned.changes[i].variable;
    EXPECT_EQ(planned.changes[i].given, done.changes[i].given) << planned.changes[i].variable;
  }
  EXPECT_EQ(done.changes.back().action, Action::Restored);
  EXPECT_EQ(platform.get("PATH")->text, "%USERPROFILE%\\tools;C:\\b\\bin;E:\\x");
}

}  // namespace
}  // namespace tandrivo
