#include "platform/text.h"

#include "platform/letter_case.h"

namespace tandrivo {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

void appendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Decodes one code point at `pos` and advances past it. Surrogate code points
// are accepted, so that WTF-8 round-trips; anything else malformed yields
// U+FFFD for one byte.
char32_t decodeUtf8(std::string_view in, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(in[i]); };
  const unsigned char lead = byte(pos);
  std::size_t length = 0;
  char32_t code = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    ++pos;
    return kReplacement;
  }
  if (pos + length > in.size()) {
    ++pos;
    return kReplacement;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) {
      ++pos;
      return kReplacement;
    }
    code = (code << 6) | (byte(pos + i) & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF) {
    ++pos;
    return kReplacement;
  }
  pos += length;
  return code;
}

}  // namespace

std::string toUtf8(std::u16string_view wide) {
  std::string out;
  out.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t unit = wide[i];
    if (isHighSurrogate(unit) && i + 1 < wide.size() && isLowSurrogate(wide[i + 1])) {
      unit = 0x10000 + ((unit - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      ++i;
    }
    appendUtf8(out, unit);
  }
  return out;
}

std::u16string toUtf16(std::string_view narrow) {
  std::u16string out;
  out.reserve(narrow.size());
  for (std::size_t pos = 0; pos < narrow.size();) {
    const char32_t code = decodeUtf8(narrow, pos);
    if (code >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
  }
  return out;
}

std::size_t utf16Length(std::string_view narrow) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < narrow.size();)
    units += decodeUtf8(narrow, pos) >= 0x10000 ? 2 : 1;
  return units;
}

int compareIgnoringCase(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const char32_t x = capitalOf(decodeUtf8(a, i));
    const char32_t y = capitalOf(decodeUtf8(b, j));
    if (x != y) return x < y ? -1 : 1;
  }
  if (i < a.size()) return 1;
  return j < b.size() ? -1 : 0;
}

std::string inFolder(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || !isSlash(path.back())) path += '\\';
  return path.append(name);
}

StoredText readStoredText(std::string_view data) {
  StoredText stored;
  stored.oddSize = data.size() % 2 != 0;
  std::u16string text;
  bool ended = false;
  for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
    const auto unit = static_cast<char16_t>(static_cast<unsigned char>(data[i]) |
                                            (static_cast<unsigned char>(data[i + 1]) << 8));
    if (unit == 0) {
      ended = true;
      ++stored.endingZeros;
    } else if (ended) {
      stored.dataPastText = true;
    } else {
      text += unit;
    }
  }
  if (stored.dataPastText) stored.endingZeros = 0;
  stored.text = toUtf8(text);
  return stored;
}

std::string storedData(std::string_view text, std::size_t endingZeros) {
  const std::u16string units = toUtf16(text);
  std::string data;
  data.reserve((units.size() + endingZeros) * 2);
  for (const char16_t unit : units) {
    data += static_cast<char>(unit & 0xFF);
    data += static_cast<char>(unit >> 8);
  }
  data.append(2 * endingZeros, '\0');
  return data;
}

}  // namespace tandrivo
