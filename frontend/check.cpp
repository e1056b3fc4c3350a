/*
 * Answers whether a run, an undo or a switch would change anything, by carrying it out in
 * Mode::DryRun and turning the outcome into an exit status. Failures are looked at before the
 * plan, so a plan that may be incomplete is not reported as in place. Runs and switches first have
 * the tree admitted, and both end in checkedPlan; an undo is judged by the runs it would take
 * back.
 */
#include "frontend/check.h"

#include <vector>

#include "envwriter/environment.h"
#include "envwriter/switching.h"
#include "envwriter/undo.h"
#include "frontend/messages.h"
#include "frontend/report.h"
#include "frontend/tree_security.h"

namespace tandrivo {
namespace {

// A run's plan told by the status and one line.
int checkedPlan(const std::string& root, const std::vector<Change>& plan, Console& console) {
  std::vector<std::string> changing;
  for (const Change& change : plan) {
    if (changes(change)) changing.push_back(change.variable);
  }
  if (changing.empty()) {
    console.out(messages::inPlace(root));
    return kCheckInPlace;
  }
  console.out(messages::variablesWouldChange(changing));
  return kCheckWouldChange;
}

int checkRun(const std::string& root, Scope scope, Platform& platform, Console& console,
             bool first) {
  if (!admitTree(root, scope, platform, console)) return kCheckFailed;
  const Update update = updateEnvironment(root, platform, Mode::DryRun,
                                          toldPlan(root, scope, Mode::DryRun, platform, console),
                                          scope, toldWait(console), first);
  // One failure decides the status, even when other variables in the plan would change.
  if (reportFailures(update.failures, platform, console)) return kCheckFailed;
  return checkedPlan(root, update.changes, console);
}

// The runs as the user made them: the start record's parts count as the runs
// folded into them.
std::size_t runsCount(const std::vector<TakenRun>& runs) {
  std::size_t count = 0;
  for (const TakenRun& run : runs) count += runsHeld(run.record);
  return count;
}

int checkUndo(const std::optional<std::string>& root, bool all, Scope scope, Platform& platform,
              Console& console) {
  const Undo undo = undoRun(root, platform, Mode::DryRun, scope, all, toldWait(console));
  if (reportFailures(undo.failures, platform, console)) return kCheckFailed;
  if (undo.runs.empty()) {
    console.out(messages::nothingToUndo(root));
    return kCheckInPlace;
  }
  if (undo.runs.size() == 1) {
    console.out(messages::undoWouldTakeBack(undo.runs.front().record));
  } else {
    // With --all no single root is named; otherwise the root comes from the newest run, which
    // stands first.
    console.out(messages::runsWouldBeTakenBack(
        runsCount(undo.runs),
        all ? std::nullopt : std::optional<std::string>(undo.runs.front().record.root)));
  }
  // A run to take back is enough for this status, even if no variable would get another value,
  // because its record would go.
  return kCheckWouldChange;
}

}  // namespace

int runCheck(const std::optional<std::string>& root, bool undo, Scope scope, Platform& platform,
             Console& console, bool all, bool first) {
  // An undo ignores `first`, and a run ignores `all`. The root is dereferenced untested below, so
  // only an undo may come without one.
  if (undo) return checkUndo(root, all, scope, platform, console);
  return checkRun(*root, scope, platform, console, first);
}

int checkSwitch(const std::string& root, bool first, Scope scope, Platform& platform,
                Console& console) {
  if (!admitTree(root, scope, platform, console)) return kCheckFailed;
  const Switched switched =
      switchTrees(root, first, platform, Mode::DryRun, scope,
                  toldPlan(root, scope, Mode::DryRun, platform, console), toldWait(console));
  // The order matters: the run's own failures are reported only when the switch itself had none
  // and was not stopped.
  if (reportFailures(switched.failures, platform, console) || switched.stopped ||
      reportFailures(switched.run.failures, platform, console)) {
    return kCheckFailed;
  }
  // Taking back another root's run is a change in itself, so the plan for this root decides only
  // when there is none to take back.
  if (!switched.takenBack.empty()) {
    console.out(messages::switchWouldTakeBack(switched.others));
    return kCheckWouldChange;
  }
  return checkedPlan(root, switched.run.changes, console);
}

}  // namespace tandrivo
