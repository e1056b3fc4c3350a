/*
 * Builds the failures that the passes report, and tells which changes touch a variable. The
 * constructor taking a kind is private, so other code makes a new Failure through these factories.
 * Each fills the fields its kind needs and leaves the others at the defaults in the header.
 * Nothing is reported here: callers add the result to their own list of failures.
 */
#include "envwriter/change.h"

#include <utility>

namespace tandrivo {
namespace {

// Sets error even when the caller gives none; kSuccess then means that no system error lies behind
// the failure, as with keptChanging.
Failure withVariable(Failure failure, std::string variable, SystemError error = kSuccess) {
  failure.variable = std::move(variable);
  failure.error = error;
  return failure;
}

Failure withKey(Failure failure, std::string key, SystemError error = kSuccess) {
  failure.key = std::move(key);
  failure.error = error;
  return failure;
}

}  // namespace

Failure Failure::busy() {
  return Failure(Kind::Busy);
}

Failure Failure::lockFailed(SystemError error) {
  Failure failure(Kind::LockFailed);
  failure.error = error;
  return failure;
}

Failure Failure::openKey(std::string key, SystemError error) {
  return withKey(Failure(Kind::OpenKey), std::move(key), error);
}

Failure Failure::needsElevation(std::string key, SystemError error) {
  return withKey(Failure(Kind::NeedsElevation), std::move(key), error);
}

Failure Failure::readValue(std::string variable, SystemError error) {
  return withVariable(Failure(Kind::ReadValue), std::move(variable), error);
}

// The one factory that sets type; other kinds keep ValueType::None.
Failure Failure::notText(std::string variable, ValueType type) {
  Failure failure = withVariable(Failure(Kind::NotText), std::move(variable));
  failure.type = type;
  return failure;
}

Failure Failure::dataPastText(std::string variable) {
  return withVariable(Failure(Kind::DataPastText), std::move(variable));
}

Failure Failure::oddSize(std::string variable) {
  return withVariable(Failure(Kind::OddSize), std::move(variable));
}

Failure Failure::keptChanging(std::string variable) {
  return withVariable(Failure(Kind::KeptChanging), std::move(variable));
}

Failure Failure::writeValue(std::string variable, SystemError error) {
  return withVariable(Failure(Kind::WriteValue), std::move(variable), error);
}

// The hive's name travels in key, so variable stays empty.
Failure Failure::flush(std::string hive, SystemError error) {
  return withKey(Failure(Kind::Flush), std::move(hive), error);
}

Failure Failure::storeRecord(std::string key, SystemError error) {
  return withKey(Failure(Kind::StoreRecord), std::move(key), error);
}

// Can fill both key and variable. With variable left out, the failure concerns the record alone
// and names no variable left as it was.
Failure Failure::amendRecord(std::string key, SystemError error, std::string variable) {
  Failure failure = withKey(Failure(Kind::AmendRecord), std::move(key), error);
  failure.variable = std::move(variable);
  return failure;
}

Failure Failure::readRecords(std::string key, SystemError error) {
  return withKey(Failure(Kind::ReadRecords), std::move(key), error);
}

Failure Failure::badRecord(std::string key, std::string problem) {
  Failure failure = withKey(Failure(Kind::BadRecord), std::move(key));
  failure.detail = std::move(problem);
  return failure;
}

Failure Failure::changedSince(std::string variable) {
  return withVariable(Failure(Kind::ChangedSince), std::move(variable));
}

Failure Failure::deleteValue(std::string variable, SystemError error) {
  return withVariable(Failure(Kind::DeleteValue), std::move(variable), error);
}

Failure Failure::removeRecord(std::string key, SystemError error) {
  return withKey(Failure(Kind::RemoveRecord), std::move(key), error);
}

Failure Failure::newerRecord(std::string key) {
  return withKey(Failure(Kind::NewerRecord), std::move(key));
}

Failure Failure::olderRecord(std::string key) {
  return withKey(Failure(Kind::OlderRecord), std::move(key));
}

Failure Failure::tooManyZeros(std::string variable, std::size_t zeros) {
  Failure failure = withVariable(Failure(Kind::TooManyZeros), std::move(variable));
  failure.count = zeros;
  return failure;
}

// Judges by the planned action, not by its outcome: a list whose write failed still counts while
// it is Appended.
bool changes(const Change& change) {
  // Without a default label, compilers that check switches over enums can point out a new Action
  // not yet sorted here.
  switch (change.action) {
    case Change::Action::Set:
    case Change::Action::Appended:
    case Change::Action::Restored:
    case Change::Action::Deleted:
      return true;
    case Change::Action::Unchanged:
    case Change::Action::Left:
    case Change::Action::KeptLater:
      return false;
  }
  return false;
}

// Only the action changes; before, after and the other fields stay. Set, Unchanged, Appended
// become Left, Unchanged, Left. It adds no failure, so the caller has to say why nothing was done.
void leaveAll(std::vector<Change>& changes) {
  for (Change& change : changes) {
    // The parameter hides the function of the same name, hence the qualified call.
    if (tandrivo::changes(change)) change.action = Change::Action::Left;
  }
}

}  // namespace tandrivo
