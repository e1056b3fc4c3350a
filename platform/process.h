// The seam between the program and this process's own side of Windows: its
// environment, the files a program is looked up among, files it adds lines
// to, and starting a program and waiting for it. Kept apart from Platform, which is the
// registry's side; tests use MemoryProcess instead.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace tandrivo {

// The outcome of starting a program and waiting for it.
struct ProgramRun {
  enum class Outcome { Exited, NotFound, Failed };
  Outcome outcome = Outcome::Failed;
  std::uint32_t status = 0;      // the program's exit status, when it Exited
  SystemError error = kSuccess;  // why it could not be started, when NotFound or Failed
};

// How adding to a file went.
struct Added {
  SystemError error = kSuccess;
  // When it failed: true when the file holds what it held before, false
  // when it may hold a part of the text.
  bool unchanged = true;
};

// A file held open to add text at its end; closed when destroyed.
class AppendingFile {
 public:
  virtual ~AppendingFile() = default;
  // Adds `text`, as it is, at the end of the file; when the file holds
  // something that does not end with a line feed, a line feed goes first,
  // so that `text` starts a line.
  [[nodiscard]] virtual Added add(std::string_view text) = 0;
};

// A file opened for adding to it, or why it could not be.
struct OpenedFile {
  std::unique_ptr<AppendingFile> file;  // null when it could not be opened
  SystemError error = kSuccess;
};

class Process {
 public:
  virtual ~Process() = default;

  // The variable `name` of this process's environment (letter case does not
  // count); nothing when it is not set, "" when it is set and empty.
  [[nodiscard]] virtual std::optional<std::string> variable(std::string_view name) = 0;
  // Sets it for this process and every program it starts from now on.
  [[nodiscard]] virtual SystemError setVariable(std::string_view name, std::string_view value) = 0;

  // The system's own folder (C:\Windows\system32), where the command
  // interpreter is; empty when it cannot be told.
  [[nodiscard]] virtual std::string systemDirectory() = 0;

  // True when `path` names a file that exists, not a directory.
  [[nodiscard]] virtual bool fileExists(std::string_view path) = 0;

  // Opens the file `path` for adding to it, and makes it when it does not
  // exist; opening several before adding to any lets a caller add to all or
  // to none.
  [[nodiscard]] virtual OpenedFile openToAppend(std::string_view path) = 0;

  // Starts the program file `path` with `commandLine` (its own name first),
  // with this process's environment and standard handles, in this console,
  // and waits for it to end. Ctrl+C and Ctrl+Break meanwhile reach the
  // program, not this process, which goes on waiting for it.
  [[nodiscard]] virtual ProgramRun run(std::string_view path, std::string_view commandLine) = 0;
};

}  // namespace tandrivo
