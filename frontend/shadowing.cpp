#include "frontend/shadowing.h"

#include <algorithm>
#include <set>

#include "envwriter/path_list.h"
#include "envwriter/record_store.h"
#include "envwriter/tables.h"
#include "frontend/messages.h"
#include "frontend/warnings.h"
#include "platform/letter_case.h"
#include "platform/text.h"

namespace tandrivo {
namespace {

// The programs a tree's bin may hold that a user runs by name. Libraries are
// left out: the loader looks in a program's own folder first.
constexpr const char* kTreePrograms[] = {
    "gcc.exe", "g++.exe", "c++.exe",  "cpp.exe",          "as.exe",
    "ld.exe",  "gdb.exe", "make.exe", "mingw32-make.exe",
};

// More programs than this shadowed from one folder are told in one line.
constexpr std::size_t kNamedOneByOne = 3;

// "gcc" for gcc.exe: what a user types to run it.
std::string programName(std::string_view file) {
  return std::string(file.substr(0, file.size() - std::string_view(".exe").size()));
}

std::optional<std::string> textOf(const ValueRead& value) {
  if (value.outcome != ValueRead::Outcome::Found || !isText(value.type)) return std::nullopt;
  return readStoredText(value.data).text;
}

bool expands(const ValueRead& value) {
  return value.outcome == ValueRead::Outcome::Found && value.type == ValueType::ExpandString;
}

const Change* findChange(const std::vector<Change>& planned, std::string_view variable) {
  const auto found = std::find_if(planned.begin(), planned.end(), [&](const Change& change) {
    return change.variable == variable;
  });
  return found == planned.end() ? nullptr : &*found;
}

// The warnings for the programs `found` in `folder`, which the tree's bin
// also holds: one line a program, or one line for them all when they are
// many.
void tellShadowed(const SearchFolder& folder, const std::vector<std::string>& found,
                  const std::string& treeBin, std::vector<std::string>& warnings) {
  if (found.size() > kNamedOneByOne) {
    std::vector<std::string> names;
    names.reserve(found.size());
    for (const std::string_view file : found) names.push_back(programName(file));
    warnings.push_back(
        messages::shadowedPrograms(folder.folder, folder.onMachinePath, names, treeBin));
    return;
  }
  for (const std::string_view file : found) {
    warnings.push_back(messages::shadowedProgram(inFolder(folder.folder, file),
                                                 folder.onMachinePath, programName(file),
                                                 inFolder(treeBin, file)));
  }
}

// Programs of the tree's bin that a folder searched before it also holds: the
// first such folder is the one that runs them. `scopePath` is the PATH of the
// scope the run writes, as the run leaves it; the other scope's is read as it
// is. The bin is listed first, and nothing else when it holds none of the
// programs; then each folder once, however often and however spelled it
// stands on the two lists: a second listing could find nothing the first did
// not.
// True when a folder of the machine's PATH shadows one of them.
bool warnOfShadowedPrograms(StoredPath scopePath, Scope scope, const std::string& treeBin,
                            MachineView& machine, std::vector<std::string>& warnings) {
  std::vector<std::string> wanted = machine.filesIn(
      treeBin, std::vector<std::string>(std::begin(kTreePrograms), std::end(kTreePrograms)));
  bool fromMachinePath = false;
  if (wanted.empty()) return fromMachinePath;
  const bool machineScope = scope->machineWide;
  const ValueRead other =
      machineScope ? machine.readUserValue("Path") : machine.readMachineValue("Path");
  const std::string otherText = textOf(other).value_or("");
  const StoredPath otherPath(otherText, expands(other));
  const StoredPath machinePath = machineScope ? scopePath : otherPath;
  const StoredPath userPath = machineScope ? otherPath : scopePath;
  std::set<std::string, NameLess> listed;
  for (const SearchFolder& folder : searchOrder(machinePath, userPath, treeBin, machine)) {
    if (folder.tree || wanted.empty()) return fromMachinePath;
    if (!listed.insert(folder.folder).second) continue;
    const std::vector<std::string> found = machine.filesIn(folder.folder, wanted);
    if (found.empty()) continue;
    // Still looked for: those that no folder before holds, in the tree's order.
    wanted.erase(std::remove_if(wanted.begin(), wanted.end(),
                                [&](const std::string& name) {
                                  return std::find(found.begin(), found.end(), name) != found.end();
                                }),
                 wanted.end());
    fromMachinePath = fromMachinePath || folder.onMachinePath;
    tellShadowed(folder, found, treeBin, warnings);
  }
  return fromMachinePath;
}

// The bin of another recorded root (of the scope's records) that stands
// before this one's on the scope's PATH: that tree's programs run, mixed with
// this tree's variables.
void warnOfEarlierTrees(std::string_view root, const std::string& treeBin,
                        std::string_view scopePath, EnvironmentKey& environment,
                        const std::vector<KeptRecord>& kept, std::vector<std::string>& warnings) {
  std::vector<std::string_view> before;
  FolderMatcher tree(treeBin);
  // A recorded root's bin ends in the suffix that every root's bin ends in,
  // in its canonical form too: when no entry before the tree ends so, no
  // record needs reading.
  const std::string_view binSuffix = findEntry(kAppendTable, "PATH")->suffix;
  bool endsInBin = false;
  std::string form;
  for (const std::string_view entry : entriesOf(scopePath)) {
    if (tree.matches(entry)) break;
    if (entry.empty()) continue;
    before.push_back(entry);
    canonicalFolder(entry, form);
    endsInBin = endsInBin || endsWithIgnoringCase(form, binSuffix);
  }
  if (!endsInBin) return;
  std::vector<std::string> named;
  std::vector<std::string> roots;
  for (const Record& record : recordsAsLeft(kept, environment)) {
    if (!record.start) roots.push_back(record.root);
    // The start record's entries still on PATH, each of its own root.
    for (const RecordedList& part : record.start ? record.lists : std::vector<RecordedList>()) {
      roots.push_back(part.root);
    }
  }
  for (const std::string& recorded : roots) {
    const std::string bin = binDirectory(recorded);
    FolderMatcher recordedBin(bin);
    // No entry before the tree's bin names it, and a bin told of is not told
    // again: neither needs the walk along PATH.
    const bool told = recordedBin.matchesCanonical(tree.form()) ||
                      std::any_of(named.begin(), named.end(), [&](const std::string& other) {
                        return recordedBin.matches(other);
                      });
    if (told) continue;
    const auto entry = std::find_if(before.begin(), before.end(), [&](std::string_view held) {
      return recordedBin.matches(held);
    });
    if (entry == before.end()) continue;
    named.push_back(bin);
    warnings.push_back(messages::earlierTree(*entry, recorded, treeBin, root, environment.scope()));
  }
}

// A list that gains the tree's folder while it holds it in another spelling:
// it is appended only when no entry is that spelling exactly.
void warnOfOtherSpellings(const std::vector<Change>& planned, Mode mode,
                          std::vector<std::string>& warnings) {
  for (const Change& change : planned) {
    if (change.action != Change::Action::Appended) continue;
    FolderMatcher folder(change.entry);
    for (const std::string_view entry : entriesOf(listBeforeAdding(change))) {
      if (folder.matches(entry)) {
        warnings.push_back(messages::sameFolderSpelledOtherwise(change.variable, entry,
                                                                change.entry, mode == Mode::Write));
        break;
      }
    }
  }
}

// A set-table variable (all but PATH) that the other scope's environment,
// read by `read`, sets to other text than the run writes: for this user, one
// of the two values hides the other, as `told` says.
void warnOfOtherScopeValues(const std::vector<Change>& planned, MachineView& machine,
                            ValueRead (MachineView::*read)(std::string_view),
                            std::string (*told)(std::string_view, std::string_view,
                                                std::string_view),
                            std::vector<std::string>& warnings) {
  for (const Change& change : planned) {
    if (findEntry(kSetTable, change.variable) == nullptr) continue;
    const std::optional<std::string> text = textOf((machine.*read)(change.variable));
    if (text && !text->empty() && *text != change.after) {
      warnings.push_back(told(change.variable, *text, change.after));
    }
  }
}

// A variable the user's environment sets hides the machine's.
void warnOfHiddenMachineValues(const std::vector<Change>& planned, MachineView& machine,
                               std::vector<std::string>& warnings) {
  warnOfOtherScopeValues(planned, machine, &MachineView::readMachineValue,
                         messages::machineValueHidden, warnings);
}

// With --machine, the other way round: a variable the current user's
// environment sets hides, for that user, the machine's value written.
void warnOfHidingUserValues(const std::vector<Change>& planned, MachineView& machine,
                            std::vector<std::string>& warnings) {
  warnOfOtherScopeValues(planned, machine, &MachineView::readUserValue,
                         messages::userValueHidesMachine, warnings);
}

}  // namespace

std::optional<std::string> expandReferences(std::string_view text, MachineView& machine) {
  std::string expanded;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t open = text.find('%', at);
    const std::size_t close = open == std::string_view::npos ? open : text.find('%', open + 1);
    if (close == std::string_view::npos) {
      expanded.append(text.substr(at));
      break;
    }
    expanded.append(text.substr(at, open - at));
    if (close == open + 1) {  // "%%" names nothing: it stays text
      expanded += '%';
      at = close;
      continue;
    }
    const std::optional<std::string> value =
        machine.variable(text.substr(open + 1, close - open - 1));
    if (!value) return std::nullopt;
    expanded.append(*value);
    at = close + 1;
  }
  return expanded;
}

std::vector<SearchFolder> searchOrder(StoredPath machinePath, StoredPath userPath,
                                      std::string_view treeBin, MachineView& machine) {
  std::vector<SearchFolder> folders;
  std::string local;
  std::string remote;
  const auto isRemote = [&](char letter) {
    letter = driveLetter(letter);
    if (local.find(letter) != std::string::npos) return false;
    if (remote.find(letter) != std::string::npos) return true;
    const bool answer = machine.remoteDrive(letter);
    (answer ? remote : local) += letter;
    return answer;
  };
  FolderMatcher tree(treeBin);
  std::string form;
  for (const bool onMachinePath : {true, false}) {
    const StoredPath& path = onMachinePath ? machinePath : userPath;
    for (const std::string_view entry : entriesOf(path.text)) {
      canonicalFolder(entry, form);
      if (form.empty()) continue;
      // The tree's own entry counts as it is written, whatever a "%" in it.
      if (tree.matchesCanonical(form)) {
        folders.push_back({form, onMachinePath, true});
        continue;
      }
      // A REG_SZ PATH is taken as it is written: "%" in it is text.
      const std::optional<std::string> expanded =
          path.expands ? expandReferences(entry, machine) : std::string(entry);
      if (!expanded) continue;
      std::string folder = canonicalFolder(*expanded);
      if (tree.matchesCanonical(folder)) {
        folders.push_back({std::move(folder), onMachinePath, true});
        continue;
      }
      if (!isDrivePath(folder) || isRemote(folder[0])) continue;
      folders.push_back({std::move(folder), onMachinePath, false});
    }
  }
  return folders;
}

std::vector<std::string> treeWarnings(std::string_view root, const std::vector<Change>& planned,
                                      Mode mode, Platform& platform, EnvironmentKey& environment,
                                      const std::vector<KeptRecord>& kept) {
  std::vector<std::string> warnings;
  MachineView& machine = platform.machine();
  const std::string treeBin = binDirectory(root);
  // A PATH left as it was (a failure says why) gains no tree to compare with.
  const Change* path = findChange(planned, "PATH");
  if (path != nullptr &&
      (path->action == Change::Action::Appended || path->action == Change::Action::Unchanged)) {
    // Only a drive root is looked into: a relative one is found elsewhere by
    // every program, and a network one could wait for the network.
    if (isDrivePath(root) &&
        warnOfShadowedPrograms(StoredPath(path->after, path->type == ValueType::ExpandString),
                               environment.scope(), treeBin, machine, warnings) &&
        path->first && !environment.scope()->machineWide) {
      warnings.push_back(messages::firstAfterMachinePath(root, treeBin));
    }
    warnOfEarlierTrees(root, treeBin, path->after, environment, kept, warnings);
  }
  warnOfOtherSpellings(planned, mode, warnings);
  if (environment.scope()->machineWide) {
    warnOfHidingUserValues(planned, machine, warnings);
  } else {
    warnOfHiddenMachineValues(planned, machine, warnings);
  }
  return warnings;
}

}  // namespace tandrivo
