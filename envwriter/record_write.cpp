#include "envwriter/record_write.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "envwriter/record_fields.h"
#include "envwriter/record_format.h"
#include "envwriter/record_keys.h"

namespace tandrivo {

bool readsBack(Record record) {
  record.number = std::max<std::uint64_t>(record.number, 1);
  const DecodedRecord decoded = decodeRecord(recordName(record.number), encodeRecord(record));
  return decoded.record && *decoded.record == record;
}

namespace {

// A record's key, opened once for all its values, when the first of them is
// written or deleted.
class RecordKey {
 public:
  RecordKey(EnvironmentKey& environment, std::string path)
      : own_(environment.ownKeys()), path_(std::move(path)) {}
  [[nodiscard]] SystemError write(const NamedValue& value) {
    if (const SystemError error = open()) return error;
    return key_->writeValue(value);
  }
  // Deletes a value; one that is not there is gone already.
  [[nodiscard]] SystemError remove(std::string_view name) {
    if (const SystemError error = open()) return error;
    const SystemError error = key_->deleteValue(name);
    return error == kNotFound ? kSuccess : error;
  }

 private:
  SystemError open() {
    SystemError error = kSuccess;
    if (!key_) key_ = own_.openToWrite(path_, error);
    return error;
  }
  OwnKeys& own_;
  std::string path_;
  std::unique_ptr<OwnKey> key_;
};

// Writes the start record to say `target`, each value whole: every value
// that differs, a variable's Before (or its deletion) before its Last, then
// deletes what `target` no longer holds, each Last before the rest, and
// UndoRoot last of all. Cut short anywhere, it is written again whole.
SystemError writeStart(EnvironmentKey& environment, KeptRecord& kept, const Record& target) {
  RecordKey key(environment, recordKey(environment.scope(), target.number));
  std::vector<NamedValue> values = encodeRecord(target);
  std::map<std::string, const NamedValue*, NameLess> stored;
  for (const NamedValue& value : kept.stored) stored.emplace(value.name, &value);
  std::set<std::string, NameLess> wanted;
  for (const NamedValue& value : values) wanted.insert(value.name);
  const auto remove = [&](const std::string& name) {
    return stored.erase(name) == 0 ? kSuccess : key.remove(name);
  };
  const auto last = [](const std::string& name) {
    return name.size() > record_fields::kLast.size() &&
           sameName(std::string_view(name).substr(name.size() - record_fields::kLast.size()),
                    record_fields::kLast);
  };
  for (const NamedValue& value : values) {
    if (last(value.name)) {
      const std::string before =
          value.name.substr(0, value.name.size() - record_fields::kLast.size()) +
          std::string(record_fields::kBefore);
      if (wanted.count(before) == 0) {
        if (const SystemError error = remove(before)) return error;
      }
    }
    const auto now = stored.find(value.name);
    if (now != stored.end() && now->second->type == value.type && now->second->data == value.data)
      continue;
    if (const SystemError error = key.write(value)) return error;
  }
  std::vector<std::string> unneeded;
  for (const auto& [name, value] : stored) {
    if (wanted.count(name) == 0) unneeded.push_back(name);
  }
  const auto rank = [&](const std::string& name) {
    return sameName(name, kUndoRootValue) ? 2 : last(name) ? 0 : 1;
  };
  std::stable_sort(unneeded.begin(), unneeded.end(),
                   [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
  for (const std::string& name : unneeded) {
    if (const SystemError error = remove(name)) return error;
  }
  kept.record = target;
  kept.stored = std::move(values);
  kept.cutShort = false;
  return kSuccess;
}

// Rewrites a run's record value by value: Pending first, a list's checksum
// after its other numbers, Variables after the values it names, and the
// values no longer needed deleted after it, Pending last.
SystemError writeRun(EnvironmentKey& environment, KeptRecord& kept, const Record& updated) {
  RecordKey key(environment, recordKey(environment.scope(), updated.number));
  std::vector<NamedValue> target = encodeRecord(updated);
  const auto rank = [&](const NamedValue& value) {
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
    if (const SystemError error = key.write(value)) return error;
  }
  // Then what is no longer needed, Pending last of all.
  std::vector<std::string> unneeded;
  bool pendingGoes = false;
  for (const NamedValue& value : kept.stored) {
    if (wanted.count(value.name) > 0) continue;
    if (sameName(value.name, kPendingValue)) {
      pendingGoes = true;
    } else {
      unneeded.push_back(value.name);
    }
  }
  if (pendingGoes) unneeded.emplace_back(kPendingValue);
  for (const std::string& name : unneeded) {
    if (const SystemError error = key.remove(name)) return error;
  }
  kept.record = updated;
  kept.stored = encodeRecord(updated);
  kept.cutShort = false;
  return kSuccess;
}

}  // namespace

SystemError rewriteRecord(EnvironmentKey& environment, KeptRecord& kept, const Record& updated) {
  if (!readsBack(updated)) return kRecordNotReadBack;
  return updated.start ? writeStart(environment, kept, updated)
                       : writeRun(environment, kept, updated);
}

}  // namespace tandrivo
