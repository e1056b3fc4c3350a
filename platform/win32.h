// The real platform and console, for the Windows program.
#pragma once

#include <memory>

#include "platform/console.h"
#include "platform/platform.h"

namespace tandrivo {

std::unique_ptr<Platform> makeWin32Platform();
std::unique_ptr<Console> makeWin32Console();

}  // namespace tandrivo
