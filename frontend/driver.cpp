#include "frontend/driver.h"

#include "envwriter/environment.h"
#include "frontend/messages.h"
#include "platform/text.h"

namespace tandrivo {
namespace {

template <std::size_t N>
void print(Console& console, const std::string_view (&texts)[N]) {
  for (const std::string_view text : texts) console.out(text);
}

// The longest root directory accepted, in characters as Windows counts them
// (UTF-16 code units). Values are built to any length, so this is the limit
// users are promised, not the size of a buffer.
constexpr std::size_t kMaxRootLength = 484;

bool asksForHelp(std::string_view argument) {
  return argument == "/?" || argument == "-?" || argument == "-h" || argument == "--help";
}

}  // namespace

int runTandrivo(const std::vector<std::string>& args, Platform& platform, Console& console) {
  if (!platform.isWindowsNT()) {
    print(console, messages::kRefusal);
    return 0;
  }
  if (args.size() < 2 || args[1].empty() || asksForHelp(args[1])) {
    print(console, messages::kUsage);
    return 0;
  }
  const std::string& root = args[1];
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

  const std::vector<Failure> failures = updateEnvironment(root, platform);
  for (const Failure& failure : failures) {
    const std::string reason =
        failure.error != kSuccess ? platform.describeError(failure.error) : "";
    console.err(messages::failure(failure, reason));
  }
  if (!failures.empty()) return 1;

  console.out(messages::completionHeading(root));
  print(console, messages::kCompletionTail);
  return 0;
}

}  // namespace tandrivo
