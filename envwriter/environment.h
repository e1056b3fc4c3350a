// The registry work of one run: everything it writes into the current user's
// environment, under the lock that keeps runs apart.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace tandrivo {

// How long a run waits for another one to finish.
constexpr std::uint32_t kLockTimeoutMs = 30000;

// Something that went wrong during the update, for the front end to report.
struct Failure {
  enum class Kind {
    Busy,          // another run held the lock too long; nothing was done
    LockFailed,    // the lock could not be created or waited for; nothing was done
    OpenKey,       // the environment key could not be opened; nothing was written
    ReadValue,     // a list variable could not be read and was left as it was
    NotText,       // a list variable holds no text and was left as it was
    DataPastText,  // a list holds more data after its text, and was left as it was
    OddSize,       // a list's data has an odd number of bytes, and was left as it was
    KeptChanging,  // another program kept changing a list; it was left as it was
    WriteValue,
    Flush,
  };
  Kind kind;
  std::string variable;  // empty for Busy, LockFailed, OpenKey and Flush
  SystemError error = kSuccess;
  ValueType type = ValueType::None;  // for NotText
};

// Waits for the lock, opens the user's environment key, overwrites every
// variable of the set table, extends those of the append table, flushes the
// user's hive and lets the next run go ahead. A failed write does not stop the
// others; every failure is returned, in the order met.
std::vector<Failure> updateEnvironment(std::string_view root, Platform& platform);

}  // namespace tandrivo
