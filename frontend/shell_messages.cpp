/*
 * Builds the error texts for a shell request that cannot be carried out, each returned as one
 * string that ends in a line break. The functions print nothing and keep no state; the caller
 * picks the text and the exit status. All but cannotStart close with the same sentence,
 * kNothingStarted.
 */
#include "frontend/shell_messages.h"

#include "frontend/quoting.h"

namespace tandrivo::messages {
namespace {

// Brings its own leading blank and line break, so the text before it must end its sentence and add
// neither.
constexpr std::string_view kNothingStarted = " Nothing was started.\n";

}  // namespace

std::string shellConflicts(const std::vector<std::string>& options) {
  std::string names;
  for (std::size_t i = 0; i < options.size(); ++i) {
    // "and" goes before the last name only: two names give "a and b", three give "a, b and c". An
    // empty list would leave a gap in the sentence; usageError calls this only with names to tell.
    if (i > 0) names += i + 1 == options.size() ? " and " : ", ";
    names += options[i];
  }
  return "Error: --shell cannot go together with " + names +
         ": it writes nothing and only starts a program." + std::string(kNothingStarted);
}

std::string shellNeedsRoot() {
  return "Error: --shell needs the root directory, before any --: tandrivo --shell C:\\ruk "
         "[-- PROGRAM ARGUMENTS...]." +
         std::string(kNothingStarted);
}

std::string shellTakesOneRoot(std::string_view root, const std::vector<std::string>& following) {
  std::string words;
  for (const std::string& word : following) words.append(words.empty() ? "" : " ").append(word);
  return "Error: --shell takes one root; what follows it (" + words +
         ") is a program to run: put -- before it, typed '--' in PowerShell, which drops a bare "
         "--: tandrivo --shell " +
         quoteArgument(root) + " '--' " + words +
         ". If it is part of the root, type the root in quotation marks." +
         std::string(kNothingStarted);
}

std::string emptyProgram() {
  return "Error: the program after -- is empty." + std::string(kNothingStarted);
}

std::string batchFile(std::string_view root, std::string_view name) {
  return "Error: " + std::string(name) +
         " is a batch file: cmd, which runs it, reads its arguments again by its own rules, so "
         "they could not arrive as typed. Run it as tandrivo --shell " +
         quoteArgument(root) + " -- cmd /c " + quoteArgument(name) + " ARGUMENTS..." +
         std::string(kNothingStarted);
}

std::string programNotFound(std::string_view name, std::string_view file, bool searched) {
  // startProgram passes false, because by then one file has been settled on and PATH is no longer
  // the reason.
  const std::string where = searched ? "no folder of PATH holds " + std::string(file)
                                     : std::string(file) + " does not exist";
  return "Error: cannot find the program " + std::string(name) + ": " + where + "." +
         std::string(kNothingStarted);
}

std::string cannotStart(std::string_view file, std::string_view reason) {
  // The period after `reason` is added here.
  return "Error: cannot start the program " + std::string(file) + ": " + std::string(reason) +
         ".\n";
}

std::string cannotSetVariable(std::string_view name, std::string_view reason) {
  return "Error: cannot set " + std::string(name) + " for the program: " + std::string(reason) +
         "." + std::string(kNothingStarted);
}

// Nothing is compared here: setEnvironment has measured `length`, in UTF-16 units, against
// `limit`.
std::string variableTooLong(std::string_view name, std::size_t length, std::size_t limit) {
  return "Error: cannot set " + std::string(name) + " for the program: with the tree's values it " +
         "would be " + std::to_string(length) + " characters long, and a variable holds at most " +
         std::to_string(limit) + "." + std::string(kNothingStarted);
}

}  // namespace tandrivo::messages
