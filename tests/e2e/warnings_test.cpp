// The warnings of a run under Wine, on standard error, and what it writes all
// the same.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tandrivo_test.h"
#include "wine.h"

namespace e2e {
namespace {

// Warnings go to standard error and change nothing the run writes.
TEST_F(TandrivoTest, WarnsOfMissingFoldersAndReplacedValues) {
  const std::string base = std::string(WINE_PREFIX) + "/drive_c/";
  ASSERT_EQ(runProcess({"/bin/mkdir", "-p", base + "nobin"}).status, 0);
  const struct {
    const char* root;
    const char* warning;
  } cases[] = {
      {"C:\\ruk", ""},
      {"C:\\missing",
       "Warning: the root directory C:\\missing does not exist; the values are "
       "written as typed.\r\n"},
      {"C:\\nobin",
       "Warning: the root directory C:\\nobin has no bin folder: C:\\nobin\\bin, "
       "which PATH gains, does not exist.\r\n"},
      {"C:\\ruk\\",
       "Warning: the root directory C:\\ruk\\ ends with a backslash, so every value has a doubled "
       "one (LIBRARY_PATH is C:\\ruk\\\\lib); C:\\ruk is probably what was meant. The values are "
       "written as typed.\r\n"},
  };
  for (const auto& c : cases) {
    plant({});
    const Result result = tandrivo({c.root});
    EXPECT_EQ(result.status, 0) << c.root;
    EXPECT_EQ(result.err, c.warning) << c.root;
    EXPECT_EQ(result.out, completion(c.root)) << c.root;
    EXPECT_EQ(dump(), completeRun(widen(c.root))) << c.root;
  }
  runProcess({"/bin/rmdir", base + "nobin"});

  plant({{"LIBRARY_PATH", sz(u"D:\\old\\lib")},
         {"RUKTMPDIR", expandSz(u"%TEMP%")},
         {"BISON_SIMPLE", {4, std::string("\x01\0\0\0", 4)}}});
  const Result replaced = tandrivo({"C:\\ruk"});
  EXPECT_EQ(replaced.status, 0);
  EXPECT_EQ(replaced.err,
            "Warning: LIBRARY_PATH, BISON_SIMPLE and RUKTMPDIR held other values, which this run "
            "replaces; tandrivo --undo gives them back.\r\n");
  EXPECT_EQ(dump(), completeRun(u"C:\\ruk"));
}

// A relative root is found from the folder the program runs in, and is
// written as typed, with a warning that other programs look elsewhere.
TEST_F(TandrivoTest, WarnsOfARelativeRoot) {
  char folder[] = "/tmp/tandrivo-e2e-cwd-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  ASSERT_EQ(runProcess({"/bin/mkdir", "-p", std::string(folder) + "/ruk/bin"}).status, 0);
  setenv("WINEPREFIX", WINE_PREFIX, 1);
  setenv("WINEDEBUG", "-all", 1);
  const Result result =
      runProcess({"/bin/sh", "-c",
                  "cd " + shellQuoted(folder) + " && exec " + shellQuoted(WINE_PROGRAM) + " " +
                      shellQuoted(TANDRIVO_EXE) + " ruk"});
  runProcess({"/bin/rm", "-rf", folder});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err,
            "Warning: the root directory ruk is relative: every program will look for it from its "
            "own current folder or drive.\r\n");
  EXPECT_EQ(dump(), completeRun(u"ruk"));
}

}  // namespace
}  // namespace e2e
