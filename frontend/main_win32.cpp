#include <windows.h>

#include <string>
#include <vector>

#include "frontend/driver.h"
#include "platform/win32.h"

// The wide entry point: the C runtime splits the command line into UTF-16
// arguments, so a root outside the ANSI code page arrives as typed.
int wmain(int argc, wchar_t** argv) {
  // The DLLs this program loads come from the system's folder alone, never
  // from its own or the current one, where anyone who may write there could
  // put a DLL of the same name. Looked up by name: Windows 7 has it only with
  // KB2533623.
  using SetDirectoriesFn = BOOL(WINAPI*)(DWORD);
  if (const FARPROC proc =
          GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")) {
    reinterpret_cast<SetDirectoriesFn>(reinterpret_cast<void (*)()>(proc))(
        LOAD_LIBRARY_SEARCH_SYSTEM32);
  }
  std::vector<std::string> args;
  args.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) args.push_back(tandrivo::fromWide(argv[i]));
  const auto platform = tandrivo::makeWin32Platform();
  const auto console = tandrivo::makeWin32Console();
  const auto process = tandrivo::makeWin32Process();
  return tandrivo::runTandrivo(args, *platform, *console, *process);
}
