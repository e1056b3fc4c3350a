// The fixture of the end-to-end tests of the program's own commands.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_texts.h"
#include "wine.h"

namespace e2e {

using Args = std::vector<std::string>;

// What a run for `root` that changed the user environment prints last.
inline std::string completion(const std::string& root) {
  return expected::joined(expected::completion(root, "\r\n"));
}

// `text` as one word for sh, whatever it holds.
inline std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

inline std::u16string widen(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

class TandrivoTest : public ::testing::Test {
 protected:
  // Every test starts from an environment key holding only `initial`.
  void plant(const Values& initial) {
    Args ops = {"clear"};
    const Args set = setOps(initial);
    ops.insert(ops.end(), set.begin(), set.end());
    regtool(ops);
  }
  // And with no records of earlier runs.
  void SetUp() override { startFrom({}); }
};

}  // namespace e2e
