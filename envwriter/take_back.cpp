#include "envwriter/take_back.h"

#include <algorithm>
#include <utility>

#include "envwriter/append_pass.h"
#include "envwriter/record_keys.h"
#include "envwriter/session.h"
#include "envwriter/undo_plan.h"

namespace tandrivo {
namespace {

// Writes what `change` gives back, or deletes the variable, as it says.
SystemError writeGiven(const Change& change, EnvironmentKey& environment) {
  if (change.action == Change::Action::Deleted) {
    const SystemError error = environment.deleteValue(change.variable);
    return error == kNotFound ? kSuccess : error;
  }
  return environment.writeData(change.variable, change.given.type, change.given.data);
}

bool givesBack(const Change& change) {
  return change.action == Change::Action::Restored || change.action == Change::Action::Deleted;
}

// Gives one variable back when its change says so; one that cannot be is
// left, and the failure says why.
void giveBackVariable(Change& change, EnvironmentKey& environment, std::vector<Failure>& failures) {
  if (!givesBack(change)) return;
  if (const SystemError error = writeGiven(change, environment)) {
    failures.push_back(change.action == Change::Action::Deleted
                           ? Failure::deleteValue(change.variable, error)
                           : Failure::writeValue(change.variable, error));
    change.action = Change::Action::Left;
  }
}

// As for a run's lists, another program may have changed the list since it
// was read: it is read again first and planned afresh when it changed.
void giveBackList(const RecordedList& list, Change& change, EnvironmentKey& environment,
                  std::vector<Failure>& failures) {
  for (int attempt = 0; attempt < kListAttempts; ++attempt) {
    if (!givesBack(change)) return;
    ValueRead again = environment.readValue(list.name);
    if (again == change.before) {
      giveBackVariable(change, environment, failures);
      return;
    }
    change = planListUndo(list, std::move(again), failures);
  }
  if (!givesBack(change)) return;
  change.action = Change::Action::Left;
  failures.push_back(Failure::keptChanging(list.name));
}

// Marks the record taken back, so that an undo cut short is finished by the
// next run or undo, then writes the later records as amended, so that once
// a variable is given back they already say what taking them back should
// give, and flushes; false, with every change left, when that fails.
bool markAndAmend(Chain& chain, std::vector<Change>& changes, EnvironmentKey& environment,
                  std::vector<Failure>& failures) {
  KeptRecord& taken = chain.kept[chain.taken];
  const std::string undoRoot = chain.group ? *chain.group : std::string();
  const auto failed = [&](Failure failure) {
    failures.push_back(std::move(failure));
    leaveAll(changes);
    return false;
  };
  if (taken.record.pending != Record::Pending::Undo || taken.record.undoRoot != undoRoot) {
    Record marked = taken.record;
    marked.pending = Record::Pending::Undo;
    marked.undoRoot = undoRoot;
    if (const SystemError error = rewriteRecord(environment, taken, marked)) {
      return failed(Failure::amendRecord(
          ownKeyName(environment, recordKey(environment.scope(), marked.number)), error));
    }
  }
  for (std::size_t i = 0; i < chain.kept.size(); ++i) {
    if (!chain.amended[i]) continue;
    const Record updated = chain.kept[i].record;
    if (const SystemError error = rewriteRecord(environment, chain.kept[i], updated)) {
      return failed(Failure::amendRecord(
          ownKeyName(environment, recordKey(environment.scope(), updated.number)), error));
    }
  }
  if (const SystemError error = environment.flushHive()) {
    return failed(flushFailure(environment, error));
  }
  return true;
}

// Gives back what `changes` planned for `view`: its variables, then its
// lists latest first, as planUndo planned them.
void giveBackAll(const Record& view, std::vector<Change>& changes, EnvironmentKey& environment,
                 std::vector<Failure>& failures) {
  const std::size_t variables = view.variables.size();
  for (std::size_t index = 0; index < variables; ++index) {
    giveBackVariable(changes[index], environment, failures);
  }
  for (std::size_t index = view.lists.size(); index-- > 0;) {
    giveBackList(view.lists[index], changes[variables + index], environment, failures);
  }
}

// Whether every value was read and given back since `first` of `failures`.
bool gaveBackAll(const std::vector<Failure>& failures, std::size_t first) {
  return std::none_of(failures.begin() + static_cast<std::ptrdiff_t>(first), failures.end(),
                      [](const Failure& failure) {
                        return failure.kind == Failure::Kind::ReadValue ||
                               failure.kind == Failure::Kind::WriteValue ||
                               failure.kind == Failure::Kind::DeleteValue ||
                               failure.kind == Failure::Kind::KeptChanging;
                      });
}

// Removes what was taken back from the records: the record, or from the
// start record the group's parts, which keeps those of other roots; true
// when that is done.
bool removeTaken(Chain& chain, EnvironmentKey& environment, std::vector<Failure>& failures) {
  KeptRecord& taken = chain.kept[chain.taken];
  const std::string key = recordKey(environment.scope(), taken.record.number);
  Record rest = taken.record;
  rest.pending = Record::Pending::None;
  rest.undoRoot.clear();
  if (chain.group) {
    const auto ofGroup = [&](const auto& part) { return part.root == *chain.group; };
    rest.variables.erase(std::remove_if(rest.variables.begin(), rest.variables.end(), ofGroup),
                         rest.variables.end());
    rest.lists.erase(std::remove_if(rest.lists.begin(), rest.lists.end(), ofGroup),
                     rest.lists.end());
    rest.foldedRuns.erase(
        std::remove_if(rest.foldedRuns.begin(), rest.foldedRuns.end(),
                       [&](const auto& runs) { return runs.first == *chain.group; }),
        rest.foldedRuns.end());
  }
  if (chain.group && (!rest.variables.empty() || !rest.lists.empty())) {
    if (const SystemError error = rewriteRecord(environment, taken, rest)) {
      failures.push_back(Failure::amendRecord(ownKeyName(environment, key), error));
      return false;
    }
    return true;
  }
  if (const SystemError error = environment.ownKeys().deleteKey(key)) {
    failures.push_back(Failure::removeRecord(ownKeyName(environment, key), error));
    return false;
  }
  taken.record.variables.clear();
  taken.record.lists.clear();
  return true;
}

// Does what `changes` planned; true when the record is gone. `first` is the
// first of `failures` met while planning it. A value that could not be read
// or given back keeps the record, still marked, so that the next run or
// undo finishes the job.
bool takeBack(Chain& chain, std::vector<Change>& changes, EnvironmentKey& environment,
              std::vector<Failure>& failures, std::size_t first) {
  const Record view = chain.view();
  if (!markAndAmend(chain, changes, environment, failures)) return false;
  giveBackAll(view, changes, environment, failures);
  const bool removed = gaveBackAll(failures, first) && removeTaken(chain, environment, failures);
  // Once its record is gone the run is taken back, even when this flush fails.
  if (const SystemError error = environment.flushHive()) {
    failures.push_back(flushFailure(environment, error));
  }
  return removed;
}

}  // namespace

bool takeBackKept(std::vector<KeptRecord>& kept, std::size_t index,
                  const std::optional<std::string>& group, EnvironmentKey& environment,
                  std::vector<Change>& changes, std::vector<Failure>& failures) {
  Chain chain{kept, index, std::vector<bool>(kept.size(), false), group};
  const std::size_t first = failures.size();
  changes = planUndo(chain, environment, failures);
  const bool removed = takeBack(chain, changes, environment, failures, first);
  const Record& left = kept[index].record;
  if (removed && left.variables.empty() && left.lists.empty()) {
    kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(index));
  }
  return removed;
}

}  // namespace tandrivo
