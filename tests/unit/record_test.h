// The fixture of the record's tests (record_test.cpp, record_format_test.cpp,
// record_store_test.cpp, model/crash_test.cpp).
#pragma once

#include <string>
#include <vector>

#include "envwriter/record_format.h"
#include "envwriter/record_keys.h"
#include "fixtures.h"

namespace tandrivo {

using Calls = std::vector<std::string>;

// Where the nth `call` was made; calls.size() when it was not.
inline std::size_t indexOf(const Calls& calls, const std::string& call, int nth = 1) {
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i] == call && --nth == 0) return i;
  }
  return calls.size();
}

class RecordTest : public RunTest {
 protected:
  Texts records() const { return recordNumbers(platform); }
  Record record(const std::string& number) const {
    const MemoryPlatform::Values& values = platform.keys.at("Records\\" + number);
    std::vector<NamedValue> named;
    for (const auto& [name, value] : values) named.push_back({name, value.type, value.data});
    DecodedRecord decoded = decodeRecord(number, named);
    EXPECT_EQ(decoded.problem, "");
    return decoded.record.value_or(Record{});
  }
};

}  // namespace tandrivo
