// The registry work of one run: the variable tables and the update that writes
// them into the current user's environment.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace tandrivo {

// A variable the program manages and the suffix that, after the root
// directory, makes its value. A table ends with an entry whose name is null.
struct TableEntry {
  const char* name;
  const char* suffix;
};

// Variables overwritten with root + suffix.
extern const TableEntry kSetTable[];
// List variables extended with root + suffix unless it is already an entry.
extern const TableEntry kAppendTable[];

// The longest root directory accepted, in characters as Windows counts them
// (UTF-16 code units). Values are built to any length, so this is the limit
// users are promised, not the size of a buffer.
constexpr std::size_t kMaxRootLength = 484;

// The root directory immediately followed by the suffix, nothing normalised.
std::string composeDirectory(std::string_view root, std::string_view suffix);

// Something that went wrong during the update, for the front end to report.
struct Failure {
  enum class Kind {
    OpenKey,    // the environment key could not be opened; nothing was written
    ReadValue,  // a list variable could not be read and was left as it was
    NotText,    // a list variable holds no text and was left as it was
    WriteValue,
    Flush,
  };
  Kind kind;
  std::string variable;  // empty for OpenKey and Flush
  SystemError error = kSuccess;
  ValueType type = ValueType::None;  // for NotText
};

// Opens the user's environment key, overwrites every variable of the set table,
// extends those of the append table and flushes the user's hive. A failed write
// does not stop the others; every failure is returned, in the order met.
std::vector<Failure> updateEnvironment(std::string_view root, Platform& platform);

}  // namespace tandrivo
