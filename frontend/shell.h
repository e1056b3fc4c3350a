// --shell: starts the command interpreter, or the program given after "--",
// with the tree's environment in this process's own, waits for it and hands
// on its exit status. Nothing is written, recorded or locked.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/platform.h"
#include "platform/process.h"

namespace tandrivo {

// The statuses of --shell's own failures, as launchers have them; any other
// status is the program's.
constexpr int kShellUsage = 125;  // a usage error or a refused root: nothing started
constexpr int kCannotStart = 126;
constexpr int kProgramNotFound = 127;

// What the command line asks of --shell, as the driver parsed it.
struct ShellRequest {
  std::optional<std::string> root;         // before any "--"
  std::optional<std::string> rootRefusal;  // the driver's line refusing the root, if it does
  // The driver's line for an unknown option, or for words after the root
  // that were meant as a program to run.
  std::optional<std::string> commandLineError;
  std::vector<std::string> conflicting;  // options given that cannot go with --shell
  std::vector<std::string> command;      // after "--": the program and its arguments
};

[[nodiscard]] int runShell(const ShellRequest& request, Platform& platform, Process& process,
                           Console& console);

}  // namespace tandrivo
