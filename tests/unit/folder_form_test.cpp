// The one rule by which paths name folders: the canonical form, and the
// comparisons made through it.
#include "platform/folder_form.h"

#include <gtest/gtest.h>

namespace tandrivo {
namespace {

// Runs canonicalFolder, sameFolder, FolderMatcher and isAtOrUnder over tables of literal paths.
// The first table fixes the text that a spelling is reduced to. The other two fix which paths then
// count as equal, or as lying one in another, so a change to the reduction can also turn verdicts
// in them. One loop runs each table and prints the paths of a row that fails.
TEST(FolderFormTest, SpellsEveryFolderOneWay) {
  // What a ".." does when no name is left before it depends on the start. In C:\a\..\..\b the
  // first removes a and the second, standing at the drive's root, is dropped, which gives C:\b. In
  // the relative a\..\..\b the second has to stay, which gives ..\b.
  const struct {
    const char* path;
    const char* form;
  } cases[] = {
      {"C:\\sh1", "C:\\sh1"},
      // Quotation marks, wherever they stand, an unclosed one too.
      {"\"C:\\sh1\"", "C:\\sh1"},
      {"\"C:\\Program Files\"\\x", "C:\\Program Files\\x"},
      {"\"C:\\ruk\\bin", "C:\\ruk\\bin"},
      {"\"\"", ""},
      // Slashes, doubled and trailing separators.
      {"C:/ruk/bin/", "C:\\ruk\\bin"},
      {"C:\\ruk\\\\bin\\\\", "C:\\ruk\\bin"},
      // "." and "..".
      {"C:\\ruk\\\\bin\\.\\", "C:\\ruk\\bin"},
      {"C:\\ruk\\..\\ruk\\bin", "C:\\ruk\\bin"},
      {"C:\\ruk\\bin\\..", "C:\\ruk"},
      {"C:\\a\\..\\..\\b", "C:\\b"},
      {"relative\\.\\bin", "relative\\bin"},
      {".\\bin", "bin"},
      {"a\\..\\..\\b", "..\\b"},
      {"..\\..\\b\\.", "..\\..\\b"},
      // The start is kept: a drive's root keeps its separator, a drive
      // alone, a network path and a folder of the current drive theirs.
      {"C:\\", "C:\\"},
      {"C:\\.", "C:\\"},
      {"C:\\..", "C:\\"},
      {"C:/", "C:\\"},
      {"C:", "C:"},
      {"C:ruk\\bin", "C:ruk\\bin"},
      {"C:..\\ruk", "C:..\\ruk"},
      {"\\\\server\\share\\bin\\", "\\\\server\\share\\bin"},
      {"//server/share", "\\\\server\\share"},
      {"\\ruk\\bin", "\\ruk\\bin"},
      {"\\..\\ruk", "\\ruk"},
      {"", ""},
      // Letter case stays as written, beyond ASCII too.
      {u8"C:\\Users\\Łukasz\\bin\\", u8"C:\\Users\\Łukasz\\bin"},
      {u8"C:\\ſ\\ı\\ß\\..", u8"C:\\ſ\\ı"},
  };
  std::string reused = "longer than any form, so that the storage is used again";
  for (const auto& c : cases) {
    EXPECT_EQ(canonicalFolder(c.path), c.form) << c.path;
    // The string is carried from row to row without being cleared, so the call has to replace what
    // the last row left, even when the new form is empty.
    canonicalFolder(c.path, reused);
    EXPECT_EQ(reused, c.form) << c.path << " into used storage";
  }
}

TEST(FolderFormTest, SameFolderIgnoresCaseAndSpelling) {
  // A dot is a step only when it is a whole name: C:\ruk\bin\. equals C:\ruk\bin, while "bin." is
  // a different name.
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"C:\\ruk\\bin", "C:\\ruk\\bin", true},
      {"C:\\RUK\\BIN", "C:\\ruk\\bin", true},
      {"C:/ruk/bin", "C:\\ruk\\bin", true},
      {"C:\\ruk\\bin\\", "C:\\ruk\\bin", true},
      {"C:\\ruk\\bin\\\\", "c:/ruk/bin/", true},
      {"C:\\ruk\\binx", "C:\\ruk\\bin", false},
      {"C:\\ruk\\bi", "C:\\ruk\\bin", false},
      {"D:\\ruk\\bin", "C:\\ruk\\bin", false},
      {"C:\\ruk bin", "C:\\ruk\\bin", false},
      {"\"C:\\ruk\\bin\"", "C:\\ruk\\bin", true},
      {"\"C:\\ruk\\bin", "C:\\ruk\\bin", true},
      {"C:\\ruk\\bin\\.", "C:\\ruk\\bin", true},
      {"C:\\ruk\\.\\bin", "C:\\ruk\\bin", true},
      {"C:\\ruk\\lib\\..\\bin", "C:\\ruk\\bin", true},
      {"C:\\ruk\\..\\ruk\\bin", "C:\\ruk\\bin", true},
      {"C:\\ruk\\bin\\..", "C:\\ruk\\bin", false},
      {"C:\\ruk\\bin.", "C:\\ruk\\bin", false},
      {"\\\\server\\share\\bin", "\\server\\share\\bin", false},
      {"C:", "C:\\", false},
      // Letter case as Windows folds it, beyond ASCII too: ſ's capital is S,
      // ı's is I, and ß has none.
      {u8"C:\\ŁÓDŹ\\RUK\\BIN", u8"c:\\łódź\\ruk\\bin", true},
      {u8"C:\\Users\\łukasz\\bin", u8"C:\\Users\\Łukasz\\bin", true},
      {u8"C:\\ÉTÉ\\bin", u8"C:\\été\\bin", true},
      {u8"C:\\Łódź\\bin", "C:\\Lodz\\bin", false},
      {u8"C:\\ſtuff\\bin", "C:\\STUFF\\bin", true},
      {u8"C:\\tıme\\bin", "C:\\TIME\\bin", true},
      {u8"C:\\ruk\\..\\tıme\\bin", "c:\\TIME\\BIN\\", true},
      {u8"C:\\straße\\bin", "C:\\STRASSE\\bin", false},
      {u8"C:\\STRAßE\\bin", u8"c:\\straße\\bin", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sameFolder(c.a, c.b), c.same) << c.a << " | " << c.b;
    EXPECT_EQ(sameFolder(c.b, c.a), c.same) << c.b << " | " << c.a;
    FolderMatcher matcher(c.a);
    EXPECT_EQ(matcher.matches(c.b), c.same) << c.a << " | " << c.b << " by the matcher";
    // The matcher answers for another path first and then for its own, so a first call that
    // disturbed the folder it holds would fail here.
    EXPECT_EQ(matcher.matches(c.a), true) << c.a << " by the matcher, after another";
  }
}

TEST(FolderFormTest, TellsWhatLiesInAFolder) {
  // C:\ruk2\bin starts with the letters of C:\ruk but lies outside it, because a match has to end
  // at a separator or at the path's end. The ſ rows rule out cutting the path at the folder's byte
  // length: ſ takes two bytes in UTF-8, the S it matches one.
  const struct {
    const char* path;
    const char* folder;
    bool under;
  } cases[] = {
      {"C:\\ruk", "C:\\ruk", true},
      {"C:\\ruk\\bin\\gcc.exe", "C:\\ruk", true},
      {"c:\\RUK\\bin", "C:\\ruk\\", true},
      {"C:\\ruk2\\bin", "C:\\ruk", false},
      {"C:\\ru", "C:\\ruk", false},
      {"C:\\ruk\\bin", "C:\\", true},
      {"D:\\ruk", "C:\\", false},
      {"C:\\ruk\\..\\x", "C:\\ruk", false},
      {"C:/ruk/./bin", "C:\\ruk", true},
      {"\\\\server\\share\\ruk", "\\\\server\\share", true},
      {u8"C:\\ſtuff\\bin", "C:\\STUFF", true},
      {u8"C:\\STUFF\\bin", u8"C:\\ſtuff", true},
      {u8"C:\\ſtuffy", "C:\\STUFF", false},
      {u8"C:\\tıme\\bin", "c:\\TIME", true},
      {u8"C:\\straße\\bin", "C:\\STRASSE", false},
      {"C:\\ruk", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isAtOrUnder(c.path, c.folder), c.under) << c.path << " in " << c.folder;
  }
}

}  // namespace
}  // namespace tandrivo
