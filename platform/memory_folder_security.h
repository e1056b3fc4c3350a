// An in-memory stand-in for the folders' security, for tests: a folder is
// there when a directory of the platform's is it or lies under it, a file
// when the machine's files hold it, a link when a test makes one; each reads
// as an administrator's under C:\Program Files unless a test gives it a
// descriptor of its own, in SDDL.
#pragma once

#include <cstdint>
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
  // The files that exist, by full path (MemoryMachine keeps them).
  const std::set<std::string>* files = nullptr;
  // Descriptors of folders, files and links, by path, in SDDL.
  std::map<std::string, std::string, NameLess> sddl;
  // Where a junction leads, by path; and reparse points whose target cannot
  // be read (with the error), or of another kind (with their tag).
  std::map<std::string, std::string, NameLess> links;
  std::map<std::string, SystemError, NameLess> unreadableLinks;
  std::map<std::string, std::uint32_t, NameLess> otherReparsePoints;
  // Folders whose security cannot be read, with the error.
  std::map<std::string, SystemError, NameLess> failing;
  // Drive letters (upper case) of volumes that keep no access lists.
  std::string fatDrives;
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
  // Every object read and folder listed ("list FOLDER"), in order.
  std::vector<std::string> reads;

  [[nodiscard]] FolderRead readObject(std::string_view path) override;
  // As readObject, and recorded alike: a file listed here is never a link.
  [[nodiscard]] FolderRead readListedFile(std::string_view path) override {
    return readObject(path);
  }
  [[nodiscard]] FolderListing listFolder(std::string_view path, std::size_t limit) override;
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
