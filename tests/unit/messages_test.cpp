// The texts of the catalogue, checked by themselves.
#include "frontend/messages.h"

#include <gtest/gtest.h>

#include <string>

#include "envwriter/record_store.h"
#include "frontend/report.h"
#include "platform/memory_platform.h"
#include "recording_console.h"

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

// A record that would not read back is the program's own fault, said as
// such, never as a system error.
TEST(MessagesTest, ARecordThatWouldNotReadBackIsAnInternalError) {
  const std::string key = "HKEY_CURRENT_USER\\Software\\Tandrivo\\Records\\0000000012";
  MemoryPlatform platform;
  RecordingConsole console;
  EXPECT_TRUE(reportFailures({Failure::storeRecord(key, kRecordNotReadBack),
                              Failure::amendRecord(key, kRecordNotReadBack, "PATH")},
                             platform, console));
  EXPECT_EQ(console.errors,
            (std::vector<std::string>{
                "Error: cannot store the record of this run in " + key +
                    ": internal error: the record would not read back as it is written, so it is "
                    "not written. No changes to registry was made.\n",
                "Error: cannot amend the change record " + key +
                    ": internal error: the record would not read back as it is written, so it is "
                    "not written; PATH left unchanged\n"}));
}

}  // namespace
}  // namespace tandrivo
