// squat: makes the machine runs' lock first, as an account other than the
// Administrators group or the system would (its owner is another user's SID,
// and everyone may use it), then runs one command line while it holds the
// name, and exits with that program's status.
//
//   squat "PROGRAM ARGUMENTS..."
//
// No wait is involved: the name is taken before the command starts and kept
// until it has ended.
#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <cstdio>
#include <string>

#include "test_win32.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: squat \"COMMAND LINE\"\n");
    return 2;
  }
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
          L"O:S-1-5-21-1-2-3-1001D:(A;;GA;;;WD)", SDDL_REVISION_1, &descriptor, nullptr)) {
    std::fprintf(stderr, "squat: cannot make the descriptor: error %lu\n", GetLastError());
    return 2;
  }
  SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
  const HANDLE mutex = CreateMutexW(&attributes, FALSE, L"Global\\Tandrivo-Machine");
  if (mutex == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) {
    std::fprintf(stderr, "squat: cannot make the lock first: error %lu\n", GetLastError());
    return 2;
  }
  const int status = test_win32::runCommandLine("squat", argv[1]);
  CloseHandle(mutex);
  LocalFree(descriptor);
  return status;
}
