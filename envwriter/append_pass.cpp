#include "envwriter/append_pass.h"

#include "platform/text.h"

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

Change planList(const std::string& name, const std::string& directory, ValueRead current,
                std::vector<Failure>& failures) {
  Change change{name, Change::Action::Left, std::move(current), ValueType::String, {}, directory};
  const ValueRead& before = change.before;
  if (before.outcome == ValueRead::Outcome::Failed) {
    failures.push_back({Failure::Kind::ReadValue, name, before.error});
    return change;
  }
  const bool exists = before.outcome == ValueRead::Outcome::Found;
  if (exists && !isText(before.type)) {
    failures.push_back({Failure::Kind::NotText, name, kSuccess, before.type});
    return change;
  }
  // The text ends at the first zero; a rewrite must not drop what is stored
  // after it.
  const StoredText stored = readStoredText(before.data);
  if (stored.dataPastText || stored.oddSize) {
    const auto kind = stored.dataPastText ? Failure::Kind::DataPastText : Failure::Kind::OddSize;
    failures.push_back({kind, name});
    return change;
  }
  // The type read is the type written back: REG_EXPAND_SZ entries such as
  // %USERPROFILE%\bin must go on expanding.
  change.type = exists ? before.type : ValueType::String;
  if (containsEntry(stored.text, directory)) {
    change.action = Change::Action::Unchanged;
    change.after = stored.text;
  } else {
    change.action = Change::Action::Appended;
    change.after = appendEntry(stored.text, directory);
  }
  return change;
}

void writeList(Change& change, Platform& platform, std::vector<Failure>& failures,
               const Replanned& replanned) {
  for (int attempt = 0; attempt < kListAttempts; ++attempt) {
    if (change.action != Change::Action::Appended) return;
    ValueRead again = platform.readValue(change.variable);
    if (again == change.before) {
      if (const SystemError error =
              platform.writeValue(change.variable, change.type, change.after)) {
        failures.push_back({Failure::Kind::WriteValue, change.variable, error});
      }
      return;
    }
    change = planList(change.variable, change.entry, std::move(again), failures);
    if (replanned && !replanned(change)) {
      change.action = Change::Action::Left;
      return;
    }
  }
  if (change.action != Change::Action::Appended) return;
  change.action = Change::Action::Left;
  failures.push_back({Failure::Kind::KeptChanging, change.variable});
}

}  // namespace tandrivo
