/*
 * Reads a record's registry values back into a Record and stops with a refusal at the first one
 * that does not fit. A RecordReader indexes the values by name; its read methods look up what they
 * need, fill the Record and take the names they have used. judgeTheRest then goes over the values
 * whose names were not taken, so a name must be taken before that call. An empty Refusal means go
 * on, and one that holds a DecodedRecord is handed straight up to the caller.
 */
#include "envwriter/record_reader.h"

#include <algorithm>
#include <iterator>

#include "envwriter/record_fields.h"
#include "envwriter/record_keys.h"
#include "envwriter/tables.h"
#include "envwriter/value_data.h"

namespace tandrivo {
namespace record_reading {

DecodedRecord refused(std::string problem) {
  return {std::nullopt, std::move(problem)};
}

// The expected text completes a sentence, so it has to read well after "is not": "1 or 2" gives
// "holds value Pending that is not 1 or 2".
DecodedRecord wrongType(std::string_view name, std::string_view expected) {
  return refused("holds value " + std::string(name) + " that is not " + std::string(expected));
}

namespace {

using namespace record_fields;

// The variable a value of a record is of: its name before the first dot,
// without a start record's part number.
std::string variableOf(std::string_view valueName) {
  // A name with neither mark comes back whole, since substr takes npos as the rest: PATH.Type and
  // PATH#12 both give PATH, and Runs gives Runs.
  std::string_view name = valueName.substr(0, valueName.find('.'));
  return std::string(name.substr(0, name.find(kPartMark)));
}

// A start record's name of a list's part, LIST#N, split: the list's name,
// or nothing when it is not one.
std::optional<std::string> partList(std::string_view name) {
  const std::size_t mark = name.find(kPartMark);
  // The 11 counts the mark and at most ten digits, so the number cannot pass kMostRecordNumber.
  // readPart relies on this and on the digit check below when it uses decimalOf's answer without
  // testing it.
  if (mark == std::string_view::npos || mark + 1 == name.size() || name.size() - mark > 11) {
    return std::nullopt;
  }
  for (std::size_t i = mark + 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return std::nullopt;
  }
  // Refuses 0, and gives each run one spelling: PATH#012 beside PATH#12 would be two different
  // value names for the same part.
  if (name[mark + 1] == '0') return std::nullopt;
  return std::string(name.substr(0, mark));
}

// A start record's value of `variable` that is not of its kind: one of a
// variable the program manages otherwise, or of one it does not manage.
DecodedRecord notAVariable(const std::string& value, const std::string& variable, bool managed) {
  if (managed) return refused("holds value " + value + ", which no record of Tandrivo has");
  return refused("names variable " + variable + ", which Tandrivo does not manage");
}

// A start record's NAME.Last, and NAME.Before beside it.
Refusal readLast(RecordReader& reader, Record& record, const NamedValue& value,
                 const std::string& name) {
  // isList only picks the message: a list has no .Last, while a name that is neither kind is a
  // variable not managed at all.
  if (!isSet(name)) return notAVariable(value.name, name, isList(name));
  const std::optional<std::vector<std::string>> lines = stringsOf(value);
  std::optional<std::uint64_t> number;
  if (lines && lines->size() == 3) number = decimalOf((*lines)[2], kMostRecordNumber);
  // number is still empty when the value could not be read, had other than three lines, or ended
  // in a line that is no number in range. One test so refuses all of these, and 0, which is no
  // record's number.
  if (!number || *number == 0) {
    return wrongType(value.name, "a value, a root directory and a record number (REG_MULTI_SZ)");
  }
  RecordedVariable variable{name, ValueRead::notFound(), (*lines)[0], (*lines)[1], *number};
  // A missing NAME.Before is no error: before stays notFound, which says the variable was not set.
  // encodeStart writes the value only for a variable that was found.
  if (const NamedValue* before = reader.find(name + std::string(kBefore))) {
    variable.before = ValueRead::found(before->type, before->data);
    reader.take(before->name);
  }
  reader.take(value.name);
  record.variables.push_back(std::move(variable));
  return std::nullopt;
}

// A start record's LIST#N, one value of the lines partLines writes.
Refusal readPart(RecordReader& reader, Record& record, const NamedValue& value,
                 const std::string& list) {
  if (!isList(list)) return notAVariable(value.name, list, isSet(list));
  // Made up front because each check below refuses with the same words.
  const DecodedRecord bad = wrongType(
      value.name, "an entry, its root directory and what the list was before it (REG_MULTI_SZ)");
  const std::optional<std::vector<std::string>> lines = stringsOf(value);
  // Entry, root and First are the 3, and the table adds its four numbers, so a part has seven
  // lines. Taking the size from the table keeps this in step with partLines.
  if (!lines || lines->size() != std::size(kListNumbers) + 3) return bad;
  RecordedList part{list, (*lines)[0]};
  part.root = (*lines)[1];
  part.part = *decimalOf(value.name.substr(value.name.find(kPartMark) + 1), kMostRecordNumber);
  for (std::size_t i = 0; i < std::size(kListNumbers); ++i) {
    const std::optional<std::uint64_t> number = decimalOf((*lines)[i + 2], kListNumbers[i].most);
    if (!number) return bad;
    kListNumbers[i].set(part, *number);
  }
  const std::optional<std::uint64_t> first = decimalOf(lines->back(), 1);
  // A semicolon separates the directories of a list, so an entry that holds one would be more than
  // one directory. The type is judged only for a list that existed.
  if (!first || part.entry.find(';') != std::string::npos || (part.existed && !isText(part.type)))
    return bad;
  part.first = *first == 1;
  reader.take(value.name);
  record.lists.push_back(std::move(part));
  return std::nullopt;
}

// NAME.After must be there; NAME.Before may be missing, which means the variable was not set
// before the run. Root and folded number are not filled in here as readLast does, since a run's
// record does not store them for each variable.
Refusal readVariable(RecordReader& reader, Record& record, const std::string& name) {
  RecordedVariable variable{name, ValueRead::notFound(), {}};
  const NamedValue* after = reader.find(name + std::string(kAfter));
  if (after == nullptr) return refused("has no value " + name + std::string(kAfter));
  const std::optional<std::string> text = textOf(*after);
  if (!text) return wrongType(after->name, "text (REG_SZ)");
  variable.after = *text;
  if (const NamedValue* before = reader.find(name + std::string(kBefore))) {
    variable.before = ValueRead::found(before->type, before->data);
  }
  reader.take(name + std::string(kAfter));
  // Taken even when it was not found: judgeTheRest goes over the values, so a taken name that no
  // value has changes nothing.
  reader.take(name + std::string(kBefore));
  record.variables.push_back(std::move(variable));
  return std::nullopt;
}

// A list named `name` in Variables.
Refusal readList(RecordReader& reader, Record& record, const std::string& name) {
  RecordedList list{name, {}};
  const std::string entryName = name + std::string(kEntry);
  const NamedValue* entry = reader.find(entryName);
  if (entry == nullptr) return refused("has no value " + entryName);
  const std::optional<std::string> text = textOf(*entry);
  if (!text || text->empty() || text->find(';') != std::string::npos) {
    return wrongType(entryName, "a directory (REG_SZ)");
  }
  list.entry = *text;
  // All numbers are read before one is judged, so a missing or mistyped value is reported ahead of
  // one out of range.
  std::uint64_t numbers[std::size(kListNumbers)] = {};
  for (std::size_t i = 0; i < std::size(kListNumbers); ++i) {
    const ListNumber& field = kListNumbers[i];
    const std::string valueName = name + std::string(field.suffix);
    const NamedValue* value = reader.find(valueName);
    if (value == nullptr) return refused("has no value " + valueName);
    const std::optional<std::uint64_t> read = numberOf(*value, field.type, field.bytes);
    if (!read) return wrongType(valueName, "a " + typeName(field.type));
    numbers[i] = *read;
    reader.take(valueName);
  }
  for (std::size_t i = 0; i < std::size(kListNumbers); ++i) {
    const ListNumber& field = kListNumbers[i];
    // Only Existed and EndingZeros can fail here. Type and Checksum allow the largest number of
    // their width, which is why their range text is empty.
    if (numbers[i] > field.most) return wrongType(name + std::string(field.suffix), field.range);
    field.set(list, numbers[i]);
  }
  // Has to follow the loop, which sets both existed and type.
  if (list.existed && !isText(list.type)) {
    return wrongType(name + std::string(kTypeSuffix), "a text type");
  }
  const NamedValue* one = reader.find(name + std::string(kFirst));  // missing: appended
  list.first = one != nullptr;
  // list.first also guards the pointer, which is null when the value is missing. A stored 0 is
  // refused, as encodeRecord leaves the value out instead.
  if (list.first && numberOf(*one, ValueType::Dword, 4) != 1u) return wrongType(one->name, "1");
  if (list.first) reader.take(one->name);
  reader.take(entryName);
  record.lists.push_back(std::move(list));
  return std::nullopt;
}

}  // namespace

// Keeps pointers into the caller's vector, which must outlive the reader and stay unchanged. Of
// two equal names the later would win, but decodeRecord refuses such a record before it looks
// anything up.
RecordReader::RecordReader(const std::vector<NamedValue>& values) {
  for (const NamedValue& value : values) byName_[value.name] = &value;
}

const NamedValue* RecordReader::find(std::string_view name) const {
  const auto found = byName_.find(std::string(name));
  return found == byName_.end() ? nullptr : found->second;
}

void RecordReader::take(std::string name) {
  taken_.insert(std::move(name));
}

bool RecordReader::taken(const std::string& name) const {
  return taken_.count(name) > 0;
}

Refusal RecordReader::readStartMarks(Record& record) {
  if (const NamedValue* undoRoot = find(kUndoRootValue)) {
    const std::optional<std::string> text = textOf(*undoRoot);
    if (!text || text->empty()) return wrongType(kUndoRootValue, "a root directory (REG_SZ)");
    // A start record has no Pending value; UndoRoot being there is the mark, so the state is made
    // from it.
    record.pending = Record::Pending::Undo;
    record.undoRoot = *text;
    take(std::string(kUndoRootValue));
  }
  const NamedValue* runs = find(kFoldedRuns);
  if (runs == nullptr) return std::nullopt;  // none folded in yet
  std::optional<std::vector<std::string>> lines = stringsOf(*runs);
  std::optional<std::uint64_t> last;
  if (lines && !lines->empty()) last = decimalOf(lines->front(), kMostRecordNumber);
  // 0 is dropped like an unreadable number. An empty last leaves counts empty too, so the one
  // refusal below covers a bad value, a bad number and bad counts.
  if (last == std::optional<std::uint64_t>(0)) last.reset();
  // countsOf must see only the count lines: from "12", "3 C:\ruk" the 12 becomes foldedLast and "3
  // C:\ruk" is left.
  if (last) lines->erase(lines->begin());
  std::optional<std::vector<Counted>> counts = last ? countsOf(*lines) : std::nullopt;
  if (!counts) {
    return wrongType(kFoldedRuns,
                     "a record number, then a count and a root directory on each line "
                     "(REG_MULTI_SZ)");
  }
  record.foldedLast = *last;
  record.foldedRuns = std::move(*counts);
  take(std::string(kFoldedRuns));
  return std::nullopt;
}

Refusal RecordReader::readParts(Record& record, const std::vector<NamedValue>& values) {
  for (const NamedValue& value : values) {
    const std::string variable = variableOf(value.name);
    // variableOf gives a prefix of the name, so the substr stays in range. Nothing but .Last may
    // follow it: PATH#1.Last fails here and in partList, and is left for judgeTheRest.
    const bool last = value.name.size() == variable.size() + kLast.size() &&
                      sameName(std::string_view(value.name).substr(variable.size()), kLast);
    Refusal bad;
    if (last) {
      bad = readLast(*this, record, value, variable);
    } else if (const std::optional<std::string> list = partList(value.name)) {
      bad = readPart(*this, record, value, *list);
    }
    if (bad) return bad;
  }
  // The values may come in another order than the runs, PATH#10 ahead of PATH#9, so they are put
  // in order once all are read.
  orderParts(record);
  return std::nullopt;
}

Refusal RecordReader::readTextFields(Record& record) {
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

Refusal RecordReader::readNamed(Record& record, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const bool set = isSet(name);
    if (!set && !isList(name)) {
      return refused("names variable " + name + ", which Tandrivo does not manage");
    }
    // Each name counts itself once, so more than 1 means a second one. decodeRecord's check for
    // doubles compares the names of values, not the names listed inside Variables.
    const bool twice = std::count_if(names.begin(), names.end(), [&](const std::string& other) {
                         return sameName(other, name);
                       }) > 1;
    if (twice) return refused("names variable " + name + " twice");
    if (auto bad = set ? readVariable(*this, record, name) : readList(*this, record, name)) {
      return bad;
    }
  }
  return std::nullopt;
}

Refusal RecordReader::judgeTheRest(const Record& record,
                                   const std::vector<NamedValue>& values) const {
  for (const NamedValue& value : values) {
    if (taken(value.name)) continue;
    const std::size_t dot = value.name.find('.');
    const std::string variable = variableOf(value.name);
    const bool managed = isSet(variable) || isList(variable);
    // Left by a rewrite cut short, which the next run or undo finishes.
    if (!record.start && dot != std::string::npos && managed &&
        record.pending != Record::Pending::None) {
      // So a leftover PATH.Type of a managed PATH that Variables does not list passes while
      // Pending is 1 or 2, and is refused without Pending.
      continue;
    }
    // What a variable held before, left by a fold or an undo cut short
    // between it and the last value: the next writes or deletes it.
    if (record.start && isSet(variable) &&
        sameName(std::string_view(value.name).substr(variable.size()), kBefore)) {
      // readLast takes NAME.Before together with NAME.Last, so only one without its NAME.Last gets
      // this far.
      continue;
    }
    // A dot makes the name some variable's value, so an unknown variable is named in the message;
    // otherwise the value itself is.
    if (dot != std::string::npos && !managed) {
      return refused("names variable " + variable + ", which Tandrivo does not manage");
    }
    return refused("holds value " + value.name + ", which no record of Tandrivo has");
  }
  return std::nullopt;
}

}  // namespace record_reading
}  // namespace tandrivo
