#include "envwriter/session.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace tandrivo {
namespace {

// A refusal of what this process may do, not a fault.
bool isRefusal(SystemError error) {
  return error == 5         // ERROR_ACCESS_DENIED
         || error == 1307   // ERROR_INVALID_OWNER
         || error == 1314;  // ERROR_PRIVILEGE_NOT_HELD
}

// The failure of opening the scope's key for `access`, as a command reports it.
Failure openFailure(Scope scope, Access access, SystemError error) {
  const std::string key = environmentKeyName(scope);
  return scope->administered && access == Access::ReadWrite && isRefusal(error)
             ? Failure::needsElevation(key, error)
             : Failure::openKey(key, error);
}

// The scope's key, opened as `mode` needs it; null, with the failure added,
// when it cannot be had. `refusal` says why a run or an undo got it for
// reading alone.
std::unique_ptr<EnvironmentKey> openFor(Platform& platform, Scope scope, Mode mode,
                                        std::vector<Failure>& failures,
                                        std::optional<Failure>& refusal) {
  // What writes nothing opens the key for reading alone: a dry run of the
  // machine's must need no elevation, and one of a user's key that grants
  // the user only reading must still do.
  const Access access = mode == Mode::DryRun ? Access::Read : Access::ReadWrite;
  OpenedEnvironment opened = platform.environments().openEnvironment(scope, access);
  if (opened.error == kSuccess) return std::move(opened.key);
  if (access == Access::ReadWrite && !scope->administered && isRefusal(opened.error)) {
    OpenedEnvironment reading = platform.environments().openEnvironment(scope, Access::Read);
    if (reading.error == kSuccess) {
      refusal = openFailure(scope, access, opened.error);
      return std::move(reading.key);
    }
  }
  failures.push_back(openFailure(scope, access, opened.error));
  return nullptr;
}

// The scope's key as a command works with it: the program's own keys, which
// only a command under the lock writes, are read once each, and read again
// only once written. Everything else goes to the key itself.
class RememberedKeys : public EnvironmentKey, public OwnKeys {
 public:
  explicit RememberedKeys(EnvironmentKey& key) : key_(key) {}
  [[nodiscard]] Scope scope() const override { return key_.scope(); }
  [[nodiscard]] ValueRead readValue(std::string_view name) override { return key_.readValue(name); }
  [[nodiscard]] SystemError writeValue(std::string_view name, ValueType type,
                                       std::string_view text) override {
    return key_.writeValue(name, type, text);
  }
  [[nodiscard]] SystemError writeData(std::string_view name, ValueType type,
                                      std::string_view data) override {
    return key_.writeData(name, type, data);
  }
  [[nodiscard]] SystemError deleteValue(std::string_view name) override {
    return key_.deleteValue(name);
  }
  [[nodiscard]] SystemError flushHive() override { return key_.flushHive(); }
  [[nodiscard]] OwnKeys& ownKeys() override { return *this; }

  [[nodiscard]] SystemError listKeys(std::string_view path,
                                     std::vector<std::string>& names) override {
    return remembered(lists_, path, names, [&] { return key_.ownKeys().listKeys(path, names); });
  }
  [[nodiscard]] SystemError readKey(std::string_view path,
                                    std::vector<NamedValue>& values) override {
    return remembered(values_, path, values, [&] { return key_.ownKeys().readKey(path, values); });
  }
  [[nodiscard]] SystemError readLeafKey(std::string_view path, std::vector<NamedValue>& values,
                                        bool& hasSubkeys) override {
    const auto known = subkeys_.find(std::string(path));
    if (known != subkeys_.end()) {
      hasSubkeys = known->second;
      return readKey(path, values);
    }
    const SystemError error = key_.ownKeys().readLeafKey(path, values, hasSubkeys);
    if (error == kSuccess || error == kNotFound) {
      values_[std::string(path)] = {error, values};
      subkeys_[std::string(path)] = hasSubkeys;
    }
    return error;
  }
  [[nodiscard]] std::unique_ptr<OwnKey> openToWrite(std::string_view path,
                                                    SystemError& error) override {
    written(path);
    std::unique_ptr<OwnKey> key = key_.ownKeys().openToWrite(path, error);
    if (!key) return nullptr;
    return std::make_unique<Written>(*this, std::string(path), std::move(key));
  }
  [[nodiscard]] SystemError writeOwnValue(std::string_view path, const NamedValue& value) override {
    written(path);
    return key_.ownKeys().writeOwnValue(path, value);
  }
  [[nodiscard]] SystemError deleteOwnValue(std::string_view path, std::string_view name) override {
    written(path);
    return key_.ownKeys().deleteOwnValue(path, name);
  }
  [[nodiscard]] SystemError deleteKey(std::string_view path) override {
    written(path);
    return key_.ownKeys().deleteKey(path);
  }

 private:
  // A key opened to write: each value written through it is a write to it.
  class Written : public OwnKey {
   public:
    Written(RememberedKeys& keys, std::string path, std::unique_ptr<OwnKey> key)
        : keys_(keys), path_(std::move(path)), key_(std::move(key)) {}
    [[nodiscard]] SystemError writeValue(const NamedValue& value) override {
      keys_.written(path_);
      return key_->writeValue(value);
    }
    [[nodiscard]] SystemError deleteValue(std::string_view name) override {
      keys_.written(path_);
      return key_->deleteValue(name);
    }

   private:
    RememberedKeys& keys_;
    std::string path_;
    std::unique_ptr<OwnKey> key_;
  };

  template <typename Answer>
  using Answers = std::map<std::string, std::pair<SystemError, Answer>, NameLess>;

  // A key's answer as first read: found, or not found; a failure is asked again.
  template <typename Answer, typename Read>
  static SystemError remembered(Answers<Answer>& answers, std::string_view path, Answer& answer,
                                const Read& read) {
    const auto known = answers.find(std::string(path));
    if (known != answers.end()) {
      answer = known->second.second;
      return known->second.first;
    }
    const SystemError error = read();
    if (error == kSuccess || error == kNotFound) answers[std::string(path)] = {error, answer};
    return error;
  }

  // A write to `path` may make it and the keys on the way, or delete it.
  void written(std::string_view path) {
    values_.erase(std::string(path));
    lists_.clear();
    subkeys_.clear();
  }

  EnvironmentKey& key_;
  Answers<std::vector<std::string>> lists_;
  Answers<std::vector<NamedValue>> values_;
  // Whether a key read with its values has subkeys; known only beside its
  // values in values_.
  std::map<std::string, bool, NameLess> subkeys_;
};

}  // namespace

const std::optional<Failure>& Session::writeRefusal() {
  if (!asked_) {
    asked_ = true;
    const Scope scope = environment_.scope();
    const OpenedEnvironment opened =
        platform_.environments().openEnvironment(scope, Access::ReadWrite);
    if (opened.error != kSuccess) refusal_ = openFailure(scope, Access::ReadWrite, opened.error);
  }
  return refusal_;
}

Failure flushFailure(const EnvironmentKey& environment, SystemError error) {
  // The hive, as messages name it.
  return Failure::flush(std::string(environment.scope()->hiveName), error);
}

void underLock(Platform& platform, Scope scope, Mode mode, std::vector<Failure>& failures,
               const Waiting& waiting, const std::function<void(Session&)>& work) {
  // An administered scope's key is opened first: whether this process may
  // set it is what decides a run or an undo there, before the lock is
  // waited for.
  const bool opensFirst = scope->administered;
  std::unique_ptr<EnvironmentKey> environment;
  std::optional<Failure> refusal;
  if (opensFirst && !(environment = openFor(platform, scope, mode, failures, refusal))) return;
  // Tried at once first, so that a wait is told before it starts.
  LockResult lock = platform.locks().lockRuns(scope, 0);
  if (lock.outcome == LockResult::Outcome::Busy) {
    if (waiting) waiting();
    lock = platform.locks().lockRuns(scope, kLockTimeoutMs);
  }
  if (lock.outcome == LockResult::Outcome::Busy) {
    failures.push_back(Failure::busy());
    return;
  }
  // The machine's lock is for administrators alone: one who only reads and
  // may not take it reads without it, as nothing is written.
  const bool readsWithoutLock = scope->administered && mode == Mode::DryRun &&
                                lock.outcome == LockResult::Outcome::Failed &&
                                isRefusal(lock.error);
  if (lock.outcome == LockResult::Outcome::Failed && !readsWithoutLock) {
    failures.push_back(Failure::lockFailed(lock.error));
    return;
  }
  // Lets the next run go ahead however `work` ends.
  const std::unique_ptr<RunLockGuard> held = std::move(lock.guard);
  if (!opensFirst) environment = openFor(platform, scope, mode, failures, refusal);
  if (!environment) return;
  RememberedKeys remembered(*environment);
  Session session(platform, remembered, mode, std::move(refusal));
  work(session);
}

}  // namespace tandrivo
