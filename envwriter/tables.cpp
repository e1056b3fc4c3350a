/*
 * Holds the two variable tables and joins their suffixes to a root; lookups walk a table up to its
 * null name, so each must end with one.
 */
#include "envwriter/tables.h"

#include "envwriter/path_list.h"

namespace tandrivo {
namespace {

constexpr const char* kInclude = "\\include";
constexpr const char* kLib = "\\lib";

}  // namespace

// GCC adds no separator after GCC_EXEC_PREFIX, so that suffix must keep its trailing backslash.
const TableEntry kSetTable[] = {
    {"C_INCLUDE_PATH", kInclude},
    {"CPLUS_INCLUDE_PATH", "\\include\\g++"},
    {"LIBRARY_PATH", kLib},
    {"GCC_EXEC_PREFIX", "\\lib\\gcc-lib\\"},
    {"BISON_SIMPLE", "\\share\\bison.simple"},
    {"BISON_HAIRY", "\\share\\bison.hairy"},
    {"RUKLIBDIR", kLib},
    {"RUKINCLUDEDIR", kInclude},
    {"RUKTMPDIR", "\\tmp"},
    {nullptr, nullptr},
};

const TableEntry kAppendTable[] = {
    {"PATH", "\\bin"},
    {"CPLUS_INCLUDE_PATH", kInclude},
    {nullptr, nullptr},
};

const TableEntry* findEntry(const TableEntry* table, std::string_view name) {
  for (; table->name != nullptr; ++table) {
    if (name == table->name) return table;
  }
  return nullptr;
}

// Suffixes bring their own leading backslash, so a root ending in one yields two in a row.
std::string composeDirectory(std::string_view root, std::string_view suffix) {
  std::string directory;
  directory.reserve(root.size() + suffix.size());
  directory.append(root).append(suffix);
  return directory;
}

std::string finalValue(std::string_view root, const TableEntry& entry) {
  std::string value = composeDirectory(root, entry.suffix);
  // With root C:\t, CPLUS_INCLUDE_PATH starts as C:\t\include\g++ and gains C:\t\include; no other
  // set variable is in the append table.
  if (const TableEntry* list = findEntry(kAppendTable, entry.name)) {
    const std::string directory = composeDirectory(root, list->suffix);
    if (!containsEntry(value, directory)) value = appendEntry(value, directory);
  }
  return value;
}

bool isSet(std::string_view name) {
  return findEntry(kSetTable, name) != nullptr;
}

// CPLUS_INCLUDE_PATH is in both tables and counts as set, leaving PATH the one list.
bool isList(std::string_view name) {
  return findEntry(kAppendTable, name) != nullptr && !isSet(name);
}

}  // namespace tandrivo
