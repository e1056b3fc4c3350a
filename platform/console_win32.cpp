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

// A standard handle and whether it is a console, asked once for each handle
// it holds: a handle that stays the same stays a console or not.
class Stream {
 public:
  explicit Stream(DWORD which) : which_(which) {}

  // Null when there is none.
  HANDLE handle() {
    const HANDLE handle = GetStdHandle(which_);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
    if (handle != asked_) {
      DWORD mode = 0;
      console_ = GetConsoleMode(handle, &mode) != FALSE;
      asked_ = handle;
    }
    return handle;
  }

  // Of the handle handle() gave last.
  [[nodiscard]] bool console() const { return console_; }

 private:
  DWORD which_;
  HANDLE asked_ = nullptr;
  bool console_ = false;
};

// A console gets the text as UTF-16, so every character shows as typed.
// Redirected output is written in outputCodePage(), with CR LF line ends as a
// text-mode stream would write them.
void writeTo(Stream& stream, std::string_view text) {
  const HANDLE handle = stream.handle();
  if (handle == nullptr) return;
  const std::wstring wide = toWide(text);
  DWORD written = 0;
  if (stream.console()) {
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
  void out(std::string_view text) override { writeTo(out_, text); }
  void err(std::string_view text) override { writeTo(err_, text); }
  // Judged in the code page that writeTo writes redirected output in; those
  // that hold every character (UTF-8, UTF-7, GB18030) lack nothing.
  bool reachesOutputWhole(std::string_view text) override {
    const UINT codePage = outputCodePage();
    if (out_.handle() == nullptr || out_.console() || codePage == CP_UTF8 || codePage == CP_UTF7 ||
        codePage == 54936) {
      return true;
    }
    const std::wstring wide = toWide(text);
    BOOL lacking = FALSE;
    const int size =
        WideCharToMultiByte(codePage, conversionFlags(codePage), wide.data(),
                            static_cast<int>(wide.size()), nullptr, 0, nullptr, &lacking);
    return size > 0 && lacking == FALSE;
  }

 private:
  Stream out_{STD_OUTPUT_HANDLE};
  Stream err_{STD_ERROR_HANDLE};
};

}  // namespace

std::unique_ptr<Console> makeWin32Console() {
  return std::make_unique<Win32Console>();
}

}  // namespace tandrivo
