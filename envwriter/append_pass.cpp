#include "envwriter/entry_list.h"
#include "envwriter/passes.h"

namespace tandrivo {

bool containsEntry(std::string_view list, std::string_view directory) {
  for (std::size_t start = 0;;) {
    const std::size_t end = list.find(';', start);
    if (list.substr(start, end - start) == directory) return true;
    if (end == std::string_view::npos) return false;
    start = end + 1;
  }
}

std::string appendEntry(std::string_view list, std::string_view directory) {
  std::string extended;
  extended.reserve(list.size() + 1 + directory.size());
  extended.append(list);
  if (!list.empty()) extended += ';';
  extended.append(directory);
  return extended;
}

void appendPass(std::string_view root, Platform& platform, std::vector<Failure>& failures) {
  for (const TableEntry* entry = kAppendTable; entry->name != nullptr; ++entry) {
    const ValueRead current = platform.readValue(entry->name);
    if (current.outcome == ValueRead::Outcome::Failed) {
      failures.push_back({Failure::Kind::ReadValue, entry->name, current.error});
      continue;
    }
    const bool exists = current.outcome == ValueRead::Outcome::Found;
    if (exists && !isText(current.type)) {
      failures.push_back({Failure::Kind::NotText, entry->name, kSuccess, current.type});
      continue;
    }
    const std::string directory = composeDirectory(root, entry->suffix);
    if (containsEntry(current.text, directory)) continue;
    // The type read is the type written back: REG_EXPAND_SZ entries such as
    // %USERPROFILE%\bin must go on expanding.
    const ValueType type = exists ? current.type : ValueType::String;
    if (const SystemError error =
            platform.writeValue(entry->name, type, appendEntry(current.text, directory))) {
      failures.push_back({Failure::Kind::WriteValue, entry->name, error});
    }
  }
}

}  // namespace tandrivo
