// The walk over what a tree runs and what holds it, for tree_security.h:
// each file and folder read once, by itself; every junction and symbolic link
// met, from the drive's root down, judged where it lives, with the folder
// that holds it, and then followed, one at a time; and what it finds, in the
// order found. A bound on what is read keeps a tree's size from making a run
// wait.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/folder_judgement.h"
#include "frontend/messages.h"
#include "platform/folder_security.h"
#include "platform/platform.h"

namespace tandrivo {

// The folder that holds `path`; empty for a drive's own root or a share's.
[[nodiscard]] std::string parentOf(const std::string& path);

inline constexpr std::size_t kObjectsJudged = 20000;  // files and folders read, at most
inline constexpr std::size_t kLinksFollowed = 31;     // in the way to one object

struct Finding {
  enum class Kind {
    Judged,
    Unreadable,
    NoAccessLists,
    Remote,
    UnreadableLink,
    OtherReparsePoint,
    LinkChain,
    TooLarge,
  };
  Kind kind = Kind::Judged;
  messages::FolderRole role = messages::FolderRole::Programs;
  Judgement judgement;
  std::string object;  // the file, folder or link
  std::string below;   // for a folder above: the one below it
  std::string target;  // for a link: where it leads
  std::string reason;
  std::uint32_t tag = 0;
  bool belowMissing = false;
  bool file = false;  // a file that runs
  bool link = false;
  // Whether the machine scope refuses it; what builds read is warned of.
  bool refuses() const { return role != messages::FolderRole::BuildInput; }
};

class TreeWalk {
 public:
  // With `everyProgram`, each file that runs is judged, and every folder
  // below lib\gcc-lib; else the folders that hold them alone.
  TreeWalk(Platform& platform, bool everyProgram, std::size_t bound = kObjectsJudged);

  // Where `path` (a full path) really is, each link on the way judged and
  // followed; nothing when that cannot be told, and a finding says why.
  std::optional<std::string> resolve(const std::string& path, messages::FolderRole role);

  // A folder whose programs run (`role`): the folder, each file directly in
  // it, and for lib\gcc-lib every folder and file below (those with
  // `everyProgram` alone). When it is missing,
  // the nearest folder above that exists, by whether others could create it.
  // Its real path, or empty when it is missing or was not judged.
  std::string programs(const std::string& path, messages::FolderRole role);

  // A folder that builds read, warned of only; with `missingOnly`, only
  // whether others could create it when it is missing.
  void buildInput(const std::string& path, bool missingOnly);

  // Every folder above `path` (a real path) up to its drive's or share's
  // root, judged as a folder above the one below it.
  void chainAbove(const std::string& path, messages::FolderRole role = messages::FolderRole::Above);

  // The folders in `path` (a real path), by name.
  std::vector<std::string> foldersIn(const std::string& path);

  // `path` read once; `listedFile` for a file that a listing gave as no
  // folder and no reparse point.
  const FolderRead& read(const std::string& path, bool listedFile = false);

  std::vector<Finding> findings;

 private:
  std::optional<std::string> resolveCounting(const std::string& path, messages::FolderRole role,
                                             std::size_t& links, const std::string& asked);
  bool followLink(const std::string& link, const FolderRead& object, messages::FolderRole role,
                  std::string& into);
  void checkAbove(const std::string& path, const std::string& below, bool belowMissing,
                  messages::FolderRole role);
  void nearestAbove(const std::string& missing, messages::FolderRole role);
  void filesIn(const std::string& folder, messages::FolderRole role);
  const FolderListing& list(const std::string& path);
  bool readable(const std::string& path, const FolderRead& object, messages::FolderRole role);
  bool onNetwork(const std::string& path);
  void tooLarge();
  void add(Finding finding);
  void add(const std::string& path, messages::FolderRole role, const Judgement& judgement);

  Platform& platform_;
  FolderSecurity& folders_;
  std::string user_;
  bool everyProgram_;
  std::size_t bound_;
  bool stopped_ = false;
  std::map<std::string, FolderRead, NameLess> reads_;
  std::map<std::string, FolderListing, NameLess> listings_;
  std::set<std::string, NameLess> judgedAbove_;
  std::map<char, bool> remoteDrives_;
};

}  // namespace tandrivo
