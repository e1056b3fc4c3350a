// Who may change the tree's folders, the one a run puts on PATH first: for
// the machine's PATH, which every user and the system account search, a tree
// that others may change is refused; for the user's, it is warned of. The
// folders are bin and lib\gcc-lib (what runs), then lib, the root and each
// folder above it up to the drive's root (what could be renamed away and made
// anew), with every junction and link resolved and the real path judged too;
// include, lib and share (what builds read) give warnings only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/warnings.h"
#include "platform/console.h"
#include "platform/platform.h"

namespace tandrivo {

struct TreeCheck {
  std::optional<std::string> refusal;  // the error line: nothing may be done
  std::vector<std::string> warnings;
};

// For `scope` Machine, a root that is relative, on the network or missing is
// refused too; for the user's scope such a root is not looked into (the
// root's own warnings say so).
[[nodiscard]] TreeCheck checkTree(std::string_view root, Scope scope, Platform& platform);

// What a run, a check and --shell say of the root before anything else: the
// refusal alone, when there is one (then false), else the root's warnings
// (warnings.h) and the tree's.
[[nodiscard]] bool admitTree(std::string_view root, Scope scope, Platform& platform,
                             Console& console, RootUse use = RootUse::Written);

}  // namespace tandrivo
