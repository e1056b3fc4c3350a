#include "envwriter/record.h"

#include <algorithm>
#include <map>
#include <set>

#include "envwriter/tables.h"
#include "platform/text.h"

namespace tandrivo {
namespace {

constexpr std::string_view kNextRecord = "NextRecord";
constexpr std::string_view kRoot = "Root";
constexpr std::string_view kTime = "Time";
constexpr std::string_view kVariables = "Variables";
constexpr std::string_view kBefore = ".Before";
constexpr std::string_view kAfter = ".After";
constexpr std::string_view kEntry = ".Entry";
constexpr std::string_view kExisted = ".Existed";
constexpr std::string_view kType = ".Type";
constexpr std::string_view kEndingZeros = ".EndingZeros";
constexpr std::string_view kChecksum = ".Checksum";
constexpr std::string_view kPending = "Pending";

// The most zero characters a list's record may say it ended with: as many as
// the longest environment variable has characters. A record that says more
// was not written by a run, and giving it back would write that much.
constexpr std::uint64_t kMostEndingZeros = 32767;

bool isSet(std::string_view name) {
  return findEntry(kSetTable, name) != nullptr;
}

// A list of the append table that the set table does not overwrite.
bool isList(std::string_view name) {
  return findEntry(kAppendTable, name) != nullptr && !isSet(name);
}

std::string littleEndian(std::uint64_t number, std::size_t bytes) {
  std::string data;
  for (std::size_t i = 0; i < bytes; ++i) data += static_cast<char>((number >> (8 * i)) & 0xFF);
  return data;
}

std::optional<std::uint64_t> numberOf(const NamedValue& value, ValueType type, std::size_t bytes) {
  if (value.type != type || value.data.size() != bytes) return std::nullopt;
  std::uint64_t number = 0;
  for (std::size_t i = bytes; i-- > 0;) {
    number = (number << 8) | static_cast<unsigned char>(value.data[i]);
  }
  return number;
}

std::optional<std::string> textOf(const NamedValue& value) {
  if (value.type != ValueType::String) return std::nullopt;
  const StoredText stored = readStoredText(value.data);
  if (stored.dataPastText || stored.oddSize || stored.endingZeros == 0) return std::nullopt;
  return stored.text;
}

std::string multiString(const std::vector<std::string>& names) {
  std::string data;
  for (const std::string& name : names) data += storedData(name);
  return data + std::string(2, '\0');
}

// The strings of REG_MULTI_SZ data, or nothing when it is not whole.
std::optional<std::vector<std::string>> stringsOf(const NamedValue& value) {
  if (value.type != ValueType::MultiString || value.data.size() % 2 != 0) return std::nullopt;
  std::vector<std::string> strings;
  std::size_t start = 0;
  for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
    if (value.data[i] != '\0' || value.data[i + 1] != '\0') continue;
    if (i == start) {  // the empty string that ends the list
      if (i + 2 != value.data.size()) return std::nullopt;
      return strings;
    }
    strings.push_back(readStoredText(value.data.substr(start, i + 2 - start)).text);
    start = i + 2;
  }
  return std::nullopt;
}

}  // namespace

std::string recordKey(std::uint32_t number) {
  std::string digits = std::to_string(number);
  return std::string(kRecordsKey) + "\\" +
         std::string(10 - std::min<std::size_t>(10, digits.size()), '0') + digits;
}

std::string ownKeyName(std::string_view path) {
  std::string name = "HKEY_CURRENT_USER\\Software\\Tandrivo";
  if (!path.empty()) name.append("\\").append(path);
  return name;
}

std::optional<std::uint32_t> recordNumber(std::string_view keyName) {
  if (keyName.size() != 10) return std::nullopt;
  std::uint64_t number = 0;
  for (const char digit : keyName) {
    if (digit < '0' || digit > '9') return std::nullopt;
    number = number * 10 + static_cast<std::uint64_t>(digit - '0');
  }
  if (number == 0 || number > UINT32_MAX) return std::nullopt;
  return static_cast<std::uint32_t>(number);
}

std::uint64_t listChecksum(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char byte : text) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 1099511628211ULL;
  }
  return hash;
}

RecordedList recordList(const std::string& name, const std::string& entry,
                        const ValueRead& before) {
  RecordedList list{name, entry};
  if (before.outcome == ValueRead::Outcome::Found) {
    const StoredText stored = readStoredText(before.data);
    list.existed = true;
    list.type = before.type;
    list.endingZeros = static_cast<std::uint32_t>(stored.endingZeros);
    list.checksum = listChecksum(stored.text);
  } else {
    list.checksum = listChecksum("");
  }
  return list;
}

std::vector<NamedValue> encodeRecord(const Record& record) {
  std::vector<NamedValue> values;
  // First: a record cut short while it is written has it.
  if (record.pending != Record::Pending::None) {
    values.push_back({std::string(kPending), ValueType::Dword,
                      littleEndian(static_cast<std::uint32_t>(record.pending), 4)});
  }
  values.push_back({std::string(kRoot), ValueType::String, storedData(record.root)});
  values.push_back({std::string(kTime), ValueType::String, storedData(record.time)});
  std::vector<std::string> names;
  for (const RecordedVariable& variable : record.variables) {
    if (variable.before.outcome == ValueRead::Outcome::Found) {
      values.push_back(
          {variable.name + std::string(kBefore), variable.before.type, variable.before.data});
    }
    values.push_back(
        {variable.name + std::string(kAfter), ValueType::String, storedData(variable.after)});
    names.push_back(variable.name);
  }
  for (const RecordedList& list : record.lists) {
    values.push_back({list.name + std::string(kEntry), ValueType::String, storedData(list.entry)});
    values.push_back({list.name + std::string(kExisted), ValueType::Dword,
                      littleEndian(list.existed ? 1 : 0, 4)});
    values.push_back({list.name + std::string(kType), ValueType::Dword,
                      littleEndian(static_cast<std::uint32_t>(list.type), 4)});
    values.push_back({list.name + std::string(kEndingZeros), ValueType::Dword,
                      littleEndian(list.endingZeros, 4)});
    values.push_back(
        {list.name + std::string(kChecksum), ValueType::Qword, littleEndian(list.checksum, 8)});
    names.push_back(list.name);
  }
  // Last: a record cut short while it was being written lacks it.
  values.push_back({std::string(kVariables), ValueType::MultiString, multiString(names)});
  return values;
}

DecodedRecord decodeRecord(std::string_view keyName, const std::vector<NamedValue>& values) {
  const std::optional<std::uint32_t> number = recordNumber(keyName);
  if (!number) return {std::nullopt, "is not named by a record number"};
  std::map<std::string, const NamedValue*, NameLess> byName;
  for (const NamedValue& value : values) byName[value.name] = &value;
  const auto find = [&](std::string_view name) -> const NamedValue* {
    const auto found = byName.find(std::string(name));
    return found == byName.end() ? nullptr : found->second;
  };
  const auto wrongType = [](std::string_view name, std::string_view expected) {
    return DecodedRecord{
        std::nullopt, "holds value " + std::string(name) + " that is not " + std::string(expected)};
  };

  std::map<std::string, const NamedValue*, NameLess> seen;
  for (const NamedValue& value : values) {
    if (!seen.emplace(value.name, &value).second) {
      return {std::nullopt, "holds value " + value.name + " twice"};
    }
  }
  Record record;
  record.number = *number;
  if (const NamedValue* pending = find(kPending)) {
    const std::optional<std::uint64_t> state = numberOf(*pending, ValueType::Dword, 4);
    if (!state || *state < 1 || *state > 3) return wrongType(kPending, "1, 2 or 3");
    record.pending = static_cast<Record::Pending>(*state);
  }
  const NamedValue* variables = find(kVariables);
  if (variables == nullptr) {
    DecodedRecord torn{std::nullopt, "is incomplete: it has no value Variables"};
    torn.cutShort = record.pending != Record::Pending::None;
    return torn;
  }
  const std::optional<std::vector<std::string>> names = stringsOf(*variables);
  if (!names) return wrongType(kVariables, "a list of names (REG_MULTI_SZ)");

  std::set<std::string, NameLess> expected = {std::string(kRoot), std::string(kTime),
                                              std::string(kVariables), std::string(kPending)};
  for (const std::string_view name : {kRoot, kTime}) {
    const NamedValue* value = find(name);
    if (value == nullptr) return {std::nullopt, "has no value " + std::string(name)};
    const std::optional<std::string> text = textOf(*value);
    if (!text) return wrongType(name, "text (REG_SZ)");
    (name == kRoot ? record.root : record.time) = *text;
  }
  if (record.root.empty()) return {std::nullopt, "names no root directory"};

  for (const std::string& name : *names) {
    const bool set = isSet(name);
    if (!set && !isList(name)) {
      return {std::nullopt, "names variable " + name + ", which Tandrivo does not manage"};
    }
    const bool twice = std::count_if(names->begin(), names->end(), [&](const std::string& other) {
                         return sameName(other, name);
                       }) > 1;
    if (twice) return {std::nullopt, "names variable " + name + " twice"};
    if (set) {
      RecordedVariable variable{name, ValueRead::notFound(), {}};
      const NamedValue* after = find(name + std::string(kAfter));
      if (after == nullptr) return {std::nullopt, "has no value " + name + std::string(kAfter)};
      const std::optional<std::string> text = textOf(*after);
      if (!text) return wrongType(after->name, "text (REG_SZ)");
      variable.after = *text;
      if (const NamedValue* before = find(name + std::string(kBefore))) {
        variable.before = ValueRead::found(before->type, before->data);
      }
      expected.insert(name + std::string(kAfter));
      expected.insert(name + std::string(kBefore));
      record.variables.push_back(std::move(variable));
      continue;
    }
    RecordedList list{name, {}};
    const std::string entryName = name + std::string(kEntry);
    const NamedValue* entry = find(entryName);
    if (entry == nullptr) return {std::nullopt, "has no value " + entryName};
    const std::optional<std::string> text = textOf(*entry);
    if (!text || text->empty() || text->find(';') != std::string::npos) {
      return wrongType(entryName, "a directory (REG_SZ)");
    }
    list.entry = *text;
    std::optional<std::uint64_t> numbers[4];
    const std::string_view suffixes[4] = {kExisted, kType, kEndingZeros, kChecksum};
    for (std::size_t i = 0; i < 4; ++i) {
      const std::string valueName = name + std::string(suffixes[i]);
      const NamedValue* value = find(valueName);
      if (value == nullptr) return {std::nullopt, "has no value " + valueName};
      numbers[i] =
          i == 3 ? numberOf(*value, ValueType::Qword, 8) : numberOf(*value, ValueType::Dword, 4);
      if (!numbers[i]) return wrongType(valueName, i == 3 ? "a REG_QWORD" : "a REG_DWORD");
      expected.insert(valueName);
    }
    if (*numbers[0] > 1) return wrongType(name + std::string(kExisted), "0 or 1");
    if (*numbers[2] > kMostEndingZeros) {
      return wrongType(name + std::string(kEndingZeros), "a number of zeros a list can end with");
    }
    list.existed = *numbers[0] == 1;
    list.type = static_cast<ValueType>(*numbers[1]);
    list.endingZeros = static_cast<std::uint32_t>(*numbers[2]);
    list.checksum = *numbers[3];
    if (list.existed && !isText(list.type)) {
      return wrongType(name + std::string(kType), "a text type");
    }
    expected.insert(entryName);
    record.lists.push_back(std::move(list));
  }
  for (const NamedValue& value : values) {
    if (expected.count(value.name) > 0) continue;
    const std::size_t dot = value.name.rfind('.');
    const std::string variable = value.name.substr(0, dot);
    const bool managed = isSet(variable) || isList(variable);
    // Left by a rewrite cut short, which the next run or undo finishes.
    if (dot != std::string::npos && managed && record.pending != Record::Pending::None) continue;
    if (dot != std::string::npos && !managed) {
      return {std::nullopt, "names variable " + variable + ", which Tandrivo does not manage"};
    }
    return {std::nullopt, "holds value " + value.name + ", which no record of Tandrivo has"};
  }
  return {std::move(record), {}};
}

bool sameRoot(std::string_view recorded, std::string_view root) {
  const auto trimmed = [](std::string_view path) {
    if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    return path;
  };
  return sameName(trimmed(recorded), trimmed(root));
}

std::vector<KeptRecord> readKeptRecords(Platform& platform, bool strict,
                                        std::vector<Failure>& failures) {
  std::vector<std::string> keys;
  const SystemError error = platform.listKeys(kRecordsKey, keys);
  if (error == kNotFound) return {};
  if (error != kSuccess) {
    failures.push_back(
        {Failure::Kind::ReadRecords, {}, error, ValueType::None, ownKeyName(kRecordsKey)});
    return {};
  }
  const auto bad = [&](const std::string& path, const std::string& problem) {
    failures.push_back(
        {Failure::Kind::BadRecord, {}, kSuccess, ValueType::None, ownKeyName(path), problem});
    return std::vector<KeptRecord>();
  };
  std::vector<std::pair<std::uint32_t, std::string>> numbered;
  for (const std::string& key : keys) {
    const std::string path = std::string(kRecordsKey) + "\\" + key;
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
    const std::string path = std::string(kRecordsKey) + "\\" + name;
    KeptRecord record;
    record.record.number = number;
    if (const SystemError readError = platform.readKey(path, record.stored)) {
      if (!strict) {
        // Its number is still taken.
        record.inForm = false;
        record.stored.clear();
        kept.push_back(std::move(record));
        continue;
      }
      failures.push_back(
          {Failure::Kind::ReadRecords, {}, readError, ValueType::None, ownKeyName(path)});
      return {};
    }
    DecodedRecord decoded = decodeRecord(name, record.stored);
    if (decoded.record) {
      record.record = std::move(*decoded.record);
    } else if (decoded.cutShort) {
      record.cutShort = true;
    } else if (strict) {
      return bad(path, decoded.problem);
    } else {
      record.inForm = false;
    }
    kept.push_back(std::move(record));
  }
  return kept;
}

std::vector<Record> readAllRecords(Platform& platform, std::vector<Failure>& failures) {
  std::vector<Record> records;
  for (KeptRecord& kept : readKeptRecords(platform, true, failures)) {
    if (!kept.cutShort) records.push_back(std::move(kept.record));
  }
  std::reverse(records.begin(), records.end());
  return records;
}

SystemError rewriteRecord(Platform& platform, KeptRecord& kept, const Record& updated) {
  const std::string key = recordKey(updated.number);
  std::vector<NamedValue> target = encodeRecord(updated);
  const auto hasSuffix = [](std::string_view name, std::string_view suffix) {
    return name.size() >= suffix.size() &&
           sameName(name.substr(name.size() - suffix.size()), suffix);
  };
  const auto rank = [&](const NamedValue& value) {
    if (sameName(value.name, kPending)) return 0;
    if (sameName(value.name, kVariables)) return 3;
    return hasSuffix(value.name, kChecksum) ? 2 : 1;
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
    if (const SystemError error = platform.writeOwnValue(key, value)) return error;
  }
  // Then what is no longer needed, Pending last of all.
  std::vector<std::string> unneeded;
  bool pendingGoes = false;
  for (const NamedValue& value : kept.stored) {
    if (wanted.count(value.name) > 0) continue;
    if (sameName(value.name, kPending)) {
      pendingGoes = true;
    } else {
      unneeded.push_back(value.name);
    }
  }
  if (pendingGoes) unneeded.emplace_back(kPending);
  for (const std::string& name : unneeded) {
    const SystemError error = platform.deleteOwnValue(key, name);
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
SystemError renumber(Platform& platform, std::vector<KeptRecord>& kept, std::string& failedKey) {
  std::uint32_t number = 0;
  for (KeptRecord& record : kept) {
    ++number;
    if (record.record.number == number) continue;
    const std::string from = recordKey(record.record.number);
    const std::string to = recordKey(number);
    KeptRecord copy;
    SystemError error = kSuccess;
    if (record.inForm && !record.cutShort) {
      Record marked = record.record;
      marked.number = number;
      marked.pending = Record::Pending::Copy;
      error = rewriteRecord(platform, copy, marked);
      if (error == kSuccess) error = platform.deleteKey(from);
      marked.pending = record.record.pending;
      if (error == kSuccess) error = rewriteRecord(platform, copy, marked);
    } else if (record.stored.empty()) {
      error = 13;  // ERROR_INVALID_DATA: what it holds could not be read, so it is not moved
    } else {
      // Not the program's to read: carried over as it is.
      for (const NamedValue& value : record.stored) {
        if (error == kSuccess) error = platform.writeOwnValue(to, value);
      }
      if (error == kSuccess) error = platform.deleteKey(from);
      copy = record;
      copy.record.number = number;
    }
    if (error != kSuccess) {
      failedKey = ownKeyName(to);
      return error;
    }
    record = std::move(copy);
  }
  return kSuccess;
}

}  // namespace

SystemError storeRecord(Platform& platform, std::vector<KeptRecord>& kept, Record& record,
                        std::string& failedKey) {
  std::uint64_t next = 1;
  std::vector<NamedValue> own;
  SystemError error = platform.readKey("", own);
  if (error != kSuccess && error != kNotFound) {
    failedKey = ownKeyName("");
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
    if ((error = renumber(platform, kept, failedKey))) return error;
    next = kept.size() + 1;
  }
  record.number = static_cast<std::uint32_t>(next);
  record.pending = Record::Pending::Run;
  const std::string key = recordKey(record.number);

  error =
      platform.writeOwnValue("", {std::string(kNextRecord), ValueType::Dword,
                                  littleEndian(std::min<std::uint64_t>(next + 1, UINT32_MAX), 4)});
  if (error != kSuccess) {
    failedKey = ownKeyName("");
    return error;
  }
  KeptRecord stored;
  error = rewriteRecord(platform, stored, record);
  if (error == kSuccess) error = platform.flushUserHive();
  if (error != kSuccess) {
    platform.deleteKey(key);
    failedKey = ownKeyName(key);
    return error;
  }
  // Only now that the new one is safe on disk does the oldest go.
  kept.push_back(std::move(stored));
  while (kept.size() > kRecordsKept) {
    platform.deleteKey(recordKey(kept.front().record.number));
    kept.erase(kept.begin());
  }
  return kSuccess;
}

void removeOwnKeysWhenUnused(Platform& platform) {
  std::vector<std::string> names;
  const SystemError listed = platform.listKeys(kRecordsKey, names);
  if (listed != kSuccess && listed != kNotFound) return;
  if (listed == kSuccess) {
    if (!names.empty()) return;
    std::vector<NamedValue> values;
    if (platform.readKey(kRecordsKey, values) != kSuccess || !values.empty()) return;
    if (platform.deleteKey(kRecordsKey) != kSuccess) return;
  }
  platform.deleteOwnValue("", kNextRecord);
  std::vector<NamedValue> values;
  if (platform.listKeys("", names) != kSuccess || !names.empty()) return;
  if (platform.readKey("", values) != kSuccess || !values.empty()) return;
  platform.deleteKey("");
}

}  // namespace tandrivo
