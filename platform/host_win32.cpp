// What the program asks of the computer it runs on, and the time.
#include "platform/system_win32.h"

#include <cstdio>
#include <memory>
#include <string>

#include "platform/win32.h"

namespace tandrivo {
namespace {

class Win32Host : public Host {
 public:
  bool isWindowsNT() override {
    OSVERSIONINFOA info{};
    // GetVersionExA reads the size to learn which structure it was given, and fails when it is not
    // set.
    info.dwOSVersionInfoSize = sizeof info;
    return GetVersionExA(&info) != FALSE && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
  }

  bool runsAsSystemAccount() override {
    SystemError error = kSuccess;
    const ProcessUser& user = thisProcessUser(error);
    // Without a SID the answer is false, and IsWellKnownSid is not called.
    return user.sid() != nullptr && IsWellKnownSid(user.sid(), WinLocalSystemSid) != FALSE;
  }

  bool directoryExists(std::string_view path) override {
    const DWORD attributes = GetFileAttributesW(longForm(toWide(path)).c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit too, so it must be ruled out
    // first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }

  std::string describeError(SystemError error) override {
    wchar_t* raw = nullptr;
    // With ALLOCATE_BUFFER the system stores the address of its own buffer in `raw`, hence the
    // cast. IGNORE_INSERTS leaves placeholders such as %1 as they are, since no arguments are
    // passed for them.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&raw), 0, nullptr);
    const LocalMemory<wchar_t> message(raw);
    std::string text = length > 0 ? fromWide(std::wstring_view(raw, length)) : std::string();
    // "Access is denied.\r\n" becomes "Access is denied", ready to stand inside a sentence.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                             text.back() == '.')) {
      text.pop_back();
    }
    // A code the system has no text for still gives its number.
    if (text.empty()) text = "system error " + std::to_string(error);
    return text;
  }
};

class Win32Clock : public Clock {
 public:
  std::string currentTime() override {
    SYSTEMTIME now{};
    GetSystemTime(&now);
    char text[32];
    // With a four-digit year the text takes 23 characters and its terminator, so 32 bytes leave
    // room.
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u UTC", now.wYear, now.wMonth,
                  now.wDay, now.wHour, now.wMinute, now.wSecond);
    return text;
  }
};

}  // namespace

std::unique_ptr<Host> makeWin32Host() {
  return std::make_unique<Win32Host>();
}

std::unique_ptr<Clock> makeWin32Clock() {
  return std::make_unique<Win32Clock>();
}

}  // namespace tandrivo
