// The texts of the catalogue, checked by themselves.
#include "frontend/messages.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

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

// Why a run gave nothing back, as it was: a clause for the variables changed
// since, one for each later run whose values stand, one for those that held
// what they held before; the largest last, as "the other variables".
TEST(MessagesTest, NothingGivenBackNamesEachCause) {
  using Action = Change::Action;
  const auto change = [](const char* name, Action action, const char* laterRoot = "") {
    Change made{name, action, ValueRead::notFound(), ValueType::String, {}, {}};
    made.laterRoot = laterRoot;
    return made;
  };
  const struct {
    std::vector<Change> changes;
    const char* text;
  } cases[] = {
      {{change("LIBRARY_PATH", Action::Left), change("RUKLIBDIR", Action::Left)},
       "every variable the run of C:\\ruk set was changed since."},
      {{change("LIBRARY_PATH", Action::Left), change("RUKLIBDIR", Action::KeptLater, "C:\\other"),
        change("RUKTMPDIR", Action::KeptLater, "C:\\other")},
       "LIBRARY_PATH was changed since, and the other variables are left as the later run for "
       "C:\\other set them."},
      {{change("RUKTMPDIR", Action::KeptLater, "D:\\x")},
       "every variable the run of C:\\ruk set is left as the later run for D:\\x set it."},
      {{change("PATH", Action::Unchanged)},
       "every variable the run of C:\\ruk set already holds what it held before the run."},
      {{change("LIBRARY_PATH", Action::Left), change("RUKLIBDIR", Action::Left),
        change("RUKTMPDIR", Action::KeptLater, "D:\\x"),
        change("BISON_SIMPLE", Action::KeptLater, "E:\\y"), change("PATH", Action::Unchanged),
        change("BISON_HAIRY", Action::Unchanged), change("C_INCLUDE_PATH", Action::Unchanged)},
       "RUKTMPDIR is left as the later run for D:\\x set it, BISON_SIMPLE is left as the later "
       "run for E:\\y set it, LIBRARY_PATH and RUKLIBDIR were changed since, and the other "
       "variables already hold what they held before the run."},
      {{change("LIBRARY_PATH", Action::Left), change("RUKLIBDIR", Action::Left),
        change("PATH", Action::Unchanged)},
       "PATH already holds what it held before the run, and the other variables were changed "
       "since."},
      {{change("LIBRARY_PATH", Action::Left), change("PATH", Action::Unchanged)},
       "LIBRARY_PATH was changed since, and the other variable already holds what it held before "
       "the run."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(messages::nothingGivenBack("C:\\ruk", c.changes),
              std::string("Nothing was given back: ") + c.text + "\n");
  }
}

// A run taken back names what it left as it is.
TEST(MessagesTest, TakenBackSaysWhatWasLeft) {
  Record record;
  record.root = "C:\\ruk";
  record.time = "2026-12-18 19:20:05 UTC";
  const std::string run = "The run of 2026-12-18 19:20:05 UTC for the ruk root directory C:\\ruk";
  EXPECT_EQ(messages::tookBack(record), run + " is taken back.\n\n");
  EXPECT_EQ(messages::tookBack(record, {"PATH"}),
            run + " is taken back, except PATH, which is left as it is.\n\n");
  EXPECT_EQ(messages::runsTakenBack(3, std::nullopt, {"PATH", "LIBRARY_PATH"}),
            "The 3 kept runs are taken back, except PATH and LIBRARY_PATH, which are left as they "
            "are.\n\n");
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
