// The append pass: lists of directories separated by ";", as PATH holds them,
// gain the tree's directory unless it is already one of their entries.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "envwriter/environment.h"

namespace tandrivo {

// True when some ";"-separated entry of `list` equals `directory` byte for
// byte: letter case counts and a trailing backslash makes another entry.
bool containsEntry(std::string_view list, std::string_view directory);

// `list` with `directory` added as its last entry; an empty list becomes just
// the directory. Nothing already in the list is changed.
std::string appendEntry(std::string_view list, std::string_view directory);

// How often a list that another program changed while it was being extended
// is read afresh and extended again before the pass gives up on it.
constexpr int kListAttempts = 5;

// Adds root + suffix to every append-table list unless it is already an entry,
// over an open environment key. A list that cannot be read, holds no text, or
// holds data that its text does not show, is left as it is; so is one that
// another program keeps changing. Each adds to `failures`, and the pass goes on.
void appendPass(std::string_view root, Platform& platform, std::vector<Failure>& failures);

}  // namespace tandrivo
