#include "envwriter/undo.h"

#include <algorithm>
#include <utility>

#include "envwriter/append_pass.h"
#include "platform/text.h"

namespace tandrivo {
namespace {

// The records from the latest back to the one to take back, which comes
// last; empty when there is none. On a failure nothing is to be changed.
std::vector<Record> readRecords(const std::optional<std::string>& root, Platform& platform,
                                std::vector<Failure>& failures) {
  std::vector<std::string> keys;
  const SystemError error = platform.listKeys(kRecordsKey, keys);
  if (error == kNotFound) return {};
  if (error != kSuccess) {
    failures.push_back(
        {Failure::Kind::ReadRecords, {}, error, ValueType::None, ownKeyName(kRecordsKey)});
    return {};
  }
  std::vector<std::pair<std::uint32_t, std::string>> numbered;
  for (const std::string& key : keys) {
    const std::string path = std::string(kRecordsKey) + "\\" + key;
    const std::optional<std::uint32_t> number = recordNumber(key);
    if (!number) {
      failures.push_back({Failure::Kind::BadRecord,
                          {},
                          kSuccess,
                          ValueType::None,
                          ownKeyName(path),
                          "is not named by a record number"});
      return {};
    }
    numbered.emplace_back(*number, path);
  }
  std::sort(numbered.rbegin(), numbered.rend());
  std::vector<Record> records;
  for (const auto& [number, path] : numbered) {
    std::vector<NamedValue> values;
    if (const SystemError readError = platform.readKey(path, values)) {
      failures.push_back(
          {Failure::Kind::ReadRecords, {}, readError, ValueType::None, ownKeyName(path)});
      return {};
    }
    DecodedRecord decoded = decodeRecord(path.substr(kRecordsKey.size() + 1), values);
    if (!decoded.record) {
      failures.push_back({Failure::Kind::BadRecord,
                          {},
                          kSuccess,
                          ValueType::None,
                          ownKeyName(path),
                          decoded.problem});
      return {};
    }
    records.push_back(std::move(*decoded.record));
    if (!root || records.back().root == *root) return records;
  }
  return {};
}

ValueRead written(const std::string& text) {
  return ValueRead::found(ValueType::String, storedData(text));
}

// What the list's record says to do with the list as it now is.
Change planListUndo(const RecordedList& list, ValueRead current, std::vector<Failure>& failures) {
  Change change{list.name, Change::Action::Left, std::move(current), ValueType::String, {},
                list.entry};
  const ValueRead& now = change.before;
  if (now.outcome == ValueRead::Outcome::Failed) {
    failures.push_back({Failure::Kind::ReadValue, list.name, now.error});
    return change;
  }
  if (now.outcome == ValueRead::Outcome::NotFound) {
    change.action = Change::Action::Unchanged;  // the entry is gone with it
    return change;
  }
  if (!isText(now.type)) {
    failures.push_back({Failure::Kind::NotText, list.name, kSuccess, now.type});
    return change;
  }
  const StoredText stored = readStoredText(now.data);
  if (stored.dataPastText || stored.oddSize) {
    const auto kind = stored.dataPastText ? Failure::Kind::DataPastText : Failure::Kind::OddSize;
    failures.push_back({kind, list.name});
    return change;
  }
  change.after = removeLastEntry(stored.text, list.entry);
  change.type = now.type;
  if (change.after.size() == stored.text.size()) {
    change.action = Change::Action::Unchanged;
    return change;
  }
  change.action = Change::Action::Restored;
  if (listChecksum(change.after) != list.checksum) {
    // Changed since in other ways, which stay as they are.
    change.given = ValueRead::found(now.type, storedData(change.after, stored.endingZeros));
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

// Taking one run's entry out of a list changes what a later run found there:
// its record is made to say what the later run would have found without this
// one. Only a list that is exactly the later run's finding plus its entry can
// be worked out; any other is left to lose just the later entry in its turn.
bool amendLaterList(const RecordedList& taken, RecordedList& later, const ValueRead& current) {
  if (current.outcome != ValueRead::Outcome::Found || !isText(current.type)) return false;
  const StoredText stored = readStoredText(current.data);
  if (stored.dataPastText || stored.oddSize) return false;
  const std::string found = removeLastEntry(stored.text, later.entry);
  if (found.size() == stored.text.size() || listChecksum(found) != later.checksum) return false;
  const std::string withoutTaken = removeLastEntry(found, taken.entry);
  if (withoutTaken.size() == found.size()) return false;
  if (listChecksum(withoutTaken) == taken.checksum) {
    // The later run found just what this one did, plus this one's entry.
    later = {later.name, later.entry, taken.existed, taken.type, taken.endingZeros, taken.checksum};
  } else {
    later.checksum = listChecksum(withoutTaken);
  }
  return true;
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
    const auto kind = change.action == Change::Action::Deleted ? Failure::Kind::DeleteValue
                                                               : Failure::Kind::WriteValue;
    failures.push_back({kind, change.variable, error});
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
  failures.push_back({Failure::Kind::KeptChanging, list.name});
}

}  // namespace

std::string removeLastEntry(std::string_view list, std::string_view entry) {
  // Entry by entry from the end: each is [start, end), with a ";" or the end
  // of the list at `end`.
  for (std::size_t end = list.size();;) {
    const std::size_t separator = end == 0 ? std::string_view::npos : list.rfind(';', end - 1);
    const std::size_t start = separator == std::string_view::npos ? 0 : separator + 1;
    if (list.substr(start, end - start) == entry) {
      // The entry goes with one separator: the one before it, or for the
      // first entry the one after it.
      if (start > 0) return std::string(list.substr(0, start - 1)).append(list.substr(end));
      return std::string(end < list.size() ? list.substr(end + 1) : std::string_view());
    }
    if (start == 0) return std::string(list);
    end = start - 1;
  }
}

namespace {

// The records after the one taken back, the next later first, and which of
// them taking it back has amended.
struct Later {
  std::vector<Record> records;
  std::vector<bool> amended;
};

// Applies the rules to one variable the run set: see undoRun.
Change planVariableUndo(const RecordedVariable& variable, Later& later, Platform& platform,
                        std::vector<Failure>& failures) {
  const ValueRead after = written(variable.after);
  const ValueRead& before = variable.before;
  RecordedVariable* next = nullptr;
  std::size_t nextIndex = 0;
  for (std::size_t i = 0; i < later.records.size() && next == nullptr; ++i) {
    for (RecordedVariable& candidate : later.records[i].variables) {
      if (candidate.name == variable.name) next = &candidate, nextIndex = i;
    }
  }
  const std::optional<ValueRead> nextFound =
      next != nullptr ? std::optional<ValueRead>(next->before) : std::nullopt;
  if (next != nullptr && next->before == after) {
    next->before = before;
    later.amended[nextIndex] = true;
  }

  Change change{variable.name,
                Change::Action::Left,
                platform.readValue(variable.name),
                ValueType::String,
                {},
                {}};
  const ValueRead& now = change.before;
  if (now.outcome == ValueRead::Outcome::Failed) {
    failures.push_back({Failure::Kind::ReadValue, variable.name, now.error});
  } else if (now == before) {
    change.action = Change::Action::Unchanged;
  } else if (now == after) {
    change.action = before.outcome == ValueRead::Outcome::Found ? Change::Action::Restored
                                                                : Change::Action::Deleted;
    change.given = before;
  } else if (nextFound && (*nextFound == after || *nextFound == before)) {
    change.action = Change::Action::KeptLater;
    change.laterRoot = later.records[nextIndex].root;
  } else {
    failures.push_back({Failure::Kind::ChangedSince, variable.name});
  }
  return change;
}

Change planListUndo(const RecordedList& list, Later& later, Platform& platform,
                    std::vector<Failure>& failures) {
  Change change = planListUndo(list, platform.readValue(list.name), failures);
  for (std::size_t i = 0; i < later.records.size(); ++i) {
    for (RecordedList& next : later.records[i].lists) {
      if (next.name != list.name) continue;
      if (amendLaterList(list, next, change.before)) later.amended[i] = true;
      return change;  // only the next later run's record
    }
  }
  return change;
}

// Does what `changes` planned for `taken`; true when its record is gone.
bool takeBack(const Record& taken, const Later& later, std::vector<Change>& changes,
              Platform& platform, std::vector<Failure>& failures) {
  // The later records first: once a variable is given back, they must
  // already say what taking them back should give.
  bool amendedAny = false;
  for (std::size_t i = 0; i < later.records.size(); ++i) {
    if (!later.amended[i]) continue;
    const std::string key = recordKey(later.records[i].number);
    if (const SystemError error = platform.writeKey(key, encodeRecord(later.records[i]))) {
      failures.push_back({Failure::Kind::AmendRecord, {}, error, ValueType::None, ownKeyName(key)});
      for (Change& change : changes) {
        if (tandrivo::changes(change)) change.action = Change::Action::Left;
      }
      return false;
    }
    amendedAny = true;
  }
  if (amendedAny) {
    if (const SystemError error = platform.flushUserHive()) {
      failures.push_back({Failure::Kind::Flush, {}, error});
      return false;
    }
  }
  std::size_t index = 0;
  for (; index < taken.variables.size(); ++index) giveBack(changes[index], platform, failures);
  for (const RecordedList& list : taken.lists) {
    giveBackList(list, changes[index++], platform, failures);
  }
  // A value that could not be read or given back keeps the record, so that
  // the undo can be run again to finish the job.
  const bool gaveBackAll =
      std::none_of(failures.begin(), failures.end(), [](const Failure& failure) {
        return failure.kind == Failure::Kind::ReadValue ||
               failure.kind == Failure::Kind::WriteValue ||
               failure.kind == Failure::Kind::DeleteValue ||
               failure.kind == Failure::Kind::KeptChanging;
      });
  bool removed = false;
  if (gaveBackAll) {
    const std::string key = recordKey(taken.number);
    if (const SystemError error = platform.deleteKey(key)) {
      failures.push_back(
          {Failure::Kind::RemoveRecord, {}, error, ValueType::None, ownKeyName(key)});
    } else {
      removed = true;
    }
  }
  if (const SystemError error = platform.flushUserHive()) {
    failures.push_back({Failure::Kind::Flush, {}, error});
    return false;
  }
  return removed;
}

}  // namespace

Undo undoRun(const std::optional<std::string>& root, Platform& platform, Mode mode) {
  Undo undo;
  underLock(platform, undo.failures, [&] {
    std::vector<Record> records = readRecords(root, platform, undo.failures);
    if (records.empty()) return;
    undo.record = records.back();
    records.pop_back();
    Later later{{records.rbegin(), records.rend()}, std::vector<bool>(records.size(), false)};
    const Record& taken = *undo.record;
    for (const RecordedVariable& variable : taken.variables) {
      undo.changes.push_back(planVariableUndo(variable, later, platform, undo.failures));
    }
    for (const RecordedList& list : taken.lists) {
      undo.changes.push_back(planListUndo(list, later, platform, undo.failures));
    }
    if (mode == Mode::Write) {
      undo.removed = takeBack(taken, later, undo.changes, platform, undo.failures);
    }
  });
  return undo;
}

}  // namespace tandrivo
