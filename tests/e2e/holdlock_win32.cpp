// holdlock: takes the lock that keeps runs of tandrivo apart, as the user
// running it, creates READY once it owns it, and holds it until it is ended.
// It never gives the lock back: ended, it leaves it abandoned, as a run that
// is killed does.
//
//   holdlock READY
#include <windows.h>

#include <cstdio>
#include <string>

#include "test_win32.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  const std::wstring name = test_win32::runLockName();
  if (name.empty()) {
    std::fprintf(stderr, "holdlock: no SID, error %lu\n", GetLastError());
    return 2;
  }
  HANDLE mutex = CreateMutexW(nullptr, TRUE, name.c_str());
  if (mutex == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) {
    std::fprintf(stderr, "holdlock: cannot own %ls, error %lu\n", name.c_str(), GetLastError());
    return 2;
  }
  HANDLE ready = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (ready == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "holdlock: cannot create %ls, error %lu\n", argv[1], GetLastError());
    return 2;
  }
  CloseHandle(ready);
  Sleep(INFINITE);
  return 0;
}
