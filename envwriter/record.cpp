#include "envwriter/record.h"

#include <algorithm>
#include <map>
#include <set>

#include "envwriter/environment.h"
#include "envwriter/record_store.h"
#include "envwriter/tables.h"
#include "platform/text.h"

namespace tandrivo {
namespace {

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
constexpr std::string_view kPending = kPendingValue;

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

std::string recordsKey(Scope scope) {
  return std::string(keysOf(scope).records);
}

std::string recordKey(Scope scope, std::uint32_t number) {
  std::string digits = std::to_string(number);
  return recordsKey(scope) + "\\" +
         std::string(10 - std::min<std::size_t>(10, digits.size()), '0') + digits;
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

std::vector<Record> readAllRecords(Platform& platform, std::vector<Failure>& failures) {
  std::vector<Record> records;
  for (KeptRecord& kept : readKeptRecords(platform, true, failures)) {
    if (!kept.cutShort) records.push_back(std::move(kept.record));
  }
  std::reverse(records.begin(), records.end());
  return records;
}

}  // namespace tandrivo
