#include "envwriter/take_back.h"

#include <algorithm>
#include <utility>

#include "envwriter/append_pass.h"
#include "envwriter/record_keys.h"
#include "envwriter/session.h"
#include "envwriter/undo_plan.h"

namespace tandrivo {
namespace {

// Gives a variable back, or deletes it, as `change` says.
SystemError giveBack(const Change& change, EnvironmentKey& environment) {
  if (change.action == Change::Action::Deleted) {
    const SystemError error = environment.deleteValue(change.variable);
    return error == kNotFound ? kSuccess : error;
  }
  return environment.writeData(change.variable, change.given.type, change.given.data);
}

void giveBack(Change& change, EnvironmentKey& environment, std::vector<Failure>& failures) {
  if (change.action != Change::Action::Restored && change.action != Change::Action::Deleted) {
    return;
  }
  if (const SystemError error = giveBack(change, environment)) {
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
    if (change.action != Change::Action::Restored && change.action != Change::Action::Deleted) {
      return;
    }
    ValueRead again = environment.readValue(list.name);
    if (again == change.before) {
      giveBack(change, environment, failures);
      return;
    }
    change = planListUndo(list, std::move(again), failures);
  }
  if (change.action != Change::Action::Restored && change.action != Change::Action::Deleted) {
    return;
  }
  change.action = Change::Action::Left;
  failures.push_back(Failure::keptChanging(list.name));
}

// Does what `changes` planned; true when the record is gone. The record is
// marked first, so that an undo cut short is finished by the next run or
// undo; the later records are amended next, so that once a variable is given
// back they already say what taking them back should give.
// `first` is the first of `failures` met while planning it.
bool takeBack(Chain& chain, std::vector<Change>& changes, EnvironmentKey& environment,
              std::vector<Failure>& failures, std::size_t first) {
  KeptRecord& taken = chain.kept[chain.taken];
  const Record view = chain.view();
  const std::string key = recordKey(environment.scope(), taken.record.number);
  const std::string undoRoot = chain.group ? *chain.group : std::string();
  if (taken.record.pending != Record::Pending::Undo || taken.record.undoRoot != undoRoot) {
    Record marked = taken.record;
    marked.pending = Record::Pending::Undo;
    marked.undoRoot = undoRoot;
    if (const SystemError error = rewriteRecord(environment, taken, marked)) {
      failures.push_back(Failure::amendRecord(ownKeyName(environment, key), error));
      leaveAll(changes);
      return false;
    }
  }
  for (std::size_t i = 0; i < chain.kept.size(); ++i) {
    if (!chain.amended[i]) continue;
    const Record updated = chain.kept[i].record;
    if (const SystemError error = rewriteRecord(environment, chain.kept[i], updated)) {
      failures.push_back(Failure::amendRecord(
          ownKeyName(environment, recordKey(environment.scope(), updated.number)), error));
      leaveAll(changes);
      return false;
    }
  }
  if (const SystemError error = environment.flushHive()) {
    failures.push_back(flushFailure(environment, error));
    leaveAll(changes);
    return false;
  }
  const std::size_t variables = view.variables.size();
  for (std::size_t index = 0; index < variables; ++index) {
    giveBack(changes[index], environment, failures);
  }
  // Latest first, as planUndo planned them.
  for (std::size_t index = view.lists.size(); index-- > 0;) {
    giveBackList(view.lists[index], changes[variables + index], environment, failures);
  }
  // A value that could not be read or given back keeps the record, still
  // marked, so that the next run or undo finishes the job.
  const bool gaveBackAll = std::none_of(failures.begin() + static_cast<std::ptrdiff_t>(first),
                                        failures.end(), [](const Failure& failure) {
                                          return failure.kind == Failure::Kind::ReadValue ||
                                                 failure.kind == Failure::Kind::WriteValue ||
                                                 failure.kind == Failure::Kind::DeleteValue ||
                                                 failure.kind == Failure::Kind::KeptChanging;
                                        });
  bool removed = false;
  if (gaveBackAll) {
    // The start record keeps the parts of other roots.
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
    const bool keeps = chain.group && (!rest.variables.empty() || !rest.lists.empty());
    if (keeps) {
      if (const SystemError error = rewriteRecord(environment, taken, rest)) {
        failures.push_back(Failure::amendRecord(ownKeyName(environment, key), error));
      } else {
        removed = true;
      }
    } else if (const SystemError error = environment.ownKeys().deleteKey(key)) {
      failures.push_back(Failure::removeRecord(ownKeyName(environment, key), error));
    } else {
      removed = true;
      taken.record.variables.clear();
      taken.record.lists.clear();
    }
  }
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
