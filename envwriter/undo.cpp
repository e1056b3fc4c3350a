#include "envwriter/undo.h"

#include <utility>

#include "envwriter/reconcile.h"
#include "envwriter/record.h"
#include "envwriter/record_keys.h"
#include "envwriter/rehearsal.h"
#include "envwriter/session.h"
#include "envwriter/take_back.h"
#include "envwriter/undo_plan.h"

namespace tandrivo {
namespace {

// What an undo takes back next: a run's record, or the parts of one root in
// the start record.
struct Next {
  std::size_t index;
  std::optional<std::string> group;
  bool cutShort = false;  // an undo cut short, finished now
};

// An undo cut short first, then the latest run, then the start record's
// parts; only those for `root` when it is given.
std::optional<Next> nextToTakeBack(const std::vector<KeptRecord>& kept,
                                   const std::optional<std::string>& root, bool startOnly) {
  const auto forRoot = [&](const std::string& recorded) {
    return !root || sameRoot(recorded, *root);
  };
  for (std::size_t i = kept.size(); i-- > 0;) {
    const Record& record = kept[i].record;
    if (kept[i].cutShort || record.pending != Record::Pending::Undo) continue;
    if (record.start && forRoot(record.undoRoot)) return Next{i, record.undoRoot, true};
    if (!record.start && !startOnly && forRoot(record.root)) return Next{i, std::nullopt, true};
  }
  for (std::size_t i = kept.size(); i-- > 0 && !startOnly;) {
    const Record& record = kept[i].record;
    if (!kept[i].cutShort && !record.start && forRoot(record.root)) return Next{i, std::nullopt};
  }
  if (kept.empty() || !kept.front().record.start) return std::nullopt;
  for (const std::string& partRoot : partRoots(kept.front().record)) {
    if (forRoot(partRoot)) return Next{0, partRoot};
  }
  return std::nullopt;
}

}  // namespace

void takeBackRuns(const std::optional<std::string>& root, bool all, std::vector<KeptRecord>& kept,
                  EnvironmentKey& target, Undo& undo) {
  // Plain --undo takes back one run, or the start record whole.
  bool startOnly = false;
  for (std::size_t step = 0; step <= kept.size() * (kRecordsKept + 2) + 1; ++step) {
    const std::optional<Next> next = nextToTakeBack(kept, root, startOnly);
    if (!next) break;
    TakenRun taken;
    Chain chain{kept, next->index, {}, next->group};
    taken.record = chain.view();
    taken.record.pending = Record::Pending::None;
    taken.record.undoRoot.clear();
    taken.removed =
        takeBackKept(kept, next->index, next->group, target, taken.changes, undo.failures);
    undo.runs.push_back(std::move(taken));
    if (!undo.runs.back().removed) break;
    if (!root && !all) {
      // One run, or an undo cut short; or, with only the start record
      // left, all of it.
      if (!next->group || next->cutShort) break;
      startOnly = true;
    }
  }
}

Undo undoRun(const std::optional<std::string>& root, Platform& platform, Mode mode, Scope scope,
             bool all, const Waiting& waiting) {
  Undo undo;
  underLock(platform, scope, mode, undo.failures, waiting, [&](Session& session) {
    EnvironmentKey& environment = session.environment();
    const bool rehearsed = session.mode() == Mode::DryRun;
    Rehearsal rehearsal(environment);
    EnvironmentKey& target = rehearsed ? static_cast<EnvironmentKey&>(rehearsal) : environment;
    // An undo that would write and may not: the dry run says so, the undo
    // writes nothing.
    const auto refuse = [&] {
      if (!rehearsed || !rehearsal.wrote()) return;
      const std::optional<Failure>& refusal = session.writeRefusal();
      if (!refusal) return;
      if (mode == Mode::Write) {
        // Nothing was done: the refusal is all there is to say.
        undo = Undo{};
        undo.failures.push_back(*refusal);
        return;
      }
      undo.failures.push_back(*refusal);
    };
    std::vector<KeptRecord> kept = readKeptRecords(target, undo.failures);
    if (!undo.failures.empty()) return;
    // Over records that do not say what was done, nothing is changed. An
    // undo cut short is finished: as this one, when it is one for the root
    // (or no root is given).
    if (!reconcileCutShort(kept, target, undo.failures) ||
        (root && !finishUndos(kept, root, target, undo.failures))) {
      refuse();
      return;
    }
    takeBackRuns(root, all, kept, target, undo);
    refuse();
    if (!undo.runs.empty()) {
      undo.record = undo.runs.front().record;
      undo.changes = undo.runs.front().changes;
      undo.removed = undo.runs.front().removed;
    }
    // What a run or an undo cut short left may have been the last record.
    if (!rehearsed && kept.empty()) removeOwnKeysWhenUnused(environment);
  });
  return undo;
}

}  // namespace tandrivo
