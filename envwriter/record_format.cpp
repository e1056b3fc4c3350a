#include "envwriter/record_format.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <set>

#include "envwriter/record_fields.h"
#include "envwriter/record_keys.h"
#include "envwriter/record_reader.h"
#include "envwriter/tables.h"
#include "envwriter/value_data.h"
#include "platform/text.h"

namespace tandrivo {
namespace {

using namespace record_fields;
using namespace record_reading;

using Values = std::vector<NamedValue>;

void textValue(Values& values, std::string name, const std::string& text) {
  values.push_back({std::move(name), ValueType::String, storedData(text)});
}

void dwordValue(Values& values, std::string_view name, std::uint64_t number) {
  values.push_back({std::string(name), ValueType::Dword, numberData(number, 4)});
}

// A start record's part of a list: its entry, its root, then its numbers in
// decimal, then 1 when it went first, else 0.
std::vector<std::string> partLines(const RecordedList& list) {
  std::vector<std::string> lines = {list.entry, list.root};
  for (const ListNumber& number : kListNumbers) lines.push_back(std::to_string(number.get(list)));
  lines.emplace_back(list.first ? "1" : "0");
  return lines;
}

// Grown in place, value by value, each written whole: Runs, which names the
// run being folded in, first; what a variable held before goes before its
// last folded value, so that a fold cut short between the two writes both
// again.
Values encodeStart(const Record& record) {
  Values values;
  if (!record.undoRoot.empty()) textValue(values, std::string(kUndoRootValue), record.undoRoot);
  dwordValue(values, kFormat, kRecordFormat);
  dwordValue(values, kStart, 1);
  // A fold's first write: the run it folds is then seen to be folded in.
  std::vector<std::string> runs = {std::to_string(record.foldedLast)};
  for (std::string& line : countLines(record.foldedRuns)) runs.push_back(std::move(line));
  values.push_back({std::string(kFoldedRuns), ValueType::MultiString, multiString(runs)});
  textValue(values, std::string(kTextFields[kStartTextFields].name), record.time);
  for (const RecordedVariable& variable : record.variables) {
    if (variable.before.outcome == ValueRead::Outcome::Found) {
      values.push_back(
          {variable.name + std::string(kBefore), variable.before.type, variable.before.data});
    }
    values.push_back(
        {variable.name + std::string(kLast), ValueType::MultiString,
         multiString({variable.after, variable.root, std::to_string(variable.folded)})});
  }
  for (const RecordedList& list : record.lists) {
    values.push_back({list.name + kPartMark + std::to_string(list.part), ValueType::MultiString,
                      multiString(partLines(list))});
  }
  return values;
}

}  // namespace

std::vector<NamedValue> encodeRecord(const Record& record) {
  if (record.start) return encodeStart(record);
  Values values;
  // First: a record cut short while it is written has it.
  if (record.pending != Record::Pending::None)
    dwordValue(values, kPendingValue, static_cast<std::uint32_t>(record.pending));
  dwordValue(values, kFormat, kRecordFormat);
  for (const TextField& field : kTextFields) {
    textValue(values, std::string(field.name), record.*field.member);
  }
  std::vector<std::string> names;
  for (const RecordedVariable& variable : record.variables) {
    if (variable.before.outcome == ValueRead::Outcome::Found) {
      values.push_back(
          {variable.name + std::string(kBefore), variable.before.type, variable.before.data});
    }
    textValue(values, variable.name + std::string(kAfter), variable.after);
    names.push_back(variable.name);
  }
  for (const RecordedList& list : record.lists) {
    textValue(values, list.name + std::string(kEntry), list.entry);
    for (const ListNumber& number : kListNumbers) {
      values.push_back({list.name + std::string(number.suffix), number.type,
                        numberData(number.get(list), number.bytes)});
    }
    if (list.first) dwordValue(values, list.name + std::string(kFirst), 1);
    names.push_back(list.name);
  }
  // Last: a record cut short while it was being written lacks it.
  values.push_back({std::string(kVariables), ValueType::MultiString, multiString(names)});
  return values;
}

namespace {

// The format: refused unless it is this program's. A record without Format
// is of format 1, which this program does not read.
Refusal readFormat(const RecordReader& reader) {
  const NamedValue* format = reader.find(kFormat);
  std::optional<std::uint64_t> read = 1;
  if (format != nullptr) read = numberOf(*format, ValueType::Dword, 4);
  if (!read || *read == 0) return wrongType(kFormat, "a format number (REG_DWORD)");
  if (*read == kRecordFormat) return std::nullopt;
  DecodedRecord other = refused(*read > kRecordFormat ? "was written by a newer tandrivo"
                                                      : "was written by an earlier tandrivo");
  other.newer = *read > kRecordFormat;
  other.older = *read < kRecordFormat;
  return other;
}

DecodedRecord decodeStart(RecordReader& reader, Record record,
                          const std::vector<NamedValue>& values) {
  if (numberOf(*reader.find(kStart), ValueType::Dword, 4) != std::optional<std::uint64_t>(1)) {
    return wrongType(kStart, "1");
  }
  record.start = true;
  reader.take(std::string(kFormat));
  reader.take(std::string(kStart));
  if (auto bad = reader.readStartMarks(record)) return std::move(*bad);
  if (auto bad = reader.readParts(record, values)) return std::move(*bad);
  // Read without Time: a key a fold made and was cut short in, or an undo
  // took the last part from, says nothing.
  reader.take(std::string(kTextFields[kStartTextFields].name));
  if (auto bad = reader.judgeTheRest(record, values)) return std::move(*bad);
  if (record.variables.empty() && record.lists.empty())
    return {std::nullopt, "holds no parts", true};
  if (auto bad = reader.readTextFields(record)) return std::move(*bad);
  return {std::move(record), {}};
}

DecodedRecord decodeRun(RecordReader& reader, Record record,
                        const std::vector<NamedValue>& values) {
  const NamedValue* variables = reader.find(kVariables);
  if (variables == nullptr) return refused("is incomplete: it has no value Variables");
  const std::optional<std::vector<std::string>> names = stringsOf(*variables);
  if (!names) return wrongType(kVariables, "a list of names (REG_MULTI_SZ)");
  for (const std::string_view name : {kVariables, kPendingValue, kFormat}) {
    reader.take(std::string(name));
  }
  if (auto bad = reader.readTextFields(record)) return std::move(*bad);
  if (auto bad = reader.readNamed(record, *names)) return std::move(*bad);
  if (auto bad = reader.judgeTheRest(record, values)) return std::move(*bad);
  return {std::move(record), {}};
}

}  // namespace

DecodedRecord decodeRecord(std::string_view keyName, const std::vector<NamedValue>& values) {
  const std::optional<std::uint64_t> number = recordNumber(keyName);
  if (!number) return refused("is not named by a record number");
  RecordReader reader(values);
  // A key made, its first value not yet written.
  if (values.empty()) return {std::nullopt, "holds no values", true};
  std::set<std::string, NameLess> seen;
  for (const NamedValue& value : values) {
    if (!seen.insert(value.name).second) return refused("holds value " + value.name + " twice");
  }
  Record record;
  record.number = *number;
  const bool start = reader.find(kStart) != nullptr;
  if (const NamedValue* pending = start ? nullptr : reader.find(kPendingValue)) {
    const std::optional<std::uint64_t> state = numberOf(*pending, ValueType::Dword, 4);
    if (!state || *state < 1 || *state > 2) return wrongType(kPendingValue, "1 or 2");
    record.pending = static_cast<Record::Pending>(*state);
  }
  // A run's first write cut short, before Variables: nothing was changed yet.
  // An undo's mark without Variables is nothing the program writes.
  if (!start && record.pending == Record::Pending::Run && reader.find(kVariables) == nullptr) {
    return {std::nullopt, "is incomplete: it has no value Variables", true};
  }
  if (auto bad = readFormat(reader)) return std::move(*bad);
  // A start record's first value written, its Format: it says nothing yet.
  if (!start && values.size() == 1) return {std::nullopt, "holds no parts yet", true};
  return start ? decodeStart(reader, std::move(record), values)
               : decodeRun(reader, std::move(record), values);
}

}  // namespace tandrivo
