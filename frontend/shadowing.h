// Warnings that the tree's programs may not be the ones that run: Windows
// gives a new process the machine's PATH first and the user's after it, so a
// gcc.exe in a folder that comes before the tree's bin runs instead of the
// tree's. Each warning is a whole line for standard error; none stops a run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "envwriter/change.h"
#include "envwriter/record_store.h"
#include "platform/folder_form.h"
#include "platform/machine.h"
#include "platform/platform.h"

namespace tandrivo {

// `text` with each %NAME% replaced by that variable's value, as Windows
// expands a PATH entry; nothing when it names a variable that is not set. A
// "%" that no other closes is text.
[[nodiscard]] std::optional<std::string> expandReferences(std::string_view text,
                                                          MachineView& machine);

// A PATH as stored: its text, and whether Windows expands the %NAME%
// references in it (REG_EXPAND_SZ) or takes them as text (REG_SZ).
struct StoredPath {
  StoredPath(std::string_view stored, bool expandable = true) : text(stored), expands(expandable) {}
  std::string_view text;
  bool expands;
};

// One folder that a new process searches for a program, in the order searched.
struct SearchFolder {
  std::string folder;  // the entry in its canonical form, its references expanded
  bool onMachinePath = false;
  bool tree = false;  // names the tree's own bin, however spelled
  bool operator==(const SearchFolder& other) const {
    return folder == other.folder && onMachinePath == other.onMachinePath && tree == other.tree;
  }
};

// The entries of the machine's PATH, then of the user's, each expanded when
// its PATH expands. Left out, since looking into them says nothing sure or
// can wait for the network: empty entries, network ones (\\server\... or a
// drive Windows reports as remote), relative ones, and ones that cannot be
// expanded.
[[nodiscard]] std::vector<SearchFolder> searchOrder(StoredPath machinePath, StoredPath userPath,
                                                    std::string_view treeBin, MachineView& machine);

// Every warning about what runs once `planned` (a run's plan for `root`) is
// done: programs of the tree's bin that a folder before it also holds, a bin
// of another recorded root that comes before this one's on the scope's PATH,
// the tree's folder already on a list in another spelling, and machine values
// that the user's hide (with --machine: user values that hide the machine's).
// Needs the lock held; `environment` is the scope's key, open. `mode` says
// whether the plan is written or only shown; `kept` holds the scope's records
// as they stand, oldest first, as readKeptRecords gives them.
[[nodiscard]] std::vector<std::string> treeWarnings(std::string_view root,
                                                    const std::vector<Change>& planned, Mode mode,
                                                    Platform& platform, EnvironmentKey& environment,
                                                    const std::vector<KeptRecord>& kept);

}  // namespace tandrivo
