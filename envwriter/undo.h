// Taking a recorded run back: every variable it changed gets back what it
// held before, unless it was changed since, and the run's record goes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "envwriter/environment.h"
#include "envwriter/record.h"
#include "platform/platform.h"

namespace tandrivo {

struct Undo {
  std::optional<Record> record;  // the run taken back; none when nothing is recorded
  std::vector<Change> changes;   // the record's variables, in its order, then its lists
  std::vector<Failure> failures;
  bool removed = false;  // the record is gone: the run is taken back for good
};

// `list` without the last of its ";"-separated entries that equals `entry`;
// nothing else in it changes. `list` itself when there is no such entry.
std::string removeLastEntry(std::string_view list, std::string_view entry);

// Takes back the latest recorded run, or with `root` the latest recorded run
// for exactly that root, under the lock that keeps runs apart. For each
// variable the run set to A over B, with L the next later record that names it:
//   - when L found A, L is amended to have found B, so that taking L back
//     later gives back what was there before this run;
//   - a variable that holds A gets back B (or is deleted when B is "not set");
//   - one that holds B needs nothing;
//   - one that L found holding A or B is left as L set it;
//   - anything else was changed since by hand or by another program: it is
//     left as it is and reported.
// A list loses the last occurrence of the entry the run added. Records that
// cannot be read or are not in the form the program writes are reported and
// nothing is changed. A dry run changes nothing.
Undo undoRun(const std::optional<std::string>& root, Platform& platform, Mode mode);

}  // namespace tandrivo
