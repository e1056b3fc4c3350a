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
  EXPECT_EQ(names, (Names{"Format", "Root", "Time", "LIBRARY_PATH.Before", "LIBRARY_PATH.After",
                          "RUKTMPDIR.After", "PATH.Entry", "PATH.Existed", "PATH.Type",
                          "PATH.EndingZeros", "PATH.Checksum", "Variables"}));
  EXPECT_EQ(values.back().type, ValueType::MultiString);
  EXPECT_EQ(values.back().data, storedData("LIBRARY_PATH") + storedData("RUKTMPDIR") +
                                    storedData("PATH") + std::string(2, '\0'));
  EXPECT_EQ(decodeRecord("0000000003", values).record, sample);
}

// A record that is not exactly what the program writes is never guessed at.
TEST_F(RecordTest, RefusesRecordsNotInTheFormWritten) {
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
  const auto with = [&](NamedValue extra) {
    std::vector<NamedValue> values = without(extra.name);
    values.push_back(std::move(extra));
    return values;
  };
  // The start record's own forms, from one that holds a variable and a part.
  Record start{7,
               "",
               "2026-12-18 10:00:00 UTC",
               {{"LIBRARY_PATH", ValueRead::notFound(), "C:\\ruk\\lib", "C:\\ruk"}},
               {{"PATH", "C:\\ruk\\bin", false, ValueType::String, 0, 42, false, "D:\\ruk", 1}}};
  start.start = true;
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
  const std::string sz = storedData("x");
  const struct {
    const char* name;
    std::vector<NamedValue> values;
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
       "holds value Pending that is not 1, 2 or 3"},
      {"pending a qword", with({"Pending", ValueType::Qword, dword(1) + dword(0)}),
       "holds value Pending that is not 1, 2 or 3"},
      {"format 0", with({"Format", ValueType::Dword, dword(0)}),
       "holds value Format that is not a format number (REG_DWORD)"},
      {"format text", with({"Format", ValueType::String, storedData("1")}),
       "holds value Format that is not a format number (REG_DWORD)"},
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
      {"start without time", startWith({none("Time")}), "has no value Time"},
      {"an undo without its root", startWith({{"Pending", ValueType::Dword, dword(2)}}),
       "has no value UndoRoot"},
      {"an empty undo root",
       startWith({{"Pending", ValueType::Dword, dword(2)},
                  {"UndoRoot", ValueType::String, storedData("")}}),
       "holds value UndoRoot that is not a root directory (REG_SZ)"},
      {"replaces without the copy's mark", startWith({{"Replaces", ValueType::Dword, dword(3)}}),
       "holds value Replaces that is not the number of a record it folds in"},
      {"replaces no record",
       startWith(
           {{"Pending", ValueType::Dword, dword(3)}, {"Replaces", ValueType::Dword, dword(0)}}),
       "holds value Replaces that is not the number of a record it folds in"},
      {"a variable's root empty",
       startWith({{"LIBRARY_PATH.Root", ValueType::String, storedData("")}}),
       "holds value LIBRARY_PATH.Root that is not a root directory (REG_SZ)"},
      {"a variable without its root", startWith({none("LIBRARY_PATH.Root")}),
       "has no value LIBRARY_PATH.Root"},
      {"a part's root empty", startWith({{"PATH#1.Root", ValueType::String, storedData("")}}),
       "holds value PATH#1.Root that is not a root directory (REG_SZ)"},
      {"a part's root not text", startWith({{"PATH#1.Root", ValueType::Dword, dword(1)}}),
       "holds value PATH#1.Root that is not a root directory (REG_SZ)"},
      {"a list without the number of its part", startWith({names({"LIBRARY_PATH", "PATH"})}),
       "names variable PATH without the number of its part"},
      {"a part number with a leading zero", startWith({names({"LIBRARY_PATH", "PATH#01"})}),
       "names variable PATH#01, which Tandrivo does not manage"},
      {"a part number of ten digits", startWith({names({"LIBRARY_PATH", "PATH#1000000000"})}),
       "names variable PATH#1000000000, which Tandrivo does not manage"},
      {"a part number 0", startWith({names({"LIBRARY_PATH", "PATH#0"})}),
       "names variable PATH#0, which Tandrivo does not manage"},
      {"a part without a number", startWith({names({"LIBRARY_PATH", "PATH#"})}),
       "names variable PATH#, which Tandrivo does not manage"},
      {"a part of a variable", startWith({names({"LIBRARY_PATH#1", "PATH#1"})}),
       "names variable LIBRARY_PATH#1, which Tandrivo does not manage"},
  };
  const char* const kRunsProblem =
      "holds value Runs that is not a count and a root directory on each line (REG_MULTI_SZ)";
  const auto runs = [&](const std::vector<std::string>& lines) {
    return startWith({{"Runs", ValueType::MultiString, multiString(lines)}});
  };
  const struct {
    const char* name;
    std::vector<NamedValue> values;
  } badRuns[] = {
      {"no runs", runs({"0 C:\\ruk"})},
      {"a count with a leading zero", runs({"03 C:\\ruk"})},
      {"a count of ten digits", runs({"1000000000 C:\\ruk"})},
      {"no root", runs({"3 "})},
      {"no count", runs({"C:\\ruk"})},
      {"a root twice", runs({"1 C:\\ruk", "2 C:\\ruk"})},
      {"not a list", startWith({{"Runs", ValueType::String, storedData("3 C:\\ruk")}})},
  };
  for (const auto& c : badRuns) {
    EXPECT_EQ(decodeRecord("0000000001", c.values).problem, kRunsProblem) << c.name;
  }
  Record counted = start;
  counted.foldedRuns = {{"C:\\ruk", 999999999}, {"D:\\other ruk", 2}};
  EXPECT_EQ(decodeRecord("0000000007", encodeRecord(counted)).record, counted);
  for (const auto& c : cases) {
    const DecodedRecord decoded = decodeRecord("0000000001", c.values);
    EXPECT_FALSE(decoded.record) << c.name;
    EXPECT_EQ(decoded.problem, c.problem) << c.name;
  }
  EXPECT_EQ(decodeRecord("1", encodeRecord(sample)).problem, "is not named by a record number");
  // The start record as written reads back; an UndoRoot left after its mark
  // went, by an undo cut short as it finished, is let go; nine digits make a
  // part's number.
  EXPECT_EQ(decodeRecord("0000000007", encodeRecord(start)).record, start);
  EXPECT_EQ(decodeRecord("0000000007",
                         startWith({{"UndoRoot", ValueType::String, storedData("D:\\ruk")}}))
                .record,
            start);
  std::vector<NamedValue> ninth = startWith({names({"LIBRARY_PATH", "PATH#999999999"})});
  for (NamedValue& value : ninth) {
    if (value.name.rfind("PATH#1.", 0) == 0) value.name.replace(5, 1, "999999999");
  }
  const DecodedRecord nine = decodeRecord("0000000007", ninth);
  ASSERT_TRUE(nine.record) << nine.problem;
  EXPECT_EQ(nine.record->lists[0].part, 999999999u);
  // The most zeros a record may hold is as many as a variable has characters.
  EXPECT_TRUE(decodeRecord("0000000001", with({"PATH.EndingZeros", ValueType::Dword, dword(32767)}))
                  .record);
  // Marked Pending, a record may hold what a rewrite cut short left behind.
  std::vector<NamedValue> pending = with({"Pending", ValueType::Dword, dword(1)});
  pending.push_back({"RUKTMPDIR.After", ValueType::String, sz});
  EXPECT_TRUE(decodeRecord("0000000001", pending).record);
  pending.erase(std::find_if(pending.begin(), pending.end(),
                             [](const NamedValue& value) { return value.name == "Variables"; }));
  EXPECT_TRUE(decodeRecord("0000000001", pending).cutShort);
}

}  // namespace
}  // namespace tandrivo
