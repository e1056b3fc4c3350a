#include "frontend/tree_security.h"

#include <algorithm>
#include <map>
#include <set>

#include "frontend/folder_judgement.h"
#include "frontend/messages.h"
#include "frontend/warnings.h"
#include "platform/folder_security.h"
#include "platform/machine.h"
#include "platform/text.h"

namespace tandrivo {
namespace {

using messages::FolderRole;

// One spelling of a path: backslashes, none doubled (but a network path's
// two), none at the end (but a drive's own root's).
std::string normalized(std::string_view path) {
  std::string text;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const char c = path[i] == '/' ? '\\' : path[i];
    if (c == '\\' && !text.empty() && text.back() == '\\' && i > 1) continue;
    text += c;
  }
  while (text.size() > 3 && text.back() == '\\') text.pop_back();
  if (isDriveName(text)) text += '\\';
  return text;
}

// The folder that holds `path`; empty for a drive's own root or a share's.
std::string parentOf(const std::string& path) {
  const std::size_t last = path.rfind('\\');
  if (last == std::string::npos || path.size() <= 3) return {};
  if (path.rfind("\\\\", 0) == 0 && path.find('\\', 2) >= last) return {};
  if (last == 2 && path[1] == ':') return path.substr(0, 3);
  return path.substr(0, last);
}

bool isUnder(const std::string& path, const std::string& folder) {
  return sameName(path, folder) ||
         (path.size() > folder.size() && sameName(path.substr(0, folder.size()), folder) &&
          (folder.back() == '\\' || path[folder.size()] == '\\'));
}

struct Finding {
  enum class Kind { Judged, Unreadable, NoAccessLists, Remote };
  Kind kind = Kind::Judged;
  FolderRole role = FolderRole::Programs;
  Judgement judgement;
  std::string folder;
  std::string below;  // for a folder above: the one below it
  std::string reason;
  bool belowMissing = false;
  // Whether the machine scope refuses it; what builds read is warned of.
  bool refuses() const { return role != FolderRole::BuildInput; }
};

class Walk {
 public:
  Walk(std::string root, Platform& platform)
      : root_(std::move(root)),
        platform_(platform),
        folders_(platform.folders()),
        user_(folders_.currentUser()) {}

  const FolderRead& read(const std::string& path) {
    auto found = reads_.find(path);
    if (found == reads_.end()) found = reads_.emplace(path, folders_.readFolder(path)).first;
    return found->second;
  }

  // A folder whose contents are used as they are, or its nearest existing
  // folder above when it does not exist.
  void contents(const std::string& path, FolderRole role) {
    const FolderRead& folder = read(path);
    if (folder.outcome == FolderRead::Outcome::NotFound) {
      if (role == FolderRole::BuildInput) return;
      std::string above = parentOf(path);
      while (!above.empty() && read(above).outcome == FolderRead::Outcome::NotFound) {
        above = parentOf(above);
      }
      if (!above.empty()) judgeAbove(above, path, true);
      return;
    }
    if (!readable(path, folder, role)) return;
    if (const std::string real = elsewhere(path, folder); !real.empty()) {
      contents(real, role);
      chainAbove(real);
      return;
    }
    add(path, role, judgeContents(folder.descriptor, user_));
  }

  // A folder above `below`.
  void judgeAbove(const std::string& path, const std::string& below, bool belowMissing) {
    const FolderRead& folder = read(path);
    if (folder.outcome == FolderRead::Outcome::NotFound) return;
    if (!readable(path, folder, FolderRole::Above)) return;
    if (const std::string real = elsewhere(path, folder); !real.empty()) {
      judgeAbove(real, below, belowMissing);
      chainAbove(real);
      return;
    }
    const FolderRead* under = belowMissing ? nullptr : &read(below);
    const SecurityDescriptor* belowDescriptor =
        under != nullptr && under->outcome == FolderRead::Outcome::Read ? &under->descriptor
                                                                        : nullptr;
    add(path, FolderRole::Above,
        tandrivo::judgeAbove(folder.descriptor, belowDescriptor, belowMissing, user_), below,
        belowMissing);
  }

  // Every folder above `path` up to the drive's root.
  void chainAbove(std::string path) {
    for (std::string above = parentOf(path); !above.empty(); above = parentOf(above)) {
      judgeAbove(above, path, false);
      path = above;
    }
  }

  std::vector<Finding> findings;

 private:
  bool readable(const std::string& path, const FolderRead& folder, FolderRole role) {
    if (folder.outcome == FolderRead::Outcome::Failed) {
      Finding finding;
      finding.kind = Finding::Kind::Unreadable;
      finding.role = role;
      finding.folder = path;
      finding.reason = platform_.host().describeError(folder.error);
      findings.push_back(finding);
      return false;
    }
    if (folder.remote || !folder.persistentAcls) {
      Finding finding;
      finding.kind = folder.remote ? Finding::Kind::Remote : Finding::Kind::NoAccessLists;
      finding.role = role;
      finding.folder = folder.realPath.empty() ? path : folder.realPath;
      findings.push_back(finding);
      return false;
    }
    return true;
  }

  // Where a junction or link at `path` leads, the first time it is met;
  // empty when it is the folder itself. What the link's own descriptor says
  // is the real folder's, so that is the one judged, by its own name, with
  // the folders above it.
  std::string elsewhere(const std::string& path, const FolderRead& folder) {
    if (folder.realPath.empty()) return {};
    std::string real = normalized(folder.realPath);
    if (sameName(real, path) || !followed_.insert(real).second) return {};
    return real;
  }

  void add(const std::string& path, FolderRole role, const Judgement& judgement,
           const std::string& below = {}, bool belowMissing = false) {
    if (judgement.problem == Judgement::Problem::None) return;
    Finding finding;
    finding.role = role;
    finding.judgement = judgement;
    finding.folder = path;
    finding.below = below;
    finding.belowMissing = belowMissing;
    findings.push_back(finding);
  }

  std::string root_;
  Platform& platform_;
  FolderSecurity& folders_;
  std::string user_;
  std::map<std::string, FolderRead, NameLess> reads_;
  std::set<std::string, NameLess> followed_;
};

std::string messageOf(const Finding& finding, const std::string& root, Scope scope,
                      FolderSecurity& folders) {
  const bool machine = scope->refusesUntrustedTree && finding.refuses();
  switch (finding.kind) {
    case Finding::Kind::Unreadable:
      return messages::machineUnreadable(finding.folder, finding.reason);
    case Finding::Kind::NoAccessLists:
      return messages::noAccessLists(root, machine);
    case Finding::Kind::Remote:
      return messages::machineNetworkRoot(root, finding.folder);
    case Finding::Kind::Judged:
      break;
  }
  const std::string principal = folders.accountName(finding.judgement.sid);
  switch (finding.judgement.problem) {
    case Judgement::Problem::Owner:
      if (!machine) return messages::ownerWarning(finding.folder, principal);
      return messages::machineOwner(
          finding.folder, principal, root,
          finding.role != FolderRole::Above || isUnder(finding.folder, root));
    case Judgement::Problem::Writable:
      if (!machine) return messages::userWritable(finding.folder, principal, finding.role);
      return messages::machineWritable(finding.folder, principal, finding.role, root);
    case Judgement::Problem::Replaceable:
    case Judgement::Problem::Creatable:
      if (!machine) {
        return messages::userReplaceable(finding.folder, principal, finding.below,
                                         finding.belowMissing);
      }
      return messages::machineReplaceable(finding.folder, principal, finding.below,
                                          finding.belowMissing, root);
    case Judgement::Problem::None:
      break;
  }
  return {};
}

bool onRemoteDrive(std::string_view root, Platform& platform) {
  return isNetworkRoot(root) || (root.size() > 2 && isLetter(root[0]) && root[1] == ':' &&
                                 platform.machine().isRemoteDrive(static_cast<char>(
                                     root[0] >= 'a' ? root[0] - 'a' + 'A' : root[0])));
}

}  // namespace

TreeCheck checkTree(std::string_view typedRoot, Scope scope, Platform& platform) {
  TreeCheck check;
  const bool machine = scope->refusesUntrustedTree;
  if (!isAbsoluteRoot(typedRoot)) {
    if (machine) check.refusal = messages::machineRelativeRoot(typedRoot);
    return check;
  }
  if (isNetworkRoot(typedRoot) || (machine && onRemoteDrive(typedRoot, platform))) {
    if (machine) check.refusal = messages::machineNetworkRoot(typedRoot, {});
    return check;
  }
  if (!platform.host().directoryExists(typedRoot)) {
    if (machine) check.refusal = messages::machineMissingRoot(typedRoot);
    return check;
  }
  const std::string root = normalized(typedRoot);
  Walk walk(root, platform);
  // A tree on a network drive is not looked into for the user's scope: that
  // could wait for the network's timeout at every folder.
  if (!machine && walk.read(root).remote) return check;
  const std::string bin = inFolder(root, "bin");
  const std::string lib = inFolder(root, "lib");
  const std::string gccLib = inFolder(lib, "gcc-lib");
  walk.contents(bin, FolderRole::Programs);
  walk.contents(gccLib, FolderRole::GccPrograms);
  if (walk.read(lib).outcome == FolderRead::Outcome::Read &&
      walk.read(gccLib).outcome != FolderRead::Outcome::NotFound) {
    walk.judgeAbove(lib, gccLib, false);
  }
  for (const std::string& below : {bin, lib}) {
    if (walk.read(below).outcome != FolderRead::Outcome::NotFound) {
      walk.judgeAbove(root, below, false);
    }
  }
  walk.chainAbove(root);
  for (const char* name : {"include", "lib", "share"}) {
    walk.contents(inFolder(root, name), FolderRole::BuildInput);
  }

  std::set<std::string, NameLess> told;
  for (const Finding& finding : walk.findings) {
    if (machine && finding.refuses()) {
      check.refusal = messageOf(finding, root, scope, platform.folders());
      check.warnings.clear();
      return check;
    }
    // Something others cannot read is not warned of; one line a folder.
    if (finding.kind == Finding::Kind::Unreadable || finding.kind == Finding::Kind::Remote) {
      continue;
    }
    if (!told.insert(finding.folder).second) continue;
    std::string warning = messageOf(finding, root, scope, platform.folders());
    // A volume without access lists is told of once, not for each folder.
    if (std::find(check.warnings.begin(), check.warnings.end(), warning) == check.warnings.end()) {
      check.warnings.push_back(std::move(warning));
    }
  }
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
