#include "platform/system_win32.h"
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/folder_security.h"
#include "platform/registry_win32.h"
#include "platform/win32.h"

namespace tandrivo {
namespace {

// Empty when there is no SID or it cannot be written.
std::string sidText(PSID sid) {
  if (sid == nullptr) return {};
  SystemError ignored = kSuccess;
  return fromWide(sidString(sid, ignored));
}

// The SID an entry names: after the mask, or for an object entry after the
// GUIDs its flags say it holds.
PSID sidOf(const ACE_HEADER* header) {
  switch (header->AceType) {
    case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
    case ACCESS_DENIED_OBJECT_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE:
    case ACCESS_DENIED_CALLBACK_OBJECT_ACE_TYPE: {
      const auto* entry = reinterpret_cast<const ACCESS_ALLOWED_OBJECT_ACE*>(header);
      const BYTE* at = reinterpret_cast<const BYTE*>(&entry->ObjectType);
      if ((entry->Flags & ACE_OBJECT_TYPE_PRESENT) != 0) at += sizeof(GUID);
      if ((entry->Flags & ACE_INHERITED_OBJECT_TYPE_PRESENT) != 0) at += sizeof(GUID);
      return const_cast<BYTE*>(at);
    }
    default:
      return const_cast<DWORD*>(&reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header)->SidStart);
  }
}

AccessEntry::Type typeOf(BYTE type) {
  switch (type) {
    case ACCESS_ALLOWED_ACE_TYPE:
    case ACCESS_ALLOWED_OBJECT_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE:
      return AccessEntry::Type::Allow;
    case ACCESS_DENIED_ACE_TYPE:
    case ACCESS_DENIED_OBJECT_ACE_TYPE:
    case ACCESS_DENIED_CALLBACK_ACE_TYPE:
    case ACCESS_DENIED_CALLBACK_OBJECT_ACE_TYPE:
      return AccessEntry::Type::Deny;
    default:
      return AccessEntry::Type::Other;
  }
}

// The path with every junction and link on the way resolved, in the form
// users type: "D:\x", "\\server\share\x".
std::string finalPath(const std::wstring& path) {
  const HANDLE opened = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return {};
  const UniqueHandle file(opened);
  std::wstring text(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFinalPathNameByHandleW(file.get(), text.data(), static_cast<DWORD>(text.size()),
                                  FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return {};
    if (length < text.size()) {
      text.resize(length);
      break;
    }
    text.resize(length + 1);
  }
  if (text.rfind(L"\\\\?\\UNC\\", 0) == 0) return fromWide(L"\\\\" + text.substr(8));
  if (text.rfind(L"\\\\?\\", 0) == 0) return fromWide(text.substr(4));
  return fromWide(text);
}

SecurityDescriptor descriptorOf(PSECURITY_DESCRIPTOR raw, PSID owner, PACL dacl) {
  SecurityDescriptor descriptor;
  descriptor.owner = sidText(owner);
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  if (GetSecurityDescriptorControl(raw, &control, &revision)) {
    descriptor.protectedDacl = (control & SE_DACL_PROTECTED) != 0;
  }
  descriptor.nullDacl = dacl == nullptr;
  for (DWORD i = 0; dacl != nullptr && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) continue;
    const auto* header = static_cast<const ACE_HEADER*>(ace);
    AccessEntry entry;
    entry.type = typeOf(header->AceType);
    entry.flags = header->AceFlags;
    entry.mask = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header)->Mask;
    entry.sid = sidText(sidOf(header));
    descriptor.entries.push_back(entry);
  }
  return descriptor;
}

// The owner and access list of the object `name` into `read`: Read with its
// descriptor, or Failed with the system's error.
void readSecurity(const std::wstring& name, SE_OBJECT_TYPE type, FolderRead& read) {
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR raw = nullptr;
  const DWORD status = GetNamedSecurityInfoW(name.c_str(), type,
                                             OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                             &owner, nullptr, &dacl, nullptr, &raw);
  const LocalMemory<void> descriptor(raw);
  if (status != ERROR_SUCCESS) {
    read.outcome = FolderRead::Outcome::Failed;
    read.error = status;
    return;
  }
  read.outcome = FolderRead::Outcome::Read;
  read.descriptor = descriptorOf(raw, owner, dacl);
}

class Win32FolderSecurity : public FolderSecurity {
 public:
  FolderRead readFolder(std::string_view path) override {
    FolderRead read;
    const std::wstring wide = longForm(toWide(path));
    if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return read;
      read.outcome = FolderRead::Outcome::Failed;
      read.error = error;
      return read;
    }
    readSecurity(wide, SE_FILE_OBJECT, read);
    if (read.outcome != FolderRead::Outcome::Read) return read;
    read.realPath = finalPath(wide);
    const std::wstring real = read.realPath.empty() ? wide : toWide(read.realPath);
    std::wstring volume(MAX_PATH + 1, L'\0');
    if (GetVolumePathNameW(real.c_str(), volume.data(), static_cast<DWORD>(volume.size()))) {
      volume.resize(wcslen(volume.c_str()));
      const Volume& kind = volumeOf(volume);
      read.remote = kind.remote;
      read.persistentAcls = kind.persistentAcls;
    }
    return read;
  }

  FolderRead readMachineKey(std::string_view path) override {
    FolderRead read;
    readSecurity(L"MACHINE\\" + toWide(path), SE_REGISTRY_KEY, read);
    if (read.outcome == FolderRead::Outcome::Failed && read.error == ERROR_FILE_NOT_FOUND) {
      return FolderRead{};
    }
    return read;
  }

  SystemError listMachineKeys(std::string_view path, std::vector<std::string>& names) override {
    names.clear();
    HKEY opened = nullptr;
    LONG status =
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, toWide(path).c_str(), 0, KEY_ENUMERATE_SUB_KEYS, &opened);
    if (status != ERROR_SUCCESS) return static_cast<SystemError>(status);
    const UniqueKey key(opened);
    for (DWORD index = 0;; ++index) {
      wchar_t name[256];  // a key name's limit, with room for the zero
      DWORD length = 256;
      status = RegEnumKeyExW(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
      if (status == ERROR_NO_MORE_ITEMS) return kSuccess;
      if (status != ERROR_SUCCESS) return static_cast<SystemError>(status);
      names.push_back(fromWide(std::wstring_view(name, length)));
    }
  }

  std::string accountName(std::string_view sid) override {
    PSID raw = nullptr;
    if (ConvertStringSidToSidW(toWide(sid).c_str(), &raw) == 0) return std::string(sid);
    const LocalMemory<void> binary(raw);
    wchar_t name[256];
    wchar_t domain[256];
    DWORD nameLength = 256;
    DWORD domainLength = 256;
    SID_NAME_USE use = SidTypeUnknown;
    if (!LookupAccountSidW(nullptr, raw, name, &nameLength, domain, &domainLength, &use)) {
      return std::string(sid);
    }
    if (domainLength == 0 || domain[0] == L'\0') return fromWide(name);
    return fromWide(domain) + "\\" + fromWide(name);
  }

  std::string currentUser() override {
    SystemError error = kSuccess;
    return sidText(ProcessUser(error).sid());
  }

 private:
  struct Volume {
    bool remote = false;
    bool persistentAcls = true;
  };

  // Asked once a volume: the tree's folders are mostly on one.
  const Volume& volumeOf(const std::wstring& volume) {
    const auto known = volumes_.find(volume);
    if (known != volumes_.end()) return known->second;
    Volume kind;
    kind.remote = GetDriveTypeW(volume.c_str()) == DRIVE_REMOTE;
    DWORD flags = 0;
    if (GetVolumeInformationW(volume.c_str(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0)) {
      kind.persistentAcls = (flags & FILE_PERSISTENT_ACLS) != 0;
    }
    return volumes_.emplace(volume, kind).first->second;
  }

  std::map<std::wstring, Volume> volumes_;
};

}  // namespace

std::unique_ptr<FolderSecurity> makeWin32FolderSecurity() {
  return std::make_unique<Win32FolderSecurity>();
}

}  // namespace tandrivo
