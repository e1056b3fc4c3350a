// The registry: a key handle that closes itself, the hive a scope lives in
// and reading one value whole, which the Win32 files share; the environment
// keys and the program's own keys (makeWin32Environments, platform/win32.h)
// are made in registry_win32.cpp.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/platform.h"
#include "platform/scope.h"

namespace tandrivo {

struct KeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};
using UniqueKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

[[nodiscard]] HKEY hiveOf(Scope scope);

// Value `name` of the open `key`, exactly as stored; NotFound when the key has
// no such value.
[[nodiscard]] ValueRead queryValue(HKEY key, std::string_view name);

// Adds the names of `key`'s subkeys to `names`: ERROR_SUCCESS, or the error
// that stopped the listing.
[[nodiscard]] LONG subkeyNames(HKEY key, std::vector<std::string>& names);

}  // namespace tandrivo
