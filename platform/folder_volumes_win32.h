// Whether the volume a folder lies on keeps access lists, asked of Windows
// once for the folders of a drive that no reparse point leads onto another.
#pragma once

#include <windows.h>

#include <map>
#include <string>

namespace tandrivo {

// A volume is mounted in a folder only through a reparse point, so a folder
// that is none lies on the volume that holds what is in the folder above it,
// and holds what is in it on that same volume: one answer serves both, and
// every such folder of a drive met since. A share's folders are asked each
// time: a server holds shares of many volumes. The root of the drive Windows
// runs from is known from the start.
class FolderVolumes {
 public:
  FolderVolumes();

  // Whether the volume that the folder or link `path`, open in `file`, lies
  // on keeps access lists (FILE_PERSISTENT_ACLS); `plainFolder` when it is a
  // folder and no reparse point.
  bool keepAccessLists(const std::wstring& path, HANDLE file, bool plainFolder);

 private:
  // Folders of drives, without a separator at the end, and whether the
  // volume that holds what is in them keeps access lists.
  std::map<std::wstring, bool> answers_;
};

}  // namespace tandrivo
