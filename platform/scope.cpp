#include "platform/scope.h"

namespace tandrivo {
namespace {

// The one place that names each scope's keys. Local\ is the logon session's
// own namespace, so no other user can create the user's lock first and block
// the program; the SID keeps two users of one session apart. The machine's
// lock is one for every session, in Global\.
constexpr ScopeKeys kUser{Hive::CurrentUser,
                          "HKEY_CURRENT_USER",
                          "Environment",
                          "Software\\Tandrivo",
                          "Records",
                          "Local\\Tandrivo-",
                          true,
                          "user environment",
                          "tandrivo --undo",
                          false,
                          false,
                          false,
                          true};
constexpr ScopeKeys kMachine{Hive::LocalMachine,
                             "HKEY_LOCAL_MACHINE",
                             "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment",
                             "Software\\Tandrivo",
                             "Records",
                             "Global\\Tandrivo-Machine",
                             false,
                             "machine environment",
                             "tandrivo --undo --machine",
                             true,
                             true,
                             true,
                             false};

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
