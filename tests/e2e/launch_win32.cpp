// launch: runs one command line exactly as given, the way a Command Prompt
// hands it to a program, and exits with the program's status.
//
//   launch "PROGRAM ARGUMENTS..."
//
// The program splits the line itself, by Windows' rules, so tests can type
// what a user types (quotes and backslashes included).
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: launch \"COMMAND LINE\"\n");
    return 2;
  }
  std::wstring line = argv[1];
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    std::fprintf(stderr, "launch: CreateProcessW failed with error %lu\n", GetLastError());
    return 2;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 2;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}
