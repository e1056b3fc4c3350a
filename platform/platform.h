// The narrow seam between the program and Windows: the platform query, the
// lock that keeps runs of the program apart, and the environment key of a
// scope (platform/scope.h). Everything behind it lives in *_win32.cpp; tests use
// MemoryPlatform instead.
#pragma once

#include <cstdint>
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

bool isText(ValueType type);
// "REG_SZ", "REG_DWORD", ... or just the number for a type Windows does not name.
std::string typeName(ValueType type);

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
bool sameName(std::string_view a, std::string_view b);

// One value of a key, by name, exactly as stored.
struct NamedValue {
  std::string name;
  ValueType type = ValueType::None;
  std::string data;
  bool operator==(const NamedValue& other) const {
    return name == other.name && type == other.type && data == other.data;
  }
};

// The outcome of waiting for the lock that keeps runs of the program apart.
struct LockResult {
  enum class Outcome { Held, Busy, Failed };
  Outcome outcome = Outcome::Failed;
  SystemError error = kSuccess;  // set when outcome is Failed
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

class MachineView;
class FolderSecurity;

class Platform {
 public:
  virtual ~Platform() = default;

  // True when the version query succeeds and reports the Windows NT platform.
  virtual bool isWindowsNT() = 0;

  // True when this process runs as the computer's system account (its
  // token's user is S-1-5-18), as fleet tools run their scripts; false when
  // that cannot be told.
  virtual bool runsAsSystemAccount() = 0;

  // Waits up to `timeoutMs` milliseconds for the lock that one run of the
  // program at a time holds in `scope` (per user, for the user's); Busy when
  // another run still held it then. A lock left by a run that died is taken
  // over.
  virtual LockResult lockRuns(Scope scope, std::uint32_t timeoutMs) = 0;
  // Lets the next run go ahead; does nothing unless the lock is held.
  virtual void unlockRuns() = 0;

  // Opens the environment key of `scope` (never creates it), for `access`.
  // Until the next open, the calls below read and write that key, the
  // program's own keys are that scope's, and flushHive writes that scope's
  // hive. Opened for Read, nothing is written.
  virtual SystemError openEnvironment(Scope scope, Access access) = 0;
  // The scope last opened; the user's before any.
  virtual Scope scope() const = 0;
  virtual ValueRead readValue(std::string_view name) = 0;
  // Stores `text` whole, with its terminating zero, as a value of `type`.
  virtual SystemError writeValue(std::string_view name, ValueType type, std::string_view text) = 0;
  // Stores `data` byte for byte, adding nothing: a value read before comes
  // back exactly, with or without its terminating zero.
  virtual SystemError writeData(std::string_view name, ValueType type, std::string_view data) = 0;
  virtual SystemError deleteValue(std::string_view name) = 0;
  // Writes the scope's registry hive to disk.
  virtual SystemError flushHive() = 0;

  // The program's own key in the scope (ScopeKeys::program), and the keys
  // below it, each named by its path under it ("" is the key itself). A key
  // that does not exist gives kNotFound when read or listed.
  virtual SystemError listKeys(std::string_view path, std::vector<std::string>& names) = 0;
  virtual SystemError readKey(std::string_view path, std::vector<NamedValue>& values) = 0;
  // Stores one value byte for byte, creating the key (and those on the way)
  // if it is missing; the key's other values stay as they are.
  virtual SystemError writeOwnValue(std::string_view path, const NamedValue& value) = 0;
  // Deletes one value of the key; kNotFound when it or the key does not exist.
  virtual SystemError deleteOwnValue(std::string_view path, std::string_view name) = 0;
  // Deletes a key that has no subkeys, with its values.
  virtual SystemError deleteKey(std::string_view path) = 0;

  // The time now, in UTC, as "2026-12-18 19:20:05 UTC".
  virtual std::string currentTime() = 0;

  // True when `path` names a directory that exists; a relative path is taken
  // from the current folder.
  virtual bool directoryExists(std::string_view path) = 0;

  // Sends WM_SETTINGCHANGE with "Environment" to every top-level window, so
  // that Explorer reloads the environment. Returns by `boundMs` milliseconds
  // however many windows do not answer: TimedOut when some had not by then.
  virtual BroadcastResult broadcastEnvironmentChange(std::uint32_t boundMs) = 0;

  // The system's own description of an error, one line without a full stop.
  virtual std::string describeError(SystemError error) = 0;

  // What lies outside the user's environment key, for the warnings about
  // which programs a new process runs (platform/machine.h).
  virtual MachineView& machine() = 0;

  // Who may change a folder, for the check of the tree
  // (platform/folder_security.h).
  virtual FolderSecurity& folders() = 0;
};

// Holds the lock that keeps runs apart, taken with Platform::lockRuns, and
// lets the next run go ahead however the scope that holds it ends.
class HeldRunLock {
 public:
  explicit HeldRunLock(Platform& platform) : platform_(platform) {}
  ~HeldRunLock() { platform_.unlockRuns(); }
  HeldRunLock(const HeldRunLock&) = delete;
  HeldRunLock& operator=(const HeldRunLock&) = delete;
  HeldRunLock(HeldRunLock&&) = delete;
  HeldRunLock& operator=(HeldRunLock&&) = delete;

 private:
  Platform& platform_;
};

}  // namespace tandrivo
