// regtool: plants and dumps values under HKEY_CURRENT_USER for the end-to-end
// tests, byte for byte, through the wide registry API.
//
//   regtool [key SUBKEY] [machine] [machinekey SUBKEY] [clear] [set NAMEHEX TYPE DATAHEX]
//           [setfile NAMEHEX TYPE FILE] [del NAMEHEX] [dump] [time] [lock] [readwrite] [unlock]
//           [sddl] [setsddl SDDL] [security] [setsecurity SDDL] [subkeys] [purge] ...
//
// Operations run in order on HKCU\Environment, or on the SUBKEY named by the
// last "key", or, after "machine", on the machine's environment key
// (HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment), or on the SUBKEY of
// HKEY_LOCAL_MACHINE named by the last "machinekey". Names and data are hex of
// their UTF-16LE bytes, so that any name, type and content (no terminating zero, odd sizes) can be
// planted; "setfile" takes the data from a file, for values too long for a command line. "dump"
// prints one line a value: NAMEHEX TYPE DATAHEX. "time" prints the key's last-write time, in 100 ns
// units. "lock" denies all access to the key, "readwrite" grants everyone reading and writing it
// but not full control, "unlock" allows everything again. "subkeys" prints the names of the key's
// subkeys, one a line, without creating the key; "purge" deletes the key with everything under it.
// "sddl" prints the key's access list in the SDDL form, and "setsddl" sets it from one, so that a
// test can put back the list it changed; "security" and "setsecurity" do the same with the owner.
#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "test_win32.h"

namespace {

std::vector<BYTE> fromHex(const wchar_t* hex) {
  std::vector<BYTE> bytes;
  for (std::size_t i = 0; hex[i] != 0 && hex[i + 1] != 0; i += 2) {
    const wchar_t pair[3] = {hex[i], hex[i + 1], 0};
    bytes.push_back(static_cast<BYTE>(std::wcstoul(pair, nullptr, 16)));
  }
  return bytes;
}

std::vector<BYTE> readFile(const wchar_t* path) {
  std::vector<BYTE> data;
  if (FILE* file = _wfopen(path, L"rb")) {
    BYTE chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) {
      data.insert(data.end(), chunk, chunk + n);
    }
    std::fclose(file);
  } else {
    std::fprintf(stderr, "regtool: cannot read %ls\n", path);
    std::exit(2);
  }
  return data;
}

void printHex(const BYTE* bytes, DWORD size) {
  if (size == 0) std::printf("-");
  for (DWORD i = 0; i < size; ++i) std::printf("%02x", bytes[i]);
}

int fail(const char* what, LONG status) {
  std::fprintf(stderr, "regtool: %s failed with error %ld\n", what, status);
  return 2;
}

// The key that value operations act on, opened (or created) when first needed.
class CurrentKey {
 public:
  ~CurrentKey() { close(); }
  void select(std::wstring path, HKEY root = HKEY_CURRENT_USER) {
    close();
    path_ = std::move(path);
    root_ = root;
  }
  const std::wstring& path() const { return path_; }
  HKEY root() const { return root_; }
  HKEY get() {
    if (key_ == nullptr) {
      const LONG status = RegCreateKeyExW(root_, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                          nullptr, &key_, nullptr);
      if (status != ERROR_SUCCESS) {
        fail("RegCreateKeyExW", status);
        std::exit(2);
      }
    }
    return key_;
  }

 private:
  void close() {
    if (key_ != nullptr) RegCloseKey(key_);
    key_ = nullptr;
  }
  std::wstring path_ = L"Environment";
  HKEY root_ = HKEY_CURRENT_USER;
  HKEY key_ = nullptr;
};

int dump(HKEY key) {
  std::vector<wchar_t> name(16384);
  std::vector<BYTE> data(1 << 20);
  for (DWORD index = 0;; ++index) {
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD size = static_cast<DWORD>(data.size());
    DWORD type = 0;
    const LONG status =
        RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &type, data.data(), &size);
    if (status == ERROR_NO_MORE_ITEMS) return 0;
    if (status != ERROR_SUCCESS) return fail("RegEnumValueW", status);
    printHex(reinterpret_cast<const BYTE*>(name.data()), nameLength * 2);
    std::printf(" %lu ", type);
    printHex(data.data(), size);
    std::printf("\n");
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  CurrentKey key;
  for (int i = 1; i < argc; ++i) {
    const std::wstring op = argv[i];
    const auto needs = [&](int count) { return i + count < argc; };
    if (op == L"key" && needs(1)) {
      key.select(argv[++i]);
    } else if (op == L"machinekey" && needs(1)) {
      key.select(argv[++i], HKEY_LOCAL_MACHINE);
    } else if (op == L"machine") {
      key.select(L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment",
                 HKEY_LOCAL_MACHINE);
    } else if (op == L"clear") {
      for (;;) {
        wchar_t name[16384];
        DWORD length = 16384;
        if (RegEnumValueW(key.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
          break;
        }
        if (const LONG status = RegDeleteValueW(key.get(), name))
          return fail("RegDeleteValueW", status);
      }
    } else if ((op == L"set" || op == L"setfile") && needs(3)) {
      std::vector<BYTE> name = fromHex(argv[i + 1]);
      name.push_back(0), name.push_back(0);
      const DWORD type = std::wcstoul(argv[i + 2], nullptr, 10);
      std::vector<BYTE> data = op == L"set" ? fromHex(argv[i + 3]) : readFile(argv[i + 3]);
      i += 3;
      // The registry adds a terminating zero that the size leaves out when one
      // follows the data in memory; a character that is not zero keeps the
      // data exactly as given.
      const auto size = static_cast<DWORD>(data.size());
      data.insert(data.end(), {0xFF, 0xFF});
      const LONG status = RegSetValueExW(key.get(), reinterpret_cast<const wchar_t*>(name.data()),
                                         0, type, data.data(), size);
      if (status != ERROR_SUCCESS) return fail("RegSetValueExW", status);
    } else if (op == L"del" && needs(1)) {
      std::vector<BYTE> name = fromHex(argv[++i]);
      name.push_back(0), name.push_back(0);
      RegDeleteValueW(key.get(), reinterpret_cast<const wchar_t*>(name.data()));
    } else if (op == L"time") {
      FILETIME written{};
      if (const LONG status =
              RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, &written)) {
        return fail("RegQueryInfoKeyW", status);
      }
      std::printf("%lu %lu\n", written.dwHighDateTime, written.dwLowDateTime);
    } else if (op == L"subkeys") {
      HKEY parent = nullptr;
      if (RegOpenKeyExW(key.root(), key.path().c_str(), 0, KEY_ENUMERATE_SUB_KEYS, &parent) !=
          ERROR_SUCCESS) {
        continue;  // no key, no subkeys
      }
      wchar_t name[256];
      for (DWORD index = 0;; ++index) {
        DWORD length = 256;
        if (RegEnumKeyExW(parent, index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
          break;
        }
        std::printf("%ls\n", name);
      }
      RegCloseKey(parent);
    } else if (op == L"purge") {
      key.select(key.path(), key.root());  // closes it
      const LONG status = RegDeleteTreeW(key.root(), key.path().c_str());
      if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
        return fail("RegDeleteTreeW", status);
      }
      const LONG gone = RegDeleteKeyW(key.root(), key.path().c_str());
      if (gone != ERROR_SUCCESS && gone != ERROR_FILE_NOT_FOUND) return fail("RegDeleteKeyW", gone);
    } else if (op == L"sddl" || op == L"security") {
      const SECURITY_INFORMATION parts =
          op == L"sddl" ? DACL_SECURITY_INFORMATION
                        : DACL_SECURITY_INFORMATION | OWNER_SECURITY_INFORMATION;
      HKEY raw = nullptr;
      if (const LONG status =
              RegOpenKeyExW(key.root(), key.path().c_str(), 0, READ_CONTROL, &raw)) {
        return fail("RegOpenKeyExW", status);
      }
      DWORD size = 0;
      RegGetKeySecurity(raw, parts, nullptr, &size);
      std::vector<BYTE> descriptor(size);
      LONG status = RegGetKeySecurity(raw, parts, descriptor.data(), &size);
      RegCloseKey(raw);
      if (status != ERROR_SUCCESS) return fail("RegGetKeySecurity", status);
      wchar_t* text = nullptr;
      if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor.data(), SDDL_REVISION_1,
                                                                parts, &text, nullptr)) {
        return fail("ConvertSecurityDescriptorToStringSecurityDescriptorW",
                    static_cast<LONG>(GetLastError()));
      }
      std::printf("%ls\n", text);
      LocalFree(text);
    } else if ((op == L"setsddl" || op == L"setsecurity") && needs(1)) {
      // setsecurity sets the owner, the list and whether it is protected
      // together, which Wine needs to keep the owner.
      const SECURITY_INFORMATION parts = op == L"setsddl" ? DACL_SECURITY_INFORMATION
                                                          : DACL_SECURITY_INFORMATION |
                                                                OWNER_SECURITY_INFORMATION |
                                                                PROTECTED_DACL_SECURITY_INFORMATION;
      PSECURITY_DESCRIPTOR descriptor = nullptr;
      if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(argv[++i], SDDL_REVISION_1,
                                                                &descriptor, nullptr)) {
        return fail("ConvertStringSecurityDescriptorToSecurityDescriptorW",
                    static_cast<LONG>(GetLastError()));
      }
      HKEY raw = nullptr;
      LONG status = RegOpenKeyExW(key.root(), key.path().c_str(), 0, WRITE_DAC | WRITE_OWNER, &raw);
      if (status == ERROR_SUCCESS) {
        status = RegSetKeySecurity(raw, parts, descriptor);
        RegCloseKey(raw);
      }
      LocalFree(descriptor);
      if (status != ERROR_SUCCESS) return fail("RegSetKeySecurity", status);
    } else if (op == L"dump") {
      // Opened for reading alone: a key whose list denies setting values
      // can still be dumped; one that does not exist is made, as before.
      HKEY raw = nullptr;
      if (RegOpenKeyExW(key.root(), key.path().c_str(), 0, KEY_QUERY_VALUE, &raw) !=
          ERROR_SUCCESS) {
        if (const int status = dump(key.get())) return status;
        continue;
      }
      const int status = dump(raw);
      RegCloseKey(raw);
      if (status != 0) return status;
    } else if (op == L"lock" || op == L"readwrite" || op == L"unlock") {
      const DWORD rights = op == L"lock"        ? 0
                           : op == L"readwrite" ? KEY_READ | KEY_WRITE
                                                : test_win32::kAnyone;
      if (const LONG status = test_win32::setKeyAccess(key.path(), rights, key.root())) {
        return fail("RegSetKeySecurity", status);
      }
    } else {
      std::fprintf(stderr, "regtool: bad operation at argument %d\n", i);
      return 2;
    }
  }
  RegFlushKey(HKEY_CURRENT_USER);
  RegFlushKey(HKEY_LOCAL_MACHINE);
  return 0;
}
