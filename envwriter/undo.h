// Taking a recorded run back: every variable it changed gets back what it
// held before, unless it was changed since, and the run's record goes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "envwriter/environment.h"
#include "envwriter/path_list.h"
#include "envwriter/record.h"
#include "envwriter/record_store.h"
#include "platform/platform.h"

namespace tandrivo {

struct Undo {
  std::optional<Record> record;  // the run taken back; none when nothing is recorded
  std::vector<Change> changes;   // the record's variables, in its order, then its lists
  std::vector<Failure> failures;
  bool removed = false;  // the record is gone: the run is taken back for good
  // With a root that no kept record names: the variables that still hold
  // that root's values, PATH when it still has the root's entry.
  std::vector<std::string> stillHeld;
};

// Takes back the latest recorded run, or with `root` the latest recorded run
// for that root (see sameRoot), under the lock that keeps runs apart. First
// it puts right what a run or an undo cut short left (see
// reconcileRecords); an undo cut short is what it takes back then, when it
// is one for `root`. For each variable the run set to A over B, with L the
// next later record that names it:
//   - when L found A, L is amended to have found B, so that taking L back
//     later gives back what was there before this run;
//   - a variable that holds A gets back B (or is deleted when B is "not set");
//   - one that holds B needs nothing;
//   - one that L found holding A or B is left as the latest run set it;
//   - anything else was changed since by hand or by another program: it is
//     left as it is and reported.
// A list loses the last occurrence of the entry the run added, and every
// later record of the list is amended to say what that run found without
// this entry. The record is marked Pending::Undo before anything changes and
// removed once every value is given back, and with the last record the
// program's own keys go. Records that cannot be read or are not in the form
// the program writes are reported and nothing is changed. A dry run changes
// nothing.
// `waiting` is called as underLock calls it.
Undo undoRun(const std::optional<std::string>& root, Platform& platform, Mode mode,
             Scope scope = Scope::User, const Waiting& waiting = {});

// Takes back kept[index] (`kept` oldest first) as undoRun does, with
// `changes` what it did to each variable; true when its record is gone, and
// then it is no longer in `kept`.
bool takeBackKept(std::vector<KeptRecord>& kept, std::size_t index, Platform& platform,
                  std::vector<Change>& changes, std::vector<Failure>& failures);

}  // namespace tandrivo
