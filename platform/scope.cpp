#include "platform/scope.h"

namespace tandrivo {
namespace {

// The one place that names each scope's keys. Local\ is the logon session's
// own namespace, so no other user can create the user's lock first and block
// the program; the SID keeps two users of one session apart. The machine's
// lock is one for every session, in Global\.
constexpr ScopeKeys kUser = [] {
  ScopeKeys row{};
  row.hive = Hive::CurrentUser;
  row.hiveName = "HKEY_CURRENT_USER";
  row.environment = "Environment";
  row.program = "Software\\Tandrivo";
  row.records = "Records";
  row.lockName = "Local\\Tandrivo-";
  row.lockPerUser = true;
  row.environmentName = "user environment";
  row.undoCommand = "tandrivo --undo";
  row.machineWide = false;
  row.administered = false;
  row.refusesUntrustedTree = false;
  row.warnsOfSystemAccount = true;
  return row;
}();
constexpr ScopeKeys kMachine = [] {
  ScopeKeys row{};
  row.hive = Hive::LocalMachine;
  row.hiveName = "HKEY_LOCAL_MACHINE";
  row.environment = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
  row.program = "Software\\Tandrivo";
  row.records = "Records";
  row.lockName = "Global\\Tandrivo-Machine";
  row.lockPerUser = false;
  row.environmentName = "machine environment";
  row.undoCommand = "tandrivo --undo --machine";
  row.machineWide = true;
  row.administered = true;
  row.refusesUntrustedTree = true;
  row.warnsOfSystemAccount = false;
  return row;
}();

}  // namespace

const Scope Scope::User{kUser};
const Scope Scope::Machine{kMachine};

std::string environmentKeyName(Scope scope) {
  return std::string(scope->hiveName) + "\\" + std::string(scope->environment);
}

std::string programKeyName(Scope scope, std::string_view path) {
  std::string name = std::string(scope->hiveName) + "\\" + std::string(scope->program);
  if (!path.empty()) name.append("\\").append(path);
  return name;
}

}  // namespace tandrivo
