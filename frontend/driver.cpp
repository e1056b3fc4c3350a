#include "frontend/driver.h"

#include <optional>

#include "envwriter/environment.h"
#include "frontend/messages.h"
#include "platform/text.h"

namespace tandrivo {
namespace {

// The longest root directory accepted, in characters as Windows counts them
// (UTF-16 code units). Values are built to any length, so this is the limit
// users are promised, not the size of a buffer.
constexpr std::size_t kMaxRootLength = 484;

template <std::size_t N>
void print(Console& console, const std::string_view (&texts)[N]) {
  for (const std::string_view text : texts) console.out(text);
}

bool asksForHelp(std::string_view argument) {
  return argument == "/?" || argument == "-?" || argument == "-h" || argument == "--help";
}

// What the command line asks for. Options may stand anywhere; the root is the
// first argument that is not one, and the arguments after it are ignored.
struct CommandLine {
  bool help = false;
  bool dryRun = false;
  std::optional<std::string> unknownOption;  // the first one given
  std::optional<std::string> root;
};

CommandLine parse(const std::vector<std::string>& args) {
  CommandLine line;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (asksForHelp(arg)) {
      line.help = true;
    } else if (arg == "--dry-run") {
      line.dryRun = true;
    } else if (arg.rfind("--", 0) == 0) {
      if (!line.unknownOption) line.unknownOption = arg;
    } else if (!line.root) {
      line.root = arg;
    }
  }
  return line;
}

// Any failure is reported; returns the exit status.
int report(const std::vector<Failure>& failures, Platform& platform, Console& console) {
  for (const Failure& failure : failures) {
    const std::string reason =
        failure.error != kSuccess ? platform.describeError(failure.error) : "";
    console.err(messages::failure(failure, reason));
  }
  return failures.empty() ? 0 : 1;
}

}  // namespace

int runTandrivo(const std::vector<std::string>& args, Platform& platform, Console& console) {
  if (!platform.isWindowsNT()) {
    print(console, messages::kRefusal);
    return 0;
  }
  const CommandLine line = parse(args);
  if (line.help) {
    print(console, messages::kUsage);
    print(console, messages::kOptions);
    return 0;
  }
  if (line.unknownOption) {
    console.err(messages::unknownOption(*line.unknownOption));
    return 1;
  }
  if (!line.root || line.root->empty()) {
    print(console, messages::kUsage);
    return 0;
  }
  const std::string& root = *line.root;
  if (root.find(';') != std::string::npos) {
    console.err(messages::rootHasSeparator());
    return 1;
  }
  if (root.find('"') != std::string::npos) {
    console.err(messages::rootHasQuote(root));
    return 1;
  }
  if (const std::size_t length = utf16Length(root); length > kMaxRootLength) {
    console.err(messages::rootTooLong(length, kMaxRootLength));
    return 1;
  }

  const Update update = updateEnvironment(root, platform, line.dryRun ? Mode::DryRun : Mode::Write);
  if (line.dryRun) {
    std::size_t changing = 0;
    for (const Change& change : update.changes) {
      console.out(messages::plannedChange(change));
      if (changes(change)) ++changing;
    }
    const int status = report(update.failures, platform, console);
    console.out(messages::wouldChange(changing));
    return status;
  }
  if (const int status = report(update.failures, platform, console)) return status;
  console.out(messages::completionHeading(root));
  print(console, messages::kCompletionTail);
  return 0;
}

}  // namespace tandrivo
