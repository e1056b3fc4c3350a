// The fixtures of the tests against the stand-ins: a run's registry work
// alone (RunTest), and the whole program with the arguments as typed
// (ProgramTest, and DriverTest for the commands' tests).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "envwriter/environment.h"
#include "envwriter/record_keys.h"
#include "envwriter/undo.h"
#include "expected_texts.h"
#include "frontend/driver.h"
#include "platform/memory_platform.h"
#include "platform/memory_process.h"
#include "platform/text.h"
#include "recording_console.h"

namespace tandrivo {

using Texts = std::vector<std::string>;

// What was done to `variable`, looked up by its name; the test fails when
// nothing was.
inline const Change& changeTo(const std::vector<Change>& changes, std::string_view variable) {
  for (const Change& change : changes) {
    if (change.variable == variable) return change;
  }
  ADD_FAILURE() << "no change to " << variable;
  static const Change none;
  return none;
}

inline const std::vector<const char*> kManaged = expected::variableNames();

// The texts of a run, as the stand-in's console gets them.
inline Texts completion(const std::string& root) {
  return expected::completion(root, "\n");
}
inline const Texts kUnchanged = expected::lines(expected::kUnchanged, "\n");

// The four bytes of a REG_DWORD holding `number`.
inline std::string dword(std::uint32_t number) {
  return std::string{static_cast<char>(number & 0xFF), static_cast<char>((number >> 8) & 0xFF),
                     static_cast<char>((number >> 16) & 0xFF),
                     static_cast<char>((number >> 24) & 0xFF)};
}

// The eight bytes of a REG_QWORD holding `number`.
inline std::string qword(std::uint64_t number) {
  return dword(static_cast<std::uint32_t>(number & 0xFFFFFFFF)) +
         dword(static_cast<std::uint32_t>(number >> 32));
}

// The program died at this call.
struct Crash {};

// Starting environments a run and its undo must give back byte for byte.
struct Start {
  const char* name;
  void (*fill)(MemoryPlatform&);
};
inline const Start kStarts[] = {
    {"empty", [](MemoryPlatform&) {}},
    {"every variable other text",
     [](MemoryPlatform& p) {
       for (const char* name : kManaged) {
         p.set(name, ValueType::String, std::string("D:\\old\\") + name);
       }
     }},
    {"expandable Path",
     [](MemoryPlatform& p) { p.set("Path", ValueType::ExpandString, "%USERPROFILE%\\tools"); }},
    {"30000-character PATH",
     [](MemoryPlatform& p) { p.set("PATH", ValueType::String, std::string(30000, 'x')); }},
    {"non-ASCII",
     [](MemoryPlatform& p) {
       p.set("PATH", ValueType::String, toUtf8(u"C:\\Users\\\u0141ukasz\\bin"));
       p.set("LIBRARY_PATH", ValueType::String, toUtf8(u"D:\\\u0141\u00f3d\u017a\\lib"));
     }},
    {"without terminating zeros",
     [](MemoryPlatform& p) {
       p.setData("PATH", ValueType::String, std::string("C\0:\0\\\0a\0", 8));
       p.setData("LIBRARY_PATH", ValueType::String, std::string("C\0:\0", 4));
       p.setData("RUKTMPDIR", ValueType::String, storedData("T", 3));
     }},
    {"non-text CPLUS_INCLUDE_PATH",
     [](MemoryPlatform& p) {
       p.setData("CPLUS_INCLUDE_PATH", ValueType::Dword, std::string("\x07\0\0\0", 4));
     }},
};

// A start with one expandable value, for tests of the records themselves.
inline const Start kExpandableStart = {"expandable RUKTMPDIR", [](MemoryPlatform& p) {
                                         p.set("RUKTMPDIR", ValueType::ExpandString, "%X%\\start");
                                       }};

// Runs `work` until the program dies at the nth of the calls to `platform`
// that `counts` picks (every call when it is not given), then lets the lock
// go, as Windows does for a process that died holding it. True when it died.
inline bool dieAt(MemoryPlatform& platform, int nth, const std::function<void()>& work,
                  const std::function<bool(const std::string&)>& counts = {}) {
  int made = 0;
  platform.onEveryCall = [&](const std::string& call) {
    if ((!counts || counts(call)) && ++made == nth) throw Crash{};
  };
  bool died = false;
  try {
    work();
  } catch (const Crash&) {
    died = true;
    platform.unlockRuns();
  }
  platform.onEveryCall = {};
  return died;
}

// The calls that start with `prefix`, for dieAt.
inline std::function<bool(const std::string&)> startingWith(std::string prefix) {
  return
      [prefix = std::move(prefix)](const std::string& call) { return call.rfind(prefix, 0) == 0; };
}

// The numbers of the kept records, in order.
inline Texts recordNumbers(const MemoryPlatform& platform) {
  Texts numbers;
  for (const auto& [path, values] : platform.keys) {
    if (path.rfind("Records\\", 0) == 0) numbers.push_back(path.substr(8));
  }
  return numbers;
}

class RunTest : public ::testing::Test {
 protected:
  MemoryPlatform platform;

  // A run for `root`, written for real; what failed, in order.
  std::vector<Failure> run(std::string_view root = "C:\\ruk") {
    return updateEnvironment(root, platform).failures;
  }
  Undo undo(const std::optional<std::string>& root = std::nullopt, Mode mode = Mode::Write) {
    return undoRun(root, platform, mode);
  }
  // A fresh platform that holds `start`; what its environment holds then.
  MemoryPlatform::Values startFrom(const Start& start) {
    platform = MemoryPlatform();
    start.fill(platform);
    return platform.values();
  }
  // Runs `work` until the program dies: see dieAt above.
  bool dieAt(int nth, const std::function<void()>& work,
             const std::function<bool(const std::string&)>& counts = {}) {
    return tandrivo::dieAt(platform, nth, work, counts);
  }
};

class ProgramTest : public ::testing::Test {
 protected:
  MemoryPlatform platform;
  RecordingConsole console;
  MemoryProcess process;

  // A fresh platform, console and process, for the next row of a table.
  virtual void reset() {
    platform = MemoryPlatform();
    console = RecordingConsole();
    process = MemoryProcess();
  }
  // Runs the program with `args` after its name; what it prints is added to
  // what the console holds.
  int run(Texts args) {
    // Appended, not inserted before the first: GCC 12 warns of an insert at
    // the front of a one-argument list in an optimised build (-Warray-bounds).
    Texts command = {"tandrivo.exe"};
    command.insert(command.end(), std::make_move_iterator(args.begin()),
                   std::make_move_iterator(args.end()));
    return runTandrivo(command, platform, console, process);
  }
  // Runs the program with `args` on a user key it may only read, as the
  // platform now stands: its status is `status`, it opens the key as `opens`
  // says, it tells the refusal once when it fails, and it changes nothing.
  void expectOnAReadOnlyKey(const Texts& args, int status, const Texts& opens,
                            const std::string& name) {
    const auto values = platform.values();
    const auto keys = platform.keys;
    console = RecordingConsole();
    platform.calls.clear();
    platform.fail("open", 5);
    EXPECT_EQ(run(args), status) << name;
    Texts opened;
    for (const std::string& call : platform.calls) {
      if (call.rfind("open", 0) == 0) opened.push_back(call);
    }
    EXPECT_EQ(opened, opens) << name;
    const std::string refusal =
        "Error: cannot open registry key HKEY_CURRENT_USER\\Environment: system error 5\n";
    EXPECT_EQ(std::count(console.errors.begin(), console.errors.end(), refusal), status) << name;
    EXPECT_EQ(platform.values(), values) << name;
    EXPECT_EQ(platform.keys, keys) << name;
  }
  // Runs the program with `args` until it dies: see dieAt above.
  bool dieAt(int nth, Texts args, const std::function<bool(const std::string&)>& counts = {}) {
    return tandrivo::dieAt(
        platform, nth, [&] { run(std::move(args)); }, counts);
  }
};

// Each case starts from a fresh platform and console: reset() between rows.
using DriverTest = ProgramTest;

}  // namespace tandrivo
