// Letter case as Windows folds it when it compares names and paths: each
// letter against its capital, beyond ASCII too (D:\ŁÓDŹ is d:\łódź). Every
// comparison of names that lets letter case go is made here, by letters, not
// bytes: a letter and its capital can differ in length (ſ is two bytes, S
// one). ß has no capital of its own and stays ß.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tandrivo {

// The capital of `letter`, or `letter` itself when it has none.
[[nodiscard]] char32_t capitalOf(char32_t letter);

// The capital of the letter of UTF-8 `text` at `pos`, moving `pos` past it.
// An ASCII byte is folded by itself; only a longer letter is looked up in
// the table. The answer is capitalOf's either way.
[[nodiscard]] char32_t nextCapital(std::string_view text, std::size_t& pos);

// Below 0, 0 or above 0 as `a` sorts before, with or after `b` when every
// letter counts as its capital.
[[nodiscard]] int compareIgnoringCase(std::string_view a, std::string_view b);

// How many bytes of `text` spell `start`, letter for letter, letter case
// aside; nothing when `text` does not start so. The count is `text`'s own,
// which can differ from start.size().
[[nodiscard]] std::optional<std::size_t> startIgnoringCase(std::string_view text,
                                                           std::string_view start);
[[nodiscard]] bool startsWithIgnoringCase(std::string_view text, std::string_view start);
[[nodiscard]] bool endsWithIgnoringCase(std::string_view text, std::string_view end);

// The letters of `text`, each as its capital: for comparing letter by letter.
[[nodiscard]] std::u32string capitalsOf(std::string_view text);

// A drive's letter as Windows names the drive: its capital.
[[nodiscard]] char driveLetter(char letter);

}  // namespace tandrivo
