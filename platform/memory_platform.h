// An in-memory stand-in for Windows, for tests. Each of the platform's seams
// is a small member of its own, served from one state that tests set and
// read; the keys it hands out act on the state of the scope they were opened
// in: the user's values and keys, the machine's, or, for any other scope row,
// a state of that scope's own. It records every call in order, can be told to
// fail any one of them, and can run a test's code at any call, to play
// another program changing the registry meanwhile.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/memory_folder_security.h"
#include "platform/memory_machine.h"
#include "platform/platform.h"

namespace tandrivo {

// What the stand-in's seams serve from, and what tests set and read.
class MemoryState {
 public:
  // A value as a test sees it: for the string types, its text up to the first
  // zero character; for other types, its bytes.
  struct Value {
    ValueType type;
    std::string text;
    bool operator==(const Value& other) const { return type == other.type && text == other.text; }
    // How GoogleTest shows one in a failed comparison: {REG_SZ, "C:\ruk"}.
    friend void PrintTo(const Value& value, std::ostream* os) {
      *os << "{" << typeName(value.type) << ", ";
      printBytes(value.text, os);
      *os << "}";
    }
  };
  // A value as stored.
  struct Stored {
    ValueType type;
    std::string data;
    bool operator==(const Stored& other) const { return type == other.type && data == other.data; }
    friend void PrintTo(const Stored& stored, std::ostream* os) {
      *os << "{" << typeName(stored.type) << ", " << stored.data.size() << " bytes ";
      printBytes(stored.data, os);
      *os << "}";
    }
  };
  // `bytes` as a C++ literal of them, as the tests write them: in quotation
  // marks, \\ and \" escaped, each byte outside printable ASCII as \xNN.
  static void printBytes(const std::string& bytes, std::ostream* os) {
    static constexpr char kDigits[] = "0123456789abcdef";
    *os << '"';
    for (const char c : bytes) {
      const auto byte = static_cast<unsigned char>(c);
      if (c == '"' || c == '\\') {
        *os << '\\' << c;
      } else if (byte >= 0x20 && byte < 0x7F) {
        *os << c;
      } else {
        *os << "\\x" << kDigits[byte >> 4] << kDigits[byte & 0xF];
      }
    }
    *os << '"';
  }

  using Values = std::map<std::string, Stored, NameLess>;

  // Every call, in order: "version", "lock", "unlock", "open", "read NAME",
  // "write NAME" (a text or exact data), "delete NAME", "flush", and for the
  // program's own keys "list PATH", "read-key PATH", "create-key PATH" (before
  // the first value written to a key that is not there, or opening one to
  // write that is not), "open-key PATH" (opening one to write that is there),
  // "write-key PATH" (one value), "delete-key-value PATH" (one value) and
  // "delete-key PATH". In a
  // scope other than the user's, "lock", "open" and "flush" carry the hive's
  // name after them: "open HKEY_LOCAL_MACHINE".
  std::vector<std::string> calls;
  // Every successful write, in order, with what was written.
  std::vector<std::pair<std::string, Value>> writes;

  bool nt = true;
  // The process runs as the system account; asked without being recorded.
  bool systemAccount = false;
  // The directories that exist, as typed: the tree is unpacked at C:\ruk.
  std::vector<std::string> directories = {"C:\\ruk", "C:\\ruk\\bin"};
  // What broadcasting the change gives; recorded as "broadcast".
  BroadcastResult broadcast{BroadcastResult::Outcome::Delivered, kSuccess};
  std::string now = "2026-12-18 10:00:00 UTC";
  // Another run holds the lock: lockRuns reports Busy.
  bool lockBusy = false;
  // How long the last lockRuns was told to wait.
  std::uint32_t lockTimeoutMs = 0;

  // Makes the call recorded as `call` (for instance "write PATH" or "open")
  // fail with `error`, every time, or with `nth` only the nth time it is made;
  // "version" makes the version query fail.
  void fail(const std::string& call, SystemError error, int nth = 0) {
    failures_[call] = {error, nth};
  }
  // Runs `action` each time `call` is made, before it is served; it is given
  // how many times the call has been made, counting this one.
  void onCall(const std::string& call, std::function<void(int)> action) {
    actions_[call] = std::move(action);
  }
  // Runs before every call is served, whatever it is, but "unlock", which
  // cannot fail: a test that plays the program dying at any one call throws
  // from here.
  std::function<void(const std::string&)> onEveryCall;

  // Stores `text` as a string type stores it, with its terminating zero, or
  // as the bytes of any other type.
  void set(const std::string& name, ValueType type, const std::string& text);
  void setData(const std::string& name, ValueType type, std::string data);
  void remove(const std::string& name);
  [[nodiscard]] std::optional<Value> get(const std::string& name) const;
  [[nodiscard]] std::optional<Stored> stored(const std::string& name) const;
  const Values& values() const { return values_; }
  bool lockHeld() const { return lockHeld_; }

  // The program's own keys, by path under it ("" is the key itself); a path
  // is present when the key exists.
  using Keys = std::map<std::string, Values, NameLess>;
  Keys keys;
  // The machine scope's own keys, under HKEY_LOCAL_MACHINE\Software\Tandrivo.
  // Its environment values are outside.machineValues, which the warnings
  // read too.
  Keys machineKeys;

  // What lies outside the user's environment key; nothing on the machine's
  // PATH unless a test puts it there.
  MemoryMachine outside;
  // Who may change the folders: as an administrator's folder under
  // C:\Program Files, unless a test says otherwise; asked without being
  // recorded.
  MemoryFolderSecurity folderSecurity;

  // The state of a scope that is neither the user's nor the machine's (a
  // test's own scope row): its environment's values and its own keys, made
  // when first used.
  struct ScopeState {
    Values values;
    Keys keys;
  };
  ScopeState& stateOf(Scope scope) { return others_[scope]; }

  // Lets the lock go, as Windows does for a process that died holding it;
  // does nothing unless it is held.
  void unlockRuns();

 protected:
  friend class MemoryEnvironmentKey;
  friend class MemoryHost;
  friend class MemoryEnvironments;
  friend class MemoryRunLocks;
  friend class MemoryNotifier;

  // Where one scope's state lives, and what its "open", "lock" and "flush"
  // calls carry after them: nothing for the user's, the hive's name for
  // another ("open HKEY_LOCAL_MACHINE"). The machine's values are those the
  // machine view reads; every other scope's are kept as the user's are.
  struct Place {
    Values* values;
    std::map<std::string, ValueRead, NameLess>* viewValues;
    Keys* keys;
    std::string suffix;
  };
  Place placeOf(Scope scope);

  [[nodiscard]] SystemError record(const std::string& call);
  void requireLock(Access access, const char* what) const;
  void requireKey(Access access, const char* what) const;
  void requireWritable(Access access, const char* what) const;

  Values values_;
  std::map<Scope, ScopeState> others_;
  std::map<std::string, std::pair<SystemError, int>> failures_;
  std::map<std::string, std::function<void(int)>> actions_;
  std::map<std::string, int> counts_;
  bool lockHeld_ = false;
};

// The seams, each served from the state it is given.
class MemoryHost : public Host {
 public:
  explicit MemoryHost(MemoryState& state) : state_(state) {}
  [[nodiscard]] bool isWindowsNT() override;
  [[nodiscard]] bool runsAsSystemAccount() override { return state_.systemAccount; }
  [[nodiscard]] bool directoryExists(std::string_view path) override;
  [[nodiscard]] std::string describeError(SystemError error) override;

 private:
  MemoryState& state_;
};

class MemoryEnvironments : public Environments {
 public:
  explicit MemoryEnvironments(MemoryState& state) : state_(state) {}
  [[nodiscard]] OpenedEnvironment openEnvironment(Scope scope, Access access) override;

 private:
  MemoryState& state_;
};

class MemoryRunLocks : public RunLocks {
 public:
  explicit MemoryRunLocks(MemoryState& state) : state_(state) {}
  [[nodiscard]] LockResult lockRuns(Scope scope, std::uint32_t timeoutMs) override;

 private:
  MemoryState& state_;
};

class MemoryNotifier : public Notifier {
 public:
  explicit MemoryNotifier(MemoryState& state) : state_(state) {}
  [[nodiscard]] BroadcastResult broadcastEnvironmentChange(std::uint32_t boundMs) override;

 private:
  MemoryState& state_;
};

class MemoryClock : public Clock {
 public:
  explicit MemoryClock(MemoryState& state) : state_(state) {}
  [[nodiscard]] std::string currentTime() override { return state_.now; }

 private:
  MemoryState& state_;
};

// The stand-in: the state, and the seams that serve from it.
class MemoryPlatform : public Platform, public MemoryState {
 public:
  MemoryPlatform() = default;
  // A copy has the other's state, and seams of its own that serve from it.
  MemoryPlatform(const MemoryPlatform& other) : Platform(other), MemoryState(other) {}
  MemoryPlatform& operator=(const MemoryPlatform& other) {
    if (this != &other) MemoryState::operator=(other);
    return *this;
  }

  Host& host() override { return host_; }
  Environments& environments() override { return environments_; }
  RunLocks& locks() override { return locks_; }
  Notifier& notifier() override { return notifier_; }
  Clock& clock() override { return clock_; }
  // The machine view; its user values are this platform's own.
  MachineView& machine() override;
  FolderSecurity& folders() override {
    folderSecurity.directories = &directories;
    folderSecurity.files = &outside.files;
    return folderSecurity;
  }

  // For a test that opens a key or takes the lock itself.
  [[nodiscard]] OpenedEnvironment openEnvironment(Scope scope, Access access) {
    return environments_.openEnvironment(scope, access);
  }
  [[nodiscard]] LockResult lockRuns(Scope scope, std::uint32_t timeoutMs) {
    return locks_.lockRuns(scope, timeoutMs);
  }

 private:
  MemoryHost host_{*this};
  MemoryEnvironments environments_{*this};
  MemoryRunLocks locks_{*this};
  MemoryNotifier notifier_{*this};
  MemoryClock clock_{*this};
};

}  // namespace tandrivo
