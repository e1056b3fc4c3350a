// What a new process will find outside the user's own environment key: the
// machine's environment, files on disk, drives, and this process's own
// variables. Only read, never written; tests use MemoryMachine instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace tandrivo {

struct Drive {
  bool remote = false;
  bool removable = false;
  std::string substituteFor;  // the folder a subst letter stands for; empty when none
};

class MachineView {
 public:
  virtual ~MachineView() = default;

  // A value of the machine's environment key (the machine scope's, in
  // platform/scope.cpp), which is opened for reading only. NotFound when the
  // key or the value does not exist.
  [[nodiscard]] virtual ValueRead readMachineValue(std::string_view name) = 0;
  // A value of the current user's environment key, opened for reading only,
  // for the warnings of a run in the machine scope. NotFound as above.
  [[nodiscard]] virtual ValueRead readUserValue(std::string_view name) = 0;

  // Those of `names` that are files in `folder` (a directory is not one),
  // letter case ignored, in the order of `names`; none when the folder does
  // not exist or cannot be listed. One listing answers for every name, where
  // asking name by name would search the folder once for each.
  [[nodiscard]] virtual std::vector<std::string> filesIn(std::string_view folder,
                                                         const std::vector<std::string>& names) = 0;

  // The value of environment variable `name` in this process, what a %NAME%
  // reference expands to; nothing when it is not set.
  [[nodiscard]] virtual std::optional<std::string> variable(std::string_view name) = 0;

  // What drive `letter` (A to Z) is: Windows reports it as a network or a
  // removable drive, or it is a subst letter for a folder.
  [[nodiscard]] virtual Drive drive(char letter) = 0;
  // drive(letter).remote, where nothing else of the drive is wanted.
  [[nodiscard]] virtual bool remoteDrive(char letter) { return drive(letter).remote; }

  // The absolute path `path` in the form Windows opens it (GetFullPathNameW):
  // "/" as "\", "." and ".." taken out, the blanks and dots at its end
  // dropped. Itself when it cannot be worked out.
  [[nodiscard]] virtual std::string fullPath(std::string_view path) = 0;
};

}  // namespace tandrivo
