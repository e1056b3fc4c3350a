/*
 * Judges the access lists of the folders and files that a tree's programs and builds use, and
 * gathers the problems in findings. For programs and buildInput, resolve walks the path from its
 * root and swaps each link for where it leads; the real folder then goes to the judge functions
 * or, when it is missing, to nearestAbove. Objects and listings come through read and list, which
 * keep their answers for the next caller. When the bound is reached, tooLarge adds a last finding
 * and sets stopped_, which ends the loops and makes add drop whatever follows.
 */
#include "frontend/tree_walk.h"

#include <utility>

#include "frontend/warnings.h"
#include "platform/folder_form.h"
#include "platform/letter_case.h"
#include "platform/machine.h"
#include "platform/text.h"

namespace tandrivo {

using messages::FolderRole;

// "C:\a\b" gives "C:\a" and "C:\a" gives "C:\", while "C:\" itself, three characters long, gives
// nothing. In "\\s\share" the separator after the server, at 3, is also the last one, so a share
// has no parent. The loops that climb end on that empty result.
std::string parentOf(const std::string& path) {
  const std::size_t last = path.rfind('\\');
  if (last == std::string::npos || path.size() <= 3) return {};
  if (path.rfind("\\\\", 0) == 0 && path.find('\\', 2) >= last) return {};
  // With its separator, so that a drive's own root stays one.
  return canonicalFolder(path.substr(0, last + 1));
}

namespace {

// The drive's root ("C:\") or the share ("\\s\share") that `path` starts
// from; empty when it starts from neither.
std::string startOf(const std::string& path) {
  if (isDrivePath(path)) return path.substr(0, 3);
  if (!isNetworkRoot(path)) return {};
  const std::size_t share = path.find('\\', 2);
  if (share == std::string::npos) return path;
  return path.substr(0, path.find('\\', share + 1));
}

}  // namespace

// user_ is asked of folders_, and members are set up in the order the class declares them, so
// folders_ has to stay declared before user_.
TreeWalk::TreeWalk(Platform& platform, bool everyProgram, std::size_t bound)
    : platform_(platform),
      folders_(platform.folders()),
      user_(folders_.currentUser()),
      everyProgram_(everyProgram),
      bound_(bound) {}

// The reference stays good while later reads add entries, as a std::map does not move its
// elements; followLink relies on this when it reads the target while still holding the link.
// listedFile matters only for the first read of a path, since a kept answer is returned as it is.
const FolderRead& TreeWalk::read(const std::string& path, bool listedFile) {
  static const FolderRead kNotRead;
  auto found = reads_.find(path);
  if (found != reads_.end()) return found->second;
  if (reads_.size() >= bound_) {
    tooLarge();
    return kNotRead;
  }
  return reads_
      .emplace(path, listedFile ? folders_.readListedFile(path) : folders_.readObject(path))
      .first->second;
}

std::optional<std::string> TreeWalk::resolve(const std::string& path, FolderRole role) {
  std::size_t links = 0;
  return resolveCounting(path, role, links, path);
}

// For "\\s\share\x" the start takes 9 characters, the separator at 9 gives an empty name that is
// skipped, and "x" is read next. A missing name is passed like a plain one, so that callers can
// judge the folder above it. If the walk stops midway, the part reached so far is returned, which
// is why programs and buildInput test stopped_ before using it.
std::optional<std::string> TreeWalk::resolveCounting(const std::string& path, FolderRole role,
                                                     std::size_t& links, const std::string& asked) {
  std::string current = startOf(path);
  if (current.empty()) return path;
  for (std::size_t at = current.size(); at < path.size() && !stopped_;) {
    const std::size_t end = std::min(path.find('\\', at), path.size());
    const std::string name = path.substr(at, end - at);
    at = end + 1;
    if (name.empty()) continue;
    const std::string next = inFolder(current, name);
    const FolderRead& object = read(next);
    // A failure on the way ends the walk with a finding. One on the last name is left to callers
    // such as programs, which get the same kept read and report it through readable.
    if (object.outcome == FolderRead::Outcome::Failed && next != path) {
      readable(next, object, role);
      return std::nullopt;
    }
    if (object.outcome != FolderRead::Outcome::Read || object.link == FolderRead::Link::None) {
      current = next;
      continue;
    }
    // The count runs on through the recursion, so links that lead back to each other end here: 31
    // are followed, and the 32nd gives LinkChain under the path first asked for.
    if (++links > kLinksFollowed) {
      Finding finding;
      finding.kind = Finding::Kind::LinkChain;
      finding.role = role;
      finding.object = asked;
      add(finding);
      return std::nullopt;
    }
    std::string target;
    if (!followLink(next, object, role, target)) return std::nullopt;
    // The target is walked from its own root, since folders on its way may be links too. The
    // folders above the real target are judged here; followLink has judged those above the link.
    const std::optional<std::string> real = resolveCounting(target, role, links, asked);
    if (!real) return std::nullopt;
    chainAbove(*real, role == FolderRole::BuildInput ? role : FolderRole::Above);
    current = *real;
  }
  return current;
}

// The link `link` judged where it lives, with the folders that hold it; its
// target, as a full path, into `into`. False when it is not followed.
bool TreeWalk::followLink(const std::string& link, const FolderRead& object, FolderRole role,
                          std::string& into) {
  Finding finding;
  finding.role = role == FolderRole::BuildInput ? role : FolderRole::Above;
  finding.object = link;
  finding.link = true;
  if (object.link == FolderRead::Link::Unreadable) {
    finding.kind = Finding::Kind::UnreadableLink;
    finding.reason = platform_.host().describeError(object.linkError);
    add(finding);
    return false;
  }
  if (object.link == FolderRead::Link::OtherKind) {
    finding.kind = Finding::Kind::OtherReparsePoint;
    finding.tag = object.tag;
    add(finding);
    return false;
  }
  // A relative target counts from the folder that holds the link: "..\b" in the link "C:\a\l"
  // leads to "C:\b".
  const std::string written =
      isAbsoluteRoot(object.target) ? object.target : inFolder(parentOf(link), object.target);
  into = canonicalFolder(platform_.machine().fullPath(written));
  // Asked before read(into), so that a target on the network is reported without being read.
  if (onNetwork(into)) {
    finding.kind = Finding::Kind::Remote;
    finding.object = into;
    add(finding);
    return false;
  }
  const FolderRead& led = read(into);
  const SecurityDescriptor* target =
      led.outcome == FolderRead::Outcome::Read ? &led.descriptor : nullptr;
  finding.judgement = judgeLink(object.descriptor, target, user_);
  finding.target = into;
  // A problem adds a finding but does not end the walk: the link is still followed, and what it
  // leads to is judged as well.
  if (finding.judgement.problem != Judgement::Problem::None) add(finding);
  chainAbove(link, finding.role);
  return true;
}

std::string TreeWalk::programs(const std::string& path, FolderRole role) {
  const std::optional<std::string> real = resolve(path, role);
  if (!real || stopped_) return {};
  const FolderRead& folder = read(*real);
  if (folder.outcome == FolderRead::Outcome::NotFound) {
    nearestAbove(*real, FolderRole::Above);
    return {};
  }
  if (!readable(*real, folder, role)) return {};
  add(*real, role,
      role == FolderRole::GccPrograms ? judgeProgramTree(folder.descriptor, user_)
                                      : judgeContents(folder.descriptor, user_));
  if (!everyProgram_) return *real;
  filesIn(*real, role);
  if (role == FolderRole::GccPrograms) {
    // Each folder below goes through programs again, so it is resolved and judged in the same way
    // as the first.
    for (const std::string& name : foldersIn(*real)) programs(inFolder(*real, name), role);
  }
  return *real;
}

void TreeWalk::buildInput(const std::string& path, bool missingOnly) {
  const std::optional<std::string> real = resolve(path, FolderRole::BuildInput);
  if (!real || stopped_) return;
  const FolderRead& folder = read(*real);
  if (folder.outcome == FolderRead::Outcome::NotFound) {
    nearestAbove(*real, FolderRole::BuildInput);
    return;
  }
  // With missingOnly a folder that exists is left alone, even one that cannot be read; links met
  // by resolve have still been judged.
  if (missingOnly || !readable(*real, folder, FolderRole::BuildInput)) return;
  add(*real, FolderRole::BuildInput, judgeContents(folder.descriptor, user_));
}

void TreeWalk::chainAbove(const std::string& path, FolderRole role) {
  std::string below = path;
  for (std::string above = parentOf(below); !above.empty() && !stopped_; above = parentOf(above)) {
    checkAbove(above, below, false, role);
    below = above;
  }
}

std::vector<std::string> TreeWalk::foldersIn(const std::string& path) {
  if (stopped_) return {};
  const FolderListing& listing = list(path);
  // Stops before the folders are read when they cannot all fit: with a bound of 20000 and 19990
  // objects read, 11 folders are one too many.
  if (listing.folders.size() + reads_.size() > bound_) tooLarge();
  return listing.folders;
}

// Asked once a folder, with room for one name more than the bound leaves.
const FolderListing& TreeWalk::list(const std::string& path) {
  auto found = listings_.find(path);
  if (found == listings_.end()) {
    // read adds nothing once reads_ holds bound_ entries, so the subtraction cannot wrap, and at
    // least one name is asked for.
    found = listings_.emplace(path, folders_.listFolder(path, bound_ - reads_.size() + 1)).first;
  }
  if (found->second.truncated) tooLarge();
  return found->second;
}

void TreeWalk::checkAbove(const std::string& path, const std::string& below, bool belowMissing,
                          FolderRole role) {
  // The verdict depends on both folders, so one folder is judged again for each different one
  // below it. "|" cannot occur in a Windows file name, which keeps two pairs from sharing a key.
  if (!judgedAbove_.insert(path + "|" + below).second) return;
  const FolderRead& folder = read(path);
  if (folder.outcome == FolderRead::Outcome::NotFound || !readable(path, folder, role)) return;
  const FolderRead* under = belowMissing ? nullptr : &read(below);
  const SecurityDescriptor* belowDescriptor =
      under != nullptr && under->outcome == FolderRead::Outcome::Read ? &under->descriptor
                                                                      : nullptr;
  Finding finding;
  finding.role = role;
  finding.judgement = judgeAbove(folder.descriptor, belowDescriptor, belowMissing, user_);
  finding.object = path;
  finding.below = below;
  finding.belowMissing = belowMissing;
  if (finding.judgement.problem != Judgement::Problem::None) add(finding);
}

// A missing folder, judged by the nearest one above it that exists.
void TreeWalk::nearestAbove(const std::string& missing, FolderRole role) {
  std::string above = parentOf(missing);
  // If only "C:\a" exists, a missing "C:\a\b\c" is judged by "C:\a", with the full missing path as
  // the one below. A read that failed ends the climb too, and checkAbove reports it.
  while (!above.empty() && !stopped_ && read(above).outcome == FolderRead::Outcome::NotFound) {
    above = parentOf(above);
  }
  if (!above.empty()) checkAbove(above, missing, true, role);
}

void TreeWalk::filesIn(const std::string& folder, FolderRole role) {
  if (stopped_) return;
  const FolderListing& listing = list(folder);
  if (listing.outcome == FolderListing::Outcome::Failed) {
    // Puts the listing's error into a FolderRead, so that readable words it like a failed read.
    FolderRead failed;
    failed.outcome = FolderRead::Outcome::Failed;
    failed.error = listing.error;
    readable(folder, failed, role);
    return;
  }
  for (std::size_t i = 0; i < listing.files.size(); ++i) {
    if (stopped_) return;
    // `folder` is a real path: a file listed there as no reparse point is
    // where it is named, and read without asking what it is again.
    const bool plain = i < listing.reparsePoints.size() && !listing.reparsePoints[i];
    const std::string path = inFolder(folder, listing.files[i]);
    const std::optional<std::string> real = plain ? path : resolve(path, role);
    if (!real) continue;
    const FolderRead& file = read(*real, plain);
    if (file.outcome == FolderRead::Outcome::NotFound || !readable(*real, file, role)) continue;
    Finding finding;
    finding.role = role;
    finding.judgement = judgeProgram(file.descriptor, user_);
    finding.object = *real;
    finding.file = true;
    if (finding.judgement.problem != Judgement::Problem::None) add(finding);
  }
}

// True only for an object whose descriptor can be judged; otherwise it adds the finding that says
// why. It has no finding for a missing object, so callers deal with NotFound first.
bool TreeWalk::readable(const std::string& path, const FolderRead& object, FolderRole role) {
  if (object.outcome == FolderRead::Outcome::Failed) {
    Finding finding;
    finding.kind = Finding::Kind::Unreadable;
    finding.role = role;
    finding.object = path;
    finding.reason = platform_.host().describeError(object.error);
    add(finding);
    return false;
  }
  if (!object.persistentAcls) {
    Finding finding;
    finding.kind = Finding::Kind::NoAccessLists;
    finding.role = role;
    finding.object = path;
    add(finding);
    return false;
  }
  return object.outcome == FolderRead::Outcome::Read;
}

bool TreeWalk::onNetwork(const std::string& path) {
  if (isNetworkRoot(path)) return true;
  if (!isDrivePath(path)) return false;
  const char letter = driveLetter(path[0]);
  const auto known = remoteDrives_.find(letter);
  if (known != remoteDrives_.end()) return known->second;
  // Keeps the answer, so the machine is asked once for each drive letter.
  return remoteDrives_[letter] = platform_.machine().remoteDrive(letter);
}

void TreeWalk::tooLarge() {
  if (stopped_) return;
  Finding finding;
  finding.kind = Finding::Kind::TooLarge;
  // Added before stopped_ is set, since add drops everything after that.
  add(finding);
  stopped_ = true;
}

void TreeWalk::add(Finding finding) {
  if (!stopped_) findings.push_back(std::move(finding));
}

void TreeWalk::add(const std::string& path, FolderRole role, const Judgement& judgement) {
  if (judgement.problem == Judgement::Problem::None) return;
  Finding finding;
  finding.role = role;
  finding.judgement = judgement;
  finding.object = path;
  add(finding);
}

}  // namespace tandrivo
