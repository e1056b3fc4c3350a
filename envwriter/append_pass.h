// How a list variable gains the tree's directory unless it is already one of
// its entries (envwriter/path_list.h handles the list itself).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "envwriter/change.h"
#include "platform/platform.h"

namespace tandrivo {

// How often a list that another program changed while it was being extended
// is read afresh and planned again before the run gives up on it.
constexpr int kListAttempts = 5;

// Plans list `name`, read as `current`, to gain `directory`: as its last entry
// unless it is one already, or with `first` as its first unless its first
// entry is that already (one further down stays where it is). A list that cannot
// be read, holds no text, or holds data that its text does not show, is Left,
// with a failure added that says why.
[[nodiscard]] Change planList(const std::string& name, const std::string& directory,
                              ValueRead current, std::vector<Failure>& failures,
                              bool first = false);

// Writes a planned list. Other programs share no lock with this one: the list
// is read again first, and if it changed since it was planned, it is planned
// afresh from the new value, so that what the other program wrote is kept.
// `replanned` is told of each new plan before anything is written; when it
// returns false (it has reported why), the list is left as it is. `change`
// ends as what was done.
using Replanned = std::function<bool(const Change&)>;
void writeList(Change& change, EnvironmentKey& environment, std::vector<Failure>& failures,
               const Replanned& replanned = {});

}  // namespace tandrivo
