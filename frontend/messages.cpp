#include "frontend/messages.h"

#include <algorithm>

#include "envwriter/session.h"
#include "frontend/quoting.h"
#include "platform/text.h"

#ifndef TANDRIVO_VERSION
#error "TANDRIVO_VERSION, the version the build gives the program, is not defined"
#endif

namespace tandrivo::messages {
namespace {

// "A", "A and B", "A, B and C"; with `last` ", ", "A, B, C".
std::string listed(const std::vector<std::string>& names, std::string_view last = " and ") {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += i + 1 == names.size() ? last : ", ";
    text += names[i];
  }
  return text;
}

// What takes a run back in `scope`, as the user types it.
std::string undoCommand(Scope scope) {
  return std::string(scope->undoCommand);
}

std::string capitalised(std::string_view text) {
  std::string first(text);
  if (!first.empty() && first[0] >= 'a' && first[0] <= 'z')
    first[0] = static_cast<char>(first[0] - 'a' + 'A');
  return first;
}

// How to go on past a record the program will not read.
std::string deleteAdvice(const std::string& key) {
  return " Delete it with reg delete " + key + " /f to go on.";
}

std::string describe(ValueType type, const std::string& text) {
  std::string shown = text.empty() ? "(empty)" : text;
  if (type != ValueType::String) shown += " (" + typeName(type) + ")";
  return shown;
}

std::string describe(const ValueRead& value) {
  switch (value.outcome) {
    case ValueRead::Outcome::NotFound:
      return "(not set)";
    case ValueRead::Outcome::Failed:
      return "(cannot be read)";
    case ValueRead::Outcome::Found:
      break;
  }
  if (!isText(value.type)) {
    return "(" + typeName(value.type) + ", " + std::to_string(value.data.size()) + " bytes)";
  }
  const StoredText stored = readStoredText(value.data);
  std::string shown = describe(value.type, stored.text);
  if (stored.dataPastText || stored.oddSize) {
    shown += " (and more data)";
  } else if (stored.endingZeros == 0 && !value.data.empty()) {
    shown += " (without a terminating zero)";
  }
  return shown;
}

}  // namespace

std::string plannedChange(const Change& change) {
  const std::string& name = change.variable;
  switch (change.action) {
    case Change::Action::Unchanged:
      return name + ": unchanged, " + describe(change.before) + "\n";
    case Change::Action::Set:
      return name + ": set, " + describe(change.before) + " -> " +
             describe(change.type, change.after) + "\n";
    case Change::Action::Appended:
      return name + (change.first ? ": put first, " : ": appended, ") + describe(change.before) +
             " -> " + describe(change.type, change.after) + "\n";
    case Change::Action::Left:
      return name + ": left as it is, " + describe(change.before) + "\n";
    case Change::Action::Restored:
      return name + ": restored, " + describe(change.before) + " -> " + describe(change.given) +
             "\n";
    case Change::Action::Deleted:
      return name + ": deleted, " + describe(change.before) + " -> (not set)\n";
    case Change::Action::KeptLater:
      return name + ": left as the later run for " + change.laterRoot + " set it, " +
             describe(change.before) + "\n";
  }
  return name + "\n";
}

std::string wouldChange(std::size_t count) {
  return std::to_string(count) +
         (count == 1 ? " variable would change\n" : " variables would change\n");
}

std::string nothingToUndo(const std::optional<std::string>& root) {
  if (!root) return "Nothing to undo.\n";
  return "Nothing to undo for " + *root + ".\n";
}

namespace {

// How a record is named: a run, or the start record's parts of one root.
std::string runOf(const Record& record) {
  if (record.start) return "the earlier runs for the ruk root directory " + record.root;
  return "the run of " + record.time + " for the ruk root directory " + record.root;
}

std::string runsOf(std::size_t count, const std::optional<std::string>& root) {
  if (!root) return "The " + std::to_string(count) + " kept runs";
  return "The " + std::to_string(count) + " runs of " + *root;
}

}  // namespace

std::string wouldTakeBack(const Record& record) {
  return "Taking back " + runOf(record) + ":\n";
}

std::string tookBack(const Record& record) {
  return capitalised(runOf(record)) + (record.start ? " are" : " is") + " taken back.\n\n";
}

std::string runsTakenBack(std::size_t count, const std::optional<std::string>& root) {
  return runsOf(count, root) + " are taken back.\n\n";
}

std::string nothingGivenBack(std::string_view root) {
  return "Nothing was given back: every variable the run of " + std::string(root) +
         " set was changed since.\n";
}

std::string version() {
  return "Tandrivo " TANDRIVO_VERSION "\n";
}

std::string recordHeading(const Record& record) {
  if (record.start) {
    return "Record " + std::to_string(record.number) +
           ", the earlier runs folded into one, up to " + record.time + ":\n";
  }
  return "Record " + std::to_string(record.number) + " of " + record.time +
         " for the ruk root directory " + record.root + ":\n";
}

std::string recordVariable(std::string_view name, std::string_view root, std::string_view entry) {
  std::string line = "  " + std::string(name);
  if (!entry.empty()) line += " " + std::string(entry);
  if (!root.empty()) line += ", of " + std::string(root);
  return line + "\n";
}

std::string noRecords(const std::optional<std::string>& root) {
  if (!root) return "No runs are recorded.\n";
  return "No runs are recorded for " + *root + ".\n";
}

std::string unknownOption(std::string_view option, const std::optional<std::string>& meant) {
  std::string text = "Error: unknown option " + std::string(option) + ";";
  if (meant) text += " did you mean " + *meant + "?";
  text += " tandrivo /? lists the options.";
  // A word near no option may have been meant as a root.
  if (!meant && !option.empty() && option[0] == '/') {
    std::string root(option);
    std::replace(root.begin(), root.end(), '/', '\\');
    text += " A root directory that begins with / can be typed with \\ instead: " + root + ".";
  }
  return text + " No changes to registry was made.\n";
}

std::string conflictingOptions(std::string_view first, std::string_view second) {
  return "Error: " + std::string(first) + " and " + std::string(second) +
         " cannot go together; tandrivo /? lists the options. No changes to registry was made.\n";
}

std::string endOfOptionsWithoutCommand() {
  return "Error: -- goes only with --shell, which runs the program after it: tandrivo --shell "
         "C:\\ruk -- PROGRAM ARGUMENTS... No changes to registry was made.\n";
}

std::string emptyRootFor(std::string_view option, bool list) {
  const std::string named(option);
  return "Error: the root directory given to " + named + " is empty; without a root, " + named +
         (list ? " shows every kept record." : " takes back the latest run.") +
         " No changes to registry was made.\n";
}

std::string allWithoutUndo(std::string_view option) {
  return "Error: " + std::string(option) +
         " goes only with --undo: tandrivo --undo --all takes back every kept run. No changes to "
         "registry was made.\n";
}

std::string allWithRoot(std::string_view root) {
  return "Error: --undo --all takes back every kept run and no root directory; tandrivo --undo " +
         std::string(root) + " takes back those of one root. No changes to registry was made.\n";
}

std::string quotedRoot(std::string_view root) {
  return "\"" + std::string(withoutTrailingBackslashes(root)) + "\"";
}

std::string manyRoots(const std::vector<std::string>& roots, std::string_view joined) {
  return "Error: " + std::to_string(roots.size()) +
         " root directories were given, where one is expected: " + listed(roots) +
         ". A root with blanks in it is typed in quotation marks: " + std::string(joined) +
         ". No changes to registry was made.\n";
}

std::string completionHeading(std::string_view root, Scope scope) {
  // The root is inserted as it is: a "%" in it is text, never a format.
  std::string text =
      capitalised(keysOf(scope).environmentName) + " will be set after restarting the computer \n";
  text.append("to the ruk root directory: ").append(root).append("\n\n");
  return text;
}

std::string unchangedHeading(std::string_view root, Scope scope) {
  return "The " + std::string(keysOf(scope).environmentName) +
         " already holds the ruk root directory: " + std::string(root) + "\n";
}

std::string notifiedHeading(std::string_view root, Scope scope) {
  return capitalised(keysOf(scope).environmentName) +
         " is set to the ruk root directory: " + std::string(root) + "\n\n";
}

std::string relativeRoot(std::string_view root) {
  return "Warning: the root directory " + std::string(root) +
         " is relative: every program will look for it from its own current folder or drive.\n";
}

namespace {

std::string_view asTyped(bool used) {
  return used ? "used as typed" : "written as typed";
}

}  // namespace

std::string missingRoot(std::string_view root, bool used) {
  return "Warning: the root directory " + std::string(root) + " does not exist; the values are " +
         std::string(asTyped(used)) + ".\n";
}

std::string slashInRoot(std::string_view root, std::string_view meant, bool used) {
  return "Warning: the root directory " + std::string(root) +
         " holds /, which not every Windows program reads as \\; " + std::string(meant) +
         " is probably what was meant. The values are " + std::string(asTyped(used)) + ".\n";
}

std::string missingBin(std::string_view root, std::string_view bin) {
  return "Warning: the root directory " + std::string(root) +
         " has no bin folder: " + std::string(bin) + ", which PATH gains, does not exist.\n";
}

std::string replacedValues(const std::vector<std::string>& variables, Scope scope) {
  const std::string names = listed(variables);
  if (variables.size() == 1) {
    return "Warning: " + names + " held another value, which this run replaces; " +
           undoCommand(scope) + " gives it back.\n";
  }
  return "Warning: " + names + " held other values, which this run replaces; " +
         undoCommand(scope) + " gives them back.\n";
}

std::string trailingBackslash(std::string_view root, std::string_view libraryPath,
                              std::string_view meant, bool used) {
  return "Warning: the root directory " + std::string(root) +
         " ends with a backslash, so every value has a doubled one (LIBRARY_PATH is " +
         std::string(libraryPath) + "); " + std::string(meant) +
         " is probably what was meant. The values are " + std::string(asTyped(used)) + ".\n";
}

std::string waitingForLock() {
  return "Waiting for another tandrivo to finish (at most " +
         std::to_string(kLockTimeoutMs / 1000) + " seconds)...\n";
}

std::string broadcastTimedOut(std::uint32_t boundMs) {
  return "Warning: not every running program took the news that the environment changed within " +
         std::to_string(boundMs / 1000) + " seconds; those that did not see it after a restart.\n";
}

std::string broadcastFailed(std::string_view reason) {
  return "Warning: cannot tell running programs that the environment changed: " +
         std::string(reason) + ".\n";
}

std::string rootHasSeparator() {
  return "Error: the root directory must not contain \";\", which separates the entries of PATH. "
         "No changes to registry was made.\n";
}

std::string rootHasQuote(std::string_view root) {
  // A backslash right before a closing quote escapes it: "C:\ruk\" arrives
  // as C:\ruk". The root as meant is what stands before the quotation mark,
  // without the backslash, which would escape the quote again.
  std::string meant(withoutTrailingBackslashes(root.substr(0, root.find('"'))));
  if (meant.empty()) meant = "C:\\Program Files\\ruk";
  // A drive's own root, "C:\", is typed without quotation marks.
  const bool drive = isDriveName(meant);
  return "Error: the root directory " + std::string(root) +
         " contains a quotation mark, which no Windows path holds: a backslash right before a "
         "closing quote makes the quote part of the argument. Type the root without a trailing "
         "backslash, as " +
         (drive ? meant + "\\" : quotedRoot(meant)) + ". No changes to registry was made.\n";
}

std::string rootTooLong(std::size_t length, std::size_t limit) {
  return "Error: the root directory is " + std::to_string(length) + " characters long; at most " +
         std::to_string(limit) + " are supported. No changes to registry was made.\n";
}

std::string written(std::size_t count, Scope scope) {
  if (count == 1) return "1 variable was written; " + undoCommand(scope) + " takes it back.\n";
  return std::to_string(count) + " variables were written; " + undoCommand(scope) +
         " takes them back.\n";
}

std::string listFailure(const Failure& failure, std::string_view reason) {
  switch (failure.kind) {
    case Failure::Kind::ReadRecords:
      return "Error: cannot read the change records in " + failure.key + ": " +
             std::string(reason) + "\n";
    case Failure::Kind::BadRecord:
      return "Error: the change record " + failure.key + " " + failure.detail +
             "; nothing in it is guessed at.\n";
    default:
      return messages::failure(failure, reason);
  }
}

std::string failure(const Failure& failure, std::string_view reason) {
  const std::string because = std::string(": ").append(reason).append("\n");
  // A variable left as it was, for what `why` says of it.
  const auto left = [&](const std::string& why) {
    return "Error: environment variable " + failure.variable + why + "; left unchanged\n";
  };
  switch (failure.kind) {
    case Failure::Kind::Busy:
      return "Error: another run of Tandrivo is still changing the environment; waited " +
             std::to_string(kLockTimeoutMs / 1000) +
             " seconds for it to finish. No changes to registry was made.\n";
    case Failure::Kind::LockFailed:
      return "Error: cannot take the lock that keeps runs of Tandrivo apart: " +
             std::string(reason) + ". No changes to registry was made.\n";
    case Failure::Kind::OpenKey:
      return "Error: cannot open registry key " + failure.key + because;
    case Failure::Kind::NeedsElevation:
      return machineNeedsElevation(failure.key, reason);
    case Failure::Kind::ReadValue:
      return "Error: cannot read environment variable " + failure.variable + ", left unchanged" +
             because;
    case Failure::Kind::NotText:
      return left(" is of type " + typeName(failure.type) + ", not text");
    case Failure::Kind::DataPastText:
      return left(" holds more data after the end of its text, which rewriting it would lose");
    case Failure::Kind::OddSize:
      return left(" holds an odd number of bytes, which is not whole text");
    case Failure::Kind::KeptChanging:
      return left(" kept being changed by another program while it was being extended");
    case Failure::Kind::WriteValue:
      return "Error: cannot set environment variable " + failure.variable + because;
    case Failure::Kind::Flush:
      return "Error: cannot write registry hive " + failure.key + " to disk" + because;
    case Failure::Kind::StoreRecord:
      return "Error: cannot store the record of this run in " + failure.key + ": " +
             std::string(reason) + ". No changes to registry was made.\n";
    case Failure::Kind::AmendRecord:
      return "Error: cannot amend the change record " + failure.key + ": " + std::string(reason) +
             (failure.variable.empty() ? ". Nothing was taken back.\n"
                                       : "; " + failure.variable + " left unchanged\n");
    case Failure::Kind::ReadRecords:
      return "Error: cannot read the change records in " + failure.key + ": " +
             std::string(reason) + ". Nothing was taken back.\n";
    case Failure::Kind::BadRecord:
      if (failure.duringRun) {
        return "Error: the change record " + failure.key + " " + failure.detail +
               "; nothing in it is guessed at." + deleteAdvice(failure.key) +
               " No changes to registry was made.\n";
      }
      return "Error: the change record " + failure.key + " " + failure.detail +
             "; nothing in it is guessed at, so nothing was taken back." +
             deleteAdvice(failure.key) + "\n";
    case Failure::Kind::NewerRecord:
      return "Error: the change record " + failure.key +
             " was written by a newer tandrivo; take it back with that version. No changes to "
             "registry was made.\n";
    case Failure::Kind::TooManyZeros:
      return left(" ends in " + std::to_string(failure.count) +
                  " zero characters, more than its record can say");
    case Failure::Kind::ChangedSince:
      return left(" was changed after the run, by hand or by another program");
    case Failure::Kind::DeleteValue:
      return "Error: cannot delete environment variable " + failure.variable + because;
    case Failure::Kind::RemoveRecord:
      return "Error: cannot remove the change record " + failure.key + because;
  }
  return "Error" + because;
}

namespace {

std::string_view pathOf(bool onMachinePath) {
  return onMachinePath ? "the machine's PATH" : "the user's PATH";
}

}  // namespace

std::string shadowedProgram(std::string_view file, bool onMachinePath, std::string_view program,
                            std::string_view treeFile) {
  return "Warning: " + std::string(file) + " comes first on " + std::string(pathOf(onMachinePath)) +
         ", so " + std::string(program) + " runs it, not " + std::string(treeFile) + ".\n";
}

std::string shadowedPrograms(std::string_view folder, bool onMachinePath,
                             const std::vector<std::string>& programs, std::string_view treeBin) {
  return "Warning: " + std::string(folder) + " comes first on " +
         std::string(pathOf(onMachinePath)) + " and holds " + std::to_string(programs.size()) +
         " of the tree's programs (" + listed(programs, ", ") +
         "), so they run from there, not from " + std::string(treeBin) + ".\n";
}

std::string earlierTree(std::string_view entry, std::string_view earlierRoot,
                        std::string_view treeBin, std::string_view root, Scope scope) {
  const std::string earlier(earlierRoot);
  return "Warning: " + std::string(entry) + ", of the earlier run for " + earlier +
         ", comes before " + std::string(treeBin) + " on " +
         std::string(pathOf(scope->machineWide)) + ", so the programs of " + earlier +
         " run, not those of " + std::string(root) + "; " + undoCommand(scope) + " " + earlier +
         " takes it away.\n";
}

std::string sameFolderSpelledOtherwise(std::string_view list, std::string_view held,
                                       std::string_view entry) {
  const std::string name(list);
  return "Warning: " + name + " already holds " + std::string(held) + ", the same folder as " +
         std::string(entry) +
         " spelled otherwise; entries are compared exactly, so both "
         "spellings are now on " +
         name + ".\n";
}

std::string machineValueHidden(std::string_view variable, std::string_view machineText,
                               std::string_view written) {
  return "Warning: the machine's environment sets " + std::string(variable) + " to " +
         std::string(machineText) + "; for this user the value written, " + std::string(written) +
         ", replaces it.\n";
}

std::string firstAfterMachinePath(std::string_view root, std::string_view treeBin) {
  const std::string typed = quoteArgument(root);
  return "Warning: --first puts " + std::string(treeBin) +
         " first on the user's PATH, but every program searches the machine's PATH before it; "
         "tandrivo --machine --first " +
         typed +
         ", run as an administrator, puts the tree first for every program, and tandrivo "
         "--shell " +
         typed + " or tandrivo --print FORMAT " + typed + " for one console or job.\n";
}

std::string switchRunHeading(std::string_view root) {
  return "Then the run for the ruk root directory " + std::string(root) + ":\n";
}

std::string switchWouldChange(std::size_t runs, std::size_t givenBack, std::size_t changed) {
  return std::to_string(runs) + (runs == 1 ? " run" : " runs") + " would be taken back, changing " +
         std::to_string(givenBack) + (givenBack == 1 ? " variable" : " variables") +
         ", and the run would change " + std::to_string(changed) + "\n";
}

std::string switchedHeading(const std::vector<std::string>& others, std::string_view root,
                            Scope scope, bool notified) {
  return "The " + std::string(keysOf(scope).environmentName) +
         (notified ? " is switched from " : " will be switched from ") + listed(others) +
         " to the ruk root directory " + std::string(root) +
         (notified ? "" : " after restarting the computer") + ": every kept run of " +
         listed(others, " and of ") + " is taken back.\n\n";
}

std::string switchStopped(const std::vector<std::string>& variables, std::string_view other,
                          std::string_view root, Scope scope) {
  const std::string cause = variables.empty()
                                ? "the runs of " + std::string(other) + " cannot all be taken back"
                                : listed(variables) + (variables.size() == 1 ? " was" : " were") +
                                      " changed since a run of " + std::string(other) + " set " +
                                      (variables.size() == 1 ? "it" : "them") +
                                      ", so taking the runs back would leave " +
                                      (variables.size() == 1 ? "it as it is" : "them as they are");
  return "Error: nothing was switched: " + cause + ". " + undoCommand(scope) + " " +
         quoteArgument(other) + " takes back the rest and reports what it leaves, or " +
         (scope->machineWide ? "tandrivo --machine " : "tandrivo ") + quoteArgument(root) +
         " sets " + std::string(root) + " beside it. No changes to registry was made.\n";
}

std::string switchCutShort(std::string_view root) {
  return "Error: the switch stopped there, before the run for " + std::string(root) +
         ": what the lines above give back is given back, and " + std::string(root) +
         " is not set.\n";
}

std::string switchWouldTakeBack(const std::vector<std::string>& others) {
  return "Every kept run of " + listed(others, " and of ") + " would be taken back.\n";
}

std::string inPlace(std::string_view root) {
  return std::string(root) + " is in place.\n";
}

std::string variablesWouldChange(const std::vector<std::string>& variables) {
  return std::to_string(variables.size()) +
         (variables.size() == 1 ? " variable would change: " : " variables would change: ") +
         listed(variables, ", ") + ".\n";
}

std::string runsWouldBeTakenBack(std::size_t count, const std::optional<std::string>& root) {
  return runsOf(count, root) + " would be taken back.\n";
}

std::string undoWouldTakeBack(const Record& record) {
  if (record.start) {
    return "The earlier runs of " + record.root + " (record " + std::to_string(record.number) +
           ") would be taken back.\n";
  }
  return "The run of " + record.root + " (record " + std::to_string(record.number) +
         ") would be taken back.\n";
}

std::string checkWithNotify() {
  return "Error: --check and --notify cannot go together: a check changes nothing, so there is "
         "nothing to tell running programs. No changes to registry was made.\n";
}

std::string machineNeedsElevation(std::string_view key, std::string_view reason) {
  return "Error: cannot open registry key " + std::string(key) +
         " for setting values: " + std::string(reason) +
         ". Setting the machine environment needs an elevated Command Prompt (Run as "
         "administrator). No changes to registry was made.\n";
}

std::string systemAccountsOwnEnvironment() {
  return "Warning: this runs as the system account, so the user environment it works on is the "
         "system account's own, which no person logs on with; --machine, or running in the "
         "signed-in user's context, is what reaches people.\n";
}

std::string notifyFromSystemAccount() {
  return "Warning: running as the system account, --notify reaches only the windows of its own "
         "session, never a signed-in user's desktop; programs there see the change after a "
         "restart.\n";
}

std::string userValueHidesMachine(std::string_view variable, std::string_view userText,
                                  std::string_view written) {
  return "Warning: the current user's environment sets " + std::string(variable) + " to " +
         std::string(userText) + "; for this user it hides the machine's value, " +
         std::string(written) + ".\n";
}

// --shell.

namespace {

constexpr std::string_view kNothingStarted = " Nothing was started.\n";

}  // namespace

std::string shellConflicts(const std::vector<std::string>& options) {
  return "Error: --shell cannot go together with " + listed(options) +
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
  const std::string where = searched ? "no folder of PATH holds " + std::string(file)
                                     : std::string(file) + " does not exist";
  return "Error: cannot find the program " + std::string(name) + ": " + where + "." +
         std::string(kNothingStarted);
}

std::string cannotStart(std::string_view file, std::string_view reason) {
  return "Error: cannot start the program " + std::string(file) + ": " + std::string(reason) +
         ".\n";
}

std::string cannotSetVariable(std::string_view name, std::string_view reason) {
  return "Error: cannot set " + std::string(name) + " for the program: " + std::string(reason) +
         "." + std::string(kNothingStarted);
}

std::string variableTooLong(std::string_view name, std::size_t length, std::size_t limit) {
  return "Error: cannot set " + std::string(name) + " for the program: with the tree's values it " +
         "would be " + std::to_string(length) + " characters long, and a variable holds at most " +
         std::to_string(limit) + "." + std::string(kNothingStarted);
}

// --print.

namespace {

constexpr std::string_view kFormats = "cmd, powershell, github or azure";
constexpr std::string_view kNothingPrinted = " Nothing was printed.\n";

}  // namespace

std::string printNeedsFormat(std::string_view typed) {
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

std::string cannotAppendTo(std::string_view variable, std::string_view file,
                           std::string_view reason) {
  return "Error: cannot add to the file " + std::string(file) + " that " + std::string(variable) +
         " names: " + std::string(reason) + ".\n";
}

std::string githubSetValue(std::string_view name, std::string_view value) {
  return "  " + std::string(name) + "=" + std::string(value) + "\n";
}

std::string githubPathGains(std::string_view folder) {
  return "  PATH gains " + std::string(folder) + " first\n";
}

// Who may change the tree, and the machine's keys of the program.

namespace {

constexpr std::string_view kNothingMade = " No changes to registry was made.\n";

// A path as typed at a Command Prompt: in quotation marks when it holds a
// blank.
std::string typed(std::string_view path) {
  if (path.find(' ') == std::string_view::npos) return std::string(path);
  return "\"" + std::string(path) + "\"";
}

std::string restrictTree(std::string_view root) {
  return " Restrict the tree first (icacls " + typed(root) +
         " /inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F *S-1-5-18:(OI)(CI)F "
         "*S-1-5-32-545:(OI)(CI)RX) or unpack it under C:\\Program Files.";
}

std::string changedBy(std::string_view folder, std::string_view principal) {
  return std::string(folder) + " can be changed by " + std::string(principal);
}

}  // namespace

std::string machineWritable(std::string_view folder, std::string_view principal, FolderRole role,
                            std::string_view root) {
  std::string text = "Error: " + changedBy(folder, principal) + ", not only by administrators: ";
  switch (role) {
    case FolderRole::GccPrograms:
      text +=
          "any user of this computer could put a program there, which gcc runs for every "
          "user through GCC_EXEC_PREFIX.";
      break;
    case FolderRole::BuildInput:
      text +=
          "any user of this computer could change the headers, libraries or parser "
          "skeletons that every build with the tree reads from there.";
      break;
    default:
      text +=
          "any user of this computer could put a program or a DLL there, and every user's "
          "programs, services running as the system account among them, would run it from "
          "the machine's PATH.";
      break;
  }
  return text + restrictTree(root) + std::string(kNothingMade);
}

std::string machineReplaceable(std::string_view folder, std::string_view principal,
                               std::string_view below, bool belowMissing, std::string_view root) {
  const std::string what = belowMissing
                               ? ", who could create " + std::string(below) +
                                     ", which does not exist yet, as a folder of their own."
                               : ", who could rename " + std::string(below) +
                                     " away and put a folder of their own in its place.";
  return "Error: " + changedBy(folder, principal) + what + restrictTree(root) +
         std::string(kNothingMade);
}

std::string machineOwner(std::string_view folder, std::string_view principal, std::string_view root,
                         bool inTree) {
  const std::string command = inTree ? "icacls " + typed(root) + " /setowner *S-1-5-32-544 /T"
                                     : "icacls " + typed(folder) + " /setowner *S-1-5-32-544";
  return "Error: " + std::string(folder) + " is owned by " + std::string(principal) +
         ", who can always change who may write to it. Make Administrators its owner first (" +
         command + ")." + std::string(kNothingMade);
}

std::string machineUnreadable(std::string_view folder, std::string_view reason) {
  return "Error: cannot read who may change " + std::string(folder) + ": " + std::string(reason) +
         "; a tree for every user must be one whose access can be checked." +
         std::string(kNothingMade);
}

std::string machineMissingRoot(std::string_view root) {
  return "Error: the root directory " + std::string(root) +
         " does not exist: whoever creates it first would own what every user runs from its "
         "bin folder on the machine's PATH. Unpack the tree first, under C:\\Program Files." +
         std::string(kNothingMade);
}

std::string machineRelativeRoot(std::string_view root) {
  return "Error: the root directory " + std::string(root) +
         " is relative: every program would look for it from its own current folder or drive, "
         "and run what it finds there. Give --machine the full path, such as "
         "\"C:\\Program Files\\ruk\"." +
         std::string(kNothingMade);
}

std::string machineNetworkRoot(std::string_view root, std::string_view realPath) {
  const std::string where = realPath.empty()
                                ? std::string(" is on the network")
                                : " leads to " + std::string(realPath) + ", on the network";
  return "Error: the root directory " + std::string(root) + where +
         ": whoever controls the share, or the network on the way, would control what every "
         "user runs from the machine's PATH. Unpack the tree on a local drive, under "
         "C:\\Program Files." +
         std::string(kNothingMade);
}

std::string noAccessLists(std::string_view root, bool machine) {
  const std::string start = (machine ? "Error: " : "Warning: ") +
                            std::string("the root directory ") + std::string(root) +
                            " is on a volume that keeps no access lists (FAT or exFAT): any user "
                            "of this computer could ";
  if (!machine) return start + "put programs in it that then run as you.\n";
  return start +
         "put programs in it that every user, services running as the system account among "
         "them, would run from the machine's PATH. Unpack the tree on an NTFS volume, under "
         "C:\\Program Files." +
         std::string(kNothingMade);
}

std::string unreadableMachineKey(std::string_view key, std::string_view reason) {
  return "Error: cannot read who may change " + std::string(key) + ": " + std::string(reason) +
         "." + std::string(kNothingMade);
}

std::string untrustedMachineKey(std::string_view key, std::string_view principal, bool owner) {
  const std::string who =
      owner ? " is owned by " + std::string(principal) +
                  ", not by Administrators, SYSTEM or TrustedInstaller"
            : " can be changed by " + std::string(principal) + ", not only by administrators";
  return "Error: " + std::string(key) + who +
         ": whoever may change it may change the records whose values tandrivo --undo --machine "
         "writes into every user's environment, so it is not used. Check what it holds, then "
         "delete it (reg delete \"" +
         std::string(key) + "\" /f)." + std::string(kNothingMade);
}

std::string userWritable(std::string_view folder, std::string_view principal, FolderRole role) {
  if (role == FolderRole::BuildInput) {
    return "Warning: " + changedBy(folder, principal) +
           ": any user of this computer could change the headers, libraries or parser skeletons "
           "that every build with the tree reads from there.\n";
  }
  return "Warning: " + changedBy(folder, principal) +
         ": any user of this computer could put programs there that then run as you.\n";
}

std::string userReplaceable(std::string_view folder, std::string_view principal,
                            std::string_view below, bool belowMissing) {
  const std::string what =
      belowMissing ? ", who could create " + std::string(below) + ", which does not exist yet,"
                   : ", who could rename " + std::string(below) +
                         " away and put a folder of their own in its place,";
  return "Warning: " + changedBy(folder, principal) + what +
         " with programs that then run as you.\n";
}

std::string ownerWarning(std::string_view folder, std::string_view principal) {
  return "Warning: " + std::string(folder) + " is owned by " + std::string(principal) +
         ", who can always change who may write to it.\n";
}

}  // namespace tandrivo::messages
