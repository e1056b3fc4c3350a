// The rules of taking one kept record back, planned before anything is
// written: what each variable the run set is given back, and how the later
// records are amended so that taking them back later still gives what was
// there before them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "envwriter/change.h"
#include "envwriter/record.h"
#include "envwriter/record_store.h"
#include "platform/platform.h"

namespace tandrivo {

// The kept records, oldest first, and which of them taking one back amends;
// `group`, for the start record, the exact root whose parts are taken back.
struct Chain {
  std::vector<KeptRecord>& kept;
  std::size_t taken;
  std::vector<bool> amended;
  std::optional<std::string> group;

  // What is taken back: the run's record, or the start record's parts.
  [[nodiscard]] Record view() const {
    const Record& record = kept[taken].record;
    return group ? partsOf(record, *group) : record;
  }
};

// What the list's record says to do with the list as it now is, `current`.
[[nodiscard]] Change planListUndo(const RecordedList& list, ValueRead current,
                                  std::vector<Failure>& failures);

// What taking back chain.view() does to each of its variables, in its
// order, then its lists, as undoRun (envwriter/undo.h) states the rules;
// the later records of chain.kept are amended in memory and marked in
// chain.amended. Only reads the environment.
[[nodiscard]] std::vector<Change> planUndo(Chain& chain, EnvironmentKey& environment,
                                           std::vector<Failure>& failures);

}  // namespace tandrivo
