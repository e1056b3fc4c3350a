/*
 * Builds the security check's messages as text and prints nothing itself. The functions put a
 * folder, key or root and the account or reason into fixed sentences, sharing small helpers for
 * the opening words, the quoting and the icacls advice. Refusals start with "Error: " and end in
 * kNothingMade; warnings start with "Warning: " and end their own line. The fragments carry their
 * own blanks and punctuation, so a change to one must still fit the text on both sides of it.
 */
#include "frontend/security_messages.h"

namespace tandrivo::messages {
namespace {

// The leading blank sets it off from the sentence before, and the line end closes the message, so
// a text that appends it adds neither.
constexpr std::string_view kNothingMade = " No changes to registry was made.\n";

// A path as typed at a Command Prompt: in quotation marks when it holds a
// blank.
std::string typed(std::string_view path) {
  // Without the quotation marks icacls would take a path with a blank as two arguments. C:\ruk
  // stays as it is, while C:\Program Files\ruk comes back quoted.
  if (path.find(' ') == std::string_view::npos) return std::string(path);
  return "\"" + std::string(path) + "\"";
}

// /inheritance:r drops the entries inherited from the folder above, so the same command has to
// grant access anew: full to Administrators and SYSTEM, read and execute to Users. Accounts are
// given as SIDs because their names differ between language versions of Windows, and (OI)(CI)
// passes each grant on to files and subfolders.
std::string restrictTree(std::string_view root) {
  return " Restrict the tree first (icacls " + typed(root) +
         " /inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F *S-1-5-18:(OI)(CI)F "
         "*S-1-5-32-545:(OI)(CI)RX) or unpack it under C:\\Program Files.";
}

// Left without closing punctuation, since each caller goes on with a comma or a colon.
std::string changedBy(std::string_view folder, std::string_view principal) {
  return std::string(folder) + " can be changed by " + std::string(principal);
}

}  // namespace

std::string machineWritable(std::string_view folder, std::string_view principal, FolderRole role,
                            std::string_view root) {
  std::string text = "Error: " + changedBy(folder, principal) + ", not only by administrators: ";
  switch (role) {
    case FolderRole::GccPrograms:
      text +=
          "any user of this computer could put a program there, which gcc runs for every "
          "user through GCC_EXEC_PREFIX.";
      break;
    case FolderRole::BuildInput:
      text +=
          "any user of this computer could change the headers, libraries or parser "
          "skeletons that every build with the tree reads from there.";
      break;
    // Takes Programs and Above, and would also take any role added later without a case of its
    // own.
    default:
      text +=
          "any user of this computer could put a program or a DLL there, and every user's "
          "programs, services running as the system account among them, would run it from "
          "the machine's PATH.";
      break;
  }
  return text + restrictTree(root) + std::string(kNothingMade);
}

std::string machineReplaceable(std::string_view folder, std::string_view principal,
                               std::string_view below, bool belowMissing, std::string_view root) {
  // `below` is what the account could take over by way of `folder`: by creating it when it is
  // missing, by renaming it away when it exists. Both forms end in a full stop because
  // restrictTree starts a new sentence.
  const std::string what = belowMissing
                               ? ", who could create " + std::string(below) +
                                     ", which does not exist yet, as a folder of their own."
                               : ", who could rename " + std::string(below) +
                                     " away and put a folder of their own in its place.";
  return "Error: " + changedBy(folder, principal) + what + restrictTree(root) +
         std::string(kNothingMade);
}

std::string machineOwner(std::string_view folder, std::string_view principal, std::string_view root,
                         bool inTree) {
  // Inside the tree the command names the root, with /T to reach everything under it: for
  // C:\ruk\bin in C:\ruk it is run on C:\ruk. A folder outside the tree is named alone and without
  // /T, so that the owners of whatever else lies below it stay as they are.
  const std::string command = inTree ? "icacls " + typed(root) + " /setowner *S-1-5-32-544 /T"
                                     : "icacls " + typed(folder) + " /setowner *S-1-5-32-544";
  return "Error: " + std::string(folder) + " is owned by " + std::string(principal) +
         ", who can always change who may write to it. Make Administrators its owner first (" +
         command + ")." + std::string(kNothingMade);
}

// `reason` lands in the middle of a sentence, before a semicolon, so it should bring no full stop
// or line end.
std::string machineUnreadable(std::string_view folder, std::string_view reason) {
  return "Error: cannot read who may change " + std::string(folder) + ": " + std::string(reason) +
         "; a tree for every user must be one whose access can be checked." +
         std::string(kNothingMade);
}

// Advises unpacking instead of icacls, as there is no folder yet whose access could be restricted.
std::string machineMissingRoot(std::string_view root) {
  return "Error: the root directory " + std::string(root) +
         " does not exist: whoever creates it first would own what every user runs from its "
         "bin folder on the machine's PATH. Unpack the tree first, under C:\\Program Files." +
         std::string(kNothingMade);
}

std::string machineRelativeRoot(std::string_view root) {
  return "Error: the root directory " + std::string(root) +
         " is relative: every program would look for it from its own current folder or drive, "
         "and run what it finds there. Give --machine the full path, such as "
         "\"C:\\Program Files\\ruk\"." +
         std::string(kNothingMade);
}

std::string machineNetworkRoot(std::string_view root, std::string_view realPath) {
  // An empty `realPath` means that there is no other place to name. Otherwise the text shows where
  // the root leads: X:\ruk with \\server\share\ruk gives "X:\ruk leads to \\server\share\ruk, on
  // the network".
  const std::string where = realPath.empty()
                                ? std::string(" is on the network")
                                : " leads to " + std::string(realPath) + ", on the network";
  return "Error: the root directory " + std::string(root) + where +
         ": whoever controls the share, or the network on the way, would control what every "
         "user runs from the machine's PATH. Unpack the tree on a local drive, under "
         "C:\\Program Files." +
         std::string(kNothingMade);
}

std::string noAccessLists(std::string_view root, bool machine) {
  // The sentence stops at "could " so that either ending below completes it. The std::string in
  // the middle is needed: the choice before it is a plain character pointer, which cannot be added
  // to a literal.
  const std::string start = (machine ? "Error: " : "Warning: ") +
                            std::string("the root directory ") + std::string(root) +
                            " is on a volume that keeps no access lists (FAT or exFAT): any user "
                            "of this computer could ";
  if (!machine) return start + "put programs in it that then run as you.\n";
  return start +
         "put programs in it that every user, services running as the system account among "
         "them, would run from the machine's PATH. Unpack the tree on an NTFS volume, under "
         "C:\\Program Files." +
         std::string(kNothingMade);
}

std::string unreadableMachineKey(std::string_view key, std::string_view reason) {
  return "Error: cannot read who may change " + std::string(key) + ": " + std::string(reason) +
         "." + std::string(kNothingMade);
}

std::string untrustedMachineKey(std::string_view key, std::string_view principal, bool owner) {
  // `owner` picks between owning the key and merely being able to change it; the consequence and
  // the advice that follow are the same for both.
  const std::string who =
      owner ? " is owned by " + std::string(principal) +
                  ", not by Administrators, SYSTEM or TrustedInstaller"
            : " can be changed by " + std::string(principal) + ", not only by administrators";
  // The advice puts checking before deleting because the key holds the records that an undo reads,
  // and reg delete with /f removes it without asking.
  return "Error: " + std::string(key) + who +
         ": whoever may change it may change the records whose values tandrivo --undo --machine "
         "writes into every user's environment, so it is not used. Check what it holds, then "
         "delete it (reg delete \"" +
         std::string(key) + "\" /f)." + std::string(kNothingMade);
}

std::string userWritable(std::string_view folder, std::string_view principal, FolderRole role) {
  // Only BuildInput needs other words, since what changes there is read by builds. For the
  // remaining roles, GccPrograms included, the harm is the same: a program put there runs as the
  // user.
  if (role == FolderRole::BuildInput) {
    return "Warning: " + changedBy(folder, principal) +
           ": any user of this computer could change the headers, libraries or parser skeletons "
           "that every build with the tree reads from there.\n";
  }
  return "Warning: " + changedBy(folder, principal) +
         ": any user of this computer could put programs there that then run as you.\n";
}

std::string userReplaceable(std::string_view folder, std::string_view principal,
                            std::string_view below, bool belowMissing) {
  // Unlike in machineReplaceable, both forms end in a comma, because the sentence goes on with
  // "with programs that then run as you".
  const std::string what =
      belowMissing ? ", who could create " + std::string(below) + ", which does not exist yet,"
                   : ", who could rename " + std::string(below) +
                         " away and put a folder of their own in its place,";
  return "Warning: " + changedBy(folder, principal) + what +
         " with programs that then run as you.\n";
}

// Gives no command to run, unlike machineOwner, and does not say that nothing was changed.
std::string ownerWarning(std::string_view folder, std::string_view principal) {
  return "Warning: " + std::string(folder) + " is owned by " + std::string(principal) +
         ", who can always change who may write to it.\n";
}

}  // namespace tandrivo::messages
