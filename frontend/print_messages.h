// The texts of --print, which prints the tree's environment for a shell or
// a CI system, and writes nothing to the registry.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tandrivo::messages {

// Mistakes on the command line, for standard error, each a whole line.
std::string printNeedsFormat(std::string_view typed);  // typed: the format, "" when missing
std::string printNeedsRoot(std::string_view format);

// Failures, for standard error, each a whole line; `format` as cmd names it.
std::string rootHoldsLineBreak(std::string_view format);
std::string valueHoldsLineBreak(std::string_view name, std::string_view format);
std::string printedValueTooLong(std::string_view name, std::size_t length, std::size_t limit);
std::string valueNotInCodePage(std::string_view name);
std::string githubFilesNotSet();
std::string cannotAppendTo(std::string_view variable, std::string_view file,
                           std::string_view reason);

// What --print github tells on standard output: a heading, each value as it
// was set, and the folder PATH gains first.
inline constexpr std::string_view kGithubHeading = "Set for the later steps of this job:\n";
std::string githubSetValue(std::string_view name, std::string_view value);
std::string githubPathGains(std::string_view folder);

}  // namespace tandrivo::messages
