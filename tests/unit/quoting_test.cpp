#include "frontend/quoting.h"

#include <gtest/gtest.h>

#include <random>

namespace tandrivo {
namespace {

using Args = std::vector<std::string>;

const std::string kProgram = "C:\\ruk\\bin\\p.exe";

// Each argument vector and the command line that gives it back.
TEST(QuotingTest, QuotesWhatTheProgramWouldSplitOrUnescape) {
  const struct {
    Args arguments;
    std::string line;
  } cases[] = {
      {{}, "C:\\ruk\\bin\\p.exe"},
      {{"-v", "--undo", "/c"}, "C:\\ruk\\bin\\p.exe -v --undo /c"},
      {{""}, "C:\\ruk\\bin\\p.exe \"\""},
      {{"", "", "x"}, "C:\\ruk\\bin\\p.exe \"\" \"\" x"},
      {{"a b"}, "C:\\ruk\\bin\\p.exe \"a b\""},
      {{"a\tb"}, "C:\\ruk\\bin\\p.exe \"a\tb\""},
      {{"a\nb"}, "C:\\ruk\\bin\\p.exe \"a\nb\""},
      {{" "}, "C:\\ruk\\bin\\p.exe \" \""},
      {{"\""}, "C:\\ruk\\bin\\p.exe \"\\\"\""},
      {{"a\"b"}, "C:\\ruk\\bin\\p.exe \"a\\\"b\""},
      {{"\"\""}, "C:\\ruk\\bin\\p.exe \"\\\"\\\"\""},
      // Backslashes are literal unless a quotation mark follows.
      {{"a\\b"}, "C:\\ruk\\bin\\p.exe a\\b"},
      {{"\\\\server\\share"}, "C:\\ruk\\bin\\p.exe \\\\server\\share"},
      {{"C:\\ruk\\"}, "C:\\ruk\\bin\\p.exe C:\\ruk\\"},
      {{"a\\\"b"}, "C:\\ruk\\bin\\p.exe \"a\\\\\\\"b\""},
      {{"a\\\\\"b"}, "C:\\ruk\\bin\\p.exe \"a\\\\\\\\\\\"b\""},
      {{"\\\""}, "C:\\ruk\\bin\\p.exe \"\\\\\\\"\""},
      // At the end of a quoted argument they would escape the closing quote.
      {{"C:\\Program Files\\ruk\\"}, "C:\\ruk\\bin\\p.exe \"C:\\Program Files\\ruk\\\\\""},
      {{"a b\\\\"}, "C:\\ruk\\bin\\p.exe \"a b\\\\\\\\\""},
      {{"a\\ b"}, "C:\\ruk\\bin\\p.exe \"a\\ b\""},
      {{"%PATH%", "&", "|", "^"}, "C:\\ruk\\bin\\p.exe %PATH% & | ^"},
      {{u8"D:\\Łódź"}, u8"C:\\ruk\\bin\\p.exe D:\\Łódź"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(buildCommandLine(kProgram, c.arguments), c.line) << c.line;
  }
}

// The program's name is never unescaped: only a space or a tab needs quotes.
TEST(QuotingTest, QuotesTheProgramOnlyForSpaces) {
  EXPECT_EQ(buildCommandLine("C:\\Program Files\\ruk\\bin\\gcc.exe", {"-v"}),
            "\"C:\\Program Files\\ruk\\bin\\gcc.exe\" -v");
  EXPECT_EQ(buildCommandLine("C:\\ruk\\bin\\", {}), "C:\\ruk\\bin\\");
  EXPECT_EQ(buildCommandLine("C:\\a\tb\\p.exe", {}), "\"C:\\a\tb\\p.exe\"");
}

// The arguments after the program's name as CommandLineToArgvW reads them:
// 2n backslashes and a quotation mark give n backslashes and open or close
// quotes, 2n+1 give n and a literal quotation mark; inside quotes, two
// quotation marks give one.
Args split(const std::string& line) {
  std::size_t i = line.find(' ');  // the program's name holds none here
  Args arguments;
  if (i == std::string::npos) return arguments;
  while (true) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) return arguments;
    std::string argument;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      std::size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') ++backslashes, ++i;
      if (i < line.size() && line[i] == '"') {
        argument.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          argument += '"';
        } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          argument += '"';
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        argument.append(backslashes, '\\');
        if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t')))
          argument += line[i++];
      }
    }
    arguments.push_back(argument);
  }
}

// Over random vectors of the characters that matter, every argument comes
// back exactly.
TEST(QuotingTest, EveryArgumentComesBack) {
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  const std::string alphabet = "a \t\\\"";
  for (int round = 0; round < 2000; ++round) {
    Args arguments(random() % 4);
    for (std::string& argument : arguments) {
      const std::size_t length = random() % 7;
      for (std::size_t i = 0; i < length; ++i) argument += alphabet[random() % alphabet.size()];
    }
    const std::string line = buildCommandLine(kProgram, arguments);
    ASSERT_EQ(split(line), arguments) << "seed " << seed << ", line [" << line << "]";
  }
}

}  // namespace
}  // namespace tandrivo
