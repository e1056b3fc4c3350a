// This process's environment with the tree's values in it: what a shell for
// the tree, or a program started in it, is given, and what --print prints.
// Nothing is written to the registry.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process.h"

namespace tandrivo {

// A variable of this process's environment and the value it is to hold.
struct Assignment {
  std::string name;
  std::string value;
  bool operator==(const Assignment& other) const {
    return name == other.name && value == other.value;
  }
};

// The most characters (UTF-16 code units) that a variable of a process's
// environment holds; a longer value cannot be handed on whole.
constexpr std::size_t kMaxVariableLength = 32767;

// The set table's variables get root + suffix, as a run sets them, in the
// table's order; then PATH, as read from `process`, gets the tree's bin as
// its first entry (see withFolderFirst), so that the tree's programs win. A
// value is taken as it stands: a "%" in it is text.
[[nodiscard]] std::vector<Assignment> treeEnvironment(std::string_view root, Process& process);

// `list` with `folder` as its first entry, and without every other entry
// that names the same folder (see sameFolder). Every other entry stays as it
// is, in its order, empty ones too.
[[nodiscard]] std::string withFolderFirst(std::string_view list, std::string_view folder);

}  // namespace tandrivo
