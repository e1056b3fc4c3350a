/*
 * Builds the tree's variables from the two tables as plain assignments, reading only PATH from the
 * process and changing nothing in it.
 */
#include "envwriter/shell_environment.h"

#include "envwriter/path_list.h"
#include "envwriter/tables.h"
#include "platform/folder_form.h"

namespace tandrivo {

std::string withFolderFirst(std::string_view list, std::string_view folder) {
  std::string result(folder);
  if (list.empty()) return result;
  result.reserve(folder.size() + 1 + list.size());
  FolderMatcher same(folder);
  for (const std::string_view entry : entriesOf(list)) {
    // Empty entries skip the match and so survive: with folder C:\t\bin, C:\a;;C:\t\bin becomes
    // C:\t\bin;C:\a; with its empty entry last.
    if (!entry.empty() && same.matches(entry)) continue;
    result.append(";").append(entry);
  }
  return result;
}

std::vector<Assignment> treeEnvironment(std::string_view root, Process& process) {
  std::vector<Assignment> assignments;
  for (const TableEntry* entry = kSetTable; entry->name != nullptr; ++entry) {
    assignments.push_back({entry->name, finalValue(root, *entry)});
  }
  // Dereferenced unchecked below, so the append table must keep its PATH entry.
  const TableEntry* path = findEntry(kAppendTable, "PATH");
  assignments.push_back({path->name, withFolderFirst(process.variable(path->name).value_or(""),
                                                     composeDirectory(root, path->suffix))});
  return assignments;
}

}  // namespace tandrivo
