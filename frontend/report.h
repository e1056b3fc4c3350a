// What the commands that work on the environment tell of the work below
// them: the wait for another run, the warnings of a plan before it is carried
// out, each failure, and the lines that close a dry run or a finished run.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "envwriter/change.h"
#include "envwriter/environment.h"
#include "frontend/messages.h"
#include "platform/console.h"
#include "platform/platform.h"

namespace tandrivo {

// Each of `texts` on standard output, in order.
template <std::size_t N>
void printLines(Console& console, const std::string_view (&texts)[N]) {
  for (const std::string_view text : texts) console.out(text);
}

// Fleet tools run scripts as the system account: a warning when `scope`
// would then reach nobody; then, for a scope the administrators keep, whether
// its own keys may be trusted (key_security.h). False when they may not.
[[nodiscard]] bool admitScope(Scope scope, Platform& platform, Console& console);

// Tells on `console`, at once, that another run holds the lock and this one
// waits for it: for underLock.
[[nodiscard]] Waiting toldWait(Console& console);

// For updateEnvironment, as a run and a check both use it: once the plan is
// made, the values it replaces (warnings.h) and what runs once the tree is on
// PATH (shadowing.h), on standard error.
// `mode` tells whether the plan is written or only shown.
[[nodiscard]] Planned toldPlan(std::string_view root, Scope scope, Mode mode, Platform& platform,
                               Console& console);

// A failure's line for the system's reason.
using FailureText = std::string (*)(const Failure& failure, std::string_view reason);

// Each failure on standard error, by `text`, with the system's reason for it;
// true when there was any, for the exit status.
[[nodiscard]] bool reportFailures(const std::vector<Failure>& failures, Platform& platform,
                                  Console& console, FailureText text = messages::failure);

// A dry run's closing line, how many variables would change, when it is
// true: when the failures left the plan whole.
void printCount(const std::vector<Change>& planned, const std::vector<Failure>& failures,
                Console& console);

// The completion text: `heading` and what programs started from now on see,
// or, when running programs were told (`notified`), `notifiedHeading` and
// what they see.
void complete(const std::string& heading, const std::string& notifiedHeading, bool notified,
              Console& console);

}  // namespace tandrivo
