// `tandrivo --check ROOT` and `tandrivo --check --undo [ROOT | --all]`: whether a run
// or an undo would change anything, told by the exit status and one line, for
// scripts that decide on the status alone. Reads what a dry run reads, under
// the same lock, and writes nothing.
#pragma once

#include <optional>
#include <string>

#include "platform/console.h"
#include "platform/platform.h"

namespace tandrivo {

// The statuses: nothing would change; something would; or it could not tell,
// or the run or undo would report a failure (said on standard error).
constexpr int kCheckInPlace = 0;
constexpr int kCheckWouldChange = 2;
constexpr int kCheckFailed = 1;

// `root` has passed the checks a run makes of it; without `undo` it is given.
// With `all`, an undo of every kept run; with `first`, a run with --first.
[[nodiscard]] int runCheck(const std::optional<std::string>& root, bool undo, Scope scope,
                           Platform& platform, Console& console, bool all = false,
                           bool first = false);

// --check --switch ROOT: 0 when no other root's run is kept and `root` is in
// place (with `first`, first on PATH), 2 when a switch would change
// something, 1 when it cannot tell or would fail.
[[nodiscard]] int checkSwitch(const std::string& root, bool first, Scope scope, Platform& platform,
                              Console& console);

}  // namespace tandrivo
