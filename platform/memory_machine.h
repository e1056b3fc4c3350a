// An in-memory stand-in for the machine outside the user's environment key,
// for tests: the machine's environment values, the files that exist, this
// process's variables and the drives that are network drives.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace tandrivo {

class MemoryMachine : public MachineView {
 public:
  // The machine's environment values, as stored.
  std::map<std::string, ValueRead, NameLess> machineValues;
  // What the current user's environment key holds, read by the machine
  // scope's warnings; MemoryPlatform answers it from the user's values.
  std::function<ValueRead(std::string_view)> userValue;
  // Files that exist, by full path; looked up ignoring letter case and the
  // kind of slash, as Windows does.
  std::set<std::string> files;
  std::map<std::string, std::string, NameLess> variables = {
      {"SystemRoot", "C:\\Windows"},
      {"USERPROFILE", "C:\\Users\\dev"},
  };
  // Drive letters, upper case: network drives, removable ones, and subst
  // letters with the folder each stands for.
  std::string remoteDrives;
  std::string removableDrives;
  std::map<char, std::string> substitutes;
  // Every call: "machine NAME", "user NAME", "list FOLDER", "variable NAME",
  // "drive X".
  std::vector<std::string> calls;

  // Stores `text` as the machine's REG_EXPAND_SZ value `name`, as Windows
  // keeps its PATH.
  void setMachine(const std::string& name, const std::string& text);

  [[nodiscard]] ValueRead readMachineValue(std::string_view name) override;
  [[nodiscard]] ValueRead readUserValue(std::string_view name) override;
  [[nodiscard]] std::vector<std::string> filesIn(std::string_view folder,
                                                 const std::vector<std::string>& names) override;
  [[nodiscard]] std::optional<std::string> variable(std::string_view name) override;
  [[nodiscard]] Drive drive(char letter) override;
  [[nodiscard]] std::string fullPath(std::string_view path) override;
};

}  // namespace tandrivo
