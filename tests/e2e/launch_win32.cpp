// launch: runs one command line exactly as given, the way a Command Prompt
// hands it to a program, and exits with the program's status.
//
//   launch "PROGRAM ARGUMENTS..."
//
// The program splits the line itself, by Windows' rules, so tests can type
// what a user types (quotes and backslashes included). With LAUNCH_PATH set,
// the program gets its value as PATH, however long: more than a Command
// Prompt's line can set.
#include <windows.h>

#include <cstdio>
#include <string>

#include "test_win32.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: launch \"COMMAND LINE\"\n");
    return 2;
  }
  const DWORD size = GetEnvironmentVariableW(L"LAUNCH_PATH", nullptr, 0);
  if (size > 0) {
    std::wstring path(size, L'\0');
    path.resize(GetEnvironmentVariableW(L"LAUNCH_PATH", path.data(), size));
    SetEnvironmentVariableW(L"LAUNCH_PATH", nullptr);
    if (!SetEnvironmentVariableW(L"PATH", path.c_str())) {
      std::fprintf(stderr, "launch: cannot set PATH: error %lu\n", GetLastError());
      return 2;
    }
  }
  return test_win32::runCommandLine("launch", argv[1]);
}
