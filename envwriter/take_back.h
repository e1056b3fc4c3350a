// Taking one kept record back, as an undo does and as putting right an undo
// cut short finishes it: the record marked first, the later records amended,
// the variables given back, the record removed last.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "envwriter/change.h"
#include "envwriter/record_store.h"
#include "platform/platform.h"

namespace tandrivo {

// Takes back kept[index] (`kept` oldest first) as undoRun does, or with
// `group` the parts of the start record whose root is exactly that, with
// `changes` what it did to each variable; true when they are gone from the
// record, and then a record with nothing left is no longer in `kept`.
[[nodiscard]] bool takeBackKept(std::vector<KeptRecord>& kept, std::size_t index,
                                const std::optional<std::string>& group,
                                EnvironmentKey& environment, std::vector<Change>& changes,
                                std::vector<Failure>& failures);

}  // namespace tandrivo
