/*
 * Holds the rules for comparing registry names and for describing value types. Ordering and
 * equality rest on one comparison, so a map keyed with `NameLess` treats two names as the same key
 * exactly when `sameName` does.
 */
#include "platform/platform.h"

#include "platform/letter_case.h"

namespace tandrivo {

bool NameLess::operator()(std::string_view a, std::string_view b) const {
  return compareIgnoringCase(a, b) < 0;
}

bool sameName(std::string_view a, std::string_view b) {
  return compareIgnoringCase(a, b) == 0;
}

bool isText(ValueType type) {
  // REG_MULTI_SZ does not count as text here.
  return type == ValueType::String || type == ValueType::ExpandString;
}

std::string typeName(ValueType type) {
  switch (type) {
    case ValueType::None:
      return "REG_NONE";
    case ValueType::String:
      return "REG_SZ";
    case ValueType::ExpandString:
      return "REG_EXPAND_SZ";
    case ValueType::Binary:
      return "REG_BINARY";
    case ValueType::Dword:
      return "REG_DWORD";
    case ValueType::DwordBigEndian:
      return "REG_DWORD_BIG_ENDIAN";
    case ValueType::Link:
      return "REG_LINK";
    case ValueType::MultiString:
      return "REG_MULTI_SZ";
    case ValueType::ResourceList:
      return "REG_RESOURCE_LIST";
    case ValueType::FullResourceDescriptor:
      return "REG_FULL_RESOURCE_DESCRIPTOR";
    case ValueType::ResourceRequirementsList:
      return "REG_RESOURCE_REQUIREMENTS_LIST";
    case ValueType::Qword:
      return "REG_QWORD";
  }
  // Reached for numbers without an enumerator, which a stored type may hold: 12 gives "12".
  return std::to_string(static_cast<std::uint32_t>(type));
}

}  // namespace tandrivo
