#include "frontend/quoting.h"

namespace tandrivo {

std::string quoteArgument(std::string_view argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    return std::string(argument);
  }
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are literal unless a quotation mark follows them.
    const std::size_t copies = c == '"' ? 2 * backslashes + 1 : backslashes;
    quoted.append(copies, '\\');
    quoted += c;
    backslashes = 0;
  }
  // Those before the closing quotation mark are doubled, or they would escape it.
  quoted.append(2 * backslashes, '\\');
  quoted += '"';
  return quoted;
}

std::string quoteProgram(std::string_view program) {
  if (!program.empty() && program.find_first_of(" \t") == std::string_view::npos) {
    return std::string(program);
  }
  return "\"" + std::string(program) + "\"";
}

std::string buildCommandLine(std::string_view program, const std::vector<std::string>& arguments) {
  std::string line = quoteProgram(program);
  for (const std::string& argument : arguments) line.append(" ").append(quoteArgument(argument));
  return line;
}

}  // namespace tandrivo
