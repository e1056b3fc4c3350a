#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/registry_win32.h"
#include "platform/text.h"
#include "platform/win32.h"

namespace tandrivo {
namespace {

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// A mutex this thread owns: given back, then closed, when it goes.
struct MutexReleaser {
  void operator()(HANDLE mutex) const {
    ReleaseMutex(mutex);
    CloseHandle(mutex);
  }
};
using HeldMutex = std::unique_ptr<void, MutexReleaser>;

struct LocalFreer {
  void operator()(void* memory) const { LocalFree(memory); }
};
template <typename T>
using LocalMemory = std::unique_ptr<T, LocalFreer>;

// RegSetValueExW adds a terminating zero to string data that lacks one when
// a zero follows the data in memory. Copied into a buffer padded with
// non-zero bytes, the data is stored exactly as given.
LONG setExactly(HKEY key, const std::wstring& name, ValueType type, std::string_view data) {
  std::string padded(data);
  padded.append(4, '\xFF');
  return RegSetValueExW(key, name.c_str(), 0, static_cast<DWORD>(type),
                        reinterpret_cast<const BYTE*>(padded.data()),
                        static_cast<DWORD>(data.size()));
}

// The environment key of `scope`, under its hive, unless the platform was
// given another.
std::wstring environmentPath(const Win32Keys& keys, Scope scope) {
  return keys.environment.empty() ? toWide(keysOf(scope).environment) : keys.environment;
}

std::wstring ownKeyPath(const Win32Keys& keys, Scope scope, std::string_view path) {
  std::wstring full = keys.own.empty() ? toWide(keysOf(scope).program) : keys.own;
  if (!path.empty()) full.append(L"\\").append(toWide(path));
  return full;
}

// What the thread that broadcasts the change and the run that waits for it
// share, each holding a share of it. The run may stop waiting and go on while
// the thread still waits for a window: the thread's share keeps it then, and
// whichever ends last frees it.
struct Broadcast {
  UniqueHandle done{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  bool delivered = false;
  DWORD error = ERROR_SUCCESS;
};
using BroadcastShare = std::shared_ptr<Broadcast>;

DWORD WINAPI broadcastChange(void* parameter) {
  // The thread's share, handed over by the run that started it.
  const std::unique_ptr<BroadcastShare> share(static_cast<BroadcastShare*>(parameter));
  Broadcast* const broadcast = share->get();
  // user32 is loaded only for this: a run without --notify has no use for
  // the window system and starts faster without it.
  using SendMessageTimeoutFn = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM, UINT, UINT, PDWORD_PTR);
  const HMODULE user32 = LoadLibraryW(L"user32.dll");
  const FARPROC proc = user32 ? GetProcAddress(user32, "SendMessageTimeoutW") : nullptr;
  if (proc == nullptr) {
    broadcast->error = GetLastError();
  } else {
    const auto send = reinterpret_cast<SendMessageTimeoutFn>(reinterpret_cast<void (*)()>(proc));
    DWORD_PTR answer = 0;
    // Each window that is not hung gets a second; hung ones are skipped.
    if (send(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"),
             SMTO_ABORTIFHUNG, 1000, &answer) != 0) {
      broadcast->delivered = true;
    } else {
      broadcast->error = GetLastError();
    }
  }
  SetEvent(broadcast->done.get());
  return 0;
}

// Opens a key of the program's own, never creating it.
LONG openOwnKey(const Win32Keys& keys, Scope scope, std::string_view path, REGSAM access,
                UniqueKey& key) {
  HKEY raw = nullptr;
  const LONG status =
      RegOpenKeyExW(hiveOf(scope), ownKeyPath(keys, scope, path).c_str(), 0, access, &raw);
  if (status == ERROR_SUCCESS) key.reset(raw);
  return status;
}

// The token's user of this process; empty, with `error` set, when it cannot
// be had.
std::vector<unsigned char> tokenUser(SystemError& error) {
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
  return buffer;
}

// The lock of the user running this process. Local\ is the logon session's
// own namespace, so no other user can create it first and block the program;
// the SID keeps two users of one session apart.
UniqueHandle userRunLock(Scope scope, SystemError& error) {
  const std::vector<unsigned char> user = tokenUser(error);
  if (user.empty()) return nullptr;
  wchar_t* rawSid = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid,
                              &rawSid)) {
    error = GetLastError();
    return nullptr;
  }
  const LocalMemory<wchar_t> sid(rawSid);
  const std::wstring name = toWide(scope->lockName) + sid.get();
  // The default security: only this user (and the system) may open it.
  UniqueHandle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
  if (!mutex) error = GetLastError();
  return mutex;
}

bool ownedByAdministratorsOrSystem(HANDLE object, SystemError& error) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR raw = nullptr;
  const DWORD status = GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                       nullptr, nullptr, nullptr, &raw);
  const LocalMemory<void> descriptor(raw);
  if (status != ERROR_SUCCESS) {
    error = status;
    return false;
  }
  return owner != nullptr && (IsWellKnownSid(owner, WinBuiltinAdministratorsSid) != FALSE ||
                              IsWellKnownSid(owner, WinLocalSystemSid) != FALSE);
}

// The lock of machine runs, one for every session of the computer. A name in
// Global\ can be created first by any account that may create global objects
// (a service's, not only an administrator's), which would then hold every
// machine run off, or hold the lock itself: so the mutex is made owned by
// the Administrators group and open to Administrators and SYSTEM alone, and
// one that exists already is used only when its owner is one of them.
UniqueHandle machineRunLock(Scope scope, SystemError& error) {
  PSECURITY_DESCRIPTOR raw = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"O:BAD:P(A;;GA;;;BA)(A;;GA;;;SY)",
                                                            SDDL_REVISION_1, &raw, nullptr)) {
    error = GetLastError();
    return nullptr;
  }
  const LocalMemory<void> descriptor(raw);
  SECURITY_ATTRIBUTES attributes{sizeof attributes, raw, FALSE};
  UniqueHandle mutex(CreateMutexW(&attributes, FALSE, toWide(scope->lockName).c_str()));
  if (!mutex) {
    error = GetLastError();
    return nullptr;
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS &&
      !ownedByAdministratorsOrSystem(mutex.get(), error)) {
    if (error == kSuccess) error = ERROR_ACCESS_DENIED;  // made by another account first
    return nullptr;
  }
  return mutex;
}

// A held lock: given back when the guard goes.
class Win32LockGuard : public RunLockGuard {
 public:
  explicit Win32LockGuard(HANDLE mutex) : mutex_(mutex) {}

 private:
  HeldMutex mutex_;
};

// The environment key of one scope, opened, and the program's own keys of
// that scope beside it.
class Win32EnvironmentKey : public EnvironmentKey, public OwnKeys {
 public:
  Win32EnvironmentKey(const Win32Keys& keys, Scope scope, HKEY key)
      : keys_(keys), scope_(scope), key_(key) {}

  Scope scope() const override { return scope_; }
  OwnKeys& ownKeys() override { return *this; }

  ValueRead readValue(std::string_view name) override { return queryValue(key_.get(), name); }

  SystemError writeValue(std::string_view name, ValueType type, std::string_view text) override {
    const std::wstring valueName = toWide(name);
    const std::wstring data = toWide(text);
    const auto size = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    return static_cast<SystemError>(
        RegSetValueExW(key_.get(), valueName.c_str(), 0, static_cast<DWORD>(type),
                       reinterpret_cast<const BYTE*>(data.c_str()), size));
  }

  SystemError writeData(std::string_view name, ValueType type, std::string_view data) override {
    return static_cast<SystemError>(setExactly(key_.get(), toWide(name), type, data));
  }

  SystemError deleteValue(std::string_view name) override {
    return static_cast<SystemError>(RegDeleteValueW(key_.get(), toWide(name).c_str()));
  }

  SystemError flushHive() override { return static_cast<SystemError>(RegFlushKey(hiveOf(scope_))); }

  SystemError listKeys(std::string_view path, std::vector<std::string>& names) override {
    names.clear();
    UniqueKey key;
    LONG status = openOwnKey(keys_, scope_, path, KEY_ENUMERATE_SUB_KEYS, key);
    if (status != ERROR_SUCCESS) return static_cast<SystemError>(status);
    for (DWORD index = 0;; ++index) {
      wchar_t name[256];  // a key name's limit, with room for the zero
      DWORD length = 256;
      status = RegEnumKeyExW(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
      if (status == ERROR_NO_MORE_ITEMS) return kSuccess;
      if (status != ERROR_SUCCESS) return static_cast<SystemError>(status);
      names.push_back(fromWide(std::wstring_view(name, length)));
    }
  }

  SystemError readKey(std::string_view path, std::vector<NamedValue>& values) override {
    values.clear();
    UniqueKey key;
    LONG status = openOwnKey(keys_, scope_, path, KEY_QUERY_VALUE, key);
    if (status != ERROR_SUCCESS) return static_cast<SystemError>(status);
    DWORD longestName = 0;
    DWORD longestData = 0;
    status = RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, &longestName, &longestData, nullptr, nullptr);
    if (status != ERROR_SUCCESS) return static_cast<SystemError>(status);
    std::wstring name(longestName + 1, L'\0');
    std::string data(longestData, '\0');
    for (DWORD index = 0;;) {
      DWORD nameLength = static_cast<DWORD>(name.size());
      DWORD size = static_cast<DWORD>(data.size());
      DWORD type = REG_NONE;
      status = RegEnumValueW(key.get(), index, name.data(), &nameLength, nullptr, &type,
                             reinterpret_cast<BYTE*>(data.data()), &size);
      if (status == ERROR_NO_MORE_ITEMS) return kSuccess;
      if (status == ERROR_MORE_DATA) {  // it grew meanwhile: a bigger buffer, the same index
        name.resize(name.size() * 2 + 256);
        data.resize(data.size() * 2 + 4096);
        continue;
      }
      if (status != ERROR_SUCCESS) return static_cast<SystemError>(status);
      values.push_back({fromWide(std::wstring_view(name.data(), nameLength)),
                        static_cast<ValueType>(type), data.substr(0, size)});
      ++index;
    }
  }

  SystemError writeOwnValue(std::string_view path, const NamedValue& value) override {
    UniqueKey key;
    const LONG status = scope_->administered ? createMachineKeys(path, key)
                                             : createKey(ownKeyPath(keys_, scope_, path), key);
    if (status != ERROR_SUCCESS) return static_cast<SystemError>(status);
    return static_cast<SystemError>(
        setExactly(key.get(), toWide(value.name), value.type, value.data));
  }

  SystemError deleteOwnValue(std::string_view path, std::string_view name) override {
    UniqueKey key;
    const LONG status = openOwnKey(keys_, scope_, path, KEY_SET_VALUE, key);
    if (status != ERROR_SUCCESS) return static_cast<SystemError>(status);
    return static_cast<SystemError>(RegDeleteValueW(key.get(), toWide(name).c_str()));
  }

  SystemError deleteKey(std::string_view path) override {
    return static_cast<SystemError>(
        RegDeleteKeyW(hiveOf(scope_), ownKeyPath(keys_, scope_, path).c_str()));
  }

 private:
  LONG createKey(const std::wstring& path, UniqueKey& key, REGSAM extra = 0,
                 DWORD* disposition = nullptr) const {
    HKEY raw = nullptr;
    const LONG status = RegCreateKeyExW(hiveOf(scope_), path.c_str(), 0, nullptr, 0,
                                        KEY_SET_VALUE | extra, nullptr, &raw, disposition);
    if (status == ERROR_SUCCESS) key.reset(raw);
    return status;
  }

  // The machine's keys of the program are read by every machine run and
  // undo, which write what their records say into every user's environment:
  // each key made is given Administrators as its owner and a protected list
  // of its own, whatever it would inherit. (Wine ignores the security given
  // to RegCreateKeyExW, lets subkeys inherit nothing and resets the owner
  // when the list alone is set, so all three are set together, on each key,
  // at once.)
  LONG createMachineKeys(std::string_view path, UniqueKey& key) const {
    std::wstring level = ownKeyPath(keys_, scope_, {});
    std::string_view rest = path;
    for (;;) {
      DWORD disposition = 0;
      LONG status = createKey(level, key, WRITE_DAC | WRITE_OWNER, &disposition);
      if (status != ERROR_SUCCESS) return status;
      if (disposition == REG_CREATED_NEW_KEY && (status = protectKey(key.get())) != ERROR_SUCCESS) {
        return status;
      }
      if (rest.empty()) return ERROR_SUCCESS;
      const std::size_t slash = rest.find('\\');
      level.append(L"\\").append(toWide(rest.substr(0, slash)));
      rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
  }

  static LONG protectKey(HKEY key) {
    PSECURITY_DESCRIPTOR raw = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
            L"O:BAD:P(A;CI;KA;;;BA)(A;CI;KA;;;SY)(A;CI;KR;;;BU)", SDDL_REVISION_1, &raw, nullptr)) {
      return static_cast<LONG>(GetLastError());
    }
    const LocalMemory<void> descriptor(raw);
    return RegSetKeySecurity(key,
                             OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
                                 PROTECTED_DACL_SECURITY_INFORMATION,
                             raw);
  }

  Win32Keys keys_;
  Scope scope_;
  UniqueKey key_;
};

class Win32Platform : public SelfServedPlatform {
 public:
  explicit Win32Platform(Win32Keys keys) : keys_(std::move(keys)) {}

  MachineView& machine() override { return *machine_; }
  FolderSecurity& folders() override { return *folders_; }

  bool isWindowsNT() override {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    return GetVersionExA(&info) != FALSE && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
  }

  bool runsAsSystemAccount() override {
    SystemError error = kSuccess;
    const std::vector<unsigned char> user = tokenUser(error);
    return !user.empty() &&
           IsWellKnownSid(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid,
                          WinLocalSystemSid) != FALSE;
  }

  LockResult lockRuns(Scope scope, std::uint32_t timeoutMs) override {
    SystemError error = kSuccess;
    UniqueHandle mutex =
        scope->lockPerUser ? userRunLock(scope, error) : machineRunLock(scope, error);
    if (!mutex) return {LockResult::Outcome::Failed, error, nullptr};
    switch (WaitForSingleObject(mutex.get(), timeoutMs)) {
      case WAIT_OBJECT_0:
      case WAIT_ABANDONED:  // its last owner died; what it left is read afresh
        return {LockResult::Outcome::Held, kSuccess,
                std::make_unique<Win32LockGuard>(mutex.release())};
      case WAIT_TIMEOUT:
        return {LockResult::Outcome::Busy, kSuccess, nullptr};
      default:
        return {LockResult::Outcome::Failed, GetLastError(), nullptr};
    }
  }

  OpenedEnvironment openEnvironment(Scope scope, Access access) override {
    // Only what a run does: read and set values. A key that grants reading
    // and writing, but not full control, must still do; one that grants only
    // reading does for reading alone.
    HKEY key = nullptr;
    const REGSAM rights =
        access == Access::Read ? KEY_QUERY_VALUE : KEY_QUERY_VALUE | KEY_SET_VALUE;
    const LONG status =
        RegOpenKeyExW(hiveOf(scope), environmentPath(keys_, scope).c_str(), 0, rights, &key);
    if (status != ERROR_SUCCESS) return {nullptr, static_cast<SystemError>(status)};
    return {std::make_unique<Win32EnvironmentKey>(keys_, scope, key), kSuccess};
  }

  bool directoryExists(std::string_view path) override {
    std::wstring wide = toWide(path);
    // Past MAX_PATH a drive path is only found in its long form.
    if (wide.size() >= MAX_PATH && wide.size() > 2 && wide[1] == L':') wide = L"\\\\?\\" + wide;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  BroadcastResult broadcastEnvironmentChange(std::uint32_t boundMs) override {
    const auto broadcast = std::make_shared<Broadcast>();
    if (!broadcast->done) return {BroadcastResult::Outcome::Failed, GetLastError()};
    auto share = std::make_unique<BroadcastShare>(broadcast);
    const UniqueHandle thread(CreateThread(nullptr, 0, broadcastChange, share.get(), 0, nullptr));
    if (!thread) return {BroadcastResult::Outcome::Failed, GetLastError()};
    static_cast<void>(share.release());  // the thread's now
    if (WaitForSingleObject(broadcast->done.get(), boundMs) != WAIT_OBJECT_0) {
      return {BroadcastResult::Outcome::TimedOut, kSuccess};  // left to the thread
    }
    WaitForSingleObject(thread.get(), INFINITE);
    if (broadcast->delivered) return {BroadcastResult::Outcome::Delivered, kSuccess};
    if (broadcast->error == ERROR_TIMEOUT) return {BroadcastResult::Outcome::TimedOut, kSuccess};
    return {BroadcastResult::Outcome::Failed, broadcast->error};
  }

  std::string currentTime() override {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u UTC", now.wYear, now.wMonth,
                  now.wDay, now.wHour, now.wMinute, now.wSecond);
    return text;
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
  Win32Keys keys_;
  std::unique_ptr<MachineView> machine_ = makeWin32MachineView();
  std::unique_ptr<FolderSecurity> folders_ = makeWin32FolderSecurity();
};

}  // namespace

std::wstring toWide(std::string_view text) {
  const std::u16string units = toUtf16(text);
  return std::wstring(units.begin(), units.end());
}

std::string fromWide(std::wstring_view text) {
  return toUtf8(std::u16string(text.begin(), text.end()));
}

std::unique_ptr<Platform> makeWin32Platform(Win32Keys keys) {
  return std::make_unique<Win32Platform>(std::move(keys));
}

}  // namespace tandrivo
