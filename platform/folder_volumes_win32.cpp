#include "platform/folder_volumes_win32.h"

namespace tandrivo {
namespace {

std::wstring withoutSeparator(std::wstring path) {
  while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return path;
}

}  // namespace

bool FolderVolumes::keepAccessLists(const std::wstring& path, HANDLE file, bool plainFolder) {
  const bool onDrive = plainFolder && path.size() >= 2 && path[1] == L':';
  const std::wstring self = withoutSeparator(path);
  const std::size_t last = self.rfind(L'\\');
  const std::wstring above = last == std::wstring::npos ? std::wstring() : self.substr(0, last);
  for (const std::wstring* known : {&self, &above}) {
    const auto found = onDrive ? answers_.find(*known) : answers_.end();
    if (found != answers_.end()) return found->second;
  }
  DWORD flags = 0;
  const bool keeps = GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, &flags,
                                                   nullptr, 0) == FALSE ||
                     (flags & FILE_PERSISTENT_ACLS) != 0;
  if (onDrive) {
    answers_.emplace(self, keeps);
    if (!above.empty()) answers_.emplace(above, keeps);
  }
  return keeps;
}

}  // namespace tandrivo
