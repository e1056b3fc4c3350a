// tandrivo --check under Wine: its statuses and its one line, with the
// registry read back by regtool to show that nothing was written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wine.h"

namespace e2e {
namespace {

// What a check must leave as it found: the values, the records, and the
// environment key's last-write time.
struct Snapshot {
  Values environment;
  std::string records;
  // Stays empty when there is no record 1, so a check that created that record would make the two
  // snapshots differ.
  Values firstRecord;
  // Catches what comparing values cannot: setting a value to the data it already holds leaves the
  // values equal but moves the key's last-write time.
  std::string written;
  bool operator==(const Snapshot& other) const {
    return environment == other.environment && records == other.records &&
           firstRecord == other.firstRecord && written == other.written;
  }
};

Snapshot snapshot() {
  Snapshot taken{
      dump(), regtool({"key", "Software\\Tandrivo\\Records", "subkeys"}), {}, regtool({"time"})};
  // Only a key that exists is dumped: dumping one creates it.
  if (taken.records.find("0000000001") != std::string::npos) {
    taken.firstRecord = dump("Software\\Tandrivo\\Records\\0000000001");
  }
  return taken;
}

class CheckUnderWineTest : public ::testing::Test {
 protected:
  void SetUp() override { startFrom({}); }

  // Runs a check and expects it to have changed nothing.
  Result check(const std::vector<std::string>& args) {
    // The two snapshots bracket only this one call, so a test may change the registry freely
    // between checks. Runs that are meant to write call tandrivo() directly, since they would fail
    // the comparison here.
    const Snapshot before = snapshot();
    Result result = tandrivo(args);
    EXPECT_TRUE(snapshot() == before) << "the check wrote something";
    return result;
  }
};

TEST_F(CheckUnderWineTest, TellsByItsStatusWhetherARunWouldChangeAnything) {
  Result result = check({"--check", "C:\\ruk"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, expected::allWouldChange("\r\n"));
  EXPECT_EQ(result.err, "");

  ASSERT_EQ(tandrivo({"C:\\ruk"}).status, 0);
  // The option may follow the root or take its slash form, and together with --dry-run the check's
  // single line is printed, not a line for each variable.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--check", "C:\\ruk"},
                                               {"C:\\ruk", "/check"},
                                               {"--dry-run", "--check", "C:\\ruk"}}) {
    result = check(args);
    EXPECT_EQ(result.status, 0) << args[0];
    EXPECT_EQ(result.out, "C:\\ruk is in place.\r\n") << args[0];
    EXPECT_EQ(result.err, "") << args[0];
  }

  // Two values are altered here and one is deleted below, which makes the 3 expected. They are
  // listed in the order a run sets them, so PATH comes last although RUKTMPDIR was removed after
  // it was changed.
  regtool(setOps({{"LIBRARY_PATH", sz(u"D:\\lib")}, {"PATH", expandSz(u"%USERPROFILE%\\bin")}}));
  regtool({"del", "520055004b0054004d005000440049005200"});  // RUKTMPDIR
  result = check({"--check", "C:\\ruk"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "3 variables would change: LIBRARY_PATH, RUKTMPDIR, PATH.\r\n");
  // Only LIBRARY_PATH draws the warning: RUKTMPDIR is gone, so no value is lost, and PATH is
  // extended, not replaced.
  EXPECT_EQ(result.err,
            "Warning: LIBRARY_PATH held another value, which this run replaces; tandrivo --undo "
            "gives it back.\r\n");
}

TEST_F(CheckUnderWineTest, FailsWhenARunWould) {
  // Type 4 is REG_DWORD. The explicit length keeps all four bytes, as the literal would otherwise
  // end at its first null.
  startFrom({{"PATH", {4, std::string("\x01\0\0\0", 4)}}});
  Result result = check({"--check", "C:\\ruk"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "Error: environment variable PATH is of type REG_DWORD, not text; left unchanged\r\n");

  // PATH is still a REG_DWORD here, yet the error names only the clash of options: that is refused
  // first.
  result = check({"--check", "--notify", "C:\\ruk"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "Error: --check and --notify cannot go together: a check changes nothing, so there is "
            "nothing to tell running programs. No changes to registry was made.\r\n");
}

TEST_F(CheckUnderWineTest, TellsWhetherAnUndoWouldTakeARunBack) {
  Result result = check({"--check", "--undo"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "Nothing to undo.\r\n");

  ASSERT_EQ(tandrivo({"C:\\ruk"}).status, 0);
  result = check({"--check", "--undo", "C:\\ruk"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "The run of C:\\ruk (record 1) would be taken back.\r\n");
  // A run for C:\ruk is still on record, but the root given limits the undo to its own runs, hence
  // status 0.
  result = check({"--check", "--undo", "C:\\other"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "Nothing to undo for C:\\other.\r\n");

  // The run left C:\ruk\tmp in this variable. With another value there the undo would be refused,
  // so its check gives 1, not 2.
  regtool(setOps({{"RUKTMPDIR", sz(u"E:\\mine")}}));
  result = check({"--check", "--undo"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "Error: environment variable RUKTMPDIR was changed after the run, by hand or by "
            "another program; left unchanged\r\n");
}

}  // namespace
}  // namespace e2e
