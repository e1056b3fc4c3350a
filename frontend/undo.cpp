/*
 * Has undoRun do the undo, then turns its result into texts and an exit status. One pass over the
 * runs prints their changes and gathers what the end needs: the runs removed, the variables left
 * alone and whether anything was given back. Failures are reported next and decide the status. A
 * dry run ends there with a count, while a real undo may notify running programs and can close
 * with one heading for the runs removed.
 */
#include "frontend/undo.h"

#include <algorithm>
#include <vector>

#include "envwriter/undo.h"
#include "frontend/messages.h"
#include "frontend/notify.h"
#include "frontend/report.h"

namespace tandrivo {
namespace {

bool givesBack(const Change& change) {
  return change.action == Change::Action::Restored || change.action == Change::Action::Deleted;
}

}  // namespace

int runUndo(const std::optional<std::string>& root, bool all, Scope scope, Mode mode, bool notify,
            Platform& platform, Console& console) {
  const bool dryRun = mode == Mode::DryRun;
  const Undo undo = undoRun(root, platform, mode, scope, all, toldWait(console));
  if (undo.runs.empty() && undo.failures.empty()) console.out(messages::nothingToUndo(root));
  std::vector<Change> planned;
  bool gaveBack = false;
  // These point into undo.runs, which is const and lives until the function returns, so they stay
  // good.
  std::vector<const TakenRun*> removed;
  std::size_t removedRuns = 0;
  std::vector<std::string> left;  // by the runs taken back
  for (const TakenRun& run : undo.runs) {
    if (dryRun) console.out(messages::wouldTakeBack(run.record));
    for (const Change& change : run.changes) console.out(messages::plannedChange(change));
    planned.insert(planned.end(), run.changes.begin(), run.changes.end());
    const bool some = std::any_of(run.changes.begin(), run.changes.end(), givesBack);
    gaveBack = gaveBack || some;
    if (!run.removed) continue;
    removed.push_back(&run);
    removedRuns += runsHeld(run.record);  // the start record's parts, as the runs they hold
    if (!dryRun && !some) console.out(messages::nothingGivenBack(run.record.root, run.changes));
    // A variable that several runs left alone is named once, in the order first met. Runs that
    // were not removed add no names, as they are skipped above.
    for (const Change& change : run.changes) {
      const bool named = std::find(left.begin(), left.end(), change.variable) != left.end();
      if (change.action == Change::Action::Left && !named) left.push_back(change.variable);
    }
  }
  const int status = reportFailures(undo.failures, platform, console) ? 1 : 0;
  if (dryRun) {
    printCount(planned, undo.failures, console);
    return status;
  }
  // Only an undo that did all it could tells running programs.
  const bool notified = status == 0 && notify && notifyRunningPrograms(platform, console);
  if (removed.empty()) return status;
  const bool one = undo.runs.size() == 1 || removed.size() == 1;
  if (one && !gaveBack) return status;  // said after its lines
  const std::string heading =
      one ? messages::tookBack(removed.front()->record, left)
          : messages::runsTakenBack(
                removedRuns,
                all ? std::nullopt : std::optional<std::string>(removed.front()->record.root),
                left);
  if (gaveBack) {
    complete(heading, heading, notified, console);
  } else {
    // Reached only when several runs were removed and nothing was given back, as a single such run
    // has returned above.
    console.out(heading.substr(0, heading.size() - 1));  // no banner to stand apart from
  }
  return status;
}

}  // namespace tandrivo
