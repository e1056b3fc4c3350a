#include "envwriter/undo.h"

#include <algorithm>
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
SystemError giveBack(const Change& change, Platform& platform) {
  if (change.action == Change::Action::Deleted) {
    const SystemError error = platform.deleteValue(change.variable);
    return error == kNotFound ? kSuccess : error;
  }
  return platform.writeData(change.variable, change.given.type, change.given.data);
}

void giveBack(Change& change, Platform& platform, std::vector<Failure>& failures) {
  if (change.action != Change::Action::Restored && change.action != Change::Action::Deleted) {
    return;
  }
  if (const SystemError error = giveBack(change, platform)) {
    failures.push_back(change.action == Change::Action::Deleted
                           ? Failure::deleteValue(change.variable, error)
                           : Failure::writeValue(change.variable, error));
    change.action = Change::Action::Left;
  }
}

// As for a run's lists, another program may have changed the list since it
// was read: it is read again first and planned afresh when it changed.
void giveBackList(const RecordedList& list, Change& change, Platform& platform,
                  std::vector<Failure>& failures) {
  for (int attempt = 0; attempt < kListAttempts; ++attempt) {
    if (change.action != Change::Action::Restored && change.action != Change::Action::Deleted) {
      return;
    }
    ValueRead again = platform.readValue(list.name);
    if (again == change.before) {
      giveBack(change, platform, failures);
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

// The kept records, oldest first, and which of them taking one back amends.
struct Chain {
  std::vector<KeptRecord>& kept;
  std::size_t taken;
  std::vector<bool> amended;
};

// Applies the rules to one variable the run set: see undoRun.
Change planVariableUndo(const RecordedVariable& variable, Chain& chain, Platform& platform,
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
                platform.readValue(variable.name),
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
  std::string state = std::move(stored.text);
  for (std::size_t i = chain.kept.size(); i-- > chain.taken + 1;) {
    for (RecordedList& later : chain.kept[i].record.lists) {
      if (later.name != taken.name) continue;
      const std::string found = removeLastEntry(state, later.entry);
      if (found.size() == state.size()) continue;
      state = found;
      if (listChecksum(found) != later.checksum) continue;
      const std::string withoutTaken = removeLastEntry(found, taken.entry);
      if (withoutTaken.size() == found.size()) continue;
      if (listChecksum(withoutTaken) == taken.checksum) {
        // That run found just what this one did, plus this one's entry.
        later = {later.name, later.entry,       taken.existed,
                 taken.type, taken.endingZeros, taken.checksum};
      } else {
        later.checksum = listChecksum(withoutTaken);
      }
      chain.amended[i] = true;
    }
  }
}

std::vector<Change> planUndo(Chain& chain, Platform& platform, std::vector<Failure>& failures) {
  std::vector<Change> changes;
  const Record& taken = chain.kept[chain.taken].record;
  for (const RecordedVariable& variable : taken.variables) {
    changes.push_back(planVariableUndo(variable, chain, platform, failures));
  }
  for (const RecordedList& list : taken.lists) {
    changes.push_back(planListUndo(list, platform.readValue(list.name), failures));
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
bool takeBack(Chain& chain, std::vector<Change>& changes, Platform& platform,
              std::vector<Failure>& failures, std::size_t first) {
  KeptRecord& taken = chain.kept[chain.taken];
  const std::string key = recordKey(platform.scope(), taken.record.number);
  if (taken.record.pending != Record::Pending::Undo) {
    Record marked = taken.record;
    marked.pending = Record::Pending::Undo;
    if (const SystemError error = rewriteRecord(platform, taken, marked)) {
      failures.push_back(Failure::amendRecord(ownKeyName(platform, key), error));
      leaveAll(changes);
      return false;
    }
  }
  for (std::size_t i = 0; i < chain.kept.size(); ++i) {
    if (!chain.amended[i]) continue;
    const Record updated = chain.kept[i].record;
    if (const SystemError error = rewriteRecord(platform, chain.kept[i], updated)) {
      failures.push_back(Failure::amendRecord(
          ownKeyName(platform, recordKey(platform.scope(), updated.number)), error));
      leaveAll(changes);
      return false;
    }
  }
  if (const SystemError error = platform.flushHive()) {
    failures.push_back(flushFailure(platform, error));
    leaveAll(changes);
    return false;
  }
  std::size_t index = 0;
  for (; index < taken.record.variables.size(); ++index) {
    giveBack(changes[index], platform, failures);
  }
  for (const RecordedList& list : taken.record.lists) {
    giveBackList(list, changes[index++], platform, failures);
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
    if (const SystemError error = platform.deleteKey(key)) {
      failures.push_back(Failure::removeRecord(ownKeyName(platform, key), error));
    } else {
      removed = true;
    }
  }
  // Once its record is gone the run is taken back, even when this flush fails.
  if (const SystemError error = platform.flushHive()) {
    failures.push_back(flushFailure(platform, error));
  }
  return removed;
}

// The variables that still hold what a run for `root` writes.
std::vector<std::string> stillHeld(const std::string& root, Platform& platform) {
  std::vector<std::string> held;
  for (const TableEntry* entry = kSetTable; entry->name != nullptr; ++entry) {
    const ValueRead now = platform.readValue(entry->name);
    if (now.outcome != ValueRead::Outcome::Found || !isText(now.type)) continue;
    const std::string text = readStoredText(now.data).text;
    const std::string value = composeDirectory(root, entry->suffix);
    if (text == value || text.rfind(value + ";", 0) == 0) held.emplace_back(entry->name);
  }
  for (const TableEntry* list = kAppendTable; list->name != nullptr; ++list) {
    if (findEntry(kSetTable, list->name) != nullptr) continue;
    if (listHolds(platform.readValue(list->name), composeDirectory(root, list->suffix))) {
      held.emplace_back(list->name);
    }
  }
  return held;
}
}  // namespace

bool takeBackKept(std::vector<KeptRecord>& kept, std::size_t index, Platform& platform,
                  std::vector<Change>& changes, std::vector<Failure>& failures) {
  Chain chain{kept, index, std::vector<bool>(kept.size(), false)};
  const std::size_t first = failures.size();
  changes = planUndo(chain, platform, failures);
  const bool removed = takeBack(chain, changes, platform, failures, first);
  if (removed) kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(index));
  return removed;
}

Undo undoRun(const std::optional<std::string>& root, Platform& platform, Mode mode, Scope scope,
             const Waiting& waiting) {
  Undo undo;
  underLock(platform, scope, mode, undo.failures, waiting, [&] {
    std::vector<KeptRecord> kept = readKeptRecords(platform, true, undo.failures);
    if (!undo.failures.empty()) return;
    const auto forRoot = [&](const KeptRecord& record) {
      return !record.cutShort && (!root || sameRoot(record.record.root, *root));
    };
    if (mode == Mode::Write) {
      // Over records that do not say what was done, nothing is changed. An
      // undo cut short is finished: as this one, when it is one for the root
      // (or no root is given).
      if (!reconcileCutShort(kept, platform, undo.failures)) return;
      if (root && !finishUndos(kept, root, platform, undo.failures)) return;
    }
    std::optional<std::size_t> index;
    for (std::size_t i = kept.size(); i-- > 0 && !index;) {
      if (forRoot(kept[i]) && kept[i].record.pending == Record::Pending::Undo) index = i;
    }
    for (std::size_t i = kept.size(); i-- > 0 && !index;) {
      if (forRoot(kept[i])) index = i;
    }
    if (!index) {
      if (root) undo.stillHeld = stillHeld(*root, platform);
      // What a run or an undo cut short left may have been the last record.
      if (mode == Mode::Write && kept.empty()) removeOwnKeysWhenUnused(platform);
      return;
    }
    undo.record = kept[*index].record;
    undo.record->pending = Record::Pending::None;
    if (mode == Mode::DryRun) {
      Chain chain{kept, *index, std::vector<bool>(kept.size(), false)};
      undo.changes = planUndo(chain, platform, undo.failures);
      return;
    }
    undo.removed = takeBackKept(kept, *index, platform, undo.changes, undo.failures);
    if (undo.removed && kept.empty()) removeOwnKeysWhenUnused(platform);
  });
  return undo;
}

}  // namespace tandrivo
