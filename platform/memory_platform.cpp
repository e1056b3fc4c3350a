#include "platform/memory_platform.h"

#include <algorithm>
#include <stdexcept>

#include "platform/text.h"

namespace tandrivo {

std::string MemoryPlatform::scoped(const std::string& call, Scope scope) {
  return scope == Scope::User ? call : call + " " + std::string(keysOf(scope).hiveName);
}

SystemError MemoryPlatform::record(const std::string& call) {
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

void MemoryPlatform::set(const std::string& name, ValueType type, const std::string& text) {
  setData(name, type, isText(type) ? storedData(text) : text);
}

void MemoryPlatform::setData(const std::string& name, ValueType type, std::string data) {
  const auto found = values_.find(name);
  if (found == values_.end()) {
    values_.emplace(name, Stored{type, std::move(data)});
  } else {
    found->second = Stored{type, std::move(data)};  // keeps the stored spelling of the name
  }
}

void MemoryPlatform::remove(const std::string& name) {
  values_.erase(name);
}

std::optional<MemoryPlatform::Stored> MemoryPlatform::stored(const std::string& name) const {
  const auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

std::optional<MemoryPlatform::Value> MemoryPlatform::get(const std::string& name) const {
  const std::optional<Stored> value = stored(name);
  if (!value) return std::nullopt;
  return Value{value->type, isText(value->type) ? readStoredText(value->data).text : value->data};
}

bool MemoryPlatform::isWindowsNT() {
  return record("version") == kSuccess && nt;
}

LockResult MemoryPlatform::lockRuns(Scope scope, std::uint32_t timeoutMs) {
  lockTimeoutMs = timeoutMs;
  if (const SystemError error = record(scoped("lock", scope)))
    return {LockResult::Outcome::Failed, error};
  if (lockBusy) return {LockResult::Outcome::Busy, kSuccess};
  lockHeld_ = true;
  return {LockResult::Outcome::Held, kSuccess};
}

void MemoryPlatform::unlockRuns() {
  if (!lockHeld_) return;
  // Recorded, but no test's action runs here: letting the lock go cannot
  // fail, a process that dies lets it go all the same, and the guard that
  // lets it go may not throw.
  calls.push_back("unlock");
  lockHeld_ = false;
}

SystemError MemoryPlatform::openEnvironment(Scope scope, Access access) {
  scope_ = scope;
  access_ = access;
  const SystemError error =
      record(scoped("open", scope) + (access == Access::Read ? " for reading" : ""));
  open_ = error == kSuccess;
  return error;
}

MachineView& MemoryPlatform::machine() {
  // Answered afresh at each call, so that a copy of the platform answers
  // from its own values.
  outside.userValue = [this](std::string_view name) {
    const std::optional<Stored> value = stored(std::string(name));
    return value ? ValueRead::found(value->type, value->data) : ValueRead::notFound();
  };
  return outside;
}

void MemoryPlatform::requireKey(const char* what) const {
  // A key opened for reading alone may be read without the lock: that is
  // what a user who may not take the machine's lock does.
  if (!open_ || (!lockHeld_ && access_ != Access::Read)) {
    throw std::logic_error(std::string(what) + " without the key open and the lock held");
  }
}

void MemoryPlatform::requireWritable(const char* what) const {
  if (!open_ || !lockHeld_) {
    throw std::logic_error(std::string(what) + " without the key open and the lock held");
  }
  if (access_ == Access::Read)
    throw std::logic_error(std::string(what) + " to a key opened for reading");
}

void MemoryPlatform::setScoped(const std::string& name, ValueType type, std::string data) {
  if (scope_ == Scope::Machine) {
    outside.machineValues[name] = ValueRead::found(type, std::move(data));
  } else {
    setData(name, type, std::move(data));
  }
}

ValueRead MemoryPlatform::readValue(std::string_view name) {
  requireKey("read");
  if (const SystemError error = record("read " + std::string(name)))
    return ValueRead::failed(error);
  if (scope_ == Scope::Machine) return outside.readMachineValue(name);
  const std::optional<Stored> value = stored(std::string(name));
  if (!value) return ValueRead::notFound();
  return ValueRead::found(value->type, value->data);
}

SystemError MemoryPlatform::writeValue(std::string_view name, ValueType type,
                                       std::string_view text) {
  requireWritable("write");
  if (const SystemError error = record("write " + std::string(name))) return error;
  writes.emplace_back(std::string(name), Value{type, std::string(text)});
  setScoped(std::string(name), type, storedData(text));
  return kSuccess;
}

SystemError MemoryPlatform::writeData(std::string_view name, ValueType type,
                                      std::string_view data) {
  requireWritable("write");
  if (const SystemError error = record("write " + std::string(name))) return error;
  const std::string text = isText(type) ? readStoredText(data).text : std::string(data);
  writes.emplace_back(std::string(name), Value{type, text});
  setScoped(std::string(name), type, std::string(data));
  return kSuccess;
}

SystemError MemoryPlatform::deleteValue(std::string_view name) {
  requireWritable("delete");
  if (const SystemError error = record("delete " + std::string(name))) return error;
  if (scope_ == Scope::Machine) {
    return outside.machineValues.erase(std::string(name)) == 1 ? kSuccess : kNotFound;
  }
  const auto found = values_.find(std::string(name));
  if (found == values_.end()) return kNotFound;
  values_.erase(found);
  return kSuccess;
}

void MemoryPlatform::requireLock(const char* what) const {
  if (!lockHeld_ && !(open_ && access_ == Access::Read)) {
    throw std::logic_error(std::string(what) + " without the lock held");
  }
}

SystemError MemoryPlatform::listKeys(std::string_view path, std::vector<std::string>& names) {
  Keys& own = ownKeys();
  requireLock("list");
  names.clear();
  if (const SystemError error = record("list " + std::string(path))) return error;
  const std::string under = std::string(path) + (path.empty() ? "" : "\\");
  if (own.find(std::string(path)) == own.end()) return kNotFound;
  for (const auto& [key, values] : own) {
    if (key.size() <= under.size() || !sameName(key.substr(0, under.size()), under)) continue;
    const std::string rest = key.substr(under.size());
    if (rest.find('\\') == std::string::npos) names.push_back(rest);
  }
  return kSuccess;
}

SystemError MemoryPlatform::readKey(std::string_view path, std::vector<NamedValue>& values) {
  Keys& own = ownKeys();
  requireLock("read-key");
  values.clear();
  if (const SystemError error = record("read-key " + std::string(path))) return error;
  const auto found = own.find(std::string(path));
  if (found == own.end()) return kNotFound;
  for (const auto& [name, value] : found->second) values.push_back({name, value.type, value.data});
  return kSuccess;
}

SystemError MemoryPlatform::writeOwnValue(std::string_view path, const NamedValue& value) {
  Keys& own = ownKeys();
  requireWritable("write-key");
  // As the registry does, the key (and every key on the way) is created
  // first, a step of its own that can fail or be cut short.
  if (own.find(std::string(path)) == own.end()) {
    if (const SystemError error = record("create-key " + std::string(path))) return error;
    own[""];
    for (std::size_t end = path.find('\\'); end != std::string_view::npos;
         end = path.find('\\', end + 1)) {
      own[std::string(path.substr(0, end))];
    }
    own[std::string(path)];
  }
  if (const SystemError error = record("write-key " + std::string(path))) return error;
  Values& key = own[std::string(path)];
  const auto found = key.find(value.name);
  if (found == key.end()) {
    key.emplace(value.name, Stored{value.type, value.data});
  } else {
    found->second = Stored{value.type, value.data};  // keeps the stored spelling of the name
  }
  return kSuccess;
}

SystemError MemoryPlatform::deleteOwnValue(std::string_view path, std::string_view name) {
  Keys& own = ownKeys();
  requireWritable("delete-key-value");
  if (const SystemError error = record("delete-key-value " + std::string(path))) return error;
  const auto key = own.find(std::string(path));
  if (key == own.end()) return kNotFound;
  return key->second.erase(std::string(name)) == 1 ? kSuccess : kNotFound;
}

SystemError MemoryPlatform::deleteKey(std::string_view path) {
  Keys& own = ownKeys();
  requireWritable("delete-key");
  if (const SystemError error = record("delete-key " + std::string(path))) return error;
  const auto key = own.find(std::string(path));
  if (key == own.end()) return kNotFound;
  const std::string under = std::string(path) + "\\";
  for (const auto& [other, values] : own) {
    if (other.size() > under.size() && sameName(other.substr(0, under.size()), under)) {
      return 5;  // ERROR_ACCESS_DENIED, as the registry answers for a key with subkeys
    }
  }
  own.erase(key);
  return kSuccess;
}

bool MemoryPlatform::directoryExists(std::string_view path) {
  return std::find(directories.begin(), directories.end(), path) != directories.end();
}

BroadcastResult MemoryPlatform::broadcastEnvironmentChange(std::uint32_t) {
  if (lockHeld_) throw std::logic_error("broadcast with the lock held");
  record("broadcast");
  return broadcast;
}

std::string MemoryPlatform::currentTime() {
  return now;
}

SystemError MemoryPlatform::flushHive() {
  requireWritable("flush");
  return record(scoped("flush", scope_));
}

std::string MemoryPlatform::describeError(SystemError error) {
  return "system error " + std::to_string(error);
}

}  // namespace tandrivo
