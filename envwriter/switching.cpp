#include "envwriter/switching.h"

#include <utility>

#include "envwriter/reconcile.h"
#include "envwriter/record.h"
#include "envwriter/record_keys.h"
#include "envwriter/record_store.h"
#include "envwriter/rehearsal.h"

namespace tandrivo {
namespace {

// The roots of the kept records that are not `root`, newest first, each once.
std::vector<std::string> otherRoots(const std::vector<KeptRecord>& kept, std::string_view root) {
  std::vector<std::string> roots;
  const auto add = [&](const std::string& recorded) {
    if (sameRoot(recorded, root)) return;
    for (const std::string& other : roots) {
      if (sameRoot(other, recorded)) return;
    }
    roots.push_back(recorded);
  };
  for (std::size_t i = kept.size(); i-- > 0;) {
    const Record& record = kept[i].record;
    if (kept[i].cutShort) continue;
    if (!record.start) {
      add(record.root);
      continue;
    }
    for (const std::string& partRoot : partRoots(record)) add(partRoot);
  }
  return roots;
}

// Takes back every run of each of `roots` on `target`; false at the first
// that keeps its record or meets a failure.
bool takeBackEach(const std::vector<std::string>& roots, std::vector<KeptRecord>& kept,
                  EnvironmentKey& target, Undo& undo) {
  for (const std::string& other : roots) {
    takeBackRuns(other, false, kept, target, undo);
    if (!undo.failures.empty()) return false;
    if (!undo.runs.empty() && !undo.runs.back().removed) return false;
  }
  return true;
}

}  // namespace

Switched switchTrees(std::string_view root, bool first, Platform& platform, Mode mode, Scope scope,
                     const Planned& planned, const Waiting& waiting) {
  Switched switched;
  underLock(platform, scope, mode, switched.failures, waiting, [&](Session& session) {
    EnvironmentKey& environment = session.environment();
    const Mode working = session.mode();
    Rehearsal rehearsal(environment);
    std::vector<KeptRecord> kept;
    if (working == Mode::Write) {
      if (!readForRun(environment, mode, working, kept, switched.failures)) return;
    } else if (!readForRun(rehearsal, mode, working, kept, switched.failures) ||
               !reconcileRecords(kept, rehearsal, switched.failures)) {
      return;
    }
    switched.others = otherRoots(kept, root);
    std::vector<KeptRecord> trial = kept;
    Undo rehearsed;
    if (!takeBackEach(switched.others, trial, rehearsal, rehearsed)) {
      switched.stopped = true;
      switched.takenBack = std::move(rehearsed.runs);
      switched.failures = std::move(rehearsed.failures);
      return;
    }
    if (working == Mode::DryRun) {
      switched.takenBack = std::move(rehearsed.runs);
      const bool writes = runWithKept(root, first, trial, rehearsal, platform.clock(), mode,
                                      working, planned, switched.run);
      if (!writes && !rehearsal.wrote()) return;
      // A switch that would write and may not: the dry run says so, the
      // switch writes nothing.
      const std::optional<Failure>& refusal = session.writeRefusal();
      if (!refusal) return;
      if (mode == Mode::DryRun) {
        switched.run.failures.push_back(*refusal);
        return;
      }
      // Nothing was done: the refusal is all there is to say.
      switched = Switched{};
      switched.failures.push_back(*refusal);
      return;
    }
    Undo done;
    const bool tookAll = takeBackEach(switched.others, kept, environment, done);
    switched.takenBack = std::move(done.runs);
    switched.failures = std::move(done.failures);
    if (!tookAll) return;
    static_cast<void>(runWithKept(root, first, kept, environment, platform.clock(), mode, working,
                                  planned, switched.run));
    // A tree in place already records nothing, and the others' records are gone.
    if (kept.empty()) removeOwnKeysWhenUnused(environment);
  });
  return switched;
}

}  // namespace tandrivo
