/*
 * Layers pending environment changes over a real key: reads try the layer first and fall through
 * to the real key, while writes and deletions stop in the layer. The program's own keys have no
 * such layer, so reading them after a write still gives what the registry holds. Both kinds of
 * write set one shared flag, which nothing here clears.
 */
#include "envwriter/rehearsal.h"

#include "platform/text.h"

namespace tandrivo {

Scope Rehearsal::scope() const {
  return real_.scope();
}

ValueRead Rehearsal::readValue(std::string_view name) {
  const auto found = written_.find(std::string(name));
  // A deletion is an entry too, so a deleted value reads as not found instead of showing the real
  // one again.
  return found == written_.end() ? real_.readValue(name) : found->second;
}

SystemError Rehearsal::writeValue(std::string_view name, ValueType type, std::string_view text) {
  return writeData(name, type, storedData(std::string(text)));
}

SystemError Rehearsal::writeData(std::string_view name, ValueType type, std::string_view data) {
  written_[std::string(name)] = ValueRead::found(type, std::string(data));
  wrote_ = true;
  return kSuccess;
}

SystemError Rehearsal::deleteValue(std::string_view name) {
  written_[std::string(name)] = ValueRead::notFound();
  wrote_ = true;
  return kSuccess;
}

SystemError Rehearsal::flushHive() {
  // Leaves the flag alone, since a flush by itself changes nothing.
  return kSuccess;
}

OwnKeys& Rehearsal::ownKeys() {
  // Handing out the real key's own keys here would let record writes reach the registry.
  return *this;
}

SystemError Rehearsal::listKeys(std::string_view path, std::vector<std::string>& names) {
  return real_.ownKeys().listKeys(path, names);
}

SystemError Rehearsal::readKey(std::string_view path, std::vector<NamedValue>& values) {
  return real_.ownKeys().readKey(path, values);
}

SystemError Rehearsal::readLeafKey(std::string_view path, std::vector<NamedValue>& values,
                                   bool& hasSubkeys) {
  return real_.ownKeys().readLeafKey(path, values, hasSubkeys);
}

namespace {

// A record's key opened by a rehearsal: what is written to it goes nowhere.
class RehearsedKey : public OwnKey {
 public:
  explicit RehearsedKey(bool& wrote) : wrote_(wrote) {}
  SystemError writeValue(const NamedValue&) override {
    wrote_ = true;
    return kSuccess;
  }
  SystemError deleteValue(std::string_view) override {
    wrote_ = true;
    return kSuccess;
  }

 private:
  // Refers to the rehearsal's own flag, so the rehearsal must outlive the key.
  bool& wrote_;
};

}  // namespace

std::unique_ptr<OwnKey> Rehearsal::openToWrite(std::string_view, SystemError& error) {
  error = kSuccess;
  // Opening does not count as writing; only a write or deletion through the key sets the flag.
  return std::make_unique<RehearsedKey>(wrote_);
}

SystemError Rehearsal::writeOwnValue(std::string_view, const NamedValue&) {
  wrote_ = true;
  return kSuccess;
}

SystemError Rehearsal::deleteOwnValue(std::string_view, std::string_view) {
  wrote_ = true;
  return kSuccess;
}

SystemError Rehearsal::deleteKey(std::string_view) {
  wrote_ = true;
  return kSuccess;
}

}  // namespace tandrivo
