/*
 * Simulates the registry, the run lock, the broadcast and host queries on one shared MemoryState.
 * Registry operations go through record(), which logs the call by its text, runs a test's hooks
 * and may return a planned error; this comes before the data is touched, so a planned failure
 * stops a step before it changes anything. An environment key carries only its scope and access,
 * and placeOf finds the maps for them when they are used. The lock must be held for writing and
 * released before the broadcast; breaking this throws std::logic_error.
 */
#include "platform/memory_platform.h"

#include <algorithm>
#include <stdexcept>

#include "platform/letter_case.h"
#include "platform/text.h"

namespace tandrivo {

// Exactly one of values and viewValues is set, and users of a Place test viewValues first. The
// machine scope shares outside.machineValues, so a value written through its key is what
// MemoryMachine::readMachineValue then gives. The suffix tells scopes apart in the recorded texts
// and is empty for the user's. The pointers lead into this state and must not outlive it.
MemoryState::Place MemoryState::placeOf(Scope scope) {
  // The user's and the machine's state are the members that tests set and
  // read; any other scope row gets a state of its own.
  const std::pair<Scope, Place> bound[] = {
      {Scope::User, {&values_, nullptr, &keys, ""}},
      {Scope::Machine,
       {nullptr, &outside.machineValues, &machineKeys,
        " " + std::string(Scope::Machine->hiveName)}},
  };
  for (const auto& [known, place] : bound) {
    if (known == scope) return place;
  }
  ScopeState& state = stateOf(scope);
  return {&state.values, nullptr, &state.keys, " " + std::string(scope->hiveName)};
}

// The order matters: the call is logged, the hooks run, and only then are failures looked up, so
// an action can add or clear the failure of the very call it runs in. Calls are counted by their
// full text, failed ones included. With nth 2 only the second call of that text fails; with nth 0
// each one does.
SystemError MemoryState::record(const std::string& call) {
  calls.push_back(call);
  if (onEveryCall) onEveryCall(call);
  const int count = ++counts_[call];
  if (const auto action = actions_.find(call); action != actions_.end() && action->second) {
    action->second(count);
  }
  const auto failure = failures_.find(call);
  if (failure == failures_.end()) return kSuccess;
  const auto [error, nth] = failure->second;
  return nth == 0 || nth == count ? error : kSuccess;
}

void MemoryState::set(const std::string& name, ValueType type, const std::string& text) {
  setData(name, type, isText(type) ? storedData(text) : text);
}

void MemoryState::setData(const std::string& name, ValueType type, std::string data) {
  const auto found = values_.find(name);
  if (found == values_.end()) {
    values_.emplace(name, Stored{type, std::move(data)});
  } else {
    found->second = Stored{type, std::move(data)};  // keeps the stored spelling of the name
  }
}

void MemoryState::remove(const std::string& name) {
  values_.erase(name);
}

std::optional<MemoryState::Stored> MemoryState::stored(const std::string& name) const {
  const auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

std::optional<MemoryState::Value> MemoryState::get(const std::string& name) const {
  const std::optional<Stored> value = stored(name);
  if (!value) return std::nullopt;
  return Value{value->type, isText(value->type) ? readStoredText(value->data).text : value->data};
}

bool MemoryHost::isWindowsNT() {
  // A planned failure of "version" reads as not NT, whatever nt says.
  return state_.record("version") == kSuccess && state_.nt;
}

// One of the program's own keys, opened to write: each value written or
// deleted is a call of its own, "write-key PATH" or "delete-key-value PATH".
class MemoryOwnKey : public OwnKey {
 public:
  // Keeps a reference to the OwnKeys that made it, so it must not outlive that environment key.
  // Writes go back through it by path, so lock and access are checked again each time, and a key
  // deleted meanwhile is created anew.
  MemoryOwnKey(OwnKeys& keys, std::string path) : keys_(keys), path_(std::move(path)) {}
  SystemError writeValue(const NamedValue& value) override {
    return keys_.writeOwnValue(path_, value);
  }
  SystemError deleteValue(std::string_view name) override {
    return keys_.deleteOwnValue(path_, name);
  }

 private:
  OwnKeys& keys_;
  std::string path_;
};

// A key of one scope, opened for one access: every call acts on the state
// of that scope.
class MemoryEnvironmentKey : public EnvironmentKey, public OwnKeys {
 public:
  MemoryEnvironmentKey(MemoryState& platform, Scope scope, Access access)
      : platform_(platform), scope_(scope), access_(access) {}

  Scope scope() const override { return scope_; }
  OwnKeys& ownKeys() override { return *this; }

  ValueRead readValue(std::string_view name) override {
    // Checked before record(), so a call made without the lock throws and leaves no entry.
    platform_.requireKey(access_, "read");
    if (const SystemError error = platform_.record("read " + std::string(name)))
      return ValueRead::failed(error);
    // Looked up after record(), since an action run there may have changed the values.
    const MemoryState::Place place = platform_.placeOf(scope_);
    if (place.viewValues != nullptr) {
      const auto found = place.viewValues->find(std::string(name));
      return found == place.viewValues->end() ? ValueRead::notFound() : found->second;
    }
    const auto found = place.values->find(std::string(name));
    if (found == place.values->end()) return ValueRead::notFound();
    return ValueRead::found(found->second.type, found->second.data);
  }

  SystemError writeValue(std::string_view name, ValueType type, std::string_view text) override {
    platform_.requireWritable(access_, "write");
    if (const SystemError error = platform_.record("write " + std::string(name))) return error;
    // writes keeps the text as given, the state its stored form; a write that failed in record()
    // reaches neither.
    platform_.writes.emplace_back(std::string(name), MemoryState::Value{type, std::string(text)});
    store(std::string(name), type, storedData(text));
    return kSuccess;
  }

  SystemError writeData(std::string_view name, ValueType type, std::string_view data) override {
    platform_.requireWritable(access_, "write");
    if (const SystemError error = platform_.record("write " + std::string(name))) return error;
    // Turned back into text for writes, so that writeData and writeValue look alike there, while
    // the raw bytes go to the state.
    const std::string text = isText(type) ? readStoredText(data).text : std::string(data);
    platform_.writes.emplace_back(std::string(name), MemoryState::Value{type, text});
    store(std::string(name), type, std::string(data));
    return kSuccess;
  }

  SystemError deleteValue(std::string_view name) override {
    platform_.requireWritable(access_, "delete");
    if (const SystemError error = platform_.record("delete " + std::string(name))) return error;
    const MemoryState::Place place = platform_.placeOf(scope_);
    const std::size_t erased = place.viewValues != nullptr
                                   ? place.viewValues->erase(std::string(name))
                                   : place.values->erase(std::string(name));
    return erased == 1 ? kSuccess : kNotFound;
  }

  SystemError flushHive() override {
    // Nothing is buffered here, so the entry in calls, with the scope's suffix, is the whole
    // effect.
    platform_.requireWritable(access_, "flush");
    return platform_.record("flush" + platform_.placeOf(scope_).suffix);
  }

  SystemError listKeys(std::string_view path, std::vector<std::string>& names) override {
    MemoryState::Keys& own = *platform_.placeOf(scope_).keys;
    platform_.requireLock(access_, "list");
    // Emptied before record(), so an error leaves no names of an earlier call behind.
    names.clear();
    if (const SystemError error = platform_.record("list " + std::string(path))) return error;
    // An empty path means the root and gets no backslash, so its prefix fits any key. For the path
    // A, the key A\B gives B, while A\B\C still has a backslash in the rest and is passed over.
    const std::string under = std::string(path) + (path.empty() ? "" : "\\");
    if (own.find(std::string(path)) == own.end()) return kNotFound;
    for (const auto& [key, values] : own) {
      const std::optional<std::size_t> start = startIgnoringCase(key, under);
      if (!start || *start == key.size()) continue;
      const std::string rest = key.substr(*start);
      if (rest.find('\\') == std::string::npos) names.push_back(rest);
    }
    return kSuccess;
  }

  SystemError readKey(std::string_view path, std::vector<NamedValue>& values) override {
    MemoryState::Keys& own = *platform_.placeOf(scope_).keys;
    platform_.requireLock(access_, "read-key");
    values.clear();
    if (const SystemError error = platform_.record("read-key " + std::string(path))) return error;
    const auto found = own.find(std::string(path));
    if (found == own.end()) return kNotFound;
    for (const auto& [name, value] : found->second) {
      values.push_back({name, value.type, value.data});
    }
    return kSuccess;
  }

  SystemError writeOwnValue(std::string_view path, const NamedValue& value) override {
    MemoryState::Keys& own = *platform_.placeOf(scope_).keys;
    platform_.requireWritable(access_, "write-key");
    // As the registry does, the key (and every key on the way) is created
    // first, a step of its own that can fail or be cut short.
    if (own.find(std::string(path)) == own.end()) {
      if (const SystemError error = platform_.record("create-key " + std::string(path)))
        return error;
      makeKey(own, path);
    }
    // A failure here leaves the key made above in place, without the value.
    if (const SystemError error = platform_.record("write-key " + std::string(path))) return error;
    MemoryState::Values& key = own[std::string(path)];
    const auto found = key.find(value.name);
    if (found == key.end()) {
      key.emplace(value.name, MemoryState::Stored{value.type, value.data});
    } else {
      found->second = MemoryState::Stored{value.type, value.data};  // keeps the stored spelling
    }
    return kSuccess;
  }

  std::unique_ptr<OwnKey> openToWrite(std::string_view path, SystemError& error) override {
    platform_.requireWritable(access_, "open-key");
    MemoryPlatform::Keys& own = *platform_.placeOf(scope_).keys;
    // Settled before record(), as it picks the name of the entry. Opening a missing key makes it
    // at once, so a later write through the handle records just "write-key".
    const bool made = own.find(std::string(path)) == own.end();
    error = platform_.record((made ? "create-key " : "open-key ") + std::string(path));
    if (error != kSuccess) return nullptr;
    if (made) makeKey(own, path);
    return std::make_unique<MemoryOwnKey>(*this, std::string(path));
  }

  SystemError deleteOwnValue(std::string_view path, std::string_view name) override {
    MemoryState::Keys& own = *platform_.placeOf(scope_).keys;
    platform_.requireWritable(access_, "delete-key-value");
    if (const SystemError error = platform_.record("delete-key-value " + std::string(path)))
      return error;
    const auto key = own.find(std::string(path));
    if (key == own.end()) return kNotFound;
    return key->second.erase(std::string(name)) == 1 ? kSuccess : kNotFound;
  }

  SystemError deleteKey(std::string_view path) override {
    MemoryState::Keys& own = *platform_.placeOf(scope_).keys;
    platform_.requireWritable(access_, "delete-key");
    if (const SystemError error = platform_.record("delete-key " + std::string(path))) return error;
    const auto key = own.find(std::string(path));
    if (key == own.end()) return kNotFound;
    // The added backslash keeps AB from counting as a subkey of A.
    const std::string under = std::string(path) + "\\";
    for (const auto& [other, values] : own) {
      const std::optional<std::size_t> start = startIgnoringCase(other, under);
      if (start && *start < other.size()) {
        return 5;  // ERROR_ACCESS_DENIED, as the registry answers for a key with subkeys
      }
    }
    own.erase(key);
    return kSuccess;
  }

 private:
  // The key at `path` and every key on the way, as the registry makes them.
  static void makeKey(MemoryPlatform::Keys& own, std::string_view path) {
    // For A\B\C this makes the root, A, A\B and at last A\B\C. operator[] leaves a key that exists
    // as it is, with its values. The root entry is what lets listKeys answer for an empty path.
    own[""];
    for (std::size_t end = path.find('\\'); end != std::string_view::npos;
         end = path.find('\\', end + 1)) {
      own[std::string(path.substr(0, end))];
    }
    own[std::string(path)];
  }

  void store(const std::string& name, ValueType type, std::string data) {
    const MemoryState::Place place = platform_.placeOf(scope_);
    if (place.viewValues != nullptr) {
      (*place.viewValues)[name] = ValueRead::found(type, std::move(data));
      return;
    }
    const auto found = place.values->find(name);
    if (found == place.values->end()) {
      place.values->emplace(name, MemoryState::Stored{type, std::move(data)});
    } else {
      found->second = MemoryState::Stored{type, std::move(data)};  // keeps the stored spelling
    }
  }

  MemoryState& platform_;
  Scope scope_;
  Access access_;
};

namespace {

// Lets the lock go when destroyed. It can be neither copied nor moved, so one successful lockRuns
// gives one release; the state must outlive it.
class MemoryLockGuard : public RunLockGuard {
 public:
  explicit MemoryLockGuard(MemoryState& state) : state_(state) {}
  ~MemoryLockGuard() override { state_.unlockRuns(); }
  MemoryLockGuard(const MemoryLockGuard&) = delete;
  MemoryLockGuard& operator=(const MemoryLockGuard&) = delete;
  MemoryLockGuard(MemoryLockGuard&&) = delete;
  MemoryLockGuard& operator=(MemoryLockGuard&&) = delete;

 private:
  MemoryState& state_;
};

}  // namespace

LockResult MemoryRunLocks::lockRuns(Scope scope, std::uint32_t timeoutMs) {
  // Kept for a test to look at; nothing here waits, and a busy lock is answered at once.
  state_.lockTimeoutMs = timeoutMs;
  if (const SystemError error = state_.record("lock" + state_.placeOf(scope).suffix))
    return {LockResult::Outcome::Failed, error, nullptr};
  if (state_.lockBusy) return {LockResult::Outcome::Busy, kSuccess, nullptr};
  // One flag serves whatever scope was asked for; the scope shows only in the recorded text.
  state_.lockHeld_ = true;
  return {LockResult::Outcome::Held, kSuccess, std::make_unique<MemoryLockGuard>(state_)};
}

void MemoryState::unlockRuns() {
  // A second release does nothing and adds no second "unlock".
  if (!lockHeld_) return;
  // Recorded, but no test's action runs here: letting the lock go cannot
  // fail, a process that dies lets it go all the same, and the guard that
  // lets it go may not throw.
  calls.push_back("unlock");
  lockHeld_ = false;
}

OpenedEnvironment MemoryEnvironments::openEnvironment(Scope scope, Access access) {
  // A failure is planned by this exact text: in the user scope "open" and "open for reading" are
  // different calls. The lock is not checked here but when the key is used.
  const SystemError error = state_.record("open" + state_.placeOf(scope).suffix +
                                          (access == Access::Read ? " for reading" : ""));
  if (error != kSuccess) return {nullptr, error};
  return {std::make_unique<MemoryEnvironmentKey>(state_, scope, access), kSuccess};
}

MachineView& MemoryPlatform::machine() {
  // Answered afresh at each call, so that a copy of the platform answers
  // from its own values.
  outside.userValue = [this](std::string_view name) {
    // Read through stored(), not record(), so no hook or planned failure applies, and the entry
    // goes to the machine's calls instead of the state's.
    const std::optional<Stored> value = stored(std::string(name));
    return value ? ValueRead::found(value->type, value->data) : ValueRead::notFound();
  };
  return outside;
}

// Misuse by the caller throws, apart from system errors, which come back as a SystemError.
// requireLock tests the same condition for the program's own keys with another message;
// requireWritable also refuses a key opened for reading, lock or not.
void MemoryState::requireKey(Access access, const char* what) const {
  // A key opened for reading alone may be read without the lock: that is
  // what a user who may not take the machine's lock does.
  if (!lockHeld_ && access != Access::Read) {
    throw std::logic_error(std::string(what) + " without the key open and the lock held");
  }
}

void MemoryState::requireWritable(Access access, const char* what) const {
  if (!lockHeld_) {
    throw std::logic_error(std::string(what) + " without the key open and the lock held");
  }
  if (access == Access::Read)
    throw std::logic_error(std::string(what) + " to a key opened for reading");
}

void MemoryState::requireLock(Access access, const char* what) const {
  if (!lockHeld_ && access != Access::Read) {
    throw std::logic_error(std::string(what) + " without the lock held");
  }
}

bool MemoryHost::directoryExists(std::string_view path) {
  const std::vector<std::string>& directories = state_.directories;
  // Compared byte for byte, so letter case and a trailing backslash count: with C:\Tools listed,
  // c:\tools is not found.
  return std::find(directories.begin(), directories.end(), path) != directories.end();
}

BroadcastResult MemoryNotifier::broadcastEnvironmentChange(std::uint32_t) {
  if (state_.lockHeld_) throw std::logic_error("broadcast with the lock held");
  // The error from record() is dropped: the outcome is what a test put in broadcast, while hooks
  // still run. The timeout is ignored.
  static_cast<void>(state_.record("broadcast"));
  return state_.broadcast;
}

std::string MemoryHost::describeError(SystemError error) {
  return "system error " + std::to_string(error);
}

}  // namespace tandrivo
