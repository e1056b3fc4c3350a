// Who may change the program's keys of a scope the administrators keep (those
// under HKEY_LOCAL_MACHINE): the records there are what a machine undo writes
// into every user's environment.
#pragma once

#include "platform/console.h"
#include "platform/platform.h"

namespace tandrivo {

// Before a run, an undo or a list reads the records of `scope`: the
// program's key, its Records key and each record in it, judged one by one;
// the refusal of the first that another account owns or may change, or whose
// access cannot be read (then false). True at once for a scope that is not
// administered.
[[nodiscard]] bool admitOwnKeys(Scope scope, Platform& platform, Console& console);

}  // namespace tandrivo
