#include "envwriter/environment.h"

#include "envwriter/passes.h"

namespace tandrivo {

void setPass(std::string_view root, Platform& platform, std::vector<Failure>& failures) {
  for (const TableEntry* entry = kSetTable; entry->name != nullptr; ++entry) {
    const std::string value = composeDirectory(root, entry->suffix);
    if (const SystemError error = platform.writeValue(entry->name, ValueType::String, value)) {
      failures.push_back({Failure::Kind::WriteValue, entry->name, error});
    }
  }
}

std::vector<Failure> updateEnvironment(std::string_view root, Platform& platform) {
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

}  // namespace tandrivo
