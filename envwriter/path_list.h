// Lists of directories separated by ";", as PATH holds them: what a stored
// list holds and whether it can be rewritten, its whole entries, and adding
// and removing one.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "envwriter/change.h"
#include "platform/platform.h"

namespace tandrivo {

// A list variable as read.
struct StoredList {
  bool exists = false;                 // the value is there
  ValueType type = ValueType::String;  // when it exists
  std::string text;                    // its text, up to the first zero
  std::size_t endingZeros = 0;         // the zero characters its data ends with
  // Why it cannot be rewritten: it could not be read, holds no text, or holds
  // data that its text does not show, which a rewrite would lose.
  std::optional<Failure> problem;
};
[[nodiscard]] StoredList readList(const std::string& name, const ValueRead& value);

// The ";"-separated entries of `list`, empty ones too, in order: an empty
// list is one empty entry.
[[nodiscard]] std::vector<std::string_view> entriesOf(std::string_view list);

// True when some ";"-separated entry of `list` equals `directory` byte for
// byte: letter case counts and a trailing backslash makes another entry.
[[nodiscard]] bool containsEntry(std::string_view list, std::string_view directory);

// True when `value` is text with `entry` among the entries of its text.
[[nodiscard]] bool listHolds(const ValueRead& value, std::string_view entry);

// `list` with `directory` added as its last entry; an empty list becomes just
// the directory. Nothing already in the list is changed.
[[nodiscard]] std::string appendEntry(std::string_view list, std::string_view directory);

// `list` with `directory` put before its first entry; an empty list becomes
// just the directory. Nothing already in the list is changed or taken out.
[[nodiscard]] std::string prependEntry(std::string_view list, std::string_view directory);

// The text a list held before `change` added its entry to it (as appendEntry,
// or with change.first as prependEntry, does): the planned text without that
// entry, so that the value read need not be converted again.
[[nodiscard]] std::string_view listBeforeAdding(const Change& change);

// True when the first ";"-separated entry of `list` equals `directory`, as
// containsEntry compares.
[[nodiscard]] bool firstEntryIs(std::string_view list, std::string_view directory);

// `list` without the last of its ";"-separated entries that equals `entry`;
// nothing else in it changes. `list` itself when there is no such entry.
[[nodiscard]] std::string removeLastEntry(std::string_view list, std::string_view entry);

// The same for the first such entry.
[[nodiscard]] std::string removeFirstEntry(std::string_view list, std::string_view entry);

// What taking a run's entry out leaves: the first occurrence of one it put
// first, the last of one it appended.
[[nodiscard]] std::string removeRunEntry(std::string_view list, std::string_view entry, bool first);

}  // namespace tandrivo
