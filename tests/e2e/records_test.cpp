// What the records can meet beyond the program's own writes, under Wine with
// the registry read back by regtool: a counter deleted, a record key given a
// key of its own, a start record copied. No run is lost, and each damaged
// key is refused by name until it is deleted as the message says.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tandrivo_test.h"
#include "wine.h"

namespace e2e {
namespace {

class RecordsUnderWineTest : public TandrivoTest {
 protected:
  // What the user had before the first run.
  const Values start_ = {{"RUKTMPDIR", expandSz(u"%X%\\start")}, {"PATH", sz(u"C:\\x")}};

  void SetUp() override { startFrom(start_); }
  // Eleven runs, of two trees by turns: the first is folded into the start
  // record, 0000000012.
  static void elevenRuns() {
    for (int i = 0; i < 11; ++i) {
      const Result run = tandrivo({i % 2 == 0 ? "C:\\ruk" : "C:\\ruk2"});
      ASSERT_EQ(run.status, 0) << run.err;
    }
    ASSERT_EQ(records(), numbers({2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
  }
  static std::string records() { return regtool({"key", kRecords, "subkeys"}); }
  static std::string numbers(const std::vector<int>& kept) {
    std::string listed;
    for (const int number : kept) {
      const std::string digits = std::to_string(number);
      listed += std::string(10 - digits.size(), '0') + digits + "\r\n";
    }
    return listed;
  }
  // The registry's whole state the program may change.
  static std::string everything() {
    std::istringstream keys(records());
    std::vector<std::string> ops = {"dump", "key", "Software\\Tandrivo", "dump", "subkeys"};
    for (std::string name; std::getline(keys, name, '\r');) {
      if (name.size() > 1) {
        ops.insert(ops.end(),
                   {"key", kRecords + "\\" + name.substr(name.size() - 10), "dump", "subkeys"});
      }
    }
    return regtool(ops);
  }
};

// A counter a registry cleaner deleted: the next run still takes a number no
// kept record has, is listed, and --undo --all gives back what the user had.
TEST_F(RecordsUnderWineTest, ALostCounterNeverLosesARun) {
  elevenRuns();
  const Result deleted =
      runWine({"reg", "delete", "HKCU\\Software\\Tandrivo", "/v", "NextRecord", "/f"});
  ASSERT_EQ(deleted.status, 0) << deleted.out << deleted.err;
  const Result run = tandrivo({"C:\\ruk3"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(records(), numbers({3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
  EXPECT_EQ(fromUtf16(dump(kRecords + "\\0000000013").at("Root").data),
            u"C:\\ruk3" + std::u16string(1, u'\0'));
  const Result list = tandrivo({"--list"});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.out.rfind("Record 13 of ", 0), 0u) << list.out;
  EXPECT_NE(list.out.find(" for the ruk root directory C:\\ruk3:\r\n"), std::string::npos);
  const Result undo = tandrivo({"--undo", "--all"});
  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_EQ(dump(), start_);
  EXPECT_EQ(regtool({"key", "Software", "subkeys"}).find("Tandrivo"), std::string::npos);
}

// The counter at the last number a record key names: the next run is
// refused before it writes anything, and every kept run is still taken back,
// after which numbering starts again at 1.
TEST_F(RecordsUnderWineTest, ARunPastTheLastNumberIsRefused) {
  ASSERT_EQ(tandrivo({"C:\\ruk"}).status, 0);
  std::vector<std::string> counter = {"key", "Software\\Tandrivo"};
  const std::string last("\xff\xe3\x0b\x54\x02\0\0\0", 8);  // 9999999999
  const std::vector<std::string> set = setOps({{"NextRecord", {11, last}}});
  counter.insert(counter.end(), set.begin(), set.end());
  regtool(counter);
  ASSERT_EQ(tandrivo({"C:\\ruk2"}).status, 0);
  EXPECT_EQ(records(), "0000000001\r\n9999999999\r\n");
  const Values environment = dump();
  const std::string before = everything();
  const Result refused = tandrivo({"C:\\ruk3"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  // After the warning that C:\\ruk3 is not there.
  EXPECT_EQ(refused.err.substr(refused.err.find("Error: ")),
            "Error: cannot store the record of this run in HKEY_CURRENT_USER\\Software\\Tandrivo: "
            "every record number up to 9999999999 is taken; take back every run with --undo "
            "--all, and the records are numbered from 1 again. No changes to registry was "
            "made.\r\n");
  EXPECT_EQ(dump(), environment);
  EXPECT_EQ(everything(), before);
  const Result undo = tandrivo({"--undo", "--all"});
  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_EQ(dump(), start_);
  ASSERT_EQ(tandrivo({"C:\\ruk3"}).status, 0);
  EXPECT_EQ(records(), "0000000001\r\n");
  EXPECT_EQ(tandrivo({"--undo"}).status, 0);
}

// A record an earlier Tandrivo wrote, of format 1 (or with no Format, which
// reads as 1), is refused by name with the command that deletes it.
TEST_F(RecordsUnderWineTest, ARecordOfAnEarlierFormatIsRefusedUntilDeleted) {
  ASSERT_EQ(tandrivo({"C:\\ruk"}).status, 0);
  for (const bool withFormat : {true, false}) {
    std::vector<std::string> edit = {"key", kRecords + "\\0000000001"};
    const std::vector<std::string> one =
        withFormat ? setOps({{"Format", dword(1)}})
                   : std::vector<std::string>{"del", "46006f0072006d0061007400"};
    edit.insert(edit.end(), one.begin(), one.end());
    regtool(edit);
    const Values environment = dump();
    const std::string before = everything();
    const std::string said =
        "Error: the change record HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000001 "
        "was written by an earlier tandrivo, whose records this one does not read. Delete it "
        "with reg delete HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000001 /f to go "
        "on. No changes to registry was made.\r\n";
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"C:\\ruk2"}, {"--undo"}, {"--list"}, {"--check", "C:\\ruk2"}}) {
      const Result refused = tandrivo(args);
      EXPECT_EQ(refused.status, 1) << args[0];
      EXPECT_EQ(refused.err.substr(refused.err.find("Error: ")), said) << args[0];
    }
    EXPECT_EQ(dump(), environment);
    EXPECT_EQ(everything(), before);
  }
}

// A record key given a key of its own, which no undo could ever delete.
TEST_F(RecordsUnderWineTest, AKeyUnderARecordIsRefusedUntilDeleted) {
  ASSERT_EQ(tandrivo({"C:\\ruk"}).status, 0);
  const Result added =
      runWine({"reg", "add", "HKCU\\Software\\Tandrivo\\Records\\0000000001\\sub", "/f"});
  ASSERT_EQ(added.status, 0) << added.out << added.err;
  const Values environment = dump();
  const std::string before = everything();
  const std::string key = "HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000001";
  const std::string said = "Error: the change record " + key +
                           " holds key sub, which no record of Tandrivo has; nothing in it is "
                           "guessed at";
  const std::string advice = " Delete it with reg delete " + key + " /f to go on.";
  const Result undo = tandrivo({"--undo", "--all"});
  EXPECT_EQ(undo.status, 1);
  EXPECT_EQ(undo.out, "");
  EXPECT_EQ(undo.err, said + ", so nothing was taken back." + advice + "\r\n");
  const Result run = tandrivo({"C:\\ruk"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, said + "." + advice + " No changes to registry was made.\r\n");
  EXPECT_EQ(tandrivo({"--check", "--undo"}).status, 1);
  EXPECT_EQ(dump(), environment);
  EXPECT_EQ(everything(), before);

  const Result deleted = runWine({"reg", "delete", key, "/f"});
  ASSERT_EQ(deleted.status, 0) << deleted.out << deleted.err;
  EXPECT_EQ(tandrivo({"C:\\ruk"}).status, 0);
  const Result end = tandrivo({"--undo", "--all"});
  EXPECT_EQ(end.status, 0) << end.err;
  EXPECT_EQ(end.out, "Nothing to undo.\r\n");
}

// The machine's records are named in the machine's hive, and the advice
// deletes the one key there.
TEST_F(RecordsUnderWineTest, AKeyUnderAMachineRecordIsNamedInTheMachinesHive) {
  const MachineEnvironment machine;
  ASSERT_EQ(tandrivo({"--machine", "C:\\ruk"}).status, 0);
  const Result added =
      runWine({"reg", "add", "HKLM\\Software\\Tandrivo\\Records\\0000000001\\sub", "/f"});
  ASSERT_EQ(added.status, 0) << added.out << added.err;
  const Values environment = dumpMachine();
  const std::string key = "HKEY_LOCAL_MACHINE\\Software\\Tandrivo\\Records\\0000000001";
  const Result undo = tandrivo({"--undo", "--machine", "--all"});
  EXPECT_EQ(undo.status, 1);
  EXPECT_EQ(undo.err, "Error: the change record " + key +
                          " holds key sub, which no record of Tandrivo has; nothing in it is "
                          "guessed at, so nothing was taken back. Delete it with reg delete " +
                          key + " /f to go on.\r\n");
  EXPECT_EQ(dumpMachine(), environment);
  EXPECT_EQ(regtool({"machinekey", "Software\\Tandrivo\\Records\\0000000001", "subkeys"}),
            "sub\r\n");

  const Result deleted = runWine({"reg", "delete", key, "/f"});
  ASSERT_EQ(deleted.status, 0) << deleted.out << deleted.err;
  const Result end = tandrivo({"--undo", "--machine", "--all"});
  EXPECT_EQ(end.status, 0) << end.err;
  EXPECT_EQ(end.out, "Nothing to undo.\r\n");
  EXPECT_EQ(dump(), start_);  // the user's own are not touched
}

// The start record copied to another number: the copy is refused before
// anything is written; deleted as advised, nothing of the folded runs is lost.
TEST_F(RecordsUnderWineTest, ASecondStartRecordIsRefusedUntilDeleted) {
  elevenRuns();
  const Result copied = runWine({"reg", "copy", "HKCU\\" + kRecords + "\\0000000012",
                                 "HKCU\\" + kRecords + "\\0000000099", "/s", "/f"});
  ASSERT_EQ(copied.status, 0) << copied.out << copied.err;
  const Values environment = dump();
  const std::string before = everything();
  const std::string key = "HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000099";
  const Result run = tandrivo({"C:\\ruk"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "Error: the change record " + key +
                         " is a second start record, beside 0000000012; nothing in it is guessed "
                         "at. Delete it with reg delete " +
                         key + " /f to go on. No changes to registry was made.\r\n");
  EXPECT_EQ(tandrivo({"--undo", "--all"}).status, 1);
  EXPECT_EQ(tandrivo({"--list"}).status, 1);
  EXPECT_EQ(dump(), environment);
  EXPECT_EQ(everything(), before);

  const Result deleted = runWine({"reg", "delete", key, "/f"});
  ASSERT_EQ(deleted.status, 0) << deleted.out << deleted.err;
  const Result again = tandrivo({"C:\\ruk3"});
  EXPECT_EQ(again.status, 0) << again.err;
  const Result undo = tandrivo({"--undo", "--all"});
  EXPECT_EQ(undo.status, 0) << undo.err;
  EXPECT_EQ(dump(), start_);
  const Result end = tandrivo({"--undo"});
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.out, "Nothing to undo.\r\n");
}

}  // namespace
}  // namespace e2e
