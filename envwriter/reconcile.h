// Putting right, under the lock and from what each variable holds, the
// records that a run or an undo cut short left, before a run or an undo goes
// on with its own work.
#pragma once

#include <vector>

#include "envwriter/environment.h"
#include "envwriter/record_store.h"
#include "platform/platform.h"

namespace tandrivo {

// `kept` oldest first, as readKeptRecords gives it: a record cut short while
// first written goes; one whose run was cut short keeps only the changes that
// the variables still hold (PATH only with the run's entry); a copy left by
// renumbering goes when its original is still there, and the original
// otherwise loses its mark. What cannot be done is added to `failures`.
void reconcileCutShort(std::vector<KeptRecord>& kept, Platform& platform,
                       std::vector<Failure>& failures);

// reconcileCutShort, then every undo cut short is finished.
void reconcileRecords(std::vector<KeptRecord>& kept, Platform& platform,
                      std::vector<Failure>& failures);

}  // namespace tandrivo
