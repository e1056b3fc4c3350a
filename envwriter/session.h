// What every command that reads or writes a scope's environment goes through:
// the lock that keeps runs apart, and the scope's environment key opened for
// what the command does.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "envwriter/change.h"
#include "platform/platform.h"

namespace tandrivo {

// How long a run waits for another one to finish.
constexpr std::uint32_t kLockTimeoutMs = 30000;

// What a command works with under the lock: the scope's environment key, the
// mode to work in, and whether the key may be set.
class Session {
 public:
  Session(Platform& platform, EnvironmentKey& environment, Mode mode,
          std::optional<Failure> refusal)
      : platform_(platform),
        environment_(environment),
        mode_(mode),
        refusal_(std::move(refusal)),
        asked_(mode == Mode::Write || refusal_.has_value()) {}
  [[nodiscard]] EnvironmentKey& environment() { return environment_; }
  // A run or an undo whose key may only be read works as a dry run.
  [[nodiscard]] Mode mode() const { return refusal_ ? Mode::DryRun : mode_; }
  // What a write would meet, as a run or an undo reports it; nullopt when the
  // key may be set. A dry run learns it by opening the key for setting, once,
  // and writes nothing.
  [[nodiscard]] const std::optional<Failure>& writeRefusal();

 private:
  Platform& platform_;
  EnvironmentKey& environment_;
  Mode mode_;
  std::optional<Failure> refusal_;
  bool asked_;
};

// Waits for the lock that keeps runs in `scope` apart and opens the scope's
// environment key, runs `work` with it, then lets the next run go ahead. When the
// lock or the key cannot be had, `work` is not run and the failure is added
// instead. An administered scope's key (the machine's) is opened first, for
// reading alone in a dry run (which reads without the lock when it may not
// take it); a run or an undo that may not set it fails with NeedsElevation.
// In another scope, a run or an undo that may not set the key reads it, and
// `work` works as a dry run and reports the refusal only if it would write:
// what changes nothing needs no more than reading. `waiting`, when given, is
// called once when another run holds the lock at the first try, before the wait.
using Waiting = std::function<void()>;
void underLock(Platform& platform, Scope scope, Mode mode, std::vector<Failure>& failures,
               const Waiting& waiting, const std::function<void(Session&)>& work);

// A failure to write the hive of the scope of `environment` to disk.
[[nodiscard]] Failure flushFailure(const EnvironmentKey& environment, SystemError error);

}  // namespace tandrivo
