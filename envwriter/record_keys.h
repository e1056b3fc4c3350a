// Where records live: the key names of a scope's records and of one record,
// the number a record's key name stands for, the full names messages give,
// and which recorded roots name the same folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace tandrivo {

// The key that holds the records of `scope`, and one record's key, each as a
// path under the program's own key (programKeyName gives the full names).
[[nodiscard]] std::string recordsKey(Scope scope);
[[nodiscard]] std::string recordKey(Scope scope, std::uint64_t number);
// The highest number a record is given: key names keep ten digits.
inline constexpr std::uint64_t kMostRecordNumber = 9999999999;
// A record's own key name: the number in ten digits, with leading zeros.
[[nodiscard]] std::string recordName(std::uint64_t number);

// The number a record's key name stands for: ten digits, nothing else, 1 to
// kMostRecordNumber.
[[nodiscard]] std::optional<std::uint64_t> recordNumber(std::string_view keyName);

// The full name of the program's key at `path` in the scope of
// `environment`, for messages.
[[nodiscard]] std::string ownKeyName(const EnvironmentKey& environment, std::string_view path = {});

// Whether a recorded root names the same folder as `root` (see sameFolder: c:\ruk, C:\RUK,
// C:\ruk\ and C:/ruk/bin/.. all name C:\ruk).
[[nodiscard]] bool sameRoot(std::string_view recorded, std::string_view root);

}  // namespace tandrivo
