#include "envwriter/record_store.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "envwriter/record_fields.h"
#include "envwriter/record_format.h"
#include "envwriter/record_keys.h"
#include "envwriter/session.h"
#include "envwriter/value_data.h"

namespace tandrivo {
namespace {

constexpr std::string_view kNextRecord = "NextRecord";

// NextRecord once `taken` is: the number after it.
SystemError writeCounter(EnvironmentKey& environment, std::uint64_t taken) {
  return environment.ownKeys().writeOwnValue(
      "", {std::string(kNextRecord), ValueType::Qword, numberData(taken + 1, 8)});
}

// What NextRecord says, or 0 when it is missing or not a REG_QWORD of 8
// bytes: a counter that is not the program's counts for nothing.
SystemError readCounter(EnvironmentKey& environment, std::uint64_t& counter) {
  std::vector<NamedValue> own;
  counter = 0;
  const SystemError error = environment.ownKeys().readKey("", own);
  if (error != kSuccess && error != kNotFound) return error;
  for (const NamedValue& value : own) {
    if (!sameName(value.name, kNextRecord)) continue;
    if (const auto read = numberOf(value, ValueType::Qword, 8)) counter = *read;
  }
  return kSuccess;
}

// One kept record, read and decoded: false, with the failure that says why,
// when it cannot be read or is not in the form the program writes.
bool readRecord(EnvironmentKey& environment, std::uint64_t number, KeptRecord& record,
                std::vector<Failure>& failures) {
  OwnKeys& own = environment.ownKeys();
  const std::string path = recordKey(environment.scope(), number);
  record.record.number = number;
  bool hasSubkeys = false;
  std::vector<std::string> subkeys;
  SystemError error = own.readLeafKey(path, record.stored, hasSubkeys);
  if (error == kSuccess && hasSubkeys) error = own.listKeys(path, subkeys);
  if (error != kSuccess) {
    failures.push_back(Failure::readRecords(ownKeyName(environment, path), error));
    return false;
  }
  const std::string key = ownKeyName(environment, path);
  // A key with a key of its own can never be deleted, so never taken back.
  if (!subkeys.empty()) {
    failures.push_back(Failure::badRecord(
        key, "holds key " + subkeys.front() + ", which no record of Tandrivo has"));
    return false;
  }
  DecodedRecord decoded = decodeRecord(recordName(number), record.stored);
  if (decoded.record) {
    record.record = std::move(*decoded.record);
  } else if (decoded.cutShort) {
    record.cutShort = true;
  } else if (decoded.newer || decoded.older) {
    failures.push_back(decoded.newer ? Failure::newerRecord(key) : Failure::olderRecord(key));
    return false;
  } else {
    failures.push_back(Failure::badRecord(key, decoded.problem));
    return false;
  }
  return true;
}

}  // namespace

std::vector<KeptRecord> readKeptRecords(EnvironmentKey& environment,
                                        std::vector<Failure>& failures) {
  const std::string records = recordsKey(environment.scope());
  std::vector<std::string> keys;
  const SystemError error = environment.ownKeys().listKeys(records, keys);
  if (error == kNotFound) return {};
  if (error != kSuccess) {
    failures.push_back(Failure::readRecords(ownKeyName(environment, records), error));
    return {};
  }
  const auto bad = [&](const std::string& path, const std::string& problem) {
    failures.push_back(Failure::badRecord(ownKeyName(environment, path), problem));
    return std::vector<KeptRecord>();
  };
  std::vector<std::uint64_t> numbers;
  for (const std::string& key : keys) {
    const std::optional<std::uint64_t> number = recordNumber(key);
    if (!number)
      return bad(std::string(records).append("\\").append(key), "is not named by a record number");
    numbers.push_back(*number);
  }
  std::sort(numbers.begin(), numbers.end());
  std::vector<KeptRecord> kept(numbers.size());
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (!readRecord(environment, numbers[i], kept[i], failures)) return {};
  }
  // The start record is the oldest, whatever its number; there is one.
  std::stable_partition(kept.begin(), kept.end(),
                        [](const KeptRecord& record) { return record.record.start; });
  if (kept.size() > 1 && kept[0].record.start && kept[1].record.start) {
    return bad(recordKey(environment.scope(), kept[1].record.number),
               "is a second start record, beside " + recordName(kept[0].record.number));
  }
  return kept;
}

std::uint64_t nextNumber(const std::vector<KeptRecord>& kept, std::uint64_t counter) {
  std::uint64_t next = std::max<std::uint64_t>(counter, 1);
  for (const KeptRecord& record : kept) next = std::max(next, record.record.number + 1);
  return next;
}

bool foldDue(const std::vector<KeptRecord>& kept) {
  const bool hasStart = !kept.empty() && kept.front().record.start;
  const std::size_t runs = kept.size() - (hasStart ? 1 : 0);
  if (runs == 0) return false;
  const KeptRecord& oldest = kept[hasStart ? 1 : 0];
  if (oldest.cutShort || oldest.record.pending != Record::Pending::None) return false;
  // A fold cut short: the start record names the run already.
  return runs > kRecordsKept ||
         (hasStart && kept.front().record.foldedLast == oldest.record.number);
}

std::vector<Record> readAllRecords(EnvironmentKey& environment, std::vector<Failure>& failures) {
  return recordsAsLeft(readKeptRecords(environment, failures), environment);
}

std::vector<Record> recordsAsLeft(std::vector<KeptRecord> kept, EnvironmentKey& environment) {
  kept.erase(std::remove_if(kept.begin(), kept.end(),
                            [](const KeptRecord& record) { return record.cutShort; }),
             kept.end());
  // As the next run or undo leaves them: a fold due, or cut short, done.
  while (foldDue(kept)) {
    const bool hasStart = kept.front().record.start;
    Record merged =
        foldRecord(hasStart ? kept.front().record : Record{}, kept[hasStart ? 1 : 0].record,
                   [&](const std::string& name) { return environment.readValue(name); });
    merged.number = hasStart ? kept.front().record.number : nextNumber(kept);
    kept.erase(kept.begin(), kept.begin() + (hasStart ? 2 : 1));
    if (!merged.variables.empty() || !merged.lists.empty()) {
      kept.insert(kept.begin(), KeptRecord{std::move(merged), {}});
    }
  }
  std::vector<Record> records;
  records.reserve(kept.size());
  for (KeptRecord& record : kept) records.push_back(std::move(record.record));
  std::reverse(records.begin(), records.end());
  return records;
}

bool foldOldest(EnvironmentKey& environment, std::vector<KeptRecord>& kept,
                std::vector<Failure>& failures) {
  const bool hasStart = kept.front().record.start;
  const std::size_t oldest = hasStart ? 1 : 0;
  KeptRecord start = hasStart ? kept.front() : KeptRecord{};
  const auto failed = [&](Failure failure) {
    failures.push_back(std::move(failure));
    return false;
  };
  SystemError error = kSuccess;
  if (!hasStart) {
    std::uint64_t counter = 0;
    error = readCounter(environment, counter);
    start.record.number = nextNumber(kept, counter);
    if (error == kSuccess && start.record.number > kMostRecordNumber) error = kRecordNumbersUsedUp;
    if (error == kSuccess) error = writeCounter(environment, start.record.number);
    if (error) return failed(Failure::storeRecord(ownKeyName(environment), error));
  }
  const Record& run = kept[oldest].record;
  Record merged = foldRecord(start.record, run,
                             [&](const std::string& name) { return environment.readValue(name); });
  merged.number = start.record.number;
  // With nothing left to give back, no start record is kept.
  const bool empty = merged.variables.empty() && merged.lists.empty();
  if (empty && hasStart) {
    error = environment.ownKeys().deleteKey(recordKey(environment.scope(), merged.number));
  } else if (!empty) {
    error = rewriteRecord(environment, start, merged);
  }
  const std::string key = recordKey(environment.scope(), merged.number);
  if (error != kSuccess && error != kNotFound) {
    return failed(Failure::amendRecord(ownKeyName(environment, key), error));
  }
  if ((error = environment.flushHive())) return failed(flushFailure(environment, error));
  // Only now that the start record says it all is the run's record deleted.
  const std::string runKey = recordKey(environment.scope(), run.number);
  error = environment.ownKeys().deleteKey(runKey);
  if (error != kSuccess && error != kNotFound) {
    return failed(Failure::removeRecord(ownKeyName(environment, runKey), error));
  }
  kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(oldest));
  if (hasStart) kept.erase(kept.begin());
  if (!empty) kept.insert(kept.begin(), std::move(start));
  return true;
}

SystemError storeRecord(EnvironmentKey& environment, std::vector<KeptRecord>& kept, Record& record,
                        std::string& failedKey) {
  std::uint64_t counter = 0;
  SystemError error = readCounter(environment, counter);
  if (error != kSuccess) {
    failedKey = ownKeyName(environment);
    return error;
  }
  record.number = nextNumber(kept, counter);
  record.pending = Record::Pending::Run;
  const std::string key = recordKey(environment.scope(), record.number);
  // Numbers for the run's record, and for the start record its fold makes.
  const bool makesStart =
      (kept.empty() || !kept.front().record.start) && kept.size() >= kRecordsKept;
  if (record.number > kMostRecordNumber - (makesStart ? 1 : 0)) {
    failedKey = ownKeyName(environment);
    return kRecordNumbersUsedUp;
  }
  // Before anything is written.
  if (!readsBack(record)) {
    failedKey = ownKeyName(environment, key);
    return kRecordNotReadBack;
  }
  if ((error = writeCounter(environment, record.number))) {
    failedKey = ownKeyName(environment);
    return error;
  }
  KeptRecord stored;
  error = rewriteRecord(environment, stored, record);
  if (error == kSuccess) error = environment.flushHive();
  if (error != kSuccess) {
    static_cast<void>(environment.ownKeys().deleteKey(key));  // a key left is read as cut short
    failedKey = ownKeyName(environment, key);
    return error;
  }
  // Only now that the new one is safe on disk is the oldest folded in; one
  // that fails is folded again by the next run or undo.
  kept.push_back(std::move(stored));
  std::vector<Failure> unfolded;
  while (foldDue(kept) && foldOldest(environment, kept, unfolded)) {
  }
  return kSuccess;
}

void removeOwnKeysWhenUnused(EnvironmentKey& environment) {
  OwnKeys& own = environment.ownKeys();
  std::vector<std::string> names;
  const SystemError listed = own.listKeys(recordsKey(environment.scope()), names);
  if (listed != kSuccess && listed != kNotFound) return;
  if (listed == kSuccess) {
    if (!names.empty()) return;
    std::vector<NamedValue> values;
    if (own.readKey(recordsKey(environment.scope()), values) != kSuccess || !values.empty()) return;
    if (own.deleteKey(recordsKey(environment.scope())) != kSuccess) return;
  }
  // What cannot be deleted is left, as unused keys are: harmless.
  static_cast<void>(own.deleteOwnValue("", kNextRecord));
  std::vector<NamedValue> values;
  if (own.listKeys("", names) != kSuccess || !names.empty()) return;
  if (own.readKey("", values) != kSuccess || !values.empty()) return;
  static_cast<void>(own.deleteKey(""));
}

}  // namespace tandrivo
