#include "frontend/tree_security.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "frontend/folder_judgement.h"
#include "frontend/messages.h"
#include "frontend/tree_walk.h"
#include "frontend/warnings.h"
#include "platform/folder_form.h"
#include "platform/folder_security.h"
#include "platform/letter_case.h"
#include "platform/machine.h"
#include "platform/text.h"

namespace tandrivo {
namespace {

using messages::FolderRole;

std::string messageOf(const Finding& finding, const std::string& root, Scope scope,
                      FolderSecurity& folders) {
  const bool machine = scope->refusesUntrustedTree && finding.refuses();
  switch (finding.kind) {
    case Finding::Kind::Unreadable:
      return messages::machineUnreadable(finding.object, finding.reason);
    case Finding::Kind::NoAccessLists:
      return messages::noAccessLists(root, machine);
    case Finding::Kind::Remote:
      return messages::machineNetworkRoot(root, finding.object);
    case Finding::Kind::UnreadableLink:
      return messages::machineUnreadableLink(finding.object, finding.reason);
    case Finding::Kind::OtherReparsePoint:
      return messages::machineOtherReparsePoint(finding.object, finding.tag);
    case Finding::Kind::LinkChain:
      return messages::machineLinkChain(finding.object, kLinksFollowed);
    case Finding::Kind::TooLarge:
      return messages::treeTooLarge(root, kObjectsJudged, machine);
    case Finding::Kind::Judged:
      break;
  }
  const std::string principal = folders.accountName(finding.judgement.sid);
  const std::string& object = finding.object;
  switch (finding.judgement.problem) {
    case Judgement::Problem::Owner:
      if (!machine) return messages::ownerWarning(object, principal);
      return messages::machineOwner(object, principal, root,
                                    finding.role != FolderRole::Above || isAtOrUnder(object, root));
    case Judgement::Problem::Writable:
      if (finding.file) {
        if (!machine) return messages::userWritableProgram(object, principal);
        return messages::machineWritableProgram(object, principal, finding.role, root);
      }
      if (!machine) return messages::userWritable(object, principal, finding.role);
      return messages::machineWritable(object, principal, finding.role, root);
    case Judgement::Problem::Replaceable:
    case Judgement::Problem::Creatable:
      if (finding.link) {
        if (!machine) return messages::userChangeableLink(object, finding.target, principal);
        return messages::machineChangeableLink(object, finding.target, principal, root);
      }
      if (finding.role == FolderRole::BuildInput && finding.belowMissing) {
        return messages::buildInputCreatable(object, principal, finding.below);
      }
      if (!machine) {
        return messages::userReplaceable(object, principal, finding.below, finding.belowMissing);
      }
      return messages::machineReplaceable(object, principal, finding.below, finding.belowMissing,
                                          root);
    case Judgement::Problem::None:
      break;
  }
  return {};
}

// What the machine scope refuses of the root's drive: a network drive, a
// subst letter, a removable drive.
std::optional<std::string> driveRefusal(std::string_view root, Platform& platform) {
  if (isNetworkRoot(root)) return messages::machineNetworkRoot(root, {});
  const Drive drive = platform.machine().drive(driveLetter(root[0]));
  if (drive.remote) return messages::machineNetworkRoot(root, {});
  if (!drive.substituteFor.empty()) {
    const std::string real =
        platform.machine().fullPath(inFolder(drive.substituteFor, root.substr(3)));
    return messages::machineSubstDrive(root, canonicalFolder(real));
  }
  if (drive.removable) return messages::machineRemovableDrive(root);
  return std::nullopt;
}

// Whether the tree is looked into; for the machine, what refuses it before
// it is, in `check`.
bool looksInto(std::string_view typedRoot, bool machine, Platform& platform, TreeCheck& check) {
  if (!isAbsoluteRoot(typedRoot)) {
    if (machine) check.refusal = messages::machineRelativeRoot(typedRoot);
    return false;
  }
  if (machine) {
    if (const std::optional<std::string> name = nameDroppedAtEnd(typedRoot)) {
      check.refusal = messages::machineNameDroppedAtEnd(typedRoot, *name);
      return false;
    }
    if ((check.refusal = driveRefusal(typedRoot, platform))) return false;
  }
  // A tree on the network is not looked into for the user's scope: that
  // could wait for the network's timeout at every folder.
  if (isNetworkRoot(typedRoot)) return false;
  if (!machine && platform.machine().remoteDrive(driveLetter(typedRoot[0]))) return false;
  if (!platform.host().directoryExists(typedRoot)) {
    if (machine) check.refusal = messages::machineMissingRoot(typedRoot);
    return false;
  }
  return true;
}

// Walks what the tree at `root` runs and the folders that hold it.
void walkTree(TreeWalk& walk, const std::string& root, bool machine) {
  const std::string lib = inFolder(root, "lib");
  const std::string gccLib = inFolder(lib, "gcc-lib");
  const std::string bin = walk.programs(inFolder(root, "bin"), FolderRole::Programs);
  const std::string gcc = walk.programs(gccLib, FolderRole::GccPrograms);
  std::vector<std::string> judged = {bin, gcc};
  // gcc looks for as and ld in ROOT\<target>\bin first, for each target it
  // has passes for. Judged for the machine alone, as each program is: a
  // user's run reads no more than the folders that hold them.
  for (const std::string& target :
       gcc.empty() || !machine ? std::vector<std::string>{} : walk.foldersIn(gcc)) {
    const std::string tools = inFolder(inFolder(root, target), "bin");
    judged.push_back(walk.programs(tools, FolderRole::ToolPrograms));
  }
  judged.push_back(walk.resolve(root, FolderRole::Above).value_or(std::string()));
  for (const std::string& real : judged) {
    if (!real.empty()) walk.chainAbove(real);
  }
  for (const char* name : {"include", "lib", "share"}) walk.buildInput(inFolder(root, name), false);
  walk.buildInput(inFolder(root, "tmp"), true);
}

// What the walk found, as the scope tells it: for the machine the first
// finding that refuses the tree, else one warning a folder.
void tellFindings(const TreeWalk& walk, const std::string& root, Scope scope, bool machine,
                  Platform& platform, TreeCheck& check) {
  std::set<std::string, NameLess> told;
  for (const Finding& finding : walk.findings) {
    if (machine && finding.refuses()) {
      check.refusal = messageOf(finding, root, scope, platform.folders());
      check.warnings.clear();
      return;
    }
    // Something others cannot read, or that is not followed, is not warned
    // of; one line a folder.
    if (finding.kind != Finding::Kind::Judged && finding.kind != Finding::Kind::NoAccessLists &&
        finding.kind != Finding::Kind::TooLarge) {
      continue;
    }
    if (!told.insert(finding.object).second) continue;
    std::string warning = messageOf(finding, root, scope, platform.folders());
    // A volume without access lists is told of once, not for each folder.
    if (std::find(check.warnings.begin(), check.warnings.end(), warning) == check.warnings.end()) {
      check.warnings.push_back(std::move(warning));
    }
  }
}

}  // namespace

TreeCheck checkTree(std::string_view typedRoot, Scope scope, Platform& platform) {
  TreeCheck check;
  const bool machine = scope->refusesUntrustedTree;
  if (!looksInto(typedRoot, machine, platform, check)) return check;
  // What is judged is what Windows opens for each value written: the root's
  // names are all but ever the last kept as they are, and bin, lib and the
  // others end in no blank or dot, so the root's full form holds them all.
  const std::string root = canonicalFolder(platform.machine().fullPath(typedRoot));
  TreeWalk walk(platform, machine);
  walkTree(walk, root, machine);
  tellFindings(walk, root, scope, machine, platform, check);
  return check;
}

bool admitTree(std::string_view root, Scope scope, Platform& platform, Console& console,
               RootUse use) {
  const TreeCheck check = checkTree(root, scope, platform);
  if (check.refusal) {
    console.err(*check.refusal);
    return false;
  }
  for (const std::string& warning : rootWarnings(root, platform, use)) console.err(warning);
  for (const std::string& warning : check.warnings) console.err(warning);
  return true;
}

}  // namespace tandrivo
