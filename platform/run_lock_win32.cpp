// The locks that keep runs of the program apart: one per user of a session
// for a per-user scope, one for the whole computer for the machine's, each
// checked for who made it.
#include "platform/system_win32.h"
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <memory>
#include <string>

#include "platform/win32.h"

namespace tandrivo {
namespace {

// A mutex this thread owns: given back, then closed, when it goes.
struct MutexReleaser {
  void operator()(HANDLE mutex) const {
    ReleaseMutex(mutex);
    CloseHandle(mutex);
  }
};
using HeldMutex = std::unique_ptr<void, MutexReleaser>;

// The lock of the user running this process. Local\ is the logon session's
// own namespace, so no other user can create it first and block the program;
// the SID keeps two users of one session apart.
UniqueHandle userRunLock(Scope scope, SystemError& error) {
  const ProcessUser& user = thisProcessUser(error);
  if (user.sid() == nullptr) return nullptr;
  const std::wstring sid = sidString(user.sid(), error);
  if (sid.empty()) return nullptr;
  const std::wstring name = toWide(scope->lockName) + sid;
  // The default security: only this user (and the system) may open it.
  UniqueHandle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
  if (!mutex) error = GetLastError();
  return mutex;
}

bool ownedByAdministratorsOrSystem(HANDLE object, SystemError& error) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR raw = nullptr;
  const DWORD status = GetSecurityInfo(object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner,
                                       nullptr, nullptr, nullptr, &raw);
  const LocalMemory<void> descriptor(raw);
  if (status != ERROR_SUCCESS) {
    error = status;
    return false;
  }
  return owner != nullptr && (IsWellKnownSid(owner, WinBuiltinAdministratorsSid) != FALSE ||
                              IsWellKnownSid(owner, WinLocalSystemSid) != FALSE);
}

// The lock of machine runs, one for every session of the computer. A name in
// Global\ can be created first by any account that may create global objects
// (a service's, not only an administrator's), which would then hold every
// machine run off, or hold the lock itself: so the mutex is made owned by
// the Administrators group and open to Administrators and SYSTEM alone, and
// one that exists already is used only when its owner is one of them.
UniqueHandle machineRunLock(Scope scope, SystemError& error) {
  PSECURITY_DESCRIPTOR raw = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"O:BAD:P(A;;GA;;;BA)(A;;GA;;;SY)",
                                                            SDDL_REVISION_1, &raw, nullptr)) {
    error = GetLastError();
    return nullptr;
  }
  const LocalMemory<void> descriptor(raw);
  SECURITY_ATTRIBUTES attributes{sizeof attributes, raw, FALSE};
  UniqueHandle mutex(CreateMutexW(&attributes, FALSE, toWide(scope->lockName).c_str()));
  if (!mutex) {
    error = GetLastError();
    return nullptr;
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS &&
      !ownedByAdministratorsOrSystem(mutex.get(), error)) {
    if (error == kSuccess) error = ERROR_ACCESS_DENIED;  // made by another account first
    return nullptr;
  }
  return mutex;
}

// A held lock: given back when the guard goes.
class Win32LockGuard : public RunLockGuard {
 public:
  explicit Win32LockGuard(HANDLE mutex) : mutex_(mutex) {}

 private:
  HeldMutex mutex_;
};

class Win32RunLocks : public RunLocks {
 public:
  LockResult lockRuns(Scope scope, std::uint32_t timeoutMs) override {
    SystemError error = kSuccess;
    UniqueHandle mutex =
        scope->lockPerUser ? userRunLock(scope, error) : machineRunLock(scope, error);
    if (!mutex) return {LockResult::Outcome::Failed, error, nullptr};
    switch (WaitForSingleObject(mutex.get(), timeoutMs)) {
      case WAIT_OBJECT_0:
      case WAIT_ABANDONED:  // its last owner died; what it left is read afresh
        return {LockResult::Outcome::Held, kSuccess,
                std::make_unique<Win32LockGuard>(mutex.release())};
      case WAIT_TIMEOUT:
        return {LockResult::Outcome::Busy, kSuccess, nullptr};
      default:
        return {LockResult::Outcome::Failed, GetLastError(), nullptr};
    }
  }
};

}  // namespace

std::unique_ptr<RunLocks> makeWin32RunLocks() {
  return std::make_unique<Win32RunLocks>();
}

}  // namespace tandrivo
