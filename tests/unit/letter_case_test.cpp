// Letter case as Windows folds it, letter by letter: comparisons, starts and
// ends of names, and the ASCII path that must answer as the table does.
#include "platform/letter_case.h"

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/text.h"

namespace tandrivo {
namespace {

// Letters beyond ASCII count as their capitals too, as Windows compares
// names and paths; letters that only look alike do not. ſ's capital is S
// and ı's is I, each one byte where the letter is two; ß has none.
TEST(LetterCaseTest, ComparesIgnoringLetterCaseAsWindowsDoes) {
  const struct {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"PATH", "Path", 0},
      {u8"ŁÓDŹ", u8"łódź", 0},
      {u8"ÀÉÎÕÜ", u8"àéîõü", 0},
      {u8"ΑΒΓ", u8"αβγ", 0},
      {u8"ЖУК", u8"жук", 0},
      {u8"Łódź", "Lodz", 1},
      {"a", "B", -1},
      {"ab", "A", 1},
      {"", "a", -1},
      {u8"ſystem", "SYSTEM", 0},
      {u8"ſ", "s", 0},
      {u8"ſa", "T", -1},
      {u8"tıme", "TIME", 0},
      {u8"ı", "i", 0},
      {u8"ı", u8"İ", -1},
      {u8"straße", "STRASSE", 1},
      {u8"STRAßE", u8"straße", 0},
      {u8"ß", u8"ẞ", -1},
      {"[", "a", 1},  // '[' sorts after 'Z', the capital of 'a'
      {"_", "z", 1},
      {"@", "a", -1},
      {u8"zé", u8"ZÉ", 0},
      {u8"é", "z", 1},
  };
  for (const auto& c : cases) {
    const int order = compareIgnoringCase(c.a, c.b);
    EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " " << c.b;
    const int back = compareIgnoringCase(c.b, c.a);
    EXPECT_EQ((back > 0) - (back < 0), -c.order) << c.b << " " << c.a;
    EXPECT_EQ(sameName(c.a, c.b), c.order == 0) << c.a << " " << c.b;
  }
}

// The ASCII path folds each byte by itself: it must give the table's capital
// for every one of them.
TEST(LetterCaseTest, FoldsAsciiAsTheTableDoes) {
  for (char32_t byte = 0; byte < 0x80; ++byte) {
    const char c = static_cast<char>(byte);
    std::size_t at = 0;
    EXPECT_EQ(nextCapital(std::string_view(&c, 1), at), capitalOf(byte)) << byte;
    EXPECT_EQ(at, 1U);
  }
  std::size_t at = 0;
  EXPECT_EQ(nextCapital(u8"ſx", at), U'S');
  EXPECT_EQ(at, 2U);
}

TEST(LetterCaseTest, TellsTheStartOfANameByLetters) {
  const struct {
    const char* text;
    const char* start;
    std::optional<std::size_t> length;  // of the start, in text's bytes
  } cases[] = {
      {"gcc.exe", "GCC", 3},
      {"gcc.exe", "", 0},
      {"gc", "gcc", std::nullopt},
      {"Software\\Tandrivo\\x", "SOFTWARE\\tandrivo\\", 18},
      {u8"ſtart", "START", 6},
      {"START\\x", u8"ſtart", 5},
      {u8"ſtar", "START", std::nullopt},
      {u8"ıx", "I", 2},
      {u8"Ix", u8"ı", 1},
      {u8"Łukasz\\bin", u8"łu", 3},
      {u8"straße\\bin", "STRASSE", std::nullopt},
      {u8"STRAßE\\x", u8"straße", 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(startIgnoringCase(c.text, c.start), c.length) << c.text << " " << c.start;
    EXPECT_EQ(startsWithIgnoringCase(c.text, c.start), c.length.has_value()) << c.text;
  }
}

TEST(LetterCaseTest, TellsTheEndOfANameByLetters) {
  const struct {
    const char* text;
    const char* end;
    bool ends;
  } cases[] = {
      {"make.bat", ".BAT", true},
      {"MAKE.CMD", ".cmd", true},
      {"make.exe", ".bat", false},
      {"at", ".bat", false},
      {u8"x.ſh", ".SH", true},
      {u8"x.ıni", ".INI", true},
      {u8"ſ", "s", true},
      {u8"x.ß", ".SS", false},
      {"", "", true},
      {"x", "", true},
      {u8"é.bat", ".BAT", true},
      {u8"ab", u8"ſb", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(endsWithIgnoringCase(c.text, c.end), c.ends) << c.text << " " << c.end;
  }
}

TEST(LetterCaseTest, GivesCapitalsLetterByLetter) {
  EXPECT_EQ(capitalsOf(u8"ſtıß-é"), U"STIß-É");
  EXPECT_EQ(capitalsOf(""), U"");
  EXPECT_EQ(driveLetter('c'), 'C');
  EXPECT_EQ(driveLetter('Z'), 'Z');
  EXPECT_EQ(driveLetter('1'), '1');
  EXPECT_EQ(driveLetter('\xC5'), '\xC5');
}

}  // namespace
}  // namespace tandrivo
