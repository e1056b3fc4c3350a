// --list against the stand-ins: the kept records it shows, and those it cannot.
#include <gtest/gtest.h>

#include "fixtures.h"

namespace tandrivo {
namespace {

// The kept records, newest first, each with the variables it changed; with a
// root, the records of that folder however its letters and trailing
// backslash were typed. Nothing is written.
TEST_F(DriverTest, ListsTheKeptRecords) {
  EXPECT_EQ(run({"--list"}), 0);
  EXPECT_EQ(console.printed, Texts{"No runs are recorded.\n"});

  platform.now = "2026-12-18 09:00:00 UTC";
  ASSERT_EQ(run({"C:\\ruk"}), 0);
  platform.now = "2026-12-18 09:10:00 UTC";
  ASSERT_EQ(run({"D:\\b"}), 0);
  platform.now = "2026-12-18 09:20:00 UTC";
  ASSERT_EQ(run({"C:\\ruk"}), 0);  // PATH holds C:\ruk\bin already
  const Texts nine = expected::variableLines(
      [](const expected::Variable& v) { return "  " + std::string(v.name) + "\n"; }, {},
      expected::kSetCount);
  // The lines in nine leave PATH out, so path says whether the run also had to extend PATH; its
  // line then comes last.
  const auto block = [&](const std::string& heading, bool path) {
    Texts lines = {heading};
    lines.insert(lines.end(), nine.begin(), nine.end());
    if (path) lines.emplace_back("  PATH\n");
    return lines;
  };
  // The run for D:\b came in between and changed the other variables, so the third run sets them
  // again; PATH still held C:\ruk\bin from the first run, hence false here.
  const Texts third =
      block("Record 3 of 2026-12-18 09:20:00 UTC for the ruk root directory C:\\ruk:\n", false);
  const Texts second =
      block("Record 2 of 2026-12-18 09:10:00 UTC for the ruk root directory D:\\b:\n", true);
  const Texts first =
      block("Record 1 of 2026-12-18 09:00:00 UTC for the ruk root directory C:\\ruk:\n", true);
  const auto joined = [](std::initializer_list<Texts> blocks) {
    Texts all;
    for (const Texts& one : blocks) all.insert(all.end(), one.begin(), one.end());
    return all;
  };
  // C:\ru is only the beginning of C:\ruk and must match no record: the folder is compared whole.
  // Finding none is still status 0.
  const struct {
    Texts args;
    Texts printed;
  } cases[] = {
      {{"--list"}, joined({third, second, first})},
      {{"/LIST", "C:\\ruk"}, joined({third, first})},
      {{"c:\\RUK\\", "--list"}, joined({third, first})},
      {{"--list", "d:\\B"}, second},
      {{"--list", "C:\\ru"}, {"No runs are recorded for C:\\ru.\n"}},
  };
  for (const auto& c : cases) {
    console = RecordingConsole();
    platform.calls.clear();
    const MemoryPlatform::Values values = platform.values();
    const MemoryPlatform::Keys keys = platform.keys;
    EXPECT_EQ(run(c.args), 0) << c.args[0];
    EXPECT_EQ(console.printed, c.printed) << c.args[0];
    EXPECT_TRUE(console.errors.empty()) << c.args[0];
    EXPECT_EQ(platform.values(), values);
    EXPECT_EQ(platform.keys, keys);
    // The lock comes second, after one earlier call, and its release comes last, so the records
    // are read entirely under it.
    EXPECT_EQ(platform.calls.at(1), "lock");
    EXPECT_EQ(platform.calls.back(), "unlock");
    // rfind with position 0 matches only at the start of the call, so this refuses calls that
    // begin with write or delete, wherever they come in the run.
    for (const std::string& call : platform.calls) {
      EXPECT_EQ(call.rfind("write", 0), std::string::npos) << call;
      EXPECT_EQ(call.rfind("delete", 0), std::string::npos) << call;
    }
  }

  // Records that cannot be read, or trusted: said, with nothing listed.
  const struct {
    // Failing only record 2 leaves records 3 and 1 readable, yet nothing may be printed: a list is
    // given whole or not at all.
    const char* call;
    const char* message;
  } failures[] = {
      {"list Records",
       "Error: cannot read the change records in HKEY_CURRENT_USER\\Software\\Tandrivo\\Records: "
       "system error 5\n"},
      {"read-key Records\\0000000002",
       "Error: cannot read the change records in "
       "HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000002: system error 5\n"},
      {"lock",
       "Error: cannot take the lock that keeps runs of Tandrivo apart: system error 5. No "
       "changes to registry was made.\n"},
  };
  for (const auto& f : failures) {
    platform.fail(f.call, 5);
    console = RecordingConsole();
    EXPECT_EQ(run({"--list"}), 1) << f.call;
    EXPECT_TRUE(console.printed.empty()) << f.call;
    EXPECT_EQ(console.errors, Texts{f.message}) << f.call;
    // Takes the failure back, so that the next case meets only its own.
    platform.fail(f.call, kSuccess);
  }
  // This damages the stored record for good, so it comes after every case that needs record 2
  // whole.
  platform.keys["Records\\0000000002"].erase("Variables");
  console = RecordingConsole();
  EXPECT_EQ(run({"--list"}), 1);
  EXPECT_TRUE(console.printed.empty());
  EXPECT_EQ(console.errors,
            Texts{"Error: the change record "
                  "HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000002 is incomplete: it "
                  "has no value Variables; nothing in it is guessed at.\n"});
}

}  // namespace
}  // namespace tandrivo
