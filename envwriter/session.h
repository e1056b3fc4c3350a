// What every command that reads or writes a scope's environment goes through:
// the lock that keeps runs apart, and the scope's environment key opened for
// what the command does.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "envwriter/change.h"
#include "platform/platform.h"

namespace tandrivo {

// How long a run waits for another one to finish.
constexpr std::uint32_t kLockTimeoutMs = 30000;

// Waits for the lock that keeps runs in `scope` apart and opens the scope's
// environment key, runs `work` with the key, then lets the next run go ahead. When the
// lock or the key cannot be had, `work` is not run and the failure is added
// instead. An administered scope's key (the machine's) is opened first, for
// reading alone in a dry run (which reads without the lock when it may not
// take it); a run or an undo that may not set it fails with NeedsElevation. `waiting`, when given,
// is called once when another run holds the lock at the first try, before the wait.
using Waiting = std::function<void()>;
void underLock(Platform& platform, Scope scope, Mode mode, std::vector<Failure>& failures,
               const Waiting& waiting, const std::function<void(EnvironmentKey&)>& work);

// A failure to write the hive of the scope of `environment` to disk.
[[nodiscard]] Failure flushFailure(const EnvironmentKey& environment, SystemError error);

}  // namespace tandrivo
