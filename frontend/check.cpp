#include "frontend/check.h"

#include <vector>

#include "envwriter/environment.h"
#include "envwriter/undo.h"
#include "frontend/messages.h"
#include "frontend/shadowing.h"
#include "frontend/warnings.h"

namespace tandrivo {
namespace {

// Reports every failure as a run reports it; true when there was any.
bool reportFailures(const std::vector<Failure>& failures, Platform& platform, Console& console) {
  for (const Failure& failure : failures) {
    const std::string reason =
        failure.error != kSuccess ? platform.describeError(failure.error) : "";
    console.err(messages::failure(failure, reason));
  }
  return !failures.empty();
}

int checkRun(const std::string& root, Scope scope, Platform& platform, Console& console) {
  for (const std::string& warning : rootWarnings(root, platform)) console.err(warning);
  const Update update = updateEnvironment(
      root, platform, Mode::DryRun,
      [&](const std::vector<Change>& planned) {
        for (const std::string& warning : planWarnings(planned, scope)) console.err(warning);
        for (const std::string& warning : treeWarnings(root, planned, platform)) {
          console.err(warning);
        }
      },
      scope, toldWait(console));
  if (reportFailures(update.failures, platform, console)) return kCheckFailed;
  std::vector<std::string> changing;
  for (const Change& change : update.changes) {
    if (changes(change)) changing.push_back(change.variable);
  }
  if (changing.empty()) {
    console.out(messages::inPlace(root));
    return kCheckInPlace;
  }
  console.out(messages::variablesWouldChange(changing));
  return kCheckWouldChange;
}

// True when the environment holds a value or the PATH entry that a run for
// `root` writes, which only a record could take back.
bool holdsValuesOf(const std::string& root, Scope scope, Platform& platform,
                   std::vector<Failure>& failures, Console& console) {
  Update update = updateEnvironment(root, platform, Mode::DryRun, {}, scope, toldWait(console));
  failures = std::move(update.failures);
  for (const Change& change : update.changes) {
    if (change.action == Change::Action::Unchanged) return true;
  }
  return false;
}

int checkUndo(const std::optional<std::string>& root, Scope scope, Platform& platform,
              Console& console) {
  const Undo undo = undoRun(root, platform, Mode::DryRun, scope, toldWait(console));
  if (reportFailures(undo.failures, platform, console)) return kCheckFailed;
  if (undo.record) {
    console.out(messages::undoWouldTakeBack(*undo.record));
    return kCheckWouldChange;
  }
  if (root) {
    std::vector<Failure> failures;
    const bool held = holdsValuesOf(*root, scope, platform, failures, console);
    if (reportFailures(failures, platform, console)) return kCheckFailed;
    if (held) {
      console.err(messages::recordDropped(*root, scope));
      return kCheckFailed;
    }
  }
  console.out(messages::nothingToUndo(root));
  return kCheckInPlace;
}

}  // namespace

int runCheck(const std::optional<std::string>& root, bool undo, Scope scope, Platform& platform,
             Console& console) {
  if (undo) return checkUndo(root, scope, platform, console);
  return checkRun(*root, scope, platform, console);
}

}  // namespace tandrivo
