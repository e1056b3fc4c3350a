// The texts of the catalogue, checked by themselves.
#include "frontend/messages.h"

#include <gtest/gtest.h>

#include <string>

namespace tandrivo {
namespace {

// The two texts of a record that cannot be amended: a run's list, or an undo.
TEST(MessagesTest, AnAmendThatFailsSaysWhatWasLeft) {
  const std::string key = "HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000012";
  EXPECT_EQ(
      messages::failure(Failure::amendRecord(key, 5, "PATH"), "Access is denied"),
      "Error: cannot amend the change record " + key + ": Access is denied; PATH left unchanged\n");
  EXPECT_EQ(messages::failure(Failure::amendRecord(key, 5), "Access is denied"),
            "Error: cannot amend the change record " + key +
                ": Access is denied. Nothing was taken back.\n");
}

}  // namespace
}  // namespace tandrivo
