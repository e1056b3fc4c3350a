#include "envwriter/reconcile.h"

#include <algorithm>

#include "envwriter/path_list.h"
#include "envwriter/record_keys.h"
#include "envwriter/take_back.h"
#include "envwriter/value_data.h"

namespace tandrivo {
namespace {

// A record whose run was cut short keeps what the variables show it did.
void reconcileRun(std::vector<KeptRecord>& kept, std::size_t index, EnvironmentKey& environment,
                  std::vector<Failure>& failures) {
  KeptRecord& cut = kept[index];
  Record updated = cut.record;
  updated.pending = Record::Pending::None;
  updated.variables.clear();
  updated.lists.clear();
  // A variable that cannot be read leaves the record as it is, still marked:
  // whether the run wrote it is not guessed at, and the next run or undo
  // tries again.
  const auto unread = [&](const std::string& name, const ValueRead& now) {
    if (now.outcome != ValueRead::Outcome::Failed) return false;
    failures.push_back(Failure::readValue(name, now.error));
    return true;
  };
  for (const RecordedVariable& variable : cut.record.variables) {
    const ValueRead now = environment.readValue(variable.name);
    if (unread(variable.name, now)) return;
    if (now == storedString(variable.after)) updated.variables.push_back(variable);
  }
  for (const RecordedList& list : cut.record.lists) {
    const ValueRead now = environment.readValue(list.name);
    if (unread(list.name, now)) return;
    if (holdsRunEntry(now, list)) updated.lists.push_back(list);
  }
  const std::string key = recordKey(environment.scope(), updated.number);
  const bool empty = updated.variables.empty() && updated.lists.empty();
  const SystemError error =
      empty ? environment.ownKeys().deleteKey(key) : rewriteRecord(environment, cut, updated);
  if (error != kSuccess) {
    failures.push_back(Failure::amendRecord(ownKeyName(environment, key), error));
    return;
  }
  if (empty) kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(index));
}

// Nothing met since `first` keeps a record from saying what was done: a
// variable changed since by someone else is only reported.
bool recordsSayWhatWasDone(const std::vector<Failure>& failures, std::size_t first) {
  return std::all_of(
      failures.begin() + static_cast<std::ptrdiff_t>(first), failures.end(),
      [](const Failure& failure) { return failure.kind == Failure::Kind::ChangedSince; });
}

// A record cut short while first written says nothing: it goes.
bool removeCutShort(std::vector<KeptRecord>& kept, std::size_t index, EnvironmentKey& environment,
                    std::vector<Failure>& failures) {
  const std::string key = recordKey(environment.scope(), kept[index].record.number);
  if (const SystemError error = environment.ownKeys().deleteKey(key)) {
    failures.push_back(Failure::removeRecord(ownKeyName(environment, key), error));
    return false;
  }
  kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

}  // namespace

bool reconcileCutShort(std::vector<KeptRecord>& kept, EnvironmentKey& environment,
                       std::vector<Failure>& failures) {
  const std::size_t first = failures.size();
  for (std::size_t i = 0; i < kept.size();) {
    const std::size_t size = kept.size();
    if (kept[i].cutShort) {
      static_cast<void>(removeCutShort(kept, i, environment, failures));
    } else if (kept[i].record.pending == Record::Pending::Run) {
      reconcileRun(kept, i, environment, failures);
    }
    if (kept.size() == size) ++i;
  }
  if (!recordsSayWhatWasDone(failures, first)) return false;
  // A fold cut short, or due since one failed, is done now: until then the
  // start record may hold part of a run that still has its own record.
  while (foldDue(kept)) {
    if (!foldOldest(environment, kept, failures)) return false;
  }
  return true;
}

bool reconcileRecords(std::vector<KeptRecord>& kept, EnvironmentKey& environment,
                      std::vector<Failure>& failures) {
  if (!reconcileCutShort(kept, environment, failures)) return false;
  return finishUndos(kept, {}, environment, failures);
}

bool finishUndos(std::vector<KeptRecord>& kept, const std::optional<std::string>& except,
                 EnvironmentKey& environment, std::vector<Failure>& failures) {
  const std::size_t first = failures.size();
  for (std::size_t i = 0; i < kept.size();) {
    const KeptRecord& record = kept[i];
    const std::string& root = record.record.start ? record.record.undoRoot : record.record.root;
    if (record.cutShort || record.record.pending != Record::Pending::Undo ||
        (except && sameRoot(root, *except))) {
      ++i;
      continue;
    }
    std::vector<Change> changes;
    const std::optional<std::string> group =
        record.record.start ? std::optional<std::string>(record.record.undoRoot) : std::nullopt;
    if (!takeBackKept(kept, i, group, environment, changes, failures)) return false;
  }
  return recordsSayWhatWasDone(failures, first);
}

}  // namespace tandrivo
