// The record a run keeps of what it changed, so that `tandrivo --undo` can
// give it back, and where records live in the registry:
//
//   HKEY_CURRENT_USER\Software\Tandrivo            NextRecord (REG_DWORD)
//   HKEY_CURRENT_USER\Software\Tandrivo\Records\0000000012
//     Root, Time                REG_SZ
//     NAME.Before               what NAME held, its type and bytes exactly;
//                               missing when NAME was not set
//     NAME.After                REG_SZ, the value the run wrote
//     PATH.Entry                REG_SZ, the directory the run added
//     PATH.Existed              REG_DWORD, 1 when PATH was set before
//     PATH.Type                 REG_DWORD, its type then
//     PATH.EndingZeros          REG_DWORD, zero characters its data ended with
//     PATH.Checksum             REG_QWORD, FNV-1a of its text then
//     Variables                 REG_MULTI_SZ, every NAME above; written last
//
// A list is not copied: its record says enough to take the entry out again
// and to tell when what remains is the list as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace tandrivo {

// How many records are kept; the oldest goes once one more is stored.
constexpr std::size_t kRecordsKept = 10;

// The key that holds the records, and one record's key, under the program's own.
inline constexpr std::string_view kRecordsKey = "Records";
std::string recordKey(std::uint32_t number);
// The full name of a key of the program's, for messages.
std::string ownKeyName(std::string_view path);

struct RecordedVariable {
  std::string name;
  ValueRead before;   // Found, or NotFound when it was not set
  std::string after;  // written as REG_SZ
  bool operator==(const RecordedVariable& other) const {
    return name == other.name && before == other.before && after == other.after;
  }
};

struct RecordedList {
  std::string name;
  std::string entry;
  bool existed = false;
  ValueType type = ValueType::String;
  std::uint32_t endingZeros = 0;
  std::uint64_t checksum = 0;  // listChecksum of its text before
  bool operator==(const RecordedList& other) const {
    return name == other.name && entry == other.entry && existed == other.existed &&
           type == other.type && endingZeros == other.endingZeros && checksum == other.checksum;
  }
};

struct Record {
  std::uint32_t number = 0;
  std::string root;
  std::string time;
  std::vector<RecordedVariable> variables;
  std::vector<RecordedList> lists;
  bool operator==(const Record& other) const {
    return number == other.number && root == other.root && time == other.time &&
           variables == other.variables && lists == other.lists;
  }
};

// FNV-1a, 64 bits, of a list's UTF-8 text.
std::uint64_t listChecksum(std::string_view text);

// A list's record, from the value it held before the entry was added.
RecordedList recordList(const std::string& name, const std::string& entry, const ValueRead& before);

std::vector<NamedValue> encodeRecord(const Record& record);

// A record as read back, or why it is not one this program wrote: nothing in
// it is guessed at.
struct DecodedRecord {
  std::optional<Record> record;
  std::string problem;  // "is ...", completing "The record KEY ..."
};
DecodedRecord decodeRecord(std::string_view keyName, const std::vector<NamedValue>& values);

// The number a record's key name stands for: ten digits, nothing else.
std::optional<std::uint32_t> recordNumber(std::string_view keyName);

// Stores `record` under the next number (which it is given), flushes the hive,
// then drops the oldest records beyond kRecordsKept. On failure `failedKey`
// names the key that could not be written, and no record of the run is left.
SystemError storeRecord(Platform& platform, Record& record, std::string& failedKey);

struct Failure;
// Every kept record, newest first; on a failure (added to `failures`) none.
// Needs the lock that keeps runs apart.
std::vector<Record> readAllRecords(Platform& platform, std::vector<Failure>& failures);

}  // namespace tandrivo
