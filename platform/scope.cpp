#include "platform/scope.h"

namespace tandrivo {
namespace {

// The one place that names each scope's keys. Local\ is the logon session's
// own namespace, so no other user can create the user's lock first and block
// the program; the SID keeps two users of one session apart. The machine's
// lock is one for every session, in Global\.
constexpr ScopeKeys kScopes[] = {
    {Scope::User, Hive::CurrentUser, "HKEY_CURRENT_USER", "Environment", "Software\\Tandrivo",
     "Records", "Local\\Tandrivo-", true, "user environment"},
    {Scope::Machine, Hive::LocalMachine, "HKEY_LOCAL_MACHINE",
     "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment", "Software\\Tandrivo",
     "Records", "Global\\Tandrivo-Machine", false, "machine environment"},
};

}  // namespace

const ScopeKeys& keysOf(Scope scope) {
  for (const ScopeKeys& keys : kScopes) {
    if (keys.scope == scope) return keys;
  }
  return kScopes[0];
}

std::string environmentKeyName(Scope scope) {
  const ScopeKeys& keys = keysOf(scope);
  return std::string(keys.hiveName) + "\\" + std::string(keys.environment);
}

std::string programKeyName(Scope scope, std::string_view path) {
  const ScopeKeys& keys = keysOf(scope);
  std::string name = std::string(keys.hiveName) + "\\" + std::string(keys.program);
  if (!path.empty()) name.append("\\").append(path);
  return name;
}

}  // namespace tandrivo
