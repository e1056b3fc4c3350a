// The fixture of the undo's tests (undo_test.cpp, undo_plan_test.cpp, take_back_test.cpp,
// rehearsal_test.cpp, model/crash_test.cpp).
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "fixtures.h"

namespace tandrivo {

class UndoTest : public RunTest {
 public:
  using Values = MemoryPlatform::Values;
  using Stored = MemoryPlatform::Stored;
  using Action = Change::Action;
  // The tests' table rows drive a test through these.
  using RunTest::platform;
  using RunTest::run;
  using RunTest::undo;
  // Runs until the program dies at the nth `call` from now.
  void crashAt(const std::string& call, int nth, const std::function<void()>& work) {
    EXPECT_TRUE(dieAt(nth, work, [&](const std::string& made) { return made == call; })) << call;
  }
  std::vector<std::string> records() const {
    std::vector<std::string> names;
    for (const auto& key : platform.keys) {
      if (key.first.rfind("Records\\", 0) == 0) names.push_back(key.first);
    }
    return names;
  }
  bool hasRecords() const {
    return std::any_of(platform.keys.begin(), platform.keys.end(),
                       [](const auto& key) { return key.first.rfind("Records\\", 0) == 0; });
  }
};

}  // namespace tandrivo
