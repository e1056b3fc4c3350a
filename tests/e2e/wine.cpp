/*
 * Runs programs under Wine as child processes, collects their exit status and output through
 * temporary files, and reads and changes the prefix's registry by running regtool. A command goes
 * through start, which sets the environment and spawns it, and then through finish, which waits,
 * reads the two output files and deletes them. Registry values become regtool operations in setOps
 * and come back as text that parseDump decodes. Values too long for a command line wait in files
 * listed in dataFiles, which the next regtool call deletes, so operations from setOps must go to
 * that very call.
 */
#include "wine.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sstream>

#include <gtest/gtest.h>

extern char** environ;

namespace e2e {
namespace {

std::string toHex(std::string_view bytes) {
  std::ostringstream out;
  // The unary plus prints the byte as a number instead of a character. The width is set again for
  // each byte because it holds for one output only: 0x0A becomes "0a".
  for (const unsigned char c : bytes) out << std::hex << std::setw(2) << std::setfill('0') << +c;
  return out.str();
}

std::string fromHex(std::string_view hex) {
  std::string bytes;
  // A lone hyphen stands for empty data, since an empty field could not be told apart in a line
  // split at spaces. Otherwise two digits make one byte: "4100" gives 41 and 00.
  if (hex == "-") return bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  }
  return bytes;
}

}  // namespace

std::string slurp(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::u16string fromUtf16(const std::string& bytes) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // The low byte comes first. Without the casts to unsigned char a byte from 0x80 up could be
    // sign-extended: E9 00 would give 0xFFE9 instead of 0x00E9.
    text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                  (static_cast<unsigned char>(bytes[i + 1]) << 8));
  }
  return text;
}

const std::string& winePrefix() {
  // Worked out on the first call and kept, so a later change of the variable has no effect. An
  // empty variable counts as unset.
  static const std::string prefix = [] {
    const char* own = std::getenv("TANDRIVO_E2E_PREFIX");
    return std::string(own != nullptr && *own != '\0' ? own : WINE_PREFIX);
  }();
  return prefix;
}

bool waitForFile(const std::string& path) {
  struct stat info {};
  // 2000 tries, 10 ms apart, make the 20 seconds. Existence is all that is checked: the file may
  // still be empty when this returns true.
  for (int i = 0; i < 2000; ++i) {
    if (stat(path.c_str(), &info) == 0) return true;
    usleep(10 * 1000);
  }
  return false;
}

namespace {

// The display of the suite's X server, which the prefix's setup started and
// named in PREFIX.display; empty for a prefix without one.
const std::string& suiteDisplay() {
  static const std::string display = [] {
    // A file holding "99" and a newline gives ":99". A missing file reads as empty and stays
    // empty, without the colon, which start takes as no display.
    std::string number = slurp(winePrefix() + ".display");
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
    return number.empty() ? number : ":" + number;
  }();
  return display;
}

Started start(const std::vector<std::string>& args, const std::string& wineDebug = "-all") {
  // These calls change the test process's own environment, which the child then receives through
  // environ; each start sets them afresh, so one call's wineDebug does not linger into the next.
  setenv("WINEPREFIX", winePrefix().c_str(), 1);
  // Every program of the prefix on one display, the one its desktop process
  // drew on; none from the environment the tests were started in.
  if (suiteDisplay().empty()) {
    unsetenv("DISPLAY");
  } else {
    setenv("DISPLAY", suiteDisplay().c_str(), 1);
  }
  setenv("WINEDEBUG", wineDebug.c_str(), 1);
  setenv("LC_ALL", "C.UTF-8", 1);  // Wine reads Unix arguments in the locale's charset

  // Output goes to files and not pipes, so a program can write any amount while nobody is reading,
  // as when several run at once, and never blocks on a full pipe.
  char outPath[] = "/tmp/tandrivo-e2e-out-XXXXXX";
  char errPath[] = "/tmp/tandrivo-e2e-err-XXXXXX";
  const int outFd = mkstemp(outPath);
  const int errFd = mkstemp(errPath);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // A program that reads its standard input meets the end of file at once instead of waiting on
  // the terminal of the test run.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  posix_spawn_file_actions_adddup2(&actions, errFd, 2);

  // The spawn call wants pointers to writable characters, so the arguments are copied. The
  // pointers in argv point into this copy, which must stay unchanged until the spawn is done.
  std::vector<std::string> command = args;
  std::vector<char*> argv;
  argv.reserve(command.size() + 1);
  for (std::string& arg : command) argv.push_back(arg.data());
  argv.push_back(nullptr);

  Started started{-1, outPath, errPath};
  pid_t pid = -1;
  // The program must be given by its path, as posix_spawn does not search PATH. If it fails, pid
  // stays -1, and finish then skips the wait and reports status -1.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) started.pid = pid;
  posix_spawn_file_actions_destroy(&actions);
  close(outFd);
  close(errFd);
  return started;
}

}  // namespace

Result finish(const Started& started) {
  Result result;
  if (started.pid > 0) {
    int status = 0;
    waitpid(static_cast<pid_t>(started.pid), &status, 0);
    // A program ended by a signal has no exit code and gets -1, the same as one that never
    // started.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  result.out = slurp(started.outPath);
  result.err = slurp(started.errPath);
  // The files are gone after this, so finish or end may be called once for each Started.
  std::remove(started.outPath.c_str());
  std::remove(started.errPath.c_str());
  return result;
}

Result end(const Started& started) {
  // Until finish has waited for it, the pid cannot pass to another process, even if the program
  // has already ended. In that case its real exit code is still what comes back.
  if (started.pid > 0) kill(static_cast<pid_t>(started.pid), SIGKILL);
  return finish(started);
}

Started startProcess(const std::vector<std::string>& args) {
  return start(args);
}

Result runProcess(const std::vector<std::string>& args) {
  return finish(start(args));
}

std::vector<Result> runAtOnce(const std::vector<std::vector<std::string>>& commands) {
  std::vector<Started> started;
  started.reserve(commands.size());
  // All are started before the first wait, so that they overlap. The results keep the order of the
  // commands, whichever ends first.
  for (const auto& args : commands) started.push_back(start(args));
  std::vector<Result> results;
  results.reserve(started.size());
  for (const Started& one : started) results.push_back(finish(one));
  return results;
}

namespace {

// Now and then, on a loaded machine, Wine ends a program it was starting with
// status 1 before the program has said a word (at most "wine client error:
// ..."). No program these tests run exits 1 without a message, so such a start
// is made once more, and said in the test's log.
bool wineDidNotStart(const Result& result) {
  return result.status == 1 && result.out.empty() &&
         (result.err.empty() || result.err.rfind("wine client error", 0) == 0);
}

}  // namespace

Result runWine(const std::vector<std::string>& args, const std::string& wineDebug) {
  std::vector<std::string> command = {WINE_PROGRAM};
  command.insert(command.end(), args.begin(), args.end());
  Result result = finish(start(command, wineDebug));
  if (wineDidNotStart(result)) {
    std::fprintf(stderr, "note: Wine did not start %s (%s); starting it once more\n",
                 args.empty() ? "" : args[0].c_str(), result.err.c_str());
    // The second result is returned whatever it is, so a start that fails twice reaches the test
    // as a failure.
    result = finish(start(command, wineDebug));
  }
  return result;
}

void restartWineServer() {
  runProcess({WINESERVER_PROGRAM, "-k"});
  // Waits until the killed server is gone, so that the next line starts a new one and does not
  // meet the old. The new one stays for 30 seconds after its last program.
  runProcess({WINESERVER_PROGRAM, "-w"});
  runProcess({WINESERVER_PROGRAM, "-p", "30"});
}

std::string windowsPath(const std::string& unixPath) {
  // The path must be absolute: "/tmp/a" becomes "Z:\tmp\a".
  std::string path = "Z:" + unixPath;
  for (char& c : path) c = c == '/' ? '\\' : c;
  return path;
}

std::string toAscii(std::u16string_view text) {
  std::string ascii;
  for (const char16_t unit : text) ascii += unit < 0x80 ? static_cast<char>(unit) : '?';
  return ascii;
}

void PrintTo(const Value& value, std::ostream* os) {
  *os << "{type " << value.type << ", \"";
  for (std::size_t i = 0; i + 1 < value.data.size(); i += 2) {
    const unsigned unit = static_cast<unsigned char>(value.data[i]) |
                          (static_cast<unsigned char>(value.data[i + 1]) << 8);
    if (unit >= 0x20 && unit < 0x7F) {
      *os << static_cast<char>(unit);
    } else {
      *os << "\\u" << std::hex << std::setw(4) << std::setfill('0') << unit << std::dec;
    }
  }
  if (value.data.size() % 2 != 0) *os << "<odd byte>";
  *os << "\", " << value.data.size() << " bytes}";
}

std::string utf16(std::u16string_view text, bool terminated) {
  std::string bytes;
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  // The terminator is one zero unit, two bytes: "A" becomes 41 00 00 00.
  if (terminated) bytes.append(2, '\0');
  return bytes;
}

Value sz(std::u16string_view text) {
  return {kRegSz, utf16(text)};
}
Value expandSz(std::u16string_view text) {
  return {kRegExpandSz, utf16(text)};
}
Value dword(std::uint32_t number) {
  return {4, std::string{static_cast<char>(number), '\0', '\0', '\0'}};
}

namespace {

// Data files made by setOps for the next regtool run.
std::vector<std::string> dataFiles;

}  // namespace

std::string regtool(const std::vector<std::string>& ops) {
  std::vector<std::string> args = {REGTOOL_EXE};
  args.insert(args.end(), ops.begin(), ops.end());
  const Result result = runWine(args);
  // Deleted whether or not the run succeeded, so no file is left over for a later call.
  for (const std::string& file : dataFiles) std::remove(file.c_str());
  dataFiles.clear();
  EXPECT_EQ(result.status, 0) << "regtool failed: " << result.err;
  return result.out;
}

std::vector<std::string> setOps(const Values& values) {
  std::vector<std::string> ops;
  for (const auto& [name, value] : values) {
    const std::string wideName = toHex(utf16(std::u16string(name.begin(), name.end()), false));
    const std::string type = std::to_string(value.type);
    // Hex doubles the length, so 4096 bytes become 8192 characters of command line.
    if (value.data.size() <= 4096) {
      ops.insert(ops.end(), {"set", wideName, type, value.data.empty() ? "-" : toHex(value.data)});
      continue;
    }
    // Too long for a command line: regtool reads it from a file, through
    // Wine's Z: drive.
    char path[] = "/tmp/tandrivo-e2e-data-XXXXXX";
    const int fd = mkstemp(path);
    const ssize_t written = write(fd, value.data.data(), value.data.size());
    close(fd);
    // Also catches a write that failed, which returns -1.
    EXPECT_EQ(written, static_cast<ssize_t>(value.data.size()));
    dataFiles.push_back(path);
    ops.insert(ops.end(), {"setfile", wideName, type, windowsPath(path)});
  }
  return ops;
}

Values completeRun(const std::u16string& root) {
  // Each variable's value for C:\ruk (ASCII), with `root` in its place.
  const std::string ruk = "C:\\ruk";
  Values values;
  for (const expected::Variable& variable : expected::kVariables) {
    const std::string text = variable.value;
    std::u16string value;
    for (std::size_t at = 0; at < text.size();) {
      // Only the expected text is searched, never the inserted root, so a root that itself
      // contains C:\ruk is not replaced again. With D:\t, "C:\ruk\bin" becomes "D:\t\bin".
      if (text.compare(at, ruk.size(), ruk) == 0) {
        value += root;
        at += ruk.size();
      } else {
        value += static_cast<char16_t>(text[at++]);
      }
    }
    values.emplace(variable.name, sz(value));
  }
  return values;
}

void startFrom(const Values& environment) {
  // The values of `environment` go to the key selected last, so Environment has to come after the
  // records key.
  std::vector<std::string> ops = {"key", "Software\\Tandrivo", "purge",
                                  "key", "Environment",        "clear"};
  const std::vector<std::string> set = setOps(environment);
  ops.insert(ops.end(), set.begin(), set.end());
  regtool(ops);
}

Result tandrivo(const std::vector<std::string>& args) {
  std::vector<std::string> command = {TANDRIVO_EXE};
  command.insert(command.end(), args.begin(), args.end());
  return runWine(command);
}

namespace {

Values parseDump(const std::string& dumped) {
  Values values;
  std::istringstream lines(dumped);
  std::string name, data;
  std::uint32_t type = 0;
  // Each value is three fields: name in hex, type in decimal, data in hex. Splitting at white
  // space also swallows the CR of each line end; reading stops at the first incomplete triple.
  while (lines >> name >> type >> data)
    values[toAscii(fromUtf16(fromHex(name)))] = {type, fromHex(data)};
  return values;
}

}  // namespace

Values dump(const std::string& subkey) {
  return parseDump(regtool({"key", subkey, "dump"}));
}

Values dumpMachine() {
  return parseDump(regtool({"machine", "dump"}));
}

// The values are saved before the body runs, so they are what the machine held before any change
// made here.
MachineEnvironment::MachineEnvironment() : saved_(dumpMachine()) {
  regtool({"machinekey", "Software\\Tandrivo", "purge"});
}

MachineEnvironment::~MachineEnvironment() {
  plant({});
  regtool({"machinekey", "Software\\Tandrivo", "purge"});
  EXPECT_EQ(dumpMachine(), saved_) << "the machine's environment was not put back";
}

void MachineEnvironment::plant(const Values& changed) const {
  // Starts from the saved values and not from the current ones, so changes of an earlier plant do
  // not pile up.
  Values values = saved_;
  for (const auto& [name, value] : changed) {
    if (value.type == 0 && value.data.empty()) {
      values.erase(name);
    } else {
      values[name] = value;
    }
  }
  // The key is emptied first; otherwise a value erased from the list above would stay in the
  // registry.
  std::vector<std::string> ops = {"machine", "clear"};
  const std::vector<std::string> set = setOps(values);
  ops.insert(ops.end(), set.begin(), set.end());
  regtool(ops);
}

namespace {

const char* const kCompilerFolders[] = {"othertools", "ruk/bin"};
const char* const kCompilers[] = {"gcc.exe", "mingw32-make.exe"};

}  // namespace

OtherCompilers::OtherCompilers() {
  for (const char* folder : kCompilerFolders) {
    const std::string unixFolder = winePrefix() + "/drive_c/" + folder;
    EXPECT_EQ(runProcess({"/bin/mkdir", "-p", unixFolder}).status, 0);
    for (const char* program : kCompilers) {
      EXPECT_EQ(runProcess({"/bin/cp", IAM_EXE, unixFolder + "/" + program}).status, 0);
    }
  }
  // machine_ was constructed before this body, so the saved PATH is the untouched one. The machine
  // must have a PATH, or at() throws.
  const Value& path = machine_.saved().at("PATH");
  std::u16string text = fromUtf16(path.data);
  // Drops the stored terminator, since utf16 adds one at the end of the new text. Without a zero,
  // find gives npos and the whole text stays.
  text = text.substr(0, text.find(u'\0'));
  machine_.plant({{"PATH", {path.type, utf16(u"C:\\othertools;" + text)}}});
  runProcess({WINESERVER_PROGRAM, "-k"});
}

OtherCompilers::~OtherCompilers() {
  runProcess({"/bin/rm", "-rf", winePrefix() + "/drive_c/othertools"});
  // Only the two programs are removed here, not the folder, unlike othertools, which goes
  // entirely.
  for (const char* program : kCompilers) {
    runProcess({"/bin/rm", "-f", winePrefix() + "/drive_c/ruk/bin/" + program});
  }
  // Comes before the server is ended, so that processes under the next one get the old PATH. The
  // destructor of machine_ runs after this body, and plants and checks the values once more.
  machine_.plant({});
  runProcess({WINESERVER_PROGRAM, "-k"});
  runProcess({WINESERVER_PROGRAM, "-p", "30"});  // warm again for the other tests
}

}  // namespace e2e
