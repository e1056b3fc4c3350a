// Conversions between the program's UTF-8 text and the UTF-16 that Windows
// speaks. They are lossless: an unpaired surrogate, which Windows allows in
// names and values, is carried as its three-byte form (WTF-8) and comes back
// unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tandrivo {

[[nodiscard]] std::string toUtf8(std::u16string_view wide);
// Bytes that are not UTF-8 become U+FFFD.
[[nodiscard]] std::u16string toUtf16(std::string_view narrow);

// The number of UTF-16 code units that `narrow` converts to: the length that
// Windows counts in characters.
[[nodiscard]] std::size_t utf16Length(std::string_view narrow);

// The code point of UTF-8 `text` at `pos`, moving `pos` past it. Surrogate
// code points are taken, so that WTF-8 comes back; anything else malformed is
// U+FFFD for one byte.
[[nodiscard]] char32_t decodeUtf8(std::string_view text, std::size_t& pos);

// Appends `code` to `out` in UTF-8 (a surrogate in its three-byte form).
void appendUtf8(std::string& out, char32_t code);

// `size` UTF-16 units, the i-th `unitAt(i)`, as UTF-8: text in any 16-bit
// form (a string, wide characters, registry data) read in one pass.
template <typename UnitAt>
[[nodiscard]] std::string utf8Of(std::size_t size, const UnitAt& unitAt) {
  // ASCII, the usual text, is stored straight into a buffer of its final
  // size; from the first other unit on, the text is appended to it.
  std::string out(size, '\0');
  std::size_t i = 0;
  for (; i < size; ++i) {
    const auto unit = static_cast<char32_t>(unitAt(i));
    if (unit >= 0x80) break;
    out[i] = static_cast<char>(unit);
  }
  out.resize(i);
  for (; i < size; ++i) {
    auto code = static_cast<char32_t>(unitAt(i));
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
      continue;
    }
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < size) {
      const auto low = static_cast<char32_t>(unitAt(i + 1));
      if (low >= 0xDC00 && low <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    appendUtf8(out, code);
  }
  return out;
}

// Hands each UTF-16 unit of `narrow` to `put`, in order: written straight
// into whatever form the caller keeps.
template <typename Put>
void putUtf16(std::string_view narrow, const Put& put) {
  for (std::size_t pos = 0; pos < narrow.size();) {
    if (static_cast<unsigned char>(narrow[pos]) < 0x80) {
      put(static_cast<char16_t>(narrow[pos++]));
      continue;
    }
    const char32_t code = decodeUtf8(narrow, pos);
    if (code >= 0x10000) {
      put(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
      put(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      put(static_cast<char16_t>(code));
    }
  }
}

// What Windows takes for a separator in a path: "\" or "/".
[[nodiscard]] constexpr bool isSlash(char c) {
  return c == '\\' || c == '/';
}

// An ASCII letter, as a drive's is.
[[nodiscard]] constexpr bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// "X:\..." or "X:/...": a path from a drive's own root.
[[nodiscard]] constexpr bool isDrivePath(std::string_view path) {
  return path.size() > 2 && isLetter(path[0]) && path[1] == ':' && isSlash(path[2]);
}

// "C:": a drive's name with no separator after it, which is not its root
// ("C:\") but the drive's current folder; a path shortened to it gets its
// backslash back. The letter before the colon is not checked.
[[nodiscard]] constexpr bool isDriveName(std::string_view text) {
  return text.size() == 2 && text[1] == ':';
}

// `path` without the backslashes it ends with.
[[nodiscard]] constexpr std::string_view withoutTrailingBackslashes(std::string_view path) {
  while (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  return path;
}

// `name` in `folder`: one "\" between them, unless `folder` ends with a
// separator already.
[[nodiscard]] std::string inFolder(std::string_view folder, std::string_view name);

// What registry string data of UTF-16LE bytes holds.
struct StoredText {
  std::string text;             // UTF-8, up to the first zero character or the end
  std::size_t endingZeros = 0;  // zero characters after the text
  // Something other than zero characters follows the first zero, or the data
  // has a trailing odd byte that is not part of any character: rewriting the
  // text alone would lose it.
  bool dataPastText = false;
  bool oddSize = false;
};
[[nodiscard]] StoredText readStoredText(std::string_view data);

// `text` as registry string data: UTF-16LE followed by `endingZeros` zero
// characters, one unless told.
[[nodiscard]] std::string storedData(std::string_view text, std::size_t endingZeros = 1);

}  // namespace tandrivo
