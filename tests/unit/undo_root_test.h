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
  Texts recordKeys() const { return recordNumbers(platform); }
  bool writesAnything() const {
    return std::any_of(platform.calls.begin(), platform.calls.end(), [](const std::string& call) {
      return call.rfind("write", 0) == 0 || call.rfind("create", 0) == 0 ||
             call.rfind("delete", 0) == 0 || call == "flush";
    });
  }
};

}  // namespace tandrivo
