// The least any tool of this kind does: open the user's environment key and
// exit. The benchmark compares tandrivo.exe against it.
#include <windows.h>

int wmain() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Environment", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
    return 1;
  }
  RegCloseKey(key);
  return 0;
}
