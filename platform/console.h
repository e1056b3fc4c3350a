// Where the program's texts go: standard output and standard error.
#pragma once

#include <string_view>

namespace tandrivo {

class Console {
 public:
  virtual ~Console() = default;
  virtual void out(std::string_view text) = 0;  // UTF-8, "\n" ends a line
  virtual void err(std::string_view text) = 0;
};

}  // namespace tandrivo
