// What the commands that work on the environment tell of the work below
// them: the warnings of a plan before it is carried out, and each failure.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "envwriter/change.h"
#include "envwriter/environment.h"
#include "frontend/messages.h"
#include "platform/console.h"
#include "platform/platform.h"

namespace tandrivo {

// For updateEnvironment, as a run and a check both use it: once the plan is
// made, the values it replaces (warnings.h) and what runs once the tree is on
// PATH (shadowing.h), on standard error.
[[nodiscard]] Planned toldPlan(std::string_view root, Scope scope, Platform& platform,
                               Console& console);

// A failure's line for the system's reason.
using FailureText = std::string (*)(const Failure& failure, std::string_view reason);

// Each failure on standard error, by `text`, with the system's reason for it;
// true when there was any, for the exit status.
[[nodiscard]] bool reportFailures(const std::vector<Failure>& failures, Platform& platform,
                                  Console& console, FailureText text = messages::failure);

}  // namespace tandrivo
