#include <windows.h>

#include <string>
#include <vector>

#include "platform/text.h"
#include "platform/win32.h"

namespace tandrivo {
namespace {

class Win32Platform : public Platform {
 public:
  ~Win32Platform() override {
    if (key_ != nullptr) RegCloseKey(key_);
  }

  bool isWindowsNT() override {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    return GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
  }

  SystemError openUserEnvironment() override {
    return static_cast<SystemError>(
        RegOpenKeyExW(HKEY_CURRENT_USER, L"Environment", 0, KEY_ALL_ACCESS, &key_));
  }

  ValueRead readValue(std::string_view name) override {
    const std::wstring valueName = toWide(name);
    // Most values fit the first buffer; a longer one is read again at the size
    // the registry asks for, and again if it grew in the meantime.
    std::vector<unsigned char> data(4096);
    for (;;) {
      DWORD type = REG_NONE;
      DWORD size = static_cast<DWORD>(data.size());
      const LONG status =
          RegQueryValueExW(key_, valueName.c_str(), nullptr, &type, data.data(), &size);
      if (status == ERROR_MORE_DATA) {
        data.resize(size + 64);
        continue;
      }
      if (status == ERROR_FILE_NOT_FOUND) return ValueRead::notFound();
      if (status != ERROR_SUCCESS) return ValueRead::failed(static_cast<SystemError>(status));
      const auto valueType = static_cast<ValueType>(type);
      if (!isText(valueType)) return ValueRead::found(valueType, {});
      return ValueRead::found(valueType, toUtf8(textFromRegistryData(data.data(), size)));
    }
  }

  SystemError writeValue(std::string_view name, ValueType type, std::string_view text) override {
    const std::wstring valueName = toWide(name);
    const std::wstring data = toWide(text);
    const auto size = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    return static_cast<SystemError>(
        RegSetValueExW(key_, valueName.c_str(), 0, static_cast<DWORD>(type),
                       reinterpret_cast<const BYTE*>(data.c_str()), size));
  }

  SystemError flushUserHive() override {
    return static_cast<SystemError>(RegFlushKey(HKEY_CURRENT_USER));
  }

  std::string describeError(SystemError error) override {
    wchar_t* message = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string text = length > 0 ? fromWide(std::wstring_view(message, length)) : std::string();
    LocalFree(message);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '.')) {
      text.pop_back();
    }
    if (text.empty()) text = "system error " + std::to_string(error);
    return text;
  }

 private:
  HKEY key_ = nullptr;
};

}  // namespace

std::wstring toWide(std::string_view text) {
  const std::u16string units = toUtf16(text);
  return std::wstring(units.begin(), units.end());
}

std::string fromWide(std::wstring_view text) {
  return toUtf8(std::u16string(text.begin(), text.end()));
}

std::unique_ptr<Platform> makeWin32Platform() {
  return std::make_unique<Win32Platform>();
}

}  // namespace tandrivo
