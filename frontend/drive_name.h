// A drive's own name, as the front end's path texts meet it.
#pragma once

#include <string_view>

namespace tandrivo {

// "C:": a drive's name with no separator after it, which is not its root
// ("C:\") but the drive's current folder; a path shortened to it gets its
// backslash back. The letter before the colon is not checked.
constexpr bool isDriveName(std::string_view text) {
  return text.size() == 2 && text[1] == ':';
}

}  // namespace tandrivo
