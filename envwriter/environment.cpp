#include "envwriter/environment.h"

#include "envwriter/append_pass.h"
#include "envwriter/tables.h"

namespace tandrivo {
namespace {

// Overwrites every set-table variable with root + suffix, as REG_SZ.
void setPass(std::string_view root, Platform& platform, std::vector<Failure>& failures) {
  for (const TableEntry* entry = kSetTable; entry->name != nullptr; ++entry) {
    const std::string value = composeDirectory(root, entry->suffix);
    if (const SystemError error = platform.writeValue(entry->name, ValueType::String, value)) {
      failures.push_back({Failure::Kind::WriteValue, entry->name, error});
    }
  }
}

std::vector<Failure> updateLocked(std::string_view root, Platform& platform) {
  std::vector<Failure> failures;
  if (const SystemError error = platform.openUserEnvironment()) {
    failures.push_back({Failure::Kind::OpenKey, {}, error});
    return failures;
  }
  setPass(root, platform, failures);
  appendPass(root, platform, failures);
  if (const SystemError error = platform.flushUserHive()) {
    failures.push_back({Failure::Kind::Flush, {}, error});
  }
  return failures;
}

}  // namespace

std::vector<Failure> updateEnvironment(std::string_view root, Platform& platform) {
  const LockResult lock = platform.lockRuns(kLockTimeoutMs);
  if (lock.outcome == LockResult::Outcome::Busy) return {{Failure::Kind::Busy, {}}};
  if (lock.outcome == LockResult::Outcome::Failed) {
    return {{Failure::Kind::LockFailed, {}, lock.error}};
  }
  std::vector<Failure> failures = updateLocked(root, platform);
  platform.unlockRuns();
  return failures;
}

}  // namespace tandrivo
