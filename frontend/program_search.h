// Finding the program file that `--shell ROOT -- PROGRAM` runs.
#pragma once

#include <string>
#include <string_view>

#include "platform/process.h"

namespace tandrivo {

// True when `name` ends in ".bat" or ".cmd", in any letter case, once the
// dots and blanks after it are left out, as Windows opens the file: a batch
// file, which only cmd runs, reading its arguments again by its own rules.
[[nodiscard]] bool isBatchFile(std::string_view name);

struct ProgramFile {
  bool found = false;
  bool searched = false;  // looked for in the folders of PATH, being a bare name
  std::string path;       // the file found, or the file name looked for
};

// A name with a folder in it (a "\", "/" or a drive's ":") is that file; a
// bare name is looked for in each folder of `path`, in order (an entry in
// quotes counts without them). Either way ".exe" is added to a name whose
// last part has no extension, as Windows does when it starts a program.
[[nodiscard]] ProgramFile findProgram(std::string_view name, std::string_view path,
                                      Process& process);

}  // namespace tandrivo
