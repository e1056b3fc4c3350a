#include "frontend/warnings.h"

#include <optional>

#include "envwriter/tables.h"
#include "frontend/messages.h"
#include "platform/text.h"

namespace tandrivo {
namespace {

// The root as probably meant when it ends with a backslash, which doubles the
// one every suffix starts with; nothing when it does not, or is a drive's own
// root such as "C:\\", which cannot be typed otherwise.
std::optional<std::string> meantRoot(std::string_view root) {
  if (root.empty() || root.back() != '\\') return std::nullopt;
  std::string meant(withoutTrailingBackslashes(root));
  if (isDriveName(meant) && isLetter(meant[0])) meant += '\\';
  if (meant.empty() || meant == root) return std::nullopt;
  return meant;
}

// The root as probably meant when it holds a "/", which a program that
// splits paths at "\" alone reads as part of a name: each "/" a "\", and
// no separator left at the end but a drive's own root's.
std::optional<std::string> rootWithBackslashes(std::string_view root) {
  if (root.find('/') == std::string_view::npos) return std::nullopt;
  std::string meant(root);
  for (char& c : meant) c = c == '/' ? '\\' : c;
  if (const std::optional<std::string> trimmed = meantRoot(meant)) meant = *trimmed;
  return meant;
}

}  // namespace

bool isNetworkRoot(std::string_view root) {
  return root.size() > 2 && isSlash(root[0]) && isSlash(root[1]);
}

bool isAbsoluteRoot(std::string_view root) {
  return isNetworkRoot(root) || isDrivePath(root);
}

std::optional<std::string> nameDroppedAtEnd(std::string_view root) {
  std::size_t start = 0;
  for (std::size_t at = 0; at <= root.size(); ++at) {
    if (at < root.size() && !isSlash(root[at])) continue;
    const std::string_view name = root.substr(start, at - start);
    start = at + 1;
    if (name.empty() || name == "." || name == "..") continue;
    if (name.back() == ' ' || name.back() == '.') return std::string(name);
  }
  return std::nullopt;
}

std::string binDirectory(std::string_view root) {
  return composeDirectory(root, findEntry(kAppendTable, "PATH")->suffix);
}

std::vector<std::string> rootWarnings(std::string_view root, Platform& platform, RootUse use) {
  std::vector<std::string> warnings;
  const bool used = use == RootUse::Used;
  if (!isAbsoluteRoot(root)) warnings.push_back(messages::relativeRoot(root));
  const std::optional<std::string> withBackslashes = rootWithBackslashes(root);
  if (const std::optional<std::string> meant = meantRoot(root)) {
    const std::string libraryPath =
        composeDirectory(root, findEntry(kSetTable, "LIBRARY_PATH")->suffix);
    warnings.push_back(
        messages::trailingBackslash(root, libraryPath, withBackslashes.value_or(*meant), used));
  }
  if (withBackslashes) warnings.push_back(messages::slashInRoot(root, *withBackslashes, used));
  if (const std::optional<std::string> name = nameDroppedAtEnd(root)) {
    warnings.push_back(messages::nameDroppedAtEnd(root, *name, used));
  }
  if (isNetworkRoot(root)) return warnings;
  if (!platform.host().directoryExists(root)) {
    warnings.push_back(messages::missingRoot(root, used));
  } else if (const std::string bin = binDirectory(root); !platform.host().directoryExists(bin)) {
    warnings.push_back(messages::missingBin(root, bin));
  }
  return warnings;
}

std::vector<std::string> planWarnings(const std::vector<Change>& changes, Scope scope) {
  std::vector<std::string> replaced;
  for (const Change& change : changes) {
    if (change.action != Change::Action::Set) continue;
    const ValueRead& before = change.before;
    if (before.outcome != ValueRead::Outcome::Found) continue;
    // A value that is not text is lost whatever it holds.
    if (!isText(before.type)) {
      replaced.push_back(change.variable);
      continue;
    }
    const std::string text = readStoredText(before.data).text;
    if (!text.empty() && text != change.after) replaced.push_back(change.variable);
  }
  if (replaced.empty()) return {};
  return {messages::replacedValues(replaced, scope)};
}

}  // namespace tandrivo
