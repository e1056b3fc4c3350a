// Whether a folder's owner and access list let anyone but the administrators
// (and the account running the program) change what runs from it: the pure
// judgement on a descriptor, which the tree's walk (tree_security.h) reads.
#pragma once

#include <string>
#include <string_view>

#include "platform/folder_security.h"

namespace tandrivo {

struct Judgement {
  enum class Problem {
    None,
    Owner,        // owned by an untrusted principal
    Writable,     // a folder of programs, or what builds read, that others may change
    Replaceable,  // a folder above one that others may rename away and make anew
    Creatable,    // a folder above a missing one that others may create
  };
  Problem problem = Problem::None;
  std::string sid;  // the principal that may do it
};

// SYSTEM, Administrators, TrustedInstaller and `currentUser`.
[[nodiscard]] bool isTrusted(std::string_view sid, std::string_view currentUser);

// A folder whose files run or are read as they are (bin, lib\gcc-lib, and
// what builds read): unsafe when its owner is untrusted, when an entry that
// applies to the folder lets an untrusted principal add or delete in it or
// change its access, or when one that its files inherit lets them be
// rewritten.
[[nodiscard]] Judgement judgeContents(const SecurityDescriptor& folder,
                                      std::string_view currentUser);

// A folder of programs in which every folder made below is one too
// (lib\gcc-lib, at any depth): unsafe as judgeContents says, or when an entry
// that its subfolders inherit, inherit-only ones included, lets an
// untrusted principal add or delete in them or change their access.
[[nodiscard]] Judgement judgeProgramTree(const SecurityDescriptor& folder,
                                         std::string_view currentUser);

// A file that runs (a program in bin, a pass of gcc's): unsafe when its owner
// is untrusted, or when an entry that applies to it lets an untrusted
// principal write or append to it, delete it or change its access.
[[nodiscard]] Judgement judgeProgram(const SecurityDescriptor& file, std::string_view currentUser);

// A junction or symbolic link, judged where it lives, `target` the
// descriptor of what it leads to (null when that was not read): unsafe as a
// folder above what it leads to is (judgeAbove), or when an entry that
// applies to it lets an untrusted principal write its data, which says where
// it leads.
[[nodiscard]] Judgement judgeLink(const SecurityDescriptor& link, const SecurityDescriptor* target,
                                  std::string_view currentUser);

// A folder above one that is judged (`below`, null when it was not read):
// unsafe when its owner is
// untrusted, when it lets an untrusted principal change its access, or add a
// subfolder while that principal may delete the one below (granted there, or
// by an entry here that it inherits, unless its list is protected), or delete
// child here. With `belowMissing`, the folder below does not exist, and a
// principal that may add a subfolder here could make it.
[[nodiscard]] Judgement judgeAbove(const SecurityDescriptor& folder,
                                   const SecurityDescriptor* below, bool belowMissing,
                                   std::string_view currentUser);

// A key of the program's under HKEY_LOCAL_MACHINE, whose records machine
// undos write back: unsafe unless Administrators, SYSTEM or TrustedInstaller
// own it and no one else may change it.
[[nodiscard]] Judgement judgeMachineKey(const SecurityDescriptor& key);

}  // namespace tandrivo
