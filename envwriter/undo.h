// Taking a recorded run back: every variable it changed gets back what it
// held before, unless it was changed since, and the run's record goes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "envwriter/change.h"
#include "envwriter/record.h"
#include "envwriter/record_store.h"
#include "envwriter/session.h"
#include "platform/platform.h"

namespace tandrivo {

// One run taken back, or, from the start record, the parts of one root.
struct TakenRun {
  Record record;                // for the start record's parts: those, under its root
  std::vector<Change> changes;  // the record's variables, in its order, then its lists
  bool removed = false;         // its record is gone: the run is taken back for good
};

struct Undo {
  std::vector<TakenRun> runs;  // newest first; none when nothing is recorded
  // The first of `runs`, for those who take back one.
  std::optional<Record> record;
  std::vector<Change> changes;
  bool removed = false;
  std::vector<Failure> failures;
};

// Takes back the latest recorded run, or with `root` every recorded run for
// that root (see sameRoot), newest first, then the parts of the start record
// for it, or with `all` every recorded run; with neither, when only the
// start record is left, all its parts. It stops at the first that keeps its
// record. Under the lock that keeps runs apart. First
// it puts right what a run or an undo cut short left (see
// reconcileRecords); an undo cut short is what it takes back then, when it
// is one for `root`. For each variable the run set to A over B, with N the
// next later record that names it and L the latest:
//   - when N found A, N is amended to have found B, so that taking N back
//     later gives back what was there before this run; when N found
//     something else, a change made between the two runs, N gives that back;
//   - with a later record, a variable that holds what L wrote is left as L's
//     run set it, and one that holds anything else, A and B included, was
//     changed since by hand or by another program: it is left as it is and
//     reported;
//   - with none, one that holds B needs nothing, one that holds A gets back
//     B (or is deleted when B is "not set"), and one that holds anything else
//     was changed since: left as it is and reported.
// A list loses the last occurrence of the entry the run added (the first of
// one it put first, --first; a root's parts in the start record, latest
// first), and every later record of the list is amended to say what that run
// found without this entry. The record is marked Pending::Undo before anything changes and
// removed once every value is given back, and with the last record the
// program's own keys go. Records that cannot be read or are not in the form
// the program writes are reported and nothing is changed. A dry run changes
// nothing: it does all this on a stand-in that keeps what it would write.
// `waiting` is called as underLock calls it.

// What undoRun does once the lock is held and what was cut short is put
// right: takes back on `target` what `root` and `all` ask for, adding each
// run to `undo.runs` and each failure to `undo.failures`. For a command that
// does more under one lock.
void takeBackRuns(const std::optional<std::string>& root, bool all, std::vector<KeptRecord>& kept,
                  EnvironmentKey& target, Undo& undo);

[[nodiscard]] Undo undoRun(const std::optional<std::string>& root, Platform& platform, Mode mode,
                           Scope scope = Scope::User, bool all = false,
                           const Waiting& waiting = {});

}  // namespace tandrivo
