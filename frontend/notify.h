// --notify: tells running programs that the environment changed, so that
// they take the new values without a restart, after a run or an undo.
#pragma once

#include "platform/console.h"
#include "platform/platform.h"

namespace tandrivo {

// Broadcasts the change and waits a bounded time for the programs to take
// it; true when they were all told, false (with a warning said) when they
// could not be, or the users do not see them.
[[nodiscard]] bool notifyRunningPrograms(Platform& platform, Console& console);

}  // namespace tandrivo
