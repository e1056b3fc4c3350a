// Text from outside, as a person is shown it: the rule's cases, then every
// command's lines with a PATH entry, a value or a root that holds control
// characters.
#include "frontend/shown_text.h"

#include <gtest/gtest.h>

#include "fixtures.h"

namespace tandrivo {
namespace {

TEST(ShownTextTest, WritesOutEveryControlCharacterAndNothingElse) {
  const struct {
    const char* name;
    std::string text;
    std::string shown;
    bool control;
  } cases[] = {
      {"empty", "", "", false},
      {"a path", "C:\\Program Files\\ruk", "C:\\Program Files\\ruk", false},
      {"a tab stays", "a\tb", "a\tb", false},
      {"erase the line", "\x1B[2K", "\\x1B[2K", true},
      {"a window title", "\x1B]0;title\x07", "\\x1B]0;title\\x07", true},
      {"a line break", "C:\\a\r\n##vso[x]", "C:\\a\\x0D\\x0A##vso[x]", true},
      {"a zero character", std::string("a\0b", 3), "a\\x00b", true},
      {"the last C0 control, then a blank", "\x1F ", "\\x1F ", true},
      {"DEL", "\x7F", "\\x7F", true},
      {"the tilde before DEL stays", "~", "~", false},
      {"the first C1 control, U+0080", "\xC2\x80", "\\x80", true},
      {"NEL, U+0085", "a\xC2\x85z", "a\\x85z", true},
      {"CSI, U+009B, the last but four",
       "\xC2\x9B"
       "2K",
       "\\x9B"
       "2K",
       true},
      {"the last C1 control, U+009F", "\xC2\x9F", "\\x9F", true},
      {"a no-break space, U+00A0, after them", "\xC2\xA0", "\xC2\xA0", false},
      {"the euro sign, byte 0x80 in code page 1252", "\xE2\x82\xAC", "\xE2\x82\xAC", false},
      {"S with caron, byte 0x8A in code page 1252", "\xC5\xA0", "\xC5\xA0", false},
      {"the paragraph separator before them, U+2029", "\xE2\x80\xA9", "\xE2\x80\xA9", false},
      {"left-to-right embedding, U+202A", "\xE2\x80\xAA", "\\u202A", true},
      {"right-to-left override, U+202E", "exe.\xE2\x80\xAEtxt", "exe.\\u202Etxt", true},
      {"the narrow no-break space after them, U+202F", "\xE2\x80\xAF", "\xE2\x80\xAF", false},
      {"before the isolates, U+2065", "\xE2\x81\xA5", "\xE2\x81\xA5", false},
      {"left-to-right isolate, U+2066", "\xE2\x81\xA6", "\\u2066", true},
      {"pop directional isolate, U+2069", "\xE2\x81\xA9", "\\u2069", true},
      {"after the isolates, U+206A", "\xE2\x81\xAA", "\xE2\x81\xAA", false},
      {"a byte that is not UTF-8", "\x85", "\x85", false},
      {"a lead byte cut short", "a\xC2", "a\xC2", false},
      {"a three-byte lead cut short", "\xE2\x80", "\xE2\x80", false},
      {"shown twice is shown once", "\\x1B[2K", "\\x1B[2K", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shown(c.text), c.shown) << c.name;
    EXPECT_EQ(holdsControl(c.text), c.control) << c.name;
  }
}

// No line the program prints holds an escape character of its own.
void expectNoEscape(const RecordingConsole& console, const std::string& what) {
  for (const Texts* lines : {&console.printed, &console.errors}) {
    for (const std::string& line : *lines) {
      EXPECT_EQ(line.find('\x1B'), std::string::npos) << what << ": " << line;
    }
  }
}

// Another program's PATH entry holding terminal sequences: a run's dry run
// and an undo's show it written out, while the registry keeps it exactly.
TEST_F(DriverTest, ADryRunShowsAPathEntryEscaped) {
  const std::string held = "C:\\x\x1B[2K\x1B]0;title\x07;C:\\y";
  const std::string heldShown = "C:\\x\\x1B[2K\\x1B]0;title\\x07;C:\\y";
  platform.set("PATH", ValueType::String, held);
  EXPECT_EQ(run({"--dry-run", "C:\\ruk"}), 0);
  ASSERT_EQ(console.printed.size(), 11u);
  EXPECT_EQ(console.printed[9],
            "PATH: appended, " + heldShown + " -> " + heldShown + ";C:\\ruk\\bin\n");
  expectNoEscape(console, "--dry-run");

  ASSERT_EQ(run({"C:\\ruk"}), 0);
  EXPECT_EQ(platform.get("PATH")->text, held + ";C:\\ruk\\bin");
  console = RecordingConsole();
  EXPECT_EQ(run({"--undo", "--dry-run"}), 0);
  ASSERT_EQ(console.printed.size(), 12u);
  EXPECT_EQ(console.printed[10],
            "PATH: restored, " + heldShown + ";C:\\ruk\\bin -> " + heldShown + "\n");
  expectNoEscape(console, "--undo --dry-run");
  EXPECT_EQ(platform.get("PATH")->text, held + ";C:\\ruk\\bin");
}

// A root with control characters is written exactly and shown escaped: in
// its warnings, the completion text, the list and the undo's lines.
TEST_F(DriverTest, ARootIsWrittenExactlyAndShownEscaped) {
  const std::string root = "C:\\r\x1B[2K\xE2\x80\xAEuk\xC2\x85";
  const std::string rootShown = "C:\\r\\x1B[2K\\u202Euk\\x85";
  EXPECT_EQ(run({root}), 0);
  EXPECT_EQ(console.printed, completion(rootShown));
  EXPECT_EQ(console.errors, Texts{"Warning: the root directory " + rootShown +
                                  " does not exist; the values are written as typed.\n"});
  EXPECT_EQ(platform.get("C_INCLUDE_PATH")->text, root + "\\include");
  EXPECT_EQ(platform.get("PATH")->text, root + "\\bin");

  console = RecordingConsole();
  EXPECT_EQ(run({"--list"}), 0);
  ASSERT_FALSE(console.printed.empty());
  EXPECT_EQ(console.printed[0],
            "Record 1 of 2026-12-18 10:00:00 UTC for the ruk root directory " + rootShown + ":\n");
  expectNoEscape(console, "--list");

  console = RecordingConsole();
  EXPECT_EQ(run({"--check", root}), 0);
  EXPECT_EQ(console.printed, Texts{rootShown + " is in place.\n"});

  console = RecordingConsole();
  EXPECT_EQ(run({"--undo"}), 0);
  ASSERT_EQ(console.printed.size(), 14u);
  EXPECT_EQ(console.printed[10], "The run of 2026-12-18 10:00:00 UTC for the ruk root directory " +
                                     rootShown + " is taken back.\n\n");
  expectNoEscape(console, "--undo");
  EXPECT_FALSE(platform.get("PATH"));
}

// Values the warnings name, from the registry, and a record that cannot be
// read, named by what it holds.
TEST_F(DriverTest, ValuesNamedInWarningsAreShownEscaped) {
  platform.set("LIBRARY_PATH", ValueType::String, "D:\\old\x1B[1A");
  EXPECT_EQ(run({"--dry-run", "C:\\ruk"}), 0);
  EXPECT_EQ(console.printed[2], "LIBRARY_PATH: set, D:\\old\\x1B[1A -> C:\\ruk\\lib\n");
  expectNoEscape(console, "--dry-run");
}

}  // namespace
}  // namespace tandrivo
