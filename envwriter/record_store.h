// Where records are kept: reading them all with their values as stored,
// writing and rewriting them value by value, numbering new ones, and folding
// the oldest into the start record.
#pragma once

#include <string>
#include <vector>

#include "envwriter/change.h"
#include "envwriter/record.h"
#include "platform/platform.h"

namespace tandrivo {

// A record as kept in the registry: what it says, and its values as stored.
struct KeptRecord {
  Record record;  // with only its number when it is not in the program's form
  std::vector<NamedValue> stored;
  bool inForm = true;     // it decodes as a record of the program's
  bool cutShort = false;  // cut short while first written: it says nothing yet
};

// Every kept record, oldest first (the start record first of all), with its
// values as stored. With `strict`
// a record that cannot be read or is not in the program's form is a failure
// and the result is empty; without it such a record is kept, not inForm, so
// that its number stays taken. A key Records that does not exist holds no
// records.
[[nodiscard]] std::vector<KeptRecord> readKeptRecords(EnvironmentKey& environment, bool strict,
                                                      std::vector<Failure>& failures);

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
// values it names, and the values no longer needed deleted after it.
[[nodiscard]] SystemError rewriteRecord(EnvironmentKey& environment, KeptRecord& kept,
                                        const Record& updated);

// Stores `record` (marked Pending::Run) under the next number, which it is
// given: one more than the highest of the counter and the kept records, the
// kept records renumbered from 1 when that leaves the range. Flushes the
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
