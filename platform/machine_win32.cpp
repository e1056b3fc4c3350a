#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>

#include "platform/machine.h"
#include "platform/win32.h"

namespace tandrivo {
namespace {

constexpr const wchar_t* kMachineEnvironment =
    L"SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

struct KeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
using UniqueKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

class Win32Machine : public MachineView {
 public:
  ValueRead readMachineValue(std::string_view name) override {
    if (!opened_) {
      opened_ = true;
      // Reading is all this program ever does there: no more is asked for,
      // so a user without rights to change the machine's key can open it.
      HKEY raw = nullptr;
      openStatus_ =
          RegOpenKeyExW(HKEY_LOCAL_MACHINE, kMachineEnvironment, 0, KEY_QUERY_VALUE, &raw);
      if (openStatus_ == ERROR_SUCCESS) key_.reset(raw);
    }
    if (openStatus_ == ERROR_FILE_NOT_FOUND) return ValueRead::notFound();
    if (openStatus_ != ERROR_SUCCESS)
      return ValueRead::failed(static_cast<SystemError>(openStatus_));
    const std::wstring valueName = toWide(name);
    std::string data(4096, '\0');
    for (;;) {
      DWORD type = REG_NONE;
      DWORD size = static_cast<DWORD>(data.size());
      const LONG status = RegQueryValueExW(key_.get(), valueName.c_str(), nullptr, &type,
                                           reinterpret_cast<BYTE*>(data.data()), &size);
      if (status == ERROR_MORE_DATA) {
        data.resize(size + 64);
        continue;
      }
      if (status == ERROR_FILE_NOT_FOUND) return ValueRead::notFound();
      if (status != ERROR_SUCCESS) return ValueRead::failed(static_cast<SystemError>(status));
      data.resize(size);
      return ValueRead::found(static_cast<ValueType>(type), std::move(data));
    }
  }

  bool fileExists(std::string_view path) override {
    std::wstring wide = toWide(path);
    // Past MAX_PATH a drive path is only found in its long form, which takes
    // backslashes only.
    if (wide.size() >= MAX_PATH && wide.size() > 2 && wide[1] == L':') {
      for (wchar_t& c : wide) c = c == L'/' ? L'\\' : c;
      wide = L"\\\\?\\" + wide;
    }
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }

  std::optional<std::string> variable(std::string_view name) override {
    const std::wstring wideName = toWide(name);
    std::wstring value(256, L'\0');
    for (;;) {
      SetLastError(ERROR_SUCCESS);
      const DWORD length =
          GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
      if (length == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();  // set, and empty
      }
      if (length < value.size()) {
        value.resize(length);
        return fromWide(value);
      }
      value.resize(length);  // the size it needs, its zero included
    }
  }

  bool isRemoteDrive(char letter) override {
    const wchar_t root[] = {static_cast<wchar_t>(letter), L':', L'\\', L'\0'};
    return GetDriveTypeW(root) == DRIVE_REMOTE;
  }

 private:
  UniqueKey key_;
  bool opened_ = false;
  LONG openStatus_ = ERROR_SUCCESS;
};

}  // namespace

std::unique_ptr<MachineView> makeWin32MachineView() {
  return std::make_unique<Win32Machine>();
}

}  // namespace tandrivo
