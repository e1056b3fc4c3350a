#include "envwriter/session.h"

#include <memory>
#include <string>
#include <utility>

namespace tandrivo {
namespace {

// A refusal of what this process may do, not a fault.
bool isRefusal(SystemError error) {
  return error == 5         // ERROR_ACCESS_DENIED
         || error == 1307   // ERROR_INVALID_OWNER
         || error == 1314;  // ERROR_PRIVILEGE_NOT_HELD
}

// The failure of opening the scope's key for `access`, as a command reports it.
Failure openFailure(Scope scope, Access access, SystemError error) {
  const std::string key = environmentKeyName(scope);
  return scope->administered && access == Access::ReadWrite && isRefusal(error)
             ? Failure::needsElevation(key, error)
             : Failure::openKey(key, error);
}

// The scope's key, opened as `mode` needs it; null, with the failure added,
// when it cannot be had. `refusal` says why a run or an undo got it for
// reading alone.
std::unique_ptr<EnvironmentKey> openFor(Platform& platform, Scope scope, Mode mode,
                                        std::vector<Failure>& failures,
                                        std::optional<Failure>& refusal) {
  // What writes nothing opens the key for reading alone: a dry run of the
  // machine's must need no elevation, and one of a user's key that grants
  // the user only reading must still do.
  const Access access = mode == Mode::DryRun ? Access::Read : Access::ReadWrite;
  OpenedEnvironment opened = platform.environments().openEnvironment(scope, access);
  if (opened.error == kSuccess) return std::move(opened.key);
  if (access == Access::ReadWrite && !scope->administered && isRefusal(opened.error)) {
    OpenedEnvironment reading = platform.environments().openEnvironment(scope, Access::Read);
    if (reading.error == kSuccess) {
      refusal = openFailure(scope, access, opened.error);
      return std::move(reading.key);
    }
  }
  failures.push_back(openFailure(scope, access, opened.error));
  return nullptr;
}

}  // namespace

const std::optional<Failure>& Session::writeRefusal() {
  if (!asked_) {
    asked_ = true;
    const Scope scope = environment_.scope();
    const OpenedEnvironment opened =
        platform_.environments().openEnvironment(scope, Access::ReadWrite);
    if (opened.error != kSuccess) refusal_ = openFailure(scope, Access::ReadWrite, opened.error);
  }
  return refusal_;
}

Failure flushFailure(const EnvironmentKey& environment, SystemError error) {
  // The hive, as messages name it.
  return Failure::flush(std::string(environment.scope()->hiveName), error);
}

void underLock(Platform& platform, Scope scope, Mode mode, std::vector<Failure>& failures,
               const Waiting& waiting, const std::function<void(Session&)>& work) {
  // An administered scope's key is opened first: whether this process may
  // set it is what decides a run or an undo there, before the lock is
  // waited for.
  const bool opensFirst = scope->administered;
  std::unique_ptr<EnvironmentKey> environment;
  std::optional<Failure> refusal;
  if (opensFirst && !(environment = openFor(platform, scope, mode, failures, refusal))) return;
  // Tried at once first, so that a wait is told before it starts.
  LockResult lock = platform.locks().lockRuns(scope, 0);
  if (lock.outcome == LockResult::Outcome::Busy) {
    if (waiting) waiting();
    lock = platform.locks().lockRuns(scope, kLockTimeoutMs);
  }
  if (lock.outcome == LockResult::Outcome::Busy) {
    failures.push_back(Failure::busy());
    return;
  }
  // The machine's lock is for administrators alone: one who only reads and
  // may not take it reads without it, as nothing is written.
  const bool readsWithoutLock = scope->administered && mode == Mode::DryRun &&
                                lock.outcome == LockResult::Outcome::Failed &&
                                isRefusal(lock.error);
  if (lock.outcome == LockResult::Outcome::Failed && !readsWithoutLock) {
    failures.push_back(Failure::lockFailed(lock.error));
    return;
  }
  // Lets the next run go ahead however `work` ends.
  const std::unique_ptr<RunLockGuard> held = std::move(lock.guard);
  if (!opensFirst) environment = openFor(platform, scope, mode, failures, refusal);
  if (!environment) return;
  Session session(platform, *environment, mode, std::move(refusal));
  work(session);
}

}  // namespace tandrivo
