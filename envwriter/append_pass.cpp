#include "envwriter/append_pass.h"

#include "envwriter/tables.h"
#include "platform/text.h"

namespace tandrivo {
namespace {

void extendList(const char* name, const std::string& directory, Platform& platform,
                std::vector<Failure>& failures) {
  ValueRead current = platform.readValue(name);
  for (int attempt = 0; attempt < kListAttempts; ++attempt) {
    if (current.outcome == ValueRead::Outcome::Failed) {
      failures.push_back({Failure::Kind::ReadValue, name, current.error});
      return;
    }
    const bool exists = current.outcome == ValueRead::Outcome::Found;
    if (exists && !isText(current.type)) {
      failures.push_back({Failure::Kind::NotText, name, kSuccess, current.type});
      return;
    }
    // The text ends at the first zero; a rewrite must not drop what is stored
    // after it.
    const StoredText stored = readStoredText(current.data);
    if (stored.dataPastText || stored.oddSize) {
      const auto kind = stored.dataPastText ? Failure::Kind::DataPastText : Failure::Kind::OddSize;
      failures.push_back({kind, name});
      return;
    }
    if (containsEntry(stored.text, directory)) return;
    const std::string extended = appendEntry(stored.text, directory);
    // Other programs share no lock with this one: if one changed the list
    // since it was read, its change is kept and the list is extended afresh.
    ValueRead again = platform.readValue(name);
    if (again != current) {
      current = std::move(again);
      continue;
    }
    // The type read is the type written back: REG_EXPAND_SZ entries such as
    // %USERPROFILE%\bin must go on expanding.
    const ValueType type = exists ? current.type : ValueType::String;
    if (const SystemError error = platform.writeValue(name, type, extended)) {
      failures.push_back({Failure::Kind::WriteValue, name, error});
    }
    return;
  }
  failures.push_back({Failure::Kind::KeptChanging, name});
}

}  // namespace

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
    extendList(entry->name, composeDirectory(root, entry->suffix), platform, failures);
  }
}

}  // namespace tandrivo
