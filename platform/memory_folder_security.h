// An in-memory stand-in for the folders' security, for tests: a folder is
// there when a directory of the platform's is it or lies under it, and reads
// as an administrator's folder under C:\Program Files unless a test gives it
// a descriptor of its own, in SDDL.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/folder_security.h"

namespace tandrivo {

class MemoryFolderSecurity : public FolderSecurity {
 public:
  // The directories that exist (MemoryPlatform keeps them).
  const std::vector<std::string>* directories = nullptr;
  // Folders' descriptors, by path, in SDDL.
  std::map<std::string, std::string, NameLess> sddl;
  // Where a junction or link leads, by path.
  std::map<std::string, std::string, NameLess> links;
  // Folders whose security cannot be read, with the error.
  std::map<std::string, SystemError, NameLess> failing;
  // Drive letters (upper case) of volumes that keep no access lists, and of
  // network drives as a path resolved onto them reports them.
  std::string fatDrives;
  std::string remoteDrives;
  std::map<std::string, std::string> names = {
      {"S-1-1-0", "Everyone"},
      {"S-1-5-11", "NT AUTHORITY\\Authenticated Users"},
      {"S-1-5-32-545", "BUILTIN\\Users"},
      {"S-1-5-32-544", "BUILTIN\\Administrators"},
      {"S-1-5-4", "NT AUTHORITY\\INTERACTIVE"},
      {"S-1-5-21-1-2-3-1001", "PC01\\jdoe"},
  };
  // The machine's keys that exist, by path under HKEY_LOCAL_MACHINE, with
  // their descriptors in SDDL.
  std::map<std::string, std::string, NameLess> machineKeys;
  std::string user = "S-1-5-21-1-2-3-1000";
  // Every folder read, in order.
  std::vector<std::string> reads;

  [[nodiscard]] FolderRead readFolder(std::string_view path) override;
  [[nodiscard]] FolderRead readMachineKey(std::string_view path) override;
  // Those of machineKeys directly below `path`.
  [[nodiscard]] SystemError listMachineKeys(std::string_view path,
                                            std::vector<std::string>& subkeys) override;
  [[nodiscard]] std::string accountName(std::string_view sid) override;
  [[nodiscard]] std::string currentUser() override { return user; }
};

// What an administrator's folder under C:\Program Files reads as.
extern const char* const kProgramFilesSddl;

}  // namespace tandrivo
