// `tandrivo --switch ROOT` (and with --dry-run, --first, --machine): replaces
// the trees of the scope by ROOT. Every kept run of every other root is taken
// back, as --undo does for each, then ROOT is run, under one lock, with one
// report and one closing text; when a take-back would leave a variable
// changed since, nothing at all is written. Its --check form is in check.h.
#pragma once

#include <string>

#include "envwriter/change.h"
#include "platform/console.h"
#include "platform/platform.h"

namespace tandrivo {

// As runUpdate (run.h) takes its arguments; with no other root kept it is
// that run. Returns the exit status, 0 or 1.
[[nodiscard]] int runSwitch(const std::string& root, bool first, Scope scope, Mode mode,
                            bool notify, Platform& platform, Console& console);

}  // namespace tandrivo
