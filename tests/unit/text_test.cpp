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

// Each side of every boundary of both encodings, both ways: the last code
// point of one UTF-8 length and the first of the next, the first and last
// that need a surrogate pair, U+DBFF and U+DC00 paired, and lone surrogates,
// which come through as their three-byte form.
TEST(TextTest, ConvertsEachBoundaryCodePointBothWays) {
  const struct {
    const char* what;
    std::u16string wide;
    std::string narrow;
    std::size_t units;  // utf16Length(narrow)
  } rows[] = {
      {"U+007F", {0x007F}, "\x7F", 1},
      {"U+0080", {0x0080}, "\xC2\x80", 1},
      {"U+07FF", {0x07FF}, "\xDF\xBF", 1},
      {"U+0800", {0x0800}, "\xE0\xA0\x80", 1},
      {"U+FFFF", {0xFFFF}, "\xEF\xBF\xBF", 1},
      {"U+10000", {0xD800, 0xDC00}, "\xF0\x90\x80\x80", 2},
      {"U+10FC00, U+DBFF with U+DC00", {0xDBFF, 0xDC00}, "\xF4\x8F\xB0\x80", 2},
      {"U+10FFFF", {0xDBFF, 0xDFFF}, "\xF4\x8F\xBF\xBF", 2},
      {"lone U+D800", {0xD800}, "\xED\xA0\x80", 1},
      {"lone U+DBFF", {u'a', 0xDBFF}, "a\xED\xAF\xBF", 2},
      {"lone U+DC00", {u'b', 0xDC00}, "b\xED\xB0\x80", 2},
      {"lone U+DFFF", {0xDFFF}, "\xED\xBF\xBF", 1},
      {"U+DBFF before another U+DBFF", {0xDBFF, 0xDBFF}, "\xED\xAF\xBF\xED\xAF\xBF", 2},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(toUtf8(row.wide), row.narrow) << row.what;
    EXPECT_EQ(toUtf16(row.narrow), row.wide) << row.what;
    EXPECT_EQ(utf16Length(row.narrow), row.units) << row.what;
  }
}

// A byte that cannot start a character, F8 to FF among them, is one U+FFFD,
// and so is each continuation byte after it, whatever they would spell.
TEST(TextTest, BytesThatStartNoCharacterAreEachAReplacement) {
  const std::u16string four = {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD};
  const struct {
    const char* what;
    const char* narrow;
    std::u16string wide;
  } rows[] = {
      {"F8, as if U+10000", "\xF8\x90\x80\x80", four},
      {"FB, as if U+FFFFF", "\xFB\xBF\xBF\xBF", four},
      {"FC, as if U+100000", "\xFC\x80\x80\x80", four},
      {"FC, as if U+10FFFF", "\xFC\x8F\xBF\xBF", four},
      {"FD", "\xFD\x80\x80\x80", four},
      {"FE", "\xFE\x80\x80\x80", four},
      {"FF", "\xFF\x80\x80\x80", four},
      {"F4 above U+10FFFF", "\xF4\x90\x80\x80", four},
      {"U+FFFF in four bytes", "\xF0\x8F\xBF\xBF", four},
      {"a continuation byte alone", "\x80", {0xFFFD}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(toUtf16(row.narrow), row.wide) << row.what;
    EXPECT_EQ(utf16Length(row.narrow), row.wide.size()) << row.what;
  }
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
