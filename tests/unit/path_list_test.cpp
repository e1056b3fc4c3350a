/*
 * Checks how a stored list value is read and how lists of entries separated by semicolons are
 * split, extended and cut back. Stored values are made by hand as ValueRead objects, with utf16
 * supplying the bytes of those that hold text, and go through readList or listHolds. The editing
 * functions take plain text instead, so their tables show lists as a user would see them. The
 * tests share no state and can run in any order; the last step of an edit, taking an added entry
 * off again, is checked on what prependEntry and appendEntry really return.
 */
#include "envwriter/path_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tandrivo {
namespace {

// UTF-16LE bytes of ASCII text, exactly as given: no terminating zero added.
std::string utf16(const std::string& text) {
  std::string data;
  // The low byte goes first, so 'C' becomes 43 00 in hex. The braces pass two characters with no
  // terminator involved, which is what lets the zero byte into the string.
  for (const char c : text) data.append({c, '\0'});
  return data;
}

// A value that is not set is no problem, just an empty list that does not exist, while a failed
// read is one. Zeros inside a literal need the explicit length given to std::string, since without
// it the text would stop at the first zero.
TEST(ReadListTest, TellsTextFromWhatARewriteWouldLose) {
  const struct {
    const char* name;
    ValueRead value;
    bool exists;
    ValueType type;
    const char* text;
    // Counted in UTF-16 units, not bytes: "%X%" with two zeros is 5 units or 10 bytes, and the
    // count is 2.
    std::size_t endingZeros;
    std::optional<Failure::Kind> problem;
  } cases[] = {
      {"not set", ValueRead::notFound(), false, ValueType::String, "", 0, std::nullopt},
      {"unreadable", ValueRead::failed(5), false, ValueType::String, "", 0,
       Failure::Kind::ReadValue},
      {"REG_SZ", ValueRead::found(ValueType::String, utf16(std::string("C:\\a;C:\\b\0", 10))), true,
       ValueType::String, "C:\\a;C:\\b", 1, std::nullopt},
      {"REG_EXPAND_SZ, two zeros",
       ValueRead::found(ValueType::ExpandString, utf16(std::string("%X%\0\0", 5))), true,
       ValueType::ExpandString, "%X%", 2, std::nullopt},
      {"no terminating zero", ValueRead::found(ValueType::String, utf16("C:\\a")), true,
       ValueType::String, "C:\\a", 0, std::nullopt},
      {"REG_DWORD", ValueRead::found(ValueType::Dword, std::string(4, '\0')), true,
       ValueType::Dword, "", 0, Failure::Kind::NotText},
      {"data past the text",
       ValueRead::found(ValueType::String, utf16(std::string("C:\\a\0C:\\b\0", 10))), true,
       ValueType::String, "C:\\a", 0, Failure::Kind::DataPastText},
      {"odd size", ValueRead::found(ValueType::String, utf16(std::string("C:\\a\0", 5)) + "x"),
       true, ValueType::String, "C:\\a", 0, Failure::Kind::OddSize},
  };
  for (const auto& c : cases) {
    const StoredList list = readList("PATH", c.value);
    EXPECT_EQ(list.exists, c.exists) << c.name;
    EXPECT_EQ(list.type, c.type) << c.name;
    EXPECT_EQ(list.problem.has_value(), c.problem.has_value()) << c.name;
    if (list.problem && c.problem) {
      EXPECT_EQ(list.problem->kind, *c.problem) << c.name;
      EXPECT_EQ(list.problem->variable, "PATH") << c.name;
      // Once a problem is reported, text and endingZeros are not compared, so those two columns
      // bind only the rows without one.
      continue;
    }
    EXPECT_EQ(list.text, c.text) << c.name;
    EXPECT_EQ(list.endingZeros, c.endingZeros) << c.name;
  }
}

// The problem also carries what a message needs: the type found for a value that is not text, and
// the system error, unchanged, for one that could not be read.
TEST(ReadListTest, NamesWhatANonTextValueIs) {
  const StoredList list = readList("PATH", ValueRead::found(ValueType::Binary, "ab"));
  ASSERT_TRUE(list.problem);
  EXPECT_EQ(list.problem->type, ValueType::Binary);
  const StoredList unread = readList("PATH", ValueRead::failed(1450));
  ASSERT_TRUE(unread.problem);
  EXPECT_EQ(unread.problem->error, 1450u);
}

// A list has one entry more than it has separators, so the empty list has one empty entry and
// ";C:\a;;" has four. Quotes do not protect a semicolon.
TEST(EntriesOfTest, SplitsAtEverySeparator) {
  const struct {
    const char* list;
    std::vector<std::string_view> entries;
  } cases[] = {
      {"", {""}},
      {"C:\\a", {"C:\\a"}},
      {"C:\\a;C:\\b", {"C:\\a", "C:\\b"}},
      {";C:\\a;;", {"", "C:\\a", "", ""}},
      {"\"C:\\a;b\"", {"\"C:\\a", "b\""}},
  };
  for (const auto& c : cases) EXPECT_EQ(entriesOf(c.list), c.entries) << '"' << c.list << '"';
}

// The run's entry taken out of a list: its last whole occurrence, or, for a
// run that put it first, its first.
TEST(RemoveEntryTest, TakesOutTheLastOrTheFirstWholeEntryOnly) {
  // One separator goes with the entry and the others stay, so empty entries survive:
  // "C:\ruk\bin;;C:\a" becomes ";C:\a". Matching is exact, so another case, a trailing backslash
  // or a longer name is left alone. Only the row with C:\a between two copies tells last from
  // first.
  const struct {
    const char* list;
    const char* last;
    const char* first;
  } cases[] = {
      {"C:\\ruk\\bin", "", ""},
      {"C:\\a;C:\\ruk\\bin", "C:\\a", "C:\\a"},
      {"C:\\ruk\\bin;C:\\a", "C:\\a", "C:\\a"},
      {"C:\\a;C:\\ruk\\bin;C:\\b", "C:\\a;C:\\b", "C:\\a;C:\\b"},
      {"C:\\ruk\\bin;C:\\a;C:\\ruk\\bin", "C:\\ruk\\bin;C:\\a", "C:\\a;C:\\ruk\\bin"},
      {"C:\\ruk\\bin;C:\\ruk\\bin", "C:\\ruk\\bin", "C:\\ruk\\bin"},
      {"C:\\a;C:\\ruk\\bin;C:\\ruk\\bin", "C:\\a;C:\\ruk\\bin", "C:\\a;C:\\ruk\\bin"},
      {"C:\\a;;C:\\ruk\\bin;", "C:\\a;;", "C:\\a;;"},
      {";C:\\ruk\\bin;C:\\a", ";C:\\a", ";C:\\a"},
      {"C:\\ruk\\bin;", "", ""},
      {"C:\\ruk\\bin;;C:\\a", ";C:\\a", ";C:\\a"},
      {"C:\\ruk\\bin\\;C:\\RUK\\BIN;xC:\\ruk\\bin", "C:\\ruk\\bin\\;C:\\RUK\\BIN;xC:\\ruk\\bin",
       "C:\\ruk\\bin\\;C:\\RUK\\BIN;xC:\\ruk\\bin"},
      {"", "", ""},
      {";", ";", ";"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(removeLastEntry(c.list, "C:\\ruk\\bin"), c.last) << c.list;
    // The flag says whether the run put its entry first: false must act like removeLastEntry, true
    // like removeFirstEntry.
    EXPECT_EQ(removeRunEntry(c.list, "C:\\ruk\\bin", false), c.last) << c.list;
    EXPECT_EQ(removeFirstEntry(c.list, "C:\\ruk\\bin"), c.first) << c.list;
    EXPECT_EQ(removeRunEntry(c.list, "C:\\ruk\\bin", true), c.first) << c.list;
  }
}

// An entry already in the list is not moved or dropped, so a second copy appears. A separator is
// added unless the list is empty: ";" becomes "C:\ruk\bin;;", which keeps both of its empty
// entries.
TEST(PrependEntryTest, PutsTheDirectoryBeforeEverything) {
  const struct {
    const char* list;
    const char* result;
    bool firstBefore;  // firstEntryIs of the list as it was
  } cases[] = {
      {"", "C:\\ruk\\bin", false},
      {"C:\\a", "C:\\ruk\\bin;C:\\a", false},
      {";", "C:\\ruk\\bin;;", false},
      {"C:\\a;C:\\ruk\\bin", "C:\\ruk\\bin;C:\\a;C:\\ruk\\bin", false},
      {"C:\\ruk\\bin", "C:\\ruk\\bin;C:\\ruk\\bin", true},
      {"C:\\ruk\\bin;C:\\a", "C:\\ruk\\bin;C:\\ruk\\bin;C:\\a", true},
      {"C:\\RUK\\BIN;C:\\a", "C:\\ruk\\bin;C:\\RUK\\BIN;C:\\a", false},
      {"C:\\ruk\\bin\\", "C:\\ruk\\bin;C:\\ruk\\bin\\", false},
      {"C:\\ruk\\bin2;C:\\ruk\\bin", "C:\\ruk\\bin;C:\\ruk\\bin2;C:\\ruk\\bin", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(prependEntry(c.list, "C:\\ruk\\bin"), c.result) << c.list;
    EXPECT_EQ(firstEntryIs(c.list, "C:\\ruk\\bin"), c.firstBefore) << c.list;
  }
}

// What a list held, read back from what adding the entry made of it.
TEST(ListBeforeAddingTest, TakesTheAddedEntryOffAgain) {
  // The rows that already hold C:\ruk\bin matter most: just one of the two copies may go. The
  // empty list must come back as empty, with no separator left over.
  const struct {
    const char* before;
    bool first;
  } cases[] = {
      {"", false},
      {"", true},
      {"C:\\x", false},
      {"C:\\x", true},
      {";", false},
      {";", true},
      {"C:\\x;;D:\\y;", false},
      {"C:\\x;;D:\\y;", true},
      {"C:\\ruk\\bin", false},
      {"C:\\ruk\\bin", true},
  };
  for (const auto& c : cases) {
    Change change;
    change.entry = "C:\\ruk\\bin";
    change.first = c.first;
    // Built with the real functions, so this checks that adding and taking off are inverses, not
    // what the joined text looks like.
    change.after =
        c.first ? prependEntry(c.before, change.entry) : appendEntry(c.before, change.entry);
    EXPECT_EQ(listBeforeAdding(change), c.before)
        << '"' << c.before << '"' << (c.first ? " first" : "");
  }
}

// The binary row has the same kind of bytes as a matching text value, so only its type can make
// the answer false. A terminating zero is not required, and a value that is missing or unreadable
// counts as not holding the entry.
TEST(ListHoldsTest, OnlyTextHoldsEntries) {
  const struct {
    const char* name;
    ValueRead value;
    bool holds;
  } cases[] = {
      {"entry", ValueRead::found(ValueType::String, utf16(std::string("C:\\a;C:\\ruk\\bin\0", 16))),
       true},
      {"expandable", ValueRead::found(ValueType::ExpandString, utf16("C:\\ruk\\bin")), true},
      {"part of an entry", ValueRead::found(ValueType::String, utf16("C:\\ruk\\bin2")), false},
      {"binary", ValueRead::found(ValueType::Binary, utf16("C:\\ruk\\bin")), false},
      {"not set", ValueRead::notFound(), false},
      {"unreadable", ValueRead::failed(5), false},
  };
  for (const auto& c : cases) EXPECT_EQ(listHolds(c.value, "C:\\ruk\\bin"), c.holds) << c.name;
}

}  // namespace
}  // namespace tandrivo
