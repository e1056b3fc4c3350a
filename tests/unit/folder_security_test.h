// What the tests of who may change a tree (folder_security_test.cpp,
// tree_walk_test.cpp) share: the account running the program, descriptors
// as Windows prints them in SDDL, and their parsing.
#pragma once

#include <gtest/gtest.h>

#include "platform/sddl.h"

namespace tandrivo {

inline constexpr const char* kUser = "S-1-5-21-1-2-3-1000";  // the account running the program

// A folder an administrator made under C:\, which inherits C:\'s list.
inline constexpr const char* kUnderC =
    "D:AI(A;OICIID;FA;;;BA)(A;OICIID;FA;;;SY)(A;OICIID;0x1200a9;;;BU)(A;ID;0x1301bf;;;AU)"
    "(A;OICIIOID;SDGXGWGR;;;AU)";
// The same after the README's icacls line.
inline constexpr const char* kRestricted =
    "O:BAD:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)";
// C:\ itself.
inline constexpr const char* kDriveC =
    "O:S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464"
    "D:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)(A;OICIIO;SDGXGWGR;;;AU)"
    "(A;;LC;;;AU)";

inline SecurityDescriptor parsed(const char* sddl) {
  const auto descriptor = parseSddl(sddl);
  EXPECT_TRUE(descriptor) << sddl;
  return descriptor.value_or(SecurityDescriptor());
}

}  // namespace tandrivo
