#include <windows.h>

#include <string>

#include "platform/win32.h"

namespace tandrivo {
namespace {

// A console gets the text as UTF-16, so every character shows as typed.
// Redirected output is written in the ANSI code page, with CR LF line ends as
// a text-mode stream would write them.
void writeTo(DWORD which, std::string_view text) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  const std::wstring wide = toWide(text);
  DWORD written = 0;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  std::wstring lines;
  for (const wchar_t c : wide) {
    if (c == L'\n') lines += L'\r';
    lines += c;
  }
  const int size =
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, lines.data(),
                          static_cast<int>(lines.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, lines.data(), static_cast<int>(lines.size()),
                      bytes.data(), size, nullptr, nullptr);
  WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

class Win32Console : public Console {
 public:
  void out(std::string_view text) override { writeTo(STD_OUTPUT_HANDLE, text); }
  void err(std::string_view text) override { writeTo(STD_ERROR_HANDLE, text); }
  bool reachesOutputWhole(std::string_view text) override {
    const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || GetConsoleMode(handle, &mode) ||
        GetACP() == CP_UTF8) {
      return true;
    }
    const std::wstring wide = toWide(text);
    BOOL lacking = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                        nullptr, 0, nullptr, &lacking);
    return lacking == FALSE;
  }
};

}  // namespace

std::unique_ptr<Console> makeWin32Console() {
  return std::make_unique<Win32Console>();
}

}  // namespace tandrivo
