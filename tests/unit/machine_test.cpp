// --machine against the stand-in: every action on the machine's environment
// key, with the machine's records and lock; the refusal when the key may not
// be set; only reading for a dry run, a check and a list; the warnings the
// machine scope adds; and, on seeded random sequences, that the user's and
// the machine's records never mix.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>

#include "expected_texts.h"
#include "frontend/driver.h"
#include "platform/memory_platform.h"
#include "platform/memory_process.h"
#include "platform/text.h"
#include "recording_console.h"

namespace tandrivo {
namespace {

using Texts = std::vector<std::string>;

constexpr SystemError kAccessDenied = 5;

const Texts kMachineCompletion = expected::completion("C:\\ruk", "\n", "Machine");
const char* const kNeedsElevation =
    "Error: cannot open registry key HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\"
    "Session Manager\\Environment for setting values: system error 5. Setting the machine "
    "environment needs an elevated Command Prompt (Run as administrator). No changes to "
    "registry was made.\n";
const char* const kSystemAccount =
    "Warning: this runs as the system account, so the user environment it works on is the "
    "system account's own, which no person logs on with; --machine, or running in the "
    "signed-in user's context, is what reaches people.\n";

class MachineScopeTest : public ::testing::Test {
 protected:
  MemoryPlatform platform;
  RecordingConsole console;
  MemoryProcess process;

  void SetUp() override {
    platform.outside.setMachine("Path", "C:\\Windows\\system32;C:\\Windows");
    platform.directories = {"C:\\ruk", "C:\\ruk\\bin", "C:\\ruk2", "C:\\ruk2\\bin"};
  }
  int run(Texts args) {
    console = RecordingConsole();
    args.insert(args.begin(), "tandrivo.exe");
    return runTandrivo(args, platform, console, process);
  }
  // The text of the machine's value `name`, or "(not set)".
  std::string machineText(const std::string& name) const {
    const auto found = platform.outside.machineValues.find(name);
    if (found == platform.outside.machineValues.end()) return "(not set)";
    return readStoredText(found->second.data).text;
  }
  bool called(const std::string& call) const {
    return std::find(platform.calls.begin(), platform.calls.end(), call) != platform.calls.end();
  }
  bool wroteAnything() const {
    return std::any_of(platform.calls.begin(), platform.calls.end(), [](const std::string& call) {
      return call.rfind("write", 0) == 0 || call.rfind("delete", 0) == 0;
    });
  }
};

TEST_F(MachineScopeTest, ARunWritesTheMachineKeyAndRecordsTheRunThere) {
  EXPECT_EQ(run({"--machine", "C:\\ruk"}), 0);
  EXPECT_EQ(console.printed, kMachineCompletion);
  EXPECT_EQ(console.errors, Texts{});
  EXPECT_EQ(machineText("LIBRARY_PATH"), "C:\\ruk\\lib");
  EXPECT_EQ(machineText("CPLUS_INCLUDE_PATH"), "C:\\ruk\\include\\g++;C:\\ruk\\include");
  EXPECT_EQ(machineText("Path"), "C:\\Windows\\system32;C:\\Windows;C:\\ruk\\bin");
  EXPECT_EQ(platform.outside.machineValues.at("Path").type, ValueType::ExpandString);
  EXPECT_TRUE(platform.values().empty());  // the user's own key is not touched
  EXPECT_TRUE(platform.keys.empty());
  EXPECT_EQ(platform.machineKeys.count("Records\\0000000001"), 1u);
  EXPECT_TRUE(called("lock HKEY_LOCAL_MACHINE"));
  EXPECT_TRUE(called("flush HKEY_LOCAL_MACHINE"));
  EXPECT_FALSE(called("lock"));
  EXPECT_FALSE(called("flush"));

  EXPECT_EQ(run({"/Machine", "C:\\ruk"}), 0);
  EXPECT_EQ(console.printed,
            (Texts{"The machine environment already holds the ruk root directory: C:\\ruk\n",
                   "Nothing was changed.\n"}));

  EXPECT_EQ(run({"--undo", "--machine"}), 0);
  EXPECT_EQ(machineText("LIBRARY_PATH"), "(not set)");
  EXPECT_EQ(machineText("Path"), "C:\\Windows\\system32;C:\\Windows");
  EXPECT_EQ(platform.outside.machineValues.at("Path").type, ValueType::ExpandString);
  EXPECT_TRUE(platform.machineKeys.empty());
}

TEST_F(MachineScopeTest, NotifiedTheHeadingNamesTheMachineEnvironment) {
  EXPECT_EQ(run({"--machine", "--notify", "C:\\ruk"}), 0);
  EXPECT_EQ(console.printed,
            (Texts{"Machine environment is set to the ruk root directory: C:\\ruk\n\n",
                   "Programs started from now on see the new environment; consoles and programs "
                   "already running keep the old one.\n"}));
}

// A run and an undo open the key to set values first; refused, they stop
// before the lock, the records or any value are touched.
TEST_F(MachineScopeTest, ARunOrAnUndoThatMayNotSetTheKeyStopsFirst) {
  ASSERT_EQ(run({"--machine", "C:\\ruk"}), 0);
  const auto before = platform.outside.machineValues;
  const auto records = platform.machineKeys;
  for (const Texts& args : {Texts{"--machine", "C:\\ruk2"}, Texts{"--undo", "--machine"},
                            Texts{"--undo", "--machine", "C:\\ruk"}}) {
    platform.calls.clear();
    platform.fail("open HKEY_LOCAL_MACHINE", kAccessDenied);
    EXPECT_EQ(run(args), 1) << args[0];
    EXPECT_EQ(console.errors, Texts{kNeedsElevation}) << args[0];
    EXPECT_EQ(console.printed, Texts{}) << args[0];
    EXPECT_EQ(platform.calls, (Texts{"version", "open HKEY_LOCAL_MACHINE"})) << args[0];
    EXPECT_EQ(platform.outside.machineValues, before) << args[0];
    EXPECT_EQ(platform.machineKeys, records) << args[0];
  }
  // Another reason is told as it is.
  platform.fail("open HKEY_LOCAL_MACHINE", kNotFound);
  EXPECT_EQ(run({"--machine", "C:\\ruk2"}), 1);
  EXPECT_EQ(console.errors,
            (Texts{"Error: cannot open registry key HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\"
                   "Control\\Session Manager\\Environment: system error 2\n",
                   "Nothing was changed.\n"}));
}

// A dry run, a check and a list only read: the key is opened for reading,
// nothing is written, and a lock they may not take (a user who is not
// elevated) does not stop them. What would change the machine's key opens it
// for setting to learn whether it may; a user who is not elevated may not, so
// then it says so as the run would, status 1.
TEST_F(MachineScopeTest, ADryRunACheckAndAListOnlyRead) {
  for (const bool elevated : {true, false}) {
    const struct {
      Texts args;
      int status;  // elevated; otherwise 1 where it would change something
      bool changes;
    } cases[] = {
        {{"--dry-run", "--machine", "C:\\ruk"}, 0, true},
        {{"--check", "--machine", "C:\\ruk"}, 2, true},
        {{"--check", "--undo", "--machine"}, 0, false},
        {{"--list", "--machine"}, 0, false},
        {{"--dry-run", "--undo", "--machine"}, 0, false},
    };
    for (const auto& c : cases) {
      platform.calls.clear();
      console = RecordingConsole();
      if (!elevated) {
        platform.fail("lock HKEY_LOCAL_MACHINE", kAccessDenied);
        platform.fail("open HKEY_LOCAL_MACHINE", kAccessDenied);
      }
      const int status = run(c.args);
      EXPECT_EQ(status, elevated || !c.changes ? c.status : 1) << c.args[0];
      EXPECT_TRUE(called("open HKEY_LOCAL_MACHINE for reading")) << c.args[0];
      EXPECT_EQ(called("open HKEY_LOCAL_MACHINE"), c.changes) << c.args[0];
      EXPECT_FALSE(wroteAnything()) << c.args[0];
      EXPECT_FALSE(called("open")) << c.args[0];  // nor the user's key
      const bool refused = std::any_of(
          console.errors.begin(), console.errors.end(),
          [](const std::string& line) { return line.find("administrator") != std::string::npos; });
      EXPECT_EQ(refused, !elevated && c.changes) << c.args[0];
    }
  }
  // A run that may not take the lock stops.
  platform.calls.clear();
  console = RecordingConsole();
  platform.fail("open HKEY_LOCAL_MACHINE", kSuccess);
  EXPECT_EQ(run({"--machine", "C:\\ruk"}), 1);
  EXPECT_EQ(console.errors,
            Texts{"Error: cannot take the lock that keeps runs of Tandrivo apart: system error "
                  "5. No changes to registry was made.\n"});
  EXPECT_FALSE(wroteAnything());
}

TEST_F(MachineScopeTest, ShellDoesNotGoWithMachine) {
  EXPECT_EQ(run({"--shell", "C:\\ruk", "--machine"}), 125);
  EXPECT_EQ(console.errors,
            Texts{"Error: --shell cannot go together with --machine: it writes nothing and only "
                  "starts a program. Nothing was started.\n"});
  EXPECT_EQ(platform.calls, Texts{"version"});
}

// The system account writing its own user environment reaches nobody: a
// warning, and the run goes ahead. From there --notify reaches only its own
// session: a warning, and the restart text.
TEST_F(MachineScopeTest, TheSystemAccountIsWarned) {
  platform.systemAccount = true;
  const struct {
    Texts args;
    Texts warnings;
  } cases[] = {
      {{"C:\\ruk"}, {kSystemAccount}},
      {{"--dry-run", "C:\\ruk"}, {kSystemAccount}},
      {{"--check", "C:\\ruk"}, {kSystemAccount}},
      {{"--undo"}, {kSystemAccount}},
      {{"--machine", "C:\\ruk"}, {}},
      {{"--undo", "--machine"}, {}},
  };
  for (const auto& row : cases) {
    run(row.args);
    EXPECT_EQ(console.errors, row.warnings) << row.args[0] << " " << row.args.size();
  }
  EXPECT_EQ(run({"--machine", "--notify", "C:\\ruk"}), 0);
  EXPECT_EQ(console.errors,
            Texts{"Warning: running as the system account, --notify reaches only the windows of "
                  "its own session, never a signed-in user's desktop; programs there see the "
                  "change after a restart.\n"});
  EXPECT_EQ(console.printed, kMachineCompletion);
}

// A user value hides the machine's for that user; the machine's PATH as the
// run leaves it is searched before the user's.
TEST_F(MachineScopeTest, WarnsOfWhatTheUsersEnvironmentHides) {
  platform.set("LIBRARY_PATH", ValueType::String, "D:\\mingw\\lib");
  platform.set("RUKTMPDIR", ValueType::String, "C:\\ruk\\tmp");  // the same text hides nothing
  platform.set("Path", ValueType::String, "C:\\other\\bin");
  platform.outside.setMachine("LIBRARY_PATH", "E:\\old\\lib");
  platform.outside.files = {"C:\\ruk\\bin\\gcc.exe", "C:\\other\\bin\\gcc.exe"};
  EXPECT_EQ(run({"--machine", "C:\\ruk"}), 0);
  // The user's C:\other\bin comes after the tree's bin, now on the machine's
  // PATH: the tree's gcc runs.
  EXPECT_EQ(console.errors,
            (Texts{"Warning: LIBRARY_PATH held another value, which this run replaces; tandrivo "
                   "--undo --machine gives it back.\n",
                   "Warning: the current user's environment sets LIBRARY_PATH to D:\\mingw\\lib; "
                   "for this user it hides the machine's value, C:\\ruk\\lib.\n"}));

  // A folder before the tree's on the machine's PATH is named.
  ASSERT_EQ(run({"--undo", "--machine"}), 0);
  platform.outside.setMachine("Path", "C:\\Windows;C:\\mingw\\bin");
  platform.outside.files.insert("C:\\mingw\\bin\\gcc.exe");
  platform.remove("LIBRARY_PATH");
  EXPECT_EQ(run({"--check", "--machine", "C:\\ruk"}), 2);
  EXPECT_EQ(
      console.errors,
      (Texts{"Warning: LIBRARY_PATH held another value, which this run replaces; tandrivo "
             "--undo --machine gives it back.\n",
             "Warning: C:\\mingw\\bin\\gcc.exe comes first on the machine's PATH, so gcc runs "
             "it, not C:\\ruk\\bin\\gcc.exe.\n"}));
}

// On seeded random sequences of runs and undos in both scopes, an action in
// one scope leaves the other's values and records exactly as they were, and
// taking back every record of each scope leaves both as they started.
TEST(MachineScopeSequenceTest, UserAndMachineRecordsNeverMix) {
  const char* const roots[] = {"C:\\A", "C:\\B", "C:\\C"};
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    MemoryPlatform platform;
    MemoryProcess process;
    // The trees exist: a machine run refuses a root that does not.
    platform.directories = {"C:\\A", "C:\\A\\bin", "C:\\B", "C:\\B\\bin", "C:\\C", "C:\\C\\bin"};
    platform.set("Path", ValueType::ExpandString, "%USERPROFILE%\\tools");
    platform.set("LIBRARY_PATH", ValueType::String, "D:\\user\\lib");
    platform.outside.setMachine("Path", "C:\\Windows");
    platform.outside.setMachine("RUKLIBDIR", "D:\\machine\\lib");
    const auto userStart = platform.values();
    const auto machineStart = platform.outside.machineValues;
    std::ostringstream sequence;
    for (int step = 0; step < 12; ++step) {
      const bool machine = random() % 2 == 0;
      std::vector<std::string> args = {"tandrivo.exe"};
      const auto what = random() % 3;
      if (what == 0) args.push_back(roots[random() % 3]);
      if (what == 1) args.push_back("--undo");
      if (what == 2) args.insert(args.end(), {"--undo", roots[random() % 3]});
      if (machine) args.push_back("--machine");
      for (std::size_t i = 1; i < args.size(); ++i) sequence << args[i] << " ";
      sequence << "; ";
      const auto userBefore = platform.values();
      const auto userKeys = platform.keys;
      const auto machineBefore = platform.outside.machineValues;
      const auto machineKeys = platform.machineKeys;
      RecordingConsole console;
      ASSERT_EQ(runTandrivo(args, platform, console, process), 0)
          << "seed " << seed << ": " << sequence.str();
      if (machine) {
        ASSERT_EQ(platform.values(), userBefore) << "seed " << seed << ": " << sequence.str();
        ASSERT_EQ(platform.keys, userKeys) << "seed " << seed << ": " << sequence.str();
      } else {
        ASSERT_EQ(platform.outside.machineValues, machineBefore)
            << "seed " << seed << ": " << sequence.str();
        ASSERT_EQ(platform.machineKeys, machineKeys) << "seed " << seed << ": " << sequence.str();
      }
    }
    for (const char* scope : {"--user", "--machine"}) {
      for (int undo = 0; undo < 12; ++undo) {
        RecordingConsole console;
        std::vector<std::string> args = {"tandrivo.exe", "--undo"};
        if (std::string(scope) == "--machine") args.push_back(scope);
        ASSERT_EQ(runTandrivo(args, platform, console, process), 0) << "seed " << seed;
      }
    }
    EXPECT_EQ(platform.values(), userStart) << "seed " << seed << ": " << sequence.str();
    EXPECT_EQ(platform.outside.machineValues, machineStart)
        << "seed " << seed << ": " << sequence.str();
    EXPECT_TRUE(platform.keys.empty()) << "seed " << seed;
    EXPECT_TRUE(platform.machineKeys.empty()) << "seed " << seed;
  }
}

}  // namespace
}  // namespace tandrivo
