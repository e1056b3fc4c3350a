// The fixture of the put-right tests (put_right_test.cpp, model/crash_test.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "envwriter/record.h"
#include "fixtures.h"

namespace tandrivo {

class PutRightTest : public ProgramTest {
 protected:
  // Runs the program until it dies at the nth call that starts with `calls`.
  void dieAt(int nth, Texts args, const std::string& calls) {
    int made = 0;
    platform.onEveryCall = [&](const std::string& call) {
      if (call.rfind(calls, 0) == 0 && ++made == nth) throw Crash{};
    };
    try {
      run(std::move(args));
      ADD_FAILURE() << "did not die at " << calls << " " << nth;
    } catch (const Crash&) {
      platform.unlockRuns();
    }
    platform.onEveryCall = {};
  }
  void store(std::uint32_t number, const Record& record) {
    platform.keys[""];
    platform.keys["Records"];
    Record numbered = record;
    numbered.number = number;
    for (const NamedValue& value : encodeRecord(numbered)) {
      platform.keys[recordKey(Scope::User, number)][value.name] = {value.type, value.data};
    }
  }
};

}  // namespace tandrivo
