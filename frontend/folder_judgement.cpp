/*
 * Judges an owner and an access list, and names a principal that could change what runs from
 * there. Each judge tests the owner first, then looks for allow entries, mostly through grantee,
 * that give certain rights to someone isTrusted rejects. The judges differ in the rights they ask
 * for and in whether they take entries that apply to the object itself or those its children
 * inherit. Nothing is read from the system or kept between calls.
 */
#include "frontend/folder_judgement.h"

#include <cstdint>
#include <optional>

namespace tandrivo {
namespace {

constexpr std::uint32_t kObjectInherit = 0x01;     // OBJECT_INHERIT_ACE
constexpr std::uint32_t kContainerInherit = 0x02;  // CONTAINER_INHERIT_ACE
constexpr std::uint32_t kInheritOnly = 0x08;       // INHERIT_ONLY_ACE

// One bit means different things by the kind of object: 0x2 adds a file to a folder, writes a
// file's data or sets a key's value. The sets below must therefore be used only on descriptors of
// their own kind.
constexpr std::uint32_t kAddFile = 0x2;              // FILE_ADD_FILE, FILE_WRITE_DATA on a file
constexpr std::uint32_t kAddSubfolder = 0x4;         // FILE_ADD_SUBDIRECTORY, FILE_APPEND_DATA
constexpr std::uint32_t kDeleteChild = 0x40;         // FILE_DELETE_CHILD
constexpr std::uint32_t kKeySetValue = 0x2;          // KEY_SET_VALUE
constexpr std::uint32_t kKeyCreateSubKey = 0x4;      // KEY_CREATE_SUB_KEY
constexpr std::uint32_t kKeyCreateLink = 0x20;       // KEY_CREATE_LINK
constexpr std::uint32_t kDelete = 0x10000;           // DELETE
constexpr std::uint32_t kWriteDac = 0x40000;         // WRITE_DAC
constexpr std::uint32_t kWriteOwner = 0x80000;       // WRITE_OWNER
constexpr std::uint32_t kGenericAll = 0x10000000;    // GENERIC_ALL
constexpr std::uint32_t kGenericWrite = 0x40000000;  // GENERIC_WRITE

// Whoever may rewrite the access list or take ownership can grant themselves the rest, so these
// rights count as change on every kind of object.
constexpr std::uint32_t kChangesAccess = kWriteDac | kWriteOwner | kGenericAll;
// DELETE on the folder itself is left out: judgeAbove weighs it, because removing a folder matters
// only with the right to make a new one in its place. A mask of 0x10000 alone thus counts in
// kChangesFile but not here.
constexpr std::uint32_t kChangesFolder =
    kAddFile | kAddSubfolder | kDeleteChild | kChangesAccess | kGenericWrite;
constexpr std::uint32_t kChangesFile =
    kAddFile | kAddSubfolder | kDelete | kChangesAccess | kGenericWrite;

constexpr std::string_view kEveryone = "S-1-1-0";

bool isCreator(std::string_view sid) {
  return sid == "S-1-3-0" || sid == "S-1-3-1";  // CREATOR OWNER, CREATOR GROUP
}

// Groups that hold every user: a right granted to one of them is granted to
// whoever holds another.
bool holdsEveryone(std::string_view sid) {
  return sid == kEveryone || sid == "S-1-5-11" || sid == "S-1-5-32-545" || sid == "S-1-5-4";
}

// Says whether two entries could serve the same person. S-1-5-32-545 matches any sid, while two
// different sids that are not such groups do not match, as membership is not looked up.
bool mayBeOne(std::string_view a, std::string_view b) {
  return a == b || holdsEveryone(a) || holdsEveryone(b);
}

// An inherit-only entry acts on children alone: flags 0x0B (0x01, 0x02 and 0x08) reach files and
// subfolders below but not this object.
bool appliesHere(const AccessEntry& entry) {
  return (entry.flags & kInheritOnly) == 0;
}

// The untrusted principals that allow entries picked by `which` grant any
// of `rights`; deny entries are not subtracted, so this may say too much,
// never too little.
template <typename Which>
std::string grantee(const SecurityDescriptor& folder, std::uint32_t rights, Which which,
                    std::string_view currentUser, std::string_view like = {}) {
  // A null access list grants everything to everyone, so there are no entries to go through, and
  // neither `which` nor `like` is consulted.
  if (folder.nullDacl) return std::string(kEveryone);
  for (const AccessEntry& entry : folder.entries) {
    if (entry.type != AccessEntry::Type::Allow || (entry.mask & rights) == 0) continue;
    // The creator sids are placeholders that Windows replaces with the actual creator when a child
    // inherits the entry, so they name no one to report.
    if (!which(entry) || isCreator(entry.sid) || isTrusted(entry.sid, currentUser)) continue;
    if (!like.empty() && !mayBeOne(entry.sid, like)) continue;
    return entry.sid;
  }
  return {};
}

// An empty owner is no problem here, unlike in judgeMachineKey, which requires a trusted one.
std::optional<Judgement> ownerProblem(const SecurityDescriptor& folder,
                                      std::string_view currentUser) {
  if (folder.owner.empty() || isTrusted(folder.owner, currentUser)) return std::nullopt;
  return Judgement{Judgement::Problem::Owner, folder.owner};
}

constexpr std::uint32_t kChangesKey =
    kKeySetValue | kKeyCreateSubKey | kKeyCreateLink | kDelete | kChangesAccess | kGenericWrite;

}  // namespace

bool isTrusted(std::string_view sid, std::string_view currentUser) {
  // The test for an empty currentUser keeps an empty sid from matching it and being trusted.
  return sid == "S-1-5-18" || sid == "S-1-5-32-544" ||
         sid == "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464" ||
         (!currentUser.empty() && sid == currentUser);
}

Judgement judgeContents(const SecurityDescriptor& folder, std::string_view currentUser) {
  if (const auto owner = ownerProblem(folder, currentUser)) return *owner;
  std::string sid = grantee(folder, kChangesFolder, appliesHere, currentUser);
  // The second pass finds what files would inherit, inherit-only entries included. An entry with
  // flags 0x01 and mask 0x10000 passes the first, as kChangesFolder has no DELETE, and is caught
  // here.
  if (sid.empty()) {
    sid = grantee(
        folder, kChangesFile,
        [](const AccessEntry& entry) { return (entry.flags & kObjectInherit) != 0; }, currentUser);
  }
  if (sid.empty()) return {};
  return {Judgement::Problem::Writable, sid};
}

Judgement judgeAbove(const SecurityDescriptor& folder, const SecurityDescriptor* below,
                     bool belowMissing, std::string_view currentUser) {
  if (const auto owner = ownerProblem(folder, currentUser)) return *owner;
  // This also settles a null access list, which grantee reports as Everyone, so the loop below can
  // rely on the entries alone.
  if (std::string sid = grantee(folder, kChangesAccess, appliesHere, currentUser); !sid.empty()) {
    return {Judgement::Problem::Replaceable, sid};
  }
  const std::uint32_t addsSubfolder = kAddSubfolder | kGenericWrite | kGenericAll;
  // Adding a subfolder is harmless by itself when the one below exists; the same principal must
  // also be able to remove that one. Each adder is tried in turn: if S-1-5-32-545 has 0x4 and
  // S-1-5-11 has 0x40, mayBeOne joins them and the result is Replaceable, with the adder's sid.
  for (const AccessEntry& entry : folder.entries) {
    if (entry.type != AccessEntry::Type::Allow || (entry.mask & addsSubfolder) == 0) continue;
    if (!appliesHere(entry) || isCreator(entry.sid) || isTrusted(entry.sid, currentUser)) continue;
    if (belowMissing) return {Judgement::Problem::Creatable, entry.sid};
    const std::string& adder = entry.sid;
    const bool deletesChild =
        !grantee(folder, kDeleteChild | kGenericAll, appliesHere, currentUser, adder).empty();
    // What a folder below inherits from here, unless its list is protected.
    const bool inheritsDelete =
        (below == nullptr || !below->protectedDacl) &&
        !grantee(
             folder, kDelete | kGenericAll,
             [](const AccessEntry& e) { return (e.flags & kContainerInherit) != 0; }, currentUser,
             adder)
             .empty();
    // With `below` null, its own entries cannot be asked, and what it would inherit from here
    // counts as granted.
    const bool deletesBelow =
        inheritsDelete ||
        (below != nullptr &&
         !grantee(*below, kDelete | kGenericAll, appliesHere, currentUser, adder).empty());
    if (deletesChild || deletesBelow) return {Judgement::Problem::Replaceable, adder};
  }
  return {};
}

Judgement judgeProgramTree(const SecurityDescriptor& folder, std::string_view currentUser) {
  Judgement contents = judgeContents(folder, currentUser);
  if (contents.problem != Judgement::Problem::None) return contents;
  // Looks at what subfolders inherit. Flags 0x0A with mask 0x4 neither apply to this folder nor
  // reach its files, so judgeContents lets them pass and only this step reports them.
  const std::string sid = grantee(
      folder, kChangesFolder,
      [](const AccessEntry& entry) { return (entry.flags & kContainerInherit) != 0; }, currentUser);
  if (sid.empty()) return {};
  return {Judgement::Problem::Writable, sid};
}

Judgement judgeProgram(const SecurityDescriptor& file, std::string_view currentUser) {
  if (const auto owner = ownerProblem(file, currentUser)) return *owner;
  const std::string sid = grantee(file, kChangesFile, appliesHere, currentUser);
  if (sid.empty()) return {};
  return {Judgement::Problem::Writable, sid};
}

Judgement judgeLink(const SecurityDescriptor& link, const SecurityDescriptor* target,
                    std::string_view currentUser) {
  // belowMissing is false even for a null target, which means not read rather than absent.
  Judgement above = judgeAbove(link, target, false, currentUser);
  if (above.problem != Judgement::Problem::None) return above;
  // GENERIC_ALL need not be asked for again, as judgeAbove has already reported it through
  // kChangesAccess.
  const std::string sid = grantee(link, kAddFile | kGenericWrite, appliesHere, currentUser);
  if (sid.empty()) return {};
  return {Judgement::Problem::Replaceable, sid};
}

Judgement judgeMachineKey(const SecurityDescriptor& key) {
  // The empty current user means that the account running the program gets no trust of its own for
  // a machine key.
  if (!isTrusted(key.owner, {})) return {Judgement::Problem::Owner, key.owner};
  std::string sid = grantee(key, kChangesKey, appliesHere, {});
  if (sid.empty()) return {};
  return {Judgement::Problem::Writable, sid};
}

}  // namespace tandrivo
