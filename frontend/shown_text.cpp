#include "frontend/shown_text.h"

#include <cstddef>
#include <cstdint>

namespace tandrivo {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The control character that starts at `at`: how many bytes it takes and
// its code point, or 0 bytes when none starts there.
struct Control {
  std::size_t length = 0;
  std::uint32_t codePoint = 0;
};

Control controlAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) -> std::uint32_t {
    return at + i < text.size() ? static_cast<unsigned char>(text[at + i]) : 0u;
  };
  const std::uint32_t first = byte(0);
  if ((first < 0x20 && first != '\t') || first == 0x7F) return {1, first};
  // U+0080-U+009F: C2 80 to C2 9F.
  if (first == 0xC2 && byte(1) >= 0x80 && byte(1) <= 0x9F) return {2, byte(1)};
  // U+202A-U+202E: E2 80 AA to E2 80 AE; U+2066-U+2069: E2 81 A6 to E2 81 A9.
  if (first == 0xE2 && byte(1) == 0x80 && byte(2) >= 0xAA && byte(2) <= 0xAE) {
    return {3, 0x2000u + byte(2) - 0x80u};
  }
  if (first == 0xE2 && byte(1) == 0x81 && byte(2) >= 0xA6 && byte(2) <= 0xA9) {
    return {3, 0x2040u + byte(2) - 0x80u};
  }
  return {};
}

std::string hex(std::uint32_t value, int digits) {
  std::string text(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) {
    text[static_cast<std::size_t>(i)] = kHexDigits[value & 0xF];
  }
  return text;
}

}  // namespace

std::string shown(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Control control = controlAt(text, at);
    if (control.length == 0) {
      result += text[at++];
      continue;
    }
    result += control.codePoint > 0xFF ? "\\u" + hex(control.codePoint, 4)
                                       : "\\x" + hex(control.codePoint, 2);
    at += control.length;
  }
  return result;
}

bool holdsControl(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (controlAt(text, at).length != 0) return true;
  }
  return false;
}

}  // namespace tandrivo
