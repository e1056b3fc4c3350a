#include <string>
#include <vector>

#include "frontend/driver.h"
#include "platform/win32.h"

// The wide entry point: the C runtime splits the command line into UTF-16
// arguments, so a root outside the ANSI code page arrives as typed.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  args.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) args.push_back(tandrivo::fromWide(argv[i]));
  const auto platform = tandrivo::makeWin32Platform();
  const auto console = tandrivo::makeWin32Console();
  const auto process = tandrivo::makeWin32Process();
  return tandrivo::runTandrivo(args, *platform, *console, *process);
}
