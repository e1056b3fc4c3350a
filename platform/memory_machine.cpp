#include "platform/memory_machine.h"

#include <algorithm>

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

bool MemoryMachine::isRemoteDrive(char letter) {
  calls.push_back(std::string("drive ") + letter);
  return remoteDrives.find(letter) != std::string::npos;
}

}  // namespace tandrivo
