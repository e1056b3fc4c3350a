/*
 * Plays the machine's environment, files, drives and variables from members that a test sets
 * directly. The lookups add an entry to calls before they search, so a miss is recorded as well;
 * fullPath works on the text alone and records nothing. User values come through the userValue
 * callback, since they are kept elsewhere.
 */
#include "platform/memory_machine.h"

#include <algorithm>
#include <vector>

#include "platform/text.h"

namespace tandrivo {
namespace {

std::string withBackslashes(std::string_view path) {
  std::string spelled(path);
  std::replace(spelled.begin(), spelled.end(), '/', '\\');
  return spelled;
}

}  // namespace

void MemoryMachine::setMachine(const std::string& name, const std::string& text) {
  machineValues[name] = ValueRead::found(ValueType::ExpandString, storedData(text));
}

ValueRead MemoryMachine::readMachineValue(std::string_view name) {
  calls.push_back("machine " + std::string(name));
  const auto found = machineValues.find(std::string(name));
  return found == machineValues.end() ? ValueRead::notFound() : found->second;
}

ValueRead MemoryMachine::readUserValue(std::string_view name) {
  calls.push_back("user " + std::string(name));
  // Calling an empty std::function would throw, so a machine with no callback set answers
  // NotFound.
  return userValue ? userValue(name) : ValueRead::notFound();
}

std::vector<std::string> MemoryMachine::filesIn(std::string_view folder,
                                                const std::vector<std::string>& names) {
  calls.push_back("list " + std::string(folder));
  std::string under = withBackslashes(folder);
  if (under.empty() || under.back() != '\\') under += '\\';
  std::vector<std::string> found;
  for (const std::string& name : names) {
    const bool held = std::any_of(files.begin(), files.end(), [&](const std::string& file) {
      // Both sides are brought to backslashes, so C:/T/a.exe in files is found for the folder
      // C:\T.
      return sameName(withBackslashes(file), under + name);
    });
    if (held) found.push_back(name);
  }
  return found;
}

std::optional<std::string> MemoryMachine::variable(std::string_view name) {
  calls.push_back("variable " + std::string(name));
  const auto found = variables.find(std::string(name));
  if (found == variables.end()) return std::nullopt;
  return found->second;
}

// remoteDrive is not overridden, so it comes through here too and is recorded as "drive X". The
// letter must be upper case, as the members hold it.
Drive MemoryMachine::drive(char letter) {
  calls.push_back(std::string("drive ") + letter);
  Drive drive;
  drive.remote = remoteDrives.find(letter) != std::string::npos;
  drive.removable = removableDrives.find(letter) != std::string::npos;
  if (const auto found = substitutes.find(letter); found != substitutes.end()) {
    drive.substituteFor = found->second;
  }
  return drive;
}

// As GetFullPathNameW makes it of an absolute path: names split at either
// slash, "." dropped, ".." taking the name before it away (never the drive's
// or the share's), blanks and dots dropped from the end of the last name.
std::string MemoryMachine::fullPath(std::string_view path) {
  std::string spelled = withBackslashes(path);
  std::size_t start = 0;
  if (isDrivePath(spelled)) {
    start = 3;
  } else if (spelled.rfind("\\\\", 0) == 0) {
    // Steps over server and share: in \\srv\share\a the backslashes at 5 and 11 are found, and the
    // names start at 12. \\srv\share has no second one and is returned as it is.
    start = spelled.find('\\', spelled.find('\\', 2) + 1);
    if (start == std::string::npos) return spelled;
    ++start;
  } else {
    return spelled;
  }
  std::vector<std::string> names;
  for (std::size_t at = start; at <= spelled.size();) {
    const std::size_t end = std::min(spelled.find('\\', at), spelled.size());
    const std::string name = spelled.substr(at, end - at);
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    at = end + 1;
  }
  if (!names.empty()) {
    std::string& last = names.back();
    while (!last.empty() && (last.back() == ' ' || last.back() == '.')) last.pop_back();
    // A last name of dots alone, as in C:\a\... here, trims to nothing and is removed, leaving
    // C:\a as the result.
    if (last.empty()) names.pop_back();
  }
  std::string full = spelled.substr(0, start);
  for (std::size_t i = 0; i < names.size(); ++i) full += (i == 0 ? "" : "\\") + names[i];
  return full;
}

}  // namespace tandrivo
