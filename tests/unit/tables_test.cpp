/*
 * Checks the two tables of variable names and path suffixes that a run writes from, and how a
 * suffix is joined to a root. The tables are walked up to their closing entry, and joining is
 * plain concatenation with nothing tidied.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "envwriter/tables.h"

namespace tandrivo {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

Entries walk(const TableEntry* table) {
  Entries entries;
  // The entry with a null name ends the table; without one the walk would run past its end.
  for (const TableEntry* entry = table; entry->name != nullptr; ++entry) {
    entries.emplace_back(entry->name, entry->suffix);
  }
  return entries;
}

TEST(TablesTest, EntriesAreWellFormed) {
  for (const TableEntry* table : {kSetTable, kAppendTable}) {
    for (const auto& [name, suffix] : walk(table)) {
      EXPECT_FALSE(name.empty());
      for (const char c : name) EXPECT_TRUE((c >= 'A' && c <= 'Z') || c == '_') << name;
      ASSERT_FALSE(suffix.empty()) << name;
      EXPECT_EQ(suffix.front(), '\\') << name;
      // gcc puts program names straight behind this prefix, so it alone needs the closing
      // backslash.
      EXPECT_EQ(suffix.back() == '\\', name == "GCC_EXEC_PREFIX") << name;
      // A semicolon would split the value in a list such as PATH.
      EXPECT_EQ(suffix.find(';'), std::string::npos) << name;
    }
  }
}

TEST(TablesTest, ComposesRootAndSuffixAsTheyAre) {
  const struct {
    const char* root;
    const char* suffix;
    const char* directory;
  } cases[] = {
      {"C:\\ruk", "\\include", "C:\\ruk\\include"},
      {"C:\\ruk\\", "\\include", "C:\\ruk\\\\include"},  // trailing backslash kept
      {"ruk", "\\include", "ruk\\include"},              // relative stays relative
      {"C:\\ruk", "\\lib\\gcc-lib\\", "C:\\ruk\\lib\\gcc-lib\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(composeDirectory(c.root, c.suffix), c.directory) << c.root << " + " << c.suffix;
  }
}

}  // namespace
}  // namespace tandrivo
