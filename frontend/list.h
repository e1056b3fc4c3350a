// `tandrivo --list [ROOT]`: the kept records, newest first, each with the
// variables it recorded (only ROOT's, when given). Nothing is written.
#pragma once

#include <optional>
#include <string>

#include "platform/console.h"
#include "platform/platform.h"

namespace tandrivo {

// Returns the exit status: 0, or 1 when the records could not be read.
[[nodiscard]] int runList(const std::optional<std::string>& root, Scope scope, Platform& platform,
                          Console& console);

}  // namespace tandrivo
