// The fixture of the tests of --undo ROOT (undo_root_test.cpp,
// model/crash_test.cpp).
#pragma once

#include <algorithm>
#include <string>
#include <utility>

#include "fixtures.h"

namespace tandrivo {

class UndoRootTest : public ProgramTest {
 protected:
  Texts recordKeys() const {
    Texts names;
    for (const auto& [path, values] : platform.keys) {
      if (path.rfind("Records\\", 0) == 0) names.push_back(path.substr(8));
    }
    return names;
  }
  bool writesAnything() const {
    return std::any_of(platform.calls.begin(), platform.calls.end(), [](const std::string& call) {
      return call.rfind("write", 0) == 0 || call.rfind("create", 0) == 0 ||
             call.rfind("delete", 0) == 0 || call == "flush";
    });
  }
  // Runs the program until it dies at the nth call (of those starting with
  // `calls`).
  bool dieAt(int nth, Texts args, const std::string& calls = {}) {
    int made = 0;
    platform.onEveryCall = [&](const std::string& call) {
      if (call.rfind(calls, 0) == 0 && ++made == nth) throw Crash{};
    };
    bool died = false;
    try {
      run(std::move(args));
    } catch (const Crash&) {
      died = true;
      platform.unlockRuns();
    }
    platform.onEveryCall = {};
    return died;
  }
};

}  // namespace tandrivo
