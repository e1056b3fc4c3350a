// A descriptor written in Windows' SDDL ("O:BAD:PAI(A;OICI;FA;;;BA)..."),
// read into the program's own form: for the stand-in's folders and the
// tests' rows, so that each reads as Windows prints it.
#pragma once

#include <optional>
#include <string_view>

#include "platform/folder_security.h"

namespace tandrivo {

// The owner (O:) and access list (D:) of `sddl`; a group (G:) and a system
// list (S:) are skipped. Nothing when it is not SDDL this reader knows.
[[nodiscard]] std::optional<SecurityDescriptor> parseSddl(std::string_view sddl);

}  // namespace tandrivo
