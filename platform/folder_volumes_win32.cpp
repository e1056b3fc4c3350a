/*
 * Tells whether a folder's volume keeps access lists from a map of earlier answers keyed by folder
 * path, and asks Windows through the open handle when the map has none. The answer is stored under
 * both the folder and the one above it, so children and siblings read later find it. Links and
 * paths without a drive letter are asked each time and leave the map alone.
 */
#include "platform/folder_volumes_win32.h"

#include <optional>

#include "platform/system_win32.h"

namespace tandrivo {
namespace {

std::wstring withoutSeparator(std::wstring path) {
  while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return path;
}

// Whether the volume that `file` lies on keeps access lists, asked of
// Windows; one that does not answer is taken to keep them.
bool volumeKeepsAccessLists(HANDLE file) {
  DWORD flags = 0;
  return GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) ==
             FALSE ||
         (flags & FILE_PERSISTENT_ACLS) != 0;
}

}  // namespace

FolderVolumes::FolderVolumes() {
  const char letter = systemDriveLetter();
  if (letter == '\0') return;
  // The map compares keys exactly, so the drive is entered in both cases, "C:" and "c:".
  for (const char named : {letter, static_cast<char>(letter - 'A' + 'a')}) {
    answers_.emplace(std::wstring{static_cast<wchar_t>(named), L':'}, true);
  }
}

bool FolderVolumes::keepAccessLists(const std::wstring& path, HANDLE file, bool plainFolder) {
  const bool onDrive = plainFolder && path.size() >= 2 && path[1] == L':';
  const std::wstring self = withoutSeparator(path);
  const std::size_t last = self.rfind(L'\\');
  const std::wstring above = last == std::wstring::npos ? std::wstring() : self.substr(0, last);
  std::optional<bool> keeps;
  // For "C:\a\b\" the keys tried are "C:\a\b" and "C:\a"; the folder's own answer goes first.
  for (const std::wstring* folder : {&self, &above}) {
    const auto found = onDrive ? answers_.find(*folder) : answers_.end();
    if (found != answers_.end() && !keeps) keeps = found->second;
  }
  if (!keeps) keeps = volumeKeepsAccessLists(file);
  if (onDrive) {
    answers_.emplace(self, *keeps);
    // A drive's root, "C:", has nothing above it.
    if (!above.empty()) answers_.emplace(above, *keeps);
  }
  return *keeps;
}

}  // namespace tandrivo
