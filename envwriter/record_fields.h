// The values a record is made of (envwriter/record_format.h shows the
// layout): their names, and the fields of a record and of a list's record
// with the type and size each is stored as, in the order they are written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "envwriter/record.h"
#include "platform/platform.h"

namespace tandrivo {

// The record's value that marks a change under way (see envwriter/record_format.h).
inline constexpr std::string_view kPendingValue = "Pending";
// The start record's value that names the root whose parts an undo takes back.
inline constexpr std::string_view kUndoRootValue = "UndoRoot";

namespace record_fields {

inline constexpr std::string_view kVariables = "Variables";
inline constexpr std::string_view kBefore = ".Before";
inline constexpr std::string_view kAfter = ".After";
inline constexpr std::string_view kEntry = ".Entry";
inline constexpr std::string_view kFormat = "Format";
inline constexpr std::string_view kStart = "Start";
// The start record's number of the last run folded in, then its count of the
// runs of each root it holds: "12", "3 C:\ruk".
inline constexpr std::string_view kFoldedRuns = "Runs";
// The start record's last folded value of a variable, that run's root and
// its record's number, in one value: NAME.Last.
inline constexpr std::string_view kLast = ".Last";
inline constexpr std::string_view kRootSuffix = ".Root";
// REG_DWORD 1 when a list's entry went first; not there when it was appended.
inline constexpr std::string_view kFirst = ".First";
// A list's parts in the start record are named LIST#1, LIST#2, ...
inline constexpr char kPartMark = '#';

// The record's own texts, REG_SZ, in the order they are written.
struct TextField {
  std::string_view name;
  std::string Record::*member;
};
inline constexpr TextField kTextFields[] = {
    {"Root", &Record::root},
    {"Time", &Record::time},
};
// The start record has no root of its own: its parts name theirs.
inline constexpr std::size_t kStartTextFields = 1;

inline constexpr std::string_view kTypeSuffix = ".Type";

// A list's numbers, after its entry, in the order they are written (a
// rewrite puts every checksum after the other numbers). Each is a REG_DWORD
// or a REG_QWORD of `bytes` bytes, at most `most`; `range` says what a larger
// one should have been.
struct ListNumber {
  std::string_view suffix;
  ValueType type;
  std::size_t bytes;
  std::uint64_t most;
  std::string_view range;
  std::uint64_t (*get)(const RecordedList&);
  void (*set)(RecordedList&, std::uint64_t);
};
inline constexpr ListNumber kListNumbers[] = {
    {".Existed", ValueType::Dword, 4, 1, "0 or 1",
     [](const RecordedList& list) -> std::uint64_t { return list.existed ? 1 : 0; },
     [](RecordedList& list, std::uint64_t number) { list.existed = number == 1; }},
    {".Type",
     ValueType::Dword,
     4,
     UINT32_MAX,
     {},
     [](const RecordedList& list) { return static_cast<std::uint64_t>(list.type); },
     [](RecordedList& list, std::uint64_t number) { list.type = static_cast<ValueType>(number); }},
    {".EndingZeros", ValueType::Dword, 4, kMostEndingZeros, "a number of zeros a list can end with",
     [](const RecordedList& list) -> std::uint64_t { return list.endingZeros; },
     [](RecordedList& list, std::uint64_t number) {
       list.endingZeros = static_cast<std::uint32_t>(number);
     }},
    {".Checksum",
     ValueType::Qword,
     8,
     UINT64_MAX,
     {},
     [](const RecordedList& list) { return list.checksum; },
     [](RecordedList& list, std::uint64_t number) { list.checksum = number; }},
};

}  // namespace record_fields
}  // namespace tandrivo
