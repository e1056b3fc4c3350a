#include "envwriter/record_format.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

#include "envwriter/record_fields.h"
#include "envwriter/record_keys.h"
#include "envwriter/tables.h"
#include "envwriter/value_data.h"
#include "platform/text.h"

namespace tandrivo {
namespace {

using namespace record_fields;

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

std::vector<NamedValue> encodeRecord(const Record& record) {
  std::vector<NamedValue> values;
  const auto dwordValue = [&](std::string_view name, std::uint64_t number) {
    values.push_back({std::string(name), ValueType::Dword, numberData(number, 4)});
  };
  const auto textValue = [&](std::string name, const std::string& text) {
    values.push_back({std::move(name), ValueType::String, storedData(text)});
  };
  // First: a record cut short while it is written has it. The root an undo
  // takes back goes before the mark, and stays until after it is gone.
  if (record.start && !record.undoRoot.empty())
    textValue(std::string(kUndoRootValue), record.undoRoot);
  if (record.pending != Record::Pending::None)
    dwordValue(kPendingValue, static_cast<std::uint32_t>(record.pending));
  if (record.replaces != 0) dwordValue(kReplaces, record.replaces);
  dwordValue(kFormat, kRecordFormat);
  if (record.start) dwordValue(kStart, 1);
  for (std::size_t i = record.start ? kStartTextFields : 0; i < std::size(kTextFields); ++i) {
    textValue(std::string(kTextFields[i].name), record.*kTextFields[i].member);
  }
  if (record.start && !record.foldedRuns.empty()) {
    values.push_back(
        {std::string(kFoldedRuns), ValueType::MultiString, countsData(record.foldedRuns)});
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
  for (const RecordedList& list : record.lists) {
    // A fold numbers the parts, and a rewrite keeps their numbers.
    const std::string name =
        record.start ? list.name + kPartMark + std::to_string(list.part) : list.name;
    textValue(name + std::string(kEntry), list.entry);
    for (const ListNumber& number : kListNumbers) {
      values.push_back({name + std::string(number.suffix), number.type,
                        numberData(number.get(list), number.bytes)});
    }
    if (list.first) dwordValue(name + std::string(kFirst), 1);
    if (record.start) textValue(name + std::string(kRootSuffix), list.root);
    names.push_back(name);
  }
  // Last: a record cut short while it was being written lacks it.
  values.push_back({std::string(kVariables), ValueType::MultiString, multiString(names)});
  return values;
}

namespace {

// What a record's reader refuses with, or nothing when it may go on.
using Refusal = std::optional<DecodedRecord>;

DecodedRecord refused(std::string problem) {
  return {std::nullopt, std::move(problem)};
}

DecodedRecord wrongType(std::string_view name, std::string_view expected) {
  return refused("holds value " + std::string(name) + " that is not " + std::string(expected));
}

// One record's values read by name, each value taken noted, so that what is
// left over at the end can be judged.
class RecordReader {
 public:
  explicit RecordReader(const std::vector<NamedValue>& values) {
    for (const NamedValue& value : values) byName_[value.name] = &value;
  }

  [[nodiscard]] const NamedValue* find(std::string_view name) const {
    const auto found = byName_.find(std::string(name));
    return found == byName_.end() ? nullptr : found->second;
  }
  void take(std::string name) { taken_.insert(std::move(name)); }
  [[nodiscard]] bool taken(const std::string& name) const { return taken_.count(name) > 0; }

  // Start, and a start record's UndoRoot and Replaces.
  [[nodiscard]] Refusal readStart(Record& record) {
    if (const NamedValue* start = find(kStart)) {
      if (numberOf(*start, ValueType::Dword, 4) != std::optional<std::uint64_t>(1)) {
        return wrongType(kStart, "1");
      }
      record.start = true;
      take(std::string(kStart));
    }
    if (!record.start) return std::nullopt;
    if (const NamedValue* undoRoot = find(kUndoRootValue)) {
      const std::optional<std::string> text = textOf(*undoRoot);
      if (!text || text->empty()) return wrongType(kUndoRootValue, "a root directory (REG_SZ)");
      // Left after the mark went, by an undo cut short as it finished.
      if (record.pending == Record::Pending::Undo) record.undoRoot = *text;
      take(std::string(kUndoRootValue));
    }
    if (record.pending == Record::Pending::Undo && record.undoRoot.empty()) {
      return refused("has no value " + std::string(kUndoRootValue));
    }
    if (const NamedValue* runs = find(kFoldedRuns)) {
      std::optional<std::vector<Counted>> counts = countsOf(*runs);
      if (!counts) {
        return wrongType(kFoldedRuns, "a count and a root directory on each line (REG_MULTI_SZ)");
      }
      record.foldedRuns = std::move(*counts);
      take(std::string(kFoldedRuns));
    }
    if (const NamedValue* replaces = find(kReplaces)) {
      const std::optional<std::uint64_t> read = numberOf(*replaces, ValueType::Dword, 4);
      if (!read || *read == 0 || record.pending != Record::Pending::Copy) {
        return wrongType(kReplaces, "the number of a record it folds in");
      }
      record.replaces = static_cast<std::uint32_t>(*read);
      take(std::string(kReplaces));
    }
    return std::nullopt;
  }

  // Root and Time, or a start record's Time.
  [[nodiscard]] Refusal readTextFields(Record& record) {
    for (std::size_t i = record.start ? kStartTextFields : 0; i < std::size(kTextFields); ++i) {
      const TextField& field = kTextFields[i];
      const NamedValue* value = find(field.name);
      if (value == nullptr) return refused("has no value " + std::string(field.name));
      const std::optional<std::string> text = textOf(*value);
      if (!text) return wrongType(field.name, "text (REG_SZ)");
      record.*field.member = *text;
      take(std::string(field.name));
    }
    if (!record.start && record.root.empty()) return refused("names no root directory");
    return std::nullopt;
  }

  // A start record's part names the root of its run.
  [[nodiscard]] Refusal readRoot(const Record& record, const std::string& name, std::string& root) {
    if (!record.start) return std::nullopt;
    const std::string valueName = name + std::string(kRootSuffix);
    const NamedValue* value = find(valueName);
    if (value == nullptr) return refused("has no value " + valueName);
    const std::optional<std::string> text = textOf(*value);
    if (!text || text->empty()) return wrongType(valueName, "a root directory (REG_SZ)");
    root = *text;
    take(valueName);
    return std::nullopt;
  }

  [[nodiscard]] Refusal readVariable(Record& record, const std::string& name) {
    RecordedVariable variable{name, ValueRead::notFound(), {}};
    const NamedValue* after = find(name + std::string(kAfter));
    if (after == nullptr) return refused("has no value " + name + std::string(kAfter));
    const std::optional<std::string> text = textOf(*after);
    if (!text) return wrongType(after->name, "text (REG_SZ)");
    variable.after = *text;
    if (const NamedValue* before = find(name + std::string(kBefore))) {
      variable.before = ValueRead::found(before->type, before->data);
    }
    if (auto bad = readRoot(record, name, variable.root)) return bad;
    take(name + std::string(kAfter));
    take(name + std::string(kBefore));
    record.variables.push_back(std::move(variable));
    return std::nullopt;
  }

  // A list named `name` in Variables: LIST, or a start record's LIST#N.
  [[nodiscard]] Refusal readList(Record& record, const std::string& name,
                                 const std::string& listName, bool part) {
    RecordedList list{listName, {}};
    if (part)
      list.part = static_cast<std::uint32_t>(std::stoul(name.substr(name.find(kPartMark) + 1)));
    const std::string entryName = name + std::string(kEntry);
    const NamedValue* entry = find(entryName);
    if (entry == nullptr) return refused("has no value " + entryName);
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
      if (value == nullptr) return refused("has no value " + valueName);
      const std::optional<std::uint64_t> read = numberOf(*value, field.type, field.bytes);
      if (!read) return wrongType(valueName, "a " + typeName(field.type));
      numbers[i] = *read;
      take(valueName);
    }
    for (std::size_t i = 0; i < std::size(kListNumbers); ++i) {
      const ListNumber& field = kListNumbers[i];
      if (numbers[i] > field.most) return wrongType(name + std::string(field.suffix), field.range);
      field.set(list, numbers[i]);
    }
    if (list.existed && !isText(list.type)) {
      return wrongType(name + std::string(kTypeSuffix), "a text type");
    }
    const NamedValue* one = find(name + std::string(kFirst));  // missing: appended
    list.first = one != nullptr;
    if (list.first && numberOf(*one, ValueType::Dword, 4) != 1u) return wrongType(one->name, "1");
    if (list.first) take(one->name);
    if (auto bad = readRoot(record, name, list.root)) return bad;
    take(entryName);
    record.lists.push_back(std::move(list));
    return std::nullopt;
  }

  // Each name of Variables, as a set variable or a list.
  [[nodiscard]] Refusal readNamed(Record& record, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      const std::optional<std::string> part = record.start ? partList(name) : std::nullopt;
      const std::string variableName = part ? *part : name;
      const bool set = !part && isSet(name);
      if (!set && !isList(variableName)) {
        return refused("names variable " + name + ", which Tandrivo does not manage");
      }
      if (record.start && !set && !part) {
        return refused("names variable " + name + " without the number of its part");
      }
      const bool twice = std::count_if(names.begin(), names.end(), [&](const std::string& other) {
                           return sameName(other, name);
                         }) > 1;
      if (twice) return refused("names variable " + name + " twice");
      if (auto bad = set ? readVariable(record, name)
                         : readList(record, name, variableName, part.has_value())) {
        return bad;
      }
    }
    return std::nullopt;
  }

  // The values no field took.
  [[nodiscard]] Refusal judgeTheRest(const Record& record,
                                     const std::vector<NamedValue>& values) const {
    for (const NamedValue& value : values) {
      if (taken(value.name)) continue;
      const std::size_t dot = value.name.find('.');
      const std::string variable = variableOf(value.name);
      const bool managed = isSet(variable) || isList(variable);
      // Left by a rewrite cut short, which the next run or undo finishes.
      if (dot != std::string::npos && managed && record.pending != Record::Pending::None) {
        continue;
      }
      if (dot != std::string::npos && !managed) {
        return refused("names variable " + variable + ", which Tandrivo does not manage");
      }
      return refused("holds value " + value.name + ", which no record of Tandrivo has");
    }
    return std::nullopt;
  }

 private:
  std::map<std::string, const NamedValue*, NameLess> byName_;
  std::set<std::string, NameLess> taken_;
};

}  // namespace

DecodedRecord decodeRecord(std::string_view keyName, const std::vector<NamedValue>& values) {
  const std::optional<std::uint32_t> number = recordNumber(keyName);
  if (!number) return refused("is not named by a record number");
  RecordReader reader(values);
  // A key made, its first value not yet written.
  if (values.empty()) return {std::nullopt, "holds no values", true};

  std::set<std::string, NameLess> seen;
  for (const NamedValue& value : values) {
    if (!seen.insert(value.name).second) return refused("holds value " + value.name + " twice");
  }
  if (const NamedValue* format = reader.find(kFormat)) {
    const std::optional<std::uint64_t> read = numberOf(*format, ValueType::Dword, 4);
    if (!read || *read == 0) return wrongType(kFormat, "a format number (REG_DWORD)");
    if (*read > kRecordFormat) {
      DecodedRecord newer = refused("was written by a newer tandrivo");
      newer.newer = true;
      return newer;
    }
  }
  Record record;
  record.number = *number;
  if (const NamedValue* pending = reader.find(kPendingValue)) {
    const std::optional<std::uint64_t> state = numberOf(*pending, ValueType::Dword, 4);
    if (!state || *state < 1 || *state > 3) return wrongType(kPendingValue, "1, 2 or 3");
    record.pending = static_cast<Record::Pending>(*state);
  }
  const NamedValue* variables = reader.find(kVariables);
  if (variables == nullptr) {
    DecodedRecord torn = refused("is incomplete: it has no value Variables");
    // A first write or a copy cut short; an undo's mark without Variables is
    // nothing the program writes.
    torn.cutShort =
        record.pending == Record::Pending::Run || record.pending == Record::Pending::Copy;
    return torn;
  }
  const std::optional<std::vector<std::string>> names = stringsOf(*variables);
  if (!names) return wrongType(kVariables, "a list of names (REG_MULTI_SZ)");
  for (const std::string_view name : {kVariables, kPendingValue, kFormat}) {
    reader.take(std::string(name));
  }
  if (auto bad = reader.readStart(record)) return std::move(*bad);
  if (auto bad = reader.readTextFields(record)) return std::move(*bad);
  if (auto bad = reader.readNamed(record, *names)) return std::move(*bad);
  if (auto bad = reader.judgeTheRest(record, values)) return std::move(*bad);
  return {std::move(record), {}};
}

}  // namespace tandrivo
