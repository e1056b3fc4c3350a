#include "frontend/notify.h"

#include <cstdint>

#include "frontend/messages.h"

namespace tandrivo {
namespace {

// How long --notify waits for running programs to take the news.
constexpr std::uint32_t kNotifyBoundMs = 2000;

}  // namespace

bool notifyRunningPrograms(Platform& platform, Console& console) {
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

}  // namespace tandrivo
