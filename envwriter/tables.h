// The variables the program manages: two constant tables, and how a value is
// made from the root directory.
#pragma once

#include <string>
#include <string_view>

namespace tandrivo {

// A variable and the suffix that, after the root directory, makes its value.
// A table ends with an entry whose name is null.
struct TableEntry {
  const char* name;
  const char* suffix;
};

// Variables overwritten with root + suffix.
extern const TableEntry kSetTable[];
// List variables extended with root + suffix unless it is already an entry.
extern const TableEntry kAppendTable[];

// The entry of `table` for variable `name`, or null.
[[nodiscard]] const TableEntry* findEntry(const TableEntry* table, std::string_view name);
// Whether `name` is a variable of the set table; a list of the append table
// that the set table does not overwrite.
[[nodiscard]] bool isSet(std::string_view name);
[[nodiscard]] bool isList(std::string_view name);

// The root directory immediately followed by the suffix, nothing normalised.
[[nodiscard]] std::string composeDirectory(std::string_view root, std::string_view suffix);

// The final value of a set-table variable: root + suffix, and, for one that
// is a list of the append table too, with that list's directory as an entry.
[[nodiscard]] std::string finalValue(std::string_view root, const TableEntry& entry);

}  // namespace tandrivo
