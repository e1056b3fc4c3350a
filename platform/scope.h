// Where the program works: the environment of the user who runs it, or the
// machine's. Each scope's keys, hive and lock are spelled once, in the table
// in scope.cpp; the platform opens them and messages name them from there.
#pragma once

#include <string>
#include <string_view>

namespace tandrivo {

enum class Scope { User, Machine };

// The registry hives the scopes live in.
enum class Hive { CurrentUser, LocalMachine };

struct ScopeKeys {
  Scope scope;
  Hive hive;
  std::string_view hiveName;     // "HKEY_CURRENT_USER": the hive, as messages name it
  std::string_view environment;  // the environment key, under the hive
  std::string_view program;      // the program's own key, under the hive
  std::string_view records;      // the key of the records, under the program's
  // The name of the lock that keeps runs in this scope apart; a per-user lock
  // ends with the SID of the user who runs the program.
  std::string_view lockName;
  bool lockPerUser;
  // What the environment is called in the texts the program shows.
  std::string_view environmentName;
};

const ScopeKeys& keysOf(Scope scope);

// Full key names, for messages: "HKEY_CURRENT_USER\Environment", and the
// program's own key or, with a `path` under it, one of the keys below it.
std::string environmentKeyName(Scope scope);
std::string programKeyName(Scope scope, std::string_view path = {});

}  // namespace tandrivo
