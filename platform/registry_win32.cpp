#include "platform/registry_win32.h"

#include <string>
#include <utility>

#include "platform/win32.h"

namespace tandrivo {

HKEY hiveOf(Scope scope) {
  return keysOf(scope).hive == Hive::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

ValueRead queryValue(HKEY key, std::string_view name) {
  const std::wstring valueName = toWide(name);
  // Most values fit the first buffer; a longer one is read again at the size
  // the registry asks for, and again if it grew in the meantime.
  std::string data(4096, '\0');
  for (;;) {
    DWORD type = REG_NONE;
    DWORD size = static_cast<DWORD>(data.size());
    const LONG status = RegQueryValueExW(key, valueName.c_str(), nullptr, &type,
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

}  // namespace tandrivo
