#include "platform/folder_form.h"

#include "platform/letter_case.h"
#include "platform/text.h"

namespace tandrivo {
namespace {

// The start of a path that is kept as it is written, and whether it is a
// root that ".." cannot climb above.
struct PathStart {
  std::size_t length = 0;
  bool rooted = false;
};
PathStart startOf(std::string_view form) {
  if (form.size() >= 2 && isLetter(form[0]) && form[1] == ':') {
    const bool root = form.size() > 2 && form[2] == '\\';
    return {root ? 3U : 2U, root};
  }
  std::size_t slashes = 0;
  while (slashes < form.size() && form[slashes] == '\\') ++slashes;
  return {slashes, slashes > 0};
}

// Takes the last segment of form[0, written) back, for a "..": false when
// there is none after the start, or it is a ".." itself.
bool takeBack(const std::string& form, PathStart start, std::size_t& written) {
  if (written == start.length) return false;
  const std::size_t separator = form.rfind('\\', written - 1);
  const bool first = separator == std::string::npos || separator < start.length;
  const std::size_t from = first ? start.length : separator + 1;
  if (std::string_view(form).substr(from, written - from) == "..") return false;
  written = first ? start.length : separator;
  return true;
}

}  // namespace

void canonicalFolder(std::string_view path, std::string& form) {
  form.assign(path);
  std::size_t kept = 0;
  for (const char c : path) {
    if (c != '"') form[kept++] = isSlash(c) ? '\\' : c;
  }
  form.resize(kept);
  const PathStart start = startOf(form);
  // Segments are moved down in place: what is written never passes what is read.
  std::size_t written = start.length;
  for (std::size_t at = start.length; at < form.size();) {
    std::size_t end = form.find('\\', at);
    if (end == std::string::npos) end = form.size();
    const std::string_view segment = std::string_view(form).substr(at, end - at);
    const bool dots = segment == "..";
    if (!segment.empty() && segment != "." && !(dots && takeBack(form, start, written)) &&
        !(dots && start.rooted)) {
      if (written > start.length) form[written++] = '\\';
      for (std::size_t i = at; i < end; ++i) form[written++] = form[i];
    }
    at = end + 1;
  }
  form.resize(written);
}

std::string canonicalFolder(std::string_view path) {
  std::string form;
  canonicalFolder(path, form);
  return form;
}

bool sameFolder(std::string_view a, std::string_view b) {
  return compareIgnoringCase(canonicalFolder(a), canonicalFolder(b)) == 0;
}

bool isAtOrUnder(std::string_view path, std::string_view folder) {
  const std::string within = canonicalFolder(path);
  const std::string holder = canonicalFolder(folder);
  if (holder.empty()) return within.empty();
  const std::optional<std::size_t> length = startIgnoringCase(within, holder);
  return length && (*length == within.size() || within[*length] == '\\' || holder.back() == '\\');
}

bool FolderMatcher::matches(std::string_view entry) {
  canonicalFolder(entry, entry_);
  return matchesCanonical(entry_);
}

bool FolderMatcher::matchesCanonical(std::string_view form) const {
  return compareIgnoringCase(form, folder_) == 0;
}

}  // namespace tandrivo
