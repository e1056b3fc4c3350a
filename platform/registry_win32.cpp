#include "platform/registry_win32.h"

// After windows.h, which it needs.
#include <sddl.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/system_win32.h"
#include "platform/win32.h"

namespace tandrivo {
namespace {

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
  return keys.environment.empty() ? toWide(scope->environment) : keys.environment;
}

std::wstring ownKeyPath(const Win32Keys& keys, Scope scope, std::string_view path) {
  std::wstring full = keys.own.empty() ? toWide(scope->program) : keys.own;
  if (!path.empty()) full.append(L"\\").append(toWide(path));
  return full;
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

// One of the program's own keys, opened once to set its values.
class Win32OwnKey : public OwnKey {
 public:
  explicit Win32OwnKey(UniqueKey key) : key_(std::move(key)) {}

  SystemError writeValue(const NamedValue& value) override {
    return static_cast<SystemError>(
        setExactly(key_.get(), toWide(value.name), value.type, value.data));
  }

  SystemError deleteValue(std::string_view name) override {
    return static_cast<SystemError>(RegDeleteValueW(key_.get(), toWide(name).c_str()));
  }

 private:
  UniqueKey key_;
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
    return static_cast<SystemError>(subkeyNames(key.get(), names));
  }

  SystemError readKey(std::string_view path, std::vector<NamedValue>& values) override {
    bool hasSubkeys = false;
    return readLeafKey(path, values, hasSubkeys);
  }

  SystemError readLeafKey(std::string_view path, std::vector<NamedValue>& values,
                          bool& hasSubkeys) override {
    values.clear();
    hasSubkeys = false;
    UniqueKey key;
    LONG status = openOwnKey(keys_, scope_, path, KEY_QUERY_VALUE, key);
    if (status != ERROR_SUCCESS) return static_cast<SystemError>(status);
    DWORD subkeys = 0;
    DWORD longestName = 0;
    DWORD longestData = 0;
    status = RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                              nullptr, &longestName, &longestData, nullptr, nullptr);
    if (status != ERROR_SUCCESS) return static_cast<SystemError>(status);
    hasSubkeys = subkeys != 0;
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

  std::unique_ptr<OwnKey> openToWrite(std::string_view path, SystemError& error) override {
    UniqueKey key;
    const LONG status = scope_->administered ? createMachineKeys(path, key)
                                             : createKey(ownKeyPath(keys_, scope_, path), key);
    error = static_cast<SystemError>(status);
    if (status != ERROR_SUCCESS) return nullptr;
    return std::make_unique<Win32OwnKey>(std::move(key));
  }

  SystemError writeOwnValue(std::string_view path, const NamedValue& value) override {
    SystemError error = kSuccess;
    const std::unique_ptr<OwnKey> key = openToWrite(path, error);
    return key ? key->writeValue(value) : error;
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
    // A key already there was made (or judged) before: opened, which never
    // makes one, it needs no level above it opened again.
    if (!path.empty() && openOwnKey(keys_, scope_, path, KEY_SET_VALUE | WRITE_DAC | WRITE_OWNER,
                                    key) == ERROR_SUCCESS) {
      return ERROR_SUCCESS;
    }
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

class Win32Environments : public Environments {
 public:
  explicit Win32Environments(Win32Keys keys) : keys_(std::move(keys)) {}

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

 private:
  Win32Keys keys_;
};

}  // namespace

HKEY hiveOf(Scope scope) {
  return scope->hive == Hive::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

LONG subkeyNames(HKEY key, std::vector<std::string>& names) {
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];  // a key name's limit, with room for the zero
    DWORD length = 256;
    const LONG status =
        RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (status != ERROR_SUCCESS) return status;
    names.push_back(fromWide(std::wstring_view(name, length)));
  }
}

ValueRead queryValue(HKEY key, std::string_view name) {
  const std::wstring valueName = toWide(name);
  // The first buffer holds the longest value a variable can have (32,767
  // characters and the zero), so that a long PATH is read in one call: Wine
  // answers a buffer too small with the whole value read twice. It is not
  // cleared, as only what the registry writes into it is kept. A longer value
  // is read again at the size the registry asks for, and again if it grew in
  // the meantime.
  constexpr DWORD kFirstRead = 32768 * sizeof(wchar_t);
  const std::unique_ptr<BYTE[]> first(new BYTE[kFirstRead]);
  std::string data;
  for (;;) {
    DWORD type = REG_NONE;
    BYTE* const buffer = data.empty() ? first.get() : reinterpret_cast<BYTE*>(data.data());
    DWORD size = data.empty() ? kFirstRead : static_cast<DWORD>(data.size());
    const LONG status = RegQueryValueExW(key, valueName.c_str(), nullptr, &type, buffer, &size);
    if (status == ERROR_MORE_DATA) {
      data.assign(size + 64, '\0');
      continue;
    }
    if (status == ERROR_FILE_NOT_FOUND) return ValueRead::notFound();
    if (status != ERROR_SUCCESS) return ValueRead::failed(static_cast<SystemError>(status));
    if (data.empty()) {
      data.assign(reinterpret_cast<const char*>(buffer), size);
    } else {
      data.resize(size);
    }
    return ValueRead::found(static_cast<ValueType>(type), std::move(data));
  }
}

std::unique_ptr<Environments> makeWin32Environments(Win32Keys keys) {
  return std::make_unique<Win32Environments>(std::move(keys));
}

}  // namespace tandrivo
