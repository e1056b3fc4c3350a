#include "frontend/report.h"

#include "frontend/shadowing.h"
#include "frontend/warnings.h"

namespace tandrivo {

Planned toldPlan(std::string_view root, Scope scope, Platform& platform, Console& console) {
  return [tree = std::string(root), scope, &platform, &console](const std::vector<Change>& plan,
                                                                EnvironmentKey& environment) {
    for (const std::string& warning : planWarnings(plan, scope)) console.err(warning);
    for (const std::string& warning : treeWarnings(tree, plan, platform, environment)) {
      console.err(warning);
    }
  };
}

bool reportFailures(const std::vector<Failure>& failures, Platform& platform, Console& console,
                    FailureText text) {
  for (const Failure& failure : failures) {
    const std::string reason =
        failure.error != kSuccess ? platform.host().describeError(failure.error) : "";
    console.err(text(failure, reason));
  }
  return !failures.empty();
}

}  // namespace tandrivo
