// The record a run keeps of what it changed, so that `tandrivo --undo` can
// give it back, and where records live in the registry, under the scope's
// program key and records key (platform/scope.cpp):
//
//   PROGRAM                  NextRecord (REG_QWORD)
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
//                               environment
//     Format                    REG_DWORD, 2; a record without it is format 1,
//                               which this program does not read
//
// Records are never dropped. Once more than kRecordsKept records of runs are
// kept, the oldest is folded into the one start record, a key grown in place
// by single writes that give the same value when repeated:
//   Format, Start (REG_DWORD 1), Time (the latest folded run's), in that order
//   NAME.Before               what NAME held before the first folded run that
//                               set it (or the later, when it was changed in
//                               between); written before NAME.Last
//   NAME.Last                 REG_MULTI_SZ: the last folded value, that run's
//                               root and its record's number
//   PATH#N                    REG_MULTI_SZ, for the entry run N added that is
//                               still on PATH: the entry, the root, Existed,
//                               Type, EndingZeros, Checksum, First, in decimal
//   Runs                      REG_MULTI_SZ: the last folded run's number, then
//                               "3 C:\ruk" for each root with parts
//   UndoRoot                  REG_SZ, only while an undo takes the parts of
//                               that root back: written first, deleted last
// A fold writes the run's values into it, flushes, then deletes the run's
// key; cut short anywhere, the next run or undo sees that key still there and
// folds it again. Taking back the parts of one root deletes them value by
// value, NAME.Last before NAME.Before.
//
// A list is not copied: its record says enough to take the entry out again
// and to tell when what remains is the list as it was. A run's record is
// written and rewritten value by value, so one cut short is recognised by
// Pending (or by Variables missing while Pending is there) and put right by
// the next run or undo, under the lock, from what each variable holds.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "envwriter/decoded_record.h"
#include "envwriter/record.h"
#include "platform/platform.h"

namespace tandrivo {

// A record's values, in the order they are first written.
[[nodiscard]] std::vector<NamedValue> encodeRecord(const Record& record);

// A record as read back, or why it is not one this program wrote
// (DecodedRecord, envwriter/decoded_record.h).
[[nodiscard]] DecodedRecord decodeRecord(std::string_view keyName,
                                         const std::vector<NamedValue>& values);

}  // namespace tandrivo
