#include "frontend/driver.h"

#include <algorithm>
#include <optional>

#include "envwriter/environment.h"
#include "envwriter/undo.h"
#include "frontend/check.h"
#include "frontend/messages.h"
#include "frontend/shadowing.h"
#include "frontend/warnings.h"
#include "platform/text.h"

namespace tandrivo {
namespace {

// The longest root directory accepted, in characters as Windows counts them
// (UTF-16 code units). Values are built to any length, so this is the limit
// users are promised, not the size of a buffer.
constexpr std::size_t kMaxRootLength = 484;

// How long --notify waits for running programs to take the news.
constexpr std::uint32_t kNotifyBoundMs = 2000;

template <std::size_t N>
void print(Console& console, const std::string_view (&texts)[N]) {
  for (const std::string_view text : texts) console.out(text);
}

// --check, or /check in any letter case as Windows tools take their options.
bool asksForCheck(std::string_view argument) {
  return argument == "--check" || sameName(argument, "/check");
}

bool asksForHelp(std::string_view argument) {
  return argument == "/?" || argument == "-?" || argument == "-h" || argument == "--help";
}

// What the command line asks for. Options may stand anywhere; the root is the
// first argument that is not one, and the arguments after it are ignored.
struct CommandLine {
  bool help = false;
  bool dryRun = false;
  bool undo = false;
  bool notify = false;
  bool check = false;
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
    } else if (arg == "--undo") {
      line.undo = true;
    } else if (arg == "--notify") {
      line.notify = true;
    } else if (asksForCheck(arg)) {
      line.check = true;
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

// The dry run's closing line.
void printCount(const std::vector<Change>& planned, Console& console) {
  const auto changing =
      static_cast<std::size_t>(std::count_if(planned.begin(), planned.end(), changes));
  console.out(messages::wouldChange(changing));
}

// Tells running programs, when asked to, that the environment changed; false
// (with a warning said) when they could not all be told.
bool notify(const CommandLine& line, Platform& platform, Console& console) {
  if (!line.notify) return false;
  const BroadcastResult result = platform.broadcastEnvironmentChange(kNotifyBoundMs);
  switch (result.outcome) {
    case BroadcastResult::Outcome::Delivered:
      return true;
    case BroadcastResult::Outcome::TimedOut:
      console.err(messages::broadcastTimedOut(kNotifyBoundMs));
      return false;
    case BroadcastResult::Outcome::Failed:
      console.err(messages::broadcastFailed(platform.describeError(result.error)));
      return false;
  }
  return false;
}

// The completion text: what programs now see, or the restart it needs.
void complete(const std::string& heading, const std::string& notifiedHeading, bool notified,
              Console& console) {
  if (notified) {
    console.out(notifiedHeading);
    print(console, messages::kNotifiedTail);
  } else {
    console.out(heading);
    print(console, messages::kCompletionTail);
  }
}

int runUndo(const std::optional<std::string>& root, const CommandLine& line, Platform& platform,
            Console& console) {
  const bool dryRun = line.dryRun;
  const Undo undo = undoRun(root, platform, dryRun ? Mode::DryRun : Mode::Write);
  if (!undo.record && undo.failures.empty()) console.out(messages::nothingToUndo(root));
  if (undo.record && dryRun) console.out(messages::wouldTakeBack(*undo.record));
  for (const Change& change : undo.changes) console.out(messages::plannedChange(change));
  const int status = report(undo.failures, platform, console);
  if (dryRun) {
    printCount(undo.changes, console);
    return status;
  }
  // Only an undo that did all it could tells running programs.
  const bool notified = status == 0 && notify(line, platform, console);
  if (undo.removed) {
    const std::string heading = messages::tookBack(*undo.record);
    complete(heading, heading, notified, console);
  }
  return status;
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
  if (line.check && line.notify) {
    console.err(messages::checkWithNotify());
    return 1;
  }
  // An empty root is no root.
  const std::optional<std::string> given =
      line.root && !line.root->empty() ? line.root : std::nullopt;
  if (!given && !line.undo) {
    print(console, messages::kUsage);
    return 0;
  }
  if (given) {
    if (const auto refused = refusal(*given)) {
      console.err(*refused);
      return 1;
    }
  }
  if (line.check) return runCheck(given, line.undo, platform, console);
  if (line.undo) return runUndo(given, line, platform, console);
  const std::string& root = *given;

  for (const std::string& warning : rootWarnings(root, platform)) console.err(warning);
  const Update update =
      updateEnvironment(root, platform, line.dryRun ? Mode::DryRun : Mode::Write,
                        [&](const std::vector<Change>& planned) {
                          for (const std::string& warning : planWarnings(planned))
                            console.err(warning);
                          for (const std::string& warning : treeWarnings(root, planned, platform))
                            console.err(warning);
                        });
  if (line.dryRun) {
    for (const Change& change : update.changes) console.out(messages::plannedChange(change));
    const int status = report(update.failures, platform, console);
    printCount(update.changes, console);
    return status;
  }
  if (const int status = report(update.failures, platform, console)) return status;
  const bool notified = notify(line, platform, console);
  complete(messages::completionHeading(root), messages::notifiedHeading(root), notified, console);
  return 0;
}

}  // namespace tandrivo
