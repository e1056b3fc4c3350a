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

std::unique_ptr<Platform> makeWin32Platform(Win32Keys keys = Win32Keys());
std::unique_ptr<Console> makeWin32Console();
std::unique_ptr<Process> makeWin32Process();
std::unique_ptr<MachineView> makeWin32MachineView();
std::unique_ptr<FolderSecurity> makeWin32FolderSecurity();

// The program's UTF-8 text as Windows' wide strings, and back.
std::wstring toWide(std::string_view text);
std::string fromWide(std::wstring_view text);

}  // namespace tandrivo
