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
//     PATH.First                REG_DWORD 1, only when the entry went first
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

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "envwriter/record.h"
#include "platform/platform.h"

namespace tandrivo {

// A record's values, in the order they are first written.
[[nodiscard]] std::vector<NamedValue> encodeRecord(const Record& record);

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
[[nodiscard]] DecodedRecord decodeRecord(std::string_view keyName,
                                         const std::vector<NamedValue>& values);

}  // namespace tandrivo
