// Rewriting one kept record in the registry, value by value, so that a
// rewrite cut short is never taken for a finished one.
#pragma once

#include <vector>

#include "envwriter/record.h"
#include "platform/platform.h"

namespace tandrivo {

// A record as kept in the registry: what it says, and its values as stored.
struct KeptRecord {
  Record record;  // with only its number when it was cut short
  std::vector<NamedValue> stored;
  bool cutShort = false;  // cut short while first written: it says nothing yet
};

// What rewriteRecord and storeRecord give, having written nothing, for a
// record that would not read back as itself: a fault of the program's, never
// the system's (bit 29 marks an application's own error codes).
constexpr SystemError kRecordNotReadBack = 0x20000001;
// Whether `record`, once encoded, reads back as itself, whatever its number:
// the program never writes a record it would refuse.
[[nodiscard]] bool readsBack(Record record);

// Rewrites a kept record to say `updated`, value by value, so that a rewrite
// cut short is never taken for a finished one. A run's record: Pending first
// when `updated` has it, a list's checksum after its other numbers, Variables
// after the values it names, and the values no longer needed deleted after
// it. The start record: each value written whole, so that a rewrite cut
// short and done again gives the same (see envwriter/record_format.h). A
// record that would not read back as `updated` is not written:
// kRecordNotReadBack.
[[nodiscard]] SystemError rewriteRecord(EnvironmentKey& environment, KeptRecord& kept,
                                        const Record& updated);

}  // namespace tandrivo
