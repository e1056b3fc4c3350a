// The stand-in a dry run of an undo runs on, so that it does all that an
// undo does and nothing reaches the registry.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace tandrivo {

// A dry run's environment key: what an undo writes to the environment is
// kept here and read back, what it writes to its records goes nowhere, and
// nothing reaches the registry.
class Rehearsal : public EnvironmentKey, public OwnKeys {
 public:
  explicit Rehearsal(EnvironmentKey& real) : real_(real) {}
  [[nodiscard]] Scope scope() const override;
  [[nodiscard]] ValueRead readValue(std::string_view name) override;
  [[nodiscard]] SystemError writeValue(std::string_view name, ValueType type,
                                       std::string_view text) override;
  [[nodiscard]] SystemError writeData(std::string_view name, ValueType type,
                                      std::string_view data) override;
  [[nodiscard]] SystemError deleteValue(std::string_view name) override;
  [[nodiscard]] SystemError flushHive() override;
  [[nodiscard]] OwnKeys& ownKeys() override;

  // The program's own keys are read as they are; writing them does nothing.
  [[nodiscard]] SystemError listKeys(std::string_view path,
                                     std::vector<std::string>& names) override;
  [[nodiscard]] SystemError readKey(std::string_view path,
                                    std::vector<NamedValue>& values) override;
  [[nodiscard]] SystemError readLeafKey(std::string_view path, std::vector<NamedValue>& values,
                                        bool& hasSubkeys) override;
  [[nodiscard]] std::unique_ptr<OwnKey> openToWrite(std::string_view path,
                                                    SystemError& error) override;
  [[nodiscard]] SystemError writeOwnValue(std::string_view path, const NamedValue& value) override;
  [[nodiscard]] SystemError deleteOwnValue(std::string_view path, std::string_view name) override;
  [[nodiscard]] SystemError deleteKey(std::string_view path) override;

  // Whether anything was written or deleted, of the environment or the records.
  [[nodiscard]] bool wrote() const { return wrote_; }

 private:
  EnvironmentKey& real_;
  bool wrote_ = false;
  std::map<std::string, ValueRead, NameLess> written_;
};

}  // namespace tandrivo
