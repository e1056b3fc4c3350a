// The program's entry logic: decides from the arguments what to do (see
// frontend/command_line.h) and hands the work to the one command that does
// it (run.h, undo.h, check.h, list.h, shell.h, print.h), which prints its
// texts and gives the exit status.
#pragma once

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/platform.h"
#include "platform/process.h"

namespace tandrivo {

// `args` are the command-line arguments in UTF-8, the program's name first.
// Returns 0 when the program did what was asked (help and --version
// included), 1 when it did not: off Windows NT, a usage mistake, a failure;
// --shell returns the program's status, or one of its own (frontend/shell.h).
// `process` is this process's environment, which only --shell changes, and
// its files, which only --print github adds to.
[[nodiscard]] int runTandrivo(const std::vector<std::string>& args, Platform& platform,
                              Console& console, Process& process);

}  // namespace tandrivo
