// The record's form as stored: its values in the layout a user reads in
// regedit, and everything not in that form refused.
#include "envwriter/record_format.h"
#include "envwriter/value_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fixtures.h"
#include "platform/memory_platform.h"
#include "record_test.h"

namespace tandrivo {
namespace {

using Names = std::vector<std::string>;

// The layout a user reads in regedit, value by value.
TEST_F(RecordTest, LayoutNamesEachPart) {
  // A variable that had a value, a variable that was not there and a part of a list: each is
  // stored in its own way. The checksum has its highest bit set, so one cut to 32 bits on the way
  // would show when the record is read back below.
  const Record sample{
      3,
      "C:\\ruk",
      "2026-12-18 10:00:00 UTC",
      {{"LIBRARY_PATH", ValueRead::found(ValueType::String, storedData("D:\\lib")), "C:\\ruk\\lib"},
       {"RUKTMPDIR", ValueRead::notFound(), "C:\\ruk\\tmp"}},
      {{"PATH", "C:\\ruk\\bin", false, ValueType::String, 0, 0xcbf29ce484222325ULL}},
  };
  const std::vector<NamedValue> values = encodeRecord(sample);
  Names names;
  for (const NamedValue& value : values) names.push_back(value.name);
  // A variable that was not there gets no Before value: RUKTMPDIR has only its After, while
  // LIBRARY_PATH has both. Variables comes last, so a record whose writing stopped halfway lacks
  // it, and that is how decodeRecord knows an incomplete record.
  EXPECT_EQ(names, (Names{"Format", "Root", "Time", "LIBRARY_PATH.Before", "LIBRARY_PATH.After",
                          "RUKTMPDIR.After", "PATH.Entry", "PATH.Existed", "PATH.Type",
                          "PATH.EndingZeros", "PATH.Checksum", "Variables"}));
  EXPECT_EQ(values.back().type, ValueType::MultiString);
  // A REG_MULTI_SZ holds each text with its own ending zero, then one more zero that closes the
  // list. A character takes two bytes here, so the closing zero is two zero bytes.
  EXPECT_EQ(values.back().data, storedData("LIBRARY_PATH") + storedData("RUKTMPDIR") +
                                    storedData("PATH") + std::string(2, '\0'));
  // No value holds the record's number: the 3 of the sample can come only from the key's name, so
  // this also checks that the name is read as a number.
  EXPECT_EQ(decodeRecord("0000000003", values).record, sample);

  // The start record: each variable's last value, root and run in one value,
  // each part of a list in one, and Runs first of what a fold writes.
  Record start{
      7,
      "",
      "2026-12-18 10:00:00 UTC",
      {{"RUKTMPDIR", ValueRead::found(ValueType::String, storedData("D:\\t")), "C:\\ruk\\tmp",
        "C:\\ruk", 3}},
      {{"PATH", "C:\\ruk\\bin", true, ValueType::ExpandString, 2, 42, true, "C:\\ruk", 3}}};
  // A start record stands for no single run. Its own root is therefore empty, and the variable and
  // the part each carry the root and the number of the run they came from, here C:\ruk and 3.
  start.start = true;
  start.foldedLast = 3;
  start.foldedRuns = {{"C:\\ruk", 2}};
  // A start record stores an undo under way as the value UndoRoot, which holds the root, and not
  // as the value Pending that a run's record has. A start record that holds Pending is refused in
  // the next test.
  start.pending = Record::Pending::Undo;
  start.undoRoot = "C:\\ruk";
  const std::vector<NamedValue> startValues = encodeRecord(start);
  names.clear();
  for (const NamedValue& value : startValues) names.push_back(value.name);
  // Against a run's record, Root and Variables are gone, and the part of PATH is one value instead
  // of five. The run's number moves into that value's name: run 3 gives PATH#3, so parts from
  // several runs can stand side by side.
  EXPECT_EQ(names, (Names{"UndoRoot", "Format", "Start", "Runs", "Time", "RUKTMPDIR.Before",
                          "RUKTMPDIR.Last", "PATH#3"}));
  // The first line is the last folded run, then comes a line for each root. The pair is turned
  // round when written, so root C:\ruk with 2 gives "2 C:\ruk": with the count in front, the rest
  // of the line is the root, spaces and all.
  EXPECT_EQ(startValues[3].data, multiString({"3", "2 C:\\ruk"}));
  // The name RUKTMPDIR.Last has no room for the run's number, so the number is a line of its own
  // here, after the value and the root.
  EXPECT_EQ(startValues[6].data, multiString({"C:\\ruk\\tmp", "C:\\ruk", "3"}));
  // After the entry and its root come existed as 1, the type as its registry number (REG_EXPAND_SZ
  // is 2), the 2 ending zeros, the checksum 42 in decimal and the last flag as 1. The run's number
  // is not among the lines, because the name holds it.
  EXPECT_EQ(startValues[7].data,
            multiString({"C:\\ruk\\bin", "C:\\ruk", "1", "2", "2", "42", "1"}));
  EXPECT_EQ(decodeRecord("0000000007", startValues).record, start);
}

// A record that is not exactly what the program writes is never guessed at.
TEST_F(RecordTest, RefusesRecordsNotInTheFormWritten) {
  // Valid as it stands, which a check further down relies on, so a case that changes one value is
  // refused for that change alone.
  const Record sample{
      1,
      "C:\\ruk",
      "2026-12-18 10:00:00 UTC",
      {{"LIBRARY_PATH", ValueRead::notFound(), "C:\\ruk\\lib"}},
      {{"PATH", "C:\\ruk\\bin", true, ValueType::String, 1, 42}},
  };
  const auto without = [&](const std::string& name) {
    std::vector<NamedValue> values = encodeRecord(sample);
    values.erase(std::remove_if(values.begin(), values.end(),
                                [&](const NamedValue& value) { return value.name == name; }),
                 values.end());
    return values;
  };
  // Replaces the value of that name, or adds it. Either way it goes to the end, so the accepted
  // records below also show that decodeRecord does not depend on the order of the values.
  // `without` compares names with their letter case: a value ROOT leaves Root in place, and the
  // record then holds both, as the case "value twice" needs. The name must be read before `extra`
  // is moved from.
  const auto with = [&](NamedValue extra) {
    std::vector<NamedValue> values = without(extra.name);
    values.push_back(std::move(extra));
    return values;
  };
  // The start record's own forms, from one that holds a variable and a part.
  Record start{7,
               "",
               "2026-12-18 10:00:00 UTC",
               {{"LIBRARY_PATH", ValueRead::notFound(), "C:\\ruk\\lib", "C:\\ruk", 1}},
               {{"PATH", "C:\\ruk\\bin", false, ValueType::String, 0, 42, false, "D:\\ruk", 2}}};
  // The variable comes from run 1 of C:\ruk and the part from run 2 of D:\ruk, so the last folded
  // run is 2 and each root counts one run.
  start.start = true;
  start.foldedLast = 2;
  start.foldedRuns = {{"D:\\ruk", 1}, {"C:\\ruk", 1}};
  // Does for the start record what `without` and `with` do for a run's record, but for several
  // values at once. The value of the same name is taken out first; the new one is then added at
  // the end, unless its type is None, which means that it stays out.
  const auto startWith = [&](std::vector<NamedValue> changed) {
    std::vector<NamedValue> values = encodeRecord(start);
    for (NamedValue& value : changed) {
      values.erase(std::remove_if(values.begin(), values.end(),
                                  [&](const NamedValue& old) { return old.name == value.name; }),
                   values.end());
      if (value.type != ValueType::None) values.push_back(std::move(value));
    }
    return values;
  };
  // Builds a well-formed Variables value, so a case that uses it is refused for what it names or
  // where it stands, not for its data.
  const auto names = [](std::initializer_list<const char*> listed) {
    std::string data;
    for (const char* name : listed) data += storedData(name);
    return NamedValue{"Variables", ValueType::MultiString, data + std::string(2, '\0')};
  };
  const NamedValue gone{"Start", ValueType::None, {}};  // a value left out, by its name
  const auto none = [&](const char* name) {
    NamedValue value = gone;
    value.name = name;
    return value;
  };
  // Text with its ending zero, valid as REG_SZ data, so the cases that use it are refused for the
  // value's name.
  const std::string sz = storedData("x");
  // One message serves for a wrong type, a wrong number of lines and a bad run number. The number
  // is held to the one way it is written: 0, 01 and the eleven digits of 10000000000 are all
  // refused.
  const char* const kLastProblem =
      "holds value LIBRARY_PATH.Last that is not a value, a root directory and a record number "
      "(REG_MULTI_SZ)";
  // Here too one message serves for all seven lines. Existed and the last flag must be 0 or 1, the
  // type a text type (4 is REG_DWORD), the zeros at most 32767 and the checksum a number. The
  // entry must be a single directory, so C:\a;C:\b is refused as two.
  const char* const kPartProblem =
      "holds value PATH#2 that is not an entry, its root directory and what the list was before "
      "it (REG_MULTI_SZ)";
  // The name and the type stay right, so only the lines can be at fault. `part` does the same for
  // PATH#2.
  const auto last = [&](const std::vector<std::string>& lines) {
    return startWith({{"LIBRARY_PATH.Last", ValueType::MultiString, multiString(lines)}});
  };
  const auto part = [&](const std::vector<std::string>& lines) {
    return startWith({{"PATH#2", ValueType::MultiString, multiString(lines)}});
  };
  // Both are valid data, so the cases that use them are refused for the value's name, such as
  // PATH.Last or PATH#02. The second also serves in a record near the end that must be accepted.
  const std::string lastOf = multiString({"C:\\ruk\\lib", "C:\\ruk", "1"});
  const std::string partOf = multiString({"C:\\ruk\\bin", "D:\\ruk", "0", "1", "0", "42", "0"});
  // The rows down to the part in a run's record change `sample`; those after it change `start`.
  // Names are compared without regard to letter case: library_path beside LIBRARY_PATH is one
  // variable named twice, and ROOT beside Root is one value held twice.
  const struct {
    const char* name;
    // A right number in the wrong form is still refused. Pending as a REG_QWORD holds the number 1
    // in eight bytes but must be a REG_DWORD, and a checksum marked REG_QWORD with only four bytes
    // of data fails on its size.
    std::vector<NamedValue> values;
    // The exact text, which follows the record's key in the error a user reads. It therefore
    // starts with a verb and names the value or the variable at fault.
    const char* problem;
  } cases[] = {
      {"cut short", without("Variables"), "is incomplete: it has no value Variables"},
      {"no after", without("LIBRARY_PATH.After"), "has no value LIBRARY_PATH.After"},
      {"no root", without("Root"), "has no value Root"},
      {"no list part", without("PATH.Checksum"), "has no value PATH.Checksum"},
      {"root not text", with({"Root", ValueType::Dword, dword(1)}),
       "holds value Root that is not text (REG_SZ)"},
      {"after without zero", with({"LIBRARY_PATH.After", ValueType::String, std::string("x\0", 2)}),
       "holds value LIBRARY_PATH.After that is not text (REG_SZ)"},
      {"existed 2", with({"PATH.Existed", ValueType::Dword, dword(2)}),
       "holds value PATH.Existed that is not 0 or 1"},
      {"type not text", with({"PATH.Type", ValueType::Dword, dword(4)}),
       "holds value PATH.Type that is not a text type"},
      {"foreign variable",
       with({"Variables", ValueType::MultiString,
             storedData("LIBRARY_PATH") + storedData("PATH") + storedData("TEMP") +
                 std::string(2, '\0')}),
       "names variable TEMP, which Tandrivo does not manage"},
      {"foreign value", with({"TEMP.After", ValueType::String, sz}),
       "names variable TEMP, which Tandrivo does not manage"},
      {"stray value", with({"Comment", ValueType::String, sz}),
       "holds value Comment, which no record of Tandrivo has"},
      {"before not named", with({"RUKTMPDIR.Before", ValueType::String, sz}),
       "holds value RUKTMPDIR.Before, which no record of Tandrivo has"},
      {"list cut", with({"Variables", ValueType::MultiString, storedData("PATH")}),
       "holds value Variables that is not a list of names (REG_MULTI_SZ)"},
      {"data after the list",
       with({"Variables", ValueType::MultiString,
             storedData("LIBRARY_PATH") + storedData("PATH") + std::string(2, '\0') +
                 storedData("x")}),
       "holds value Variables that is not a list of names (REG_MULTI_SZ)"},
      {"variable named twice",
       with({"Variables", ValueType::MultiString,
             storedData("LIBRARY_PATH") + storedData("PATH") + storedData("library_path") +
                 std::string(2, '\0')}),
       "names variable LIBRARY_PATH twice"},
      {"value twice", with({"ROOT", ValueType::String, sz}), "holds value ROOT twice"},
      {"empty root", with({"Root", ValueType::String, storedData("")}), "names no root directory"},
      {"empty entry", with({"PATH.Entry", ValueType::String, storedData("")}),
       "holds value PATH.Entry that is not a directory (REG_SZ)"},
      {"entry of two", with({"PATH.Entry", ValueType::String, storedData("C:\\a;C:\\b")}),
       "holds value PATH.Entry that is not a directory (REG_SZ)"},
      {"checksum a dword", with({"PATH.Checksum", ValueType::Dword, dword(42)}),
       "holds value PATH.Checksum that is not a REG_QWORD"},
      {"checksum short", with({"PATH.Checksum", ValueType::Qword, dword(42)}),
       "holds value PATH.Checksum that is not a REG_QWORD"},
      {"zeros a run never writes", with({"PATH.EndingZeros", ValueType::Dword, dword(0x10000000)}),
       "holds value PATH.EndingZeros that is not a number of zeros a list can end with"},
      {"zeros past the bound", with({"PATH.EndingZeros", ValueType::Dword, dword(32768)}),
       "holds value PATH.EndingZeros that is not a number of zeros a list can end with"},
      {"pending unknown", with({"Pending", ValueType::Dword, dword(4)}),
       "holds value Pending that is not 1 or 2"},
      {"pending 3, which no record has now", with({"Pending", ValueType::Dword, dword(3)}),
       "holds value Pending that is not 1 or 2"},
      {"pending a qword", with({"Pending", ValueType::Qword, dword(1) + dword(0)}),
       "holds value Pending that is not 1 or 2"},
      {"format 0", with({"Format", ValueType::Dword, dword(0)}),
       "holds value Format that is not a format number (REG_DWORD)"},
      {"format text", with({"Format", ValueType::String, storedData("1")}),
       "holds value Format that is not a format number (REG_DWORD)"},
      {"format 1", with({"Format", ValueType::Dword, dword(1)}),
       "was written by an earlier tandrivo"},
      {"no format", without("Format"), "was written by an earlier tandrivo"},
      {"format 3", with({"Format", ValueType::Dword, dword(3)}), "was written by a newer tandrivo"},
      {"no time", without("Time"), "has no value Time"},
      {"existed a qword", with({"PATH.Existed", ValueType::Qword, dword(1) + dword(0)}),
       "holds value PATH.Existed that is not a REG_DWORD"},
      {"a part in a run's record", with(names({"LIBRARY_PATH", "PATH#1"})),
       "names variable PATH#1, which Tandrivo does not manage"},
      {"start other than 1", startWith({{"Start", ValueType::Dword, dword(2)}}),
       "holds value Start that is not 1"},
      {"start of another type", startWith({{"Start", ValueType::String, storedData("1")}}),
       "holds value Start that is not 1"},
      {"start with a root", startWith({{"Root", ValueType::String, storedData("C:\\ruk")}}),
       "holds value Root, which no record of Tandrivo has"},
      {"start with variables", startWith({names({"LIBRARY_PATH"})}),
       "holds value Variables, which no record of Tandrivo has"},
      {"start marked pending", startWith({{"Pending", ValueType::Dword, dword(2)}}),
       "holds value Pending, which no record of Tandrivo has"},
      {"start without time", startWith({none("Time")}), "has no value Time"},
      {"start of format 1", startWith({{"Format", ValueType::Dword, dword(1)}}),
       "was written by an earlier tandrivo"},
      {"an empty undo root", startWith({{"UndoRoot", ValueType::String, storedData("")}}),
       "holds value UndoRoot that is not a root directory (REG_SZ)"},
      {"an undo root not text", startWith({{"UndoRoot", ValueType::Dword, dword(1)}}),
       "holds value UndoRoot that is not a root directory (REG_SZ)"},
      {"a last value of two lines", last({"C:\\ruk\\lib", "C:\\ruk"}), kLastProblem},
      {"a last value of four lines", last({"C:\\ruk\\lib", "C:\\ruk", "1", "1"}), kLastProblem},
      {"a last value of run 0", last({"C:\\ruk\\lib", "C:\\ruk", "0"}), kLastProblem},
      {"a last value's run with a leading zero", last({"C:\\ruk\\lib", "C:\\ruk", "01"}),
       kLastProblem},
      {"a last value's run of eleven digits", last({"C:\\ruk\\lib", "C:\\ruk", "10000000000"}),
       kLastProblem},
      {"a last value not a list",
       startWith({{"LIBRARY_PATH.Last", ValueType::String, storedData("C:\\ruk\\lib")}}),
       kLastProblem},
      {"a last value of a list", startWith({{"PATH.Last", ValueType::MultiString, lastOf}}),
       "holds value PATH.Last, which no record of Tandrivo has"},
      {"a last value of another variable",
       startWith({{"TEMP.Last", ValueType::MultiString, lastOf}}),
       "names variable TEMP, which Tandrivo does not manage"},
      {"a before of a list", startWith({{"PATH.Before", ValueType::String, sz}}),
       "holds value PATH.Before, which no record of Tandrivo has"},
      {"a before of another variable", startWith({{"TEMP.Before", ValueType::String, sz}}),
       "names variable TEMP, which Tandrivo does not manage"},
      {"an after", startWith({{"LIBRARY_PATH.After", ValueType::String, sz}}),
       "holds value LIBRARY_PATH.After, which no record of Tandrivo has"},
      {"a part of six lines", part({"C:\\ruk\\bin", "D:\\ruk", "0", "1", "0", "42"}), kPartProblem},
      {"a part that existed twice", part({"C:\\ruk\\bin", "D:\\ruk", "2", "1", "0", "42", "0"}),
       kPartProblem},
      {"a part not text before", part({"C:\\ruk\\bin", "D:\\ruk", "1", "4", "0", "42", "0"}),
       kPartProblem},
      {"a part past the zeros", part({"C:\\ruk\\bin", "D:\\ruk", "0", "1", "32768", "42", "0"}),
       kPartProblem},
      {"a part's checksum not a number", part({"C:\\ruk\\bin", "D:\\ruk", "0", "1", "0", "x", "0"}),
       kPartProblem},
      {"a part first twice", part({"C:\\ruk\\bin", "D:\\ruk", "0", "1", "0", "42", "2"}),
       kPartProblem},
      {"a part of two entries", part({"C:\\a;C:\\b", "D:\\ruk", "0", "1", "0", "42", "0"}),
       kPartProblem},
      {"a part not a list", startWith({{"PATH#2", ValueType::String, storedData("C:\\ruk\\bin")}}),
       kPartProblem},
      {"a part number with a leading zero",
       startWith({{"PATH#02", ValueType::MultiString, partOf}}),
       "holds value PATH#02, which no record of Tandrivo has"},
      {"a part number of eleven digits",
       startWith({{"PATH#10000000000", ValueType::MultiString, partOf}}),
       "holds value PATH#10000000000, which no record of Tandrivo has"},
      {"a part number 0", startWith({{"PATH#0", ValueType::MultiString, partOf}}),
       "holds value PATH#0, which no record of Tandrivo has"},
      {"a part without a number", startWith({{"PATH#", ValueType::MultiString, partOf}}),
       "holds value PATH#, which no record of Tandrivo has"},
      {"a part of a variable", startWith({{"LIBRARY_PATH#2", ValueType::MultiString, partOf}}),
       "holds value LIBRARY_PATH#2, which no record of Tandrivo has"},
      {"a part of another variable", startWith({{"TEMP#2", ValueType::MultiString, partOf}}),
       "names variable TEMP, which Tandrivo does not manage"},
  };
  // The first line must be a run number other than 0, and each further line a count, a space and a
  // root. A count has no leading zero and at most nine digits: 1000000000 is refused here, while
  // 999999999 is read back below.
  const char* const kRunsProblem =
      "holds value Runs that is not a record number, then a count and a root directory on each "
      "line (REG_MULTI_SZ)";
  const auto runs = [&](const std::vector<std::string>& lines) {
    return startWith({{"Runs", ValueType::MultiString, multiString(lines)}});
  };
  // These rows carry no problem of their own, since all of them give kRunsProblem. A root may have
  // only one count, so "1 C:\ruk" followed by "2 C:\ruk" is refused and not added up to 3.
  const struct {
    const char* name;
    std::vector<NamedValue> values;
  } badRuns[] = {
      {"no runs", runs({"2", "0 C:\\ruk"})},
      {"a count with a leading zero", runs({"2", "03 C:\\ruk"})},
      {"a count of ten digits", runs({"2", "1000000000 C:\\ruk"})},
      {"no root", runs({"2", "3 "})},
      {"no count", runs({"2", "C:\\ruk"})},
      {"a root twice", runs({"2", "1 C:\\ruk", "2 C:\\ruk"})},
      {"no run number", runs({"1 C:\\ruk"})},
      {"run number 0", runs({"0", "1 C:\\ruk"})},
      {"nothing", runs({})},
      {"not a list", startWith({{"Runs", ValueType::String, storedData("2")}})},
  };
  for (const auto& c : badRuns) {
    EXPECT_EQ(decodeRecord("0000000001", c.values).problem, kRunsProblem) << c.name;
  }
  Record counted = start;
  // The largest count allowed, and a root with a space in it. The line "2 D:\other ruk" must be
  // split at its first space only, or the root would not come back whole.
  counted.foldedRuns = {{"C:\\ruk", 999999999}, {"D:\\other ruk", 2}};
  EXPECT_EQ(decodeRecord("0000000007", encodeRecord(counted)).record, counted);
  for (const auto& c : cases) {
    // The key's name is well formed for every row, so the problem can come only from the values.
    const DecodedRecord decoded = decodeRecord("0000000001", c.values);
    // A problem must never come with a record, or a caller that looked only at `record` would go
    // on with a damaged one.
    EXPECT_FALSE(decoded.record) << c.name;
    EXPECT_EQ(decoded.problem, c.problem) << c.name;
  }
  // The values are valid, so the name is the only fault: a record number is written with its
  // leading zeros, as in 0000000001.
  EXPECT_EQ(decodeRecord("1", encodeRecord(sample)).problem, "is not named by a record number");
  // Formats 1 and 3 are both refused, but the flags tell them apart: 1 sets `older`, while 3 sets
  // `newer` and leaves `older` unset.
  EXPECT_TRUE(decodeRecord("0000000001", with({"Format", ValueType::Dword, dword(1)})).older);
  EXPECT_FALSE(decodeRecord("0000000001", with({"Format", ValueType::Dword, dword(3)})).older);
  EXPECT_TRUE(decodeRecord("0000000001", with({"Format", ValueType::Dword, dword(3)})).newer);
  // The start record as written reads back; so does one whose variable's
  // Before a fold or an undo cut short left without its Last, which is let go.
  EXPECT_EQ(decodeRecord("0000000007", encodeRecord(start)).record, start);
  // The result equals `start` itself, so RUKTMPDIR does not appear among its variables. A run's
  // record is held to more: the same value there, with RUKTMPDIR not in Variables, is refused in
  // the cases above.
  EXPECT_EQ(
      decodeRecord("0000000007", startWith({{"RUKTMPDIR.Before", ValueType::String, sz}})).record,
      start);
  // Ten digits make a part's number; the parts stand in the order of their runs.
  std::vector<NamedValue> tenth = startWith({{"PATH#9999999999", ValueType::MultiString, partOf}});
  const DecodedRecord ten = decodeRecord("0000000007", tenth);
  // The checks below read through the record, so the test has to stop here if there is none, and
  // it then prints why.
  ASSERT_TRUE(ten.record) << ten.problem;
  ASSERT_EQ(ten.record->lists.size(), 2u);
  EXPECT_EQ(ten.record->lists[0].part, 2u);
  // This number is above 4294967295, so a part's number needs more than 32 bits. It is also far
  // above the last folded run, which Runs still gives as 2, and the record is accepted all the
  // same.
  EXPECT_EQ(ten.record->lists[1].part, 9999999999u);
  // A start record with no part says nothing: made by a fold cut short, or
  // left by an undo that took its last, it is deleted.
  const std::vector<NamedValue> whole = encodeRecord(start);
  // Three stages with neither a variable nor a part: Time and Runs still there, both gone as well,
  // and only the first value of those encoded. The last is cut from `whole` because both iterators
  // must come from the same vector, which two calls of encodeRecord would not give.
  for (const auto& values :
       {startWith({none("LIBRARY_PATH.Last"), none("PATH#2")}),
        startWith({none("LIBRARY_PATH.Last"), none("PATH#2"), none("Time"), none("Runs")}),
        std::vector<NamedValue>(whole.begin(), whole.begin() + 1)}) {
    const DecodedRecord empty = decodeRecord("0000000007", values);
    EXPECT_FALSE(empty.record);
    // `cutShort` is what sets these apart from the damaged records above: there is no record to
    // use, but the key may be deleted instead of being reported.
    EXPECT_TRUE(empty.cutShort) << empty.problem;
  }
  // The most zeros a record may hold is as many as a variable has characters.
  EXPECT_TRUE(decodeRecord("0000000001", with({"PATH.EndingZeros", ValueType::Dword, dword(32767)}))
                  .record);
  // Marked Pending, a record may hold what a rewrite cut short left behind.
  std::vector<NamedValue> pending = with({"Pending", ValueType::Dword, dword(1)});
  // RUKTMPDIR is not in Variables, so without the Pending mark this value would be one that no
  // record has. With the mark the record is accepted.
  pending.push_back({"RUKTMPDIR.After", ValueType::String, sz});
  EXPECT_TRUE(decodeRecord("0000000001", pending).record);
  // `with` has kept Variables, so the search finds it; erasing at end() would be undefined.
  pending.erase(std::find_if(pending.begin(), pending.end(),
                             [](const NamedValue& value) { return value.name == "Variables"; }));
  // The mark does not make up for a missing Variables: without that list the record still counts
  // as cut short.
  EXPECT_TRUE(decodeRecord("0000000001", pending).cutShort);
}

}  // namespace
}  // namespace tandrivo
