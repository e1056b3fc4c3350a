// `tandrivo ROOT` and `tandrivo --dry-run ROOT`: writes the tree's
// environment into the scope's environment key, records what it replaced so
// that an undo can take it back, and says what it did; a dry run says what a
// run would do and how many variables it would change, and writes nothing.
#pragma once

#include <string>

#include "envwriter/change.h"
#include "envwriter/environment.h"
#include "platform/console.h"
#include "platform/platform.h"

namespace tandrivo {

// `root` is as the command line gave it; `notify` (--notify) tells running
// programs when the run is done; `first` (--first) puts the tree's bin first
// on PATH. Returns the exit status, 0 or 1.
[[nodiscard]] int runUpdate(const std::string& root, Scope scope, Mode mode, bool notify,
                            Platform& platform, Console& console, bool first = false);

// What a run tells once `update` is done (or planned, in a dry run): its
// lines, failures and closing text; the exit status. For --switch too.
[[nodiscard]] int reportRun(const std::string& root, Scope scope, Mode mode, bool notify,
                            const Update& update, Platform& platform, Console& console);

}  // namespace tandrivo
