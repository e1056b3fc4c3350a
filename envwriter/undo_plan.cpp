#include "envwriter/undo_plan.h"

#include <algorithm>
#include <map>
#include <utility>

#include "envwriter/path_list.h"
#include "envwriter/value_data.h"
#include "platform/text.h"

namespace tandrivo {
namespace {

// The later records that set a variable: the next, whose run found what
// this one left, and the latest, whose run's value is the one that should
// stand; each with its index in the chain.
struct LaterRecords {
  RecordedVariable* next = nullptr;
  std::size_t nextIndex = 0;
  const RecordedVariable* latest = nullptr;
  std::size_t latestIndex = 0;
};

LaterRecords laterRecords(const std::string& name, Chain& chain) {
  LaterRecords later;
  for (std::size_t i = chain.taken + 1; i < chain.kept.size(); ++i) {
    for (RecordedVariable& candidate : chain.kept[i].record.variables) {
      if (candidate.name != name) continue;
      if (later.next == nullptr) later.next = &candidate, later.nextIndex = i;
      later.latest = &candidate, later.latestIndex = i;
    }
  }
  return later;
}

// Changed since: what it holds is someone else's, so every earlier run is
// made to have found it, and none gives back over it.
void changedSince(const std::string& name, const ValueRead& now, Chain& chain,
                  std::vector<Failure>& failures) {
  failures.push_back(Failure::changedSince(name));
  for (std::size_t i = 0; i < chain.taken; ++i) {
    for (RecordedVariable& earlier : chain.kept[i].record.variables) {
      if (earlier.name != name || earlier.before == now) continue;
      earlier.before = now;
      chain.amended[i] = true;
    }
  }
}

// Applies the rules to one variable the run set: see undoRun.
Change planVariableUndo(const RecordedVariable& variable, Chain& chain, EnvironmentKey& environment,
                        std::vector<Failure>& failures) {
  const ValueRead after = storedString(variable.after);
  const ValueRead& before = variable.before;
  const LaterRecords later = laterRecords(variable.name, chain);
  // A later run that found something else already gives that back.
  if (later.next != nullptr && later.next->before == after) {
    later.next->before = before;
    chain.amended[later.nextIndex] = true;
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
  } else if (later.latest != nullptr) {
    // Whatever it holds, even this run's value, someone set it after the
    // latest run unless it holds that run's value.
    if (now == storedString(later.latest->after)) {
      change.action = Change::Action::KeptLater;
      change.laterRoot = chain.kept[later.latestIndex].record.root;
    } else {
      changedSince(variable.name, now, chain, failures);
    }
  } else if (now == before) {
    change.action = Change::Action::Unchanged;
  } else if (now == after) {
    change.action = before.outcome == ValueRead::Outcome::Found ? Change::Action::Restored
                                                                : Change::Action::Deleted;
    change.given = before;
  } else {
    changedSince(variable.name, now, chain, failures);
  }
  return change;
}

// Taking one run's entry out of a list changes what every later run of the
// list found there: each later record is made to say what its run would
// have found without this entry. The list as each later run found it is
// worked out from the list as it is, by taking out the entries of the runs
// after it, latest first; a record whose checksum does not match what is
// worked out is left to lose just its entry in its turn.
// The later entries, oldest first, each with the record that holds it: in
// the start record those added after `taken`, then every later record's.
std::vector<std::pair<std::size_t, RecordedList*>> laterEntriesOf(const RecordedList& taken,
                                                                  Chain& chain) {
  std::vector<std::pair<std::size_t, RecordedList*>> laterEntries;
  if (chain.group) {
    // The group's own later parts are planned out first (see planUndo).
    std::vector<RecordedList>& parts = chain.kept[chain.taken].record.lists;
    const auto self = std::find(parts.begin(), parts.end(), taken);
    for (auto part = self == parts.end() ? self : self + 1; part != parts.end(); ++part) {
      if (part->root != *chain.group) laterEntries.emplace_back(chain.taken, &*part);
    }
  }
  for (std::size_t i = chain.taken + 1; i < chain.kept.size(); ++i) {
    for (RecordedList& later : chain.kept[i].record.lists) laterEntries.emplace_back(i, &later);
  }
  return laterEntries;
}

// An entry put first may stand further down too, so its being on the list
// says nothing: it is out already (an undo cut short took it out) when the
// list, without the later runs' entries, is the list as its run found it.
bool takenOutAlready(const RecordedList& taken, const ValueRead& current, Chain& chain) {
  const StoredList stored = readList(taken.name, current);
  if (!taken.first || !stored.exists || stored.problem) return false;
  std::string state = stored.text;
  const auto laterEntries = laterEntriesOf(taken, chain);
  for (auto it = laterEntries.rbegin(); it != laterEntries.rend(); ++it) {
    if (it->second->name == taken.name) {
      state = removeRunEntry(state, it->second->entry, it->second->first);
    }
  }
  return listChecksum(state) == taken.checksum;
}

void amendLaterLists(const RecordedList& taken, const ValueRead& current, Chain& chain) {
  StoredList stored = readList(taken.name, current);
  if (!stored.exists || stored.problem) return;
  const auto laterEntries = laterEntriesOf(taken, chain);
  std::string state = std::move(stored.text);
  for (auto it = laterEntries.rbegin(); it != laterEntries.rend(); ++it) {
    RecordedList& later = *it->second;
    if (later.name != taken.name) continue;
    const std::string found = removeRunEntry(state, later.entry, later.first);
    if (found.size() == state.size()) continue;
    state = found;
    if (listChecksum(found) != later.checksum) continue;
    const std::string withoutTaken = removeRunEntry(found, taken.entry, taken.first);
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

}  // namespace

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
  change.after = removeRunEntry(now.text, list.entry, list.first);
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

std::vector<Change> planUndo(Chain& chain, EnvironmentKey& environment,
                             std::vector<Failure>& failures) {
  std::vector<Change> changes;
  const Record taken = chain.view();
  for (const RecordedVariable& variable : taken.variables) {
    changes.push_back(planVariableUndo(variable, chain, environment, failures));
  }
  // The start record may hold two parts of one root for a list (an entry
  // put first beside an earlier one): they are taken back latest first, as
  // the runs would have been, each planned on what the one after it leaves,
  // so that the earliest gives the list back as its run found it, stored as
  // it was. Their changes stay in the record's order.
  std::map<std::string, ValueRead> left;
  std::vector<Change> lists(taken.lists.size());
  for (std::size_t i = taken.lists.size(); i-- > 0;) {
    const RecordedList& list = taken.lists[i];
    const auto planned = left.find(list.name);
    ValueRead current = planned != left.end() ? planned->second : environment.readValue(list.name);
    Change& change = lists[i];
    if (takenOutAlready(list, current, chain)) {
      change = {list.name, Change::Action::Unchanged, std::move(current), ValueType::String, {},
                list.entry};
    } else {
      change = planListUndo(list, std::move(current), failures);
      amendLaterLists(list, change.before, chain);
    }
    left[list.name] =
        change.action == Change::Action::Restored || change.action == Change::Action::Deleted
            ? change.given
            : change.before;
  }
  changes.insert(changes.end(), lists.begin(), lists.end());
  return changes;
}

}  // namespace tandrivo
