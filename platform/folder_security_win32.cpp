#include "platform/system_win32.h"
// After windows.h, which they need.
#include <sddl.h>
#include <winioctl.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/folder_security.h"
#include "platform/folder_volumes_win32.h"
#include "platform/registry_win32.h"
#include "platform/text.h"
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

// The start of a reparse point's data, as FSCTL_GET_REPARSE_POINT gives it
// (REPARSE_DATA_BUFFER, which only the driver kit's headers declare): the
// tag, then for a junction or a symbolic link where its names lie in the
// path buffer, and for a symbolic link its flags.
struct ReparseHead {
  DWORD tag;
  WORD dataLength;
  WORD reserved;
  WORD substituteOffset;
  WORD substituteLength;
  WORD printOffset;
  WORD printLength;
};
constexpr DWORD kRelativeLink = 1;  // SYMLINK_FLAG_RELATIVE

// A link's target as it names it ("\??\C:\x", "\??\UNC\s\share\x", or for a
// relative link "..\x") in the form users type; empty for one that names no
// drive or share (a volume's own name).
std::wstring targetPath(const std::wstring& name, bool relative) {
  if (relative) return name;
  std::wstring path = name.rfind(L"\\??\\", 0) == 0 ? name.substr(4) : name;
  if (path.rfind(L"UNC\\", 0) == 0) return L"\\" + path.substr(3);
  if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') return path;
  return {};
}

// What the reparse point open in `file` is and where it leads, into `read`.
void readLink(HANDLE file, FolderRead& read) {
  std::vector<BYTE> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD got = 0;
  if (!DeviceIoControl(file, FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                       static_cast<DWORD>(data.size()), &got, nullptr) ||
      got < sizeof(ReparseHead)) {
    read.link = FolderRead::Link::Unreadable;
    read.linkError = GetLastError();
    return;
  }
  ReparseHead head{};
  std::memcpy(&head, data.data(), sizeof head);
  read.tag = head.tag;
  const bool symbolic = head.tag == IO_REPARSE_TAG_SYMLINK;
  if (!symbolic && head.tag != IO_REPARSE_TAG_MOUNT_POINT) {
    read.link = FolderRead::Link::OtherKind;
    return;
  }
  DWORD flags = 0;
  std::size_t names = sizeof head;
  if (symbolic) {
    std::memcpy(&flags, data.data() + names, sizeof flags);
    names += sizeof flags;
  }
  const std::size_t from = names + head.substituteOffset;
  if (from + head.substituteLength > got) {
    read.link = FolderRead::Link::Unreadable;
    read.linkError = ERROR_INVALID_REPARSE_DATA;
    return;
  }
  std::wstring name(head.substituteLength / sizeof(wchar_t), L'\0');
  std::memcpy(name.data(), data.data() + from, name.size() * sizeof(wchar_t));
  const std::wstring target = targetPath(name, symbolic && (flags & kRelativeLink) != 0);
  if (target.empty()) {
    read.link = FolderRead::Link::Unreadable;
    read.linkError = ERROR_NOT_SUPPORTED;
    return;
  }
  read.link = symbolic ? FolderRead::Link::Symbolic : FolderRead::Link::Junction;
  read.target = fromWide(target);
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

// `read` as a failure with `error`.
void fail(FolderRead& read, DWORD error) {
  read.outcome = FolderRead::Outcome::Failed;
  read.error = error;
}

// The owner and access list that `ask` gives into `read`: Read with its
// descriptor, or Failed with the system's error. `ask` fills the buffer in
// one call, or says how large it must be.
template <typename Ask>
void readDescriptor(Ask ask, FolderRead& read) {
  std::vector<BYTE> raw(1024);
  DWORD needed = 0;
  DWORD error = ask(raw, needed);
  while (error != ERROR_SUCCESS) {
    if (error != ERROR_INSUFFICIENT_BUFFER || needed <= raw.size()) return fail(read, error);
    raw.resize(needed);
    error = ask(raw, needed);
  }
  PSID owner = nullptr;
  BOOL ownerDefaulted = FALSE;
  PACL dacl = nullptr;
  BOOL present = FALSE;
  BOOL daclDefaulted = FALSE;
  if (!GetSecurityDescriptorOwner(raw.data(), &owner, &ownerDefaulted) ||
      !GetSecurityDescriptorDacl(raw.data(), &present, &dacl, &daclDefaulted)) {
    return fail(read, GetLastError());
  }
  read.outcome = FolderRead::Outcome::Read;
  read.descriptor = descriptorOf(raw.data(), owner, present ? dacl : nullptr);
}

// The owner and access list of the object open in `file`, asked on the
// handle already open.
void readSecurity(HANDLE file, FolderRead& read) {
  readDescriptor(
      [file](std::vector<BYTE>& raw, DWORD& needed) {
        return GetKernelObjectSecurity(file, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                       raw.data(), static_cast<DWORD>(raw.size()), &needed)
                   ? DWORD{ERROR_SUCCESS}
                   : GetLastError();
      },
      read);
}

// Of a failure to find `path`: whether it is that nothing is there.
bool isMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The file or folder `wide` itself (a link there as it is, not followed),
// opened for `access`; null when it cannot be, with `read` saying why (left
// NotFound when nothing is there).
UniqueHandle openItself(const std::wstring& wide, DWORD access, FolderRead& read) {
  const HANDLE opened = CreateFileW(
      wide.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (opened != INVALID_HANDLE_VALUE) return UniqueHandle(opened);
  const DWORD error = GetLastError();
  if (!isMissing(error)) fail(read, error);
  return UniqueHandle();
}

class Win32FolderSecurity : public FolderSecurity {
 public:
  FolderRead readObject(std::string_view path) override {
    FolderRead read;
    const std::wstring wide = longForm(toWide(path));
    // By name, for the attributes of a link itself: Wine reports a Unix
    // symbolic link as a reparse point only here.
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = GetLastError();
      if (isMissing(error)) return read;
      read.outcome = FolderRead::Outcome::Failed;
      read.error = error;
      return read;
    }
    const UniqueHandle file = openItself(wide, READ_CONTROL | FILE_READ_ATTRIBUTES, read);
    if (!file) return read;
    readSecurity(file.get(), read);
    if (read.outcome != FolderRead::Outcome::Read) return read;
    read.directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) readLink(file.get(), read);
    // A file lies on the volume of the folder that holds it, which is read
    // too; only a folder or a link can lead onto another.
    if (read.directory || read.link != FolderRead::Link::None) {
      read.persistentAcls =
          volumes_.keepAccessLists(wide, file.get(), read.link == FolderRead::Link::None);
    }
    return read;
  }

  // Opened for reading its owner and access list alone: the fewest calls that
  // read them, as the listing already said what else there is to know.
  FolderRead readListedFile(std::string_view path) override {
    FolderRead read;
    const UniqueHandle file = openItself(longForm(toWide(path)), READ_CONTROL, read);
    if (file) readSecurity(file.get(), read);
    return read;
  }

  FolderListing listFolder(std::string_view path, std::size_t limit) override {
    FolderListing listing;
    const std::wstring pattern = longForm(toWide(inFolder(path, "*")));
    WIN32_FIND_DATAW entry{};
    const HANDLE first =
        FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                         FIND_FIRST_EX_LARGE_FETCH);
    if (first == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (isMissing(error)) return listing;
      listing.outcome = FolderListing::Outcome::Failed;
      listing.error = error;
      return listing;
    }
    const UniqueSearch search(first);
    listing.outcome = FolderListing::Outcome::Read;
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      if (listing.files.size() + listing.folders.size() >= limit) {
        listing.truncated = true;
        break;
      }
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        listing.folders.push_back(fromWide(name));
        continue;
      }
      listing.files.push_back(fromWide(name));
      listing.reparsePoints.push_back((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0);
    } while (FindNextFileW(search.get(), &entry) != 0);
    return listing;
  }

  FolderRead readMachineKey(std::string_view path) override {
    FolderRead read;
    HKEY opened = nullptr;
    const LONG status =
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, toWide(path).c_str(), 0, READ_CONTROL, &opened);
    if (status == ERROR_FILE_NOT_FOUND) return read;
    if (status != ERROR_SUCCESS) {
      fail(read, static_cast<DWORD>(status));
      return read;
    }
    const UniqueKey key(opened);
    // One call when the owner and list fit the buffer.
    readDescriptor(
        [&key](std::vector<BYTE>& raw, DWORD& needed) {
          needed = static_cast<DWORD>(raw.size());
          return static_cast<DWORD>(
              RegGetKeySecurity(key.get(), OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                raw.data(), &needed));
        },
        read);
    return read;
  }

  SystemError listMachineKeys(std::string_view path, std::vector<std::string>& names) override {
    names.clear();
    HKEY opened = nullptr;
    LONG status =
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, toWide(path).c_str(), 0, KEY_ENUMERATE_SUB_KEYS, &opened);
    if (status != ERROR_SUCCESS) return static_cast<SystemError>(status);
    const UniqueKey key(opened);
    return static_cast<SystemError>(subkeyNames(key.get(), names));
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
    return sidText(thisProcessUser(error).sid());
  }

 private:
  FolderVolumes volumes_;
};

}  // namespace

std::unique_ptr<FolderSecurity> makeWin32FolderSecurity() {
  return std::make_unique<Win32FolderSecurity>();
}

}  // namespace tandrivo
