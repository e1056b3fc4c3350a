// Runs Windows programs under Wine in the tests' private prefix, and reads and
// plants registry values through regtool.exe, which shares no code with the
// program under test.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "expected_texts.h"

namespace e2e {

struct Result {
  int status = -1;
  std::string out;  // as the program wrote it, CR LF and all
  std::string err;
};

// The Wine prefix of the tests: $TANDRIVO_E2E_PREFIX when set (a test that runs
// beside the others has a prefix of its own), else the suite's.
const std::string& winePrefix();

// Runs the program `args[0]` with its arguments, in an environment that puts
// Wine on the tests' prefix and on the suite's X server, where it has one.
Result runProcess(const std::vector<std::string>& args);

// A program started and not yet waited for, its output going to files.
struct Started {
  int pid = -1;
  std::string outPath;
  std::string errPath;
};
Started startProcess(const std::vector<std::string>& args);
// Waits for it to end and collects what it wrote.
Result finish(const Started& started);
// Ends it at once, as a process that is killed ends, and collects what it wrote.
Result end(const Started& started);
// Waits for a program to create `path` (a ready file), for up to 20 seconds.
bool waitForFile(const std::string& path);
// Starts every command, then waits for them all.
std::vector<Result> runAtOnce(const std::vector<std::vector<std::string>>& commands);
// Restarts the prefix's wineserver, which stands in for the restart a run asks
// for: the old one is ended and gone, and the new one is kept up between
// programs and tests before any program starts. (A server that a program
// starts ends a few seconds after its last program, and whatever it held in
// memory, a key's access list, goes with it; a program started as it goes
// fails.)
void restartWineServer();
// Runs `args` (a Windows program and its arguments) under Wine, with Wine's
// debug channels set to `wineDebug`: its traces go to standard error.
Result runWine(const std::vector<std::string>& args, const std::string& wineDebug = "-all");
// A file's bytes; empty when it cannot be read.
std::string slurp(const std::string& path);
// A Unix path as a Windows program under Wine sees it, through drive Z:.
std::string windowsPath(const std::string& unixPath);
// ASCII characters as they are, any other as "?": for names and messages.
std::string toAscii(std::u16string_view text);

// A registry value as stored: its type and its bytes.
struct Value {
  std::uint32_t type;
  std::string data;
  bool operator==(const Value& other) const { return type == other.type && data == other.data; }
};
void PrintTo(const Value& value, std::ostream* os);

// Value names (ASCII, as stored) and values of one key.
using Values = std::map<std::string, Value>;

constexpr std::uint32_t kRegSz = 1;
constexpr std::uint32_t kRegExpandSz = 2;

// UTF-16LE bytes of `text`, with the terminating zero unless told otherwise.
std::string utf16(std::u16string_view text, bool terminated = true);
// The UTF-16 units of UTF-16LE bytes, zeros included; an odd byte is left out.
std::u16string fromUtf16(const std::string& bytes);
Value sz(std::u16string_view text);
Value expandSz(std::u16string_view text);
Value dword(std::uint32_t number);

// Where the user's records are kept, under HKEY_CURRENT_USER.
inline const std::string kRecords = "Software\\Tandrivo\\Records";
// The banner a run or an undo that changed something ends with, as printed.
inline const std::string kRestart = expected::joined(expected::restartBanner("\r\n"));

// Runs regtool with `ops` (see regtool_win32.cpp); fails the test on error.
std::string regtool(const std::vector<std::string>& ops);
// The operations that plant `values` in the current key.
std::vector<std::string> setOps(const Values& values);
// No records of earlier runs, and HKEY_CURRENT_USER\Environment holding only
// `environment`.
void startFrom(const Values& environment);
// Everything a run for `root` leaves in an environment that held nothing: the
// nine variables, CPLUS_INCLUDE_PATH with its entry, and PATH.
Values completeRun(const std::u16string& root);
// Runs tandrivo.exe with `args` under Wine.
Result tandrivo(const std::vector<std::string>& args);

// The values of HKEY_CURRENT_USER\Environment (or of `subkey`).
Values dump(const std::string& subkey = "Environment");
// The values of the machine's environment key, under HKEY_LOCAL_MACHINE.
Values dumpMachine();

// Keeps what the machine's environment key holds while a test changes it, and
// puts every value back byte for byte when it ends, with the machine's
// records (HKEY_LOCAL_MACHINE\Software\Tandrivo) gone, as they were.
class MachineEnvironment {
 public:
  MachineEnvironment();
  ~MachineEnvironment();
  MachineEnvironment(const MachineEnvironment&) = delete;
  MachineEnvironment& operator=(const MachineEnvironment&) = delete;
  const Values& saved() const { return saved_; }
  // The saved values with `changed` set over them (a value of type 0 and no
  // data deletes it), planted in the machine's key.
  void plant(const Values& changed) const;

 private:
  Values saved_;
};

// Another compiler's folder, C:\othertools, first on the machine's PATH, as
// on a CI image, holding gcc.exe and mingw32-make.exe; the tree's C:\ruk\bin
// holding its own. Each is iam.exe, which prints its own file name. The
// prefix's wineserver is restarted, so that new processes get that PATH;
// everything is put back, and restarted again, when it ends.
class OtherCompilers {
 public:
  OtherCompilers();
  ~OtherCompilers();
  OtherCompilers(const OtherCompilers&) = delete;
  OtherCompilers& operator=(const OtherCompilers&) = delete;

 private:
  MachineEnvironment machine_;
};

}  // namespace e2e
