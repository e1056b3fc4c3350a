#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/machine.h"
#include "platform/registry_win32.h"
#include "platform/scope.h"
#include "platform/system_win32.h"
#include "platform/win32.h"

namespace tandrivo {
namespace {

// One environment key, opened for reading alone the first time a value of it
// is asked for: no more is ever done there, so a user without rights to
// change the key can open it.
class ReadOnlyEnvironment {
 public:
  explicit ReadOnlyEnvironment(Scope scope) : scope_(scope) {}

  ValueRead read(std::string_view name) {
    if (!opened_) {
      opened_ = true;
      HKEY raw = nullptr;
      openStatus_ = RegOpenKeyExW(hiveOf(scope_), toWide(scope_->environment).c_str(), 0,
                                  KEY_QUERY_VALUE, &raw);
      if (openStatus_ == ERROR_SUCCESS) key_.reset(raw);
    }
    if (openStatus_ == ERROR_FILE_NOT_FOUND) return ValueRead::notFound();
    if (openStatus_ != ERROR_SUCCESS)
      return ValueRead::failed(static_cast<SystemError>(openStatus_));
    return queryValue(key_.get(), name);
  }

 private:
  Scope scope_;
  UniqueKey key_;
  bool opened_ = false;
  LONG openStatus_ = ERROR_SUCCESS;
};

// The narrowest pattern that every name of `names` matches, so that a folder
// of many files gives only those that may be looked for: a single name
// itself, names of one extension "*.ext", else "*". What a pattern matches
// beyond them (a short name) is compared away.
std::wstring patternFor(const std::vector<std::wstring>& names) {
  if (names.size() == 1 && names[0].find_first_of(L"*?") == std::wstring::npos) return names[0];
  const std::size_t dot = names[0].rfind(L'.');
  if (dot == std::wstring::npos) return L"*";
  const std::wstring extension = names[0].substr(dot);
  if (extension.find_first_of(L"*?") != std::wstring::npos) return L"*";
  for (const std::wstring& name : names) {
    const std::size_t at = name.rfind(L'.');
    if (at == std::wstring::npos ||
        CompareStringOrdinal(name.c_str() + at, -1, extension.c_str(), -1, TRUE) != CSTR_EQUAL) {
      return L"*";
    }
  }
  return L"*" + extension;
}

class Win32Machine : public MachineView {
 public:
  ValueRead readMachineValue(std::string_view name) override { return machine_.read(name); }
  ValueRead readUserValue(std::string_view name) override { return user_.read(name); }

  std::vector<std::string> filesIn(std::string_view folder,
                                   const std::vector<std::string>& names) override {
    if (names.empty()) return {};
    std::vector<std::wstring> wanted;
    wanted.reserve(names.size());
    for (const std::string& name : names) wanted.push_back(toWide(name));
    std::wstring pattern = toWide(folder);
    if (pattern.empty() || (pattern.back() != L'\\' && pattern.back() != L'/')) pattern += L'\\';
    pattern = longForm(pattern + patternFor(wanted));
    std::vector<bool> held(names.size(), false);
    WIN32_FIND_DATAW entry{};
    const HANDLE first =
        FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                         FIND_FIRST_EX_LARGE_FETCH);
    if (first == INVALID_HANDLE_VALUE) return {};
    const UniqueSearch search(first);
    do {
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
      for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (CompareStringOrdinal(entry.cFileName, -1, wanted[i].c_str(), -1, TRUE) == CSTR_EQUAL) {
          held[i] = true;
        }
      }
    } while (FindNextFileW(search.get(), &entry) != 0);
    std::vector<std::string> found;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (held[i]) found.push_back(names[i]);
    }
    return found;
  }

  std::optional<std::string> variable(std::string_view name) override {
    return environmentVariable(name);
  }

  Drive drive(char letter) override {
    const UINT type = typeOf(letter);
    Drive drive;
    drive.remote = type == DRIVE_REMOTE;
    drive.removable = type == DRIVE_REMOVABLE;
    // A subst letter is a link to "\??\C:\folder" (or "\??\UNC\...") in
    // this session's own device names; a volume's or a network drive's is a
    // device.
    const wchar_t name[] = {static_cast<wchar_t>(letter), L':', L'\0'};
    std::wstring device(MAX_PATH, L'\0');
    const DWORD length = QueryDosDeviceW(name, device.data(), static_cast<DWORD>(device.size()));
    if (length != 0 && device.rfind(L"\\??\\", 0) == 0) {
      device.resize(wcslen(device.c_str()));
      std::wstring folder = device.substr(4);
      if (folder.rfind(L"UNC\\", 0) == 0) folder = L"\\" + folder.substr(3);
      drive.substituteFor = fromWide(folder);
    }
    return drive;
  }

  bool remoteDrive(char letter) override { return typeOf(letter) == DRIVE_REMOTE; }

  std::string fullPath(std::string_view path) override {
    const std::wstring wide = toWide(path);
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
      const DWORD length =
          GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
      if (length == 0) return std::string(path);
      if (length < full.size()) {
        full.resize(length);
        return fromWide(full);
      }
      full.resize(length + 1);
    }
  }

 private:
  // What kind of drive the letter is, asked of Windows once a run: the tree
  // check, the walk and the warnings each ask it of the drives they meet. The
  // drive Windows runs from is a fixed one.
  UINT typeOf(char letter) {
    const auto known = types_.find(letter);
    if (known != types_.end()) return known->second;
    const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
    return types_[letter] = GetDriveTypeW(root);
  }

  std::map<char, UINT> types_{{systemDriveLetter(), DRIVE_FIXED}};
  ReadOnlyEnvironment machine_{Scope::Machine};
  ReadOnlyEnvironment user_{Scope::User};
};

}  // namespace

std::unique_ptr<MachineView> makeWin32MachineView() {
  return std::make_unique<Win32Machine>();
}

}  // namespace tandrivo
