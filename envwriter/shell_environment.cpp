#include "envwriter/shell_environment.h"

#include "envwriter/append_pass.h"
#include "envwriter/environment.h"
#include "envwriter/tables.h"
#include "platform/text.h"

namespace tandrivo {

std::vector<Assignment> treeEnvironment(std::string_view root, Process& process) {
  std::vector<Assignment> assignments;
  for (const TableEntry* entry = kSetTable; entry->name != nullptr; ++entry) {
    assignments.push_back({entry->name, finalValue(root, *entry)});
  }
  for (const TableEntry* list = kAppendTable; list->name != nullptr; ++list) {
    if (findEntry(kSetTable, list->name) != nullptr) continue;
    // A process variable is text without a zero in it, as a REG_SZ value
    // read whole is: the run's planning applies to it unchanged.
    const std::optional<std::string> value = process.variable(list->name);
    ValueRead current =
        value ? ValueRead::found(ValueType::String, storedData(*value)) : ValueRead::notFound();
    std::vector<Failure> failures;
    const Change change =
        planList(list->name, composeDirectory(root, list->suffix), std::move(current), failures);
    if (change.action == Change::Action::Appended) {
      assignments.push_back({change.variable, change.after});
    }
  }
  return assignments;
}

}  // namespace tandrivo
