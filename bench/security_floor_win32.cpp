// The least a check of who may change a tree's programs can do: open the user's
// environment key, then read the owner and access list of each file named on
// the command line once, with the calls the program reads one with.
#include <windows.h>

#include <vector>

int wmain(int argc, wchar_t** argv) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Environment", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
    return 1;
  }
  RegCloseKey(key);
  std::vector<BYTE> descriptor(1024);
  int unread = 0;
  for (int i = 1; i < argc; ++i) {
    const HANDLE file = CreateFileW(
        argv[i], READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    DWORD needed = 0;
    if (file == INVALID_HANDLE_VALUE ||
        !GetKernelObjectSecurity(file, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                 descriptor.data(), static_cast<DWORD>(descriptor.size()),
                                 &needed)) {
      ++unread;
    }
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  return unread == 0 ? 0 : 2;
}
