// `tandrivo --undo [ROOT | --all]` (and with --dry-run): takes back the
// newest kept run, the newest run of ROOT, or every kept run, giving each
// variable the value it held before unless it was changed since, and says
// what it gave back. Its --check form is in check.h.
#pragma once

#include <optional>
#include <string>

#include "envwriter/change.h"
#include "platform/console.h"
#include "platform/platform.h"

namespace tandrivo {

// `root` is none for the newest run of any root; `all` (given without a
// root) takes back every kept run. `notify` (--notify) tells running
// programs once the undo did all it could. Returns the exit status, 0 or 1.
[[nodiscard]] int runUndo(const std::optional<std::string>& root, bool all, Scope scope, Mode mode,
                          bool notify, Platform& platform, Console& console);

}  // namespace tandrivo
