// The registry work of one run: what it will change in the current user's
// environment, planned in full before anything is written, and the writes,
// under the lock that keeps runs apart.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace tandrivo {

// How long a run waits for another one to finish.
constexpr std::uint32_t kLockTimeoutMs = 30000;

// Something that went wrong during the update, for the front end to report.
struct Failure {
  enum class Kind {
    Busy,            // another run held the lock too long; nothing was done
    LockFailed,      // the lock could not be created or waited for; nothing was done
    OpenKey,         // the environment key (`key`) could not be opened; nothing was written
    NeedsElevation,  // the machine's key (`key`) may not be set; nothing was written
    ReadValue,       // a list variable could not be read and was left as it was
    NotText,         // a list variable holds no text and was left as it was
    DataPastText,    // a list holds more data after its text, and was left as it was
    OddSize,         // a list's data has an odd number of bytes, and was left as it was
    KeptChanging,    // another program kept changing a list; it was left as it was
    WriteValue,
    Flush,         // the hive (`key`) could not be written to disk
    StoreRecord,   // the record of the run could not be stored; nothing was written
    AmendRecord,   // a list's record could not be amended; the list was left as it was
    ReadRecords,   // the records could not be listed or read; nothing was changed
    BadRecord,     // a record is not one the program wrote; nothing was changed
    ChangedSince,  // a variable to be given back was changed since; left as it was
    DeleteValue,
    RemoveRecord,  // a record taken back could not be removed
  };
  Kind kind;
  std::string variable;  // empty for Busy, LockFailed, OpenKey, Flush and the records
  SystemError error = kSuccess;
  ValueType type = ValueType::None;  // for NotText
  std::string key{};                 // for OpenKey and the records: the key's full name;
                                     // for Flush: the hive's
  std::string detail{};              // for BadRecord: what is wrong with it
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
  ValueRead given{};                   // for Restored: exactly what it is given back
  std::string laterRoot{};             // for KeptLater: the later run's root
};

bool changes(const Change& change);

struct Update {
  std::vector<Change> changes;  // the set table's order, then the lists
  std::vector<Failure> failures;
};

struct TableEntry;
// The final value of a set-table variable: root + suffix, and, for one that
// is a list of the append table too, with that list's directory as an entry.
std::string finalValue(std::string_view root, const TableEntry& entry);

enum class Mode { Write, DryRun };

// Waits for the lock that keeps runs in `scope` apart and opens the scope's
// environment key, runs `work`, then lets the next run go ahead. When the
// lock or the key cannot be had, `work` is not run and the failure is added
// instead. The machine's key is opened first, for reading alone in a dry run
// (which reads without the lock when it may not take it); a run or an undo
// that may not set it fails with NeedsElevation.
void underLock(Platform& platform, Scope scope, Mode mode, std::vector<Failure>& failures,
               const std::function<void()>& work);

// A failure to write the hive of the scope open on `platform` to disk.
Failure flushFailure(const Platform& platform, SystemError error);

// Waits for the lock, opens the scope's environment key and plans every
// variable: the set table's get root + suffix (and a set variable that is a
// list too gets its entry), the other lists gain root + suffix unless it is
// already an entry. Then, unless it is a dry run, writes only what changes,
// flushes the scope's hive when it wrote anything, and lets the next run go
// ahead. A failed write does not stop the others; every failure is returned,
// in the order met.
//
// Before its first write, a run stores a record of what it will change (see
// envwriter/record.h); when that fails, nothing is written.
// `planned`, when given, is shown the plan once the run is sure to go ahead:
// after its record is stored, before the first environment write.
using Planned = std::function<void(const std::vector<Change>&)>;
Update updateEnvironment(std::string_view root, Platform& platform, Mode mode = Mode::Write,
                         const Planned& planned = {}, Scope scope = Scope::User);

}  // namespace tandrivo
