// The registry work of one run: what it will change in the current user's
// environment, planned in full before anything is written, and the writes,
// under the lock that keeps runs apart.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "envwriter/change.h"
#include "envwriter/record_store.h"
#include "envwriter/session.h"
#include "platform/platform.h"

namespace tandrivo {

// Waits for the lock, opens the scope's environment key and plans every
// variable: the set table's get root + suffix (and a set variable that is a
// list too gets its entry), the other lists gain root + suffix unless it is
// already an entry. Then, unless it is a dry run, writes only what changes,
// flushes the scope's hive when it wrote anything, and lets the next run go
// ahead. A failed write does not stop the others; every failure is returned,
// in the order met.
//
// Before its first write, a run stores a record of what it will change (see
// envwriter/record.h); when that fails, nothing is written.
// `planned`, when given, is shown the plan once the run is sure to go ahead:
// after its record is stored, before the first environment write.
// It is given the opened key too, for what it reads, and the records as they
// stand then, oldest first, as readKeptRecords gives them.
// With `first` (--first), PATH gains the tree's bin as its first entry unless
// that is its first already.
using Planned = std::function<void(const std::vector<Change>&, EnvironmentKey&,
                                   const std::vector<KeptRecord>&)>;
[[nodiscard]] Update updateEnvironment(std::string_view root, Platform& platform,
                                       Mode mode = Mode::Write, const Planned& planned = {},
                                       Scope scope = Scope::User, const Waiting& waiting = {},
                                       bool first = false);

// The records as a run reads them, and, when it works in Mode::Write, put
// right first; false, with the failure that says why, when the run may not
// go on. `mode` is what was asked for, `working` what the session works in.
[[nodiscard]] bool readForRun(EnvironmentKey& environment, Mode mode, Mode working,
                              std::vector<KeptRecord>& kept, std::vector<Failure>& failures);

// What updateEnvironment does once the lock is held, the key is open and
// `kept` is read and put right: plans, and when `working` is Mode::Write,
// writes, with `kept` kept up to date; else tells `planned` the plan when
// `mode` is a dry run or nothing would change. True when the plan changes
// something. For a command that does more under one lock.
bool runWithKept(std::string_view root, bool first, std::vector<KeptRecord>& kept,
                 EnvironmentKey& environment, Clock& clock, Mode mode, Mode working,
                 const Planned& planned, Update& update);

}  // namespace tandrivo
