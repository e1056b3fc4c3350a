#include "platform/text.h"

#include <gtest/gtest.h>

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
  const struct {
    const char* what;
    std::basic_string<unsigned char> data;
    std::u16string text;
  } cases[] = {
      {"with terminator", {'C', 0, ':', 0, 0, 0}, u"C:"},
      {"without terminator", {'C', 0, ':', 0, '\\', 0, 'x', 0}, u"C:\\x"},
      {"embedded zero", {'a', 0, 0, 0, 'b', 0, 0, 0}, u"a"},
      {"odd trailing byte", {'a', 0, 'b'}, u"a"},
      {"empty", {}, u""},
      {"non-ASCII", {0x41, 0x01, 0, 0}, u"\u0141"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(textFromRegistryData(c.data.data(), c.data.size()), c.text) << c.what;
  }
}

}  // namespace
}  // namespace tandrivo
