// The two passes of the environment update, over an open environment key.
// Each adds what goes wrong to `failures` and goes on with the next variable.
#pragma once

#include <string_view>
#include <vector>

#include "envwriter/environment.h"

namespace tandrivo {

// Overwrites every set-table variable with root + suffix, as REG_SZ.
void setPass(std::string_view root, Platform& platform, std::vector<Failure>& failures);

// Adds root + suffix to every append-table list unless it is already an entry.
// A value that cannot be read, or holds no text, is left as it is.
void appendPass(std::string_view root, Platform& platform, std::vector<Failure>& failures);

}  // namespace tandrivo
