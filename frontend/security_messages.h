// The texts of the tree's security check: refusals of a tree for the
// machine's PATH, and warnings of one for the user's, each a whole line.
#pragma once

#include <string>
#include <string_view>

namespace tandrivo::messages {

// What a folder that others may change lets them do.
enum class FolderRole {
  Programs,     // bin: on PATH
  GccPrograms,  // lib\gcc-lib: what gcc runs through GCC_EXEC_PREFIX
  BuildInput,   // include, lib, share: what builds read
  Above,        // a folder above one of those
};

// `root` is the tree's root, which the icacls lines name; `inTree` says
// whether `folder` is in it (an owner is set for all of the tree at once).
std::string machineWritable(std::string_view folder, std::string_view principal, FolderRole role,
                            std::string_view root);
std::string machineReplaceable(std::string_view folder, std::string_view principal,
                               std::string_view below, bool belowMissing, std::string_view root);
std::string machineOwner(std::string_view folder, std::string_view principal, std::string_view root,
                         bool inTree);
std::string machineUnreadable(std::string_view folder, std::string_view reason);
std::string machineMissingRoot(std::string_view root);
std::string machineRelativeRoot(std::string_view root);
std::string machineNetworkRoot(std::string_view root, std::string_view realPath);
std::string noAccessLists(std::string_view root, bool machine);

// The machine's key of the program, `key`, that another account owns or may
// change.
std::string unreadableMachineKey(std::string_view key, std::string_view reason);
std::string untrustedMachineKey(std::string_view key, std::string_view principal, bool owner);

std::string userWritable(std::string_view folder, std::string_view principal, FolderRole role);
std::string userReplaceable(std::string_view folder, std::string_view principal,
                            std::string_view below, bool belowMissing);
std::string ownerWarning(std::string_view folder, std::string_view principal);

}  // namespace tandrivo::messages
