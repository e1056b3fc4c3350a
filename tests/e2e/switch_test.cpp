// --first and --switch under Wine, the registry read back by regtool.exe: the
// tree's gcc wins over another compiler first on the machine's PATH, a switch
// replaces one tree by another and --undo --all gives back what was there,
// and a switch that would leave a variable changed since writes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tandrivo_test.h"

namespace e2e {
namespace {

// Besides the registry, these tests hold the README to the program's real messages: a text is
// compared with what tandrivo printed and then searched for in the README. Rewording such a
// message therefore means changing the program, the test and the README together.
class SwitchUnderWineTest : public TandrivoTest {
 protected:
  static std::string readme() { return slurp(README_FILE); }
  // `text` with its line ends as the README has them.
  static std::string unixLines(std::string text) {
    // Only the \r goes, so the next search starts at the \n left in its place: "a\r\n\r\n" becomes
    // "a\n\r\n", then "a\n\n". A \r without \n after it stays.
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
      text.erase(at, 1);
    }
    return text;
  }
};

// PATH is of the expandable type and holds an unexpanded %SystemRoot%, so comparing with it also
// catches a run that expands the text or changes the type. LIBRARY_PATH has a value before the
// tree sets its own, so undoing has to bring one back, not just delete.
const Values kStart = {{"PATH", expandSz(u"%SystemRoot%\\tools;C:\\mine")},
                       {"LIBRARY_PATH", sz(u"C:\\mine\\lib")}};

TEST_F(SwitchUnderWineTest, ReplacesOneTreeByAnotherAndUndoAllGivesBackTheStart) {
  startFrom(kStart);
  ASSERT_EQ(tandrivo({"C:\\ruk"}).status, 0);
  const Result switched = tandrivo({"--switch", "D:\\ruk12"});
  EXPECT_EQ(switched.status, 0) << switched.err;
  const Values now = dump();
  EXPECT_EQ(now.at("PATH"), expandSz(u"%SystemRoot%\\tools;C:\\mine;D:\\ruk12\\bin"));
  for (const expected::Variable& variable : expected::kVariables) {
    // PATH holds more than the tree's own text and was compared whole above.
    if (std::string(variable.name) == "PATH") continue;
    std::string value = variable.value;
    // The expected values are written for C:\ruk, so each mention of that root is swapped for the
    // new one. The 6 characters found become 8, and the search goes on 8 further, just past the
    // new text.
    for (std::size_t at = value.find("C:\\ruk"); at != std::string::npos;
         at = value.find("C:\\ruk", at + 8)) {
      value.replace(at, 6, "D:\\ruk12");
    }
    EXPECT_EQ(now.at(variable.name), sz(widen(value))) << variable.name;
  }
  // One report: the take-back's lines, then one closing text, as the README shows it.
  EXPECT_EQ(switched.out.rfind("Taking back the run of ", 0), 0u) << switched.out;
  const std::string closing = expected::joined(expected::switched("C:\\ruk", "D:\\ruk12", "\r\n"));
  // Must stop the test here: with a shorter output the subtraction below would wrap round and
  // substr would throw.
  ASSERT_GE(switched.out.size(), closing.size());
  EXPECT_EQ(switched.out.substr(switched.out.size() - closing.size()), closing);
  EXPECT_NE(readme().find(unixLines(closing)), std::string::npos);

  // Switching back, with --first, and once more: --undo --all ends at the start.
  EXPECT_EQ(tandrivo({"--switch", "--first", "C:\\ruk"}).status, 0);
  // The entry D:\ruk12\bin is gone and the tree's bin now stands before the entries that were
  // there at the start.
  EXPECT_EQ(dump().at("PATH"), expandSz(u"C:\\ruk\\bin;%SystemRoot%\\tools;C:\\mine"));
  EXPECT_EQ(tandrivo({"--switch", "D:\\ruk12"}).status, 0);
  const Result undone = tandrivo({"--undo", "--all"});
  EXPECT_EQ(undone.status, 0) << undone.err;
  EXPECT_EQ(dump(), kStart);
  // Undoing the last run also removes the program's own key, not only the values it had set.
  EXPECT_EQ(regtool({"key", "Software", "subkeys"}).find("Tandrivo\r\n"), std::string::npos);
}

TEST_F(SwitchUnderWineTest, StopsHavingWrittenNothingWhenAVariableWasChangedSince) {
  startFrom(kStart);
  ASSERT_EQ(tandrivo({"C:\\ruk"}).status, 0);
  // Written past tandrivo and after its run, so the value no longer matches what that run set.
  regtool(setOps({{"LIBRARY_PATH", sz(u"D:\\mine")}}));
  const Values before = dump();
  // The run's record is kept for comparison too: a refused switch that altered it could spoil a
  // later undo even with the environment untouched.
  const Values records = dump("Software\\Tandrivo\\Records\\0000000001");
  const std::string stopped =
      "Error: nothing was switched: LIBRARY_PATH was changed since a run of C:\\ruk set it, so "
      "taking the runs back would leave it as it is. tandrivo --undo C:\\ruk takes back the rest "
      "and reports what it leaves, or tandrivo D:\\ruk12 sets D:\\ruk12 beside it. No changes to "
      "registry was made.\r\n";
  const Result result = tandrivo({"--switch", "D:\\ruk12"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find(stopped), std::string::npos) << result.err;
  EXPECT_EQ(dump(), before);
  EXPECT_EQ(dump("Software\\Tandrivo\\Records\\0000000001"), records);
  EXPECT_NE(readme().find(unixLines(stopped)), std::string::npos);
  // 1 is the refusal, as without --check; a switch that could go ahead and would change something
  // gives 2.
  EXPECT_EQ(tandrivo({"--check", "--switch", "D:\\ruk12"}).status, 1);
  // The other way on, as it says.
  EXPECT_EQ(tandrivo({"D:\\ruk12"}).status, 0);
  // A plain run takes nothing back, so both trees stay on PATH, the newer one last.
  EXPECT_EQ(dump().at("PATH"),
            expandSz(u"%SystemRoot%\\tools;C:\\mine;C:\\ruk\\bin;D:\\ruk12\\bin"));
}

TEST_F(SwitchUnderWineTest, ChecksTellWhetherASwitchOrAFirstRunWouldChangeAnything) {
  startFrom({{"PATH", sz(u"C:\\mine")}});
  // The rows run in order on one registry, with no reset between them. Only the two without
  // --check write: the first appends the tree's bin, so --first still has something to do (2), and
  // the second puts it in front, after which the same checks give 0.
  const struct {
    Args args;
    int status;
  } steps[] = {
      {{"--check", "--first", "C:\\ruk"}, 2},
      {{"C:\\ruk"}, 0},
      {{"--check", "C:\\ruk"}, 0},
      {{"--check", "--first", "C:\\ruk"}, 2},
      {{"--check", "--switch", "C:\\ruk"}, 0},
      {{"--check", "--switch", "--first", "C:\\ruk"}, 2},
      {{"--check", "--switch", "D:\\ruk12"}, 2},
      {{"--first", "C:\\ruk"}, 0},
      {{"--check", "--first", "C:\\ruk"}, 0},
      {{"--check", "--switch", "--first", "C:\\ruk"}, 0},
  };
  for (const auto& step : steps) {
    std::string row;
    for (const std::string& arg : step.args) row += " " + arg;
    const Result result = tandrivo(step.args);
    EXPECT_EQ(result.status, step.status) << row << "\n" << result.out << result.err;
  }
  // The run with --first adds its entry in front and leaves the earlier appended one, hence the
  // bin twice.
  EXPECT_EQ(dump().at("PATH"), sz(u"C:\\ruk\\bin;C:\\mine;C:\\ruk\\bin"));
  const Result dry = tandrivo({"--dry-run", "--switch", "D:\\ruk12"});
  EXPECT_EQ(dry.status, 0);
  EXPECT_NE(dry.out.find("Then the run for the ruk root directory D:\\ruk12:\r\n"),
            std::string::npos);
  // The 11 adds up the two runs: 10 variables for the first and PATH alone for the second, which
  // found the other values already set. PATH thus counts twice.
  EXPECT_NE(dry.out.find("2 runs would be taken back, changing 11 variables, and the run would "
                         "change 10\r\n"),
            std::string::npos)
      << dry.out;
  EXPECT_EQ(tandrivo({"--undo", "--all"}).status, 0);
  // The extra parentheses keep the macro from splitting its argument at the comma inside the
  // braces.
  EXPECT_EQ(dump(), (Values{{"PATH", sz(u"C:\\mine")}}));
  const Result refused = tandrivo({"--undo", "--switch", "C:\\ruk"});
  EXPECT_EQ(refused.status, 1);
  const std::string conflict =
      "Error: --undo and --switch cannot go together; tandrivo /? lists the options. No changes "
      "to registry was made.\r\n";
  EXPECT_EQ(refused.err, conflict);
  EXPECT_NE(readme().find(unixLines(conflict)), std::string::npos);
}

// With C:\othertools\gcc.exe first on the machine's PATH, --machine --first
// puts the tree's gcc before it for every new process; --undo --machine gives
// the machine's environment back byte for byte. In the user's environment,
// --first says why it cannot win there.
TEST_F(SwitchUnderWineTest, MachineFirstWinsOverAnotherCompilerFirstOnTheMachinesPath) {
  const OtherCompilers others;
  // A root with a space in it, apart from the C:\ruk used for the user's run.
  const std::string tree = winePrefix() + "/drive_c/Program Files/ruk";
  ASSERT_EQ(runProcess({"/bin/mkdir", "-p", tree + "/bin"}).status, 0);
  // The copied program prints its own path, so the output tells which gcc.exe was run.
  ASSERT_EQ(runProcess({"/bin/cp", IAM_EXE, tree + "/bin/gcc.exe"}).status, 0);
  // Read once the other compilers are in place, so the undo is expected to leave their folder on
  // the machine's PATH.
  const Values machineBefore = dumpMachine();

  const Result user = tandrivo({"--first", "C:\\ruk"});
  EXPECT_EQ(user.status, 0);
  const std::string wins =
      "Warning: --first puts C:\\ruk\\bin first on the user's PATH, but every program searches "
      "the machine's PATH before it; tandrivo --machine --first C:\\ruk, run as an "
      "administrator, puts the tree first for every program, and tandrivo --shell C:\\ruk or "
      "tandrivo --print FORMAT C:\\ruk for one console or job.\r\n";
  // Compared whole, so the order of the warnings counts too. They leave the status at 0.
  EXPECT_EQ(user.err,
            "Warning: C:\\othertools\\gcc.exe comes first on the machine's PATH, so gcc runs it, "
            "not C:\\ruk\\bin\\gcc.exe.\r\n"
            "Warning: C:\\othertools\\mingw32-make.exe comes first on the machine's PATH, so "
            "mingw32-make runs it, not C:\\ruk\\bin\\mingw32-make.exe.\r\n" +
                wins);
  EXPECT_NE(readme().find(unixLines(wins)), std::string::npos);
  // Takes the user's run back first, so that the machine run alone decides which gcc is found
  // below.
  EXPECT_EQ(tandrivo({"--undo"}).status, 0);

  const Result machine = tandrivo({"--machine", "--first", "C:\\Program Files\\ruk"});
  EXPECT_EQ(machine.status, 0) << machine.err;
  EXPECT_EQ(machine.err, "");
  // The launch below has to meet the machine PATH just written, so it comes after a restart of the
  // server.
  restartWineServer();
  const Result gcc = runWine({LAUNCH_EXE, "gcc"});
  EXPECT_EQ(gcc.status, 0) << gcc.err;
  EXPECT_EQ(gcc.out, "C:\\Program Files\\ruk\\bin\\gcc.exe\r\n");

  const Result undone = tandrivo({"--undo", "--machine"});
  EXPECT_EQ(undone.status, 0) << undone.err;
  EXPECT_EQ(dumpMachine(), machineBefore);
  EXPECT_EQ(dump(), Values{});
  runProcess({"/bin/rm", "-rf", tree});
}

}  // namespace
}  // namespace e2e
