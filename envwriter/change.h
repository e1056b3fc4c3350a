// The words the passes and the front end share: what a run or an undo does
// to each variable (Change), what went wrong (Failure), and the two together
// (Update), done for real or only planned (Mode).
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace tandrivo {

// Something that went wrong during the update, for the front end to report.
// Each kind is made by its own constructor, which takes what its message
// names.
struct Failure {
  enum class Kind {
    Busy,            // another run held the lock too long; nothing was done
    LockFailed,      // the lock could not be created or waited for; nothing was done
    OpenKey,         // the environment key (`key`) could not be opened; nothing was written
    NeedsElevation,  // the machine's key (`key`) may not be set; nothing was written
    ReadValue,       // a variable could not be read and was left as it was
    NotText,         // a list variable holds no text and was left as it was
    DataPastText,    // a list holds more data after its text, and was left as it was
    OddSize,         // a list's data has an odd number of bytes, and was left as it was
    KeptChanging,    // another program kept changing a list; it was left as it was
    WriteValue,
    Flush,         // the hive (`key`) could not be written to disk
    StoreRecord,   // the record of the run could not be stored; nothing was written
    AmendRecord,   // a record could not be amended; `variable`, when named, was left as it was
    ReadRecords,   // the records could not be listed or read; nothing was changed
    BadRecord,     // a record is not one the program wrote; nothing was changed
    ChangedSince,  // a variable to be given back was changed since; left as it was
    DeleteValue,
    RemoveRecord,  // a record taken back could not be removed
    NewerRecord,   // a record of a newer format; nothing was changed
    OlderRecord,   // a record of an earlier format, which is not read; nothing was changed
    TooManyZeros,  // a list ends in more zero characters than a record can hold; left as it was
  };

  [[nodiscard]] static Failure busy();
  [[nodiscard]] static Failure lockFailed(SystemError error);
  [[nodiscard]] static Failure openKey(std::string key, SystemError error);
  [[nodiscard]] static Failure needsElevation(std::string key, SystemError error);
  [[nodiscard]] static Failure readValue(std::string variable, SystemError error);
  [[nodiscard]] static Failure notText(std::string variable, ValueType type);
  [[nodiscard]] static Failure dataPastText(std::string variable);
  [[nodiscard]] static Failure oddSize(std::string variable);
  [[nodiscard]] static Failure keptChanging(std::string variable);
  [[nodiscard]] static Failure writeValue(std::string variable, SystemError error);
  [[nodiscard]] static Failure flush(std::string hive, SystemError error);
  [[nodiscard]] static Failure storeRecord(std::string key, SystemError error);
  [[nodiscard]] static Failure amendRecord(std::string key, SystemError error,
                                           std::string variable = {});
  [[nodiscard]] static Failure readRecords(std::string key, SystemError error);
  [[nodiscard]] static Failure badRecord(std::string key, std::string problem);
  [[nodiscard]] static Failure changedSince(std::string variable);
  [[nodiscard]] static Failure deleteValue(std::string variable, SystemError error);
  [[nodiscard]] static Failure removeRecord(std::string key, SystemError error);
  [[nodiscard]] static Failure newerRecord(std::string key);
  [[nodiscard]] static Failure olderRecord(std::string key);
  [[nodiscard]] static Failure tooManyZeros(std::string variable, std::size_t zeros);

  Kind kind;
  std::string variable;  // empty for Busy, LockFailed, OpenKey, Flush and the records
  SystemError error = kSuccess;
  ValueType type = ValueType::None;  // for NotText
  std::string key;                   // for OpenKey and the records: the key's full name;
                                     // for Flush: the hive's
  std::string detail;                // for BadRecord: what is wrong with it
  std::size_t count = 0;             // for TooManyZeros: how many
  // For the records: met by a run, which says how to go on, not by an undo.
  bool duringRun = false;

 private:
  explicit Failure(Kind made) : kind(made) {}
};

// What a run does to one variable.
struct Change {
  enum class Action {
    Unchanged,  // it already holds its final value: not written
    Set,        // overwritten with its final value
    Appended,   // a list that gains the tree's directory
    Left,       // a list that cannot be extended (a failure says why)
    // What taking a run back does:
    Restored,   // given back what it held before the run
    Deleted,    // it was not set before the run
    KeptLater,  // left as a later run set it, which the record of that run now covers
  };
  std::string variable;
  Action action = Action::Unchanged;
  ValueRead before;                    // as last read, the value the plan starts from
  ValueType type = ValueType::String;  // of the value written
  std::string after;                   // the text written, or held when Unchanged
  std::string entry;                   // for a list: the directory it gains
  bool first = false;                  // for a list: the entry goes, or went, first
  ValueRead given{};                   // for Restored: exactly what it is given back
  std::string laterRoot{};             // for KeptLater: the later run's root
};

// True when the change writes or deletes the variable.
[[nodiscard]] bool changes(const Change& change);

// Every change of `changes` that writes or deletes becomes Left: none of
// them is done after all.
void leaveAll(std::vector<Change>& changes);

struct Update {
  std::vector<Change> changes;  // the set table's order, then the lists
  std::vector<Failure> failures;
};

enum class Mode { Write, DryRun };

}  // namespace tandrivo
