// Who may change a folder (or a key of the machine's): its owner and access list, read from the
// file system in a form of the program's own, with the real path behind any junction or symbolic
// link and whether its volume keeps access lists at all. Only read, never written; tests use
// MemoryFolderSecurity instead.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace tandrivo {

// One entry of an access list, as Windows keeps it: its type, its flags
// (ACE flags: OBJECT_INHERIT_ACE 0x1, CONTAINER_INHERIT_ACE 0x2,
// INHERIT_ONLY_ACE 0x8, INHERITED_ACE 0x10), the rights it names and the SID
// it names them for, as a string ("S-1-5-11").
struct AccessEntry {
  enum class Type { Allow, Deny, Other };
  Type type = Type::Allow;
  std::uint32_t flags = 0;
  std::uint32_t mask = 0;
  std::string sid;
};

// A folder's owner and discretionary access list.
struct SecurityDescriptor {
  std::string owner;      // a SID string; empty when it has none
  bool nullDacl = false;  // no access list at all: everyone may do everything
  bool protectedDacl = false;
  std::vector<AccessEntry> entries;
};

// What reading a folder's security gives. A folder that does not exist is an
// outcome of its own, not a failure.
struct FolderRead {
  enum class Outcome { Read, NotFound, Failed };
  Outcome outcome = Outcome::NotFound;
  SystemError error = kSuccess;  // set when outcome is Failed
  SecurityDescriptor descriptor;
  // The folder's path with every junction and symbolic link on the way
  // resolved, as a drive path ("D:\x\bin") or a network one ("\\s\share\x").
  std::string realPath;
  // Its volume keeps access lists (FILE_PERSISTENT_ACLS): not FAT, not exFAT.
  bool persistentAcls = true;
  // Its volume is a network drive.
  bool remote = false;
};

class FolderSecurity {
 public:
  virtual ~FolderSecurity() = default;

  // The owner and access list of the folder `path` (an absolute path), of
  // the folder a junction or link there leads to.
  [[nodiscard]] virtual FolderRead readFolder(std::string_view path) = 0;
  // The owner and access list of the registry key `path` under
  // HKEY_LOCAL_MACHINE; NotFound when it does not exist.
  [[nodiscard]] virtual FolderRead readMachineKey(std::string_view path) = 0;
  // The names of the subkeys of the registry key `path` under
  // HKEY_LOCAL_MACHINE; kNotFound when it does not exist.
  [[nodiscard]] virtual SystemError listMachineKeys(std::string_view path,
                                                    std::vector<std::string>& names) = 0;
  // The account or group as Windows names it ("NT AUTHORITY\Authenticated
  // Users", "Everyone", "PC01\jdoe"), or the SID itself when it has no name.
  [[nodiscard]] virtual std::string accountName(std::string_view sid) = 0;
  // The SID of the account this process runs as; empty when it cannot be
  // told.
  [[nodiscard]] virtual std::string currentUser() = 0;
};

}  // namespace tandrivo
