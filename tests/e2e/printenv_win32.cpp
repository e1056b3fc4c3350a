// printenv: prints the environment variables named on its command line, one
// NAME=VALUE line each, as this process received them ("NAME unset" when it
// has none). Placed in a tree's bin folder, it shows what a program started
// from there sees.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  for (int i = 1; i < argc; ++i) {
    const DWORD size = GetEnvironmentVariableW(argv[i], nullptr, 0);
    if (size == 0) {
      std::printf("%ls unset\n", argv[i]);
      continue;
    }
    std::wstring value(size, L'\0');
    value.resize(GetEnvironmentVariableW(argv[i], value.data(), size));
    std::printf("%ls=%ls\n", argv[i], value.c_str());
  }
  return 0;
}
