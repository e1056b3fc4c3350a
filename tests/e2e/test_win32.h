// What the Windows programs of the tests share, written apart from the
// program's own code so that they check it rather than repeat it.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include <cstdio>
#include <string>
#include <vector>

namespace test_win32 {

// The name of the lock that keeps runs of tandrivo apart, for the user
// running this: Local\Tandrivo-SID. Empty when the SID cannot be had.
inline std::wstring runLockName() {
  HANDLE token = nullptr;
  DWORD size = 0;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<BYTE> user(size);
  wchar_t* sid = nullptr;
  const bool found =
      GetTokenInformation(token, TokenUser, user.data(), size, &size) != FALSE &&
      ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid) != FALSE;
  CloseHandle(token);
  if (!found) return {};
  std::wstring name = std::wstring(L"Local\\Tandrivo-") + sid;
  LocalFree(sid);
  return name;
}

// Who may do what with the key `path` under `root`: everyone just
// `rights` (0: no one anything), or with kAnyone, anyone anything (no access
// list at all). The owner may always change it, so kAnyone undoes the others.
constexpr DWORD kAnyone = ~DWORD{0};
inline LONG setKeyAccess(const std::wstring& path, DWORD rights, HKEY root = HKEY_CURRENT_USER) {
  SECURITY_DESCRIPTOR descriptor;
  alignas(DWORD) BYTE aclBuffer[256];
  auto* acl = reinterpret_cast<ACL*>(aclBuffer);
  InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
  InitializeAcl(acl, sizeof aclBuffer, ACL_REVISION);
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  if (rights != 0 && rights != kAnyone) {
    AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
    AddAccessAllowedAce(acl, ACL_REVISION, rights, everyone);
  }
  SetSecurityDescriptorDacl(&descriptor, TRUE, rights == kAnyone ? nullptr : acl, FALSE);
  HKEY key = nullptr;
  LONG status = RegOpenKeyExW(root, path.c_str(), 0, WRITE_DAC, &key);
  if (status == ERROR_SUCCESS) {
    status = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor);
    RegCloseKey(key);
  }
  if (everyone != nullptr) FreeSid(everyone);
  return status;
}

// Runs `line` as a Command Prompt would, with this process's standard handles,
// and gives its exit status; 2, said on standard error as `who`, when it
// cannot be started.
inline int runCommandLine(const char* who, std::wstring line) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &process)) {
    std::fprintf(stderr, "%s: CreateProcessW failed with error %lu\n", who, GetLastError());
    return 2;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 2;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}

}  // namespace test_win32
