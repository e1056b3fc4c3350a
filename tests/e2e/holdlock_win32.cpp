// holdlock: takes the lock that keeps runs of tandrivo apart, as the user
// running it, holds it for a while and exits without giving it back, as a
// run that is killed does.
//
//   holdlock MILLISECONDS
#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <cstdio>
#include <cwchar>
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
  Sleep(std::wcstoul(argv[1], nullptr, 10));
  return 0;  // without ReleaseMutex: the lock is abandoned
}
