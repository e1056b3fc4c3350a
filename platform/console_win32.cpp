#include <windows.h>

#include <string>

#include "platform/win32.h"

namespace tandrivo {
namespace {

// The code page that redirected output is written in: the console's output
// code page, which chcp sets (UTF-8 when it is 65001), so that what a program
// reading the redirect decodes is what the console would show; the ANSI code
// page only when the process has no console, whose code page is then 0.
UINT outputCodePage() {
  const UINT console = GetConsoleOutputCP();
  return console != 0 ? console : GetACP();
}

// WC_NO_BEST_FIT_CHARS keeps a character the code page lacks from turning
// into a look-alike (a different path); Windows refuses the flag for UTF-8,
// UTF-7, GB18030 and the code pages that shift between character sets.
DWORD conversionFlags(UINT codePage) {
  const bool refused = codePage == CP_UTF8 || codePage == CP_UTF7 || codePage == 54936 ||
                       codePage == 42 || (codePage >= 50220 && codePage <= 50229) ||
                       (codePage >= 57002 && codePage <= 57011);
  return refused ? 0 : WC_NO_BEST_FIT_CHARS;
}

// `lines` in `codePage`; the UTF-8 bytes when it cannot be converted, which
// loses nothing, rather than no output at all.
std::string encoded(const std::wstring& lines, UINT codePage) {
  if (lines.empty()) return {};
  const DWORD flags = conversionFlags(codePage);
  const auto length = static_cast<int>(lines.size());
  const int size =
      WideCharToMultiByte(codePage, flags, lines.data(), length, nullptr, 0, nullptr, nullptr);
  if (size > 0) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (WideCharToMultiByte(codePage, flags, lines.data(), length, bytes.data(), size, nullptr,
                            nullptr) == size) {
      return bytes;
    }
  }
  return codePage == CP_UTF8 ? std::string() : encoded(lines, CP_UTF8);
}

// A console gets the text as UTF-16, so every character shows as typed.
// Redirected output is written in outputCodePage(), with CR LF line ends as a
// text-mode stream would write them.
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
  const std::string bytes = encoded(lines, outputCodePage());
  WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

class Win32Console : public Console {
 public:
  void out(std::string_view text) override { writeTo(STD_OUTPUT_HANDLE, text); }
  void err(std::string_view text) override { writeTo(STD_ERROR_HANDLE, text); }
  // Judged in the code page that writeTo writes redirected output in; those
  // that hold every character (UTF-8, UTF-7, GB18030) lack nothing.
  bool reachesOutputWhole(std::string_view text) override {
    const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    const UINT codePage = outputCodePage();
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || GetConsoleMode(handle, &mode) ||
        codePage == CP_UTF8 || codePage == CP_UTF7 || codePage == 54936) {
      return true;
    }
    const std::wstring wide = toWide(text);
    BOOL lacking = FALSE;
    const int size =
        WideCharToMultiByte(codePage, conversionFlags(codePage), wide.data(),
                            static_cast<int>(wide.size()), nullptr, 0, nullptr, &lacking);
    return size > 0 && lacking == FALSE;
  }
};

}  // namespace

std::unique_ptr<Console> makeWin32Console() {
  return std::make_unique<Win32Console>();
}

}  // namespace tandrivo
