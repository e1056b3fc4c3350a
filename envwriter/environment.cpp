#include "envwriter/environment.h"

#include "envwriter/append_pass.h"
#include "envwriter/tables.h"
#include "platform/text.h"

namespace tandrivo {
namespace {

// The final value of a set-table variable: root + suffix, and, for one that
// is a list of the append table too, with that list's directory as an entry.
std::string finalValue(std::string_view root, const TableEntry& entry) {
  std::string value = composeDirectory(root, entry.suffix);
  for (const TableEntry* list = kAppendTable; list->name != nullptr; ++list) {
    if (std::string_view(list->name) != entry.name) continue;
    const std::string directory = composeDirectory(root, list->suffix);
    if (!containsEntry(value, directory)) value = appendEntry(value, directory);
  }
  return value;
}

bool inSetTable(std::string_view name) {
  for (const TableEntry* entry = kSetTable; entry->name != nullptr; ++entry) {
    if (name == entry->name) return true;
  }
  return false;
}

// Only reads: what each variable holds and what it is to hold.
std::vector<Change> plan(std::string_view root, Platform& platform,
                         std::vector<Failure>& failures) {
  std::vector<Change> changes;
  for (const TableEntry* entry = kSetTable; entry->name != nullptr; ++entry) {
    Change change{entry->name,       Change::Action::Set,      platform.readValue(entry->name),
                  ValueType::String, finalValue(root, *entry), {}};
    // Exactly its final value, as REG_SZ with its terminating zero: not written.
    if (change.before.outcome == ValueRead::Outcome::Found &&
        change.before.type == ValueType::String && change.before.data == storedData(change.after)) {
      change.action = Change::Action::Unchanged;
    }
    changes.push_back(std::move(change));
  }
  for (const TableEntry* list = kAppendTable; list->name != nullptr; ++list) {
    if (inSetTable(list->name)) continue;
    changes.push_back(planList(list->name, composeDirectory(root, list->suffix),
                               platform.readValue(list->name), failures));
  }
  return changes;
}

void write(std::vector<Change>& changes, Platform& platform, std::vector<Failure>& failures) {
  bool wrote = false;
  for (Change& change : changes) {
    if (change.action == Change::Action::Appended) {
      writeList(change, platform, failures);
      wrote = wrote || change.action == Change::Action::Appended;
    } else if (change.action == Change::Action::Set) {
      wrote = true;
      if (const SystemError error =
              platform.writeValue(change.variable, change.type, change.after)) {
        failures.push_back({Failure::Kind::WriteValue, change.variable, error});
      }
    }
  }
  // A run that wrote nothing leaves the hive, and the key's last-write time, alone.
  if (!wrote) return;
  if (const SystemError error = platform.flushUserHive()) {
    failures.push_back({Failure::Kind::Flush, {}, error});
  }
}

}  // namespace

bool changes(const Change& change) {
  return change.action == Change::Action::Set || change.action == Change::Action::Appended;
}

Update updateEnvironment(std::string_view root, Platform& platform, Mode mode) {
  const LockResult lock = platform.lockRuns(kLockTimeoutMs);
  if (lock.outcome == LockResult::Outcome::Busy) return {{}, {{Failure::Kind::Busy, {}}}};
  if (lock.outcome == LockResult::Outcome::Failed) {
    return {{}, {{Failure::Kind::LockFailed, {}, lock.error}}};
  }
  Update update;
  if (const SystemError error = platform.openUserEnvironment()) {
    update.failures.push_back({Failure::Kind::OpenKey, {}, error});
  } else {
    update.changes = plan(root, platform, update.failures);
    if (mode == Mode::Write) write(update.changes, platform, update.failures);
  }
  platform.unlockRuns();
  return update;
}

}  // namespace tandrivo
