// The narrow seams between the program and Windows: the environment key of a
// scope (platform/scope.h), opened and held as an object, with the program's
// own keys beside it; the lock that keeps runs apart, held by a guard; the
// notifier, the clock and the host's queries. None of them remembers a
// current scope. Everything behind them lives in *_win32.cpp; tests use
// MemoryPlatform instead.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/scope.h"

namespace tandrivo {

// A Windows error code (ERROR_*); 0 means success.
using SystemError = std::uint32_t;
constexpr SystemError kSuccess = 0;

constexpr SystemError kNotFound = 2;  // ERROR_FILE_NOT_FOUND

// Registry value types, numbered as the registry numbers them.
enum class ValueType : std::uint32_t {
  None = 0,
  String = 1,          // REG_SZ
  ExpandString = 2,    // REG_EXPAND_SZ
  Binary = 3,          // REG_BINARY
  Dword = 4,           // REG_DWORD
  DwordBigEndian = 5,  // REG_DWORD_BIG_ENDIAN
  Link = 6,            // REG_LINK
  MultiString = 7,     // REG_MULTI_SZ
  ResourceList = 8,
  FullResourceDescriptor = 9,
  ResourceRequirementsList = 10,
  Qword = 11,  // REG_QWORD
};

[[nodiscard]] bool isText(ValueType type);
// "REG_SZ", "REG_DWORD", ... or just the number for a type Windows does not name.
[[nodiscard]] std::string typeName(ValueType type);

// The result of reading one value. A value that does not exist is an outcome of
// its own, not a failure.
struct ValueRead {
  enum class Outcome { Found, NotFound, Failed };
  Outcome outcome = Outcome::NotFound;
  ValueType type = ValueType::None;
  // The stored bytes, exactly as stored: UTF-16LE for the string types, with
  // whatever terminating zeros (or none) the value has.
  std::string data;
  SystemError error = kSuccess;  // set when outcome is Failed

  static ValueRead found(ValueType type, std::string data) {
    return {Outcome::Found, type, std::move(data), kSuccess};
  }
  static ValueRead notFound() { return {Outcome::NotFound, ValueType::None, {}, kSuccess}; }
  static ValueRead failed(SystemError error) {
    return {Outcome::Failed, ValueType::None, {}, error};
  }
  bool operator==(const ValueRead& other) const {
    return outcome == other.outcome && type == other.type && data == other.data &&
           error == other.error;
  }
};

// Key and value names compare as the registry compares them: letter case
// does not count, beyond ASCII too.
struct NameLess {
  bool operator()(std::string_view a, std::string_view b) const;
};
[[nodiscard]] bool sameName(std::string_view a, std::string_view b);

// One value of a key, by name, exactly as stored.
struct NamedValue {
  std::string name;
  ValueType type = ValueType::None;
  std::string data;
  bool operator==(const NamedValue& other) const {
    return name == other.name && type == other.type && data == other.data;
  }
};

// Lets the lock that keeps runs apart go when it is destroyed, however the
// code that holds it ends.
class RunLockGuard {
 public:
  RunLockGuard() = default;
  virtual ~RunLockGuard() = default;
  RunLockGuard(const RunLockGuard&) = delete;
  RunLockGuard& operator=(const RunLockGuard&) = delete;
  RunLockGuard(RunLockGuard&&) = delete;
  RunLockGuard& operator=(RunLockGuard&&) = delete;
};

// The outcome of waiting for the lock that keeps runs of the program apart.
struct LockResult {
  enum class Outcome { Held, Busy, Failed };
  Outcome outcome = Outcome::Failed;
  SystemError error = kSuccess;  // set when outcome is Failed
  // Set when outcome is Held: the lock is held while this lives.
  std::unique_ptr<RunLockGuard> guard;
};

// The outcome of telling running programs that the environment changed.
struct BroadcastResult {
  enum class Outcome { Delivered, TimedOut, Failed };
  Outcome outcome = Outcome::Failed;
  SystemError error = kSuccess;  // set when outcome is Failed
};

// What an environment key is opened for: reading alone (a dry run, a check,
// a list), or reading and setting values.
enum class Access { Read, ReadWrite };

// One of the program's own keys, opened once to write several of its values;
// closed when it is destroyed.
class OwnKey {
 public:
  virtual ~OwnKey() = default;
  // Stores one value byte for byte; the key's other values stay as they are.
  // Never kNotFound.
  [[nodiscard]] virtual SystemError writeValue(const NamedValue& value) = 0;
  // Deletes one value; kNotFound when it does not exist.
  [[nodiscard]] virtual SystemError deleteValue(std::string_view name) = 0;
};

// The program's own key in one scope (ScopeKeys::program), and the keys
// below it, each named by its path under it ("" is the key itself).
class OwnKeys {
 public:
  virtual ~OwnKeys() = default;
  // Opens the key to write its values, creating it (and those on the way)
  // if it is missing; null, with `error` set, when it cannot be. Never
  // kNotFound.
  [[nodiscard]] virtual std::unique_ptr<OwnKey> openToWrite(std::string_view path,
                                                            SystemError& error) = 0;
  // The names of the key's subkeys; kNotFound when the key does not exist.
  [[nodiscard]] virtual SystemError listKeys(std::string_view path,
                                             std::vector<std::string>& names) = 0;
  // The key's values; kNotFound when the key does not exist.
  [[nodiscard]] virtual SystemError readKey(std::string_view path,
                                            std::vector<NamedValue>& values) = 0;
  // The key's values, and whether it has subkeys; kNotFound when the key
  // does not exist. A registry answers both from one opening of the key.
  [[nodiscard]] virtual SystemError readLeafKey(std::string_view path,
                                                std::vector<NamedValue>& values, bool& hasSubkeys) {
    std::vector<std::string> names;
    SystemError error = listKeys(path, names);
    if (error == kSuccess) error = readKey(path, values);
    hasSubkeys = !names.empty();
    return error;
  }
  // Stores one value byte for byte, creating the key (and those on the way)
  // if it is missing; the key's other values stay as they are. Never
  // kNotFound.
  [[nodiscard]] virtual SystemError writeOwnValue(std::string_view path,
                                                  const NamedValue& value) = 0;
  // Deletes one value of the key; kNotFound when it or the key does not exist.
  [[nodiscard]] virtual SystemError deleteOwnValue(std::string_view path,
                                                   std::string_view name) = 0;
  // Deletes a key that has no subkeys, with its values; kNotFound when it
  // does not exist.
  [[nodiscard]] virtual SystemError deleteKey(std::string_view path) = 0;
};

// The environment key of one scope, opened for an Access: what it acts on
// is fixed when it is opened, and it is closed when it is destroyed. Opened
// for Read, nothing is written.
class EnvironmentKey {
 public:
  virtual ~EnvironmentKey() = default;
  // The scope it was opened in.
  [[nodiscard]] virtual Scope scope() const = 0;
  // A value that does not exist is ValueRead::notFound().
  [[nodiscard]] virtual ValueRead readValue(std::string_view name) = 0;
  // Stores `text` whole, with its terminating zero, as a value of `type`.
  // Never kNotFound.
  [[nodiscard]] virtual SystemError writeValue(std::string_view name, ValueType type,
                                               std::string_view text) = 0;
  // Stores `data` byte for byte, adding nothing: a value read before comes
  // back exactly, with or without its terminating zero. Never kNotFound.
  [[nodiscard]] virtual SystemError writeData(std::string_view name, ValueType type,
                                              std::string_view data) = 0;
  // kNotFound when the value does not exist.
  [[nodiscard]] virtual SystemError deleteValue(std::string_view name) = 0;
  // Writes the scope's registry hive to disk. Never kNotFound.
  [[nodiscard]] virtual SystemError flushHive() = 0;
  // The program's own keys in the same scope, for as long as this lives.
  [[nodiscard]] virtual OwnKeys& ownKeys() = 0;
};

// The outcome of opening a scope's environment key: the key, or the error.
struct OpenedEnvironment {
  std::unique_ptr<EnvironmentKey> key;  // null when error is set
  SystemError error = kSuccess;         // kNotFound when the key does not exist
};

// Opens scopes' environment keys; remembers nothing between calls.
class Environments {
 public:
  virtual ~Environments() = default;
  // Opens the environment key of `scope` (never creates it), for `access`.
  [[nodiscard]] virtual OpenedEnvironment openEnvironment(Scope scope, Access access) = 0;
};

// The lock that one run of the program at a time holds in a scope.
class RunLocks {
 public:
  virtual ~RunLocks() = default;
  // Waits up to `timeoutMs` milliseconds for the lock of `scope` (per user,
  // for a per-user one); Busy when another run still held it then. A lock
  // left by a run that died is taken over. There is no "not found": the
  // lock is made when it does not exist.
  [[nodiscard]] virtual LockResult lockRuns(Scope scope, std::uint32_t timeoutMs) = 0;
};

// Tells running programs that the environment changed.
class Notifier {
 public:
  virtual ~Notifier() = default;
  // Sends WM_SETTINGCHANGE with "Environment" to every top-level window, so
  // that Explorer reloads the environment. Returns by `boundMs` milliseconds
  // however many windows do not answer: TimedOut when some had not by then.
  [[nodiscard]] virtual BroadcastResult broadcastEnvironmentChange(std::uint32_t boundMs) = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // The time now, in UTC, as "2026-12-18 19:20:05 UTC".
  [[nodiscard]] virtual std::string currentTime() = 0;
};

// What the program asks of the computer it runs on.
class Host {
 public:
  virtual ~Host() = default;
  // True when the version query succeeds and reports the Windows NT
  // platform; false when it fails.
  [[nodiscard]] virtual bool isWindowsNT() = 0;
  // True when this process runs as the computer's system account (its
  // token's user is S-1-5-18), as fleet tools run their scripts; false when
  // that cannot be told.
  [[nodiscard]] virtual bool runsAsSystemAccount() = 0;
  // True when `path` names a directory that exists; false when it does not,
  // or is not a directory. A relative path is taken from the current folder.
  [[nodiscard]] virtual bool directoryExists(std::string_view path) = 0;
  // The system's own description of an error, one line without a full stop;
  // "system error N" for one the system does not describe.
  [[nodiscard]] virtual std::string describeError(SystemError error) = 0;
};

class MachineView;
class FolderSecurity;

// What the program is handed: each of the seams above. It has no behaviour
// of its own.
class Platform {
 public:
  virtual ~Platform() = default;
  virtual Host& host() = 0;
  virtual Environments& environments() = 0;
  virtual RunLocks& locks() = 0;
  virtual Notifier& notifier() = 0;
  virtual Clock& clock() = 0;
  // What lies outside the user's environment key, for the warnings about
  // which programs a new process runs (platform/machine.h).
  virtual MachineView& machine() = 0;
  // Who may change a folder, for the check of the tree
  // (platform/folder_security.h).
  virtual FolderSecurity& folders() = 0;
};

}  // namespace tandrivo
