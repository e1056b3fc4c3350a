#include "platform/memory_folder_security.h"

#include "platform/sddl.h"
#include "platform/text.h"

namespace tandrivo {

const char* const kProgramFilesSddl =
    "O:BAD:AI(A;ID;FA;;;SY)(A;OICIIOID;GA;;;SY)(A;ID;FA;;;BA)(A;OICIIOID;GA;;;BA)"
    "(A;ID;0x1200a9;;;BU)(A;OICIIOID;GXGR;;;BU)(A;OICIIOID;GA;;;CO)";

FolderRead MemoryFolderSecurity::readFolder(std::string_view path) {
  reads.emplace_back(path);
  FolderRead read;
  const std::string folder(withoutTrailingBackslashes(path));
  const auto link = links.find(folder);
  const std::string real = link != links.end() ? link->second : folder;
  bool exists = false;
  if (directories != nullptr) {
    for (const std::string& directory : *directories) {
      const std::string held(withoutTrailingBackslashes(directory));
      if (sameName(held, real) ||
          (held.size() > real.size() && sameName(held.substr(0, real.size()), real) &&
           held[real.size()] == '\\')) {
        exists = true;
      }
    }
  }
  if (!exists) return read;
  if (const auto failed = failing.find(std::string(path)); failed != failing.end()) {
    read.outcome = FolderRead::Outcome::Failed;
    read.error = failed->second;
    return read;
  }
  read.outcome = FolderRead::Outcome::Read;
  read.realPath = isDriveName(real) ? real + "\\" : real;  // a drive's own root
  const char drive = real.size() > 1 && real[1] == ':' ? real[0] : '\0';
  read.persistentAcls = drive == '\0' || fatDrives.find(drive) == std::string::npos;
  read.remote = real.rfind("\\\\", 0) == 0 ||
                (drive != '\0' && remoteDrives.find(drive) != std::string::npos);
  const auto given = sddl.find(read.realPath);
  const auto descriptor = parseSddl(given != sddl.end() ? given->second : kProgramFilesSddl);
  if (descriptor) read.descriptor = *descriptor;
  return read;
}

FolderRead MemoryFolderSecurity::readMachineKey(std::string_view path) {
  FolderRead read;
  const auto found = machineKeys.find(std::string(path));
  if (found == machineKeys.end()) return read;
  read.outcome = FolderRead::Outcome::Read;
  if (const auto descriptor = parseSddl(found->second)) read.descriptor = *descriptor;
  return read;
}

SystemError MemoryFolderSecurity::listMachineKeys(std::string_view path,
                                                  std::vector<std::string>& subkeys) {
  subkeys.clear();
  if (machineKeys.count(std::string(path)) == 0) return kNotFound;
  const std::string prefix = std::string(path) + "\\";
  for (const auto& [key, descriptor] : machineKeys) {
    if (key.size() > prefix.size() && sameName(key.substr(0, prefix.size()), prefix) &&
        key.find('\\', prefix.size()) == std::string::npos) {
      subkeys.push_back(key.substr(prefix.size()));
    }
  }
  return kSuccess;
}

std::string MemoryFolderSecurity::accountName(std::string_view sid) {
  const auto found = names.find(std::string(sid));
  return found != names.end() ? found->second : std::string(sid);
}

}  // namespace tandrivo
