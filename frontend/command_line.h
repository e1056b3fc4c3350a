// What the command line asks for, decided from the arguments alone, before
// anything is read: the options, the one root directory, and every mistake in
// them, each told by one line.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "frontend/print.h"
#include "frontend/shell.h"
#include "platform/scope.h"

namespace tandrivo {

enum class Option {
  Help,
  Version,
  DryRun,
  Undo,
  Notify,
  List,
  Shell,
  Check,
  Machine,
  Print,
  All,
  First,
  Switch,
};

// The arguments as they were typed, sorted out. Every option has a "--name"
// form and a Windows form, "/name", in which letter case does not count.
struct CommandLine {
  std::map<Option, std::string> options;     // each as it was first typed, for messages
  std::optional<std::string> unknownOption;  // the first one typed
  std::vector<std::string> roots;            // the arguments that are not options
  // "--" ends the options: what follows it, none of it read as an option or
  // a root, is for the option that runs a command.
  std::optional<std::vector<std::string>> command;
  std::vector<std::string> typed;  // every argument before any "--", in order
  // The argument after --print, which names its format, when one follows.
  std::optional<std::string> printFormat;

  bool has(Option option) const { return options.count(option) != 0; }
};

// `args` are the command-line arguments in UTF-8, the program's name first.
[[nodiscard]] CommandLine parseCommandLine(const std::vector<std::string>& args);

// What the program is to do, or why it will not.
struct Request {
  enum class Action {
    Help,     // the usage text and the options, status 0
    Version,  // the program's version, status 0
    Usage,    // no root where one is needed: the usage text, status 1
    Refused,  // `error` is the line that says why, status 1
    Run,
    Undo,
    List,
    Shell,   // `shell` says what; its own mistakes are told where it runs
    Print,   // `root`'s environment in `format`
    Switch,  // every other root's runs taken back, then `root` run
  };
  Action action = Action::Usage;
  std::string error;                // for Refused
  std::optional<std::string> root;  // for Run and Print always; for Undo and List when given
  bool dryRun = false;
  bool notify = false;
  bool check = false;  // tell by the status alone whether the run or undo would change anything
  bool all = false;    // for Undo: every kept run
  bool first = false;  // for Run and Switch: PATH gains the tree's bin first
  Scope scope = Scope::User;  // whose environment a run, an undo, a check or a list works on
  ShellRequest shell;         // for Shell
  PrintFormat format = PrintFormat::Cmd;  // for Print
};

[[nodiscard]] Request decide(const CommandLine& line);

}  // namespace tandrivo
