#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/text.h"
#include "platform/win32.h"

namespace tandrivo {
namespace {

struct KeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
using UniqueKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

struct LocalFreer {
  void operator()(void* memory) const { LocalFree(memory); }
};
template <typename T>
using LocalMemory = std::unique_ptr<T, LocalFreer>;

// The name of the lock of the user running this process. Local\ is the logon
// session's own namespace, so no other user can create it first and block the
// program; the SID keeps two users of one session apart.
std::wstring runLockName(SystemError& error) {
  HANDLE rawToken = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &rawToken)) {
    error = GetLastError();
    return {};
  }
  const UniqueHandle token(rawToken);
  DWORD size = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  if (size == 0 || !GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size)) {
    error = GetLastError();
    return {};
  }
  const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
  wchar_t* rawSid = nullptr;
  if (!ConvertSidToStringSidW(user->User.Sid, &rawSid)) {
    error = GetLastError();
    return {};
  }
  const LocalMemory<wchar_t> sid(rawSid);
  return std::wstring(L"Local\\Tandrivo-") + sid.get();
}

class Win32Platform : public Platform {
 public:
  Win32Platform() = default;
  Win32Platform(const Win32Platform&) = delete;
  Win32Platform& operator=(const Win32Platform&) = delete;
  Win32Platform(Win32Platform&&) = default;
  Win32Platform& operator=(Win32Platform&&) = default;
  ~Win32Platform() override { unlockRuns(); }

  bool isWindowsNT() override {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    return GetVersionExA(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
  }

  LockResult lockRuns(std::uint32_t timeoutMs) override {
    SystemError error = kSuccess;
    const std::wstring name = runLockName(error);
    if (name.empty()) return {LockResult::Outcome::Failed, error};
    // The default security: only this user (and the system) may open it.
    UniqueHandle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
    if (!mutex) return {LockResult::Outcome::Failed, GetLastError()};
    switch (WaitForSingleObject(mutex.get(), timeoutMs)) {
      case WAIT_OBJECT_0:
      case WAIT_ABANDONED:  // its last owner died; what it left is read afresh
        lock_ = std::move(mutex);
        return {LockResult::Outcome::Held, kSuccess};
      case WAIT_TIMEOUT:
        return {LockResult::Outcome::Busy, kSuccess};
      default:
        return {LockResult::Outcome::Failed, GetLastError()};
    }
  }

  void unlockRuns() override {
    if (!lock_) return;
    ReleaseMutex(lock_.get());
    lock_.reset();
  }

  SystemError openUserEnvironment() override {
    // Only what a run does: read and set values. A key that grants reading
    // and writing, but not full control, must still do.
    HKEY key = nullptr;
    const LONG status =
        RegOpenKeyExW(HKEY_CURRENT_USER, L"Environment", 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key);
    if (status == ERROR_SUCCESS) key_.reset(key);
    return static_cast<SystemError>(status);
  }

  ValueRead readValue(std::string_view name) override {
    const std::wstring valueName = toWide(name);
    // Most values fit the first buffer; a longer one is read again at the size
    // the registry asks for, and again if it grew in the meantime.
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

  SystemError writeValue(std::string_view name, ValueType type, std::string_view text) override {
    const std::wstring valueName = toWide(name);
    const std::wstring data = toWide(text);
    const auto size = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    return static_cast<SystemError>(
        RegSetValueExW(key_.get(), valueName.c_str(), 0, static_cast<DWORD>(type),
                       reinterpret_cast<const BYTE*>(data.c_str()), size));
  }

  SystemError flushUserHive() override {
    return static_cast<SystemError>(RegFlushKey(HKEY_CURRENT_USER));
  }

  std::string describeError(SystemError error) override {
    wchar_t* raw = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&raw), 0, nullptr);
    const LocalMemory<wchar_t> message(raw);
    std::string text = length > 0 ? fromWide(std::wstring_view(raw, length)) : std::string();
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '.')) {
      text.pop_back();
    }
    if (text.empty()) text = "system error " + std::to_string(error);
    return text;
  }

 private:
  UniqueKey key_;
  UniqueHandle lock_;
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
