// The program's keys under HKEY_LOCAL_MACHINE, against the stand-in with
// descriptors as Windows writes them, in SDDL: the program's key, Records and
// every record in it are judged alike, before a run, an undo or a list reads
// a record.
#include <gtest/gtest.h>

#include "fixtures.h"

namespace tandrivo {
namespace {

// What the program gives each key it makes there: Administrators own it, and
// only they and SYSTEM may change it.
const char* const kOwn = "O:BAD:P(A;CI;KA;;;BA)(A;CI;KA;;;SY)(A;CI;KR;;;BU)";

const char* const kProgram = "Software\\Tandrivo";
const char* const kRecords = "Software\\Tandrivo\\Records";

std::string refusal(const std::string& key, const std::string& who) {
  return "Error: HKEY_LOCAL_MACHINE\\" + key + who +
         ": whoever may change it may change the records whose values tandrivo --undo --machine "
         "writes into every user's environment, so it is not used. Check what it holds, then "
         "delete it (reg delete \"HKEY_LOCAL_MACHINE\\" +
         key + "\" /f). No changes to registry was made.\n";
}

class KeySecurityTest : public ProgramTest {
 protected:
  void SetUp() override { reset(); }
  void reset() override {
    ProgramTest::reset();
    platform.directories = {"C:\\ruk", "C:\\ruk\\bin", "C:\\ruk\\lib\\gcc-lib", "C:\\ruk\\include",
                            "C:\\ruk\\share"};
  }
  std::map<std::string, std::string, NameLess>& keys() {
    return platform.folderSecurity.machineKeys;
  }
};

const Texts kEveryReader[] = {
    {"--machine", "C:\\ruk"},
    {"--dry-run", "--machine", "C:\\ruk"},
    {"--check", "--machine", "C:\\ruk"},
    {"--undo", "--machine"},
    {"--undo", "--all", "--machine"},
    {"--dry-run", "--undo", "--machine"},
    {"--check", "--undo", "--machine"},
    {"--list", "--machine"},
};

// A record key that another account may change, or owns, is refused as
// Records is, by every command that would read it, before anything is read.
TEST_F(KeySecurityTest, EveryRecordKeyIsJudgedAsRecordsIs) {
  const std::string record = std::string(kRecords) + "\\0000000002";
  const struct {
    const char* name;
    const char* sddl;
    std::string error;
  } rows[] = {
      {"Everyone may do anything", "O:BAD:P(A;CI;KA;;;BA)(A;CI;KA;;;SY)(A;CI;KA;;;WD)",
       refusal(record, " can be changed by Everyone, not only by administrators")},
      {"Users may set values, through what it inherits",
       "O:BAD:AI(A;CIID;KR;;;BU)(A;CIID;KA;;;BA)(A;CIID;KA;;;SY)(A;ID;0x2;;;BU)",
       refusal(record, " can be changed by BUILTIN\\Users, not only by administrators")},
      {"owned by a user", "O:S-1-5-21-1-2-3-1001D:P(A;CI;KA;;;BA)(A;CI;KA;;;SY)",
       refusal(record,
               " is owned by PC01\\jdoe, not by Administrators, SYSTEM or TrustedInstaller")},
  };
  for (const auto& row : rows) {
    for (const Texts& args : kEveryReader) {
      reset();
      keys()[kProgram] = kOwn;
      keys()[kRecords] = kOwn;
      keys()[std::string(kRecords) + "\\0000000001"] = kOwn;
      keys()[record] = row.sddl;
      keys()[std::string(kRecords) + "\\0000000003"] = "O:BAD:(A;;KA;;;WD)";
      EXPECT_EQ(run(args), 1) << row.name << ": " << args[0];
      EXPECT_EQ(console.errors, Texts{row.error}) << row.name << ": " << args[0];
      EXPECT_EQ(console.printed, Texts{}) << row.name << ": " << args[0];
      EXPECT_EQ(platform.calls, Texts{"version"}) << row.name << ": " << args[0];
      EXPECT_TRUE(platform.machineKeys.empty()) << row.name;
    }
  }
}

// Safe record keys, or none, let every command go on; the user's records
// are never judged so.
TEST_F(KeySecurityTest, SafeRecordKeysAreUsed) {
  for (const Texts& args : kEveryReader) {
    reset();
    keys()[kProgram] = kOwn;
    keys()[kRecords] = kOwn;
    keys()[std::string(kRecords) + "\\0000000001"] =
        "O:BAD:AI(A;CIID;KR;;;BU)(A;CIID;KA;;;BA)(A;CIID;KA;;;SY)(A;CIIOID;GA;;;CO)";
    const int status = run(args);
    EXPECT_NE(status, 1) << args[0] << ": " << testing::PrintToString(console.errors);
  }
  reset();
  keys()[kProgram] = kOwn;
  keys()[kRecords] = kOwn;
  keys()[std::string(kRecords) + "\\0000000001"] = "O:BAD:(A;;KA;;;WD)";
  EXPECT_EQ(run({"C:\\ruk"}), 0);
  EXPECT_EQ(run({"--undo"}), 0);
  EXPECT_EQ(run({"--list"}), 0);
  EXPECT_EQ(console.errors, Texts{});
}

}  // namespace
}  // namespace tandrivo
