/*
 * Checks sameRoot on pairs of recorded and given root: letter case, slash direction, trailing
 * separators and `..` steps make no difference, while a subfolder, a longer or shorter name or
 * another drive does.
 */
#include "envwriter/record_keys.h"

#include <gtest/gtest.h>

namespace tandrivo {
namespace {

// A root names its folder as every path does (see sameFolder).
TEST(SameRootTest, IgnoresCaseAndSpelling) {
  const struct {
    const char* recorded;
    const char* root;
    // Case is matched one character to one: `ſ` equals `S`, but `ß` never becomes the two letters
    // `SS`.
    bool same;
  } cases[] = {
      {"C:\\ruk", "C:\\ruk", true},
      {"c:\\ruk", "C:\\RUK", true},
      {"C:\\ruk\\", "C:\\ruk", true},
      {"C:\\ruk", "c:\\ruk\\", true},
      {"C:\\ruk\\\\", "C:\\ruk", true},
      {"C:/ruk/", "C:\\ruk", true},
      {"C:\\ruk\\..\\ruk", "C:\\RUK", true},
      {"C:\\ruk\\bin\\..", "C:\\ruk", true},
      {"C:\\ruk\\bin", "C:\\ruk", false},
      {"C:\\ruk2", "C:\\ruk", false},
      {"C:\\ru", "C:\\ruk", false},
      {"D:\\ruk", "C:\\ruk", false},
      {u8"D:\\Łódź\\ruk", u8"d:\\ŁÓDŹ\\RUK\\", true},
      {u8"C:\\ſ\\ı", u8"C:\\S\\I", true},
      {u8"C:\\ß", "C:\\SS", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sameRoot(c.recorded, c.root), c.same) << c.recorded << " " << c.root;
  }
}

}  // namespace
}  // namespace tandrivo
