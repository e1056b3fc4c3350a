// Putting right, under the lock and from what each variable holds, the
// records that a run or an undo cut short left, before a run or an undo goes
// on with its own work.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "envwriter/change.h"
#include "envwriter/record_store.h"
#include "platform/platform.h"

namespace tandrivo {

// `kept` oldest first, as readKeptRecords gives it: a record cut short while
// first written goes; one whose run was cut short keeps only the changes that
// the variables still hold (PATH only with the run's entry); then a fold due
// (one cut short, or one that failed) is done. What cannot be done is added
// to `failures`, and
// then it returns false: a run or an undo must not go on over records that
// do not say what was done.
[[nodiscard]] bool reconcileCutShort(std::vector<KeptRecord>& kept, EnvironmentKey& environment,
                                     std::vector<Failure>& failures);

// Finishes every undo cut short, but one of a record for the root `except`
// names; false when one could not be finished.
[[nodiscard]] bool finishUndos(std::vector<KeptRecord>& kept,
                               const std::optional<std::string>& except,
                               EnvironmentKey& environment, std::vector<Failure>& failures);

// reconcileCutShort, then finishUndos of every undo cut short.
[[nodiscard]] bool reconcileRecords(std::vector<KeptRecord>& kept, EnvironmentKey& environment,
                                    std::vector<Failure>& failures);

}  // namespace tandrivo
