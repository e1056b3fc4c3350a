/*
 * Builds each text that --print shows as one finished string, ending in a line break, and leaves
 * the showing to the caller. Refusals that come before any output share a tail saying that nothing
 * was printed, so a caller has to raise them before its first line goes out. The two texts about
 * GitHub's files leave that tail off.
 */
#include "frontend/print_messages.h"

namespace tandrivo::messages {
namespace {

// Written out by hand, apart from the name table that printFormatNamed searches: a new format has
// to be added here too.
constexpr std::string_view kFormats = "cmd, powershell, github or azure";
// Starts with a blank and ends the line, so it must follow a full stop and come last.
constexpr std::string_view kNothingPrinted = " Nothing was printed.\n";

}  // namespace

std::string printNeedsFormat(std::string_view typed) {
  // An empty `typed` stands for a missing format; "bash" gives "unknown format bash for --print".
  const std::string what = typed.empty() ? "--print needs a format"
                                         : "unknown format " + std::string(typed) + " for --print";
  return "Error: " + what + "; it is one of " + std::string(kFormats) +
         ": tandrivo --print cmd C:\\ruk." + std::string(kNothingPrinted);
}

std::string printNeedsRoot(std::string_view format) {
  return "Error: --print needs the root directory after its format: tandrivo --print " +
         std::string(format) + " C:\\ruk." + std::string(kNothingPrinted);
}

std::string rootHoldsLineBreak(std::string_view format) {
  return "Error: the root directory holds a line break, which no Windows path holds and --print " +
         std::string(format) + " cannot carry: each line it writes is one value." +
         std::string(kNothingPrinted);
}

std::string valueHoldsLineBreak(std::string_view name, std::string_view format) {
  return "Error: " + std::string(name) + " holds a line break, which --print " +
         std::string(format) + " cannot carry: each line it writes is one value." +
         std::string(kNothingPrinted);
}

// `length` and `limit` must be in the same unit; printCmd counts UTF-16 units, and a value exactly
// at the limit passes.
std::string printedValueTooLong(std::string_view name, std::size_t length, std::size_t limit) {
  return "Error: " + std::string(name) + " would be " + std::to_string(length) +
         " characters long with the tree's values, and a variable holds at most " +
         std::to_string(limit) + "." + std::string(kNothingPrinted);
}

std::string valueNotInCodePage(std::string_view name) {
  return "Error: " + std::string(name) +
         " holds a character that the code page of a redirected output lacks, which would "
         "arrive as \"?\"; --print github, which writes UTF-8, carries every character." +
         std::string(kNothingPrinted);
}

std::string githubFilesNotSet() {
  return "Error: --print github runs inside a GitHub Actions step, which names the files "
         "GITHUB_ENV and GITHUB_PATH; they are not set here.\n";
}

// The full stop is added here, so `reason` should come without one.
std::string cannotAppendTo(std::string_view variable, std::string_view file,
                           std::string_view reason) {
  return "Error: cannot add to the file " + std::string(file) + " that " + std::string(variable) +
         " names: " + std::string(reason) + ".\n";
}

// Line breaks in `value` are kept, so one value can take several lines.
std::string githubSetValue(std::string_view name, std::string_view value) {
  return "  " + std::string(name) + "=" + std::string(value) + "\n";
}

std::string githubPathGains(std::string_view folder) {
  return "  PATH gains " + std::string(folder) + " first\n";
}

}  // namespace tandrivo::messages
