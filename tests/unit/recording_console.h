#pragma once

#include <string>
#include <vector>

#include "platform/console.h"

namespace tandrivo {

// Keeps every text in the order printed, one element a call.
class RecordingConsole : public Console {
 public:
  std::vector<std::string> printed;  // standard output
  std::vector<std::string> errors;   // standard error
  void out(std::string_view text) override { printed.emplace_back(text); }
  void err(std::string_view text) override { errors.emplace_back(text); }
  // Standard output lacks this text, as a redirected output's code page
  // lacks characters; empty: it takes everything.
  std::string lacking;
  bool reachesOutputWhole(std::string_view text) override {
    return lacking.empty() || text.find(lacking) == std::string_view::npos;
  }
};

}  // namespace tandrivo
