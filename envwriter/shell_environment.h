// This process's environment as a run would leave the registry's: what a
// shell for the tree, or a program started in it, is given. Nothing is
// written to the registry.
#pragma once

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

// The set table's variables get root + suffix, as a run sets them; each
// other list of the append table, as read from `process`, gains root +
// suffix unless one of its entries already is that, planned by the code that
// plans the registry's lists. A value is taken as it stands: a "%" in it is
// text. Lists that already hold their entry are not named.
std::vector<Assignment> treeEnvironment(std::string_view root, Process& process);

}  // namespace tandrivo
