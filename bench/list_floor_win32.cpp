// The least the warnings about shadowed programs can do: open the user's
// environment key, then list each folder named on the command line once, with
// the call and the pattern the program lists a folder with.
#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Environment", 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
    return 1;
  }
  RegCloseKey(key);
  unsigned long entries = 0;
  for (int i = 1; i < argc; ++i) {
    const std::wstring pattern = std::wstring(argv[i]) + L"\\*.exe";
    WIN32_FIND_DATAW entry{};
    const HANDLE search =
        FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                         FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) continue;
    do {
      ++entries;
    } while (FindNextFileW(search, &entry) != 0);
    FindClose(search);
  }
  return entries == 0xFFFFFFFFUL ? 2 : 0;
}
