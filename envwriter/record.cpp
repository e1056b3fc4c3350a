#include "envwriter/record.h"

#include <algorithm>
#include <map>

#include "envwriter/environment.h"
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
  std::vector<NamedValue> values = {
      {std::string(kRoot), ValueType::String, storedData(record.root)},
      {std::string(kTime), ValueType::String, storedData(record.time)},
  };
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

  const NamedValue* variables = find(kVariables);
  if (variables == nullptr) return {std::nullopt, "is incomplete: it has no value Variables"};
  const std::optional<std::vector<std::string>> names = stringsOf(*variables);
  if (!names) return wrongType(kVariables, "a list of names (REG_MULTI_SZ)");

  Record record;
  record.number = *number;
  std::vector<std::string> expected = {std::string(kRoot), std::string(kTime),
                                       std::string(kVariables)};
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
      expected.push_back(name + std::string(kAfter));
      expected.push_back(name + std::string(kBefore));
      record.variables.push_back(std::move(variable));
      continue;
    }
    RecordedList list{name, {}};
    const std::string entryName = name + std::string(kEntry);
    const NamedValue* entry = find(entryName);
    if (entry == nullptr) return {std::nullopt, "has no value " + entryName};
    const std::optional<std::string> text = textOf(*entry);
    if (!text || text->empty()) return wrongType(entryName, "a directory (REG_SZ)");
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
      expected.push_back(valueName);
    }
    if (*numbers[0] > 1) return wrongType(name + std::string(kExisted), "0 or 1");
    list.existed = *numbers[0] == 1;
    list.type = static_cast<ValueType>(*numbers[1]);
    list.endingZeros = static_cast<std::uint32_t>(*numbers[2]);
    list.checksum = *numbers[3];
    if (list.existed && !isText(list.type)) {
      return wrongType(name + std::string(kType), "a text type");
    }
    expected.push_back(entryName);
    record.lists.push_back(std::move(list));
  }
  for (const NamedValue& value : values) {
    const bool known = std::any_of(expected.begin(), expected.end(), [&](const std::string& name) {
      return sameName(name, value.name);
    });
    if (known) continue;
    const std::size_t dot = value.name.rfind('.');
    const std::string variable = value.name.substr(0, dot);
    if (dot != std::string::npos && !isSet(variable) && !isList(variable)) {
      return {std::nullopt, "names variable " + variable + ", which Tandrivo does not manage"};
    }
    return {std::nullopt, "holds value " + value.name + ", which no record of Tandrivo has"};
  }
  return {std::move(record), {}};
}

SystemError storeRecord(Platform& platform, Record& record, std::string& failedKey) {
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
  std::vector<std::string> keys;
  error = platform.listKeys(kRecordsKey, keys);
  if (error != kSuccess && error != kNotFound) {
    failedKey = ownKeyName(kRecordsKey);
    return error;
  }
  std::vector<std::uint32_t> numbers;
  for (const std::string& key : keys) {
    if (const auto number = recordNumber(key)) numbers.push_back(*number);
  }
  std::sort(numbers.begin(), numbers.end());
  // The counter is never read back smaller than a record's number, so the
  // sequence only grows, even after every record has been taken back.
  if (!numbers.empty()) next = std::max<std::uint64_t>(next, numbers.back() + std::uint64_t{1});
  record.number = static_cast<std::uint32_t>(next);
  const std::string key = recordKey(record.number);

  error = platform.writeKey(
      "", {{std::string(kNextRecord), ValueType::Dword, littleEndian(next + 1, 4)}});
  if (error != kSuccess) {
    failedKey = ownKeyName("");
    return error;
  }
  error = platform.writeKey(key, encodeRecord(record));
  if (error == kSuccess) error = platform.flushUserHive();
  if (error != kSuccess) {
    platform.deleteKey(key);
    failedKey = ownKeyName(key);
    return error;
  }
  // Only now that the new one is safe on disk does the oldest go.
  numbers.push_back(record.number);
  for (std::size_t i = 0; i + kRecordsKept < numbers.size(); ++i) {
    platform.deleteKey(recordKey(numbers[i]));
  }
  return kSuccess;
}

std::vector<Record> readAllRecords(Platform& platform, std::vector<Failure>& failures) {
  std::vector<std::string> keys;
  const SystemError error = platform.listKeys(kRecordsKey, keys);
  if (error == kNotFound) return {};
  if (error != kSuccess) {
    failures.push_back(
        {Failure::Kind::ReadRecords, {}, error, ValueType::None, ownKeyName(kRecordsKey)});
    return {};
  }
  std::vector<std::pair<std::uint32_t, std::string>> numbered;
  for (const std::string& key : keys) {
    const std::string path = std::string(kRecordsKey) + "\\" + key;
    const std::optional<std::uint32_t> number = recordNumber(key);
    if (!number) {
      failures.push_back({Failure::Kind::BadRecord,
                          {},
                          kSuccess,
                          ValueType::None,
                          ownKeyName(path),
                          "is not named by a record number"});
      return {};
    }
    numbered.emplace_back(*number, path);
  }
  std::sort(numbered.rbegin(), numbered.rend());
  std::vector<Record> records;
  for (const auto& [number, path] : numbered) {
    std::vector<NamedValue> values;
    if (const SystemError readError = platform.readKey(path, values)) {
      failures.push_back(
          {Failure::Kind::ReadRecords, {}, readError, ValueType::None, ownKeyName(path)});
      return {};
    }
    DecodedRecord decoded = decodeRecord(path.substr(kRecordsKey.size() + 1), values);
    if (!decoded.record) {
      failures.push_back({Failure::Kind::BadRecord,
                          {},
                          kSuccess,
                          ValueType::None,
                          ownKeyName(path),
                          decoded.problem});
      return {};
    }
    records.push_back(std::move(*decoded.record));
  }
  return records;
}

}  // namespace tandrivo
