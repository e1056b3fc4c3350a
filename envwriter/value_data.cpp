/*
 * Converts numbers, strings and lists of strings to the bytes a registry value stores, and back. A
 * reader checks type, length and form before it answers, and gives nothing rather than a partial
 * result. Counts take two layers: countLines makes the strings that multiString can pack, and
 * countsOf parses the strings that stringsOf unpacks.
 */
#include "envwriter/value_data.h"

#include "platform/text.h"

namespace tandrivo {

std::string numberData(std::uint64_t number, std::size_t bytes) {
  std::string data;
  // Shifting makes the byte order independent of the machine: 258 in 4 bytes gives 02 01 00 00.
  // Bits above the given width are dropped, and a width over 8 would shift too far.
  for (std::size_t i = 0; i < bytes; ++i) data += static_cast<char>((number >> (8 * i)) & 0xFF);
  return data;
}

std::optional<std::uint64_t> numberOf(const NamedValue& value, ValueType type, std::size_t bytes) {
  if (value.type != type || value.data.size() != bytes) return std::nullopt;
  std::uint64_t number = 0;
  // Goes from the last byte down, since the highest is stored last: 02 01 00 00 builds 0, 0, 1,
  // 258. The unsigned cast keeps bytes from 0x80 up from being sign-extended.
  for (std::size_t i = bytes; i-- > 0;) {
    number = (number << 8) | static_cast<unsigned char>(value.data[i]);
  }
  return number;
}

std::optional<std::string> textOf(const NamedValue& value) {
  if (value.type != ValueType::String) return std::nullopt;
  const StoredText stored = readStoredText(value.data);
  if (stored.dataPastText || stored.oddSize || stored.endingZeros == 0) return std::nullopt;
  return stored.text;
}

ValueRead storedString(std::string_view text) {
  return ValueRead::found(ValueType::String, storedData(text));
}

std::string multiString(const std::vector<std::string>& names) {
  std::string data;
  for (const std::string& name : names) data += storedData(name);
  // An empty list is these two bytes alone. No name may be empty, as its terminator would read as
  // the list's end.
  return data + std::string(2, '\0');
}

// The strings of REG_MULTI_SZ data, or nothing when it is not whole.
std::optional<std::vector<std::string>> stringsOf(const NamedValue& value) {
  if (value.type != ValueType::MultiString || value.data.size() % 2 != 0) return std::nullopt;
  std::vector<std::string> strings;
  std::size_t start = 0;
  // Steps by whole two-byte units, so the zero half of a character such as 41 00 does not end a
  // string.
  for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
    if (value.data[i] != '\0' || value.data[i + 1] != '\0') continue;
    if (i == start) {  // the empty string that ends the list
      if (i + 2 != value.data.size()) return std::nullopt;
      return strings;
    }
    strings.push_back(readStoredText(value.data.substr(start, i + 2 - start)).text);
    start = i + 2;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> decimalOf(std::string_view text, std::uint64_t most) {
  if (text.empty() || text.size() > 20 || (text[0] == '0' && text.size() > 1)) return std::nullopt;
  std::uint64_t number = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9') return std::nullopt;
    const auto value = static_cast<std::uint64_t>(digit - '0');
    // Tested before multiplying, so the number can neither pass the limit nor overflow: with a
    // limit of 255, after 25 a 5 passes (250 / 10 = 25) and a 6 fails (249 / 10 = 24).
    if (value > most || number > (most - value) / 10) return std::nullopt;
    number = number * 10 + value;
  }
  return number;
}

std::vector<std::string> countLines(const std::vector<Counted>& counts) {
  std::vector<std::string> lines;
  lines.reserve(counts.size());
  for (const auto& [name, count] : counts) lines.push_back(std::to_string(count) + " " + name);
  return lines;
}

std::optional<std::vector<Counted>> countsOf(const std::vector<std::string>& lines) {
  std::vector<Counted> counts;
  for (const std::string& line : lines) {
    // Splits at the first blank only, so a name may hold blanks itself.
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos || blank + 1 == line.size()) return std::nullopt;
    const std::optional<std::uint64_t> count =
        decimalOf(std::string_view(line).substr(0, blank), 999999999);
    if (!count || *count == 0) return std::nullopt;
    std::string name = line.substr(blank + 1);
    for (const Counted& counted : counts) {
      if (counted.first == name) return std::nullopt;
    }
    counts.emplace_back(std::move(name), static_cast<std::uint32_t>(*count));
  }
  return counts;
}

}  // namespace tandrivo
