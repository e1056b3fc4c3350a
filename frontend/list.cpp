/*
 * Reads all records of a scope into memory under the lock, then prints those that concern the
 * given root, or all of them without one. Printing starts only after the lock's callback is done
 * and the failures have been reported.
 */
#include "frontend/list.h"

#include <vector>

#include "envwriter/record.h"
#include "envwriter/record_keys.h"
#include "envwriter/record_store.h"
#include "envwriter/session.h"
#include "frontend/messages.h"
#include "frontend/report.h"

namespace tandrivo {

// The records are read under the lock that keeps runs apart, so that none is
// seen half written.
int runList(const std::optional<std::string>& root, Scope scope, Platform& platform,
            Console& console) {
  std::vector<Failure> failures;
  std::vector<Record> records;
  underLock(platform, scope, Mode::DryRun, failures, toldWait(console),
            [&](Session& session) { records = readAllRecords(session.environment(), failures); });
  if (reportFailures(failures, platform, console, messages::listFailure)) return 1;
  bool any = false;
  for (const Record& record : records) {
    // The start record's parts each name their root.
    const auto shown = [&](const std::string& partRoot) {
      // An ordinary record is matched by its own root, and partRoot is then ignored.
      return !root || sameRoot(record.start ? partRoot : record.root, *root);
    };
    std::vector<std::string> lines;
    for (const RecordedVariable& variable : record.variables) {
      if (shown(variable.root))
        lines.push_back(messages::recordVariable(variable.name, variable.root));
    }
    for (const RecordedList& list : record.lists) {
      if (!shown(list.root)) continue;
      lines.push_back(record.start ? messages::recordVariable(list.name, list.root, list.entry)
                                   : messages::recordVariable(list.name));
    }
    // An ordinary record with a matching root but no lines still gets its heading; a start record
    // with no part left is skipped. The empty argument is harmless, since shown is called here
    // only for ordinary records.
    if (lines.empty() && (record.start || !shown({}))) continue;
    any = true;
    console.out(messages::recordHeading(record));
    for (const std::string& line : lines) console.out(line);
  }
  if (!any) console.out(messages::noRecords(root));
  return 0;
}

}  // namespace tandrivo
