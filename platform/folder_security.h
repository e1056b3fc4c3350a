// Who may change a file or folder (or a key of the machine's): its owner and access list, read
// from the file system in a form of the program's own, with where a junction or symbolic link
// there leads and whether its volume keeps access lists at all; and what a folder holds. Only
// read, never written; tests use MemoryFolderSecurity instead.
#pragma once

#include <cstddef>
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

// What reading a file or folder (or a key) itself gives. One that does not
// exist is an outcome of its own, not a failure.
struct FolderRead {
  enum class Outcome { Read, NotFound, Failed };
  Outcome outcome = Outcome::NotFound;
  SystemError error = kSuccess;  // set when outcome is Failed
  SecurityDescriptor descriptor;
  bool directory = false;
  // A reparse point: a junction or a symbolic link, with where it leads; one
  // whose target cannot be read (`linkError`), or of another kind (`tag`:
  // cloud files, deduplication, an app execution alias).
  enum class Link { None, Junction, Symbolic, Unreadable, OtherKind };
  Link link = Link::None;
  // As the link holds it: a drive path ("D:\x\bin"), a network one
  // ("\\s\share\x"), or for a relative symbolic link a path from the
  // folder that holds it.
  std::string target;
  SystemError linkError = kSuccess;
  std::uint32_t tag = 0;
  // Its volume keeps access lists (FILE_PERSISTENT_ACLS): not FAT, not exFAT.
  bool persistentAcls = true;
};

// What a folder holds, by name, its folders apart from its other entries.
struct FolderListing {
  enum class Outcome { Read, NotFound, Failed };
  Outcome outcome = Outcome::NotFound;
  SystemError error = kSuccess;
  std::vector<std::string> files;
  // For each of `files`, whether the listing gave it as a reparse point (a
  // link, or another kind); empty when the listing does not tell.
  std::vector<bool> reparsePoints;
  std::vector<std::string> folders;
  bool truncated = false;  // it holds more than the names asked for
};

class FolderSecurity {
 public:
  virtual ~FolderSecurity() = default;

  // The owner and access list of the file or folder `path` (an absolute
  // path, every folder on the way a real one) itself: a junction or symbolic
  // link there is read as it is, not followed.
  [[nodiscard]] virtual FolderRead readObject(std::string_view path) = 0;
  // The same of `path`, a file that a listing has just given as neither a
  // folder nor a reparse point: what its attributes would tell is known, so
  // only its owner and access list are read.
  [[nodiscard]] virtual FolderRead readListedFile(std::string_view path) = 0;
  // The names in the folder `path`, at most `limit` of them; NotFound when
  // it does not exist.
  [[nodiscard]] virtual FolderListing listFolder(std::string_view path, std::size_t limit) = 0;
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
