// The fixture of the put-right tests (put_right_test.cpp, model/crash_test.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "envwriter/record_format.h"
#include "envwriter/record_keys.h"
#include "fixtures.h"

namespace tandrivo {

class PutRightTest : public ProgramTest {
 protected:
  // Puts the record's encoded values straight into the user scope's keys, so that no run has to
  // write them first. `number` replaces the record's own, so the key's name and the record agree.
  void store(std::uint64_t number, const Record& record) {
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
