#include "envwriter/record_store.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "envwriter/record_fields.h"
#include "envwriter/record_format.h"
#include "envwriter/record_keys.h"
#include "envwriter/value_data.h"

namespace tandrivo {
namespace {

constexpr std::string_view kNextRecord = "NextRecord";

// Whether `record` once encoded reads back as itself, whatever its number:
// the program never writes a record it would refuse.
bool readsBack(Record record) {
  record.number = std::max<std::uint32_t>(record.number, 1);
  const DecodedRecord decoded = decodeRecord(recordName(record.number), encodeRecord(record));
  return decoded.record && *decoded.record == record;
}

// NextRecord once `taken` is: the number after it, or at most 4294967295,
// past which nextNumber goes by the kept records.
SystemError writeCounter(EnvironmentKey& environment, std::uint64_t taken) {
  return environment.ownKeys().writeOwnValue(
      "", {std::string(kNextRecord), ValueType::Dword,
           numberData(std::min<std::uint64_t>(taken + 1, UINT32_MAX), 4)});
}

}  // namespace

std::vector<KeptRecord> readKeptRecords(EnvironmentKey& environment,
                                        std::vector<Failure>& failures) {
  OwnKeys& own = environment.ownKeys();
  const std::string records = recordsKey(environment.scope());
  std::vector<std::string> keys;
  const SystemError error = own.listKeys(records, keys);
  if (error == kNotFound) return {};
  if (error != kSuccess) {
    failures.push_back(Failure::readRecords(ownKeyName(environment, records), error));
    return {};
  }
  const auto bad = [&](const std::string& path, const std::string& problem) {
    failures.push_back(Failure::badRecord(ownKeyName(environment, path), problem));
    return std::vector<KeptRecord>();
  };
  std::vector<std::pair<std::uint32_t, std::string>> numbered;
  for (const std::string& key : keys) {
    const std::optional<std::uint32_t> number = recordNumber(key);
    if (!number)
      return bad(recordsKey(environment.scope()) + "\\" + key, "is not named by a record number");
    numbered.emplace_back(*number, key);
  }
  std::sort(numbered.begin(), numbered.end());
  std::vector<KeptRecord> kept;
  for (const auto& [number, name] : numbered) {
    const std::string path = recordsKey(environment.scope()) + "\\" + name;
    KeptRecord record;
    record.record.number = number;
    std::vector<std::string> subkeys;
    SystemError readError = own.listKeys(path, subkeys);
    if (readError == kSuccess) readError = own.readKey(path, record.stored);
    if (readError != kSuccess) {
      failures.push_back(Failure::readRecords(ownKeyName(environment, path), readError));
      return {};
    }
    // A key with a key of its own can never be deleted, so never taken back.
    if (!subkeys.empty()) {
      return bad(path, "holds key " + subkeys.front() + ", which no record of Tandrivo has");
    }
    DecodedRecord decoded = decodeRecord(name, record.stored);
    if (decoded.record) {
      record.record = std::move(*decoded.record);
    } else if (decoded.cutShort) {
      record.cutShort = true;
    } else if (decoded.newer) {
      failures.push_back(Failure::newerRecord(ownKeyName(environment, path)));
      return {};
    } else {
      return bad(path, decoded.problem);
    }
    kept.push_back(std::move(record));
  }
  // The start record is the oldest, whatever its number. Another one beside
  // it is only ever a copy, marked, that a fold or a renumbering writes.
  std::stable_partition(kept.begin(), kept.end(),
                        [](const KeptRecord& record) { return record.record.start; });
  const auto settled = [](const KeptRecord& record) {
    return record.record.start && record.record.pending != Record::Pending::Copy;
  };
  const auto first = std::find_if(kept.begin(), kept.end(), settled);
  const auto second = first == kept.end() ? first : std::find_if(first + 1, kept.end(), settled);
  if (second != kept.end()) {
    return bad(recordKey(environment.scope(), second->record.number),
               "is a second start record, beside " + recordName(first->record.number));
  }
  return kept;
}

std::uint64_t nextNumber(const std::vector<KeptRecord>& kept, std::uint64_t counter) {
  std::uint64_t next = std::max<std::uint64_t>(counter, 1);
  for (const KeptRecord& record : kept) {
    next = std::max<std::uint64_t>(next, record.record.number + std::uint64_t{1});
  }
  return next;
}

void settleView(std::vector<KeptRecord>& kept) {
  std::optional<Record> fold;
  for (const KeptRecord& record : kept) {
    if (record.record.start && record.record.replaces != 0 && !record.cutShort)
      fold = record.record;
  }
  kept.erase(std::remove_if(kept.begin(), kept.end(),
                            [&](const KeptRecord& record) {
                              if (record.cutShort) return true;
                              if (!fold) return false;
                              return record.record.number == fold->replaces ||
                                     (record.record.start && record.record.number != fold->number);
                            }),
             kept.end());
}

std::vector<Record> readAllRecords(EnvironmentKey& environment, std::vector<Failure>& failures) {
  std::vector<Record> records;
  std::vector<KeptRecord> kept = readKeptRecords(environment, failures);
  settleView(kept);
  records.reserve(kept.size());
  for (KeptRecord& record : kept) records.push_back(std::move(record.record));
  std::reverse(records.begin(), records.end());
  return records;
}

SystemError rewriteRecord(EnvironmentKey& environment, KeptRecord& kept, const Record& updated) {
  if (!readsBack(updated)) return kRecordNotReadBack;
  const std::string key = recordKey(environment.scope(), updated.number);
  std::vector<NamedValue> target = encodeRecord(updated);
  const auto rank = [&](const NamedValue& value) {
    if (sameName(value.name, kUndoRootValue)) return -1;
    if (sameName(value.name, kPendingValue)) return 0;
    if (value.type == ValueType::MultiString) return 3;  // Variables
    return value.type == ValueType::Qword ? 2 : 1;       // a list's checksum
  };
  std::stable_sort(target.begin(), target.end(),
                   [&](const NamedValue& a, const NamedValue& b) { return rank(a) < rank(b); });
  std::map<std::string, const NamedValue*, NameLess> stored;
  for (const NamedValue& value : kept.stored) stored.emplace(value.name, &value);
  std::set<std::string, NameLess> wanted;
  for (const NamedValue& value : target) {
    wanted.insert(value.name);
    const auto now = stored.find(value.name);
    if (now != stored.end() && now->second->type == value.type && now->second->data == value.data) {
      continue;
    }
    if (const SystemError error = environment.ownKeys().writeOwnValue(key, value)) return error;
  }
  // Then what is no longer needed, Pending last of all but the root of the
  // undo it marked.
  std::vector<std::string> unneeded;
  bool pendingGoes = false;
  bool undoRootGoes = false;
  for (const NamedValue& value : kept.stored) {
    if (wanted.count(value.name) > 0) continue;
    if (sameName(value.name, kPendingValue)) {
      pendingGoes = true;
    } else if (sameName(value.name, kUndoRootValue)) {
      undoRootGoes = true;
    } else {
      unneeded.push_back(value.name);
    }
  }
  if (pendingGoes) unneeded.emplace_back(kPendingValue);
  if (undoRootGoes) unneeded.emplace_back(kUndoRootValue);
  for (const std::string& name : unneeded) {
    const SystemError error = environment.ownKeys().deleteOwnValue(key, name);
    if (error != kSuccess && error != kNotFound) return error;
  }
  kept.record = updated;
  kept.stored = encodeRecord(updated);
  kept.cutShort = false;
  return kSuccess;
}

namespace {

// Gives the kept records, all put right, the numbers 1, 2, ... in their
// order. Each is copied marked Pending::Copy, its old key deleted, and the
// mark cleared: a copy found beside its original is the one that goes.
SystemError renumber(EnvironmentKey& environment, std::vector<KeptRecord>& kept,
                     std::string& failedKey) {
  std::uint32_t number = 0;
  for (KeptRecord& record : kept) {
    ++number;
    if (record.record.number == number) continue;
    KeptRecord copy;
    Record marked = record.record;
    marked.number = number;
    marked.pending = Record::Pending::Copy;
    SystemError error = rewriteRecord(environment, copy, marked);
    if (error == kSuccess) {
      error = environment.ownKeys().deleteKey(recordKey(environment.scope(), record.record.number));
    }
    marked.pending = record.record.pending;
    if (error == kSuccess) error = rewriteRecord(environment, copy, marked);
    if (error != kSuccess) {
      failedKey = ownKeyName(environment, recordKey(environment.scope(), number));
      return error;
    }
    record = std::move(copy);
  }
  return kSuccess;
}

// Folds the oldest record of a run into the start record: the new start
// record is written under a new number, marked as a copy that replaces the
// run's record, then the old start record and the run's record go and the
// marks are cleared; cut short anywhere, the next run or undo finishes it or
// deletes the copy (see reconcile.h). False when it could not be done; the
// records then still say what was done, one more of them kept.
bool foldOldest(EnvironmentKey& environment, std::vector<KeptRecord>& kept) {
  const bool hasStart = !kept.empty() && kept.front().record.start;
  const std::size_t oldest = hasStart ? 1 : 0;
  if (oldest >= kept.size()) return false;
  const Record& run = kept[oldest].record;
  if (kept[oldest].cutShort || run.pending != Record::Pending::None) return false;
  const std::uint64_t next = nextNumber(kept);
  if (next > UINT32_MAX) return false;  // renumbered by the next run first
  Record merged = foldRecord(hasStart ? kept.front().record : Record{}, run,
                             [&](const std::string& name) { return environment.readValue(name); });
  merged.number = static_cast<std::uint32_t>(next);
  merged.pending = Record::Pending::Copy;
  merged.replaces = run.number;
  const std::string key = recordKey(environment.scope(), merged.number);
  if (writeCounter(environment, next) != kSuccess) return false;
  KeptRecord copy;
  if (rewriteRecord(environment, copy, merged) != kSuccess || environment.flushHive() != kSuccess) {
    static_cast<void>(environment.ownKeys().deleteKey(key));  // the copy is read as cut short
    return false;
  }
  if (hasStart && environment.ownKeys().deleteKey(
                      recordKey(environment.scope(), kept.front().record.number)) != kSuccess) {
    return false;
  }
  if (environment.ownKeys().deleteKey(recordKey(environment.scope(), run.number)) != kSuccess)
    return false;
  merged.pending = Record::Pending::None;
  merged.replaces = 0;
  if (rewriteRecord(environment, copy, merged) != kSuccess) return false;
  kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(oldest) + 1);
  kept.insert(kept.begin(), std::move(copy));
  return true;
}

}  // namespace

SystemError storeRecord(EnvironmentKey& environment, std::vector<KeptRecord>& kept, Record& record,
                        std::string& failedKey) {
  std::uint64_t counter = 0;
  std::vector<NamedValue> own;
  SystemError error = environment.ownKeys().readKey("", own);
  if (error != kSuccess && error != kNotFound) {
    failedKey = ownKeyName(environment);
    return error;
  }
  for (const NamedValue& value : own) {
    // A counter of another type or size is not the program's: it counts for nothing.
    if (!sameName(value.name, kNextRecord)) continue;
    if (const auto read = numberOf(value, ValueType::Dword, 4)) counter = *read;
  }
  std::uint64_t next = nextNumber(kept, counter);
  const bool renumbers = next > UINT32_MAX;
  // Renumbered, the kept records leave the one after them.
  record.number = static_cast<std::uint32_t>(renumbers ? kept.size() + 1 : next);
  record.pending = Record::Pending::Run;
  const std::string key = recordKey(environment.scope(), record.number);
  // Before anything is written.
  if (!readsBack(record)) {
    failedKey = ownKeyName(environment, key);
    return kRecordNotReadBack;
  }
  if (renumbers) {
    if ((error = renumber(environment, kept, failedKey))) return error;
    next = nextNumber(kept);
  }
  if ((error = writeCounter(environment, next))) {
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
  // Only now that the new one is safe on disk is the oldest folded in.
  kept.push_back(std::move(stored));
  const auto runs = [&] {
    return static_cast<std::size_t>(std::count_if(
        kept.begin(), kept.end(), [](const KeptRecord& one) { return !one.record.start; }));
  };
  while (runs() > kRecordsKept && foldOldest(environment, kept)) {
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
