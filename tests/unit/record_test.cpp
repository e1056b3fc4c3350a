#include "envwriter/record.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "envwriter/environment.h"
#include "envwriter/undo.h"
#include "fixtures.h"
#include "platform/memory_platform.h"
#include "platform/text.h"
#include "record_test.h"

namespace tandrivo {
namespace {

using Names = std::vector<std::string>;

// What a record holds: the exact state before of each variable set, what was
// written, and for PATH the entry, whether it existed, its type and zeros.
TEST_F(RecordTest, KeepsWhatEachVariableHeldExactly) {
  platform.setData("C_INCLUDE_PATH", ValueType::ExpandString, std::string("D\0:\0", 4));
  platform.setData("LIBRARY_PATH", ValueType::Dword, dword(7));
  platform.setData("PATH", ValueType::ExpandString, std::string("%\0U\0%\0\0\0\0\0", 10));
  platform.set("RUKTMPDIR", ValueType::String, "C:\\ruk\\tmp");  // already as it will be
  platform.now = "2026-12-18 11:12:13 UTC";
  ASSERT_TRUE(run().empty());

  ASSERT_EQ(records(), Names{"0000000001"});
  const Record kept = record("0000000001");
  EXPECT_EQ(kept.number, 1u);
  EXPECT_EQ(kept.root, "C:\\ruk");
  EXPECT_EQ(kept.time, "2026-12-18 11:12:13 UTC");
  ASSERT_EQ(kept.variables.size(), expected::kSetCount - 1);  // not RUKTMPDIR
  EXPECT_EQ(kept.variables[0],
            (RecordedVariable{"C_INCLUDE_PATH",
                              ValueRead::found(ValueType::ExpandString, std::string("D\0:\0", 4)),
                              "C:\\ruk\\include"}));
  EXPECT_EQ(kept.variables[1].before, ValueRead::notFound());
  EXPECT_EQ(kept.variables[1].after, "C:\\ruk\\include\\g++;C:\\ruk\\include");
  EXPECT_EQ(kept.variables[2].before, ValueRead::found(ValueType::Dword, dword(7)));
  EXPECT_EQ(kept.variables[7].name, "RUKINCLUDEDIR");
  ASSERT_EQ(kept.lists.size(), 1u);
  EXPECT_EQ(kept.lists[0], (RecordedList{"PATH", "C:\\ruk\\bin", true, ValueType::ExpandString, 2,
                                         0x99ef0417b77c8ebeULL}));  // FNV-1a of "%U%"
  EXPECT_EQ(platform.keys.at("").at("NextRecord"),
            (MemoryPlatform::Stored{ValueType::Qword, qword(2)}));
}

// Another program changes PATH between the plan and the write: the record is
// made to say what the run then really does, before it does it.
TEST_F(RecordTest, IsAmendedWhenAListIsPlannedAgain) {
  platform.set("PATH", ValueType::String, "C:\\a");
  platform.onCall("read PATH", [&](int count) {
    if (count == 2) platform.setData("PATH", ValueType::ExpandString, storedData("C:\\b", 2));
  });
  ASSERT_TRUE(run().empty());
  const std::size_t amended = indexOf(platform.calls, "write-key Records\\0000000001", 2);
  EXPECT_LT(amended, indexOf(platform.calls, "write PATH"));
  EXPECT_EQ(record("0000000001").lists,
            (std::vector<RecordedList>{{"PATH", "C:\\ruk\\bin", true, ValueType::ExpandString, 2,
                                        0xaaf0e09dede142caULL}}));  // FNV-1a of "C:\\b"

  // Now the other program adds the entry itself: the run does not, and its
  // record does not claim it.
  platform = MemoryPlatform();
  platform.set("PATH", ValueType::String, "C:\\a");
  platform.onCall("read PATH", [&](int count) {
    if (count == 2) platform.set("PATH", ValueType::String, "C:\\a;C:\\ruk\\bin");
  });
  ASSERT_TRUE(run().empty());
  EXPECT_TRUE(record("0000000001").lists.empty());
  EXPECT_EQ(record("0000000001").variables.size(), expected::kSetCount);

  // And when the list was all the run had to change, no record is left.
  platform = MemoryPlatform();
  run();
  platform.set("PATH", ValueType::String, "C:\\a");
  // The first run read PATH twice; the second plans from its third read.
  platform.onCall("read PATH", [&](int count) {
    if (count == 4) platform.set("PATH", ValueType::String, "C:\\a;C:\\ruk\\bin");  // re-read
  });
  ASSERT_TRUE(run().empty());
  // Stored before the write, then taken out again.
  EXPECT_LT(indexOf(platform.calls, "write-key Records\\0000000002"),
            indexOf(platform.calls, "delete-key Records\\0000000002"));
  EXPECT_LT(indexOf(platform.calls, "delete-key Records\\0000000002"), platform.calls.size());
  EXPECT_EQ(records(), Names{"0000000001"});

  // When the record cannot be amended, the list is left as it is, and the
  // record does not claim it once it is put right.
  platform = MemoryPlatform();
  platform.set("PATH", ValueType::String, "C:\\a");
  platform.onCall("read PATH", [&](int count) {
    if (count != 2) return;
    platform.set("PATH", ValueType::String, "C:\\b");
    platform.fail("write-key Records\\0000000001", 5);
  });
  const std::vector<Failure> failures = run();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].kind, Failure::Kind::AmendRecord);
  EXPECT_EQ(failures[0].variable, "PATH");
  EXPECT_EQ(platform.get("PATH")->text, "C:\\b");
  platform.fail("write-key Records\\0000000001", kSuccess);
  EXPECT_TRUE(undoRun(std::nullopt, platform, Mode::Write).removed);
  EXPECT_EQ(platform.get("PATH")->text, "C:\\b");
  EXPECT_FALSE(platform.get("LIBRARY_PATH"));
}

// Known answers, so that a change of the function is caught.
TEST(ListChecksumTest, IsFnv1aOfTheUtf8Text) {
  EXPECT_EQ(listChecksum(""), 0xcbf29ce484222325ULL);
  EXPECT_EQ(listChecksum("a"), 0xaf63dc4c8601ec8cULL);
  EXPECT_EQ(listChecksum("C:\\\xc5\x81\xc3\xb3"
                         "d\xc5\xba"),
            0xc7a0211e36c2f3d7ULL);
}

// A dry run reads the records as a run does; when it cannot, it says so.
TEST_F(RecordTest, ADryRunReadsTheRecordsAsARunDoes) {
  run("C:\\a");
  platform.calls.clear();
  static_cast<void>(updateEnvironment("D:\\b", platform, Mode::DryRun));
  EXPECT_LT(indexOf(platform.calls, "read-key Records\\0000000001"), platform.calls.size());
  platform.fail("list Records", 5);
  const Update update = updateEnvironment("D:\\b", platform, Mode::DryRun);
  ASSERT_EQ(update.failures.size(), 1u);
  EXPECT_EQ(update.failures[0].kind, Failure::Kind::ReadRecords);
  EXPECT_EQ(update.failures[0].key, "HKEY_CURRENT_USER\\Software\\Tandrivo\\Records");
}
}  // namespace
}  // namespace tandrivo
