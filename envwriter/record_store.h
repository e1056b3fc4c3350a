// Where records are kept: reading them all with their values as stored,
// writing and rewriting them value by value, numbering new ones, and folding
// the oldest into the start record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "envwriter/change.h"
#include "envwriter/record.h"
#include "platform/platform.h"

namespace tandrivo {

// A record as kept in the registry: what it says, and its values as stored.
struct KeptRecord {
  Record record;  // with only its number when it was cut short
  std::vector<NamedValue> stored;
  bool cutShort = false;  // cut short while first written: it says nothing yet
};

// Every kept record, oldest first (the start record first of all), with its
// values as stored. A record that cannot be read or is not in the form the
// program writes (a key of its own under it, a second start record beside
// the one a fold has not yet replaced) is a failure, and the result is
// empty. A key Records that does not exist holds no records.
[[nodiscard]] std::vector<KeptRecord> readKeptRecords(EnvironmentKey& environment,
                                                      std::vector<Failure>& failures);

// The number the next record is stored under: one more than the highest of
// the kept records (the start record's too, wherever it stands), and at
// least `counter`, what NextRecord holds. Past UINT32_MAX when the numbers
// are used up and the kept records are to be renumbered first.
[[nodiscard]] std::uint64_t nextNumber(const std::vector<KeptRecord>& kept,
                                       std::uint64_t counter = 0);

// What rewriteRecord and storeRecord give, having written nothing, for a
// record that would not read back as itself: a fault of the program's, never
// the system's (bit 29 marks an application's own error codes).
constexpr SystemError kRecordNotReadBack = 0x20000001;

// Every kept record, newest first (the start record last), as settleView
// leaves them. When the records cannot be read, or one is not in the form
// the program writes, `failures` says why and the result is empty.
[[nodiscard]] std::vector<Record> readAllRecords(EnvironmentKey& environment,
                                                 std::vector<Failure>& failures);

// What readKeptRecords gives as a run or an undo would leave it once it has
// put right what was cut short while first written or folded, for those that
// only read: records cut short go, and so do those a finished fold replaces.
void settleView(std::vector<KeptRecord>& kept);

// Rewrites a kept record to say `updated`, value by value, so that a rewrite
// cut short is never taken for a finished one: Pending first when `updated`
// has it, a list's checksum after its other numbers, Variables after the
// values it names, and the values no longer needed deleted after it. A
// record that would not read back as `updated` is not written:
// kRecordNotReadBack.
[[nodiscard]] SystemError rewriteRecord(EnvironmentKey& environment, KeptRecord& kept,
                                        const Record& updated);

// Stores `record` (marked Pending::Run) under nextNumber, which it is given,
// the kept records (all put right first) renumbered from 1 when that leaves
// the range; nothing is written when the record would not read back. Flushes the
// hive, then folds the oldest records of runs beyond kRecordsKept into the
// start record (see envwriter/record_format.h); one that cannot be folded stays, to be folded
// by a later run. On failure
// `failedKey` names the key that could not be written, and no record of the
// run is left.
[[nodiscard]] SystemError storeRecord(EnvironmentKey& environment, std::vector<KeptRecord>& kept,
                                      Record& record, std::string& failedKey);

// Once no record is kept: deletes the program's own values and keys, and its
// own key itself when nothing else is left in it.
void removeOwnKeysWhenUnused(EnvironmentKey& environment);

}  // namespace tandrivo
