// Every text the program shows, in one place, grouped by the command that
// shows it. Each line for standard error is a whole line. What they are
// given from outside (roots, values, PATH entries, records, what was typed)
// they show as shown() does (shown_text.h), control characters written out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "envwriter/change.h"
#include "envwriter/record.h"
#include "platform/scope.h"

namespace tandrivo::messages {

// The program itself: off Windows NT, its usage, --help and --version.
inline constexpr std::string_view kRefusal[] = {
    "Tandrivo is useful only for NT environment.\n",
    "No changes to registry was made.\n",
};
inline constexpr std::string_view kUsage[] = {
    "This utility sets the system registry for ruk/mingw environment on NT.\n",
    "Usage:    Tandrivo <path_to_rukroot_dir>\n",
    "Example:  Tandrivo C:\\ruk\n",
};
// The formats --print writes, named as they are typed, in the order told.
inline constexpr std::string_view kPrintFormats[] = {"cmd", "powershell", "github", "azure"};
// After the usage text, when help is asked for, each line with its line
// end: the options, --print's formats told from kPrintFormats.
std::vector<std::string> options();
inline constexpr std::string_view kOptionsBeforeFormats[] = {
    "\n",
    "Options:\n",
    "  --dry-run           show what a run would change, one line a variable; change nothing\n",
    "  --check             exit 0 if nothing would change, 2 if something would, 1 on failure\n",
    "  --notify            tell running programs, Explorer first, that the environment changed\n",
    "  --undo [ROOT]       take back the latest run, or every run for ROOT\n",
    "  --undo --all        take back every kept run, as an uninstaller of tandrivo does\n",
    "  --list [ROOT]       show the kept records of runs, newest first, or those for ROOT\n",
    "  --machine           work on the machine environment, for every user, not on yours\n",
    "  --first             put ROOT's bin first on PATH, ahead of every other compiler\n",
    "  --switch ROOT       take back the runs of every other root, then set ROOT, in one go\n",
    "  --shell ROOT [-- PROGRAM ARGUMENTS...]\n",
    "                      run the interpreter or PROGRAM in ROOT's environment; write nothing\n",
    "  --print FORMAT ROOT\n",
};
inline constexpr std::string_view kFormatsLineStart =
    "                      print ROOT's environment for ";
inline constexpr std::string_view kOptionsAfterFormats[] = {
    "  --version           show the program's version\n",
    "  /?, -?, -h, --help  show this text\n",
    // One line, split to fit: the two literals are one on purpose.
    // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
    "Each option can be typed with / for -- or -, and after / in any letter case: /dry-run, "
    "/UNDO, /h.\n",
};
// "Tandrivo " and the version the program was built as.
std::string version();

// Mistakes on the command line.
// `meant`, when given, is the option `option` is near, as it would be typed.
std::string unknownOption(std::string_view option, const std::optional<std::string>& meant);
std::string conflictingOptions(std::string_view first, std::string_view second);
std::string endOfOptionsWithoutCommand();
std::string emptyRootFor(std::string_view option, bool list);  // for --undo or --list
std::string allWithoutUndo(std::string_view option);
std::string allWithRoot(std::string_view root);
std::string manyRoots(const std::vector<std::string>& roots, std::string_view joined);
// A root as typed in quotation marks, without the trailing backslashes that
// would escape the closing quote.
std::string quotedRoot(std::string_view root);
std::string rootHasSeparator();
std::string rootHasQuote(std::string_view root);
std::string rootTooLong(std::size_t length, std::size_t limit);

// A run: its completion texts, a dry run's lines, its failures.
inline constexpr std::string_view kSeparator =
    "*************************************************************\n";
// The completion texts, the first of them naming the root directory.
std::string completionHeading(std::string_view root, Scope scope);
inline constexpr std::string_view kCompletionTail[] = {
    kSeparator,
    "!!! RESTART YOUR COMPUTER to validate the changes, please !!!\n",
    kSeparator,
};
// With --notify, once running programs have been told: the completion texts.
std::string notifiedHeading(std::string_view root, Scope scope);
inline constexpr std::string_view kNotifiedTail[] = {
    "Programs started from now on see the new environment; consoles and programs already "
    "running keep the old one.\n",
};
// A run that found everything as it would write it, in place of the completion
// text: the heading, then kNothingChanged, which also ends the failure lines
// of a run that wrote nothing.
std::string unchangedHeading(std::string_view root, Scope scope);
inline constexpr std::string_view kNothingChanged = "Nothing was changed.\n";
// A dry run's lines: one a variable, then how many would change.
std::string plannedChange(const Change& change);
std::string wouldChange(std::size_t count);
// Another run holds the lock: said at once, before the wait.
std::string waitingForLock();
std::string broadcastTimedOut(std::uint32_t boundMs);
std::string broadcastFailed(std::string_view reason);
// A failure of a run, an undo or a check, for the system's `reason`.
std::string failure(const Failure& failure, std::string_view reason);
// The reason given for a record that would not read back as written, which
// is not the system's.
inline constexpr std::string_view kRecordNotReadBack =
    "internal error: the record would not read back as it is written, so it is not written";
// The reason given when a run's record would pass the last record number.
inline constexpr std::string_view kRecordNumbersUsedUp =
    "every record number up to 9999999999 is taken; take back every run with --undo --all, and "
    "the records are numbered from 1 again";
// After the failure lines of a run: what it wrote all the same.
std::string written(std::size_t count, Scope scope);

// A run's warnings about its root and the values it replaces.
std::string relativeRoot(std::string_view root);
// Each ends saying that the values are written as typed, or, for --shell,
// which writes nothing, `used` as typed.
std::string trailingBackslash(std::string_view root, std::string_view libraryPath,
                              std::string_view meant, bool used);
std::string slashInRoot(std::string_view root, std::string_view meant, bool used);
std::string missingRoot(std::string_view root, bool used);
std::string nameDroppedAtEnd(std::string_view root, std::string_view name, bool used);
std::string missingBin(std::string_view root, std::string_view bin);
std::string replacedValues(const std::vector<std::string>& variables, Scope scope);

// A run's warnings of what runs once the tree is on PATH.
// `onMachinePath` says which PATH put the other folder first.
std::string shadowedProgram(std::string_view file, bool onMachinePath, std::string_view program,
                            std::string_view treeFile);
std::string shadowedPrograms(std::string_view folder, bool onMachinePath,
                             const std::vector<std::string>& programs, std::string_view treeBin);
std::string earlierTree(std::string_view entry, std::string_view earlierRoot,
                        std::string_view treeBin, std::string_view root, Scope scope);
// `written`: the run writes the list; a dry run or a check only says what
// a run would leave.
std::string sameFolderSpelledOtherwise(std::string_view list, std::string_view held,
                                       std::string_view entry, bool written);
std::string machineValueHidden(std::string_view variable, std::string_view machineText,
                               std::string_view written);
// --first in the user's environment, when a program of the tree is shadowed
// from the machine's PATH, which every process searches first.
std::string firstAfterMachinePath(std::string_view root, std::string_view treeBin);

// Who may change the tree: refusals for the machine's PATH, warnings for the user's.
// What a folder that others may change lets them do.
enum class FolderRole {
  Programs,      // bin: on PATH
  GccPrograms,   // lib\gcc-lib: what gcc runs through GCC_EXEC_PREFIX
  ToolPrograms,  // ROOT\<target>\bin: where gcc looks for as and ld before PATH
  BuildInput,    // include, lib, share: what builds read
  Above,         // a folder above one of those
};
// `root` is the tree's root, which the icacls lines name; `inTree` says
// whether `folder` is in it (an owner is set for all of the tree at once).
std::string machineWritable(std::string_view folder, std::string_view principal, FolderRole role,
                            std::string_view root);
std::string machineReplaceable(std::string_view folder, std::string_view principal,
                               std::string_view below, bool belowMissing, std::string_view root);
std::string machineOwner(std::string_view folder, std::string_view principal, std::string_view root,
                         bool inTree);
// A file that runs, and a link, that others may change.
std::string machineWritableProgram(std::string_view file, std::string_view principal,
                                   FolderRole role, std::string_view root);
std::string machineChangeableLink(std::string_view link, std::string_view target,
                                  std::string_view principal, std::string_view root);
std::string machineUnreadable(std::string_view folder, std::string_view reason);
// A reparse point that is not followed: its target cannot be read (for the
// system's `reason`), it is of another kind (`tag`), or it is one too many.
std::string machineUnreadableLink(std::string_view link, std::string_view reason);
std::string machineOtherReparsePoint(std::string_view link, std::uint32_t tag);
std::string machineLinkChain(std::string_view path, std::size_t bound);
// A root whose names Windows opens otherwise, `name` the one it drops the
// end of, and one on a subst letter (for `real`) or a removable drive.
std::string machineNameDroppedAtEnd(std::string_view root, std::string_view name);
std::string machineSubstDrive(std::string_view root, std::string_view real);
std::string machineRemovableDrive(std::string_view root);
// A tree of more than `bound` objects to read.
std::string treeTooLarge(std::string_view root, std::size_t bound, bool machine);
std::string machineMissingRoot(std::string_view root);
std::string machineRelativeRoot(std::string_view root);
std::string machineNetworkRoot(std::string_view root, std::string_view realPath);
std::string noAccessLists(std::string_view root, bool machine);
std::string userWritable(std::string_view folder, std::string_view principal, FolderRole role);
std::string userReplaceable(std::string_view folder, std::string_view principal,
                            std::string_view below, bool belowMissing);
std::string ownerWarning(std::string_view folder, std::string_view principal);
std::string userWritableProgram(std::string_view file, std::string_view principal);
std::string userChangeableLink(std::string_view link, std::string_view target,
                               std::string_view principal);
// A missing folder of what builds read (`below`) that others may create.
std::string buildInputCreatable(std::string_view folder, std::string_view principal,
                                std::string_view below);

// The machine scope: its refusals, and its warnings.
// A run or an undo that may not set the machine's environment key `key`, for
// the system's `reason`.
std::string machineNeedsElevation(std::string_view key, std::string_view reason);
// The machine's key of the program, `key`, that another account owns or may
// change.
std::string unreadableMachineKey(std::string_view key, std::string_view reason);
std::string untrustedMachineKey(std::string_view key, std::string_view principal, bool owner);
// A process that runs as the system account, and a user's value that hides
// the machine's.
std::string systemAccountsOwnEnvironment();
std::string notifyFromSystemAccount();
std::string userValueHidesMachine(std::string_view variable, std::string_view userText,
                                  std::string_view written);

// --undo: taking a run back.
std::string nothingToUndo(const std::optional<std::string>& root);
std::string wouldTakeBack(const Record& record);  // a dry run's first line for each run
// Before kCompletionTail; `left` names the variables left as they are.
std::string tookBack(const Record& record, const std::vector<std::string>& left = {});
// After taking back several runs, before kCompletionTail; `root` is none for
// every kept run.
std::string runsTakenBack(std::size_t count, const std::optional<std::string>& root,
                          const std::vector<std::string>& left = {});
// After the lines of a run that gave nothing back: why, from its changes.
std::string nothingGivenBack(std::string_view root, const std::vector<Change>& changes);

// --list: each record, its heading then one line a variable.
std::string recordHeading(const Record& record);
// In the start record, a part names its root, and a list's part its entry.
std::string recordVariable(std::string_view name, std::string_view root = {},
                           std::string_view entry = {});
std::string noRecords(const std::optional<std::string>& root);
// As failure(), for --list, which only reads.
std::string listFailure(const Failure& failure, std::string_view reason);

// --switch: each take-back's lines under wouldTakeBack, then the run's.
// A dry run's heading of the run, and its closing count.
std::string switchRunHeading(std::string_view root);
std::string switchWouldChange(std::size_t runs, std::size_t givenBack, std::size_t changed);
// The completion text's heading, before kCompletionTail, or with --notify
// before kNotifiedTail; `others` are the roots taken back.
std::string switchedHeading(const std::vector<std::string>& others, std::string_view root,
                            Scope scope, bool notified);
// Nothing was written, since taking back the runs of `other` would leave
// `variables` (changed since) as they are, or failed as said before.
std::string switchStopped(const std::vector<std::string>& variables, std::string_view other,
                          std::string_view root, Scope scope);
// A take-back that failed for real stopped the switch before the run.
std::string switchCutShort(std::string_view root);
// --check --switch: no other root's run is kept, or some would be taken back.
std::string switchWouldTakeBack(const std::vector<std::string>& others);

// --check: its one line, and its usage error.
std::string inPlace(std::string_view root);
std::string variablesWouldChange(const std::vector<std::string>& variables);
std::string undoWouldTakeBack(const Record& record);
std::string runsWouldBeTakenBack(std::size_t count, const std::optional<std::string>& root);
std::string checkWithNotify();

// --shell, which starts a shell or a program with the tree's environment and writes nothing.
// PROMPT gains this before it, or before kDefaultPrompt when it is not set,
// so that the shell shows the tree is active.
inline constexpr std::string_view kPromptPrefix = "(ruk) ";
inline constexpr std::string_view kDefaultPrompt = "$P$G";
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
// cannotStart's reason when, with no ComSpec, the system's cmd.exe is not found either.
inline constexpr std::string_view kNoSystemFolder = "the system folder cannot be found";
std::string cannotSetVariable(std::string_view name, std::string_view reason);
std::string variableTooLong(std::string_view name, std::size_t length, std::size_t limit);

// --print, which prints the tree's environment for a shell or a CI system.
// `format` as cmd names it.
std::string printNeedsFormat(std::string_view typed);  // typed: the format, "" when missing
std::string printNeedsRoot(std::string_view format);
std::string rootHoldsLineBreak(std::string_view format);
std::string valueHoldsLineBreak(std::string_view name, std::string_view format);
std::string printedValueTooLong(std::string_view name, std::size_t length, std::size_t limit);
// `format` names what reads the output, which a code page of its own can
// make UTF-8.
std::string valueNotInCodePage(std::string_view name, std::string_view format);
// A refusal of the command line, closed as --print closes its refusals.
std::string nothingPrinted(std::string_view refusal);
std::string githubFilesNotSet();
// What a file GitHub names holds after --print github stopped.
enum class FileLeft { AsBefore, Part, Added };
struct GitHubFileLeft {
  std::string_view variable;  // GITHUB_ENV or GITHUB_PATH
  std::string_view file;
  FileLeft left;
};
// The file that `variable` names could not be opened or added to, for
// `reason`; then what each of `files` holds.
std::string cannotAppendTo(std::string_view variable, std::string_view file,
                           std::string_view reason, const std::vector<GitHubFileLeft>& files);
// What --print github tells on standard output: a heading, each value as it
// was set, and the folder PATH gains first.
inline constexpr std::string_view kGithubHeading = "Set for the later steps of this job:\n";
std::string githubSetValue(std::string_view name, std::string_view value);
std::string githubPathGains(std::string_view folder);
// After the summary, when a line of it did not reach this output whole.
inline constexpr std::string_view kGithubFilesHoldUtf8 =
    "The files hold every value whole, in UTF-8; a \"?\" above stands for a character that "
    "the code page of this output lacks.\n";

}  // namespace tandrivo::messages
