// The machine's record keys under Wine: a record whose key others may change
// is refused as Records is, by a run, an undo and a list, with nothing
// written; the keys read back by regtool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wine.h"

namespace e2e {
namespace {

class KeySecurityUnderWineTest : public ::testing::Test {
 protected:
  void SetUp() override { startFrom({}); }
  void TearDown() override { startFrom({}); }

  // Built with the fixture, before SetUp() and the test's first run of tandrivo, so that the last
  // check can compare the machine's values with saved().
  MachineEnvironment machine;
};

TEST_F(KeySecurityUnderWineTest, ARecordKeyThatOthersMayChangeIsNotUsed) {
  ASSERT_EQ(tandrivo({"--machine", "C:\\ruk"}).status, 0);
  const Values run = dumpMachine();
  const std::string record = "Software\\Tandrivo\\Records\\0000000001";
  // Owner Administrators, inheritance from above blocked (P), full access for Administrators and
  // SYSTEM, read access for Users. The ASSERT confirms that the run created the key this way, so
  // writing this text back later restores it.
  const std::string own = "O:BAD:P(A;CI;KA;;;BA)(A;CI;KA;;;SY)(A;CI;KR;;;BU)";
  ASSERT_EQ(regtool({"machinekey", record, "security"}), own + "\r\n");
  // Replaces the read entry of Users with full access for Everyone (WD), which is whom the refusal
  // must name.
  regtool({"machinekey", record, "setsecurity", "O:BAD:P(A;CI;KA;;;BA)(A;CI;KA;;;SY)(A;;KA;;;WD)"});
  const std::string refusal =
      "Error: HKEY_LOCAL_MACHINE\\Software\\Tandrivo\\Records\\0000000001 can be changed by "
      "Everyone, not only by administrators: whoever may change it may change the records whose "
      "values tandrivo --undo --machine writes into every user's environment, so it is not used. "
      "Check what it holds, then delete it (reg delete "
      "\"HKEY_LOCAL_MACHINE\\Software\\Tandrivo\\Records\\0000000001\" /f). No changes to "
      "registry was made.\r\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--undo", "--machine"},
        std::vector<std::string>{"--dry-run", "--undo", "--machine"},
        std::vector<std::string>{"--machine", "C:\\ruk"},
        std::vector<std::string>{"--list", "--machine"}}) {
    const Result result = tandrivo(args);
    EXPECT_EQ(result.status, 1) << args[0] << " " << args[1];
    EXPECT_EQ(result.out, "") << args[0] << " " << args[1];
    EXPECT_EQ(result.err, refusal) << args[0] << " " << args[1];
    EXPECT_EQ(dumpMachine(), run) << args[0] << " " << args[1];
    // Still a single record: the refused run of C:\ruk has not added a second one.
    EXPECT_EQ(regtool({"machinekey", "Software\\Tandrivo\\Records", "subkeys"}), "0000000001\r\n");
  }
  // With the access list put back, the same undo succeeds, which shows that the refusals came from
  // that list and not from the record's contents.
  regtool({"machinekey", record, "setsecurity", own});
  EXPECT_EQ(tandrivo({"--undo", "--machine"}).status, 0);
  EXPECT_EQ(dumpMachine(), machine.saved());
}

}  // namespace
}  // namespace e2e
