// What every Win32 file of the platform shares: handles that close
// themselves, one kind of handle each; the long form of a path; this
// process's variables; the account its token runs as, and a SID's text.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace tandrivo {

// A kernel object's handle (a file, a mutex, an event, a thread, a token).
struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// Memory that Windows allocated for the caller, to be given back with
// LocalFree (a SID's text, a security descriptor, a system message).
struct LocalFreer {
  void operator()(void* memory) const { LocalFree(memory); }
};
template <typename T>
using LocalMemory = std::unique_ptr<T, LocalFreer>;

// A search of a folder's entries (FindFirstFileExW).
struct SearchCloser {
  void operator()(HANDLE search) const { FindClose(search); }
};
using UniqueSearch = std::unique_ptr<void, SearchCloser>;

// `path` as Windows finds it: past MAX_PATH a drive path is only found in its
// long form, "\\?\" before it, which takes backslashes alone; any other path
// is given back as it is.
[[nodiscard]] std::wstring longForm(std::wstring path);

// The variable `name` of this process's environment (letter case does not
// count); nothing when it is not set, "" when it is set and empty.
[[nodiscard]] std::optional<std::string> environmentVariable(std::string_view name);

// The account this process's token runs as.
class ProcessUser {
 public:
  // Reads it from the token; sid() is null, with `error` set, when it cannot
  // be had.
  explicit ProcessUser(SystemError& error);
  // The account's SID, valid while this lives; null when it was not had.
  [[nodiscard]] PSID sid() const;

 private:
  std::vector<unsigned char> tokenUser_;  // a TOKEN_USER, and the SID it points into
};

// The account this process's token runs as, read once for the whole run: a
// process's own token keeps the user it was made with. Its sid() is null, with
// `error` set, when it could not be had.
[[nodiscard]] const ProcessUser& thisProcessUser(SystemError& error);

// The letter of the drive that holds the Windows folder, a capital A-Z; '\0'
// when that folder is not on a drive letter. Windows runs only from a local
// fixed volume that keeps access lists (NTFS), so what that drive and its
// volume are is known without asking Windows, which under Wine is a call to
// its mount manager service each time.
[[nodiscard]] char systemDriveLetter();

// `sid` as Windows writes it ("S-1-5-18"); empty, with `error` set, when it
// cannot be converted.
[[nodiscard]] std::wstring sidString(PSID sid, SystemError& error);

}  // namespace tandrivo
