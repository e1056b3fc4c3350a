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

// Below 0, 0 or above 0 as `a` sorts before, with or after `b` when every
// letter counts as its capital, as Windows compares names and paths.
[[nodiscard]] int compareIgnoringCase(std::string_view a, std::string_view b);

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
