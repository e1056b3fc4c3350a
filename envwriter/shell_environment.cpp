#include "envwriter/shell_environment.h"

#include <cctype>

#include "envwriter/path_list.h"
#include "envwriter/tables.h"
#include "platform/text.h"

namespace tandrivo {
namespace {

// A PATH entry spelled one way for every spelling of its folder.
std::string folderKey(std::string_view entry) {
  if (entry.size() >= 2 && entry.front() == '"' && entry.back() == '"') {
    entry = entry.substr(1, entry.size() - 2);
  }
  std::string key;
  std::size_t at = 0;
  // The slashes a network path ("\\server\share") or a folder of the
  // current drive ("\ruk") starts with are part of what it names.
  while (at < entry.size() && isSlash(entry[at])) {
    key += '\\';
    ++at;
  }
  while (at < entry.size()) {
    std::size_t end = at;
    while (end < entry.size() && !isSlash(entry[end])) ++end;
    const std::string_view segment = entry.substr(at, end - at);
    if (!segment.empty() && segment != ".") {
      if (!key.empty() && key.back() != '\\') key += '\\';
      for (const char c : segment)
        key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    at = end + 1;
  }
  return key;
}

}  // namespace

std::string withFolderFirst(std::string_view list, std::string_view folder) {
  std::string result(folder);
  if (list.empty()) return result;
  const std::string key = folderKey(folder);
  for (const std::string_view entry : entriesOf(list)) {
    if (!entry.empty() && folderKey(entry) == key) continue;
    result.append(";").append(entry);
  }
  return result;
}

std::vector<Assignment> treeEnvironment(std::string_view root, Process& process) {
  std::vector<Assignment> assignments;
  for (const TableEntry* entry = kSetTable; entry->name != nullptr; ++entry) {
    assignments.push_back({entry->name, finalValue(root, *entry)});
  }
  const TableEntry* path = findEntry(kAppendTable, "PATH");
  assignments.push_back({path->name, withFolderFirst(process.variable(path->name).value_or(""),
                                                     composeDirectory(root, path->suffix))});
  return assignments;
}

}  // namespace tandrivo
