#include <string>
#include <vector>

#include "frontend/driver.h"
#include "platform/text.h"
#include "platform/win32.h"

// The wide entry point: the C runtime splits the command line into UTF-16
// arguments, so a root outside the ANSI code page arrives as typed.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  args.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) {
    const std::wstring_view arg(argv[i]);
    args.push_back(tandrivo::toUtf8(std::u16string(arg.begin(), arg.end())));
  }
  const auto platform = tandrivo::makeWin32Platform();
  const auto console = tandrivo::makeWin32Console();
  return tandrivo::runTandrivo(args, *platform, *console);
}
