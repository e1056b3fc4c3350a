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

}  // namespace

std::vector<KeptRecord> readKeptRecords(EnvironmentKey& environment, bool strict,
                                        std::vector<Failure>& failures) {
  std::vector<std::string> keys;
  const SystemError error = environment.ownKeys().listKeys(recordsKey(environment.scope()), keys);
  if (error == kNotFound) return {};
  if (error != kSuccess) {
    failures.push_back(
        Failure::readRecords(ownKeyName(environment, recordsKey(environment.scope())), error));
    return {};
  }
  const auto bad = [&](const std::string& path, const std::string& problem) {
    failures.push_back(Failure::badRecord(ownKeyName(environment, path), problem));
    return std::vector<KeptRecord>();
  };
  std::vector<std::pair<std::uint32_t, std::string>> numbered;
  for (const std::string& key : keys) {
    const std::string path = recordsKey(environment.scope()) + "\\" + key;
    const std::optional<std::uint32_t> number = recordNumber(key);
    if (number) {
      numbered.emplace_back(*number, key);
    } else if (strict) {
      return bad(path, "is not named by a record number");
    }
  }
  std::sort(numbered.begin(), numbered.end());
  std::vector<KeptRecord> kept;
  for (const auto& [number, name] : numbered) {
    const std::string path = recordsKey(environment.scope()) + "\\" + name;
    KeptRecord record;
    record.record.number = number;
    if (const SystemError readError = environment.ownKeys().readKey(path, record.stored)) {
      if (!strict) {
        // Its number is still taken.
        record.inForm = false;
        record.stored.clear();
        kept.push_back(std::move(record));
        continue;
      }
      failures.push_back(Failure::readRecords(ownKeyName(environment, path), readError));
      return {};
    }
    DecodedRecord decoded = decodeRecord(name, record.stored);
    if (decoded.record) {
      record.record = std::move(*decoded.record);
    } else if (decoded.cutShort) {
      record.cutShort = true;
    } else if (strict && decoded.newer) {
      failures.push_back(Failure::newerRecord(ownKeyName(environment, path)));
      return {};
    } else if (strict) {
      return bad(path, decoded.problem);
    } else {
      record.inForm = false;
    }
    kept.push_back(std::move(record));
  }
  // The start record is the oldest, whatever its number.
  std::stable_partition(kept.begin(), kept.end(),
                        [](const KeptRecord& record) { return record.record.start; });
  return kept;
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
  std::vector<KeptRecord> kept = readKeptRecords(environment, true, failures);
  settleView(kept);
  records.reserve(kept.size());
  for (KeptRecord& record : kept) records.push_back(std::move(record.record));
  std::reverse(records.begin(), records.end());
  return records;
}

SystemError rewriteRecord(EnvironmentKey& environment, KeptRecord& kept, const Record& updated) {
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
  kept.inForm = true;
  kept.cutShort = false;
  return kSuccess;
}

namespace {

// Gives the kept records the numbers 1, 2, ... in their order. Each is
// copied marked Pending::Copy, its old key deleted, and the mark cleared: a
// copy found beside its original is the one that goes.
SystemError renumber(EnvironmentKey& environment, std::vector<KeptRecord>& kept,
                     std::string& failedKey) {
  std::uint32_t number = 0;
  for (KeptRecord& record : kept) {
    ++number;
    if (record.record.number == number) continue;
    const std::string from = recordKey(environment.scope(), record.record.number);
    const std::string to = recordKey(environment.scope(), number);
    KeptRecord copy;
    SystemError error = kSuccess;
    if (record.inForm && !record.cutShort) {
      Record marked = record.record;
      marked.number = number;
      marked.pending = Record::Pending::Copy;
      error = rewriteRecord(environment, copy, marked);
      if (error == kSuccess) error = environment.ownKeys().deleteKey(from);
      marked.pending = record.record.pending;
      if (error == kSuccess) error = rewriteRecord(environment, copy, marked);
    } else if (record.stored.empty()) {
      error = 13;  // ERROR_INVALID_DATA: what it holds could not be read, so it is not moved
    } else {
      // Not the program's to read: carried over as it is.
      for (const NamedValue& value : record.stored) {
        if (error == kSuccess) error = environment.ownKeys().writeOwnValue(to, value);
      }
      if (error == kSuccess) error = environment.ownKeys().deleteKey(from);
      copy = record;
      copy.record.number = number;
    }
    if (error != kSuccess) {
      failedKey = ownKeyName(environment, to);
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
  if (!kept[oldest].inForm || kept[oldest].cutShort || run.pending != Record::Pending::None) {
    return false;
  }
  std::uint64_t next = 1;
  for (const KeptRecord& record : kept) {
    next = std::max<std::uint64_t>(next, record.record.number + std::uint64_t{1});
  }
  if (next >= UINT32_MAX) return false;  // renumbered by the next run first
  Record merged = foldRecord(hasStart ? kept.front().record : Record{}, run,
                             [&](const std::string& name) { return environment.readValue(name); });
  merged.number = static_cast<std::uint32_t>(next);
  merged.pending = Record::Pending::Copy;
  merged.replaces = run.number;
  const std::string key = recordKey(environment.scope(), merged.number);
  if (environment.ownKeys().writeOwnValue(
          "", {std::string(kNextRecord), ValueType::Dword, numberData(next + 1, 4)}) != kSuccess) {
    return false;
  }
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
  std::uint64_t next = 1;
  std::vector<NamedValue> own;
  SystemError error = environment.ownKeys().readKey("", own);
  if (error != kSuccess && error != kNotFound) {
    failedKey = ownKeyName(environment);
    return error;
  }
  for (const NamedValue& value : own) {
    if (!sameName(value.name, kNextRecord)) continue;
    if (const auto counter = numberOf(value, ValueType::Dword, 4)) next = std::max(next, *counter);
  }
  // Never the number of a kept record, even when the counter was lost.
  if (!kept.empty())
    next = std::max<std::uint64_t>(next, kept.back().record.number + std::uint64_t{1});
  if (next > UINT32_MAX) {
    if ((error = renumber(environment, kept, failedKey))) return error;
    next = kept.size() + 1;
  }
  record.number = static_cast<std::uint32_t>(next);
  record.pending = Record::Pending::Run;
  const std::string key = recordKey(environment.scope(), record.number);

  error = environment.ownKeys().writeOwnValue(
      "", {std::string(kNextRecord), ValueType::Dword,
           numberData(std::min<std::uint64_t>(next + 1, UINT32_MAX), 4)});
  if (error != kSuccess) {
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
