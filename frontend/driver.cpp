#include "frontend/driver.h"

#include <algorithm>
#include <optional>

#include "envwriter/environment.h"
#include "envwriter/record_keys.h"
#include "envwriter/record_store.h"
#include "envwriter/undo.h"
#include "frontend/check.h"
#include "frontend/command_line.h"
#include "frontend/messages.h"
#include "frontend/print.h"
#include "frontend/report.h"
#include "frontend/shell.h"
#include "frontend/tree_security.h"
#include "frontend/warnings.h"

namespace tandrivo {
namespace {

// How long --notify waits for running programs to take the news.
constexpr std::uint32_t kNotifyBoundMs = 2000;

template <std::size_t N>
void print(Console& console, const std::string_view (&texts)[N]) {
  for (const std::string_view text : texts) console.out(text);
}

// Whether a dry run saw all that a run would: a count is true only then. A
// list left alone for what it holds is part of the plan; what could not be
// read at all, or locked, or trusted, is not.
bool planIsWhole(const std::vector<Failure>& failures) {
  return std::all_of(failures.begin(), failures.end(), [](const Failure& failure) {
    switch (failure.kind) {
      case Failure::Kind::NotText:
      case Failure::Kind::DataPastText:
      case Failure::Kind::OddSize:
      case Failure::Kind::ChangedSince:
        return true;
      default:
        return false;
    }
  });
}

// The dry run's closing line, when it is true.
void printCount(const std::vector<Change>& planned, const std::vector<Failure>& failures,
                Console& console) {
  if (!planIsWhole(failures)) return;
  const auto changing =
      static_cast<std::size_t>(std::count_if(planned.begin(), planned.end(), changes));
  console.out(messages::wouldChange(changing));
}

// How many variables a run that failed wrote all the same.
std::size_t writtenCount(const Update& update) {
  return static_cast<std::size_t>(
      std::count_if(update.changes.begin(), update.changes.end(), [&](const Change& change) {
        if (change.action != Change::Action::Set && change.action != Change::Action::Appended) {
          return false;
        }
        return std::none_of(update.failures.begin(), update.failures.end(), [&](const Failure& f) {
          return f.kind == Failure::Kind::WriteValue && f.variable == change.variable;
        });
      }));
}

// The line that ends a failed run's failure lines, unless one of them said
// already that nothing was changed.
void closeFailedRun(const Update& update, Scope scope, Console& console) {
  const bool toldNothingChanged =
      std::any_of(update.failures.begin(), update.failures.end(), [](const Failure& failure) {
        return failure.kind == Failure::Kind::Busy || failure.kind == Failure::Kind::LockFailed ||
               failure.kind == Failure::Kind::StoreRecord ||
               failure.kind == Failure::Kind::BadRecord ||
               failure.kind == Failure::Kind::NewerRecord ||
               failure.kind == Failure::Kind::NeedsElevation;
      });
  if (toldNothingChanged) return;
  const std::size_t written = writtenCount(update);
  console.err(written == 0 ? std::string(messages::kNothingChanged)
                           : messages::written(written, scope));
}

// Tells running programs, when asked to, that the environment changed; false
// (with a warning said) when they could not all be told.
bool notify(const Request& request, Platform& platform, Console& console) {
  if (!request.notify) return false;
  const BroadcastResult result = platform.notifier().broadcastEnvironmentChange(kNotifyBoundMs);
  // The system account's windows are in a session of its own, which no one
  // signed in sees: they are told, the users' are not.
  const bool reachesUsers = !platform.host().runsAsSystemAccount();
  if (!reachesUsers) console.err(messages::notifyFromSystemAccount());
  switch (result.outcome) {
    case BroadcastResult::Outcome::Delivered:
      return reachesUsers;
    case BroadcastResult::Outcome::TimedOut:
      console.err(messages::broadcastTimedOut(kNotifyBoundMs));
      return false;
    case BroadcastResult::Outcome::Failed:
      console.err(messages::broadcastFailed(platform.host().describeError(result.error)));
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

int runUpdate(const Request& request, Platform& platform, Console& console) {
  const std::string& root = *request.root;
  if (!admitTree(root, request.scope, platform, console)) return 1;
  const Update update = updateEnvironment(
      root, platform, request.dryRun ? Mode::DryRun : Mode::Write,
      toldPlan(root, request.scope, platform, console), request.scope, toldWait(console));
  if (request.dryRun) {
    for (const Change& change : update.changes) console.out(messages::plannedChange(change));
    const bool failed = reportFailures(update.failures, platform, console);
    printCount(update.changes, update.failures, console);
    return failed ? 1 : 0;
  }
  if (reportFailures(update.failures, platform, console)) {
    closeFailedRun(update, request.scope, console);
    return 1;
  }
  const bool notified = notify(request, platform, console);
  if (std::none_of(update.changes.begin(), update.changes.end(), changes)) {
    console.out(messages::unchangedHeading(root, request.scope));
    console.out(messages::kNothingChanged);
    return 0;
  }
  complete(messages::completionHeading(root, request.scope),
           messages::notifiedHeading(root, request.scope), notified, console);
  return 0;
}

bool givesBack(const Change& change) {
  return change.action == Change::Action::Restored || change.action == Change::Action::Deleted;
}

int runUndo(const Request& request, Platform& platform, Console& console) {
  const std::optional<std::string>& root = request.root;
  const bool dryRun = request.dryRun;
  const Undo undo = undoRun(root, platform, dryRun ? Mode::DryRun : Mode::Write, request.scope,
                            request.all, toldWait(console));
  if (undo.runs.empty() && undo.failures.empty()) console.out(messages::nothingToUndo(root));
  std::vector<Change> planned;
  bool gaveBack = false;
  std::vector<const TakenRun*> removed;
  for (const TakenRun& run : undo.runs) {
    if (dryRun) console.out(messages::wouldTakeBack(run.record));
    for (const Change& change : run.changes) console.out(messages::plannedChange(change));
    planned.insert(planned.end(), run.changes.begin(), run.changes.end());
    const bool some = std::any_of(run.changes.begin(), run.changes.end(), givesBack);
    gaveBack = gaveBack || some;
    if (!run.removed) continue;
    removed.push_back(&run);
    if (!dryRun && !some) console.out(messages::nothingGivenBack(run.record.root));
  }
  const int status = reportFailures(undo.failures, platform, console) ? 1 : 0;
  if (dryRun) {
    printCount(planned, undo.failures, console);
    return status;
  }
  // Only an undo that did all it could tells running programs.
  const bool notified = status == 0 && notify(request, platform, console);
  if (removed.empty()) return status;
  const bool one = undo.runs.size() == 1 || removed.size() == 1;
  if (one && !gaveBack) return status;  // said after its lines
  const std::string heading =
      one ? messages::tookBack(removed.front()->record)
          : messages::runsTakenBack(removed.size(),
                                    request.all
                                        ? std::nullopt
                                        : std::optional<std::string>(removed.front()->record.root));
  if (gaveBack) {
    complete(heading, heading, notified, console);
  } else {
    console.out(heading.substr(0, heading.size() - 1));  // no banner to stand apart from
  }
  return status;
}

// The kept records, newest first, under the lock that keeps runs apart, so
// that none is seen half written; nothing is written.
int runList(const Request& request, Platform& platform, Console& console) {
  std::vector<Failure> failures;
  std::vector<Record> records;
  underLock(platform, request.scope, Mode::DryRun, failures, toldWait(console),
            [&](EnvironmentKey& environment) { records = readAllRecords(environment, failures); });
  if (reportFailures(failures, platform, console, messages::listFailure)) return 1;
  bool any = false;
  for (const Record& record : records) {
    // The start record's parts each name their root.
    const auto shown = [&](const std::string& partRoot) {
      return !request.root || sameRoot(record.start ? partRoot : record.root, *request.root);
    };
    std::vector<std::string> lines;
    for (const RecordedVariable& variable : record.variables) {
      if (shown(variable.root))
        lines.push_back(messages::recordVariable(variable.name, variable.root));
    }
    for (const RecordedList& list : record.lists) {
      if (!shown(list.root)) continue;
      lines.push_back(record.start ? messages::recordVariable(list.name, list.root, list.entry)
                                   : messages::recordVariable(list.name));
    }
    if (lines.empty() && (record.start || !shown({}))) continue;
    any = true;
    console.out(messages::recordHeading(record));
    for (const std::string& line : lines) console.out(line);
  }
  if (!any) console.out(messages::noRecords(request.root));
  return 0;
}

// Fleet tools run scripts as the system account: without --machine, what
// is changed is that account's own environment, which reaches nobody.
void warnOfSystemAccount(const Request& request, Platform& platform, Console& console) {
  if (request.scope->warnsOfSystemAccount && platform.host().runsAsSystemAccount()) {
    console.err(messages::systemAccountsOwnEnvironment());
  }
}

}  // namespace

int runTandrivo(const std::vector<std::string>& args, Platform& platform, Console& console,
                Process& process) {
  if (!platform.host().isWindowsNT()) {
    print(console, messages::kRefusal);
    return 1;
  }
  const Request request = decide(parseCommandLine(args));
  switch (request.action) {
    case Request::Action::Help:
      print(console, messages::kUsage);
      print(console, messages::kOptions);
      return 0;
    case Request::Action::Version:
      console.out(messages::version());
      return 0;
    case Request::Action::Usage:
      print(console, messages::kUsage);
      return 1;
    case Request::Action::Refused:
      console.err(request.error);
      return 1;
    case Request::Action::Run:
      warnOfSystemAccount(request, platform, console);
      if (request.scope->administered && !admitOwnKeys(request.scope, platform, console)) return 1;
      if (request.check) return runCheck(request.root, false, request.scope, platform, console);
      return runUpdate(request, platform, console);
    case Request::Action::Undo:
      warnOfSystemAccount(request, platform, console);
      if (request.scope->administered && !admitOwnKeys(request.scope, platform, console)) return 1;
      if (request.check) {
        return runCheck(request.root, true, request.scope, platform, console, request.all);
      }
      return runUndo(request, platform, console);
    case Request::Action::List:
      return runList(request, platform, console);
    case Request::Action::Shell:
      return runShell(request.shell, platform, process, console);
    case Request::Action::Print:
      return runPrint(request.format, *request.root, platform, process, console);
  }
  return 1;
}

}  // namespace tandrivo
