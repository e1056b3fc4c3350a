#include "platform/memory_process.h"

#include <algorithm>

namespace tandrivo {

std::optional<std::string> MemoryProcess::variable(std::string_view name) {
  const auto found = environment.find(std::string(name));
  if (found == environment.end()) return std::nullopt;
  return found->second;
}

SystemError MemoryProcess::setVariable(std::string_view name, std::string_view value) {
  if (!failingVariable.empty() && sameName(name, failingVariable)) return setError;
  const auto found = environment.find(std::string(name));
  if (found == environment.end()) {
    environment.emplace(name, value);
  } else {
    found->second = value;  // keeps the name as first spelled, as Windows does
  }
  return kSuccess;
}

bool MemoryProcess::fileExists(std::string_view path) {
  return std::find(files.begin(), files.end(), path) != files.end();
}

SystemError MemoryProcess::appendToFile(std::string_view path, std::string_view text) {
  if (!failingFile.empty() && path == failingFile) return appendError;
  std::string& contents = fileContents[std::string(path)];
  if (!contents.empty() && contents.back() != '\n') contents += '\n';
  contents.append(text);
  return kSuccess;
}

ProgramRun MemoryProcess::run(std::string_view path, std::string_view commandLine) {
  runs.push_back({std::string(path), std::string(commandLine), environment});
  return outcome;
}

}  // namespace tandrivo
