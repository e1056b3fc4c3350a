// An in-memory stand-in for Windows, for tests. It keeps the values of the
// user's environment key, records every call in order and can be told to fail
// any one of them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace tandrivo {

class MemoryPlatform : public Platform {
 public:
  struct Value {
    ValueType type;
    std::string text;
    bool operator==(const Value& other) const { return type == other.type && text == other.text; }
  };

  // Value names are case-insensitive, as in the registry.
  struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  using Values = std::map<std::string, Value, CaseInsensitiveLess>;

  // Every call, in order: "version", "open", "read NAME", "write NAME", "flush".
  std::vector<std::string> calls;
  // Every successful write, in order, with what was written.
  std::vector<std::pair<std::string, Value>> writes;

  bool nt = true;

  // Makes the call recorded as `call` (for instance "write PATH" or "open")
  // fail with `error`; "version" makes the version query fail.
  void fail(const std::string& call, SystemError error) { failures_[call] = error; }

  void set(const std::string& name, ValueType type, std::string text);
  std::optional<Value> get(const std::string& name) const;
  const Values& values() const { return values_; }

  bool isWindowsNT() override;
  SystemError openUserEnvironment() override;
  ValueRead readValue(std::string_view name) override;
  SystemError writeValue(std::string_view name, ValueType type, std::string_view text) override;
  SystemError flushUserHive() override;
  std::string describeError(SystemError error) override;

 private:
  SystemError record(std::string call);

  Values values_;
  std::map<std::string, SystemError> failures_;
  bool open_ = false;
};

}  // namespace tandrivo
