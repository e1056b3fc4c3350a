// The registry work of one run: what it will change in the current user's
// environment, planned in full before anything is written, and the writes,
// under the lock that keeps runs apart.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "envwriter/change.h"
#include "platform/platform.h"

namespace tandrivo {

// How long a run waits for another one to finish.
constexpr std::uint32_t kLockTimeoutMs = 30000;

struct TableEntry;
// The final value of a set-table variable: root + suffix, and, for one that
// is a list of the append table too, with that list's directory as an entry.
std::string finalValue(std::string_view root, const TableEntry& entry);

// Waits for the lock that keeps runs in `scope` apart and opens the scope's
// environment key, runs `work` with the key, then lets the next run go ahead. When the
// lock or the key cannot be had, `work` is not run and the failure is added
// instead. An administered scope's key (the machine's) is opened first, for
// reading alone in a dry run (which reads without the lock when it may not
// take it); a run or an undo that may not set it fails with NeedsElevation. `waiting`, when given,
// is called once when another run holds the lock at the first try, before the wait.
using Waiting = std::function<void()>;
void underLock(Platform& platform, Scope scope, Mode mode, std::vector<Failure>& failures,
               const Waiting& waiting, const std::function<void(EnvironmentKey&)>& work);

// A failure to write the hive of the scope of `environment` to disk.
Failure flushFailure(const EnvironmentKey& environment, SystemError error);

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
// It is given the opened key too, for what it reads.
using Planned = std::function<void(const std::vector<Change>&, EnvironmentKey&)>;
Update updateEnvironment(std::string_view root, Platform& platform, Mode mode = Mode::Write,
                         const Planned& planned = {}, Scope scope = Scope::User,
                         const Waiting& waiting = {});

}  // namespace tandrivo
