#include "frontend/driver.h"

#include <gtest/gtest.h>

#include "platform/memory_platform.h"
#include "platform/text.h"
#include "recording_console.h"

namespace tandrivo {
namespace {

using Texts = std::vector<std::string>;

const Texts kRefusal = {
    "Tandrivo is useful only for NT environment.\n",
    "No changes to registry was made.\n",
};
const Texts kUsage = {
    "This utility sets the system registry for ruk/mingw environment on NT.\n",
    "Usage:    Tandrivo <path_to_rukroot_dir>\n",
    "Example:  Tandrivo C:\\ruk\n",
};
const std::string kSeparator = "*************************************************************\n";

Texts completion(const std::string& root) {
  return {
      "User environment will be set after restarting the computer \nto the ruk root directory: " +
          root + "\n\n",
      kSeparator,
      "!!! RESTART YOUR COMPUTER to validate the changes, please !!!\n",
      kSeparator,
  };
}

class DriverTest : public ::testing::Test {
 protected:
  MemoryPlatform platform;
  RecordingConsole console;

  int run(Texts args) {
    args.insert(args.begin(), "tandrivo.exe");
    return runTandrivo(args, platform, console);
  }
};

TEST_F(DriverTest, CompletesWithTheRootAsTyped) {
  for (const std::string root : {"C:\\ruk", "C:\\ruk\\", "ruk", "C:\\100%s\\%d%n"}) {
    MemoryPlatform fresh;
    RecordingConsole out;
    EXPECT_EQ(runTandrivo({"tandrivo.exe", root}, fresh, out), 0) << root;
    EXPECT_EQ(out.printed, completion(root)) << root;
    EXPECT_TRUE(out.errors.empty()) << root;
    EXPECT_EQ(fresh.get("RUKTMPDIR")->text, root + "\\tmp") << root;
  }
}

TEST_F(DriverTest, SeparatorIsSixtyOneAsterisks) {
  EXPECT_EQ(kSeparator, std::string(61, '*') + "\n");
}

TEST_F(DriverTest, RefusesOffNtBeforeLookingAtArguments) {
  platform.nt = false;
  for (const Texts& args : {Texts{}, Texts{""}, Texts{"C:\\ruk"}, Texts{"/?"}}) {
    console.printed.clear();
    platform.calls.clear();
    EXPECT_EQ(run(args), 0);
    EXPECT_EQ(console.printed, kRefusal);
    EXPECT_EQ(platform.calls, Texts{"version"});
  }
  EXPECT_TRUE(platform.values().empty());
}

TEST_F(DriverTest, FailedVersionQueryCountsAsNotNt) {
  platform.fail("version", 87);
  EXPECT_EQ(run({"C:\\ruk"}), 0);
  EXPECT_EQ(console.printed, kRefusal);
  EXPECT_EQ(platform.calls, Texts{"version"});
}

TEST_F(DriverTest, PrintsUsageWithoutUsableRoot) {
  for (const Texts& args : {Texts{}, Texts{""}, Texts{"", "C:\\ruk"}, Texts{"/?"}, Texts{"-?"},
                            Texts{"-h"}, Texts{"--help"}}) {
    MemoryPlatform fresh;
    RecordingConsole out;
    Texts argv = args;
    argv.insert(argv.begin(), "tandrivo.exe");
    EXPECT_EQ(runTandrivo(argv, fresh, out), 0);
    EXPECT_EQ(out.printed, kUsage);
    EXPECT_TRUE(out.errors.empty());
    EXPECT_EQ(fresh.calls, Texts{"version"}) << "registry touched";
  }
}

TEST_F(DriverTest, IgnoresFurtherArguments) {
  MemoryPlatform single;
  RecordingConsole singleOut;
  runTandrivo({"tandrivo.exe", "C:\\ruk"}, single, singleOut);
  EXPECT_EQ(run({"C:\\ruk", "D:\\other", "/?"}), 0);
  EXPECT_EQ(console.printed, singleOut.printed);
  EXPECT_EQ(platform.values(), single.values());
  EXPECT_EQ(platform.calls, single.calls);
}

TEST_F(DriverTest, RefusesRootsThatWouldBreakPath) {
  const struct {
    std::string root;
    const char* message;
  } cases[] = {
      {"C:\\ruk;D:\\evil",
       "Error: the root directory must not contain \";\", which separates "
       "the entries of PATH. No changes to registry was made.\n"},
      {";",
       "Error: the root directory must not contain \";\", which separates the entries of "
       "PATH. No changes to registry was made.\n"},
      {"C:\\" + std::string(482, 'r'),
       "Error: the root directory is 485 characters long; at most "
       "484 are supported. No changes to registry was made.\n"},
  };
  for (const auto& c : cases) {
    MemoryPlatform fresh;
    RecordingConsole out;
    EXPECT_EQ(runTandrivo({"tandrivo.exe", c.root}, fresh, out), 1);
    EXPECT_EQ(out.errors, Texts{c.message});
    EXPECT_TRUE(out.printed.empty());
    EXPECT_EQ(fresh.calls, Texts{"version"}) << "registry touched";
  }
}

TEST_F(DriverTest, CountsRootLengthInWindowsCharacters) {
  // 481 Polish letters of two UTF-8 bytes each: 484 characters, 965 bytes.
  std::u16string wide = u"C:\\" + std::u16string(481, u'\u0141');
  EXPECT_EQ(run({toUtf8(wide)}), 0);
  EXPECT_EQ(platform.get("RUKTMPDIR")->text, toUtf8(wide + u"\\tmp"));
}

TEST_F(DriverTest, KeepsNonAsciiRoot) {
  const std::string root = toUtf8(u"D:\\\u0141\u00f3d\u017a\\ruk");
  EXPECT_EQ(run({root}), 0);
  EXPECT_EQ(platform.get("C_INCLUDE_PATH")->text, root + "\\include");
  EXPECT_EQ(console.printed, completion(root));
}

TEST_F(DriverTest, FailuresAreReportedInsteadOfCompletion) {
  const struct {
    const char* call;
    SystemError error;
    const char* message;
  } cases[] = {
      {"open", 2,
       "Error: cannot open registry key HKEY_CURRENT_USER\\Environment: system error 2\n"},
      {"write GCC_EXEC_PREFIX", 5,
       "Error: cannot set environment variable GCC_EXEC_PREFIX: system error 5\n"},
      {"flush", 1021,
       "Error: cannot write registry hive HKEY_CURRENT_USER to disk: system error 1021\n"},
  };
  for (const auto& c : cases) {
    MemoryPlatform fresh;
    RecordingConsole out;
    fresh.fail(c.call, c.error);
    EXPECT_EQ(runTandrivo({"tandrivo.exe", "C:\\ruk"}, fresh, out), 1) << c.call;
    EXPECT_TRUE(out.printed.empty()) << c.call;
    EXPECT_EQ(out.errors, Texts{c.message}) << c.call;
    // Whatever could still be written was written.
    EXPECT_EQ(fresh.writes.empty(), std::string(c.call) == "open") << c.call;
  }
}

}  // namespace
}  // namespace tandrivo
