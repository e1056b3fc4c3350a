#include "platform/memory_platform.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace tandrivo {

bool MemoryPlatform::CaseInsensitiveLess::operator()(const std::string& a,
                                                     const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) <
           std::toupper(static_cast<unsigned char>(y));
  });
}

SystemError MemoryPlatform::record(std::string call) {
  calls.push_back(call);
  const auto failure = failures_.find(call);
  return failure == failures_.end() ? kSuccess : failure->second;
}

void MemoryPlatform::set(const std::string& name, ValueType type, std::string text) {
  values_[name] = Value{type, std::move(text)};
}

std::optional<MemoryPlatform::Value> MemoryPlatform::get(const std::string& name) const {
  const auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

bool MemoryPlatform::isWindowsNT() {
  return record("version") == kSuccess && nt;
}

SystemError MemoryPlatform::openUserEnvironment() {
  const SystemError error = record("open");
  open_ = error == kSuccess;
  return error;
}

ValueRead MemoryPlatform::readValue(std::string_view name) {
  if (!open_) throw std::logic_error("read before the key was opened");
  if (const SystemError error = record("read " + std::string(name)))
    return ValueRead::failed(error);
  const auto found = values_.find(std::string(name));
  if (found == values_.end()) return ValueRead::notFound();
  const Value& value = found->second;
  return ValueRead::found(value.type, isText(value.type) ? value.text : std::string());
}

SystemError MemoryPlatform::writeValue(std::string_view name, ValueType type,
                                       std::string_view text) {
  if (!open_) throw std::logic_error("write before the key was opened");
  if (const SystemError error = record("write " + std::string(name))) return error;
  Value value{type, std::string(text)};
  writes.emplace_back(std::string(name), value);
  const auto found = values_.find(std::string(name));
  if (found == values_.end()) {
    values_.emplace(std::string(name), value);
  } else {
    found->second = value;  // keeps the stored spelling of the name
  }
  return kSuccess;
}

SystemError MemoryPlatform::flushUserHive() {
  return record("flush");
}

std::string MemoryPlatform::describeError(SystemError error) {
  return "system error " + std::to_string(error);
}

}  // namespace tandrivo
