// Conversions between the program's UTF-8 text and the UTF-16 that Windows
// speaks. They are lossless: an unpaired surrogate, which Windows allows in
// names and values, is carried as its three-byte form (WTF-8) and comes back
// unchanged.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tandrivo {

std::string toUtf8(std::u16string_view wide);
// Bytes that are not UTF-8 become U+FFFD.
std::u16string toUtf16(std::string_view narrow);

// The number of UTF-16 code units that `narrow` converts to: the length that
// Windows counts in characters.
std::size_t utf16Length(std::string_view narrow);

// The text held by registry string data of `size` bytes (UTF-16LE): up to the
// first zero character, or all of it when it carries no terminating zero. A
// trailing odd byte is not part of any character and is left out.
std::u16string textFromRegistryData(const unsigned char* data, std::size_t size);

}  // namespace tandrivo
