#include "frontend/print.h"

#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "envwriter/shell_environment.h"
#include "envwriter/tables.h"
#include "frontend/messages.h"
#include "frontend/shown_text.h"
#include "frontend/tree_security.h"
#include "frontend/warnings.h"
#include "platform/text.h"

namespace tandrivo {
namespace {

static_assert(std::size(messages::kPrintFormats) ==
                  static_cast<std::size_t>(PrintFormat::Azure) + 1,
              "a name for each format, in the enum's order");

std::string_view nameOf(PrintFormat format) {
  return messages::kPrintFormats[static_cast<std::size_t>(format)];
}

bool holdsLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

// The characters PowerShell takes for a single quotation mark, in UTF-8:
// ', and U+2018, U+2019, U+201A and U+201B.
constexpr std::string_view kSingleQuotes[] = {"'", "\xE2\x80\x98", "\xE2\x80\x99", "\xE2\x80\x9A",
                                              "\xE2\x80\x9B"};

// `text` as a single-quoted PowerShell string, in which a quotation mark
// doubled is one, and nothing else is special.
std::string powershellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = 1;
    for (const std::string_view quote : kSingleQuotes) {
      if (text.substr(at, quote.size()) == quote) {
        length = quote.size();
        quoted.append(quote);  // once more
        break;
      }
    }
    quoted.append(text.substr(at, length));
    at += length;
  }
  return quoted + "'";
}

// A logging command's data, escaped as Azure Pipelines' agent unescapes it.
std::string azureEscaped(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '%':
        escaped += "%AZP25";
        break;
      case '\r':
        escaped += "%0D";
        break;
      case '\n':
        escaped += "%0A";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// The set table's values, as treeEnvironment gives them, without PATH.
std::vector<Assignment> setValues(const std::vector<Assignment>& environment) {
  std::vector<Assignment> values;
  for (const Assignment& assignment : environment) {
    if (findEntry(kSetTable, assignment.name) != nullptr) values.push_back(assignment);
  }
  return values;
}

// A line to print, and the variable it gives.
struct Line {
  std::string variable;
  std::string text;
};

// Prints every line, or none when one would not reach standard output as
// it is (a character that a redirected output's code page lacks would come
// out as "?", giving the shell another value than the tree's).
int printLines(const std::vector<Line>& lines, std::string_view format, Console& console) {
  for (const Line& line : lines) {
    if (!console.reachesOutputWhole(line.text)) {
      console.err(messages::valueNotInCodePage(line.variable, format));
      return 1;
    }
  }
  for (const Line& line : lines) console.out(line.text);
  return 0;
}

int printCmd(const std::vector<Assignment>& environment, Console& console) {
  // Each line is one variable to cmd's "for /f": a line break would make
  // the rest of a value a variable of its own.
  for (const Assignment& assignment : environment) {
    if (holdsLineBreak(assignment.value)) {
      console.err(messages::valueHoldsLineBreak(assignment.name, nameOf(PrintFormat::Cmd)));
      return 1;
    }
    if (const std::size_t length = utf16Length(assignment.value); length > kMaxVariableLength) {
      console.err(messages::printedValueTooLong(assignment.name, length, kMaxVariableLength));
      return 1;
    }
  }
  std::vector<Line> lines;
  lines.reserve(environment.size());
  for (const Assignment& assignment : environment) {
    lines.push_back({assignment.name, assignment.name + "=" + assignment.value + "\n"});
  }
  return printLines(lines, nameOf(PrintFormat::Cmd), console);
}

int printPowerShell(const std::vector<Assignment>& environment, std::string_view bin,
                    Console& console) {
  std::vector<Line> lines;
  for (const Assignment& assignment : setValues(environment)) {
    lines.push_back({assignment.name, "$env:" + assignment.name + " = " +
                                          powershellQuoted(assignment.value) + "\n"});
  }
  lines.push_back(
      {"PATH", "$env:PATH = " + powershellQuoted(std::string(bin) + ";") + " + $env:PATH\n"});
  return printLines(lines, nameOf(PrintFormat::PowerShell), console);
}

int printAzure(const std::vector<Assignment>& environment, std::string_view bin, Console& console) {
  std::vector<Line> lines;
  for (const Assignment& assignment : setValues(environment)) {
    lines.push_back({assignment.name, "##vso[task.setvariable variable=" + assignment.name + "]" +
                                          azureEscaped(assignment.value) + "\n"});
  }
  lines.push_back({"PATH", "##vso[task.prependpath]" + azureEscaped(bin) + "\n"});
  return printLines(lines, nameOf(PrintFormat::Azure), console);
}

// The files that GitHub Actions names for a step, GITHUB_ENV's and GITHUB_PATH's.
struct GitHubFiles {
  std::string environment;
  std::string path;
};

// One of them, with what is added to it.
struct GitHubFile {
  std::string_view variable;
  std::string_view path;
  std::string text;
  std::unique_ptr<AppendingFile> opened;
};

// What each of `files` holds once adding to the one at `failed` stopped,
// which that one left as `left`: those before it were added to, those after
// it are as they were.
std::vector<messages::GitHubFileLeft> filesLeft(const std::vector<GitHubFile>& files,
                                                std::size_t failed, messages::FileLeft left) {
  std::vector<messages::GitHubFileLeft> told;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const messages::FileLeft each = i < failed
                                        ? messages::FileLeft::Added
                                        : (i == failed ? left : messages::FileLeft::AsBefore);
    told.push_back({files[i].variable, files[i].path, each});
  }
  return told;
}

// Both files, or neither: every file is opened before anything is added to
// any, so that one that cannot be opened leaves both as they were.
int writeGitHub(const std::vector<Assignment>& environment, std::string_view bin,
                const GitHubFiles& paths, Platform& platform, Process& process, Console& console) {
  const std::vector<Assignment> values = setValues(environment);
  std::string entries;
  for (const Assignment& assignment : values) {
    entries += githubEnvironmentEntry(assignment.name, assignment.value);
  }
  std::vector<GitHubFile> files;
  files.push_back({"GITHUB_ENV", paths.environment, entries, nullptr});
  files.push_back({"GITHUB_PATH", paths.path, std::string(bin) + "\n", nullptr});
  for (std::size_t i = 0; i < files.size(); ++i) {
    OpenedFile opened = process.openToAppend(files[i].path);
    if (!opened.file) {
      console.err(messages::cannotAppendTo(files[i].variable, files[i].path,
                                           platform.host().describeError(opened.error),
                                           filesLeft(files, 0, messages::FileLeft::AsBefore)));
      return 1;
    }
    files[i].opened = std::move(opened.file);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (const Added added = files[i].opened->add(files[i].text); added.error != kSuccess) {
      console.err(messages::cannotAppendTo(
          files[i].variable, files[i].path, platform.host().describeError(added.error),
          filesLeft(files, i,
                    added.unchanged ? messages::FileLeft::AsBefore : messages::FileLeft::Part)));
      return 1;
    }
  }
  std::vector<std::string> summary = {std::string(messages::kGithubHeading)};
  for (const Assignment& assignment : values) {
    summary.push_back(messages::githubSetValue(assignment.name, assignment.value));
  }
  summary.push_back(messages::githubPathGains(bin));
  bool whole = true;
  for (const std::string& line : summary) {
    whole = console.reachesOutputWhole(line) && whole;
    console.out(line);
  }
  // The files are UTF-8 whatever this output's code page: "?" is only here.
  if (!whole) console.out(messages::kGithubFilesHoldUtf8);
  return 0;
}

}  // namespace

std::optional<PrintFormat> printFormatNamed(std::string_view name) {
  for (std::size_t i = 0; i < std::size(messages::kPrintFormats); ++i) {
    if (sameName(name, messages::kPrintFormats[i])) return static_cast<PrintFormat>(i);
  }
  return std::nullopt;
}

std::string githubEnvironmentEntry(std::string_view name, std::string_view value) {
  if (!holdsLineBreak(value)) return std::string(name) + "=" + std::string(value) + "\n";
  std::string delimiter = "TANDRIVO_EOF";
  for (int n = 1; value.find(delimiter) != std::string_view::npos; ++n) {
    delimiter = "TANDRIVO_EOF_" + std::to_string(n);
  }
  return std::string(name) + "<<" + delimiter + "\n" + std::string(value) + "\n" + delimiter + "\n";
}

int runPrint(PrintFormat format, const std::string& root, Platform& platform, Process& process,
             Console& console) {
  GitHubFiles files;
  if (format == PrintFormat::GitHub) {
    files = {process.variable("GITHUB_ENV").value_or(""),
             process.variable("GITHUB_PATH").value_or("")};
    if (files.environment.empty() || files.path.empty()) {
      console.err(messages::githubFilesNotSet());
      return 1;
    }
  }
  // Each format takes one line a value, and the warnings of the root reach
  // a CI log, where a line of the root's own would be a logging command.
  if (holdsControl(root)) {
    console.err(messages::rootHoldsLineBreak(nameOf(format)));
    return 1;
  }
  // For the user's scope a tree is only warned of, never refused.
  static_cast<void>(admitTree(root, Scope::User, platform, console, RootUse::Used));
  const std::vector<Assignment> environment = treeEnvironment(root, process);
  const std::string bin = binDirectory(root);
  switch (format) {
    case PrintFormat::Cmd:
      return printCmd(environment, console);
    case PrintFormat::PowerShell:
      return printPowerShell(environment, bin, console);
    case PrintFormat::GitHub:
      return writeGitHub(environment, bin, files, platform, process, console);
    case PrintFormat::Azure:
      return printAzure(environment, bin, console);
  }
  return 1;
}

}  // namespace tandrivo
