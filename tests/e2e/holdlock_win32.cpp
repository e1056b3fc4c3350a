// holdlock: takes the lock that keeps runs of tandrivo apart, as the user
// running it, creates READY once it owns it, and holds it until it is ended.
// It never gives the lock back: ended, it leaves it abandoned, as a run that
// is killed does.
//
//   holdlock READY
#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <cstdio>
#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  HANDLE token = nullptr;
  DWORD size = 0;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> user(size);
  wchar_t* sid = nullptr;
  if (!GetTokenInformation(token, TokenUser, user.data(), size, &size) ||
      !ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid)) {
    std::fprintf(stderr, "holdlock: no SID, error %lu\n", GetLastError());
    return 2;
  }
  const std::wstring name = std::wstring(L"Local\\Tandrivo-") + sid;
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
