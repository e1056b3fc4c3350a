#include "frontend/command_line.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "frontend/messages.h"
#include "platform/letter_case.h"
#include "platform/platform.h"
#include "platform/text.h"

namespace tandrivo {
namespace {

// The longest root directory accepted, in characters as Windows counts them
// (UTF-16 code units). Values are built to any length, so this is the limit
// users are promised, not the size of a buffer.
constexpr std::size_t kMaxRootLength = 484;

// Each option's name, typed after "--" or "/", and the letters that, after
// "-" or "/", stand for it too.
struct OptionName {
  Option option;
  std::string_view name;
  std::string_view letters;
};
constexpr OptionName kOptionNames[] = {
    {Option::Help, "help", "?h"},     {Option::Version, "version", ""},
    {Option::DryRun, "dry-run", ""},  {Option::Undo, "undo", ""},
    {Option::Notify, "notify", ""},   {Option::List, "list", ""},
    {Option::Shell, "shell", ""},     {Option::Check, "check", ""},
    {Option::Machine, "machine", ""}, {Option::Print, "print", ""},
    {Option::All, "all", ""},         {Option::First, "first", ""},
    {Option::Switch, "switch", ""},
};

// Options that ask for things that exclude each other.
constexpr std::pair<Option, Option> kConflicts[] = {
    {Option::List, Option::DryRun}, {Option::List, Option::Undo},   {Option::List, Option::Notify},
    {Option::List, Option::Check},  {Option::List, Option::First},  {Option::List, Option::Switch},
    {Option::Undo, Option::First},  {Option::Undo, Option::Switch},
};

// What cannot go with --print, which only prints: told as kConflicts are.
constexpr Option kNotWithPrint[] = {Option::Machine, Option::Undo,  Option::DryRun, Option::Check,
                                    Option::Notify,  Option::List,  Option::Shell,  Option::All,
                                    Option::First,   Option::Switch};

// The option `arg` stands for, if any. The "--" and "-" forms are matched
// exactly; the Windows "/" forms ignore letter case, as Windows tools do.
std::optional<Option> optionOf(std::string_view arg) {
  for (const OptionName& entry : kOptionNames) {
    if (arg.size() > 2 && arg.substr(0, 2) == "--" && arg.substr(2) == entry.name) {
      return entry.option;
    }
    if (arg.size() == 2 && arg[0] == '-' && entry.letters.find(arg[1]) != std::string_view::npos) {
      return entry.option;
    }
    if (arg.size() < 2 || arg[0] != '/') continue;
    const std::string_view rest = arg.substr(1);
    if (sameName(rest, entry.name)) return entry.option;
    if (rest.size() == 1 &&
        std::any_of(entry.letters.begin(), entry.letters.end(), [&](char letter) {
          return sameName(rest, {&letter, 1});
        })) {
      return entry.option;
    }
  }
  return std::nullopt;
}

// An unknown option's name, after the "--", "-" or "/" it was typed with,
// and the prefix the option it is near is named with: "/" stays "/", the
// dash forms are named with "--".
struct TypedName {
  std::string_view prefix;
  std::string_view name;
};
TypedName typedName(std::string_view arg) {
  if (arg.substr(0, 2) == "--") return {"--", arg.substr(2)};
  if (arg.substr(0, 1) == "/") return {"/", arg.substr(1)};
  return {"--", arg.substr(1)};
}

// How many letters must be put in, taken out, changed or swapped with the
// next to turn `typed` into `name`, letter case aside; more than kNear counts
// as far.
constexpr std::size_t kNear = 2;
std::size_t editsBetween(std::string_view typed, std::string_view name) {
  const std::u32string a = capitalsOf(typed);
  const std::u32string b = capitalsOf(name);
  const std::size_t far = kNear + 1;
  if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > kNear) return far;
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return std::min(d[a.size()][b.size()], far);
}

// The option an unknown one was probably meant to be, with the prefix it
// was typed with: the one nearest it, within kNear edits, or the one option
// whose name it begins. Names shorter than three letters are too short to
// tell one slip from another.
std::optional<std::string> meantOption(std::string_view arg) {
  const TypedName typed = typedName(arg);
  if (typed.name.size() < 3) return std::nullopt;
  const OptionName* nearest = nullptr;
  std::size_t nearestEdits = kNear + 1;
  bool tied = false;
  const OptionName* begun = nullptr;
  std::size_t begunCount = 0;
  for (const OptionName& entry : kOptionNames) {
    const std::size_t edits = editsBetween(typed.name, entry.name);
    if (edits < nearestEdits) {
      nearest = &entry, nearestEdits = edits, tied = false;
    } else if (edits == nearestEdits && edits <= kNear) {
      tied = true;
    }
    if (startsWithIgnoringCase(entry.name, typed.name)) begun = &entry, ++begunCount;
  }
  const OptionName* meant = nearest != nullptr && !tied ? nearest : nullptr;
  if (meant == nullptr && begunCount == 1) meant = begun;
  if (meant == nullptr) return std::nullopt;
  return std::string(typed.prefix) + std::string(meant->name);
}

std::string unknownOptionLine(std::string_view arg) {
  return messages::unknownOption(arg, meantOption(arg));
}

// A root that would not be taken for what it was meant to be: the line to
// show, or nothing when it is fine.
std::optional<std::string> refusal(const std::string& root) {
  if (root.find(';') != std::string::npos) return messages::rootHasSeparator();
  if (root.find('"') != std::string::npos) return messages::rootHasQuote(root);
  if (const std::size_t length = utf16Length(root); length > kMaxRootLength) {
    return messages::rootTooLong(length, kMaxRootLength);
  }
  return std::nullopt;
}

// The command line typed again with its roots as one, in quotation marks.
std::string withRootsJoined(const CommandLine& line) {
  std::string joined;
  for (const std::string& root : line.roots) joined += (joined.empty() ? "" : " ") + root;
  std::string command = "tandrivo";
  bool placed = false;
  bool format = false;  // the argument is --print's format, typed as it is
  for (const std::string& arg : line.typed) {
    const bool root = !format && !optionOf(arg);
    format = optionOf(arg) == Option::Print;
    if (!root) {
      command += " " + arg;
    } else if (!placed) {
      placed = true;
      command += " " + messages::quotedRoot(joined);
    }
  }
  return command;
}

Request refused(std::string error) {
  Request request;
  request.action = Request::Action::Refused;
  request.error = std::move(error);
  return request;
}

// --shell's part of the command line. Its mistakes have a status of their
// own, so they are told where it runs: the root is checked as a run checks it.
Request shellRequest(const CommandLine& line) {
  Request request;
  request.action = Request::Action::Shell;
  ShellRequest& shell = request.shell;
  if (line.roots.size() > 1 && !line.roots[0].empty()) {
    // Words after the root: a program meant to run, whose "--" PowerShell
    // dropped. Every word typed after the root that is no option of ours.
    std::vector<std::string> following;
    bool afterRoot = false;
    for (const std::string& arg : line.typed) {
      if (optionOf(arg)) continue;
      if (afterRoot) following.push_back(arg);
      afterRoot = afterRoot || arg == line.roots[0];
    }
    shell.commandLineError = messages::shellTakesOneRoot(line.roots[0], following);
  } else if (line.unknownOption) {
    shell.commandLineError = unknownOptionLine(*line.unknownOption);
  }
  for (const auto& [option, typed] : line.options) {
    if (option != Option::Shell) shell.conflicting.push_back(typed);
  }
  shell.command = line.command.value_or(std::vector<std::string>());
  if (!line.roots.empty()) {
    shell.root = line.roots[0];
    if (!shell.root->empty()) shell.rootRefusal = refusal(*shell.root);
  }
  return request;
}

// --print's part of the command line: every mistake in it is the command
// line's, status 1.
Request printRequest(const CommandLine& line) {
  // Each refusal says what was not done: nothing was printed.
  const auto refusedPrint = [](const std::string& text) {
    return refused(messages::nothingPrinted(text));
  };
  if (line.unknownOption) return refusedPrint(unknownOptionLine(*line.unknownOption));
  for (const Option other : kNotWithPrint) {
    if (line.has(other)) {
      return refusedPrint(
          messages::conflictingOptions(line.options.at(Option::Print), line.options.at(other)));
    }
  }
  const std::optional<PrintFormat> format = printFormatNamed(line.printFormat.value_or(""));
  if (!format) return refusedPrint(messages::printNeedsFormat(line.printFormat.value_or("")));
  if (line.command) return refusedPrint(messages::endOfOptionsWithoutCommand());
  if (line.roots.size() > 1) {
    return refusedPrint(messages::manyRoots(line.roots, withRootsJoined(line)));
  }
  if (line.roots.empty() || line.roots[0].empty()) {
    return refusedPrint(messages::printNeedsRoot(*line.printFormat));
  }
  if (const std::optional<std::string> refusedRoot = refusal(line.roots[0])) {
    return refusedPrint(*refusedRoot);
  }
  Request request;
  request.action = Request::Action::Print;
  request.format = *format;
  request.root = line.roots[0];
  return request;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      line.command.emplace(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    }
    line.typed.push_back(arg);
    if (const std::optional<Option> option = optionOf(arg)) {
      line.options.emplace(*option, arg);  // keeps the first spelling
      // A format follows --print, unless the argument after it is an
      // option or the end of them.
      if (*option == Option::Print && i + 1 < args.size() && args[i + 1] != "--" &&
          (args[i + 1].empty() || (args[i + 1][0] != '-' && args[i + 1][0] != '/'))) {
        line.typed.push_back(args[++i]);
        if (!line.printFormat) line.printFormat = args[i];
      }
    } else if (!arg.empty() && (arg[0] == '-' || arg[0] == '/')) {
      if (!line.unknownOption) line.unknownOption = arg;
    } else {
      line.roots.push_back(arg);
    }
  }
  return line;
}

namespace {

// What the options alone refuse, once help, the version, --print and --shell
// are sorted out.
std::optional<std::string> optionRefusal(const CommandLine& line) {
  if (line.unknownOption) return unknownOptionLine(*line.unknownOption);
  for (const auto& [first, second] : kConflicts) {
    if (line.has(first) && line.has(second)) {
      return messages::conflictingOptions(line.options.at(first), line.options.at(second));
    }
  }
  if (line.has(Option::Check) && line.has(Option::Notify)) return messages::checkWithNotify();
  if (line.command) return messages::endOfOptionsWithoutCommand();
  return std::nullopt;
}

// The command the options choose, and how it is to run.
Request optionsRequest(const CommandLine& line) {
  Request request;
  const bool list = line.has(Option::List);
  const bool undo = line.has(Option::Undo);
  request.action =
      list ? Request::Action::List : (undo ? Request::Action::Undo : Request::Action::Run);
  request.dryRun = line.has(Option::DryRun);
  request.notify = line.has(Option::Notify);
  request.check = line.has(Option::Check);
  request.all = line.has(Option::All);
  request.first = line.has(Option::First);
  if (!list && !undo && line.has(Option::Switch)) request.action = Request::Action::Switch;
  if (line.has(Option::Machine)) request.scope = Scope::Machine;
  return request;
}

// The request with the one root it acts on, or what the roots given make of it.
Request withRoot(Request request, const CommandLine& line) {
  const bool list = line.has(Option::List);
  const bool undo = line.has(Option::Undo);
  // What a batch file passes for an unset variable.
  const bool emptyRoot = std::any_of(line.roots.begin(), line.roots.end(),
                                     [](const std::string& root) { return root.empty(); });
  if (emptyRoot && (list || undo)) {
    return refused(
        messages::emptyRootFor(line.options.at(list ? Option::List : Option::Undo), list));
  }
  if (emptyRoot) {
    request.action = Request::Action::Usage;
    return request;
  }
  if (line.roots.size() > 1) {
    return refused(messages::manyRoots(line.roots, withRootsJoined(line)));
  }
  if (line.roots.empty()) {
    if (request.action == Request::Action::Run || request.action == Request::Action::Switch) {
      request.action = Request::Action::Usage;
    }
    return request;
  }
  if (request.all) return refused(messages::allWithRoot(line.roots[0]));
  if (const std::optional<std::string> refusedRoot = refusal(line.roots[0])) {
    return refused(*refusedRoot);
  }
  request.root = line.roots[0];
  return request;
}

}  // namespace

Request decide(const CommandLine& line) {
  if (line.has(Option::Help) || line.has(Option::Version)) {
    Request request;
    request.action = line.has(Option::Help) ? Request::Action::Help : Request::Action::Version;
    return request;
  }
  if (line.has(Option::Print)) return printRequest(line);
  if (line.has(Option::Shell)) return shellRequest(line);
  if (const std::optional<std::string> refusedOptions = optionRefusal(line)) {
    return refused(*refusedOptions);
  }
  const Request request = optionsRequest(line);
  if (request.all && !line.has(Option::Undo)) {
    return refused(messages::allWithoutUndo(line.options.at(Option::All)));
  }
  return withRoot(request, line);
}

}  // namespace tandrivo
