/*
 * Turns record numbers into registry key names and back, so that a record's number can be read off
 * its key name alone.
 */
#include "envwriter/record_keys.h"

#include <algorithm>

#include "platform/folder_form.h"

namespace tandrivo {

std::string recordsKey(Scope scope) {
  return std::string(scope->records);
}

std::string recordName(std::uint64_t number) {
  const std::string digits = std::to_string(number);
  // 12 becomes eight zeros and then 12. The min keeps the subtraction from wrapping below zero
  // when a number has more than ten digits; such a number is written whole, a name recordNumber
  // refuses.
  return std::string(10 - std::min<std::size_t>(10, digits.size()), '0') + digits;
}

std::string recordKey(Scope scope, std::uint64_t number) {
  return recordsKey(scope) + "\\" + recordName(number);
}

std::optional<std::uint64_t> recordNumber(std::string_view keyName) {
  if (keyName.size() != 10) return std::nullopt;
  std::uint64_t number = 0;
  for (const char digit : keyName) {
    if (digit < '0' || digit > '9') return std::nullopt;
    number = number * 10 + static_cast<std::uint64_t>(digit - '0');
  }
  if (number == 0) return std::nullopt;
  return number;
}

bool sameRoot(std::string_view recorded, std::string_view root) {
  return sameFolder(recorded, root);
}

std::string ownKeyName(const EnvironmentKey& environment, std::string_view path) {
  return programKeyName(environment.scope(), path);
}

}  // namespace tandrivo
