// Slips on the command line: an unknown option near a known one is refused
// with the option meant, and words after --shell's root, whose "--" was
// dropped, are told to be a program to run. Nothing is read or started.
#include <gtest/gtest.h>

#include "fixtures.h"

namespace tandrivo {
namespace {

using SuggestionTest = ProgramTest;

TEST_F(SuggestionTest, NamesTheOptionAnUnknownOneIsNear) {
  const std::string lists = " tandrivo /? lists the options.";
  const std::string noChanges = " No changes to registry was made.\n";
  const auto meant = [&](const std::string& typed, const std::string& option) {
    return "Error: unknown option " + typed + "; did you mean " + option + "?" + lists + noChanges;
  };
  const auto near = [&](const std::string& typed) {
    return "Error: unknown option " + typed + ";" + lists + noChanges;
  };
  const auto rootHint = [&](const std::string& typed, const std::string& root) {
    return "Error: unknown option " + typed + ";" + lists +
           " A root directory that begins with / can be typed with \\ instead: " + root + "." +
           noChanges;
  };
  const struct {
    Texts args;
    std::string error;
  } cases[] = {
      // One or two letters put in, taken out, changed or swapped.
      {{"/dryrun", "C:\\ruk"}, meant("/dryrun", "/dry-run")},
      {{"--dryrun", "C:\\ruk"}, meant("--dryrun", "--dry-run")},
      {{"--undoo"}, meant("--undoo", "--undo")},
      {{"-chek", "C:\\ruk"}, meant("-chek", "--check")},
      {{"--nofity", "C:\\ruk"}, meant("--nofity", "--notify")},
      {{"/MACHIEN", "C:\\ruk"}, meant("/MACHIEN", "/machine")},
      {{"--vresion"}, meant("--vresion", "--version")},
      {{"--hepl"}, meant("--hepl", "--help")},
      {{"--shel", "C:\\ruk"}, meant("--shel", "--shell")},
      {{"--lsit"}, meant("--lsit", "--list")},
      {{"--dryrnu", "C:\\ruk"}, meant("--dryrnu", "--dry-run")},
      // Letter case does not count in telling what was meant.
      {{"--DRY-RUN", "C:\\ruk"}, meant("--DRY-RUN", "--dry-run")},
      {{"-Undo"}, meant("-Undo", "--undo")},
      // As Windows folds it, letter by letter: ſ is s and ı is i, each one
      // letter of two bytes.
      {{"--ſhel", "C:\\ruk"}, meant("--ſhel", "--shell")},
      {{"--lıts"}, meant("--lıts", "--list")},
      {{"--ſwıtc", "C:\\ruk"}, meant("--ſwıtc", "--switch")},
      {{"--FİRST", "C:\\ruk"}, meant("--FİRST", "--first")},  // İ is not I, but one edit
      // The beginning of exactly one option's name.
      {{"--ver"}, meant("--ver", "--version")},
      {{"/dry", "C:\\ruk"}, meant("/dry", "/dry-run")},
      {{"--ſwi", "C:\\ruk"}, meant("--ſwi", "--switch")},
      {{"--mach", "C:\\ruk"}, meant("--mach", "--machine")},
      // Too short to tell, too far from any, or as near two as each other.
      {{"--ve"}, near("--ve")},
      {{"-v"}, near("-v")},
      {{"--force", "C:\\ruk"}, near("--force")},
      {{"--undo-all"}, near("--undo-all")},
      {{"--hecl"}, near("--hecl")},
      // A "/" word near no option may be a root.
      {{"/ruk"}, rootHint("/ruk", "\\ruk")},
      {{"/ve"}, rootHint("/ve", "\\ve")},
      {{"/dryrunning"}, rootHint("/dryrunning", "\\dryrunning")},
  };
  for (const auto& c : cases) {
    reset();
    EXPECT_EQ(run(c.args), 1) << c.args[0];
    EXPECT_EQ(console.errors, Texts{c.error});
    EXPECT_TRUE(console.printed.empty()) << c.args[0];
    EXPECT_EQ(platform.calls, Texts{"version"}) << c.args[0];
  }
}

// PowerShell drops a bare "--": what followed it arrives as more roots.
TEST_F(SuggestionTest, TellsWordsAfterTheShellRootToBeAProgram) {
  const struct {
    Texts args;
    std::string error;
  } cases[] = {
      {{"--shell", "C:\\ruk", "mingw32-make", "all"},
       "Error: --shell takes one root; what follows it (mingw32-make all) is a program to run: put "
       "-- before it, typed '--' in PowerShell, which drops a bare --: tandrivo --shell C:\\ruk "
       "'--' mingw32-make all. If it is part of the root, type the root in quotation marks. "
       "Nothing was started.\n"},
      {{"--shell", "C:\\ruk", "gcc", "-v"},
       "Error: --shell takes one root; what follows it (gcc -v) is a program to run: put -- "
       "before it, typed '--' in PowerShell, which drops a bare --: tandrivo --shell C:\\ruk '--' "
       "gcc -v. If it is part of the root, type the root in quotation marks. Nothing was "
       "started.\n"},
      {{"/shell", "C:\\Program", "Files\\ruk"},
       "Error: --shell takes one root; what follows it (Files\\ruk) is a program to run: put -- "
       "before it, typed '--' in PowerShell, which drops a bare --: tandrivo --shell C:\\Program "
       "'--' Files\\ruk. If it is part of the root, type the root in quotation marks. Nothing was "
       "started.\n"},
      // An empty root is no root: that is the mistake told.
      {{"--shell", "", "gcc"},
       "Error: --shell needs the root directory, before any --: tandrivo --shell C:\\ruk "
       "[-- PROGRAM ARGUMENTS...]. Nothing was started.\n"},
      {{"--shell", "C:\\ruk", "--dryrun"},
       "Error: unknown option --dryrun; did you mean --dry-run? tandrivo /? lists the options. No "
       "changes to registry was made.\n"},
  };
  for (const auto& c : cases) {
    reset();
    EXPECT_EQ(run(c.args), 125) << c.error;
    EXPECT_EQ(console.errors, Texts{c.error});
    EXPECT_TRUE(console.printed.empty()) << c.error;
    EXPECT_TRUE(process.runs.empty()) << c.error;
    EXPECT_EQ(platform.calls, Texts{"version"}) << c.error;
  }
}

}  // namespace
}  // namespace tandrivo
