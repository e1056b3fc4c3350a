// Text that comes from outside the program (PATH entries, values, records,
// roots, the command line) as a person is shown it, on a console or in a CI
// log: a control character there could erase lines, fake a line of the
// program's own, start a logging command or turn a line around.
#pragma once

#include <string>
#include <string_view>

namespace tandrivo {

// Every control character written out in hexadecimal, upper case, and
// everything else as it is. They are code points of the UTF-8 text, never
// bytes: in code page 1252 the bytes 0x80-0x9F are letters such as € and Š.
// - the C0 controls U+0000-U+001F but the tab, and DEL U+007F: ESC is \x1B;
// - the C1 controls U+0080-U+009F: NEL is \x85;
// - the bidirectional embeddings, overrides and isolates, U+202A-U+202E and
//   U+2066-U+2069, which make a line read in another order: RLO is \u202E.
// Bytes that are not UTF-8 are left as they are.
[[nodiscard]] std::string shown(std::string_view text);

// True when `text` holds any of the characters shown() writes out.
[[nodiscard]] bool holdsControl(std::string_view text);

}  // namespace tandrivo
