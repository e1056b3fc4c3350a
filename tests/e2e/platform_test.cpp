// The Win32 platform's own test program (platform_test_win32.cpp),
// built for Windows, run under Wine in the suite's prefix.
#include <gtest/gtest.h>

#include "wine.h"

namespace e2e {
namespace {

TEST(Win32PlatformTest, EveryCasePasses) {
  const Result result = runWine({PLATFORM_TEST_EXE});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
}

}  // namespace
}  // namespace e2e
