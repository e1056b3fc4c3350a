// What a user should know before a run writes: a root that is not there, or
// that every program will look for somewhere else, and values it replaces.
// A warning never stops the run; each is a whole line for standard error.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "envwriter/change.h"
#include "platform/platform.h"

namespace tandrivo {

// "X:\..." or a network path ("\\server\share\..."); "ruk", "C:ruk" and
// "\ruk" depend on the current folder or drive of whoever reads them.
[[nodiscard]] bool isAbsoluteRoot(std::string_view root);
[[nodiscard]] bool isNetworkRoot(std::string_view root);

// The first of the root's names that ends in a blank or a dot (but "." and
// ".."), which Windows drops from the end of a path's last name: "C:\\ruk "
// opens C:\\ruk, while "C:\\ruk \\bin" is a folder of another name.
[[nodiscard]] std::optional<std::string> nameDroppedAtEnd(std::string_view root);

// The tree's bin folder under `root`: the directory that PATH gains.
std::string binDirectory(std::string_view root);

// What is done with the root's values: written to the registry by a run, or
// used by --shell for the program it starts.
enum class RootUse { Written, Used };

// A relative root; one that ends with a backslash, or holds a "/"; one with a
// name that ends in a blank or a dot; a root, or
// its bin folder, that does not exist. A network root is not looked at, which
// could wait for the network's timeout.
[[nodiscard]] std::vector<std::string> rootWarnings(std::string_view root, Platform& platform,
                                                    RootUse use = RootUse::Written);

// Set-table variables that held other text, or a value that is not text,
// which the plan replaces; the warning names the undo of `scope`.
[[nodiscard]] std::vector<std::string> planWarnings(const std::vector<Change>& changes,
                                                    Scope scope);

}  // namespace tandrivo
