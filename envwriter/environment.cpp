#include "envwriter/environment.h"

#include <algorithm>
#include <utility>

#include "envwriter/append_pass.h"
#include "envwriter/reconcile.h"
#include "envwriter/record.h"
#include "envwriter/record_keys.h"
#include "envwriter/record_store.h"
#include "envwriter/tables.h"
#include "envwriter/value_data.h"

namespace tandrivo {

namespace {

// Only reads: what each variable holds and what it is to hold.
std::vector<Change> plan(std::string_view root, EnvironmentKey& environment,
                         std::vector<Failure>& failures, bool first) {
  std::vector<Change> changes;
  for (const TableEntry* entry = kSetTable; entry->name != nullptr; ++entry) {
    Change change{entry->name,       Change::Action::Set,      environment.readValue(entry->name),
                  ValueType::String, finalValue(root, *entry), {}};
    // Exactly its final value, as REG_SZ with its terminating zero: not written.
    if (change.before == storedString(change.after)) {
      change.action = Change::Action::Unchanged;
    }
    // What it holds cannot be recorded, so it could never be given back.
    if (change.before.outcome == ValueRead::Outcome::Failed) {
      change.action = Change::Action::Left;
      failures.push_back(Failure::readValue(change.variable, change.before.error));
    }
    changes.push_back(std::move(change));
  }
  for (const TableEntry* list = kAppendTable; list->name != nullptr; ++list) {
    if (findEntry(kSetTable, list->name) != nullptr) continue;
    changes.push_back(planList(list->name, composeDirectory(root, list->suffix),
                               environment.readValue(list->name), failures, first));
  }
  return changes;
}

Record recordOf(std::string_view root, const std::vector<Change>& changes, std::string time) {
  Record record;
  record.root = root;
  record.time = std::move(time);
  for (const Change& change : changes) {
    if (change.action == Change::Action::Set) {
      record.variables.push_back({change.variable, change.before, change.after});
    } else if (change.action == Change::Action::Appended) {
      record.lists.push_back(
          recordList(change.variable, change.entry, change.before, change.first));
    }
  }
  return record;
}

// Makes the record say what is now planned for a list, or done with it.
bool amendRecord(KeptRecord& kept, const Change& change, EnvironmentKey& environment,
                 std::vector<Failure>& failures) {
  Record record = kept.record;
  std::vector<RecordedList> lists;
  for (RecordedList& list : record.lists) {
    if (list.name != change.variable) lists.push_back(std::move(list));
  }
  if (change.action == Change::Action::Appended) {
    lists.push_back(recordList(change.variable, change.entry, change.before, change.first));
  }
  if (lists == record.lists) return true;
  record.lists = std::move(lists);
  const std::string key = recordKey(environment.scope(), record.number);
  SystemError error = kSuccess;
  if (record.variables.empty() && record.lists.empty()) {
    error = environment.ownKeys().deleteKey(key);  // the run changes nothing after all
    if (error == kSuccess) kept.record = record;
  } else {
    error = rewriteRecord(environment, kept, record);
  }
  if (error == kSuccess) error = environment.flushHive();
  if (error == kSuccess) return true;
  failures.push_back(Failure::amendRecord(ownKeyName(environment, key), error, change.variable));
  return false;
}

// Writes each change, amending the stored record of the run as a list is
// replanned.
void writeChanges(std::vector<Change>& changes, KeptRecord& stored, EnvironmentKey& environment,
                  std::vector<Failure>& failures) {
  for (Change& change : changes) {
    if (change.action == Change::Action::Appended) {
      bool amended = true;
      writeList(change, environment, failures, [&](const Change& replanned) {
        if (replanned.action == Change::Action::Appended) {
          amended = amendRecord(stored, replanned, environment, failures);
        }
        return amended;
      });
      // A list left as it was after all is not claimed by the record.
      if (amended && change.action != Change::Action::Appended) {
        amendRecord(stored, change, environment, failures);
      }
    } else if (change.action == Change::Action::Set) {
      if (const SystemError error =
              environment.writeValue(change.variable, change.type, change.after)) {
        failures.push_back(Failure::writeValue(change.variable, error));
      }
    }
  }
}

// Done: the record says what the run did, and so claims no value that
// could not be written (the failures from `firstWriteFailure` on). Should
// this not be stored, the next run or undo works it out again from what the
// variables hold.
void completeRecord(KeptRecord& stored, const std::vector<Failure>& failures,
                    std::size_t firstWriteFailure, EnvironmentKey& environment) {
  Record done = stored.record;
  done.pending = Record::Pending::None;
  for (auto failure = failures.begin() + static_cast<std::ptrdiff_t>(firstWriteFailure);
       failure != failures.end(); ++failure) {
    if (failure->kind != Failure::Kind::WriteValue) continue;
    const auto named = [&](const auto& recorded) { return recorded.name == failure->variable; };
    done.variables.erase(std::remove_if(done.variables.begin(), done.variables.end(), named),
                         done.variables.end());
    done.lists.erase(std::remove_if(done.lists.begin(), done.lists.end(), named), done.lists.end());
  }
  const std::string key = recordKey(environment.scope(), done.number);
  const bool claimed = !stored.record.variables.empty() || !stored.record.lists.empty();
  if (claimed && done.variables.empty() && done.lists.empty()) {
    static_cast<void>(environment.ownKeys().deleteKey(key));
  } else if (claimed) {
    static_cast<void>(rewriteRecord(environment, stored, done));
  }
}

void write(std::string_view root, std::vector<Change>& changes, std::vector<KeptRecord>& kept,
           EnvironmentKey& environment, Clock& clock, std::vector<Failure>& failures,
           const Planned& planned) {
  if (std::none_of(changes.begin(), changes.end(), tandrivo::changes)) {
    if (planned) planned(changes, environment, kept);
    return;  // nothing is written, nothing recorded, and the hive is left alone
  }
  Record record = recordOf(root, changes, clock.currentTime());
  std::string failedKey;
  if (const SystemError error = storeRecord(environment, kept, record, failedKey)) {
    failures.push_back(Failure::storeRecord(failedKey, error));
    leaveAll(changes);
    return;
  }
  if (planned) planned(changes, environment, kept);
  KeptRecord& stored = kept.back();
  const std::size_t firstWriteFailure = failures.size();
  writeChanges(changes, stored, environment, failures);
  completeRecord(stored, failures, firstWriteFailure, environment);
  if (const SystemError error = environment.flushHive()) {
    failures.push_back(flushFailure(environment, error));
  }
}

}  // namespace

bool readForRun(EnvironmentKey& environment, Mode mode, Mode working, std::vector<KeptRecord>& kept,
                std::vector<Failure>& failures) {
  // Read as a run reads them, by a dry run too.
  // A record it cannot read stops a run as it stops an undo: a run
  // recorded beside it could never be taken back.
  std::vector<Failure> unread;
  kept = readKeptRecords(environment, unread);
  if (!unread.empty()) {
    if (mode == Mode::Write && unread[0].kind == Failure::Kind::ReadRecords) {
      // No record of the run could be stored: nothing is written.
      unread[0].kind = Failure::Kind::StoreRecord;
    }
    unread[0].duringRun = true;
    failures.push_back(unread[0]);
    return false;
  }
  // Over records that do not say what was done, nothing is changed.
  return working != Mode::Write || reconcileRecords(kept, environment, failures);
}

bool runWithKept(std::string_view root, bool first, std::vector<KeptRecord>& kept,
                 EnvironmentKey& environment, Clock& clock, Mode mode, Mode working,
                 const Planned& planned, Update& update) {
  update.changes = plan(root, environment, update.failures, first);
  const bool writes = std::any_of(update.changes.begin(), update.changes.end(), changes);
  if (working == Mode::Write) {
    write(root, update.changes, kept, environment, clock, update.failures, planned);
  } else if (planned && (mode == Mode::DryRun || !writes)) {
    planned(update.changes, environment, kept);
  }
  return writes;
}

Update updateEnvironment(std::string_view root, Platform& platform, Mode mode,
                         const Planned& planned, Scope scope, const Waiting& waiting, bool first) {
  Update update;
  underLock(platform, scope, mode, update.failures, waiting, [&](Session& session) {
    EnvironmentKey& environment = session.environment();
    const Mode working = session.mode();
    std::vector<KeptRecord> kept;
    if (!readForRun(environment, mode, working, kept, update.failures)) return;
    const bool writes = runWithKept(root, first, kept, environment, platform.clock(), mode, working,
                                    planned, update);
    if (working == Mode::Write || !writes) return;
    // A run that would write and may not: the dry run says so, the run
    // writes nothing.
    const std::optional<Failure>& refusal = session.writeRefusal();
    if (!refusal) return;
    if (mode == Mode::Write) {
      // Nothing was done: the refusal is all there is to say.
      update = Update{};
    }
    update.failures.push_back(*refusal);
  });
  return update;
}

}  // namespace tandrivo
