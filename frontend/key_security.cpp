/*
 * Walks the program's keys of an administered scope from the top down: the program's key, its
 * records key, then each record. admitKey reads and judges one key and prints the refusal;
 * admitOwnKeys stops at the first refusal, or with success where a key is absent.
 */
#include "frontend/key_security.h"

#include <string>
#include <vector>

#include "frontend/folder_judgement.h"
#include "frontend/messages.h"
#include "platform/folder_security.h"
#include "platform/text.h"

namespace tandrivo {
namespace {

// The refusal of the key `path`, when there is one (then false); `found`
// says whether the key is there at all.
bool admitKey(const std::string& path, Scope scope, Platform& platform, Console& console,
              bool& found) {
  const FolderRead key = platform.folders().readMachineKey(path);
  found = key.outcome != FolderRead::Outcome::NotFound;
  if (!found) return true;
  // The hive's name is added for messages only; the reads take the path without it.
  const std::string name = inFolder(scope->hiveName, path);
  if (key.outcome == FolderRead::Outcome::Failed) {
    console.err(messages::unreadableMachineKey(name, platform.host().describeError(key.error)));
    return false;
  }
  const Judgement judgement = judgeMachineKey(key.descriptor);
  if (judgement.problem == Judgement::Problem::None) return true;
  console.err(messages::untrustedMachineKey(name, platform.folders().accountName(judgement.sid),
                                            judgement.problem == Judgement::Problem::Owner));
  return false;
}

}  // namespace

bool admitOwnKeys(Scope scope, Platform& platform, Console& console) {
  if (!scope->administered) return true;
  const std::string program(scope->program);
  const std::string records = inFolder(program, scope->records);
  // A key that is not there holds no keys to judge.
  bool found = false;
  if (!admitKey(program, scope, platform, console, found)) return false;
  if (!found) return true;
  if (!admitKey(records, scope, platform, console, found)) return false;
  if (!found) return true;
  std::vector<std::string> names;
  if (const SystemError error = platform.folders().listMachineKeys(records, names)) {
    // The records key was there a moment ago, so not found here means it has gone since, which
    // leaves nothing to judge.
    if (error == kNotFound) return true;
    console.err(messages::unreadableMachineKey(inFolder(scope->hiveName, records),
                                               platform.host().describeError(error)));
    return false;
  }
  for (const std::string& name : names) {
    // `found` is not looked at here: a record that vanished after the listing is admitted as
    // absent, and the next one is judged.
    if (!admitKey(inFolder(records, name), scope, platform, console, found)) return false;
  }
  return true;
}

}  // namespace tandrivo
