/*
 * Adds one directory to a list variable, in a planning step and a writing step. planList works out
 * the Change from a value already read and writes nothing; writeList reads the value again, writes
 * only if it still equals the one planned from, and otherwise plans anew. A Change starts as Left,
 * so each early return leaves the list alone.
 */
#include "envwriter/append_pass.h"

#include "envwriter/path_list.h"
#include "envwriter/record.h"

namespace tandrivo {

Change planList(const std::string& name, const std::string& directory, ValueRead current,
                std::vector<Failure>& failures, bool first) {
  Change change{name, Change::Action::Left, std::move(current), ValueType::String, {}, directory,
                first};
  // Reads change.before because current has been moved into it.
  StoredList list = readList(name, change.before);
  if (list.problem) {
    failures.push_back(*list.problem);
    return change;
  }
  // Its record could not say how its data ended, so it could never be given back.
  if (list.endingZeros > kMostEndingZeros) {
    failures.push_back(Failure::tooManyZeros(name, list.endingZeros));
    return change;
  }
  // The type read is the type written back: REG_EXPAND_SZ entries such as
  // %USERPROFILE%\bin must go on expanding.
  change.type = list.type;
  if (first ? firstEntryIs(list.text, directory) : containsEntry(list.text, directory)) {
    change.action = Change::Action::Unchanged;
    change.after = std::move(list.text);
  } else if (first) {
    change.action = Change::Action::Appended;
    change.after = prependEntry(list.text, directory);
  } else {
    change.action = Change::Action::Appended;
    change.after = appendEntry(list.text, directory);
  }
  return change;
}

void writeList(Change& change, EnvironmentKey& environment, std::vector<Failure>& failures,
               const Replanned& replanned) {
  for (int attempt = 0; attempt < kListAttempts; ++attempt) {
    if (change.action != Change::Action::Appended) return;
    ValueRead again = environment.readValue(change.variable);
    if (again == change.before) {
      if (const SystemError error =
              environment.writeValue(change.variable, change.type, change.after)) {
        // The action stays Appended after a failed write, so a caller learns of it only from this
        // failure.
        failures.push_back(Failure::writeValue(change.variable, error));
      }
      return;
    }
    change = planList(change.variable, change.entry, std::move(again), failures, change.first);
    if (replanned && !replanned(change)) {
      change.action = Change::Action::Left;
      return;
    }
  }
  // Still Appended here means five reads in a row differed from their plans. A last replan that
  // came out Unchanged or Left stands as it is.
  if (change.action != Change::Action::Appended) return;
  change.action = Change::Action::Left;
  failures.push_back(Failure::keptChanging(change.variable));
}

}  // namespace tandrivo
