// iam: prints the full name of its own file. Copied under other names (gcc.exe
// in two folders), it shows which of them a command by that name ran.
#include <windows.h>

#include <cstdio>

int wmain() {
  wchar_t name[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, name, MAX_PATH);
  if (length == 0 || length == MAX_PATH) return 2;
  std::printf("%ls\n", name);
  return 0;
}
