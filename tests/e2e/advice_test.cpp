// Slips a user makes, typed at a Command Prompt under Wine: each gets the
// advice that fits it, and a run goes ahead as typed where it warns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wine.h"

namespace e2e {
namespace {

using Args = std::vector<std::string>;

class AdviceTest : public ::testing::Test {
 protected:
  void SetUp() override { startFrom({}); }
};

// Refused before anything is read: the option meant, or what to type.
TEST_F(AdviceTest, NamesWhatWasMeant) {
  const struct {
    const char* typed;  // the command line after the program's name
    int status;
    std::string err;
  } cases[] = {
      {"/dryrun C:\\ruk", 1,
       "Error: unknown option /dryrun; did you mean /dry-run? tandrivo /? lists the options. No "
       "changes to registry was made.\r\n"},
      {"-chek C:\\ruk", 1,
       "Error: unknown option -chek; did you mean --check? tandrivo /? lists the options. No "
       "changes to registry was made.\r\n"},
      {"--undoo", 1,
       "Error: unknown option --undoo; did you mean --undo? tandrivo /? lists the options. No "
       "changes to registry was made.\r\n"},
      {"/ruk", 1,
       "Error: unknown option /ruk; tandrivo /? lists the options. A root directory that begins "
       "with / can be typed with \\ instead: \\ruk. No changes to registry was made.\r\n"},
      // What PowerShell passes for: tandrivo --shell C:\ruk -- mingw32-make all
      {"--shell C:\\ruk mingw32-make all", 125,
       "Error: --shell takes one root; what follows it (mingw32-make all) is a program to run: put "
       "-- before it, typed '--' in PowerShell, which drops a bare --: tandrivo --shell C:\\ruk "
       "'--' mingw32-make all. If it is part of the root, type the root in quotation marks. "
       "Nothing was started.\r\n"},
  };
  const Args state = {"dump", "key", "Software", "subkeys"};
  const std::string before = regtool(state);
  const std::string program = "\"" + windowsPath(TANDRIVO_EXE) + "\"";
  for (const auto& c : cases) {
    const Result result = runWine({LAUNCH_EXE, program + " " + c.typed});
    EXPECT_EQ(result.status, c.status) << c.typed;
    EXPECT_EQ(result.out, "") << c.typed;
    EXPECT_EQ(result.err, c.err) << c.typed;
    EXPECT_EQ(regtool(state), before) << c.typed << ": something was written";
  }
}

// A root holding "/" is written as typed, with a warning; --shell, which
// writes nothing, says its values are used as typed.
TEST_F(AdviceTest, WarnsOfASlashInTheRoot) {
  const Result run = tandrivo({"C:/ruk"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "Warning: the root directory C:/ruk holds /, which not every Windows program reads as "
            "\\; C:\\ruk is probably what was meant. The values are written as typed.\r\n");
  EXPECT_EQ(dump().at("LIBRARY_PATH"), sz(u"C:/ruk\\lib"));

  startFrom({});
  const Result shell = tandrivo({"--shell", "C:/rukk/", "--", "cmd", "/c", "exit", "3"});
  EXPECT_EQ(shell.status, 3);
  EXPECT_EQ(shell.err,
            "Warning: the root directory C:/rukk/ holds /, which not every Windows program reads "
            "as \\; C:\\rukk is probably what was meant. The values are used as typed.\r\n"
            "Warning: the root directory C:/rukk/ does not exist; the values are used as "
            "typed.\r\n");
  EXPECT_EQ(dump(), Values{});
}

}  // namespace
}  // namespace e2e
