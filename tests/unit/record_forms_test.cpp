// Forms of the records the program never writes, met by every command before
// anything is written: a record key that holds a key of its own, and a
// second start record. Each is refused naming the one key to delete, and
// once it is deleted as advised, runs and undos go on.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "fixtures.h"
#include "undo_root_test.h"

namespace tandrivo {
namespace {

// Deletes `path` with every key under it, as reg delete does.
void deleteTree(MemoryPlatform::Keys& keys, const std::string& path) {
  for (auto key = keys.begin(); key != keys.end();) {
    const bool under = key->first == path || key->first.rfind(path + "\\", 0) == 0;
    key = under ? keys.erase(key) : std::next(key);
  }
}

TEST_F(UndoRootTest, FormsItNeverWritesAreRefusedBeforeAnythingIsWritten) {
  const struct {
    const char* name;
    bool machine;
    std::function<void()> plant;
    const char* damaged;  // the record key to delete, under the scope's Records
    const char* problem;
    bool givenBack;  // whether --undo --all then gives back what was there first
  } cases[] = {
      {"a key under a record", false,
       [this] {
         ASSERT_EQ(run({"C:\\ruk"}), 0);
         platform.keys["Records\\0000000001\\sub"];
       },
       "0000000001", "holds key sub, which no record of Tandrivo has", false},
      {"a key under a machine record", true,
       [this] {
         ASSERT_EQ(run({"--machine", "C:\\ruk"}), 0);
         platform.machineKeys["Records\\0000000001\\sub"];
       },
       "0000000001", "holds key sub, which no record of Tandrivo has", false},
      {"a start record copied above", false,
       [this] {
         for (int i = 0; i < 11; ++i) ASSERT_EQ(run({i % 2 == 0 ? "C:\\ruk" : "C:\\ruk2"}), 0);
         platform.keys["Records\\0000000099"] = platform.keys.at("Records\\0000000012");
       },
       "0000000099", "is a second start record, beside 0000000012", true},
      {"a start record copied below", false,
       [this] {
         for (int i = 0; i < 11; ++i) ASSERT_EQ(run({i % 2 == 0 ? "C:\\ruk" : "C:\\ruk2"}), 0);
         platform.keys["Records\\0000000001"] = platform.keys.at("Records\\0000000012");
       },
       "0000000012", "is a second start record, beside 0000000001", true},
  };
  for (const auto& row : cases) {
    reset();
    platform.directories = {"C:\\ruk",       "C:\\ruk\\bin", "C:\\ruk2",
                            "C:\\ruk2\\bin", "C:\\ruk3",     "C:\\ruk3\\bin"};
    platform.set("RUKTMPDIR", ValueType::ExpandString, "%X%\\start");
    const MemoryPlatform::Values start = platform.values();
    row.plant();
    const MemoryPlatform::Keys keys = row.machine ? platform.machineKeys : platform.keys;
    const MemoryPlatform::Values values = platform.values();
    const std::string hive = row.machine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
    const std::string key = hive + "\\Software\\Tandrivo\\Records\\" + row.damaged;
    const auto said = [&](const std::string& rest) {
      std::string text = "Error: the change record " + key + " " + row.problem;
      return text.append("; nothing in it is guessed at").append(rest);
    };
    const std::string advice = " Delete it with reg delete " + key + " /f to go on.";
    const std::string byRun = said("." + advice + " No changes to registry was made.\n");
    const std::string byUndo = said(", so nothing was taken back." + advice + "\n");
    const struct {
      Texts args;
      int status;
      std::string error;
    } commands[] = {
        {{"C:\\ruk"}, 1, byRun},
        {{"--dry-run", "C:\\ruk"}, 1, byRun},
        {{"--check", "C:\\ruk"}, 1, byRun},
        {{"--undo"}, 1, byUndo},
        {{"--undo", "--all"}, 1, byUndo},
        {{"--undo", "C:\\ruk"}, 1, byUndo},
        {{"--check", "--undo"}, 1, byUndo},
        {{"--list"}, 1, said(".\n")},
    };
    for (const auto& command : commands) {
      Texts args = command.args;
      if (row.machine) args.insert(args.begin(), "--machine");
      console = RecordingConsole();
      platform.calls.clear();
      EXPECT_EQ(run(args), command.status) << row.name << " " << args.back();
      EXPECT_EQ(console.errors, Texts{command.error}) << row.name << " " << args.back();
      EXPECT_FALSE(writesAnything()) << row.name << " " << args.back();
      EXPECT_EQ(row.machine ? platform.machineKeys : platform.keys, keys) << row.name;
      EXPECT_EQ(platform.values(), values) << row.name;
    }
    // Done as advised, a run and an undo of everything go on, to the end.
    deleteTree(row.machine ? platform.machineKeys : platform.keys,
               std::string("Records\\") + row.damaged);
    const Texts scope = row.machine ? Texts{"--machine"} : Texts{};
    const auto with = [&](Texts args) {
      args.insert(args.begin(), scope.begin(), scope.end());
      return args;
    };
    console = RecordingConsole();
    EXPECT_EQ(run(with({"C:\\ruk3"})), 0) << row.name << ": " << console.errors[0];
    EXPECT_EQ(run(with({"--undo", "--all"})), 0) << row.name;
    console = RecordingConsole();
    EXPECT_EQ(run(with({"--undo"})), 0) << row.name;
    EXPECT_EQ(console.printed, Texts{"Nothing to undo.\n"}) << row.name;
    if (row.givenBack) {
      EXPECT_EQ(platform.values(), start) << row.name;
    }
  }
}

// What reading and writing the records costs: a run or a check that
// changes nothing, with ten records kept and another tree's bin before the
// tree's on PATH (whose warning needs the records too), lists and reads each
// record once; so does a run that records, which opens its record's key
// once for all the values it writes at a time, not once a value.
TEST_F(UndoRootTest, EachRecordIsReadOnceAndItsKeyOpenedOnceForItsValues) {
  platform.set("PATH", ValueType::String, "C:\\x\\bin");
  for (int i = 0; i < 10; ++i) {
    platform.directories.push_back("C:\\r" + std::to_string(i));
    ASSERT_EQ(run({"C:\\r" + std::to_string(i)}), 0);
  }
  for (const Texts& args : {Texts{"C:\\r9"}, Texts{"--check", "C:\\r9"}}) {
    platform.calls.clear();
    ASSERT_EQ(run(args), 0) << args[0];
    std::map<std::string, int> made;
    for (const std::string& call : platform.calls) ++made[call];
    EXPECT_EQ(made["list Records"], 1) << args[0];
    for (const std::string& number : recordKeys()) {
      EXPECT_EQ(made["list Records\\" + number], 1) << args[0] << " " << number;
      EXPECT_EQ(made["read-key Records\\" + number], 1) << args[0] << " " << number;
    }
    // The version, the lock and the key, the records, the ten variables.
    EXPECT_EQ(platform.calls.size(), 4u + 1 + 2 * 10 + 10) << args[0];
  }
  platform.directories.push_back("C:\\r10");
  platform.calls.clear();
  ASSERT_EQ(run({"C:\\r10"}), 0);
  std::map<std::string, int> made;
  for (const std::string& call : platform.calls) ++made[call];
  EXPECT_EQ(made["list Records"], 1);
  EXPECT_EQ(made["read-key Records\\0000000002"], 1);
  // Stored whole, then its mark deleted: two passes over the key.
  EXPECT_EQ(made["create-key Records\\0000000011"] + made["open-key Records\\0000000011"], 2);
  EXPECT_GT(made["write-key Records\\0000000011"], 10);
  // The fold's start record: made once, written in one pass.
  EXPECT_EQ(made["create-key Records\\0000000012"], 1);
  EXPECT_EQ(made["open-key Records\\0000000012"], 0);
  EXPECT_GT(made["write-key Records\\0000000012"], 10);
}

}  // namespace
}  // namespace tandrivo
