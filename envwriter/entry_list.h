// Lists of directories separated by ";", as PATH holds them.
#pragma once

#include <string>
#include <string_view>

namespace tandrivo {

// True when some ";"-separated entry of `list` equals `directory` byte for
// byte: letter case counts and a trailing backslash makes another entry.
bool containsEntry(std::string_view list, std::string_view directory);

// `list` with `directory` added as its last entry; an empty list becomes just
// the directory. Nothing already in the list is changed.
std::string appendEntry(std::string_view list, std::string_view directory);

}  // namespace tandrivo
