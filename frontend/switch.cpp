/*
 * Carries out a switch to another tree and turns its outcome into console lines and an exit
 * status. switchTrees does the work in one call; the rest only reads its result. The order of the
 * tests matters: a stopped switch first, then one with nothing taken back, then failed take-backs,
 * the dry run's summary, the new run's failures and last the success text.
 */
#include "frontend/switch.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "envwriter/record.h"
#include "envwriter/switching.h"
#include "frontend/messages.h"
#include "frontend/notify.h"
#include "frontend/report.h"
#include "frontend/run.h"
#include "frontend/tree_security.h"

namespace tandrivo {
namespace {

std::size_t changing(const std::vector<Change>& planned) {
  // Counts only the entries for which changes() holds, so the result can be smaller than the plan.
  return static_cast<std::size_t>(std::count_if(planned.begin(), planned.end(), changes));
}

// The variables a take-back would have left as changed since.
std::vector<std::string> changedSince(const std::vector<Failure>& failures) {
  std::vector<std::string> names;
  for (const Failure& failure : failures) {
    if (failure.kind == Failure::Kind::ChangedSince) names.push_back(failure.variable);
  }
  return names;
}

}  // namespace

int runSwitch(const std::string& root, bool first, Scope scope, Mode mode, bool notify,
              Platform& platform, Console& console) {
  // Must come before switchTrees, so that a refused root ends here with no run taken back;
  // admitTree has already printed the refusal.
  if (!admitTree(root, scope, platform, console)) return 1;
  const Switched switched =
      switchTrees(root, first, platform, mode, scope,
                  toldPlan(root, scope, mode, platform, console), toldWait(console));
  if (switched.stopped) {
    const std::vector<std::string> variables = changedSince(switched.failures);
    // The ChangedSince failures are named together in the switchStopped line, so only the
    // remaining ones are reported one by one.
    std::vector<Failure> others;
    for (const Failure& failure : switched.failures) {
      if (failure.kind != Failure::Kind::ChangedSince) others.push_back(failure);
    }
    static_cast<void>(reportFailures(others, platform, console));
    // takenBack may be empty here, and back() on an empty vector is undefined; the first of the
    // other roots is named then.
    const std::string& other = switched.takenBack.empty() ? switched.others.front()
                                                          : switched.takenBack.back().record.root;
    console.err(messages::switchStopped(variables, other, root, scope));
    return 1;
  }
  // Nothing else kept, or the lock or the records stopped it before any
  // take-back: told as a run.
  if (switched.takenBack.empty()) {
    // A copy, since `switched` is const. The take-back failures go in front, so they come before
    // the run's own.
    Update run = switched.run;
    run.failures.insert(run.failures.begin(), switched.failures.begin(), switched.failures.end());
    return reportRun(root, scope, mode, notify, run, platform, console);
  }
  const bool dryRun = mode == Mode::DryRun;
  std::size_t givenBack = 0;
  std::size_t runs = 0;  // as the user made them, counting those folded into one
  for (const TakenRun& run : switched.takenBack) {
    runs += runsHeld(run.record);
    console.out(messages::wouldTakeBack(run.record));
    for (const Change& change : run.changes) console.out(messages::plannedChange(change));
    givenBack += changing(run.changes);
  }
  if (dryRun) {
    console.out(messages::switchRunHeading(root));
    for (const Change& change : switched.run.changes) {
      console.out(messages::plannedChange(change));
    }
  }
  if (reportFailures(switched.failures, platform, console)) {
    // A take-back failed for real: the lines above say what was done.
    console.err(messages::switchCutShort(root));
    return 1;
  }
  if (dryRun) {
    // Kept until the summary is out: a dry run with failures still prints its counts, then returns
    // 1.
    const bool failed = reportFailures(switched.run.failures, platform, console);
    console.out(messages::switchWouldChange(runs, givenBack, changing(switched.run.changes)));
    return failed ? 1 : 0;
  }
  // The run's failures, told as a run tells them.
  if (!switched.run.failures.empty()) {
    // Only the run's own failures are passed, as those of the take-backs were reported above.
    return reportRun(root, scope, mode, notify, switched.run, platform, console);
  }
  // Reached by neither a dry run nor a run with failures, and without `notify` no program is told.
  const bool notified = notify && notifyRunningPrograms(platform, console);
  complete(messages::switchedHeading(switched.others, root, scope, false),
           messages::switchedHeading(switched.others, root, scope, true), notified, console);
  return 0;
}

}  // namespace tandrivo
