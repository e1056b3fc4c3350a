// The real platform and console, for the Windows program.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/folder_security.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "platform/process.h"

namespace tandrivo {

// Keys that the platform works in, under the scope's hive, in place of the
// scope's environment key and the program's own key; empty, the scope's own
// (platform/scope.cpp names them). A test of the platform gives it a scratch
// area of its own.
struct Win32Keys {
  std::wstring environment;
  std::wstring own;
};

// The whole platform (platform_win32.cpp), made of the seams below.
[[nodiscard]] std::unique_ptr<Platform> makeWin32Platform(Win32Keys keys = Win32Keys());
[[nodiscard]] std::unique_ptr<Console> makeWin32Console();
[[nodiscard]] std::unique_ptr<Process> makeWin32Process();

// The seams of the platform, each in a file of its own: the environment keys
// and the program's own keys (registry_win32.cpp), the run locks
// (run_lock_win32.cpp), the notifier (notifier_win32.cpp), the host's queries
// and the clock (host_win32.cpp), the machine view and folder security.
[[nodiscard]] std::unique_ptr<Environments> makeWin32Environments(Win32Keys keys);
[[nodiscard]] std::unique_ptr<RunLocks> makeWin32RunLocks();
[[nodiscard]] std::unique_ptr<Notifier> makeWin32Notifier();
[[nodiscard]] std::unique_ptr<Host> makeWin32Host();
[[nodiscard]] std::unique_ptr<Clock> makeWin32Clock();
[[nodiscard]] std::unique_ptr<MachineView> makeWin32MachineView();
[[nodiscard]] std::unique_ptr<FolderSecurity> makeWin32FolderSecurity();

// The program's UTF-8 text as Windows' wide strings, and back
// (system_win32.cpp).
[[nodiscard]] std::wstring toWide(std::string_view text);
[[nodiscard]] std::string fromWide(std::wstring_view text);

}  // namespace tandrivo
