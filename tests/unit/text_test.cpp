#include "platform/text.h"

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace tandrivo {
namespace {

TEST(TextTest, RoundTripsEveryKindOfCharacter) {
  const std::u16string cases[] = {
      u"",
      u"C:\\ruk\\bin",
      u"C:\\Users\\\u0141ukasz\\bin",           // outside code page 1252
      u"D:\\\u0141\u00f3d\u017a\\ruk",          // Łódź
      u"E:\\\U0001F600\\bin",                   // a surrogate pair
      std::u16string(1, u'\xD800'),             // unpaired high surrogate
      std::u16string(u"a") + u'\xDC00' + u"b",  // unpaired low surrogate
      std::u16string(u"x") + u'\xDBFF',
  };
  for (const std::u16string& wide : cases) {
    EXPECT_EQ(toUtf16(toUtf8(wide)), wide) << "case of length " << wide.size();
  }
}

TEST(TextTest, EncodesUtf8) {
  EXPECT_EQ(toUtf8(u"\u0141\u00f3d\u017a"),
            "\xC5\x81\xC3\xB3"
            "d"
            "\xC5\xBA");
  EXPECT_EQ(toUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST(TextTest, MalformedUtf8BecomesReplacementCharacters) {
  const struct {
    const char* narrow;
    std::u16string wide;
  } cases[] = {
      {"\xFF", u"\uFFFD"},
      {"a\xC5", u"a\uFFFD"},               // cut short
      {"\xC0\x80", u"\uFFFD\uFFFD"},       // overlong
      {"\xE2\x28\xA1", u"\uFFFD(\uFFFD"},  // bad continuation
  };
  for (const auto& c : cases) EXPECT_EQ(toUtf16(c.narrow), c.wide) << c.narrow;
}

TEST(TextTest, CountsUtf16Units) {
  EXPECT_EQ(utf16Length(""), 0u);
  EXPECT_EQ(utf16Length("C:\\ruk"), 6u);
  EXPECT_EQ(utf16Length(toUtf8(u"D:\\\u0141\u00f3d\u017a")), 7u);
  EXPECT_EQ(utf16Length(toUtf8(u"\U0001F600")), 2u);
}

TEST(TextTest, ReadsRegistryStringData) {
  const std::string zero(2, '\0');
  const struct {
    const char* what;
    std::string data;
    StoredText stored;
  } cases[] = {
      {"with terminator", std::string("C\0:\0", 4) + zero, {"C:", 1, false, false}},
      {"without terminator", std::string("C\0:\0\\\0x\0", 8), {"C:\\x", 0, false, false}},
      {"several zeros", std::string("a\0", 2) + zero + zero + zero, {"a", 3, false, false}},
      {"embedded zero",
       std::string("a\0", 2) + zero + std::string("b\0", 2) + zero,
       {"a", 0, true, false}},
      {"odd trailing byte", std::string("a\0b", 3), {"a", 0, false, true}},
      {"odd byte after the zero", std::string("a\0", 2) + zero + "b", {"a", 1, false, true}},
      {"empty", "", {"", 0, false, false}},
      {"non-ASCII", std::string("\x41\x01", 2) + zero, {"\xC5\x81", 1, false, false}},
  };
  for (const auto& c : cases) {
    const StoredText stored = readStoredText(c.data);
    EXPECT_EQ(stored.text, c.stored.text) << c.what;
    EXPECT_EQ(stored.endingZeros, c.stored.endingZeros) << c.what;
    EXPECT_EQ(stored.dataPastText, c.stored.dataPastText) << c.what;
    EXPECT_EQ(stored.oddSize, c.stored.oddSize) << c.what;
  }
}

TEST(TextTest, StoresTextWithOneTerminator) {
  EXPECT_EQ(storedData(""), std::string(2, '\0'));
  EXPECT_EQ(storedData("C:\xC5\x81"), std::string("C\0:\0\x41\x01\0\0", 8));
}

// Letters beyond ASCII count as their capitals too, as Windows compares
// names and paths; letters that only look alike do not.
TEST(TextTest, ComparesIgnoringLetterCaseAsWindowsDoes) {
  const struct {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"PATH", "Path", 0},   {u8"ŁÓDŹ", u8"łódź", 0}, {u8"ÀÉÎÕÜ", u8"àéîõü", 0},
      {u8"ΑΒΓ", u8"αβγ", 0}, {u8"ЖУК", u8"жук", 0},   {u8"Łódź", "Lodz", 1},
      {"a", "B", -1},        {"ab", "A", 1},          {"", "a", -1},
  };
  for (const auto& c : cases) {
    const int order = compareIgnoringCase(c.a, c.b);
    EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " " << c.b;
    EXPECT_EQ(sameName(c.a, c.b), c.order == 0) << c.a << " " << c.b;
  }
}

// The path helpers every layer shares: a name put in a folder gets one
// separator, never a second; a drive path is a drive's letter, ":" and a
// separator of either kind; only backslashes at the end are taken off.
TEST(TextTest, SpellsPathsAsWindowsReadsThem) {
  const struct {
    const char* path;
    const char* withName;  // inFolder(path, "gcc.exe")
    bool drivePath;
    const char* trimmed;  // withoutTrailingBackslashes(path)
  } rows[] = {
      {"C:\\ruk", "C:\\ruk\\gcc.exe", true, "C:\\ruk"},
      {"C:\\ruk\\\\", "C:\\ruk\\\\gcc.exe", true, "C:\\ruk"},
      {"z:/ruk/", "z:/ruk/gcc.exe", true, "z:/ruk/"},
      {"C:\\", "C:\\gcc.exe", true, "C:"},
      {"C:", "C:\\gcc.exe", false, "C:"},
      {"C:ruk", "C:ruk\\gcc.exe", false, "C:ruk"},
      {"1:\\ruk", "1:\\ruk\\gcc.exe", false, "1:\\ruk"},
      {"\\\\server\\share", "\\\\server\\share\\gcc.exe", false, "\\\\server\\share"},
      {"", "\\gcc.exe", false, ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(inFolder(row.path, "gcc.exe"), row.withName) << row.path;
    EXPECT_EQ(isDrivePath(row.path), row.drivePath) << row.path;
    EXPECT_EQ(withoutTrailingBackslashes(row.path), row.trimmed) << row.path;
  }
}

}  // namespace
}  // namespace tandrivo
