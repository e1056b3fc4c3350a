// The warnings of a run, against the stand-ins: of the root as typed, and of
// values it replaces.
#include <gtest/gtest.h>

#include "fixtures.h"

namespace tandrivo {
namespace {

// Warnings go to standard error, before anything is written, and change
// nothing about the run.
TEST_F(DriverTest, WarnsOfRootsAndReplacedValues) {
  const struct {
    const char* root;
    std::vector<std::string> directories;
    Texts warnings;
  } cases[] = {
      {"C:\\ruk", {"C:\\ruk", "C:\\ruk\\bin"}, {}},
      {"C:\\ruk",
       {},
       {"Warning: the root directory C:\\ruk does not exist; the values are written as typed.\n"}},
      {"C:\\ruk",
       {"C:\\ruk"},
       {"Warning: the root directory C:\\ruk has no bin folder: C:\\ruk\\bin, which PATH gains, "
        "does not exist.\n"}},
      {"ruk",
       {"ruk", "ruk\\bin"},
       {"Warning: the root directory ruk is relative: every program will look for it from its "
        "own current folder or drive.\n"}},
      {"C:ruk",
       {"C:ruk", "C:ruk\\bin"},
       {"Warning: the root directory C:ruk is relative: every program will look for it from its "
        "own current folder or drive.\n"}},
      {"\\ruk",
       {},
       {"Warning: the root directory \\ruk is relative: every program will look for it from its "
        "own current folder or drive.\n",
        "Warning: the root directory \\ruk does not exist; the values are written as typed.\n"}},
      {"\\\\server\\share\\ruk", {}, {}},  // not looked at: the network may be slow
      // A "/" is not read as "\\" by every program.
      {"d:/ruk",
       {"d:/ruk", "d:/ruk\\bin"},
       {"Warning: the root directory d:/ruk holds /, which not every Windows program reads as \\; "
        "d:\\ruk is probably what was meant. The values are written as typed.\n"}},
      {"C:\\ruk/",
       {"C:\\ruk/", "C:\\ruk/\\bin"},
       {"Warning: the root directory C:\\ruk/ holds /, which not every Windows program reads as "
        "\\; C:\\ruk is probably what was meant. The values are written as typed.\n"}},
      {"C:/ruk\\",
       {"C:/ruk\\", "C:/ruk\\\\bin"},
       {"Warning: the root directory C:/ruk\\ ends with a backslash, so every value has a "
        "doubled one (LIBRARY_PATH is C:/ruk\\\\lib); C:\\ruk is probably what was meant. The "
        "values are written as typed.\n",
        "Warning: the root directory C:/ruk\\ holds /, which not every Windows program reads as "
        "\\; C:\\ruk is probably what was meant. The values are written as typed.\n"}},
      {"C:/",
       {"C:/", "C:/\\bin"},
       {"Warning: the root directory C:/ holds /, which not every Windows program reads as \\; "
        "C:\\ is probably what was meant. The values are written as typed.\n"}},
      {"C:\\100%USERPROFILE%", {"C:\\100%USERPROFILE%", "C:\\100%USERPROFILE%\\bin"}, {}},
      // A trailing backslash doubles the one every value's suffix starts with.
      {"C:\\ruk\\",
       {"C:\\ruk\\", "C:\\ruk\\\\bin"},
       {"Warning: the root directory C:\\ruk\\ ends with a backslash, so every value has a "
        "doubled one (LIBRARY_PATH is C:\\ruk\\\\lib); C:\\ruk is probably what was meant. The "
        "values are written as typed.\n"}},
      {"D:\\Program Files\\ruk\\\\",
       {"D:\\Program Files\\ruk\\\\", "D:\\Program Files\\ruk\\\\\\bin"},
       {"Warning: the root directory D:\\Program Files\\ruk\\\\ ends with a backslash, so every "
        "value has a doubled one (LIBRARY_PATH is D:\\Program Files\\ruk\\\\\\lib); D:\\Program "
        "Files\\ruk is probably what was meant. The values are written as typed.\n"}},
      {"\\\\server\\share\\",
       {},
       {"Warning: the root directory \\\\server\\share\\ ends with a backslash, so every value "
        "has a doubled one (LIBRARY_PATH is \\\\server\\share\\\\lib); \\\\server\\share is "
        "probably what was meant. The values are written as typed.\n"}},
      // A drive's own root cannot be typed otherwise.
      {"C:\\", {"C:\\", "C:\\\\bin"}, {}},
      {"C:\\\\",
       {"C:\\\\", "C:\\\\\\bin"},
       {"Warning: the root directory C:\\\\ ends with a backslash, so every value has a doubled "
        "one (LIBRARY_PATH is C:\\\\\\lib); C:\\ is probably what was meant. The values are "
        "written as typed.\n"}},
  };
  for (const auto& c : cases) {
    reset();
    platform.directories = c.directories;
    EXPECT_EQ(run({c.root}), 0) << c.root;
    EXPECT_EQ(console.errors, c.warnings) << c.root;
    EXPECT_EQ(console.printed, completion(c.root)) << c.root;
    EXPECT_EQ(platform.get("LIBRARY_PATH")->text, c.root + std::string("\\lib")) << c.root;
  }

  // Values replaced: text other than what the run writes, or a value that is
  // not text, named in the set table's order.
  reset();
  platform.set("RUKTMPDIR", ValueType::ExpandString, "%TEMP%");
  platform.set("LIBRARY_PATH", ValueType::String, "D:\\lib");
  platform.set("BISON_HAIRY", ValueType::String, "");                      // nothing to lose
  platform.set("RUKLIBDIR", ValueType::ExpandString, "C:\\ruk\\lib");      // the same text
  platform.set("C_INCLUDE_PATH", ValueType::Dword, std::string(4, '\0'));  // not text
  platform.set("GCC_EXEC_PREFIX", ValueType::Binary, "");                  // not text, empty
  platform.set("PATH", ValueType::String, "D:\\bin");                      // extended, not replaced
  const Texts replaced = {
      "Warning: C_INCLUDE_PATH, LIBRARY_PATH, GCC_EXEC_PREFIX and RUKTMPDIR held other values, "
      "which this run replaces; tandrivo --undo gives them back.\n"};
  for (const char* option : {"--dry-run", "--notify"}) {
    console = RecordingConsole();
    run({"C:\\ruk", option});
    EXPECT_EQ(console.errors, replaced) << option;
  }
  EXPECT_EQ(platform.calls[platform.calls.size() - 2], "unlock");
  // A run that cannot keep its record replaces nothing, and says only that.
  console = RecordingConsole();
  platform.set("BISON_SIMPLE", ValueType::String, "D:\\share\\bison.simple");
  platform.fail("write-key Records\\0000000002", 5);
  EXPECT_EQ(run({"C:\\ruk"}), 1);
  ASSERT_EQ(console.errors.size(), 1u);
  EXPECT_EQ(console.errors[0].rfind("Error: cannot store the record", 0), 0u);
  platform.fail("write-key Records\\0000000002", kSuccess);
  // Once replaced, nothing more is.
  console = RecordingConsole();
  platform.set("BISON_SIMPLE", ValueType::String, "D:\\share\\bison.simple");
  run({"C:\\ruk"});
  EXPECT_EQ(console.errors, Texts{"Warning: BISON_SIMPLE held another value, which this run "
                                  "replaces; tandrivo --undo gives it back.\n"});
}

}  // namespace
}  // namespace tandrivo
