// The texts of --shell, which starts a shell or a program with the tree's
// environment in this process's own, and writes nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tandrivo::messages {

// PROMPT gains this before it, or before kDefaultPrompt when it is not set,
// so that the shell shows the tree is active.
inline constexpr std::string_view kPromptPrefix = "(ruk) ";
inline constexpr std::string_view kDefaultPrompt = "$P$G";

// Messages for standard error, each a whole line.
std::string shellConflicts(const std::vector<std::string>& options);
std::string shellNeedsRoot();
// Words after the root, `following` it, without the "--" that makes them a
// program to run.
std::string shellTakesOneRoot(std::string_view root, const std::vector<std::string>& following);
std::string emptyProgram();
std::string batchFile(std::string_view root, std::string_view name);
// `file` is the file name looked for (".exe" added), in every folder of
// PATH when `searched`.
std::string programNotFound(std::string_view name, std::string_view file, bool searched);
std::string cannotStart(std::string_view file, std::string_view reason);
std::string cannotSetVariable(std::string_view name, std::string_view reason);
std::string variableTooLong(std::string_view name, std::size_t length, std::size_t limit);

}  // namespace tandrivo::messages
