#include "frontend/report.h"

#include <algorithm>
#include <iterator>

#include "envwriter/record_store.h"
#include "frontend/key_security.h"
#include "frontend/shadowing.h"
#include "frontend/warnings.h"

namespace tandrivo {
namespace {

// The failures that leave a dry run's plan whole, so that its count is true:
// a list left alone for what it holds is part of the plan; what could not be
// read at all, or locked, or trusted, is not.
constexpr Failure::Kind kPartOfThePlan[] = {Failure::Kind::NotText, Failure::Kind::DataPastText,
                                            Failure::Kind::OddSize, Failure::Kind::ChangedSince};

// A key that could not be opened leaves no plan, unless it was read and only
// setting it was refused.
bool planIsWhole(const std::vector<Failure>& failures, bool planned) {
  return std::all_of(failures.begin(), failures.end(), [&](const Failure& failure) {
    if (failure.kind == Failure::Kind::OpenKey || failure.kind == Failure::Kind::NeedsElevation) {
      return planned;
    }
    return std::find(std::begin(kPartOfThePlan), std::end(kPartOfThePlan), failure.kind) !=
           std::end(kPartOfThePlan);
  });
}

}  // namespace

bool admitScope(Scope scope, Platform& platform, Console& console) {
  // Without --machine, what is changed is the system account's own
  // environment, which reaches nobody.
  if (scope->warnsOfSystemAccount && platform.host().runsAsSystemAccount()) {
    console.err(messages::systemAccountsOwnEnvironment());
  }
  return admitOwnKeys(scope, platform, console);
}

Waiting toldWait(Console& console) {
  return [&console] { console.err(messages::waitingForLock()); };
}

Planned toldPlan(std::string_view root, Scope scope, Mode mode, Platform& platform,
                 Console& console) {
  return [tree = std::string(root), scope, mode, &platform, &console](
             const std::vector<Change>& plan, EnvironmentKey& environment,
             const std::vector<KeptRecord>& kept) {
    for (const std::string& warning : planWarnings(plan, scope)) console.err(warning);
    for (const std::string& warning : treeWarnings(tree, plan, mode, platform, environment, kept)) {
      console.err(warning);
    }
  };
}

bool reportFailures(const std::vector<Failure>& failures, Platform& platform, Console& console,
                    FailureText text) {
  for (const Failure& failure : failures) {
    std::string reason;
    if (failure.error == kRecordNotReadBack) {
      reason = messages::kRecordNotReadBack;
    } else if (failure.error == kRecordNumbersUsedUp) {
      reason = messages::kRecordNumbersUsedUp;
    } else if (failure.error != kSuccess) {
      reason = platform.host().describeError(failure.error);
    }
    console.err(text(failure, reason));
  }
  return !failures.empty();
}

void printCount(const std::vector<Change>& planned, const std::vector<Failure>& failures,
                Console& console) {
  if (!planIsWhole(failures, !planned.empty())) return;
  const auto changing =
      static_cast<std::size_t>(std::count_if(planned.begin(), planned.end(), changes));
  console.out(messages::wouldChange(changing));
}

void complete(const std::string& heading, const std::string& notifiedHeading, bool notified,
              Console& console) {
  if (notified) {
    console.out(notifiedHeading);
    printLines(console, messages::kNotifiedTail);
  } else {
    console.out(heading);
    printLines(console, messages::kCompletionTail);
  }
}

}  // namespace tandrivo
