// A program's arguments as one Windows command line, built so that the
// program's own splitting (CommandLineToArgvW, and the C runtime's, which
// reads it the same way) gives every argument back exactly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tandrivo {

// One argument after the program's name: as it is when it holds no space,
// tab, line break or quotation mark and is not empty; else in quotes, each
// quotation mark after a backslash, and the backslashes right before a
// quotation mark (or the closing one) doubled. Other backslashes stay single.
std::string quoteArgument(std::string_view argument);

// The program's name is read by another rule: up to the first space or tab,
// or, when it starts with a quotation mark, up to the next one, backslashes
// and all. A file name holds no quotation mark, so quotes are all it needs.
std::string quoteProgram(std::string_view program);

// `program`, then each of `arguments`, separated by single spaces.
std::string buildCommandLine(std::string_view program, const std::vector<std::string>& arguments);

}  // namespace tandrivo
