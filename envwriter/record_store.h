// Where records are kept: reading them all with their values as stored,
// numbering and storing new ones, and folding the oldest into the start
// record (envwriter/record_write.h rewrites one).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "envwriter/change.h"
#include "envwriter/record.h"
#include "envwriter/record_write.h"
#include "platform/platform.h"

namespace tandrivo {

// Every kept record, oldest first (the start record first of all), with its
// values as stored. A record that cannot be read or is not in the form the
// program writes (a key of its own under it, a second start record) is a
// failure, and the result is empty. A key Records that does not exist holds
// no records.
[[nodiscard]] std::vector<KeptRecord> readKeptRecords(EnvironmentKey& environment,
                                                      std::vector<Failure>& failures);

// The number the next record is stored under: one more than the highest of
// the kept records (the start record's too, wherever it stands), and at
// least `counter`, what NextRecord holds.
[[nodiscard]] std::uint64_t nextNumber(const std::vector<KeptRecord>& kept,
                                       std::uint64_t counter = 0);

// What storeRecord gives, having written nothing, when the next record's
// number would pass kMostRecordNumber.
constexpr SystemError kRecordNumbersUsedUp = 0x20000002;

// Every kept record, newest first (the start record last), as the next run
// or undo leaves them once it has put right what was cut short: records cut
// short go, and a fold due or cut short is done, in memory. When the records
// cannot be read, or one is not in the form the program writes, `failures`
// says why and the result is empty.
[[nodiscard]] std::vector<Record> readAllRecords(EnvironmentKey& environment,
                                                 std::vector<Failure>& failures);

// The same of records already read, `kept` as readKeptRecords gives them;
// `environment` gives the values that a fold compares with.
[[nodiscard]] std::vector<Record> recordsAsLeft(std::vector<KeptRecord> kept,
                                                EnvironmentKey& environment);

// Whether the oldest record of a run is to be folded into the start record:
// it is not marked, and more than kRecordsKept are kept or the start record
// names it as the run it folds in (a fold cut short).
[[nodiscard]] bool foldDue(const std::vector<KeptRecord>& kept);

// Folds the oldest record of a run into the start record (made under the
// next number when there is none): writes the run's values into it, flushes,
// then deletes the run's key. Cut short or failed anywhere, the records
// still say what was done, and folding again finishes it; false when it
// failed, with the failure that says why.
[[nodiscard]] bool foldOldest(EnvironmentKey& environment, std::vector<KeptRecord>& kept,
                              std::vector<Failure>& failures);

// Stores `record` (marked Pending::Run) under nextNumber, which it is given;
// nothing is written when the record would not read back, or when its number
// (or that of the start record its fold makes) would pass
// kMostRecordNumber: kRecordNumbersUsedUp. Flushes the hive, then folds the
// oldest records of runs beyond kRecordsKept into the start record; one that
// cannot be folded stays, to be folded by the next run or undo. On failure
// `failedKey` names the key that could not be written, and no record of the
// run is left.
[[nodiscard]] SystemError storeRecord(EnvironmentKey& environment, std::vector<KeptRecord>& kept,
                                      Record& record, std::string& failedKey);

// Once no record is kept: deletes the program's own values and keys, and its
// own key itself when nothing else is left in it.
void removeOwnKeysWhenUnused(EnvironmentKey& environment);

}  // namespace tandrivo
