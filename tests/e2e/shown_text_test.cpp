// Text from outside under Wine: a PATH entry holding terminal sequences is
// shown escaped by a dry run and an undo's dry run, while the registry,
// read back by regtool, keeps it exactly; a root with a line break is refused
// by --print azure before any warning could print it.
#include <gtest/gtest.h>

#include <string>

#include "wine.h"

namespace e2e {
namespace {

const std::u16string kHeld = u"C:\\x\x1B[2K\x1B]0;title\x07;C:\\y";
const std::string kHeldShown = "C:\\x\\x1B[2K\\x1B]0;title\\x07;C:\\y";

class ShownTextUnderWineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    startFrom({{"PATH", sz(kHeld)}});
    ASSERT_EQ(
        runProcess({"/bin/mkdir", "-p", std::string(WINE_PREFIX) + "/drive_c/ruk/bin"}).status, 0);
  }
  void TearDown() override { startFrom({}); }

  static void expectNoEscape(const Result& result, const std::string& what) {
    EXPECT_EQ(result.out.find('\x1B'), std::string::npos) << what << ": " << result.out;
    EXPECT_EQ(result.err.find('\x1B'), std::string::npos) << what << ": " << result.err;
  }
};

TEST_F(ShownTextUnderWineTest, APathEntryHoldingEscIsShownEscaped) {
  const Values before = dump();
  const Result dry = tandrivo({"--dry-run", "C:\\ruk"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.err, "");
  EXPECT_NE(dry.out.find("\r\nPATH: appended, " + kHeldShown + " -> " + kHeldShown +
                         ";C:\\ruk\\bin\r\n10 variables would change\r\n"),
            std::string::npos)
      << dry.out;
  expectNoEscape(dry, "--dry-run");
  EXPECT_EQ(dump(), before);

  ASSERT_EQ(tandrivo({"C:\\ruk"}).status, 0);
  const Values after = dump();
  EXPECT_EQ(after.at("PATH"), sz(kHeld + u";C:\\ruk\\bin"));
  const Result undoDry = tandrivo({"--undo", "--dry-run"});
  EXPECT_EQ(undoDry.status, 0) << undoDry.err;
  EXPECT_EQ(undoDry.err, "");
  EXPECT_NE(undoDry.out.find("\r\nPATH: restored, " + kHeldShown + ";C:\\ruk\\bin -> " +
                             kHeldShown + "\r\n"),
            std::string::npos)
      << undoDry.out;
  expectNoEscape(undoDry, "--undo --dry-run");
  EXPECT_EQ(dump(), after);

  EXPECT_EQ(tandrivo({"--undo"}).status, 0);
  EXPECT_EQ(dump(), before);
}

// The agent reads logging commands from standard error too: the root's
// "does not exist" warning would have set EVIL.
TEST_F(ShownTextUnderWineTest, AnAzureRootWithALineBreakIsRefused) {
  const Values before = dump();
  const Result result =
      tandrivo({"--print", "azure", "C:\\a\r\n##vso[task.setvariable variable=EVIL]pwned"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "Error: the root directory holds a line break, which no Windows path holds and --print "
            "azure cannot carry: each line it writes is one value. Nothing was printed.\r\n");
  EXPECT_EQ(dump(), before);
  EXPECT_EQ(regtool({"key", "Software\\Tandrivo", "subkeys"}), "");
}

}  // namespace
}  // namespace e2e
