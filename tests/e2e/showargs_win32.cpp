// showargs: prints the arguments it was given, as CommandLineToArgvW splits
// its command line, and its whole environment, then exits with the status
// that SHOWARGS_EXIT names (0 when unset). Each line is a kind and the hex
// of the text's UTF-16LE bytes, so that nothing is lost to a code page:
//
//   arg HEX     one a argument after the program's name, in order
//   env HEX     one a NAME=VALUE string of the environment block
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

namespace {

void printHex(const char* kind, const wchar_t* text, std::size_t length) {
  std::printf("%s ", kind);
  if (length == 0) std::printf("-");
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned unit = static_cast<unsigned>(text[i]);
    std::printf("%02x%02x", unit & 0xFF, unit >> 8);
  }
  std::printf("\n");
}

}  // namespace

int wmain() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; i < count; ++i) printHex("arg", arguments[i], std::wcslen(arguments[i]));
  LocalFree(arguments);
  wchar_t* block = GetEnvironmentStringsW();
  for (const wchar_t* entry = block; *entry != 0; entry += std::wcslen(entry) + 1) {
    printHex("env", entry, std::wcslen(entry));
  }
  FreeEnvironmentStringsW(block);
  const wchar_t* status = _wgetenv(L"SHOWARGS_EXIT");
  return status != nullptr ? _wtoi(status) : 0;
}
