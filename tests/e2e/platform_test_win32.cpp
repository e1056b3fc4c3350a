// Tests of the Win32 platform itself, run under Wine: the lock that keeps runs
// apart, with a short bound; the rights the environment key is opened with;
// values stored and read back byte for byte; the helpers the Win32 files
// share. The registry work is done in a
// scratch key under HKEY_CURRENT_USER\Software, cleared first, and read back
// with the registry's own calls, not the platform's.
//
//   platform_test [CASE]   runs every case, or the one named; status 1 on a failure
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/machine.h"
#include "platform/system_win32.h"
#include "platform/win32.h"
#include "test_win32.h"

namespace {

using tandrivo::LockResult;
using tandrivo::Platform;
using tandrivo::SystemError;
using tandrivo::ValueRead;
using tandrivo::ValueType;

int failures = 0;

void check(bool ok, const char* what, int line, const std::string& detail = {}) {
  if (ok) return;
  ++failures;
  std::printf("  line %d: %s%s%s\n", line, what, detail.empty() ? "" : ": ", detail.c_str());
}
#define CHECK(condition) check((condition), #condition, __LINE__)
#define CHECK_SAY(condition, detail) check((condition), #condition, __LINE__, (detail))

const wchar_t kScratch[] = L"Software\\TandrivoPlatformTest";
const tandrivo::Win32Keys kKeys{L"Software\\TandrivoPlatformTest\\Environment",
                                L"Software\\TandrivoPlatformTest\\Own"};

// UTF-16LE bytes of `text`, with the terminating zero unless told otherwise.
std::string utf16(const std::wstring& text, bool terminated = true) {
  std::string bytes;
  for (const wchar_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>((unit >> 8) & 0xFF);
  }
  if (terminated) bytes.append(2, '\0');
  return bytes;
}

std::string hex(const std::string& bytes) {
  std::string out;
  char pair[4];
  for (const char c : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
    out += pair;
  }
  return out.size() > 80 ? out.substr(0, 80) + "... (" + std::to_string(bytes.size()) + " bytes)"
                         : out;
}

// A scratch key that holds nothing but an empty environment key.
// The scratch environment key, opened for reading and setting; null, with
// the failure counted, when it cannot be.
std::unique_ptr<tandrivo::EnvironmentKey> openScratch(tandrivo::Platform& platform) {
  tandrivo::OpenedEnvironment opened =
      platform.environments().openEnvironment(tandrivo::Scope::User, tandrivo::Access::ReadWrite);
  CHECK_SAY(opened.error == ERROR_SUCCESS, std::to_string(opened.error));
  return std::move(opened.key);
}

void clearScratch() {
  RegDeleteTreeW(HKEY_CURRENT_USER, kScratch);
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, kKeys.environment.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                  nullptr, &key, nullptr);
  RegCloseKey(key);
}

// A value as the registry stores it, read with the registry's own call.
struct Stored {
  LONG status = ERROR_SUCCESS;
  DWORD type = REG_NONE;
  std::string data;
};
Stored stored(const std::wstring& key, const std::wstring& name) {
  Stored value;
  DWORD size = 0;
  value.status = RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(),
                              RRF_RT_ANY | RRF_NOEXPAND, &value.type, nullptr, &size);
  if (value.status != ERROR_SUCCESS) return value;
  value.data.resize(size);
  value.status = RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(),
                              RRF_RT_ANY | RRF_NOEXPAND, &value.type, value.data.data(), &size);
  value.data.resize(size);
  return value;
}

// The name of the run lock, worked out apart from the platform.
std::wstring lockName() {
  return test_win32::runLockName();
}

// A handle of the test's on the lock, which keeps it in being while threads
// take it and let it go: once its last handle is closed a lock is gone, and
// the next to open it finds a new one, neither held nor abandoned.
class KeptLock {
 public:
  KeptLock() : handle_(CreateMutexW(nullptr, FALSE, lockName().c_str())) {}
  KeptLock(const KeptLock&) = delete;
  KeptLock& operator=(const KeptLock&) = delete;
  ~KeptLock() { CloseHandle(handle_); }

 private:
  HANDLE handle_;
};

// Another thread that owns the lock until told to let it go, by giving it
// back or by ending without doing so, which leaves it abandoned.
class Holder {
 public:
  explicit Holder(bool abandon) : abandon_(abandon) {
    thread_ = CreateThread(nullptr, 0, hold, this, 0, nullptr);
    WaitForSingleObject(owned_, INFINITE);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  ~Holder() {
    letGo();
    CloseHandle(owned_);
    CloseHandle(go_);
  }
  void letGo() {
    if (thread_ == nullptr) return;
    SetEvent(go_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
  }

 private:
  static DWORD WINAPI hold(void* parameter) {
    auto* holder = static_cast<Holder*>(parameter);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, lockName().c_str());
    WaitForSingleObject(mutex, INFINITE);
    SetEvent(holder->owned_);
    WaitForSingleObject(holder->go_, INFINITE);
    if (!holder->abandon_) ReleaseMutex(mutex);
    CloseHandle(mutex);
    return 0;
  }

  bool abandon_;
  HANDLE owned_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE go_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread_ = nullptr;
};

// What a thread other than this one finds of the lock when it tries to take
// it without waiting: WAIT_OBJECT_0 when it is free.
DWORD tryLockElsewhere() {
  struct Try {
    static DWORD WINAPI run(void*) {
      HANDLE mutex = CreateMutexW(nullptr, FALSE, lockName().c_str());
      const DWORD result = WaitForSingleObject(mutex, 0);
      if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) ReleaseMutex(mutex);
      CloseHandle(mutex);
      return result;
    }
  };
  HANDLE thread = CreateThread(nullptr, 0, Try::run, nullptr, 0, nullptr);
  WaitForSingleObject(thread, INFINITE);
  DWORD result = WAIT_FAILED;
  GetExitCodeThread(thread, &result);
  CloseHandle(thread);
  return result;
}

const char* outcome(LockResult::Outcome value) {
  switch (value) {
    case LockResult::Outcome::Held:
      return "Held";
    case LockResult::Outcome::Busy:
      return "Busy";
    case LockResult::Outcome::Failed:
      return "Failed";
  }
  return "?";
}

void lockIsBusyUntilTheBoundWhileHeldElsewhere() {
  const KeptLock kept;
  const auto platform = tandrivo::makeWin32Platform(kKeys);
  const Holder holder(false);
  const ULONGLONG started = GetTickCount64();
  const LockResult lock = platform->locks().lockRuns(tandrivo::Scope::User, 300);
  const ULONGLONG waited = GetTickCount64() - started;
  CHECK_SAY(lock.outcome == LockResult::Outcome::Busy, outcome(lock.outcome));
  // The wait's clock ticks coarser than a millisecond.
  CHECK_SAY(waited >= 280, std::to_string(waited) + " ms");
}

// Taken at once when the other thread gives it back, and taken over when it
// ends holding it.
void lockLetGoElsewhereIsTaken() {
  for (const bool abandon : {false, true}) {
    const KeptLock kept;
    const auto platform = tandrivo::makeWin32Platform(kKeys);
    Holder holder(abandon);
    holder.letGo();
    const LockResult lock = platform->locks().lockRuns(tandrivo::Scope::User, 300);
    CHECK_SAY(lock.outcome == LockResult::Outcome::Held,
              std::string(abandon ? "abandoned: " : "given back: ") + outcome(lock.outcome));
    CHECK(tryLockElsewhere() == WAIT_TIMEOUT);
  }
}

// Given back when its guard is let go, and when the guard goes with the
// platform while holding it.
void lockIsGivenBack() {
  const KeptLock kept;  // one merely closed, not given back, stays taken
  {
    const auto platform = tandrivo::makeWin32Platform(kKeys);
    LockResult held = platform->locks().lockRuns(tandrivo::Scope::User, 300);
    CHECK(held.outcome == LockResult::Outcome::Held);
    held.guard.reset();
    CHECK(tryLockElsewhere() == WAIT_OBJECT_0);
    const LockResult again = platform->locks().lockRuns(tandrivo::Scope::User, 300);
    CHECK(again.outcome == LockResult::Outcome::Held);
  }
  CHECK(tryLockElsewhere() == WAIT_OBJECT_0);
}

LONG grant(DWORD rights) {
  return test_win32::setKeyAccess(kKeys.environment, rights);
}

// Reading and setting values is all the platform asks of the key: it opens
// one that grants no more, and works in it.
void environmentKeyNeedsOnlyReadAndSet() {
  CHECK(grant(KEY_QUERY_VALUE | KEY_SET_VALUE) == ERROR_SUCCESS);
  HKEY full = nullptr;
  // Else the DACL would not be enforced, and the case would prove nothing.
  CHECK(RegOpenKeyExW(HKEY_CURRENT_USER, kKeys.environment.c_str(), 0, KEY_ALL_ACCESS, &full) ==
        ERROR_ACCESS_DENIED);
  if (full != nullptr) RegCloseKey(full);
  const auto platform = tandrivo::makeWin32Platform(kKeys);
  const tandrivo::OpenedEnvironment opened =
      platform->environments().openEnvironment(tandrivo::Scope::User, tandrivo::Access::ReadWrite);
  CHECK_SAY(opened.error == ERROR_SUCCESS, std::to_string(opened.error));
  if (!opened.key) return;
  CHECK(opened.key->writeValue("PATH", ValueType::String, "C:\\a") == ERROR_SUCCESS);
  const ValueRead read = opened.key->readValue("PATH");
  CHECK(read.outcome == ValueRead::Outcome::Found && read.data == utf16(L"C:\\a"));
  CHECK(grant(test_win32::kAnyone) == ERROR_SUCCESS);
}

// The environment key is opened, never created.
void missingEnvironmentKeyIsNotCreated() {
  RegDeleteTreeW(HKEY_CURRENT_USER, kKeys.environment.c_str());
  const auto platform = tandrivo::makeWin32Platform(kKeys);
  const tandrivo::OpenedEnvironment opened =
      platform->environments().openEnvironment(tandrivo::Scope::User, tandrivo::Access::ReadWrite);
  CHECK_SAY(opened.error == ERROR_FILE_NOT_FOUND, std::to_string(opened.error));
  HKEY key = nullptr;
  CHECK(RegOpenKeyExW(HKEY_CURRENT_USER, kKeys.environment.c_str(), 0, KEY_READ, &key) ==
        ERROR_FILE_NOT_FOUND);
  if (key != nullptr) RegCloseKey(key);
}

// Data written with writeData is stored exactly as given, adding nothing,
// and read back exactly as stored.
void valuesRoundTripExactly() {
  std::wstring longText;
  while (longText.size() < 20000) longText += L"C:\\Program Files\\Tool\\bin;";
  const struct {
    const char* row;
    const char* name;
    const wchar_t* wideName;
    DWORD type;
    std::string data;
  } rows[] = {
      {"text with its terminator", "PATH", L"PATH", REG_SZ, utf16(L"C:\\a")},
      {"text without a terminator", "PATH", L"PATH", REG_SZ, utf16(L"C:\\a", false)},
      {"expandable text", "PATH", L"PATH", REG_EXPAND_SZ, utf16(L"%USERPROFILE%\\bin")},
      {"a name outside ASCII",
       "\xC5\x81\xC3\xB3"
       "d\xC5\xBA",
       L"\x0141\x00F3"
       L"d\x017A",
       REG_SZ,
       utf16(L"D:\\\x0141\x00F3"
             L"d\x017A")},
      {"data after a zero", "PATH", L"PATH", REG_SZ, utf16(L"C:\\a", true) + utf16(L"C:\\b", true)},
      {"an odd number of bytes", "PATH", L"PATH", REG_SZ, utf16(L"C:\\a", false) + "C"},
      {"no bytes", "PATH", L"PATH", REG_SZ, ""},
      {"longer than the first read", "PATH", L"PATH", REG_EXPAND_SZ, utf16(longText)},
      {"a number", "Count", L"Count", REG_DWORD, std::string("\x2A\x00\x00\x00", 4)},
  };
  for (const auto& r : rows) {
    clearScratch();
    const auto platform = tandrivo::makeWin32Platform(kKeys);
    const auto key = openScratch(*platform);
    if (!key) continue;
    const SystemError written = key->writeData(r.name, static_cast<ValueType>(r.type), r.data);
    CHECK_SAY(written == ERROR_SUCCESS, std::string(r.row) + ": " + std::to_string(written));
    const Stored back = stored(kKeys.environment, r.wideName);
    CHECK_SAY(back.status == ERROR_SUCCESS && back.type == r.type && back.data == r.data,
              std::string(r.row) + ": stored " + hex(back.data) + ", wanted " + hex(r.data));
    const ValueRead read = key->readValue(r.name);
    CHECK_SAY(read.outcome == ValueRead::Outcome::Found &&
                  read.type == static_cast<ValueType>(r.type) && read.data == r.data,
              std::string(r.row) + ": read " + hex(read.data));
  }
}

// writeValue stores text whole, with its terminating zero.
void textIsStoredWithItsTerminator() {
  clearScratch();
  const auto platform = tandrivo::makeWin32Platform(kKeys);
  const auto key = openScratch(*platform);
  if (!key) return;
  CHECK(key->writeValue("LIBRARY_PATH", ValueType::ExpandString,
                        "%HOME%\\lib;D:\\\xC5\x81\xC3\xB3"
                        "d\xC5\xBA") == ERROR_SUCCESS);
  const Stored back = stored(kKeys.environment, L"LIBRARY_PATH");
  const std::string wanted = utf16(
      L"%HOME%\\lib;D:\\\x0141\x00F3"
      L"d\x017A");
  CHECK_SAY(back.type == REG_EXPAND_SZ && back.data == wanted, hex(back.data));
}

// A value that is not there is an outcome of its own, not a failure.
void absentValuesAreNotFound() {
  clearScratch();
  const auto platform = tandrivo::makeWin32Platform(kKeys);
  const auto key = openScratch(*platform);
  if (!key) return;
  CHECK(key->readValue("PATH").outcome == ValueRead::Outcome::NotFound);
  CHECK(key->deleteValue("PATH") == ERROR_FILE_NOT_FOUND);
  CHECK(key->writeValue("PATH", ValueType::String, "C:\\a") == ERROR_SUCCESS);
  CHECK(key->deleteValue("path") == ERROR_SUCCESS);
  CHECK(stored(kKeys.environment, L"PATH").status == ERROR_FILE_NOT_FOUND);
  CHECK(key->readValue("PATH").outcome == ValueRead::Outcome::NotFound);
}

// The program's own keys: values written one by one, each byte for byte,
// replaced and deleted one by one, listed, read back; the key deleted; a key
// or value that is not there is kNotFound.
void ownKeysHoldExactlyWhatIsWritten() {
  clearScratch();
  const auto platform = tandrivo::makeWin32Platform(kKeys);
  const auto environment = openScratch(*platform);
  if (!environment) return;
  tandrivo::OwnKeys& own = environment->ownKeys();
  std::vector<std::string> names;
  std::vector<tandrivo::NamedValue> values;
  CHECK(own.listKeys("", names) == tandrivo::kNotFound);
  CHECK(own.readKey("Records\\1", values) == tandrivo::kNotFound);
  CHECK(own.writeOwnValue("Records\\1", {"Root", ValueType::String, utf16(L"C:\\ruk")}) ==
        ERROR_SUCCESS);
  CHECK(own.writeOwnValue("Records\\1", {"Stale", ValueType::Dword, std::string(4, '\1')}) ==
        ERROR_SUCCESS);
  const std::vector<tandrivo::NamedValue> wanted = {
      {"ROOT", ValueType::String, utf16(L"D:\\ruk", false)},
      {"PATH.Before", ValueType::ExpandString, utf16(L"%X%")},
  };
  for (const tandrivo::NamedValue& value : wanted) {
    CHECK(own.writeOwnValue("Records\\1", value) == ERROR_SUCCESS);
  }
  CHECK(own.deleteOwnValue("Records\\1", "stale") == ERROR_SUCCESS);
  CHECK(own.deleteOwnValue("Records\\1", "Stale") == tandrivo::kNotFound);
  const std::wstring key = kKeys.own + L"\\Records\\1";
  CHECK(stored(key, L"Stale").status == ERROR_FILE_NOT_FOUND);
  const Stored root = stored(key, L"Root");
  CHECK_SAY(root.type == REG_SZ && root.data == utf16(L"D:\\ruk", false), hex(root.data));
  CHECK(own.readKey("Records\\1", values) == ERROR_SUCCESS);
  CHECK_SAY(values.size() == 2, std::to_string(values.size()));
  for (const tandrivo::NamedValue& value : values) {
    const bool isRoot = tandrivo::sameName(value.name, "Root");
    const tandrivo::NamedValue& expected = isRoot ? wanted[0] : wanted[1];
    CHECK_SAY(value.type == expected.type && value.data == expected.data, value.name);
  }
  CHECK(own.listKeys("Records", names) == ERROR_SUCCESS);
  CHECK(names == std::vector<std::string>{"1"});
  CHECK(own.deleteKey("Records\\1") == ERROR_SUCCESS);
  CHECK(own.listKeys("Records", names) == ERROR_SUCCESS && names.empty());
  CHECK(own.readKey("Records\\1", values) == tandrivo::kNotFound);
}

// A key opened once to write several values: it is made (with the keys on
// the way) when missing, takes each value exactly, and deletes one; a value
// that is not there is not found.
void anOwnKeyOpenedOnceTakesEachValue() {
  clearScratch();
  const auto platform = tandrivo::makeWin32Platform(kKeys);
  const auto environment = openScratch(*platform);
  if (!environment) return;
  tandrivo::OwnKeys& own = environment->ownKeys();
  tandrivo::SystemError error = 5;
  {
    const std::unique_ptr<tandrivo::OwnKey> key = own.openToWrite("Records\\2", error);
    CHECK(key != nullptr && error == ERROR_SUCCESS);
    if (!key) return;
    CHECK(key->writeValue({"Root", ValueType::String, utf16(L"C:\\ruk", false)}) == ERROR_SUCCESS);
    CHECK(key->writeValue({"Runs", ValueType::MultiString, utf16(L"3") + std::string(2, '\0')}) ==
          ERROR_SUCCESS);
    CHECK(key->writeValue({"Stale", ValueType::Dword, std::string(4, '\1')}) == ERROR_SUCCESS);
    CHECK(key->deleteValue("stale") == ERROR_SUCCESS);
    CHECK(key->deleteValue("Stale") == tandrivo::kNotFound);
  }
  const std::wstring path = kKeys.own + L"\\Records\\2";
  const Stored root = stored(path, L"Root");
  CHECK_SAY(root.type == REG_SZ && root.data == utf16(L"C:\\ruk", false), hex(root.data));
  const Stored runs = stored(path, L"Runs");
  CHECK_SAY(runs.type == REG_MULTI_SZ && runs.data == utf16(L"3") + std::string(2, '\0'),
            hex(runs.data));
  CHECK(stored(path, L"Stale").status == ERROR_FILE_NOT_FOUND);
  CHECK(own.deleteKey("Records\\2") == ERROR_SUCCESS);
}

// Who may change a folder and a file in it, read from a scratch folder of
// the temporary folder: the owner is this process's account, neither is a
// link, the folder lists the file, and a missing one is not found. (Links
// are judged in the end-to-end tests, through Unix symbolic links: Wine's
// own links are not.)
void folderSecurityReadsOwnerAndRealPath() {
  const auto folders = tandrivo::makeWin32FolderSecurity();
  wchar_t temp[MAX_PATH];
  CHECK(GetTempPathW(MAX_PATH, temp) > 0);
  const std::wstring folder = std::wstring(temp) + L"TandrivoFolderTest";
  const std::wstring file = folder + L"\\gcc.exe";
  DeleteFileW(file.c_str());
  RemoveDirectoryW(folder.c_str());
  CHECK(CreateDirectoryW(folder.c_str(), nullptr) != 0);
  const HANDLE made = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  CHECK(made != INVALID_HANDLE_VALUE);
  CloseHandle(made);

  for (const std::wstring& path : {folder, file}) {
    const tandrivo::FolderRead read = folders->readObject(tandrivo::fromWide(path));
    CHECK(read.outcome == tandrivo::FolderRead::Outcome::Read);
    CHECK_SAY(read.descriptor.owner == folders->currentUser(), read.descriptor.owner);
    CHECK(!read.descriptor.nullDacl);
    CHECK(!read.descriptor.entries.empty());
    CHECK(read.persistentAcls);
    CHECK(read.link == tandrivo::FolderRead::Link::None);
    CHECK(read.directory == (path == folder));
  }
  const tandrivo::FolderListing listing = folders->listFolder(tandrivo::fromWide(folder), 10);
  CHECK(listing.outcome == tandrivo::FolderListing::Outcome::Read);
  CHECK(listing.files == std::vector<std::string>{"gcc.exe"});
  CHECK(listing.folders.empty() && !listing.truncated);
  CHECK(folders->listFolder(tandrivo::fromWide(folder), 0).truncated);

  CHECK(folders->readObject(tandrivo::fromWide(folder + L"\\missing")).outcome ==
        tandrivo::FolderRead::Outcome::NotFound);
  CHECK(folders->listFolder(tandrivo::fromWide(folder + L"\\missing"), 10).outcome ==
        tandrivo::FolderListing::Outcome::NotFound);
  DeleteFileW(file.c_str());
  RemoveDirectoryW(folder.c_str());

  // The form Windows opens a path in, and what a drive is.
  const auto machine = tandrivo::makeWin32MachineView();
  CHECK_SAY(machine->fullPath("C:\\x\\..\\ruk/./bin") == "C:\\ruk\\bin",
            machine->fullPath("C:\\x\\..\\ruk/./bin"));
  CHECK_SAY(machine->fullPath("C:\\ruk. ") == "C:\\ruk", machine->fullPath("C:\\ruk. "));
  const tandrivo::Drive c = machine->drive('C');
  CHECK(!c.remote && !c.removable && c.substituteFor.empty());
  // Wine's Windows folder is C:\windows, as a usual installation's is.
  CHECK_SAY(tandrivo::systemDriveLetter() == 'C', std::string(1, tandrivo::systemDriveLetter()));

  CHECK(folders->accountName("S-1-1-0") == "Everyone");
  CHECK(folders->accountName("S-1-5-21-9-9-9-1234") == "S-1-5-21-9-9-9-1234");
  CHECK(folders->readMachineKey("Software\\TandrivoNoSuchKey").outcome ==
        tandrivo::FolderRead::Outcome::NotFound);
  const tandrivo::FolderRead software = folders->readMachineKey("Software");
  CHECK(software.outcome == tandrivo::FolderRead::Outcome::Read);
  CHECK(!software.descriptor.owner.empty());
}

// Which of some names are files in a folder, letter case aside, whatever the
// pattern the names let its listing narrow to: one name, one extension, or
// none in common; a folder named like a program is no file. A file listed as
// no reparse point, read by its owner and access list alone, reads as itself.
void listedFilesAreFoundAndRead() {
  wchar_t temp[MAX_PATH];
  CHECK(GetTempPathW(MAX_PATH, temp) > 0);
  const std::wstring folder = std::wstring(temp) + L"TandrivoFilesInTest";
  const std::wstring files[] = {L"gcc.exe", L"make.exe", L"gcc.exe.bak", L"notes.txt"};
  CHECK(CreateDirectoryW(folder.c_str(), nullptr) != 0);
  const auto in = [&](const std::wstring& name) {
    return std::wstring(folder).append(L"\\") + name;
  };
  for (const std::wstring& name : files) {
    const HANDLE made = CreateFileW(in(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    CHECK(made != INVALID_HANDLE_VALUE);
    CloseHandle(made);
  }
  CHECK(CreateDirectoryW(in(L"ld.exe").c_str(), nullptr) != 0);
  const auto machine = tandrivo::makeWin32MachineView();
  const std::string listed = tandrivo::fromWide(folder);
  using Names = std::vector<std::string>;
  CHECK((machine->filesIn(listed, {"gcc.exe", "ld.exe", "MAKE.exe", "as.exe"}) ==
         Names{"gcc.exe", "MAKE.exe"}));
  CHECK((machine->filesIn(listed, {"GCC.EXE"}) == Names{"GCC.EXE"}));
  CHECK((machine->filesIn(listed, {"gcc.exe.bak"}) == Names{"gcc.exe.bak"}));
  CHECK(machine->filesIn(listed, {"ld.exe"}).empty());
  CHECK(
      (machine->filesIn(listed, {"notes.txt", "gcc.exe", "ld"}) == Names{"notes.txt", "gcc.exe"}));
  CHECK(machine->filesIn(listed + "\\missing", {"gcc.exe"}).empty());

  const auto folders = tandrivo::makeWin32FolderSecurity();
  const tandrivo::FolderListing listing = folders->listFolder(listed, 10);
  CHECK(listing.files.size() == 4 && listing.reparsePoints == std::vector<bool>(4, false));
  const std::string gcc = tandrivo::fromWide(in(L"gcc.exe"));
  const tandrivo::FolderRead read = folders->readListedFile(gcc);
  const tandrivo::FolderRead itself = folders->readObject(gcc);
  CHECK(read.outcome == tandrivo::FolderRead::Outcome::Read);
  CHECK(read.descriptor.owner == itself.descriptor.owner && !read.descriptor.owner.empty());
  CHECK(read.descriptor.entries.size() == itself.descriptor.entries.size());
  CHECK(!read.directory && read.link == tandrivo::FolderRead::Link::None);
  CHECK(folders->readListedFile(listed + "\\missing").outcome ==
        tandrivo::FolderRead::Outcome::NotFound);
  for (const std::wstring& name : files) DeleteFileW(in(name).c_str());
  RemoveDirectoryW(in(L"ld.exe").c_str());
  RemoveDirectoryW(folder.c_str());
}

// Past MAX_PATH a drive path takes the long form, with backslashes alone;
// shorter paths and paths of other kinds stay as they are.
void longFormPrefixesLongDrivePathsOnly() {
  const std::wstring longName(MAX_PATH, L'a');  // any drive path holding it is long
  const std::wstring justShort = L"C:\\" + std::wstring(MAX_PATH - 4, L'a');  // MAX_PATH - 1
  const std::wstring justLong = L"C:\\" + std::wstring(MAX_PATH - 3, L'a');   // MAX_PATH
  const struct {
    const char* row;
    std::wstring path;
    std::wstring wanted;
  } rows[] = {
      {"empty", L"", L""},
      {"a short drive path", L"C:\\ruk\\bin", L"C:\\ruk\\bin"},
      {"one short of MAX_PATH", justShort, justShort},
      {"MAX_PATH long", justLong, L"\\\\?\\" + justLong},
      {"long, with slashes", L"D:/ruk/" + longName + L"/bin",
       L"\\\\?\\D:\\ruk\\" + longName + L"\\bin"},
      {"a long network path", L"\\\\server\\share\\" + longName, L"\\\\server\\share\\" + longName},
      {"a long relative path", L"ruk\\" + longName, L"ruk\\" + longName},
  };
  for (const auto& r : rows) {
    const std::wstring got = tandrivo::longForm(r.path);
    CHECK_SAY(got == r.wanted, std::string(r.row) + ": " + tandrivo::fromWide(got.substr(0, 40)));
  }
}

// A variable of this process is read whole however long it is; one set and
// empty is not one that is not set.
void environmentVariablesAreReadWhole() {
  const struct {
    const char* row;
    std::optional<std::wstring> set;
    std::optional<std::string> wanted;
  } rows[] = {
      {"not set", std::nullopt, std::nullopt},
      {"empty", L"", ""},
      {"short", L"C:\\ruk", "C:\\ruk"},
      {"outside ASCII", L"D:\\\x0141\x00F3", "D:\\\xC5\x81\xC3\xB3"},
      {"fills the first buffer", std::wstring(255, L'x'), std::string(255, 'x')},
      {"one past the first buffer", std::wstring(256, L'x'), std::string(256, 'x')},
      {"long", std::wstring(32000, L'x'), std::string(32000, 'x')},
  };
  for (const auto& r : rows) {
    CHECK_SAY(
        SetEnvironmentVariableW(L"TANDRIVO_TEST_VARIABLE", r.set ? r.set->c_str() : nullptr) != 0 ||
            !r.set,
        r.row);
    const std::optional<std::string> got = tandrivo::environmentVariable("tandrivo_test_variable");
    CHECK_SAY(got == r.wanted, std::string(r.row) + ": " +
                                   (got ? std::to_string(got->size()) + " bytes" : "not set"));
  }
  SetEnvironmentVariableW(L"TANDRIVO_TEST_VARIABLE", nullptr);
}

// A folder is found past MAX_PATH too, however its separators are written; a
// file or a missing folder is not one.
void directoriesAreFoundPastMaxPath() {
  const auto platform = tandrivo::makeWin32Platform(kKeys);
  wchar_t temp[MAX_PATH];
  CHECK(GetTempPathW(MAX_PATH, temp) > 0);
  const std::wstring top = std::wstring(temp) + L"TandrivoLongTest";
  const std::wstring deep = top + L"\\" + std::wstring(150, L'a') + L"\\" + std::wstring(150, L'b');
  const std::wstring file = top + L"\\file.txt";
  const auto clear = [&] {
    DeleteFileW(file.c_str());
    RemoveDirectoryW((L"\\\\?\\" + deep).c_str());
    RemoveDirectoryW((L"\\\\?\\" + top + L"\\" + std::wstring(150, L'a')).c_str());
    RemoveDirectoryW(top.c_str());
  };
  clear();
  CHECK(CreateDirectoryW(top.c_str(), nullptr) != 0);
  CHECK(CreateDirectoryW((L"\\\\?\\" + top + L"\\" + std::wstring(150, L'a')).c_str(), nullptr) !=
        0);
  CHECK(CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr) != 0);
  const HANDLE made = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  CHECK(made != INVALID_HANDLE_VALUE);
  if (made != INVALID_HANDLE_VALUE) CloseHandle(made);
  std::wstring slashed = deep;
  for (wchar_t& c : slashed) c = c == L'\\' ? L'/' : c;
  const struct {
    const char* row;
    std::wstring path;
    bool wanted;
  } rows[] = {
      {"a folder", top, true},
      {"a folder past MAX_PATH", deep, true},
      {"one past MAX_PATH, with slashes", slashed, true},
      {"a missing one past MAX_PATH", deep + L"\\missing", false},
      {"a file", file, false},
  };
  for (const auto& r : rows) {
    CHECK_SAY(platform->host().directoryExists(tandrivo::fromWide(r.path)) == r.wanted, r.row);
  }
  clear();
}

const struct {
  const char* name;
  void (*run)();
} kCases[] = {
    {"LockIsBusyUntilTheBoundWhileHeldElsewhere", lockIsBusyUntilTheBoundWhileHeldElsewhere},
    {"LockLetGoElsewhereIsTaken", lockLetGoElsewhereIsTaken},
    {"LockIsGivenBack", lockIsGivenBack},
    {"EnvironmentKeyNeedsOnlyReadAndSet", environmentKeyNeedsOnlyReadAndSet},
    {"MissingEnvironmentKeyIsNotCreated", missingEnvironmentKeyIsNotCreated},
    {"ValuesRoundTripExactly", valuesRoundTripExactly},
    {"TextIsStoredWithItsTerminator", textIsStoredWithItsTerminator},
    {"AbsentValuesAreNotFound", absentValuesAreNotFound},
    {"OwnKeysHoldExactlyWhatIsWritten", ownKeysHoldExactlyWhatIsWritten},
    {"AnOwnKeyOpenedOnceTakesEachValue", anOwnKeyOpenedOnceTakesEachValue},
    {"FolderSecurityReadsOwnerAndRealPath", folderSecurityReadsOwnerAndRealPath},
    {"ListedFilesAreFoundAndRead", listedFilesAreFoundAndRead},
    {"LongFormPrefixesLongDrivePathsOnly", longFormPrefixesLongDrivePathsOnly},
    {"EnvironmentVariablesAreReadWhole", environmentVariablesAreReadWhole},
    {"DirectoriesAreFoundPastMaxPath", directoriesAreFoundPastMaxPath},
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  int failed = 0;
  int ran = 0;
  for (const auto& c : kCases) {
    if (argc > 1 && tandrivo::toWide(c.name) != argv[1]) continue;
    clearScratch();
    const int before = failures;
    std::printf("%s\n", c.name);
    c.run();
    ++ran;
    if (failures != before) {
      ++failed;
      std::printf("FAILED %s\n", c.name);
    }
  }
  RegDeleteTreeW(HKEY_CURRENT_USER, kScratch);
  std::printf("%d of %d cases passed\n", ran - failed, ran);
  return failed == 0 && ran > 0 ? 0 : 1;
}
