/*
 * Takes one run from the check of the tree to the exit status. runUpdate stops unless the tree is
 * admitted, then gives updateEnvironment the callbacks that tell of the plan and of a wait, and
 * passes the Update it gets back to reportRun. From there a dry run lists its plan, while a real
 * run reports either its failures with a closing line or its completion text.
 */
#include "frontend/run.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "envwriter/environment.h"
#include "frontend/messages.h"
#include "frontend/notify.h"
#include "frontend/report.h"
#include "frontend/tree_security.h"

namespace tandrivo {
namespace {

// How many variables a run that failed wrote all the same.
std::size_t writtenCount(const Update& update) {
  return static_cast<std::size_t>(
      std::count_if(update.changes.begin(), update.changes.end(), [&](const Change& change) {
        // Only Set and Appended count, and only when no WriteValue failure names the same
        // variable. With two Set changes, one Unchanged and a WriteValue failure for one of the
        // two, the result is 1.
        if (change.action != Change::Action::Set && change.action != Change::Action::Appended) {
          return false;
        }
        return std::none_of(update.failures.begin(), update.failures.end(), [&](const Failure& f) {
          return f.kind == Failure::Kind::WriteValue && f.variable == change.variable;
        });
      }));
}

// The line that ends a failed run's failure lines, unless one of them said
// already that nothing was changed.
void closeFailedRun(const Update& update, Scope scope, Console& console) {
  const bool toldNothingChanged =
      std::any_of(update.failures.begin(), update.failures.end(), [](const Failure& failure) {
        // One failure of these kinds is enough to leave out the closing line. A kind that can
        // follow a successful write must not join them, or the count of variables written would go
        // untold.
        return failure.kind == Failure::Kind::Busy || failure.kind == Failure::Kind::LockFailed ||
               failure.kind == Failure::Kind::StoreRecord ||
               failure.kind == Failure::Kind::BadRecord ||
               failure.kind == Failure::Kind::NewerRecord ||
               failure.kind == Failure::Kind::OlderRecord ||
               failure.kind == Failure::Kind::NeedsElevation;
      });
  if (toldNothingChanged) return;
  const std::size_t written = writtenCount(update);
  console.err(written == 0 ? std::string(messages::kNothingChanged)
                           : messages::written(written, scope));
}

}  // namespace

int runUpdate(const std::string& root, Scope scope, Mode mode, bool notify, Platform& platform,
              Console& console, bool first) {
  if (!admitTree(root, scope, platform, console)) return 1;
  const Update update =
      updateEnvironment(root, platform, mode, toldPlan(root, scope, mode, platform, console), scope,
                        toldWait(console), first);
  return reportRun(root, scope, mode, notify, update, platform, console);
}

int reportRun(const std::string& root, Scope scope, Mode mode, bool notify, const Update& update,
              Platform& platform, Console& console) {
  if (mode == Mode::DryRun) {
    for (const Change& change : update.changes) console.out(messages::plannedChange(change));
    const bool failed = reportFailures(update.failures, platform, console);
    printCount(update.changes, update.failures, console);
    return failed ? 1 : 0;
  }
  if (reportFailures(update.failures, platform, console)) {
    closeFailedRun(update, scope, console);
    return 1;
  }
  // Reached only when no failure was reported. It comes before the test for changes, so with
  // `notify` set running programs are told even when the run changed nothing.
  const bool notified = notify && notifyRunningPrograms(platform, console);
  // The last argument is the predicate `changes`, not the list; an empty list also counts as
  // unchanged.
  if (std::none_of(update.changes.begin(), update.changes.end(), changes)) {
    console.out(messages::unchangedHeading(root, scope));
    console.out(messages::kNothingChanged);
    return 0;
  }
  complete(messages::completionHeading(root, scope), messages::notifiedHeading(root, scope),
           notified, console);
  return 0;
}

}  // namespace tandrivo
