// --print: the tree's environment, for a shell or a CI system to take into
// itself: lines for cmd or PowerShell to run, or for GitHub Actions (added
// to the files it names) and Azure Pipelines to read. Nothing is written to
// the registry, recorded or locked.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/platform.h"
#include "platform/process.h"

namespace tandrivo {

enum class PrintFormat { Cmd, PowerShell, GitHub, Azure };

// The format named `name`, in any letter case; nothing for any other name.
[[nodiscard]] std::optional<PrintFormat> printFormatNamed(std::string_view name);

// GitHub's line for `name` in the file GITHUB_ENV names: NAME=VALUE, or,
// for a value with a line break in it, NAME<<DELIMITER, the value and the
// delimiter on lines of their own, the delimiter found nowhere in the value.
std::string githubEnvironmentEntry(std::string_view name, std::string_view value);

// Prints (for GitHub, writes) the tree's environment for `root`, which the
// command line has checked; returns the exit status, 0 or 1.
[[nodiscard]] int runPrint(PrintFormat format, const std::string& root, Platform& platform,
                           Process& process, Console& console);

}  // namespace tandrivo
