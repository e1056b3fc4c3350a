/*
 * Serves variables, files and program runs from plain fields that a test fills in and reads back.
 * Opening a file yields an object that writes into the shared `fileContents`, so the process must
 * outlive it. Failures are injected by name, and an empty name injects none.
 */
#include "platform/memory_process.h"

#include <algorithm>
#include <memory>
#include <utility>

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

namespace {

class MemoryAppendingFile : public AppendingFile {
 public:
  MemoryAppendingFile(MemoryProcess& process, std::string path)
      : process_(process), path_(std::move(path)) {}

  Added add(std::string_view text) override {
    // Looked up afresh at each call, so text a test puts there between two adds is kept.
    std::string& contents = process_.fileContents[path_];
    const bool failing = !process_.failingFile.empty() && path_ == process_.failingFile;
    if (failing && process_.failingStep == MemoryProcess::Step::Add) {
      // Nothing has changed yet, not even the line break below.
      return {process_.appendError, true};
    }
    // Ends an unfinished last line first: "a" plus "b\n" becomes "a\nb\n".
    if (!contents.empty() && contents.back() != '\n') contents += '\n';
    if (failing) {  // AddPart
      // Half, rounded down: of "abcde" only "ab" gets in.
      contents.append(text.substr(0, text.size() / 2));
      return {process_.appendError, false};
    }
    contents.append(text);
    return {};
  }

 private:
  MemoryProcess& process_;
  std::string path_;
};

}  // namespace

OpenedFile MemoryProcess::openToAppend(std::string_view path) {
  if (!failingFile.empty() && path == failingFile && failingStep == Step::Open) {
    return {nullptr, appendError};
  }
  // Contents already there stay, since emplace does not overwrite.
  fileContents.emplace(std::string(path), "");  // made when it does not exist
  return {std::make_unique<MemoryAppendingFile>(*this, std::string(path)), kSuccess};
}

ProgramRun MemoryProcess::run(std::string_view path, std::string_view commandLine) {
  // The environment is copied, so variables set later do not alter this record.
  runs.push_back({std::string(path), std::string(commandLine), environment});
  return outcome;
}

}  // namespace tandrivo
