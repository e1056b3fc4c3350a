#include "envwriter/undo.h"

#include <algorithm>
#include <map>
#include <utility>

#include "envwriter/append_pass.h"
#include "envwriter/reconcile.h"
#include "envwriter/tables.h"
#include "platform/text.h"

namespace tandrivo {
namespace {

ValueRead written(const std::string& text) {
  return ValueRead::found(ValueType::String, storedData(text));
}

// What the list's record says to do with the list as it now is.
Change planListUndo(const RecordedList& list, ValueRead current, std::vector<Failure>& failures) {
  Change change{list.name, Change::Action::Left, std::move(current), ValueType::String, {},
                list.entry};
  const StoredList now = readList(list.name, change.before);
  if (now.problem) {
    failures.push_back(*now.problem);
    return change;
  }
  if (!now.exists) {
    change.action = Change::Action::Unchanged;  // the entry is gone with it
    return change;
  }
  change.after = removeLastEntry(now.text, list.entry);
  change.type = now.type;
  if (change.after.size() == now.text.size()) {
    change.action = Change::Action::Unchanged;
    return change;
  }
  change.action = Change::Action::Restored;
  if (listChecksum(change.after) != list.checksum) {
    // Changed since in other ways, which stay as they are.
    change.given = ValueRead::found(now.type, storedData(change.after, now.endingZeros));
  } else if (!list.existed) {
    change.action = Change::Action::Deleted;
    change.given = ValueRead::notFound();
  } else {
    // Exactly the list as it was before the run: as it was stored, too.
    change.type = list.type;
    change.given = ValueRead::found(list.type, storedData(change.after, list.endingZeros));
  }
  return change;
}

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

}  // namespace

namespace {

// The kept records, oldest first, and which of them taking one back amends;
// `group`, for the start record, the exact root whose parts are taken back.
struct Chain {
  std::vector<KeptRecord>& kept;
  std::size_t taken;
  std::vector<bool> amended;
  std::optional<std::string> group;

  // What is taken back: the run's record, or the start record's parts.
  Record view() const {
    const Record& record = kept[taken].record;
    return group ? partsOf(record, *group) : record;
  }
};

// Applies the rules to one variable the run set: see undoRun.
Change planVariableUndo(const RecordedVariable& variable, Chain& chain, EnvironmentKey& environment,
                        std::vector<Failure>& failures) {
  const ValueRead after = written(variable.after);
  const ValueRead& before = variable.before;
  RecordedVariable* next = nullptr;
  std::size_t nextIndex = 0;
  for (std::size_t i = chain.taken + 1; i < chain.kept.size() && next == nullptr; ++i) {
    for (RecordedVariable& candidate : chain.kept[i].record.variables) {
      if (candidate.name == variable.name) next = &candidate, nextIndex = i;
    }
  }
  const std::optional<ValueRead> nextFound =
      next != nullptr ? std::optional<ValueRead>(next->before) : std::nullopt;
  if (next != nullptr && next->before == after) {
    next->before = before;
    chain.amended[nextIndex] = true;
  }

  Change change{variable.name,
                Change::Action::Left,
                environment.readValue(variable.name),
                ValueType::String,
                {},
                {}};
  const ValueRead& now = change.before;
  if (now.outcome == ValueRead::Outcome::Failed) {
    failures.push_back(Failure::readValue(variable.name, now.error));
  } else if (now == before) {
    change.action = Change::Action::Unchanged;
  } else if (now == after) {
    change.action = before.outcome == ValueRead::Outcome::Found ? Change::Action::Restored
                                                                : Change::Action::Deleted;
    change.given = before;
  } else if (nextFound && (*nextFound == after || *nextFound == before)) {
    change.action = Change::Action::KeptLater;
    // Named by the run whose value it holds: the latest that set it.
    change.laterRoot = chain.kept[nextIndex].record.root;
    for (std::size_t i = nextIndex; i < chain.kept.size(); ++i) {
      for (const RecordedVariable& later : chain.kept[i].record.variables) {
        if (later.name == variable.name && written(later.after) == now) {
          change.laterRoot = chain.kept[i].record.root;
        }
      }
    }
  } else {
    failures.push_back(Failure::changedSince(variable.name));
  }
  return change;
}

// Taking one run's entry out of a list changes what every later run of the
// list found there: each later record is made to say what its run would
// have found without this entry. The list as each later run found it is
// worked out from the list as it is, by taking out the entries of the runs
// after it, latest first; a record whose checksum does not match what is
// worked out is left to lose just its entry in its turn.
void amendLaterLists(const RecordedList& taken, const ValueRead& current, Chain& chain) {
  StoredList stored = readList(taken.name, current);
  if (!stored.exists || stored.problem) return;
  // The later entries, oldest first, each with the record that holds it: in
  // the start record those added after this one, then every later record's.
  std::vector<std::pair<std::size_t, RecordedList*>> laterEntries;
  if (chain.group) {
    std::vector<RecordedList>& parts = chain.kept[chain.taken].record.lists;
    const auto self = std::find(parts.begin(), parts.end(), taken);
    for (auto part = self == parts.end() ? self : self + 1; part != parts.end(); ++part) {
      laterEntries.emplace_back(chain.taken, &*part);
    }
  }
  for (std::size_t i = chain.taken + 1; i < chain.kept.size(); ++i) {
    for (RecordedList& later : chain.kept[i].record.lists) laterEntries.emplace_back(i, &later);
  }
  std::string state = std::move(stored.text);
  for (auto it = laterEntries.rbegin(); it != laterEntries.rend(); ++it) {
    RecordedList& later = *it->second;
    if (later.name != taken.name) continue;
    const std::string found = removeLastEntry(state, later.entry);
    if (found.size() == state.size()) continue;
    state = found;
    if (listChecksum(found) != later.checksum) continue;
    const std::string withoutTaken = removeLastEntry(found, taken.entry);
    if (withoutTaken.size() == found.size()) continue;
    if (listChecksum(withoutTaken) == taken.checksum) {
      // That run found just what this one did, plus this one's entry.
      later.existed = taken.existed;
      later.type = taken.type;
      later.endingZeros = taken.endingZeros;
      later.checksum = taken.checksum;
    } else {
      later.checksum = listChecksum(withoutTaken);
    }
    chain.amended[it->first] = true;
  }
}

std::vector<Change> planUndo(Chain& chain, EnvironmentKey& environment,
                             std::vector<Failure>& failures) {
  std::vector<Change> changes;
  const Record taken = chain.view();
  for (const RecordedVariable& variable : taken.variables) {
    changes.push_back(planVariableUndo(variable, chain, environment, failures));
  }
  for (const RecordedList& list : taken.lists) {
    changes.push_back(planListUndo(list, environment.readValue(list.name), failures));
    amendLaterLists(list, changes.back().before, chain);
  }
  return changes;
}

void leaveAll(std::vector<Change>& changes) {
  for (Change& change : changes) {
    if (tandrivo::changes(change)) change.action = Change::Action::Left;
  }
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
  std::size_t index = 0;
  for (; index < view.variables.size(); ++index) {
    giveBack(changes[index], environment, failures);
  }
  for (const RecordedList& list : view.lists) {
    giveBackList(list, changes[index++], environment, failures);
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

namespace {

// What an undo takes back next: a run's record, or the parts of one root in
// the start record.
struct Next {
  std::size_t index;
  std::optional<std::string> group;
  bool cutShort = false;  // an undo cut short, finished now
};

// An undo cut short first, then the latest run, then the start record's
// parts; only those for `root` when it is given.
std::optional<Next> nextToTakeBack(const std::vector<KeptRecord>& kept,
                                   const std::optional<std::string>& root, bool startOnly) {
  const auto forRoot = [&](const std::string& recorded) {
    return !root || sameRoot(recorded, *root);
  };
  for (std::size_t i = kept.size(); i-- > 0;) {
    const Record& record = kept[i].record;
    if (kept[i].cutShort || record.pending != Record::Pending::Undo) continue;
    if (record.start && forRoot(record.undoRoot)) return Next{i, record.undoRoot, true};
    if (!record.start && !startOnly && forRoot(record.root)) return Next{i, std::nullopt, true};
  }
  for (std::size_t i = kept.size(); i-- > 0 && !startOnly;) {
    const Record& record = kept[i].record;
    if (!kept[i].cutShort && !record.start && forRoot(record.root)) return Next{i, std::nullopt};
  }
  if (kept.empty() || !kept.front().record.start) return std::nullopt;
  for (const std::string& partRoot : partRoots(kept.front().record)) {
    if (forRoot(partRoot)) return Next{0, partRoot};
  }
  return std::nullopt;
}

// A dry run's environment key: what an undo writes to the environment is
// kept here and read back, what it writes to its records goes nowhere, and
// nothing reaches the registry.
class Rehearsal : public EnvironmentKey, public OwnKeys {
 public:
  explicit Rehearsal(EnvironmentKey& real) : real_(real) {}
  Scope scope() const override { return real_.scope(); }
  ValueRead readValue(std::string_view name) override {
    const auto found = written_.find(std::string(name));
    return found == written_.end() ? real_.readValue(name) : found->second;
  }
  SystemError writeValue(std::string_view name, ValueType type, std::string_view text) override {
    return writeData(name, type, storedData(std::string(text)));
  }
  SystemError writeData(std::string_view name, ValueType type, std::string_view data) override {
    written_[std::string(name)] = ValueRead::found(type, std::string(data));
    return kSuccess;
  }
  SystemError deleteValue(std::string_view name) override {
    written_[std::string(name)] = ValueRead::notFound();
    return kSuccess;
  }
  SystemError flushHive() override { return kSuccess; }
  OwnKeys& ownKeys() override { return *this; }

  SystemError listKeys(std::string_view path, std::vector<std::string>& names) override {
    return real_.ownKeys().listKeys(path, names);
  }
  SystemError readKey(std::string_view path, std::vector<NamedValue>& values) override {
    return real_.ownKeys().readKey(path, values);
  }
  SystemError writeOwnValue(std::string_view, const NamedValue&) override { return kSuccess; }
  SystemError deleteOwnValue(std::string_view, std::string_view) override { return kSuccess; }
  SystemError deleteKey(std::string_view) override { return kSuccess; }

 private:
  EnvironmentKey& real_;
  std::map<std::string, ValueRead, NameLess> written_;
};

}  // namespace

Undo undoRun(const std::optional<std::string>& root, Platform& platform, Mode mode, Scope scope,
             bool all, const Waiting& waiting) {
  Undo undo;
  underLock(platform, scope, mode, undo.failures, waiting, [&](EnvironmentKey& environment) {
    Rehearsal rehearsal(environment);
    EnvironmentKey& target =
        mode == Mode::DryRun ? static_cast<EnvironmentKey&>(rehearsal) : environment;
    std::vector<KeptRecord> kept = readKeptRecords(target, true, undo.failures);
    if (!undo.failures.empty()) return;
    // Over records that do not say what was done, nothing is changed. An
    // undo cut short is finished: as this one, when it is one for the root
    // (or no root is given).
    if (!reconcileCutShort(kept, target, undo.failures)) return;
    if (root && !finishUndos(kept, root, target, undo.failures)) return;
    // Plain --undo takes back one run, or the start record whole.
    bool startOnly = false;
    for (std::size_t step = 0; step <= kept.size() * (kRecordsKept + 2) + 1; ++step) {
      const std::optional<Next> next = nextToTakeBack(kept, root, startOnly);
      if (!next) break;
      TakenRun taken;
      Chain chain{kept, next->index, {}, next->group};
      taken.record = chain.view();
      taken.record.pending = Record::Pending::None;
      taken.record.undoRoot.clear();
      taken.removed =
          takeBackKept(kept, next->index, next->group, target, taken.changes, undo.failures);
      undo.runs.push_back(std::move(taken));
      if (!undo.runs.back().removed) break;
      if (!root && !all) {
        // One run, or an undo cut short; or, with only the start record
        // left, all of it.
        if (!next->group || next->cutShort) break;
        startOnly = true;
      }
    }
    if (!undo.runs.empty()) {
      undo.record = undo.runs.front().record;
      undo.changes = undo.runs.front().changes;
      undo.removed = undo.runs.front().removed;
    }
    // What a run or an undo cut short left may have been the last record.
    if (mode == Mode::Write && kept.empty()) removeOwnKeysWhenUnused(environment);
  });
  return undo;
}

}  // namespace tandrivo
