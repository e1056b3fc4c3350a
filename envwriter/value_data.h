// Numbers, texts and lists of names as the data of registry values, for the
// program's own values: written exactly, and read back only when whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace tandrivo {

// `number` as `bytes` bytes, least significant first (REG_DWORD, REG_QWORD).
[[nodiscard]] std::string numberData(std::uint64_t number, std::size_t bytes);

// The number `value` holds, when it is of `type` and exactly `bytes` long.
[[nodiscard]] std::optional<std::uint64_t> numberOf(const NamedValue& value, ValueType type,
                                                    std::size_t bytes);

// The text of a REG_SZ value that holds just its text and one terminating zero or more.
[[nodiscard]] std::optional<std::string> textOf(const NamedValue& value);

// A REG_SZ value as the program writes one: `text` and its terminating zero.
[[nodiscard]] ValueRead storedString(std::string_view text);

// REG_MULTI_SZ data holding `names`.
[[nodiscard]] std::string multiString(const std::vector<std::string>& names);

// The strings of REG_MULTI_SZ data, or nothing when it is not whole.
[[nodiscard]] std::optional<std::vector<std::string>> stringsOf(const NamedValue& value);

// The number a text of decimal digits writes, without a leading zero (but
// "0"), when it is at most `most`.
[[nodiscard]] std::optional<std::uint64_t> decimalOf(std::string_view text, std::uint64_t most);

// A name and how many of it.
using Counted = std::pair<std::string, std::uint32_t>;
// Lines of a REG_MULTI_SZ, one a name: its count, a blank, the name ("3 C:\ruk").
[[nodiscard]] std::vector<std::string> countLines(const std::vector<Counted>& counts);
// The counts of such lines, or nothing unless each line has a count from 1 to
// 999999999 without a leading zero, a blank and a name, each name once.
[[nodiscard]] std::optional<std::vector<Counted>> countsOf(const std::vector<std::string>& lines);

}  // namespace tandrivo
