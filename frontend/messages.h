// Every text the program shows, in one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "envwriter/environment.h"
#include "envwriter/record.h"

namespace tandrivo::messages {

inline constexpr std::string_view kRefusal[] = {
    "Tandrivo is useful only for NT environment.\n",
    "No changes to registry was made.\n",
};

inline constexpr std::string_view kUsage[] = {
    "This utility sets the system registry for ruk/mingw environment on NT.\n",
    "Usage:    Tandrivo <path_to_rukroot_dir>\n",
    "Example:  Tandrivo C:\\ruk\n",
};

// After the usage text, when help is asked for.
inline constexpr std::string_view kOptions[] = {
    "\n",
    "Options:\n",
    "  --dry-run           show what a run would change, one line a variable; change nothing\n",
    "  --check             exit 0 if nothing would change, 2 if something would, 1 on failure\n",
    "  --notify            tell running programs, Explorer first, that the environment changed\n",
    "  --undo [ROOT]       take back the latest run, or the latest run for ROOT\n",
    "  /?, -?, -h, --help  show this text\n",
};

inline constexpr std::string_view kSeparator =
    "*************************************************************\n";

// The completion texts, the first of them naming the root directory.
std::string completionHeading(std::string_view root);
inline constexpr std::string_view kCompletionTail[] = {
    kSeparator,
    "!!! RESTART YOUR COMPUTER to validate the changes, please !!!\n",
    kSeparator,
};

// With --notify, once running programs have been told: the completion texts.
std::string notifiedHeading(std::string_view root);
inline constexpr std::string_view kNotifiedTail[] = {
    "Programs started from now on see the new environment; consoles and programs already "
    "running keep the old one.\n",
};

// A dry run's lines: one a variable, then how many would change.
std::string plannedChange(const Change& change);
std::string wouldChange(std::size_t count);

// Taking a run back.
std::string nothingToUndo(const std::optional<std::string>& root);
std::string wouldTakeBack(const Record& record);  // a dry run's first line
std::string tookBack(const Record& record);       // before kCompletionTail

// Warnings for standard error, each a whole line.
std::string relativeRoot(std::string_view root);
std::string missingRoot(std::string_view root);
std::string missingBin(std::string_view root, std::string_view bin);
std::string replacedValues(const std::vector<std::string>& variables);
std::string broadcastTimedOut(std::uint32_t boundMs);
std::string broadcastFailed(std::string_view reason);

// Messages for standard error, each a whole line.
std::string unknownOption(std::string_view option);
std::string rootHasSeparator();
std::string rootHasQuote(std::string_view root);
std::string rootTooLong(std::size_t length, std::size_t limit);
std::string failure(const Failure& failure, std::string_view reason);

// What runs once the tree is on PATH: warnings for standard error.
// `onMachinePath` says which PATH put the other folder first.
std::string shadowedProgram(std::string_view file, bool onMachinePath, std::string_view program,
                            std::string_view treeFile);
std::string shadowedPrograms(std::string_view folder, bool onMachinePath,
                             const std::vector<std::string>& programs, std::string_view treeBin);
std::string earlierTree(std::string_view entry, std::string_view earlierRoot,
                        std::string_view treeBin, std::string_view root);
std::string sameFolderSpelledOtherwise(std::string_view list, std::string_view held,
                                       std::string_view entry);
std::string machineValueHidden(std::string_view variable, std::string_view machineText,
                               std::string_view written);

// --check: its one line, and its usage error.
std::string inPlace(std::string_view root);
std::string variablesWouldChange(const std::vector<std::string>& variables);
std::string undoWouldTakeBack(const Record& record);
std::string checkWithNotify();
std::string recordDropped(std::string_view root);

}  // namespace tandrivo::messages
