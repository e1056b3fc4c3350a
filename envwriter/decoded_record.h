// What decoding a record gives (decodeRecord, envwriter/record_format.h).
#pragma once

#include <optional>
#include <string>

#include "envwriter/record.h"

namespace tandrivo {

// A record as read back, or why it is not one this program wrote: nothing in
// it is guessed at. One marked Pending may also hold values of managed
// variables that Variables no longer names, left by a rewrite cut short.
struct DecodedRecord {
  std::optional<Record> record;
  std::string problem;  // "is ...", completing "The record KEY ..."
  // Cut short while first written: no values, a run's Pending 1 without
  // Variables, or a start record's Format and Start alone.
  bool cutShort = false;
  bool newer = false;  // of a format newer than kRecordFormat
  bool older = false;  // of an earlier format, which this program does not read
};

}  // namespace tandrivo
