/*
 * Answers questions about folders, files and registry keys from maps that a test fills. readObject
 * decides whether a path is a link, a folder or a file, then attaches a failure or a descriptor
 * parsed from SDDL. listFolder goes on to gather names only once readObject has read the folder.
 * The directories and files pointers are not owned here and may be null, which counts as empty.
 */
#include "platform/memory_folder_security.h"

#include "platform/folder_form.h"
#include "platform/letter_case.h"
#include "platform/sddl.h"
#include "platform/text.h"

namespace tandrivo {

// The inherit-only entries (IO) pass rights to children and do not count for the folder itself, so
// SY, BA and BU appear twice. Without the header's extern declaration this const pointer would be
// local to one source file.
const char* const kProgramFilesSddl =
    "O:BAD:AI(A;ID;FA;;;SY)(A;OICIIOID;GA;;;SY)(A;ID;FA;;;BA)(A;OICIIOID;GA;;;BA)"
    "(A;ID;0x1200a9;;;BU)(A;OICIIOID;GXGR;;;BU)(A;OICIIOID;GA;;;CO)";

namespace {

// Looped over in place of a null pointer; with a const lvalue on both sides of ?: the real
// container is not copied.
const std::vector<std::string> kNoFolders;
const std::set<std::string> kNoFiles;

}  // namespace

FolderRead MemoryFolderSecurity::readObject(std::string_view path) {
  reads.emplace_back(path);
  FolderRead read;
  std::string object(withoutTrailingBackslashes(path));
  if (isDriveName(object)) object += '\\';  // a drive's own root
  const bool link = links.count(object) != 0 || unreadableLinks.count(object) != 0 ||
                    otherReparsePoints.count(object) != 0;
  bool folder = link;
  for (const std::string& directory : directories != nullptr ? *directories : kNoFolders) {
    // A folder exists through what it holds: the directory C:\A\B makes C:\A a folder too.
    folder = folder || isAtOrUnder(withoutTrailingBackslashes(directory), object);
  }
  // A file spelled as the test spelled it is found without a search, so that
  // a tree of many thousand files is read in a moment.
  bool file = !folder && files != nullptr && files->count(object) != 0;
  for (const std::string& held : folder || file || files == nullptr ? kNoFiles : *files) {
    file = file || sameName(held, object);
    folder = folder || (!sameName(held, object) && isAtOrUnder(held, object));
  }
  if (!folder && !file) return read;
  // Looked up after existence, so a path in failing that nothing else makes exist still returns
  // read untouched.
  if (const auto failed = failing.find(object); failed != failing.end()) {
    read.outcome = FolderRead::Outcome::Failed;
    read.error = failed->second;
    return read;
  }
  read.outcome = FolderRead::Outcome::Read;
  read.directory = !file;
  if (const auto target = links.find(object); target != links.end()) {
    read.link = FolderRead::Link::Junction;
    read.target = target->second;
  } else if (const auto unreadable = unreadableLinks.find(object);
             unreadable != unreadableLinks.end()) {
    read.link = FolderRead::Link::Unreadable;
    read.linkError = unreadable->second;
  } else if (const auto other = otherReparsePoints.find(object);
             other != otherReparsePoints.end()) {
    read.link = FolderRead::Link::OtherKind;
    read.tag = other->second;
  }
  // A UNC path has no drive letter and counts as keeping access lists. The match is exact, so d:\x
  // does not match an entry D.
  const char drive = object.size() > 1 && object[1] == ':' ? object[0] : '\0';
  read.persistentAcls = drive == '\0' || fatDrives.find(drive) == std::string::npos;
  const auto given = sddl.find(object);
  const auto descriptor = parseSddl(given != sddl.end() ? given->second : kProgramFilesSddl);
  // SDDL that does not parse leaves the descriptor as constructed, while the outcome stays Read.
  if (descriptor) read.descriptor = *descriptor;
  return read;
}

FolderListing MemoryFolderSecurity::listFolder(std::string_view path, std::size_t limit) {
  reads.push_back("list " + std::string(path));
  FolderListing listing;
  const FolderRead folder = readObject(path);
  // readObject has just recorded the bare path; taking that off leaves one "list" entry for this
  // call.
  reads.pop_back();
  if (folder.outcome != FolderRead::Outcome::Read) {
    // The number is carried over as it is, so both Outcome enums must number their cases alike.
    listing.outcome = static_cast<FolderListing::Outcome>(folder.outcome);
    listing.error = folder.error;
    return listing;
  }
  listing.outcome = FolderListing::Outcome::Read;
  const std::string under = inFolder(path, "");
  std::set<std::string, NameLess> seen;
  // Takes the first name after the folder: in C:\T, the file C:\T\bin\a.exe gives bin. Repeats are
  // dropped, and limit counts files and folders together: with a limit of 2, the third distinct
  // name sets truncated and is left out.
  const auto nameIn = [&](const std::string& held, std::vector<std::string>& into) {
    const std::optional<std::size_t> start = startIgnoringCase(held, under);
    if (!start || *start == held.size()) return;
    const std::string name = held.substr(*start, held.find('\\', *start) - *start);
    if (!seen.insert(name).second) return;
    if (seen.size() > limit) {
      listing.truncated = true;
      return;
    }
    into.push_back(name);
  };
  for (const std::string& held : files != nullptr ? *files : kNoFiles) {
    const std::size_t start = startIgnoringCase(held, under).value_or(held.size());
    const bool direct = held.find('\\', start) == std::string::npos;
    nameIn(held, direct ? listing.files : listing.folders);
  }
  for (const std::string& directory : directories != nullptr ? *directories : kNoFolders) {
    nameIn(std::string(withoutTrailingBackslashes(directory)), listing.folders);
  }
  // Every link here is a folder's: no file listed is a reparse point.
  listing.reparsePoints.assign(listing.files.size(), false);
  for (const auto& [link, target] : links) nameIn(link, listing.folders);
  for (const auto& [link, error] : unreadableLinks) nameIn(link, listing.folders);
  for (const auto& [link, tag] : otherReparsePoints) nameIn(link, listing.folders);
  return listing;
}

FolderRead MemoryFolderSecurity::readMachineKey(std::string_view path) {
  FolderRead read;
  const auto found = machineKeys.find(std::string(path));
  if (found == machineKeys.end()) return read;
  read.outcome = FolderRead::Outcome::Read;
  if (const auto descriptor = parseSddl(found->second)) read.descriptor = *descriptor;
  return read;
}

SystemError MemoryFolderSecurity::listMachineKeys(std::string_view path,
                                                  std::vector<std::string>& subkeys) {
  subkeys.clear();
  if (machineKeys.count(std::string(path)) == 0) return kNotFound;
  const std::string prefix = std::string(path) + "\\";
  for (const auto& [key, descriptor] : machineKeys) {
    // Only one level down: for the path A, the key A\B gives B and A\B\C gives nothing.
    const std::optional<std::size_t> start = startIgnoringCase(key, prefix);
    if (start && *start < key.size() && key.find('\\', *start) == std::string::npos) {
      subkeys.push_back(key.substr(*start));
    }
  }
  return kSuccess;
}

std::string MemoryFolderSecurity::accountName(std::string_view sid) {
  const auto found = names.find(std::string(sid));
  return found != names.end() ? found->second : std::string(sid);
}

}  // namespace tandrivo
