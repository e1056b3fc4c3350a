// Replacing one tree by another in a scope (--switch): every kept run of
// every other root taken back, then the run of the tree, under one lock,
// with every take-back planned before anything is written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "envwriter/change.h"
#include "envwriter/environment.h"
#include "envwriter/session.h"
#include "envwriter/undo.h"
#include "platform/platform.h"

namespace tandrivo {

struct Switched {
  std::vector<std::string> others;  // the other roots, newest first, as first recorded
  std::vector<TakenRun> takenBack;  // their runs, each root's as --undo OTHER takes them
  Update run;                       // the run of the tree; its failures are its own
  std::vector<Failure> failures;    // the lock's, the records' and the take-backs'
  // A take-back would keep its record or fail: nothing at all was written,
  // and `takenBack` is what was planned.
  bool stopped = false;
};

// Waits for the lock of `scope`, reads the records as a run does (and in a
// run puts right what was cut short), then takes back, on a stand-in first
// (envwriter/rehearsal.h), every kept run of each root that is not `root`
// (see sameRoot), as undoRun does for each. When one of them would keep its
// record or meet a failure, it stops there, having written nothing. Else,
// unless it is a dry run, it takes them back for real and runs `root` as
// updateEnvironment does, `first` and `planned` as there; a dry run plans
// the run on the stand-in, after the take-backs. A take-back that fails for
// real stops it before the run.
[[nodiscard]] Switched switchTrees(std::string_view root, bool first, Platform& platform, Mode mode,
                                   Scope scope, const Planned& planned, const Waiting& waiting);

}  // namespace tandrivo
