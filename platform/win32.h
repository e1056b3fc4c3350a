// The real platform and console, for the Windows program.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "platform/process.h"

namespace tandrivo {

std::unique_ptr<Platform> makeWin32Platform();
std::unique_ptr<Console> makeWin32Console();
std::unique_ptr<Process> makeWin32Process();
std::unique_ptr<MachineView> makeWin32MachineView();

// The program's UTF-8 text as Windows' wide strings, and back.
std::wstring toWide(std::string_view text);
std::string fromWide(std::wstring_view text);

}  // namespace tandrivo
