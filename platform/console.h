// Where the program's texts go: standard output and standard error.
#pragma once

#include <string_view>

namespace tandrivo {

class Console {
 public:
  virtual ~Console() = default;
  virtual void out(std::string_view text) = 0;  // UTF-8, "\n" ends a line
  virtual void err(std::string_view text) = 0;
  // True when out(`text`) gives every character as it is: a console takes
  // them all; a file or pipe gets the console's output code page (the ANSI
  // one when there is no console), which may lack some.
  [[nodiscard]] virtual bool reachesOutputWhole(std::string_view text) = 0;
};

}  // namespace tandrivo
