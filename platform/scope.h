// Where the program works: the environment of the user who runs it, or the
// machine's. A scope is a row of the table in scope.cpp: its keys, hive and
// lock, and the words and rules that differ between scopes. Code reads the
// row's fields; only where a scope is chosen (the command line, a default)
// is one named.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tandrivo {

// The registry hives the scopes live in.
enum class Hive { CurrentUser, LocalMachine };

struct ScopeKeys {
  Hive hive;
  std::string_view hiveName;     // the hive, as messages name it
  std::string_view environment;  // the environment key, under the hive
  std::string_view program;      // the program's own key, under the hive
  std::string_view records;      // the key of the records, under the program's
  // The name of the lock that keeps runs in this scope apart; a per-user lock
  // ends with the SID of the user who runs the program.
  std::string_view lockName;
  bool lockPerUser;
  // What the environment is called in the texts the program shows.
  std::string_view environmentName;
  // What takes a run back in the scope, as the user types it.
  std::string_view undoCommand;
  // The machine's environment, which every user's is laid over: texts call
  // its PATH the machine's, and the other PATH a new process searches is the
  // user's.
  bool machineWide;
  // Only administrators may set it: its key is opened before the lock is
  // waited for, a refusal there means elevation is needed, a dry run reads
  // without the lock it may not take, and the program's own keys are made
  // theirs alone and checked before they are used.
  bool administered;
  // A tree that others may change is refused, not only warned of.
  bool refusesUntrustedTree;
  // Run as the computer's system account, the scope reaches nobody: warned of.
  bool warnsOfSystemAccount;
};

// A scope: a row of the table. Cheap to copy; two are the same scope when
// they are the same row.
class Scope {
 public:
  static const Scope User;
  static const Scope Machine;

  explicit constexpr Scope(const ScopeKeys& row) : row_(&row) {}
  // The row's fields, the one way to reach them: scope->environment.
  const ScopeKeys* operator->() const { return row_; }
  bool operator==(Scope other) const { return row_ == other.row_; }
  bool operator!=(Scope other) const { return row_ != other.row_; }
  // An order of the rows, for maps kept by scope.
  bool operator<(Scope other) const { return std::less<const ScopeKeys*>()(row_, other.row_); }

 private:
  const ScopeKeys* row_;
};

// Full key names, for messages: the hive's name, then the key's path: the
// environment key, and the program's own key or, with a `path` under it, one
// of the keys below it.
[[nodiscard]] std::string environmentKeyName(Scope scope);
[[nodiscard]] std::string programKeyName(Scope scope, std::string_view path = {});

}  // namespace tandrivo
