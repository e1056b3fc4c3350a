/*
 * Wraps the Win32 calls that the platform's files share, turning their results into strings,
 * optionals and SystemError codes. Text crosses between UTF-8 and wide characters through toWide
 * and fromWide. The functions that take a SystemError write it only on failure, so a caller sets
 * it to success beforehand if it means to test it.
 */
#include "platform/system_win32.h"

// After windows.h, which it needs.
#include <sddl.h>

#include "platform/letter_case.h"
#include "platform/text.h"
#include "platform/win32.h"

namespace tandrivo {

std::wstring toWide(std::string_view text) {
  std::wstring wide;
  wide.reserve(text.size());
  putUtf16(text, [&](char16_t unit) { wide += static_cast<wchar_t>(unit); });
  return wide;
}

std::string fromWide(std::wstring_view text) {
  return utf8Of(text.size(), [&](std::size_t i) { return text[i]; });
}

std::wstring longForm(std::wstring path) {
  // A path that already starts with "\\" has no colon second, so it is not given the prefix twice.
  if (path.size() < MAX_PATH || path.size() <= 2 || path[1] != L':') return path;
  for (wchar_t& c : path) c = c == L'/' ? L'\\' : c;
  return L"\\\\?\\" + path;
}

std::optional<std::string> environmentVariable(std::string_view name) {
  const std::wstring wideName = toWide(name);
  std::wstring value(256, L'\0');
  for (;;) {
    // A successful call need not clear the last error, so an old ERROR_ENVVAR_NOT_FOUND would make
    // an empty variable look unset.
    SetLastError(ERROR_SUCCESS);
    const DWORD length =
        GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) {
      // An empty value also gives 0, without an error.
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    // On success the length leaves out the terminating zero, so it is below the buffer's size.
    // With 256 characters of value, the first call returns 257 and the second 256. The loop also
    // covers a value that grows between calls.
    if (length < value.size()) {
      value.resize(length);
      return fromWide(value);
    }
    value.resize(length);  // the size it needs, its terminating zero included
  }
}

ProcessUser::ProcessUser(SystemError& error) {
  HANDLE rawToken = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &rawToken)) {
    error = GetLastError();
    return;
  }
  const UniqueHandle token(rawToken);
  DWORD size = 0;
  // This call is meant to fail: it only reports the size, since a SID's length varies.
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  tokenUser_.resize(size);
  if (size == 0 || !GetTokenInformation(token.get(), TokenUser, tokenUser_.data(), size, &size)) {
    error = GetLastError();
    tokenUser_.clear();
  }
}

PSID ProcessUser::sid() const {
  if (tokenUser_.empty()) return nullptr;
  return reinterpret_cast<const TOKEN_USER*>(tokenUser_.data())->User.Sid;
}

const ProcessUser& thisProcessUser(SystemError& error) {
  // Kept for the whole run, so that later calls report the first failure too. It must be declared
  // before `user`, whose constructor writes to it.
  static SystemError readError = kSuccess;
  static const ProcessUser user(readError);
  if (user.sid() == nullptr) error = readError;
  return user;
}

char systemDriveLetter() {
  wchar_t folder[MAX_PATH + 1] = {};
  const UINT length = GetSystemWindowsDirectoryW(folder, MAX_PATH + 1);
  // The 0x80 test comes before the cast to char, which would otherwise cut U+0143 down to 0x43, a
  // "C".
  if (length < 2 || length > MAX_PATH || folder[1] != L':' || folder[0] >= 0x80) return '\0';
  const char letter = driveLetter(static_cast<char>(folder[0]));
  return letter >= 'A' && letter <= 'Z' ? letter : '\0';
}

std::wstring sidString(PSID sid, SystemError& error) {
  wchar_t* raw = nullptr;
  if (!ConvertSidToStringSidW(sid, &raw)) {
    error = GetLastError();
    return {};
  }
  // Frees Windows' buffer on return, after the result has been copied from it.
  const LocalMemory<wchar_t> text(raw);
  return raw;
}

}  // namespace tandrivo
