/*
 * Builds the sentences the program says to its user, from plans, records and failures to refusals
 * and warnings. The functions return finished text and print nothing, so where it goes and what
 * status follows is the caller's choice. They keep no state; small helpers in unnamed namespaces
 * supply the shared parts: lists of names, the undo command, closing sentences, and advice on
 * restricting a tree. Names, paths and reasons from outside go through shown as a rule before they
 * join a sentence. Many refusals end with the same sentence about the registry, and nothingPrinted
 * finds and replaces exactly that ending, so its wording must stay the same throughout.
 */
#include "frontend/messages.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "envwriter/session.h"
#include "frontend/quoting.h"
#include "frontend/shown_text.h"
#include "platform/text.h"

#ifndef TANDRIVO_VERSION
#error "TANDRIVO_VERSION, the version the build gives the program, is not defined"
#endif

namespace tandrivo::messages {
namespace {

// "A", "A and B", "A, B and C"; with `last` ", ", "A, B, C".
std::string listed(const std::vector<std::string>& names, std::string_view last = " and ") {
  // An empty list gives an empty string, so callers that may have no names test for that first, as
  // except does.
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The separator goes before each name but the first. With three names, i = 1 gives ", "
    // because 2 is not 3, and i = 2 gives `last` because 3 is 3; with two names `last` is the one
    // separator used.
    if (i > 0) text += i + 1 == names.size() ? last : ", ";
    text += shown(names[i]);
  }
  return text;
}

// What takes a run back in `scope`, as the user types it.
std::string undoCommand(Scope scope) {
  // Copied into a std::string because the callers join it with +, which does not take a
  // string_view beside a string.
  return std::string(scope->undoCommand);
}

// Lets a phrase written for the middle of a sentence, such as the one runOf returns, open a
// sentence as well.
std::string capitalised(std::string_view text) {
  std::string first(text);
  // Changes nothing but a first byte from a to z. The locale plays no part, and a text that starts
  // with a digit, a capital or a byte outside ASCII comes back as it was.
  if (!first.empty() && first[0] >= 'a' && first[0] <= 'z')
    first[0] = static_cast<char>(first[0] - 'a' + 'A');
  return first;
}

// How to go on past a record the program will not read.
std::string deleteAdvice(const std::string& key) {
  // Starts with a blank and ends with a full stop, so it can follow a finished sentence and have
  // another after it.
  return " Delete it with reg delete " + shown(key) + " /f to go on.";
}

// The text of a value for one side of "before -> after". Empty text is spelled out, since nothing
// at all after the arrow would read like a missing value. The type is named only when it is not
// String, the usual case.
std::string describe(ValueType type, const std::string& text) {
  std::string described = text.empty() ? "(empty)" : shown(text);
  if (type != ValueType::String) described += " (" + typeName(type) + ")";
  return described;
}

// Describes what was really read from the registry, including the ways in which it may not be
// plain, well-ended text. The overload above takes text that is already known and adds only the
// type.
std::string describe(const ValueRead& value) {
  // Only Found goes on past the switch: the other two outcomes have their own words, and neither
  // the type nor the data is looked at for them.
  switch (value.outcome) {
    case ValueRead::Outcome::NotFound:
      return "(not set)";
    case ValueRead::Outcome::Failed:
      return "(cannot be read)";
    case ValueRead::Outcome::Found:
      break;
  }
  // Data that is not text is told by type and size alone, since its bytes would mean nothing to
  // the reader as characters.
  if (!isText(value.type)) {
    return "(" + typeName(value.type) + ", " + std::to_string(value.data.size()) + " bytes)";
  }
  const StoredText stored = readStoredText(value.data);
  std::string described = describe(value.type, stored.text);
  // More data or an odd byte count is reported ahead of a missing end, so a value gets one remark
  // at most.
  if (stored.dataPastText || stored.oddSize) {
    described += " (and more data)";
  } else if (stored.endingZeros == 0 && !value.data.empty()) {
    // A value with no bytes at all is left out here: it has no text that could lack an end.
    described += " (without a terminating zero)";
  }
  return described;
}

}  // namespace

// One line of a plan, or of a report on what was done: the variable, what happens to it, and its
// value before and after where the two differ. The value before comes as it was read, so oddities
// in it are shown too.
std::string plannedChange(const Change& change) {
  const std::string name = shown(change.variable);
  switch (change.action) {
    case Change::Action::Unchanged:
      return name + ": unchanged, " + describe(change.before) + "\n";
    case Change::Action::Set:
      return name + ": set, " + describe(change.before) + " -> " +
             describe(change.type, change.after) + "\n";
    // `first` tells the two ways of extending a value apart, at its front or at its end; `after`
    // is the whole new value and not just the part added.
    case Change::Action::Appended:
      return name + (change.first ? ": put first, " : ": appended, ") + describe(change.before) +
             " -> " + describe(change.type, change.after) + "\n";
    case Change::Action::Left:
      return name + ": left as it is, " + describe(change.before) + "\n";
    // What is given back is a value read from a record, with a type and data of its own, so it is
    // described like `before` and not as plain text like `after`.
    case Change::Action::Restored:
      return name + ": restored, " + describe(change.before) + " -> " + describe(change.given) +
             "\n";
    case Change::Action::Deleted:
      return name + ": deleted, " + describe(change.before) + " -> (not set)\n";
    // A later run set this variable too, so taking back the earlier one must not disturb it; the
    // line names the root of that later run.
    case Change::Action::KeptLater:
      return name + ": left as the later run for " + shown(change.laterRoot) + " set it, " +
             describe(change.before) + "\n";
  }
  // Reached only by an action that has no case above; the line then names the variable and claims
  // nothing about it.
  return name + "\n";
}

// Only 1 takes the singular, so a count of 0 reads "0 variables would change".
std::string wouldChange(std::size_t count) {
  return std::to_string(count) +
         (count == 1 ? " variable would change\n" : " variables would change\n");
}

// Without a root the question was about all the runs, so the answer names none.
std::string nothingToUndo(const std::optional<std::string>& root) {
  if (!root) return "Nothing to undo.\n";
  return "Nothing to undo for " + shown(*root) + ".\n";
}

namespace {

// How a record is named: a run, or the start record's parts of one root.
std::string runOf(const Record& record) {
  // The start record stands for several runs, so this phrase is plural while the one below is
  // singular. Whoever adds a verb has to test record.start again, as tookBack does.
  if (record.start) return "the earlier runs for the ruk root directory " + shown(record.root);
  return "the run of " + shown(record.time) + " for the ruk root directory " + shown(record.root);
}

// Opens a sentence about several runs at once: all the kept ones, or those of one root. The verb
// that follows it is plural.
std::string runsOf(std::size_t count, const std::optional<std::string>& root) {
  if (!root) return "The " + std::to_string(count) + " kept runs";
  return "The " + std::to_string(count) + " runs of " + shown(*root);
}

}  // namespace

// Ends in a colon, as a heading for the lines of the changes it announces.
std::string wouldTakeBack(const Record& record) {
  return "Taking back " + runOf(record) + ":\n";
}

namespace {

// ", except PATH, which is left as it is".
std::string except(const std::vector<std::string>& left) {
  // With nothing left out the result is empty, and the caller's sentence closes with its own full
  // stop just the same.
  if (left.empty()) return {};
  return ", except " + listed(left) +
         (left.size() == 1 ? ", which is left as it is" : ", which are left as they are");
}

}  // namespace

// Reports one run taken back. The phrase from runOf is capitalised because it opens the sentence
// here, and the verb follows its number: "The earlier runs ... are", "The run of ... is". The
// blank line sets it off from what comes next.
std::string tookBack(const Record& record, const std::vector<std::string>& left) {
  return capitalised(runOf(record)) + (record.start ? " are" : " is") + " taken back" +
         except(left) + ".\n\n";
}

// The same report for several runs taken back together, with one list of the variables that were
// left for all of them.
std::string runsTakenBack(std::size_t count, const std::optional<std::string>& root,
                          const std::vector<std::string>& left) {
  return runsOf(count, root) + " are taken back" + except(left) + ".\n\n";
}

// Explains an undo that changed no variable. The changes are grouped by reason into clauses, the
// clauses are sorted by size, and the largest is told last without its names. It needs at least
// one change that was Left, KeptLater or Unchanged; other actions add nothing to the sentence.
std::string nothingGivenBack(std::string_view root, const std::vector<Change>& changes) {
  // One clause for the variables changed since, one for those each later run
  // set, one for those that already held what they held before; the largest
  // last, as "the other variables".
  struct Clause {
    // The names as they came; listed puts them through shown when the sentence is built.
    std::vector<std::string> names;
    // Both start with a blank, so they can follow a name or a list directly.
    std::string one, many;  // what is said of one variable, and of several
  };
  std::vector<Clause> clauses;
  // Adds a name to the clause with the same reason, or starts a new clause. The singular wording
  // serves as the key: for a later run it holds that run's root, so two later runs get two
  // clauses.
  const auto add = [&](const std::string& one, const std::string& many, const std::string& name) {
    for (Clause& clause : clauses) {
      if (clause.one == one) return clause.names.push_back(name);
    }
    clauses.push_back({{name}, one, many});
  };
  // Three passes, not one, fix the order in which the reasons first appear: changed since, left
  // for a later run, already as before. The stable sort below keeps that order among clauses of
  // the same size.
  for (const Change& change : changes) {
    if (change.action == Change::Action::Left)
      add(" was changed since", " were changed since", change.variable);
  }
  for (const Change& change : changes) {
    if (change.action != Change::Action::KeptLater) continue;
    add(" is left as the later run for " + shown(change.laterRoot) + " set it",
        " are left as the later run for " + shown(change.laterRoot) + " set them", change.variable);
  }
  for (const Change& change : changes) {
    if (change.action != Change::Action::Unchanged) continue;
    add(" already holds what it held before the run", " already hold what they held before the run",
        change.variable);
  }
  // Puts the smallest clause first, so that the short lists are spelled out and the longest can be
  // called "the other variables".
  std::stable_sort(clauses.begin(), clauses.end(), [](const Clause& a, const Clause& b) {
    return a.names.size() < b.names.size();
  });
  std::string text = "Nothing was given back: ";
  // For example, with A changed since and B and C already as before, the sizes are 1 and 2, and
  // the text is "A was changed since, and the other variables already hold what they held before
  // the run."
  for (std::size_t i = 0; i < clauses.size(); ++i) {
    const Clause& clause = clauses[i];
    const bool last = i + 1 == clauses.size();
    if (i > 0) text += last ? ", and " : ", ";
    // With a single reason there are no "other" variables to speak of, so the sentence covers all
    // of them. "Every variable" is singular, hence `one`, whatever the number of names.
    if (clauses.size() == 1) {
      text += "every variable the run of " + shown(root) + " set" + clause.one;
    } else if (last) {
      text += clause.names.size() == 1 ? "the other variable" + clause.one
                                       : "the other variables" + clause.many;
    } else {
      text += listed(clause.names) + (clause.names.size() == 1 ? clause.one : clause.many);
    }
  }
  return text + ".\n";
}

// The macro stands between two literals and is joined with them when compiled, so the build has to
// define it as a quoted string and not as a bare number.
std::string version() {
  return "Tandrivo " TANDRIVO_VERSION "\n";
}

namespace {

// kPrintFormats as a sentence tells them: "cmd, powershell, github or azure".
std::string formatChoices() {
  std::string choices;
  // The array itself gives the count, so a format added to kPrintFormats shows up both in the help
  // and in the error about a wrong format.
  const std::size_t count = std::size(kPrintFormats);
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) choices += i + 1 == count ? " or " : ", ";
    choices += kPrintFormats[i];
  }
  return choices;
}

}  // namespace

// The lines of the help. The line on formats is put together here, between the two fixed blocks,
// because it lists the formats the program knows; its place in the output is therefore set by
// which array a line stands in.
std::vector<std::string> options() {
  std::vector<std::string> lines(std::begin(kOptionsBeforeFormats),
                                 std::end(kOptionsBeforeFormats));
  lines.push_back(std::string(kFormatsLineStart) + formatChoices() + "\n");
  lines.insert(lines.end(), std::begin(kOptionsAfterFormats), std::end(kOptionsAfterFormats));
  return lines;
}

// The start record gets a heading of its own: its time is the end of a span, "up to", and it names
// no root here, as it may hold the parts of several.
std::string recordHeading(const Record& record) {
  if (record.start) {
    return "Record " + std::to_string(record.number) +
           ", the earlier runs folded into one, up to " + shown(record.time) + ":\n";
  }
  return "Record " + std::to_string(record.number) + " of " + shown(record.time) +
         " for the ruk root directory " + shown(record.root) + ":\n";
}

// One indented line under a record's heading. An empty entry or root leaves its part out: with
// name PATH, entry C:\ruk\bin and root C:\ruk the line is "  PATH C:\ruk\bin, of C:\ruk", and with
// the name alone just "  PATH".
std::string recordVariable(std::string_view name, std::string_view root, std::string_view entry) {
  std::string line = "  " + shown(name);
  if (!entry.empty()) line += " " + shown(entry);
  if (!root.empty()) line += ", of " + shown(root);
  return line + "\n";
}

std::string noRecords(const std::optional<std::string>& root) {
  if (!root) return "No runs are recorded.\n";
  return "No runs are recorded for " + shown(*root) + ".\n";
}

// `meant` is the known option nearest to what was typed, when the caller found one. It replaces
// the hint about roots below, so the user gets one guess and not two.
std::string unknownOption(std::string_view option, const std::optional<std::string>& meant) {
  std::string text = "Error: unknown option " + shown(option) + ";";
  if (meant) text += " did you mean " + *meant + "?";
  text += " tandrivo /? lists the options.";
  // A word near no option may have been meant as a root.
  if (!meant && !option.empty() && option[0] == '/') {
    // All the slashes are turned, not just the first: /tools/ruk is offered as \tools\ruk, which
    // no longer looks like an option.
    std::string root(option);
    std::replace(root.begin(), root.end(), '/', '\\');
    text +=
        " A root directory that begins with / can be typed with \\ instead: " + shown(root) + ".";
  }
  return text + " No changes to registry was made.\n";
}

// Names the two options as the user typed them, in the order the caller gives.
std::string conflictingOptions(std::string_view first, std::string_view second) {
  return "Error: " + shown(first) + " and " + shown(second) +
         " cannot go together; tandrivo /? lists the options. No changes to registry was made.\n";
}

std::string endOfOptionsWithoutCommand() {
  return "Error: -- goes only with --shell, which runs the program after it: tandrivo --shell "
         "C:\\ruk -- PROGRAM ARGUMENTS... No changes to registry was made.\n";
}

// An empty root is refused and not taken as "no root", since that would widen the request: a
// script with an unset variable would undo the latest run or list everything. `list` picks which
// of the two is explained.
std::string emptyRootFor(std::string_view option, bool list) {
  const std::string named = shown(option);
  return "Error: the root directory given to " + named + " is empty; without a root, " + named +
         (list ? " shows every kept record." : " takes back the latest run.") +
         " No changes to registry was made.\n";
}

std::string allWithoutUndo(std::string_view option) {
  return "Error: " + shown(option) +
         " goes only with --undo: tandrivo --undo --all takes back every kept run. No changes to "
         "registry was made.\n";
}

// Points to the command without --all, which already takes back all the runs of the one root.
std::string allWithRoot(std::string_view root) {
  return "Error: --undo --all takes back every kept run and no root directory; tandrivo --undo " +
         shown(root) + " takes back those of one root. No changes to registry was made.\n";
}

std::string quotedRoot(std::string_view root) {
  return "\"" + shown(withoutTrailingBackslashes(root)) + "\"";
}

// The usual cause is a path with blanks typed without quotation marks, which arrives as several
// arguments. `joined` is the caller's proposal for the one root that was meant and is shown as
// given, next to the pieces.
std::string manyRoots(const std::vector<std::string>& roots, std::string_view joined) {
  return "Error: " + std::to_string(roots.size()) +
         " root directories were given, where one is expected: " + listed(roots) +
         ". A root with blanks in it is typed in quotation marks: " + shown(joined) +
         ". No changes to registry was made.\n";
}

std::string completionHeading(std::string_view root, Scope scope) {
  // The root is inserted as it is shown: a "%" in it is text, never a format.
  std::string text =
      capitalised(scope->environmentName) + " will be set after restarting the computer \n";
  // The empty line at the end separates the heading from the lines on the single variables.
  text.append("to the ruk root directory: ").append(shown(root)).append("\n\n");
  return text;
}

std::string unchangedHeading(std::string_view root, Scope scope) {
  return "The " + std::string(scope->environmentName) +
         " already holds the ruk root directory: " + shown(root) + "\n";
}

// The counterpart of completionHeading for a run that told the running programs: it speaks of what
// is set and asks for no restart.
std::string notifiedHeading(std::string_view root, Scope scope) {
  return capitalised(scope->environmentName) + " is set to the ruk root directory: " + shown(root) +
         "\n\n";
}

// A drive is named beside the folder because a path such as \ruk depends on the current drive,
// while ruk\tools depends on the current folder.
std::string relativeRoot(std::string_view root) {
  return "Warning: the root directory " + shown(root) +
         " is relative: every program will look for it from its own current folder or drive.\n";
}

namespace {

// The same warnings serve commands that write the values and commands that only use them, and the
// second kind must not claim that something was written.
std::string_view asTyped(bool used) {
  return used ? "used as typed" : "written as typed";
}

// Shared by a warning and by the error for --machine. It starts in the middle of a sentence and
// ends with a full stop, so the caller supplies the subject and a blank before it.
constexpr std::string_view kDroppedAtEnd =
    "ends in a blank (or a dot), which Windows drops from the end of a name; type the folder as it "
    "is named.";

}  // namespace

// Only a warning, and the values stay as typed: the root may be created later. For --machine a
// missing root is an error, told by machineMissingRoot.
std::string missingRoot(std::string_view root, bool used) {
  return "Warning: the root directory " + shown(root) + " does not exist; the values are " +
         std::string(asTyped(used)) + ".\n";
}

// `name` is the one part of the path that ends in the blank or dot. It stands in quotation marks
// because a blank at its end could not be seen otherwise.
std::string nameDroppedAtEnd(std::string_view root, std::string_view name, bool used) {
  return "Warning: the name \"" + shown(name) + "\" in the root directory " + shown(root) + " " +
         std::string(kDroppedAtEnd) + " The values are " + std::string(asTyped(used)) + ".\n";
}

// The corrected spelling is only suggested; the root goes on exactly as it was typed, which the
// last sentence says.
std::string slashInRoot(std::string_view root, std::string_view meant, bool used) {
  return "Warning: the root directory " + shown(root) +
         " holds /, which not every Windows program reads as \\; " + shown(meant) +
         " is probably what was meant. The values are " + std::string(asTyped(used)) + ".\n";
}

// The folder is named because PATH gets it whether or not it is there.
std::string missingBin(std::string_view root, std::string_view bin) {
  return "Warning: the root directory " + shown(root) + " has no bin folder: " + shown(bin) +
         ", which PATH gains, does not exist.\n";
}

// Says that values of the user's own are overwritten, and how to get them back. The list must not
// be empty, as the names open the sentence.
std::string replacedValues(const std::vector<std::string>& variables, Scope scope) {
  const std::string names = listed(variables);
  if (variables.size() == 1) {
    return "Warning: " + names + " held another value, which this run replaces; " +
           undoCommand(scope) + " gives it back.\n";
  }
  return "Warning: " + names + " held other values, which this run replaces; " +
         undoCommand(scope) + " gives them back.\n";
}

// Shows the effect on one real value, `libraryPath`, so that the doubled backslash can be seen and
// need not be imagined.
std::string trailingBackslash(std::string_view root, std::string_view libraryPath,
                              std::string_view meant, bool used) {
  return "Warning: the root directory " + shown(root) +
         " ends with a backslash, so every value has a doubled one (LIBRARY_PATH is " +
         shown(libraryPath) + "); " + shown(meant) +
         " is probably what was meant. The values are " + std::string(asTyped(used)) + ".\n";
}

// Uses the same constant as the message of busy, so the wait announced here and the wait reported
// there agree. The division drops parts of a second.
std::string waitingForLock() {
  return "Waiting for another tandrivo to finish (at most " +
         std::to_string(kLockTimeoutMs / 1000) + " seconds)...\n";
}

// The bound is told in whole seconds: 5000 gives 5, and 5900 gives 5 as well.
std::string broadcastTimedOut(std::uint32_t boundMs) {
  return "Warning: not every running program took the news that the environment changed within " +
         std::to_string(boundMs / 1000) + " seconds; those that did not see it after a restart.\n";
}

std::string broadcastFailed(std::string_view reason) {
  return "Warning: cannot tell running programs that the environment changed: " + shown(reason) +
         ".\n";
}

std::string rootHasSeparator() {
  return "Error: the root directory must not contain \";\", which separates the entries of PATH. "
         "No changes to registry was made.\n";
}

// Explains a root that holds a quotation mark and offers the corrected one. Typed as "C:\ruk\",
// the root arrives as C:\ruk"; the mark is at index 6, the six characters before it are C:\ruk,
// and the advice is "C:\ruk". Options swallowed after the mark are cut off with it.
std::string rootHasQuote(std::string_view root) {
  // A backslash right before a closing quote escapes it: "C:\ruk\" arrives
  // as C:\ruk". The root as meant is what stands before the quotation mark,
  // without the backslash, which would escape the quote again.
  std::string meant(withoutTrailingBackslashes(root.substr(0, root.find('"'))));
  // Nothing is left when the mark comes first, or when only backslashes stand before it; a sample
  // path then shows the form.
  if (meant.empty()) meant = "C:\\Program Files\\ruk";
  // A drive's own root, "C:\", is typed without quotation marks.
  const bool drive = isDriveName(meant);
  // Typed as "C:\", a drive arrives as C:" and leaves C:, which alone would mean the current
  // folder on that drive. The backslash is therefore put back and the quotation marks are left
  // off, as they would bring the same trouble again.
  return "Error: the root directory " + shown(root) +
         " contains a quotation mark, which no Windows path holds: a backslash right before a "
         "closing quote makes the quote part of the argument. Type the root without a trailing "
         "backslash, as " +
         (drive ? shown(meant) + "\\" : quotedRoot(meant)) + ". No changes to registry was made.\n";
}

// Both numbers come from the caller, which must count them in the same unit for the comparison to
// make sense.
std::string rootTooLong(std::size_t length, std::size_t limit) {
  return "Error: the root directory is " + std::to_string(length) + " characters long; at most " +
         std::to_string(limit) + " are supported. No changes to registry was made.\n";
}

// The count goes with the way back, so the user learns the undo command at the moment something
// was written.
std::string written(std::size_t count, Scope scope) {
  if (count == 1) return "1 variable was written; " + undoCommand(scope) + " takes it back.\n";
  return std::to_string(count) + " variables were written; " + undoCommand(scope) +
         " takes them back.\n";
}

// The failures of a listing. The two kinds that have wording of their own here would otherwise
// speak of an undo or of changes not made, neither of which fits a command that only reads.
std::string listFailure(const Failure& failure, std::string_view reason) {
  switch (failure.kind) {
    case Failure::Kind::ReadRecords:
      return "Error: cannot read the change records in " + shown(failure.key) + ": " +
             shown(reason) + "\n";
    case Failure::Kind::BadRecord:
      return "Error: the change record " + shown(failure.key) + " " + shown(failure.detail) +
             "; nothing in it is guessed at.\n";
    default:
      // The qualified name is needed: inside this function `failure` is the parameter, which hides
      // the function of that name.
      return messages::failure(failure, reason);
  }
}

namespace {

// A variable left as it was, for what `why` says of it.
std::string leftUnchanged(const Failure& failure, const std::string& why) {
  // `why` starts with a blank and a verb and has no full stop, for example " holds an odd number
  // of bytes, which is not whole text".
  return "Error: environment variable " + shown(failure.variable) + why + "; left unchanged\n";
}

std::string busy() {
  return "Error: another run of Tandrivo is still changing the environment; waited " +
         std::to_string(kLockTimeoutMs / 1000) +
         " seconds for it to finish. No changes to registry was made.\n";
}

std::string lockFailed(std::string_view reason) {
  return "Error: cannot take the lock that keeps runs of Tandrivo apart: " + shown(reason) +
         ". No changes to registry was made.\n";
}

// Promises that nothing was changed, so it fits only a failure that comes before the first
// variable is written. The record has to be stored first, or a change could not be taken back.
std::string storeFailed(const Failure& failure, std::string_view reason) {
  return "Error: cannot store the record of this run in " + shown(failure.key) + ": " +
         shown(reason) + ". No changes to registry was made.\n";
}

// Without a variable the amendment failed before any was touched; with one, only that variable is
// said to be left, since others may have been given back already.
std::string amendFailed(const Failure& failure, std::string_view reason) {
  return "Error: cannot amend the change record " + shown(failure.key) + ": " + shown(reason) +
         (failure.variable.empty() ? ". Nothing was taken back.\n"
                                   : "; " + shown(failure.variable) + " left unchanged\n");
}

// The wording for an undo; listFailure tells the same kind without the last sentence, because a
// listing takes nothing back.
std::string readRecordsFailed(const Failure& failure, std::string_view reason) {
  return "Error: cannot read the change records in " + shown(failure.key) + ": " + shown(reason) +
         ". Nothing was taken back.\n";
}

std::string badRecord(const Failure& failure) {
  // The same bad record can stop a run that sets values or an undo. The ending tells the user
  // which of the two did not happen, and both say how to remove the record.
  if (failure.duringRun) {
    return "Error: the change record " + shown(failure.key) + " " + shown(failure.detail) +
           "; nothing in it is guessed at." + deleteAdvice(failure.key) +
           " No changes to registry was made.\n";
  }
  return "Error: the change record " + shown(failure.key) + " " + shown(failure.detail) +
         "; nothing in it is guessed at, so nothing was taken back." + deleteAdvice(failure.key) +
         "\n";
}

// Gives no advice to delete, unlike badRecord and olderRecord: a newer version can still read this
// record, and deleting it would lose the values it keeps.
std::string newerRecord(const Failure& failure) {
  return "Error: the change record " + shown(failure.key) +
         " was written by a newer tandrivo; take it back with that version. No changes to "
         "registry was made.\n";
}

std::string olderRecord(const Failure& failure) {
  return "Error: the change record " + shown(failure.key) +
         " was written by an earlier tandrivo, whose records this one does not read." +
         deleteAdvice(failure.key) + " No changes to registry was made.\n";
}

}  // namespace

// Turns a failure into its message, by kind. Short ones are built here and the longer ones in the
// helpers above. `reason` is the system's explanation and is used only by the kinds that have one;
// the others describe the value itself.
std::string failure(const Failure& failure, std::string_view reason) {
  // Holds the colon before the reason and the line break after it, so the messages that use it
  // must not end themselves. The helpers get the raw reason and put it through shown on their own.
  const std::string because = std::string(": ").append(shown(reason)).append("\n");
  // Captures by reference, which is fine because the lambda is called only before this function
  // returns.
  const auto left = [&](const std::string& why) { return leftUnchanged(failure, why); };
  switch (failure.kind) {
    case Failure::Kind::Busy:
      return busy();
    case Failure::Kind::LockFailed:
      return lockFailed(reason);
    case Failure::Kind::OpenKey:
      return "Error: cannot open registry key " + shown(failure.key) + because;
    case Failure::Kind::NeedsElevation:
      return machineNeedsElevation(failure.key, reason);
    case Failure::Kind::ReadValue:
      return "Error: cannot read environment variable " + shown(failure.variable) +
             ", left unchanged" + because;
    case Failure::Kind::NotText:
      return left(" is of type " + typeName(failure.type) + ", not text");
    case Failure::Kind::DataPastText:
      return left(" holds more data after the end of its text, which rewriting it would lose");
    case Failure::Kind::OddSize:
      return left(" holds an odd number of bytes, which is not whole text");
    case Failure::Kind::KeptChanging:
      return left(" kept being changed by another program while it was being extended");
    case Failure::Kind::WriteValue:
      return "Error: cannot set environment variable " + shown(failure.variable) + because;
    case Failure::Kind::Flush:
      return "Error: cannot write registry hive " + shown(failure.key) + " to disk" + because;
    case Failure::Kind::StoreRecord:
      return storeFailed(failure, reason);
    case Failure::Kind::AmendRecord:
      return amendFailed(failure, reason);
    case Failure::Kind::ReadRecords:
      return readRecordsFailed(failure, reason);
    case Failure::Kind::BadRecord:
      return badRecord(failure);
    case Failure::Kind::NewerRecord:
      return newerRecord(failure);
    case Failure::Kind::OlderRecord:
      return olderRecord(failure);
    case Failure::Kind::TooManyZeros:
      // `count` is the number of zero characters found. They matter because the value could not be
      // given back exactly from a record that cannot hold their number.
      return left(" ends in " + std::to_string(failure.count) +
                  " zero characters, more than its record can say");
    case Failure::Kind::ChangedSince:
      return left(" was changed after the run, by hand or by another program");
    case Failure::Kind::DeleteValue:
      return "Error: cannot delete environment variable " + shown(failure.variable) + because;
    case Failure::Kind::RemoveRecord:
      return "Error: cannot remove the change record " + shown(failure.key) + because;
  }
  // For a kind that has no case above: the reason still reaches the user, even though nothing says
  // what was being done.
  return "Error" + because;
}

namespace {

std::string_view pathOf(bool onMachinePath) {
  return onMachinePath ? "the machine's PATH" : "the user's PATH";
}

}  // namespace

// Told when another program of the same name is found earlier on PATH than the tree's: Windows
// runs the first match, so the order of the folders decides.
std::string shadowedProgram(std::string_view file, bool onMachinePath, std::string_view program,
                            std::string_view treeFile) {
  return "Warning: " + shown(file) + " comes first on " + std::string(pathOf(onMachinePath)) +
         ", so " + shown(program) + " runs it, not " + shown(treeFile) + ".\n";
}

// One warning for a folder that hides several programs, in place of one for each. The names stand
// in brackets after their count, so they are parted by commas throughout, without an "and".
std::string shadowedPrograms(std::string_view folder, bool onMachinePath,
                             const std::vector<std::string>& programs, std::string_view treeBin) {
  return "Warning: " + shown(folder) + " comes first on " + std::string(pathOf(onMachinePath)) +
         " and holds " + std::to_string(programs.size()) + " of the tree's programs (" +
         listed(programs, ", ") + "), so they run from there, not from " + shown(treeBin) + ".\n";
}

// An earlier run left its own tree ahead of this one. The command at the end names the earlier
// root, because undo without a root would take back the latest run and leave that entry where it
// is.
std::string earlierTree(std::string_view entry, std::string_view earlierRoot,
                        std::string_view treeBin, std::string_view root, Scope scope) {
  const std::string earlier = shown(earlierRoot);
  return "Warning: " + shown(entry) + ", of the earlier run for " + earlier + ", comes before " +
         shown(treeBin) + " on " + std::string(pathOf(scope->machineWide)) +
         ", so the programs of " + earlier + " run, not those of " + shown(root) + "; " +
         undoCommand(scope) + " " + earlier + " takes it away.\n";
}

// `written` is false when nothing was changed, as in a check, and then the sentence says what
// would happen. Two spellings of one folder do no harm to the search, but the second entry adds
// nothing.
std::string sameFolderSpelledOtherwise(std::string_view list, std::string_view held,
                                       std::string_view entry, bool written) {
  const std::string name(list);
  return "Warning: " + name + " already holds " + shown(held) + ", the same folder as " +
         shown(entry) + " spelled otherwise; entries are compared exactly, so both " +
         "spellings " + (written ? "are now" : "would be") + " on " + name + ".\n";
}

// For one user, a user variable takes the place of a machine variable of the same name.
// userValueHidesMachine tells the same clash from the side of a run for the whole machine.
std::string machineValueHidden(std::string_view variable, std::string_view machineText,
                               std::string_view written) {
  return "Warning: the machine's environment sets " + shown(variable) + " to " +
         shown(machineText) + "; for this user the value written, " + shown(written) +
         ", replaces it.\n";
}

// Windows puts the machine's PATH before the user's, so no place in the user's part can come ahead
// of it. The text therefore offers the two ways round this: writing the machine's PATH, or setting
// it for one console or job.
std::string firstAfterMachinePath(std::string_view root, std::string_view treeBin) {
  // Quoted once for all three commands in the text, so each can be typed as shown even when the
  // root holds blanks.
  const std::string typed = shown(quoteArgument(root));
  return "Warning: --first puts " + shown(treeBin) +
         " first on the user's PATH, but every program searches the machine's PATH before it; "
         "tandrivo --machine --first " +
         typed +
         ", run as an administrator, puts the tree first for every program, and tandrivo "
         "--shell " +
         typed + " or tandrivo --print FORMAT " + typed + " for one console or job.\n";
}

std::string switchRunHeading(std::string_view root) {
  return "Then the run for the ruk root directory " + shown(root) + ":\n";
}

// The summary of a switch that is only looked at. With 2, 3 and 1 it reads "2 runs would be taken
// back, changing 3 variables, and the run would change 1"; the last number needs no noun, as it
// follows the second.
std::string switchWouldChange(std::size_t runs, std::size_t givenBack, std::size_t changed) {
  return std::to_string(runs) + (runs == 1 ? " run" : " runs") + " would be taken back, changing " +
         std::to_string(givenBack) + (givenBack == 1 ? " variable" : " variables") +
         ", and the run would change " + std::to_string(changed) + "\n";
}

// `notified` tells whether running programs heard of the change; without that the switch shows
// only after a restart, and the sentence takes the future. The second list uses " and of " to fit
// "every kept run of": A and B give "of A and of B".
std::string switchedHeading(const std::vector<std::string>& others, std::string_view root,
                            Scope scope, bool notified) {
  return "The " + std::string(scope->environmentName) +
         (notified ? " is switched from " : " will be switched from ") + listed(others) +
         " to the ruk root directory " + shown(root) +
         (notified ? "" : " after restarting the computer") + ": every kept run of " +
         listed(others, " and of ") + " is taken back.\n\n";
}

// A switch is all or nothing at this point: if taking back the old runs would leave anything
// behind, nothing is begun. The text gives the cause and then two ways on, undoing what can be
// undone or setting the new root beside the old one.
std::string switchStopped(const std::vector<std::string>& variables, std::string_view other,
                          std::string_view root, Scope scope) {
  // The names may be missing, when the obstacle is not a changed variable; a general cause then
  // stands in. With PATH alone it reads "PATH was changed since a run of ... set it, so taking the
  // runs back would leave it as it is".
  const std::string cause = variables.empty()
                                ? "the runs of " + shown(other) + " cannot all be taken back"
                                : listed(variables) + (variables.size() == 1 ? " was" : " were") +
                                      " changed since a run of " + shown(other) + " set " +
                                      (variables.size() == 1 ? "it" : "them") +
                                      ", so taking the runs back would leave " +
                                      (variables.size() == 1 ? "it as it is" : "them as they are");
  return "Error: nothing was switched: " + cause + ". " + undoCommand(scope) + " " +
         shown(quoteArgument(other)) + " takes back the rest and reports what it leaves, or " +
         (scope->machineWide ? "tandrivo --machine " : "tandrivo ") + shown(quoteArgument(root)) +
         " sets " + shown(root) + " beside it. No changes to registry was made.\n";
}

// Unlike switchStopped, this comes after some values were given back, so it must not say that the
// registry is unchanged. It refers to the lines printed before it and has to follow them.
std::string switchCutShort(std::string_view root) {
  return "Error: the switch stopped there, before the run for " + shown(root) +
         ": what the lines above give back is given back, and " + shown(root) + " is not set.\n";
}

std::string switchWouldTakeBack(const std::vector<std::string>& others) {
  return "Every kept run of " + listed(others, " and of ") + " would be taken back.\n";
}

std::string inPlace(std::string_view root) {
  return shown(root) + " is in place.\n";
}

// Names the variables as well as counting them, where wouldChange gives the number alone.
std::string variablesWouldChange(const std::vector<std::string>& variables) {
  return std::to_string(variables.size()) +
         (variables.size() == 1 ? " variable would change: " : " variables would change: ") +
         listed(variables, ", ") + ".\n";
}

std::string runsWouldBeTakenBack(std::size_t count, const std::optional<std::string>& root) {
  return runsOf(count, root) + " would be taken back.\n";
}

// Names the record by its number, as recordHeading does in the listing, so the two can be matched.
std::string undoWouldTakeBack(const Record& record) {
  if (record.start) {
    return "The earlier runs of " + shown(record.root) + " (record " +
           std::to_string(record.number) + ") would be taken back.\n";
  }
  return "The run of " + shown(record.root) + " (record " + std::to_string(record.number) +
         ") would be taken back.\n";
}

// --notify is about changes made and --check makes none, so the pair is refused and neither option
// is silently ignored.
std::string checkWithNotify() {
  return "Error: --check and --notify cannot go together: a check changes nothing, so there is "
         "nothing to tell running programs. No changes to registry was made.\n";
}

// The message for the kind NeedsElevation in failure. The system's reason comes first, as a
// refusal of access may have causes other than a prompt that is not elevated.
std::string machineNeedsElevation(std::string_view key, std::string_view reason) {
  return "Error: cannot open registry key " + shown(key) + " for setting values: " + shown(reason) +
         ". Setting the machine environment needs an elevated Command Prompt (Run as "
         "administrator). No changes to registry was made.\n";
}

// The user environment belongs to the account that runs the program. Under the system account, as
// with a deployment tool, the run works but changes an environment that no signed-in person gets.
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

// The mirror of machineValueHidden: here the machine's value was written, and the user's own value
// still wins for this user.
std::string userValueHidesMachine(std::string_view variable, std::string_view userText,
                                  std::string_view written) {
  return "Warning: the current user's environment sets " + shown(variable) + " to " +
         shown(userText) + "; for this user it hides the machine's value, " + shown(written) +
         ".\n";
}

// --shell.

namespace {

// Starts with a blank and ends the line, so it must come last, after a full stop. cannotStart goes
// without it, since its own text already says that the program did not start.
constexpr std::string_view kNothingStarted = " Nothing was started.\n";

}  // namespace

// Takes all the options that clash, so the user can remove them in one go.
std::string shellConflicts(const std::vector<std::string>& options) {
  return "Error: --shell cannot go together with " + listed(options) +
         ": it writes nothing and only starts a program." + std::string(kNothingStarted);
}

std::string shellNeedsRoot() {
  return "Error: --shell needs the root directory, before any --: tandrivo --shell C:\\ruk "
         "[-- PROGRAM ARGUMENTS...]." +
         std::string(kNothingStarted);
}

// Words after the root are either a program without the -- before it or the rest of a root with
// blanks. The text covers both, because the words alone do not tell which was meant.
std::string shellTakesOneRoot(std::string_view root, const std::vector<std::string>& following) {
  // The words joined by blanks, so gcc and -v give "gcc -v". Used twice below, once as what was
  // typed and once in the corrected command.
  std::string words;
  for (const std::string& word : following) {
    words.append(words.empty() ? "" : " ").append(shown(word));
  }
  return "Error: --shell takes one root; what follows it (" + words +
         ") is a program to run: put -- before it, typed '--' in PowerShell, which drops a bare "
         "--: tandrivo --shell " +
         shown(quoteArgument(root)) + " '--' " + words +
         ". If it is part of the root, type the root in quotation marks." +
         std::string(kNothingStarted);
}

std::string emptyProgram() {
  return "Error: the program after -- is empty." + std::string(kNothingStarted);
}

// cmd treats characters such as % and & in its own way, so arguments for a batch file cannot be
// passed on unchanged. The command offered has the user call cmd openly, and both names in it are
// quoted for typing.
std::string batchFile(std::string_view root, std::string_view name) {
  return "Error: " + shown(name) +
         " is a batch file: cmd, which runs it, reads its arguments again by its own rules, so "
         "they could not arrive as typed. Run it as tandrivo --shell " +
         shown(quoteArgument(root)) + " -- cmd /c " + shown(quoteArgument(name)) + " ARGUMENTS..." +
         std::string(kNothingStarted);
}

// `searched` tells the two failures apart: a bare name that was looked for in the folders of PATH,
// or a path that was tried as it stands.
std::string programNotFound(std::string_view name, std::string_view file, bool searched) {
  const std::string where =
      searched ? "no folder of PATH holds " + shown(file) : shown(file) + " does not exist";
  return "Error: cannot find the program " + shown(name) + ": " + where + "." +
         std::string(kNothingStarted);
}

std::string cannotStart(std::string_view file, std::string_view reason) {
  return "Error: cannot start the program " + shown(file) + ": " + shown(reason) + ".\n";
}

std::string cannotSetVariable(std::string_view name, std::string_view reason) {
  return "Error: cannot set " + shown(name) + " for the program: " + shown(reason) + "." +
         std::string(kNothingStarted);
}

// The length is that of the whole variable with the tree's values added to it, so a PATH that was
// long before can reach the limit through a short root.
std::string variableTooLong(std::string_view name, std::size_t length, std::size_t limit) {
  return "Error: cannot set " + shown(name) + " for the program: with the tree's values it " +
         "would be " + std::to_string(length) + " characters long, and a variable holds at most " +
         std::to_string(limit) + "." + std::string(kNothingStarted);
}

// --print.

namespace {

// The counterpart of kNothingStarted for --print, and the ending that nothingPrinted puts in place
// of the one about the registry.
constexpr std::string_view kNothingPrinted = " Nothing was printed.\n";

}  // namespace

// An empty `typed` means that no format was given; quoting it as an unknown format would show
// nothing. Both cases go on to list the valid ones.
std::string printNeedsFormat(std::string_view typed) {
  const std::string what =
      typed.empty() ? "--print needs a format" : "unknown format " + shown(typed) + " for --print";
  return "Error: " + what + "; it is one of " + formatChoices() +
         ": tandrivo --print cmd C:\\ruk." + std::string(kNothingPrinted);
}

std::string printNeedsRoot(std::string_view format) {
  return "Error: --print needs the root directory after its format: tandrivo --print " +
         shown(format) + " C:\\ruk." + std::string(kNothingPrinted);
}

// The output is read line by line, so a break inside a value would cut it short and turn the rest
// into a line of its own. The same holds for valueHoldsLineBreak, where the break comes from a
// value and not from the root.
std::string rootHoldsLineBreak(std::string_view format) {
  return "Error: the root directory holds a line break, which no Windows path holds and --print " +
         shown(format) + " cannot carry: each line it writes is one value." +
         std::string(kNothingPrinted);
}

std::string valueHoldsLineBreak(std::string_view name, std::string_view format) {
  return "Error: " + shown(name) + " holds a line break, which --print " + shown(format) +
         " cannot carry: each line it writes is one value." + std::string(kNothingPrinted);
}

std::string printedValueTooLong(std::string_view name, std::size_t length, std::size_t limit) {
  return "Error: " + shown(name) + " would be " + std::to_string(length) +
         " characters long with the tree's values, and a variable holds at most " +
         std::to_string(limit) + "." + std::string(kNothingPrinted);
}

// A character the code page lacks would be replaced without notice, so the output is refused and
// the reader is told how to get UTF-8 instead.
std::string valueNotInCodePage(std::string_view name, std::string_view format) {
  // PowerShell reads a program's output by its own [Console]::OutputEncoding,
  // which chcp does not change for the session that runs it.
  const std::string makesUtf8 =
      format == "powershell"
          ? "[Console]::OutputEncoding = [Text.UTF8Encoding]::new() before it has PowerShell read "
            "that output as UTF-8"
          : "chcp 65001 before it makes that output UTF-8";
  return "Error: " + shown(name) +
         " holds a character that the code page of a redirected output lacks, which would "
         "arrive as \"?\"; " +
         makesUtf8 + ", which carries every character." + std::string(kNothingPrinted);
}

// Lets --print reuse refusals written for runs that set values: their last sentence, about the
// registry, is exchanged for one about printing. "Error: X. No changes to registry was made."
// becomes "Error: X. Nothing was printed."
std::string nothingPrinted(std::string_view refusal) {
  // Has to match the ending of those refusals to the letter, with the blank before it and the line
  // break after it. If one of them is reworded and this is not, that refusal passes through with
  // its old ending.
  constexpr std::string_view kMade = " No changes to registry was made.\n";
  // The size is tested first: with a shorter text the subtraction would wrap round, and substr
  // would throw for a start past the end. A text with another ending is returned as it came.
  if (refusal.size() < kMade.size() || refusal.substr(refusal.size() - kMade.size()) != kMade) {
    return std::string(refusal);
  }
  return std::string(refusal.substr(0, refusal.size() - kMade.size())) +
         std::string(kNothingPrinted);
}

std::string githubFilesNotSet() {
  return "Error: --print github runs inside a GitHub Actions step, which names the files "
         "GITHUB_ENV and GITHUB_PATH; they are not set here.\n";
}

// Adding to the two files is not one step, so a failure can leave them in different states. Each
// file is therefore reported by itself, unless none was touched.
std::string cannotAppendTo(std::string_view variable, std::string_view file,
                           std::string_view reason, const std::vector<GitHubFileLeft>& files) {
  std::string text = "Error: cannot add to the file " + shown(file) + " that " + shown(variable) +
                     " names: " + shown(reason) + ".";
  // Also true for an empty list, which then reads as nothing added.
  if (std::all_of(files.begin(), files.end(),
                  [](const GitHubFileLeft& each) { return each.left == FileLeft::AsBefore; })) {
    return text + " Nothing was added to either file.\n";
  }
  // At least one file was changed or may have been. The lines already added count even though the
  // command failed, as the runner passes them on, so the user has to know which file holds them.
  for (const GitHubFileLeft& each : files) {
    text += " The file " + shown(each.file) + " that " + shown(each.variable) + " names ";
    switch (each.left) {
      case FileLeft::AsBefore:
        text += "holds what it held before.";
        break;
      case FileLeft::Part:
        text += "may hold a part of the lines being added to it.";
        break;
      case FileLeft::Added:
        text += "holds its lines already, which the runner gives the later steps.";
        break;
    }
  }
  return text + "\n";
}

std::string githubSetValue(std::string_view name, std::string_view value) {
  return "  " + shown(name) + "=" + shown(value) + "\n";
}

std::string githubPathGains(std::string_view folder) {
  return "  PATH gains " + shown(folder) + " first\n";
}

// Who may change the tree, and the machine's keys of the program.

namespace {

// Used by the refusals for --machine below. It is the same text that nothingPrinted looks for at
// the end of a refusal, so the two have to change together.
constexpr std::string_view kNothingMade = " No changes to registry was made.\n";

// A path as typed at a Command Prompt: in quotation marks when it holds a
// blank.
std::string typed(std::string_view path) {
  // Tests for the blank only, the character that would split the path into two arguments.
  if (path.find(' ') == std::string_view::npos) return shown(path);
  return "\"" + shown(path) + "\"";
}

// Advice for the whole tree, hence always given the root, even when the fault lies in a folder
// within it. The accounts are given as SIDs, with the * icacls expects before one, because the
// names of the built-in groups differ between Windows languages.
std::string restrictTree(std::string_view root) {
  return " Restrict the tree first (icacls " + typed(root) +
         " /inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F *S-1-5-18:(OI)(CI)F "
         "*S-1-5-32-545:(OI)(CI)RX) or unpack it under C:\\Program Files.";
}

// The opening clause of both the errors for --machine and the warnings for one user. It has no
// full stop, so the caller can go on with what follows from it.
std::string changedBy(std::string_view folder, std::string_view principal) {
  return shown(folder) + " can be changed by " + shown(principal);
}

}  // namespace

// Refuses a tree for the whole machine when an account other than the administrators can write to
// one of its folders. The role decides which danger is told, as the way from a planted file to
// another user differs between them.
std::string machineWritable(std::string_view folder, std::string_view principal, FolderRole role,
                            std::string_view root) {
  std::string text = "Error: " + changedBy(folder, principal) + ", not only by administrators: ";
  switch (role) {
    case FolderRole::GccPrograms:
      text +=
          "any user of this computer could put a program there, which gcc runs for every "
          "user through GCC_EXEC_PREFIX.";
      break;
    case FolderRole::ToolPrograms:
      text +=
          "any user of this computer could put a program there, which gcc runs for every "
          "user before the as and ld on PATH.";
      break;
    case FolderRole::BuildInput:
      text +=
          "any user of this computer could change the headers, libraries or parser "
          "skeletons that every build with the tree reads from there.";
      break;
    // Covers the folder that goes on PATH and any role without a case of its own, so a new role
    // needs its own case here unless this text fits it.
    default:
      text +=
          "any user of this computer could put a program or a DLL there, and every user's "
          "programs, services running as the system account among them, would run it from "
          "the machine's PATH.";
      break;
  }
  return text + restrictTree(root) + std::string(kNothingMade);
}

namespace {

// What whoever may change a file that runs could make every user run.
std::string_view runBy(FolderRole role) {
  // Speaks of files that run. A role without a case here gets the wording for the machine's PATH,
  // just as in machineWritable.
  switch (role) {
    case FolderRole::GccPrograms:
      return "which gcc runs for every user through GCC_EXEC_PREFIX.";
    case FolderRole::ToolPrograms:
      return "which gcc runs for every user before the as and ld on PATH.";
    default:
      return "which every user's programs, services running as the system account among them, "
             "would run from the machine's PATH.";
  }
}

}  // namespace

// For a single file that can be changed although its folder may be closed: replacing what is in
// the file is enough to have others run it.
std::string machineWritableProgram(std::string_view file, std::string_view principal,
                                   FolderRole role, std::string_view root) {
  return "Error: " + changedBy(file, principal) +
         ", not only by administrators: any user of this computer could put a program of their "
         "own in its place, " +
         std::string(runBy(role)) + restrictTree(root) + std::string(kNothingMade);
}

std::string machineChangeableLink(std::string_view link, std::string_view target,
                                  std::string_view principal, std::string_view root) {
  // changedBy gets a whole phrase in place of a folder, so the sentence reads "L, a link to T, can
  // be changed by P". The second comma closes the insertion.
  return "Error: " + changedBy(shown(link) + ", a link to " + shown(target) + ",", principal) +
         ", who could make it lead to a folder of their own." + restrictTree(root) +
         std::string(kNothingMade);
}

// Looks at a folder above: whoever may change it can swap what lies below, however well that is
// protected itself. `below` is the next part of the path, which is either renamed away or, when it
// is missing, created first.
std::string machineReplaceable(std::string_view folder, std::string_view principal,
                               std::string_view below, bool belowMissing, std::string_view root) {
  const std::string what = belowMissing
                               ? ", who could create " + shown(below) +
                                     ", which does not exist yet, as a folder of their own."
                               : ", who could rename " + shown(below) +
                                     " away and put a folder of their own in its place.";
  return "Error: " + changedBy(folder, principal) + what + restrictTree(root) +
         std::string(kNothingMade);
}

std::string machineOwner(std::string_view folder, std::string_view principal, std::string_view root,
                         bool inTree) {
  // Inside the tree the command starts at the root and uses /T to reach everything below. For a
  // folder outside it, /T is left out and only that folder is named, since it may hold much that
  // has nothing to do with the tree.
  const std::string command = inTree ? "icacls " + typed(root) + " /setowner *S-1-5-32-544 /T"
                                     : "icacls " + typed(folder) + " /setowner *S-1-5-32-544";
  // The owner is checked apart from the access list, because on Windows an owner may rewrite that
  // list and so gain access it does not grant.
  return "Error: " + shown(folder) + " is owned by " + shown(principal) +
         ", who can always change who may write to it. Make Administrators its owner first (" +
         command + ")." + std::string(kNothingMade);
}

// Access that cannot be read counts as a refusal and not as a pass.
std::string machineUnreadable(std::string_view folder, std::string_view reason) {
  return "Error: cannot read who may change " + shown(folder) + ": " + shown(reason) +
         "; a tree for every user must be one whose access can be checked." +
         std::string(kNothingMade);
}

namespace {

// The common end of the two messages on reparse points that are not followed. It begins with a
// comma, so it must come directly after a clause without a full stop.
constexpr std::string_view kNotFollowed =
    ", so what it leads to cannot be judged; a tree for every user must be made of folders, and "
    "of links whose targets can be read.";

}  // namespace

std::string machineUnreadableLink(std::string_view link, std::string_view reason) {
  return "Error: " + shown(link) + " is a reparse point whose target cannot be read (" +
         shown(reason) + ")" + std::string(kNotFollowed) + std::string(kNothingMade);
}

std::string machineOtherReparsePoint(std::string_view link, std::uint32_t tag) {
  // Room for "0x", eight digits and the ending zero: 2 + 8 + 1 = 11. A tag of 0x1A is written as
  // 0x0000001A, so the length is the same for every 32-bit tag.
  char hex[11];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(tag));
  return "Error: " + shown(link) +
         " is a reparse point of another kind than a junction or a symbolic link (tag " + hex +
         ")" + std::string(kNotFollowed) + std::string(kNothingMade);
}

// Links can lead to one another in a circle, so following them needs a bound; `bound` is that
// number, told to the user.
std::string machineLinkChain(std::string_view path, std::size_t bound) {
  return "Error: the way to " + shown(path) + " leads through more than " + std::to_string(bound) +
         " junctions and symbolic links, more than are followed. Unpack the tree in folders of "
         "its own, under C:\\Program Files." +
         std::string(kNothingMade);
}

// The warning for one user says the same through nameDroppedAtEnd. Here it is an error: the folder
// Windows opens would not be the one that was named.
std::string machineNameDroppedAtEnd(std::string_view root, std::string_view name) {
  return "Error: the name \"" + shown(name) + "\" in the root directory " + shown(root) + " " +
         std::string(kDroppedAtEnd) + std::string(kNothingMade);
}

std::string machineSubstDrive(std::string_view root, std::string_view real) {
  // The first two characters are taken as the drive, "X:" from X:\ruk, so the root has to begin
  // with a letter and a colon. `real` is the folder the letter stands for, which holds in other
  // sessions too.
  return "Error: the root directory " + shown(root) + " is on " + shown(root.substr(0, 2)) +
         ", a letter that subst made in this session alone: the system account and other users' "
         "sessions find another folder there, or none. Give --machine the real folder, " +
         shown(real) + "." + std::string(kNothingMade);
}

std::string machineRemovableDrive(std::string_view root) {
  // The drive is cut out of the root as in machineSubstDrive, with the same need for a letter and
  // a colon in front.
  return "Error: the root directory " + shown(root) + " is on " + shown(root.substr(0, 2)) +
         ", a removable drive, which can be swapped for another after it is checked: every user "
         "would then run what the other holds from the machine's PATH. Unpack the tree on a fixed "
         "drive, under C:\\Program Files." +
         std::string(kNothingMade);
}

std::string treeTooLarge(std::string_view root, std::size_t bound, bool machine) {
  // The second part is made a std::string because two plain literals cannot be joined with +.
  const std::string start = (machine ? "Error: " : "Warning: ") +
                            std::string("the root directory ") + shown(root) +
                            " is too large to judge: more than " + std::to_string(bound) +
                            " files and folders would have to be read to tell who may change "
                            "what runs from it";
  // For one user the check ends at the bound and the run goes on, so the text says how much was
  // judged. For the machine a check of only a part is not enough, and the run is refused.
  if (!machine) return start + "; the first " + std::to_string(bound) + " were.\n";
  return start + ". Keep only what the tree needs in bin and lib\\gcc-lib." +
         std::string(kNothingMade);
}

// Stricter than missingRoot: on Windows whoever creates a folder owns it, so a path written for
// all users before its folder exists would be open to the first who makes it.
std::string machineMissingRoot(std::string_view root) {
  return "Error: the root directory " + shown(root) +
         " does not exist: whoever creates it first would own what every user runs from its "
         "bin folder on the machine's PATH. Unpack the tree first, under C:\\Program Files." +
         std::string(kNothingMade);
}

// Stricter than relativeRoot, because here the folder that happens to be current would decide what
// other users run.
std::string machineRelativeRoot(std::string_view root) {
  return "Error: the root directory " + shown(root) +
         " is relative: every program would look for it from its own current folder or drive, "
         "and run what it finds there. Give --machine the full path, such as "
         "\"C:\\Program Files\\ruk\"." +
         std::string(kNothingMade);
}

std::string machineNetworkRoot(std::string_view root, std::string_view realPath) {
  // An empty `realPath` means that the root itself names a place on the network; otherwise the
  // root looks local, and the text shows where it leads.
  const std::string where = realPath.empty() ? std::string(" is on the network")
                                             : " leads to " + shown(realPath) + ", on the network";
  return "Error: the root directory " + shown(root) + where +
         ": whoever controls the share, or the network on the way, would control what every "
         "user runs from the machine's PATH. Unpack the tree on a local drive, under "
         "C:\\Program Files." +
         std::string(kNothingMade);
}

std::string noAccessLists(std::string_view root, bool machine) {
  // FAT and exFAT store no permissions, so there is nothing to check or to restrict, and the
  // advice is another volume and not icacls.
  const std::string start = (machine ? "Error: " : "Warning: ") +
                            std::string("the root directory ") + shown(root) +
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
  return "Error: cannot read who may change " + shown(key) + ": " + shown(reason) + "." +
         std::string(kNothingMade);
}

// The keys that hold the machine's records need the same care as the tree: an undo writes what a
// record says into the environment of all users. `owner` chooses between the two faults, a wrong
// owner and an access list that lets others in.
std::string untrustedMachineKey(std::string_view key, std::string_view principal, bool owner) {
  const std::string who =
      owner ? " is owned by " + shown(principal) +
                  ", not by Administrators, SYSTEM or TrustedInstaller"
            : " can be changed by " + shown(principal) + ", not only by administrators";
  return "Error: " + shown(key) + who +
         ": whoever may change it may change the records whose values tandrivo --undo --machine "
         "writes into every user's environment, so it is not used. Check what it holds, then "
         "delete it (reg delete \"" +
         shown(key) + "\" /f)." + std::string(kNothingMade);
}

// The warning for a run that serves one user: the danger falls on that user alone, so the run is
// not refused. Build inputs are told apart because they do not run themselves but end up in what
// is built.
std::string userWritable(std::string_view folder, std::string_view principal, FolderRole role) {
  if (role == FolderRole::BuildInput) {
    return "Warning: " + changedBy(folder, principal) +
           ": any user of this computer could change the headers, libraries or parser skeletons "
           "that every build with the tree reads from there.\n";
  }
  return "Warning: " + changedBy(folder, principal) +
         ": any user of this computer could put programs there that then run as you.\n";
}

// The same two cases as in machineReplaceable, but `what` ends in a comma here, since the sentence
// goes on to say that the programs run as this user.
std::string userReplaceable(std::string_view folder, std::string_view principal,
                            std::string_view below, bool belowMissing) {
  const std::string what =
      belowMissing ? ", who could create " + shown(below) + ", which does not exist yet,"
                   : ", who could rename " + shown(below) +
                         " away and put a folder of their own in its place,";
  return "Warning: " + changedBy(folder, principal) + what +
         " with programs that then run as you.\n";
}

// The warning that goes with machineOwner, without a command, as the run is not stopped by it.
std::string ownerWarning(std::string_view folder, std::string_view principal) {
  return "Warning: " + shown(folder) + " is owned by " + shown(principal) +
         ", who can always change who may write to it.\n";
}

std::string userWritableProgram(std::string_view file, std::string_view principal) {
  return "Warning: " + changedBy(file, principal) +
         ": any user of this computer could put a program of their own in its place, which then "
         "runs as you.\n";
}

std::string userChangeableLink(std::string_view link, std::string_view target,
                               std::string_view principal) {
  return "Warning: " + changedBy(shown(link) + ", a link to " + shown(target) + ",", principal) +
         ", who could make it lead to a folder of their own, with programs that then run as "
         "you.\n";
}

// For a folder that builds read from and that is not there yet: whoever may write to `folder` can
// supply it. `below` goes into the text as it stands and not through shown, so the caller has to
// give it in a form fit for printing.
std::string buildInputCreatable(std::string_view folder, std::string_view principal,
                                std::string_view below) {
  return "Warning: " + changedBy(folder, principal) + ", who could create " + std::string(below) +
         ", which does not exist yet, as a folder of their own, and change what every build with "
         "the tree reads from there.\n";
}

}  // namespace tandrivo::messages
