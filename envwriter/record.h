// The record a run keeps of what it changed, so that `tandrivo --undo` can
// give it back, and where records live in the registry, under the scope's
// program key and records key (platform/scope.cpp):
//
//   PROGRAM                  NextRecord (REG_DWORD)
//   PROGRAM\RECORDS\0000000012
//     Root, Time                REG_SZ
//     NAME.Before               what NAME held, its type and bytes exactly;
//                               missing when NAME was not set
//     NAME.After                REG_SZ, the value the run wrote
//     PATH.Entry                REG_SZ, the directory the run added
//     PATH.Existed              REG_DWORD, 1 when PATH was set before
//     PATH.Type                 REG_DWORD, its type then
//     PATH.EndingZeros          REG_DWORD, zero characters its data ended with
//     PATH.Checksum             REG_QWORD, FNV-1a of its text then
//     Variables                 REG_MULTI_SZ, every NAME above; written after
//                               the values it names
//     Pending                   REG_DWORD, written first and deleted last
//                               while the record may not say what was done:
//                               1 its run, 2 an undo, is changing the
//                               environment; 3 it is a copy being renumbered
//                               or a start record being written by a fold
//     Format                    REG_DWORD, 1; a record without it is format 1
//
// Records are never dropped. Once more than kRecordsKept records of runs are
// kept, the oldest is folded into the one start record, which holds Start
// (REG_DWORD 1) and Time (the latest folded run's) in place of Root and Time,
// and for each variable the folded runs set what it held before the first of
// them, what the last wrote and that run's root (NAME.Root), and for each
// entry they added to a list that is still on it the entry's values under
// LIST#1, LIST#2, ... in the order they were added, each with its .Root. A
// fold writes the new start record under a new number, marked Pending 3 with
// Replaces (REG_DWORD) naming the run record it folds in, then deletes the old
// start record and that run record, then clears the marks. Taking back the
// parts of one root marks the start record Pending 2 with UndoRoot (REG_SZ),
// written before Pending and deleted after it.
//
// A list is not copied: its record says enough to take the entry out again
// and to tell when what remains is the list as it was. A record is written
// and rewritten value by value, so one cut short is recognised by Pending (or
// by Variables missing while Pending is there) and put right by the next run
// or undo, under the lock, from what each variable holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "envwriter/change.h"
#include "platform/platform.h"

namespace tandrivo {

// How many records of runs are kept; the oldest is folded into the start
// record once one more is stored.
constexpr std::size_t kRecordsKept = 10;

// The format records are written in, and the newest one read.
constexpr std::uint32_t kRecordFormat = 1;

// The most zero characters a list's record may say it ended with: as many as
// the longest environment variable has characters.
constexpr std::size_t kMostEndingZeros = 32767;

// The record's value that marks a change under way (see the layout above).
inline constexpr std::string_view kPendingValue = "Pending";
// The start record's value that names the root whose parts an undo takes back.
inline constexpr std::string_view kUndoRootValue = "UndoRoot";
// The key that holds the records of `scope`, and one record's key, each as a
// path under the program's own key (programKeyName gives the full names).
std::string recordsKey(Scope scope);
std::string recordKey(Scope scope, std::uint32_t number);

struct RecordedVariable {
  std::string name;
  ValueRead before;    // Found, or NotFound when it was not set
  std::string after;   // written as REG_SZ
  std::string root{};  // in the start record: the root of the last run that set it
  bool operator==(const RecordedVariable& other) const {
    return name == other.name && before == other.before && after == other.after &&
           root == other.root;
  }
};

struct RecordedList {
  std::string name;
  std::string entry;
  bool existed = false;
  ValueType type = ValueType::String;
  std::uint32_t endingZeros = 0;
  std::uint64_t checksum = 0;  // listChecksum of its text before
  std::string root{};          // in the start record: the root of the run that added it
  // In the start record: N of its values' names, LIST#N, kept while the
  // record is rewritten in place, so that a rewrite cut short never gives one
  // part's values to another; 0 for a part not yet stored.
  std::uint32_t part = 0;
  bool operator==(const RecordedList& other) const {
    return name == other.name && entry == other.entry && existed == other.existed &&
           type == other.type && endingZeros == other.endingZeros && checksum == other.checksum &&
           root == other.root;
  }
};

struct Record {
  // Set while a change is under way; see the layout above.
  enum class Pending : std::uint32_t { None = 0, Run = 1, Undo = 2, Copy = 3 };
  std::uint32_t number = 0;
  std::string root;
  std::string time;
  std::vector<RecordedVariable> variables;
  std::vector<RecordedList> lists;
  Pending pending = Pending::None;
  // The start record, of the runs folded into it: `root` is empty and each
  // part names its own; a list may have several parts, in the order added.
  bool start = false;
  std::string undoRoot{};      // start, Pending::Undo: the root whose parts are taken back
  std::uint32_t replaces = 0;  // start, Pending::Copy: the run record a fold takes in
  // The same runs recorded, whatever the number and the marks.
  bool sameRuns(const Record& other) const {
    return root == other.root && time == other.time && variables == other.variables &&
           lists == other.lists && start == other.start;
  }
  bool operator==(const Record& other) const {
    return number == other.number && sameRuns(other) && pending == other.pending &&
           undoRoot == other.undoRoot && replaces == other.replaces;
  }
};

// The parts of the start record `start` whose root is exactly `root`, as a
// record of their own (at most one part a list), under the start's number.
Record partsOf(const Record& start, const std::string& root);
// The roots of the start record's parts, the one whose parts a take-back
// goes first first: the root of the latest list entry, and so on back, then
// the roots that only set variables.
std::vector<std::string> partRoots(const Record& start);
// The start record with the runs of `folded` (the oldest run record) folded
// in; `listNow` gives what a list holds now, so that entries no longer on it
// are let go.
Record foldRecord(const Record& start, const Record& folded,
                  const std::function<ValueRead(const std::string&)>& listNow);

// FNV-1a, 64 bits, of a list's UTF-8 text.
std::uint64_t listChecksum(std::string_view text);

// A list's record, from the value it held before the entry was added.
RecordedList recordList(const std::string& name, const std::string& entry, const ValueRead& before);

std::vector<NamedValue> encodeRecord(const Record& record);

// A record as read back, or why it is not one this program wrote: nothing in
// it is guessed at. One marked Pending may also hold values of managed
// variables that Variables no longer names, left by a rewrite cut short.
struct DecodedRecord {
  std::optional<Record> record;
  std::string problem;    // "is ...", completing "The record KEY ..."
  bool cutShort = false;  // no values, or Pending 1 or 3 without Variables: cut short
                          // while first written
  bool newer = false;     // of a format newer than kRecordFormat
};
DecodedRecord decodeRecord(std::string_view keyName, const std::vector<NamedValue>& values);

// The number a record's key name stands for: ten digits, nothing else.
std::optional<std::uint32_t> recordNumber(std::string_view keyName);

// Every kept record, newest first (the start record last), as settleView
// leaves them. When the records cannot be read, or one is not in the form
// the program writes, `failures` says why and the result is empty.
std::vector<Record> readAllRecords(EnvironmentKey& environment, std::vector<Failure>& failures);
// Whether a recorded root names the same folder as `root`: letter case does not count, and
// neither does one trailing backslash (c:\ruk, C:\RUK and C:\ruk\ all name C:\ruk).
bool sameRoot(std::string_view recorded, std::string_view root);

}  // namespace tandrivo
