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

#include "test_win32.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: launch \"COMMAND LINE\"\n");
    return 2;
  }
  return test_win32::runCommandLine("launch", argv[1]);
}
