#include "platform/memory_platform.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/text.h"

namespace tandrivo {

bool MemoryPlatform::CaseInsensitiveLess::operator()(const std::string& a,
                                                     const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) <
           std::toupper(static_cast<unsigned char>(y));
  });
}

SystemError MemoryPlatform::record(const std::string& call) {
  calls.push_back(call);
  const int count = ++counts_[call];
  if (const auto action = actions_.find(call); action != actions_.end()) action->second(count);
  const auto failure = failures_.find(call);
  return failure == failures_.end() ? kSuccess : failure->second;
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

LockResult MemoryPlatform::lockRuns(std::uint32_t) {
  if (const SystemError error = record("lock")) return {LockResult::Outcome::Failed, error};
  if (lockBusy) return {LockResult::Outcome::Busy, kSuccess};
  lockHeld_ = true;
  return {LockResult::Outcome::Held, kSuccess};
}

void MemoryPlatform::unlockRuns() {
  if (!lockHeld_) return;
  record("unlock");
  lockHeld_ = false;
}

SystemError MemoryPlatform::openUserEnvironment() {
  const SystemError error = record("open");
  open_ = error == kSuccess;
  return error;
}

ValueRead MemoryPlatform::readValue(std::string_view name) {
  if (!open_ || !lockHeld_) throw std::logic_error("read without the key open and the lock held");
  if (const SystemError error = record("read " + std::string(name)))
    return ValueRead::failed(error);
  const std::optional<Stored> value = stored(std::string(name));
  if (!value) return ValueRead::notFound();
  return ValueRead::found(value->type, value->data);
}

SystemError MemoryPlatform::writeValue(std::string_view name, ValueType type,
                                       std::string_view text) {
  if (!open_ || !lockHeld_) throw std::logic_error("write without the key open and the lock held");
  if (const SystemError error = record("write " + std::string(name))) return error;
  writes.emplace_back(std::string(name), Value{type, std::string(text)});
  setData(std::string(name), type, storedData(text));
  return kSuccess;
}

SystemError MemoryPlatform::flushUserHive() {
  if (!lockHeld_) throw std::logic_error("flush without the lock held");
  return record("flush");
}

std::string MemoryPlatform::describeError(SystemError error) {
  return "system error " + std::to_string(error);
}

}  // namespace tandrivo
