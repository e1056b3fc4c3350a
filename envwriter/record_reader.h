// One record's values read by name, for record_format.cpp: each value taken
// is noted, so that what is left over at the end can be judged, and each
// field of a run's record and of the start record is read as the format says
// (envwriter/record_format.h), refused when it is not.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "envwriter/decoded_record.h"
#include "envwriter/record.h"
#include "platform/platform.h"

namespace tandrivo {
namespace record_reading {

// What a record's reader refuses with, or nothing when it may go on.
using Refusal = std::optional<DecodedRecord>;

DecodedRecord refused(std::string problem);

DecodedRecord wrongType(std::string_view name, std::string_view expected);

// One record's values read by name, each value taken noted, so that what is
// left over at the end can be judged.
class RecordReader {
 public:
  explicit RecordReader(const std::vector<NamedValue>& values);

  [[nodiscard]] const NamedValue* find(std::string_view name) const;
  void take(std::string name);
  [[nodiscard]] bool taken(const std::string& name) const;

  // A start record's UndoRoot and Runs.
  [[nodiscard]] Refusal readStartMarks(Record& record);

  // Each NAME.Last and LIST#N of a start record, in the order of their runs.
  [[nodiscard]] Refusal readParts(Record& record, const std::vector<NamedValue>& values);

  // Root and Time, or a start record's Time.
  [[nodiscard]] Refusal readTextFields(Record& record);

  // Each name of Variables, as a set variable or a list.
  [[nodiscard]] Refusal readNamed(Record& record, const std::vector<std::string>& names);

  // The values no field took.
  [[nodiscard]] Refusal judgeTheRest(const Record& record,
                                     const std::vector<NamedValue>& values) const;

 private:
  std::map<std::string, const NamedValue*, NameLess> byName_;
  std::set<std::string, NameLess> taken_;
};

}  // namespace record_reading
}  // namespace tandrivo
