#include "envwriter/record.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

#include "envwriter/environment.h"
#include "envwriter/path_list.h"
#include "envwriter/record_store.h"
#include "envwriter/tables.h"
#include "platform/text.h"

namespace tandrivo {
namespace {

constexpr std::string_view kVariables = "Variables";
constexpr std::string_view kBefore = ".Before";
constexpr std::string_view kAfter = ".After";
constexpr std::string_view kEntry = ".Entry";
constexpr std::string_view kPending = kPendingValue;
constexpr std::string_view kFormat = "Format";
constexpr std::string_view kStart = "Start";
constexpr std::string_view kUndoRoot = kUndoRootValue;
constexpr std::string_view kReplaces = "Replaces";
constexpr std::string_view kRootSuffix = ".Root";
// A list's parts in the start record are named LIST#1, LIST#2, ...
constexpr char kPartMark = '#';

// The record's own texts, REG_SZ, in the order they are written.
struct TextField {
  std::string_view name;
  std::string Record::*member;
};
constexpr TextField kTextFields[] = {
    {"Root", &Record::root},
    {"Time", &Record::time},
};
// The start record has no root of its own: its parts name theirs.
constexpr std::size_t kStartTextFields = 1;

constexpr std::string_view kTypeSuffix = ".Type";

// A list's numbers, after its entry, in the order they are written (a
// rewrite puts every checksum after the other numbers). Each is a REG_DWORD
// or a REG_QWORD of `bytes` bytes, at most `most`; `range` says what a larger
// one should have been.
struct ListNumber {
  std::string_view suffix;
  ValueType type;
  std::size_t bytes;
  std::uint64_t most;
  std::string_view range;
  std::uint64_t (*get)(const RecordedList&);
  void (*set)(RecordedList&, std::uint64_t);
};
constexpr ListNumber kListNumbers[] = {
    {".Existed", ValueType::Dword, 4, 1, "0 or 1",
     [](const RecordedList& list) -> std::uint64_t { return list.existed ? 1 : 0; },
     [](RecordedList& list, std::uint64_t number) { list.existed = number == 1; }},
    {".Type",
     ValueType::Dword,
     4,
     UINT32_MAX,
     {},
     [](const RecordedList& list) { return static_cast<std::uint64_t>(list.type); },
     [](RecordedList& list, std::uint64_t number) { list.type = static_cast<ValueType>(number); }},
    {".EndingZeros", ValueType::Dword, 4, kMostEndingZeros, "a number of zeros a list can end with",
     [](const RecordedList& list) -> std::uint64_t { return list.endingZeros; },
     [](RecordedList& list, std::uint64_t number) {
       list.endingZeros = static_cast<std::uint32_t>(number);
     }},
    {".Checksum",
     ValueType::Qword,
     8,
     UINT64_MAX,
     {},
     [](const RecordedList& list) { return list.checksum; },
     [](RecordedList& list, std::uint64_t number) { list.checksum = number; }},
};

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
  const auto dwordValue = [&](std::string_view name, std::uint64_t number) {
    values.push_back({std::string(name), ValueType::Dword, littleEndian(number, 4)});
  };
  const auto textValue = [&](std::string name, const std::string& text) {
    values.push_back({std::move(name), ValueType::String, storedData(text)});
  };
  // First: a record cut short while it is written has it. The root an undo
  // takes back goes before the mark, and stays until after it is gone.
  if (record.start && !record.undoRoot.empty()) textValue(std::string(kUndoRoot), record.undoRoot);
  if (record.pending != Record::Pending::None) {
    dwordValue(kPending, static_cast<std::uint32_t>(record.pending));
  }
  if (record.replaces != 0) dwordValue(kReplaces, record.replaces);
  dwordValue(kFormat, kRecordFormat);
  if (record.start) dwordValue(kStart, 1);
  for (std::size_t i = record.start ? kStartTextFields : 0; i < std::size(kTextFields); ++i) {
    textValue(std::string(kTextFields[i].name), record.*kTextFields[i].member);
  }
  std::vector<std::string> names;
  for (const RecordedVariable& variable : record.variables) {
    if (variable.before.outcome == ValueRead::Outcome::Found) {
      values.push_back(
          {variable.name + std::string(kBefore), variable.before.type, variable.before.data});
    }
    textValue(variable.name + std::string(kAfter), variable.after);
    if (record.start) textValue(variable.name + std::string(kRootSuffix), variable.root);
    names.push_back(variable.name);
  }
  std::map<std::string, std::uint32_t, NameLess> lastPart;
  for (const RecordedList& list : record.lists) {
    lastPart[list.name] = std::max(lastPart[list.name], list.part);
  }
  for (const RecordedList& list : record.lists) {
    const std::uint32_t part = list.part != 0 ? list.part : ++lastPart[list.name];
    const std::string name =
        record.start ? list.name + kPartMark + std::to_string(part) : list.name;
    textValue(name + std::string(kEntry), list.entry);
    for (const ListNumber& number : kListNumbers) {
      values.push_back({name + std::string(number.suffix), number.type,
                        littleEndian(number.get(list), number.bytes)});
    }
    if (record.start) textValue(name + std::string(kRootSuffix), list.root);
    names.push_back(name);
  }
  // Last: a record cut short while it was being written lacks it.
  values.push_back({std::string(kVariables), ValueType::MultiString, multiString(names)});
  return values;
}

namespace {

// The variable a value of a record is of: its name before the first dot,
// without a start record's part number.
std::string variableOf(std::string_view valueName) {
  std::string_view name = valueName.substr(0, valueName.find('.'));
  return std::string(name.substr(0, name.find(kPartMark)));
}

// A start record's name of a list's part, LIST#N, split: the list's name,
// or nothing when it is not one.
std::optional<std::string> partList(std::string_view name) {
  const std::size_t mark = name.find(kPartMark);
  if (mark == std::string_view::npos || mark + 1 == name.size() || name.size() - mark > 10) {
    return std::nullopt;
  }
  for (std::size_t i = mark + 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return std::nullopt;
  }
  if (name[mark + 1] == '0') return std::nullopt;
  return std::string(name.substr(0, mark));
}

}  // namespace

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
  // A key made, its first value not yet written.
  if (values.empty()) return {std::nullopt, "holds no values", true};

  std::map<std::string, const NamedValue*, NameLess> seen;
  for (const NamedValue& value : values) {
    if (!seen.emplace(value.name, &value).second) {
      return {std::nullopt, "holds value " + value.name + " twice"};
    }
  }
  if (const NamedValue* format = find(kFormat)) {
    const std::optional<std::uint64_t> read = numberOf(*format, ValueType::Dword, 4);
    if (!read || *read == 0) return wrongType(kFormat, "a format number (REG_DWORD)");
    if (*read > kRecordFormat) {
      DecodedRecord newer{std::nullopt, "was written by a newer tandrivo"};
      newer.newer = true;
      return newer;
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
    // A first write or a copy cut short; an undo's mark without Variables is
    // nothing the program writes.
    torn.cutShort =
        record.pending == Record::Pending::Run || record.pending == Record::Pending::Copy;
    return torn;
  }
  const std::optional<std::vector<std::string>> names = stringsOf(*variables);
  if (!names) return wrongType(kVariables, "a list of names (REG_MULTI_SZ)");

  std::set<std::string, NameLess> expected = {std::string(kVariables), std::string(kPending),
                                              std::string(kFormat)};
  if (const NamedValue* start = find(kStart)) {
    if (numberOf(*start, ValueType::Dword, 4) != std::optional<std::uint64_t>(1)) {
      return wrongType(kStart, "1");
    }
    record.start = true;
    expected.insert(std::string(kStart));
  }
  if (record.start) {
    if (const NamedValue* undoRoot = find(kUndoRoot)) {
      const std::optional<std::string> text = textOf(*undoRoot);
      if (!text || text->empty()) return wrongType(kUndoRoot, "a root directory (REG_SZ)");
      // Left after the mark went, by an undo cut short as it finished.
      if (record.pending == Record::Pending::Undo) record.undoRoot = *text;
      expected.insert(std::string(kUndoRoot));
    }
    if (record.pending == Record::Pending::Undo && record.undoRoot.empty()) {
      return {std::nullopt, "has no value " + std::string(kUndoRoot)};
    }
    if (const NamedValue* replaces = find(kReplaces)) {
      const std::optional<std::uint64_t> read = numberOf(*replaces, ValueType::Dword, 4);
      if (!read || *read == 0 || record.pending != Record::Pending::Copy) {
        return wrongType(kReplaces, "the number of a record it folds in");
      }
      record.replaces = static_cast<std::uint32_t>(*read);
      expected.insert(std::string(kReplaces));
    }
  }
  for (std::size_t i = record.start ? kStartTextFields : 0; i < std::size(kTextFields); ++i) {
    const TextField& field = kTextFields[i];
    const NamedValue* value = find(field.name);
    if (value == nullptr) return {std::nullopt, "has no value " + std::string(field.name)};
    const std::optional<std::string> text = textOf(*value);
    if (!text) return wrongType(field.name, "text (REG_SZ)");
    record.*field.member = *text;
    expected.insert(std::string(field.name));
  }
  if (!record.start && record.root.empty()) return {std::nullopt, "names no root directory"};
  // A start record's part names the root of its run.
  const auto rootOf = [&](const std::string& name,
                          std::string& root) -> std::optional<DecodedRecord> {
    if (!record.start) return std::nullopt;
    const std::string valueName = name + std::string(kRootSuffix);
    const NamedValue* value = find(valueName);
    if (value == nullptr) return DecodedRecord{std::nullopt, "has no value " + valueName};
    const std::optional<std::string> text = textOf(*value);
    if (!text || text->empty()) return wrongType(valueName, "a root directory (REG_SZ)");
    root = *text;
    expected.insert(valueName);
    return std::nullopt;
  };

  for (const std::string& name : *names) {
    const std::optional<std::string> part = record.start ? partList(name) : std::nullopt;
    const std::string variableName = part ? *part : name;
    const bool set = !part && isSet(name);
    if (!set && !isList(variableName)) {
      return {std::nullopt, "names variable " + name + ", which Tandrivo does not manage"};
    }
    if (record.start && !set && !part) {
      return {std::nullopt, "names variable " + name + " without the number of its part"};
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
      if (auto bad = rootOf(name, variable.root)) return std::move(*bad);
      expected.insert(name + std::string(kAfter));
      expected.insert(name + std::string(kBefore));
      record.variables.push_back(std::move(variable));
      continue;
    }
    RecordedList list{variableName, {}};
    if (part)
      list.part = static_cast<std::uint32_t>(std::stoul(name.substr(name.find(kPartMark) + 1)));
    const std::string entryName = name + std::string(kEntry);
    const NamedValue* entry = find(entryName);
    if (entry == nullptr) return {std::nullopt, "has no value " + entryName};
    const std::optional<std::string> text = textOf(*entry);
    if (!text || text->empty() || text->find(';') != std::string::npos) {
      return wrongType(entryName, "a directory (REG_SZ)");
    }
    list.entry = *text;
    std::uint64_t numbers[std::size(kListNumbers)] = {};
    for (std::size_t i = 0; i < std::size(kListNumbers); ++i) {
      const ListNumber& field = kListNumbers[i];
      const std::string valueName = name + std::string(field.suffix);
      const NamedValue* value = find(valueName);
      if (value == nullptr) return {std::nullopt, "has no value " + valueName};
      const std::optional<std::uint64_t> read = numberOf(*value, field.type, field.bytes);
      if (!read) return wrongType(valueName, "a " + typeName(field.type));
      numbers[i] = *read;
      expected.insert(valueName);
    }
    for (std::size_t i = 0; i < std::size(kListNumbers); ++i) {
      const ListNumber& field = kListNumbers[i];
      if (numbers[i] > field.most) return wrongType(name + std::string(field.suffix), field.range);
      field.set(list, numbers[i]);
    }
    if (list.existed && !isText(list.type)) {
      return wrongType(name + std::string(kTypeSuffix), "a text type");
    }
    if (auto bad = rootOf(name, list.root)) return std::move(*bad);
    expected.insert(entryName);
    record.lists.push_back(std::move(list));
  }
  for (const NamedValue& value : values) {
    if (expected.count(value.name) > 0) continue;
    const std::size_t dot = value.name.find('.');
    const std::string variable = variableOf(value.name);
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

Record partsOf(const Record& start, const std::string& root) {
  Record parts;
  parts.number = start.number;
  parts.root = root;
  parts.time = start.time;
  parts.start = true;
  for (const RecordedVariable& variable : start.variables) {
    if (variable.root == root) parts.variables.push_back(variable);
  }
  for (const RecordedList& list : start.lists) {
    if (list.root == root) parts.lists.push_back(list);
  }
  return parts;
}

std::vector<std::string> partRoots(const Record& start) {
  std::vector<std::string> roots;
  const auto add = [&](const std::string& root) {
    if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
  };
  for (auto list = start.lists.rbegin(); list != start.lists.rend(); ++list) add(list->root);
  for (auto variable = start.variables.rbegin(); variable != start.variables.rend(); ++variable) {
    add(variable->root);
  }
  return roots;
}

Record foldRecord(const Record& start, const Record& folded,
                  const std::function<ValueRead(const std::string&)>& listNow) {
  Record merged;
  if (start.start) {
    merged.variables = start.variables;
    merged.lists = start.lists;
  }
  merged.start = true;
  merged.time = folded.time;
  for (const RecordedVariable& variable : folded.variables) {
    RecordedVariable part{variable.name, variable.before, variable.after, folded.root};
    const auto earlier = std::find_if(
        merged.variables.begin(), merged.variables.end(),
        [&](const RecordedVariable& other) { return sameName(other.name, variable.name); });
    if (earlier != merged.variables.end()) {
      // What it held before the first of the runs, unless it was changed in between.
      if (variable.before == ValueRead::found(ValueType::String, storedData(earlier->after))) {
        part.before = earlier->before;
      }
      merged.variables.erase(earlier);
    }
    merged.variables.push_back(std::move(part));
  }
  for (const RecordedList& list : folded.lists) {
    merged.lists.push_back(list);
    merged.lists.back().root = folded.root;
  }
  // A fold writes a new key: its parts are numbered afresh.
  // An entry that is no longer on its list needs nothing taken back; of one
  // added twice, the earlier was taken off before the later was added.
  std::vector<RecordedList> kept;
  std::map<std::string, ValueRead, NameLess> now;
  for (std::size_t i = 0; i < merged.lists.size(); ++i) {
    const RecordedList& part = merged.lists[i];
    const bool addedAgain =
        std::any_of(merged.lists.begin() + static_cast<std::ptrdiff_t>(i) + 1, merged.lists.end(),
                    [&](const RecordedList& later) {
                      return sameName(later.name, part.name) && later.entry == part.entry;
                    });
    if (addedAgain) continue;
    if (now.count(part.name) == 0) now.emplace(part.name, listNow(part.name));
    const ValueRead& value = now.at(part.name);
    if (value.outcome != ValueRead::Outcome::Failed && !listHolds(value, part.entry)) continue;
    kept.push_back(part);
  }
  std::uint32_t part = 0;
  for (RecordedList& list : kept) list.part = ++part;
  merged.lists = std::move(kept);
  return merged;
}

bool sameRoot(std::string_view recorded, std::string_view root) {
  const auto trimmed = [](std::string_view path) {
    if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    return path;
  };
  return sameName(trimmed(recorded), trimmed(root));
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

}  // namespace tandrivo
