// An in-memory stand-in for this process's environment and the programs it
// starts, for tests: it keeps the variables, the files that exist, and every
// program run, and gives each run the outcome a test sets.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"

namespace tandrivo {

class MemoryProcess : public Process {
 public:
  // This process's environment, names compared as Windows compares them.
  std::map<std::string, std::string, NameLess> environment;
  // The system's own folder.
  std::string systemFolder = "C:\\windows\\system32";
  // The program files that exist, as typed.
  std::vector<std::string> files;

  // What the files that lines are added to hold; `failingFile` fails with
  // `appendError` at `failingStep`: opening it, adding to it, or adding to it
  // after a part of the text got in.
  std::map<std::string, std::string> fileContents;
  std::string failingFile;
  SystemError appendError = kSuccess;
  enum class Step { Open, Add, AddPart };
  Step failingStep = Step::Open;

  // Every program run, with the environment it was started with.
  struct Run {
    std::string path;
    std::string commandLine;
    std::map<std::string, std::string, NameLess> environment;
  };
  std::vector<Run> runs;
  // What every run gives.
  ProgramRun outcome{ProgramRun::Outcome::Exited, 0, kSuccess};
  // Setting this variable fails with this error.
  std::string failingVariable;
  SystemError setError = kSuccess;

  [[nodiscard]] std::optional<std::string> variable(std::string_view name) override;
  [[nodiscard]] SystemError setVariable(std::string_view name, std::string_view value) override;
  [[nodiscard]] std::string systemDirectory() override { return systemFolder; }
  [[nodiscard]] bool fileExists(std::string_view path) override;
  [[nodiscard]] OpenedFile openToAppend(std::string_view path) override;
  [[nodiscard]] ProgramRun run(std::string_view path, std::string_view commandLine) override;
};

}  // namespace tandrivo
