/*
 * Converts between UTF-8, UTF-16 and the little-endian bytes of registry strings. decodeUtf8 and
 * appendUtf8 handle one code point each, and the templates in the header loop over them for whole
 * strings. readStoredText and storedData are a pair: the text and zero count that the first gives
 * let the second rebuild data that held nothing else.
 */
#include "platform/text.h"

namespace tandrivo {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

// Picks the shortest form by size: U+20AC takes three bytes, E2 82 AC. `code` is not checked, so
// it must be at most 0x10FFFF.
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

// `pos` must be inside `text`. Each call moves it by at least one byte, which is what ends the
// callers' loops.
char32_t decodeUtf8(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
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
  if (pos + length > text.size()) {
    ++pos;
    return kReplacement;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) {
      // Only the lead byte is passed over, so the bytes after it are read afresh: E2 82 41 gives
      // U+FFFD twice, then "A", and the letter is not lost.
      ++pos;
      return kReplacement;
    }
    code = (code << 6) | (byte(pos + i) & 0x3F);
  }
  // `minimum` refuses overlong forms, such as C0 80 for zero, which would give one character
  // several spellings.
  if (code < minimum || code > 0x10FFFF) {
    ++pos;
    return kReplacement;
  }
  pos += length;
  return code;
}

std::string toUtf8(std::u16string_view wide) {
  return utf8Of(wide.size(), [&](std::size_t i) { return static_cast<char32_t>(wide[i]); });
}

std::u16string toUtf16(std::string_view narrow) {
  std::u16string out;
  out.reserve(narrow.size());
  putUtf16(narrow, [&](char16_t unit) { out += unit; });
  return out;
}

// Counts as toUtf16 converts, without building the string; a malformed byte counts as one unit,
// for its U+FFFD.
std::size_t utf16Length(std::string_view narrow) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < narrow.size();)
    units += decodeUtf8(narrow, pos) >= 0x10000 ? 2 : 1;
  return units;
}

std::string inFolder(std::string_view folder, std::string_view name) {
  std::string path(folder);
  // An empty folder also gets the backslash, so the result is then "\" and the name.
  if (path.empty() || !isSlash(path.back())) path += '\\';
  return path.append(name);
}

StoredText readStoredText(std::string_view data) {
  StoredText stored;
  stored.oddSize = data.size() % 2 != 0;
  const std::size_t units = data.size() / 2;
  const auto unitAt = [&](std::size_t i) {
    // The casts to unsigned char keep a byte of 0x80 or more from being sign-extended over the
    // other half of the unit.
    return static_cast<char16_t>(static_cast<unsigned char>(data[2 * i]) |
                                 (static_cast<unsigned char>(data[2 * i + 1]) << 8));
  };
  std::size_t end = 0;
  while (end < units && unitAt(end) != 0) ++end;
  for (std::size_t i = end; i < units; ++i) {
    if (unitAt(i) == 0) {
      ++stored.endingZeros;
    } else {
      stored.dataPastText = true;
    }
  }
  // Zeros counted among other data do not end the text, so no count is given for them.
  if (stored.dataPastText) stored.endingZeros = 0;
  stored.text = utf8Of(end, unitAt);
  return stored;
}

std::string storedData(std::string_view text, std::size_t endingZeros) {
  // No more units than UTF-8 bytes: the data is made at its longest, then cut.
  std::string data((text.size() + endingZeros) * 2, '\0');
  std::size_t at = 0;
  putUtf16(text, [&](char16_t unit) {
    data[at++] = static_cast<char>(unit & 0xFF);
    data[at++] = static_cast<char>(unit >> 8);
  });
  // The ending zeros are the buffer's own fill, never written to. "é" with one zero starts as 6
  // bytes and is cut to 4: E9 00 00 00.
  data.resize(at + 2 * endingZeros);
  return data;
}

}  // namespace tandrivo
