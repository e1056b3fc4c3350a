// What the program prints and sets, written out once for the unit tests and
// the end-to-end tests: each text is a list of lines, and `end` says how a
// line ends ("\n" on the stand-in's console, "\r\n" in text-mode output under
// Wine).
#pragma once

#include <cstddef>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace expected {

using Lines = std::vector<std::string>;

// The help text; its first three lines are the usage text.
inline const char* const kHelp[] = {
    "This utility sets the system registry for ruk/mingw environment on NT.",
    "Usage:    Tandrivo <path_to_rukroot_dir>",
    "Example:  Tandrivo C:\\ruk",
    "",
    "Options:",
    "  --dry-run           show what a run would change, one line a variable; change nothing",
    "  --check             exit 0 if nothing would change, 2 if something would, 1 on failure",
    "  --notify            tell running programs, Explorer first, that the environment changed",
    "  --undo [ROOT]       take back the latest run, or every run for ROOT",
    "  --undo --all        take back every kept run, as an uninstaller of tandrivo does",
    "  --list [ROOT]       show the kept records of runs, newest first, or those for ROOT",
    "  --machine           work on the machine environment, for every user, not on yours",
    "  --first             put ROOT's bin first on PATH, ahead of every other compiler",
    "  --switch ROOT       take back the runs of every other root, then set ROOT, in one go",
    "  --shell ROOT [-- PROGRAM ARGUMENTS...]",
    "                      run the interpreter or PROGRAM in ROOT's environment; write nothing",
    "  --print FORMAT ROOT",
    "                      print ROOT's environment for cmd, powershell, github or azure",
    "  --version           show the program's version",
    "  /?, -?, -h, --help  show this text",
    // One line, split to fit: the two literals are one on purpose.
    // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
    "Each option can be typed with / for -- or -, and after / in any letter case: /dry-run, "
    "/UNDO, /h.",
};
inline constexpr std::size_t kUsageLines = 3;

// What the program says off NT, whatever it was asked.
inline const char* const kRefusal[] = {
    "Tandrivo is useful only for NT environment.",
    "No changes to registry was made.",
};

// What a run for C:\ruk says when the user environment holds all it would write.
inline const char* const kUnchanged[] = {
    "The user environment already holds the ruk root directory: C:\\ruk",
    "Nothing was changed.",
};

// The first `count` lines of `texts`, each ending with `end`.
template <std::size_t N>
Lines lines(const char* const (&texts)[N], const std::string& end, std::size_t count = N) {
  Lines all;
  for (std::size_t i = 0; i < count; ++i) all.push_back(texts[i] + end);
  return all;
}

// The lines as one text.
inline std::string joined(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

// The banner that a run or an undo that changed something ends with.
inline Lines restartBanner(const std::string& end) {
  const std::string separator = std::string(61, '*') + end;
  return {separator, "!!! RESTART YOUR COMPUTER to validate the changes, please !!!" + end,
          separator};
}

// What a run for `root` that changed the `scope` ("User" or "Machine")
// environment prints last, one element a line as the program prints it (the
// first is two lines and a blank).
inline Lines completion(const std::string& root, const std::string& end,
                        const std::string& scope = "User") {
  Lines lines = {scope + " environment will be set after restarting the computer " + end +
                 "to the ruk root directory: " + root + end + end};
  const Lines banner = restartBanner(end);
  lines.insert(lines.end(), banner.begin(), banner.end());
  return lines;
}

// What a switch from `from` to `root` that changed the `scope` ("user" or
// "machine") environment prints last, as completion() does.
inline Lines switched(const std::string& from, const std::string& root, const std::string& end,
                      const std::string& scope = "user") {
  Lines lines = {"The " + scope + " environment will be switched from " + from +
                 " to the ruk root directory " + root +
                 " after restarting the computer: every kept run of " + from + " is taken back." +
                 end + end};
  const Lines banner = restartBanner(end);
  lines.insert(lines.end(), banner.begin(), banner.end());
  return lines;
}

// The refusal of a record of the format before this program's, named by its full key.
inline std::string olderRecord(const std::string& key) {
  return "Error: the change record " + key +
         " was written by an earlier tandrivo, whose records this one does not read. Delete it "
         "with reg delete " +
         key + " /f to go on. No changes to registry was made.\n";
}

// The refusal of an option the program does not know, typed as `option`;
// with `root`, what a root directory that begins with / is typed as instead.
inline std::string unknownOption(const std::string& option, const std::string& end) {
  return "Error: unknown option " + option +
         "; tandrivo /? lists the options. No changes to registry was made." + end;
}
inline std::string unknownOption(const std::string& option, const std::string& root,
                                 const std::string& end) {
  return "Error: unknown option " + option +
         "; tandrivo /? lists the options. A root directory that begins with / can be typed with "
         "\\ instead: " +
         root + ". No changes to registry was made." + end;
}

// The variables a run manages, in the order it sets them, and what a run for
// C:\ruk leaves in each of an environment that held none of them: the nine
// it sets, then PATH, which it extends.
struct Variable {
  const char* name;
  const char* value;
};
inline const Variable kVariables[] = {
    {"C_INCLUDE_PATH", "C:\\ruk\\include"},
    {"CPLUS_INCLUDE_PATH", "C:\\ruk\\include\\g++;C:\\ruk\\include"},
    {"LIBRARY_PATH", "C:\\ruk\\lib"},
    {"GCC_EXEC_PREFIX", "C:\\ruk\\lib\\gcc-lib\\"},
    {"BISON_SIMPLE", "C:\\ruk\\share\\bison.simple"},
    {"BISON_HAIRY", "C:\\ruk\\share\\bison.hairy"},
    {"RUKLIBDIR", "C:\\ruk\\lib"},
    {"RUKINCLUDEDIR", "C:\\ruk\\include"},
    {"RUKTMPDIR", "C:\\ruk\\tmp"},
    {"PATH", "C:\\ruk\\bin"},
};
inline constexpr std::size_t kVariableCount = std::size(kVariables);
inline constexpr std::size_t kSetCount = kVariableCount - 1;  // all but PATH

// The names of the first `count` variables.
inline std::vector<const char*> variableNames(std::size_t count = std::size(kVariables)) {
  std::vector<const char*> names;
  for (std::size_t i = 0; i < count; ++i) names.push_back(kVariables[i].name);
  return names;
}

// The names of the first `count` variables, joined by `separator`.
inline std::string joinedNames(const std::string& separator, std::size_t count = kVariableCount) {
  std::string joined;
  for (std::size_t i = 0; i < count; ++i) {
    joined += (i == 0 ? "" : separator) + std::string(kVariables[i].name);
  }
  return joined;
}

// A line for each of the first `count` variables, in order: the one
// `written` holds for it (none when that is empty), else `line` of it. For
// the tests that mean every variable, with the few that differ written out.
inline Lines variableLines(const std::function<std::string(const Variable&)>& line,
                           const std::map<std::string, std::string>& written = {},
                           std::size_t count = kVariableCount) {
  Lines lines;
  for (std::size_t i = 0; i < count; ++i) {
    const auto found = written.find(kVariables[i].name);
    if (found == written.end()) {
      lines.push_back(line(kVariables[i]));
    } else if (!found->second.empty()) {
      lines.push_back(found->second);
    }
  }
  return lines;
}

// The value a run for `root` leaves in `variable`: its value for C:\ruk,
// with `root` in place of C:\ruk.
inline std::string valueFor(const Variable& variable, const std::string& root) {
  const std::string ruk = "C:\\ruk";
  std::string value;
  const std::string text = variable.value;
  for (std::size_t at = 0; at < text.size();) {
    if (text.compare(at, ruk.size(), ruk) == 0) {
      value += root;
      at += ruk.size();
    } else {
      value += text[at++];
    }
  }
  return value;
}

// The check's line when every variable would change.
inline std::string allWouldChange(const std::string& end) {
  return std::to_string(kVariableCount) + " variables would change: " + joinedNames(", ") + "." +
         end;
}

// "N variables were written; ..." for the close of a run that failed.
inline std::string writtenCount(std::size_t count, const std::string& end = "\n") {
  return std::to_string(count) + " variables were written; tandrivo --undo takes them back." + end;
}

// The nine a run sets and their values, in `Pairs` (a map or a list of
// {name, value}).
template <class Pairs>
Pairs setValues() {
  Pairs values;
  for (std::size_t i = 0; i < kSetCount; ++i) {
    values.insert(values.end(), {kVariables[i].name, kVariables[i].value});
  }
  return values;
}

}  // namespace expected
