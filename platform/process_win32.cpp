#include <windows.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/process.h"
#include "platform/system_win32.h"
#include "platform/win32.h"

namespace tandrivo {
namespace {

// Ctrl+C and Ctrl+Break go to every process of the console: the program
// started takes them as it likes, and this process keeps waiting for it, to
// hand on its status. (Ignoring them with a null handler instead would be
// inherited by the program.)
BOOL WINAPI keepWaiting(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

class Win32AppendingFile : public AppendingFile {
 public:
  explicit Win32AppendingFile(UniqueHandle file) : file_(std::move(file)) {}

  Added add(std::string_view text) override {
    LARGE_INTEGER size{};
    if (GetFileSizeEx(file_.get(), &size) == 0) return {GetLastError(), true};
    std::string data;
    if (size.QuadPart > 0) {
      LARGE_INTEGER last{};
      last.QuadPart = size.QuadPart - 1;
      char byte = '\n';
      DWORD read = 0;
      if (SetFilePointerEx(file_.get(), last, nullptr, FILE_BEGIN) == 0 ||
          ReadFile(file_.get(), &byte, 1, &read, nullptr) == 0) {
        return {GetLastError(), true};
      }
      if (read == 1 && byte != '\n') data += '\n';
    }
    data.append(text);
    const LARGE_INTEGER none{};
    DWORD written = 0;
    SystemError error = kSuccess;
    if (SetFilePointerEx(file_.get(), none, nullptr, FILE_END) == 0 ||
        WriteFile(file_.get(), data.data(), static_cast<DWORD>(data.size()), &written, nullptr) ==
            0) {
      error = GetLastError();
    } else if (written != data.size()) {
      error = ERROR_WRITE_FAULT;
    }
    if (error == kSuccess) return {};
    // Unchanged only when it is known to be: its size is what it was.
    LARGE_INTEGER after{};
    return {error, GetFileSizeEx(file_.get(), &after) != 0 && after.QuadPart == size.QuadPart};
  }

 private:
  UniqueHandle file_;
};

class Win32Process : public Process {
 public:
  std::optional<std::string> variable(std::string_view name) override {
    return environmentVariable(name);
  }

  SystemError setVariable(std::string_view name, std::string_view value) override {
    if (SetEnvironmentVariableW(toWide(name).c_str(), toWide(value).c_str()) != 0) return kSuccess;
    return GetLastError();
  }

  std::string systemDirectory() override {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    return fromWide(std::wstring_view(folder, length));
  }

  bool fileExists(std::string_view path) override {
    const DWORD attributes = GetFileAttributesW(longForm(toWide(path)).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }

  OpenedFile openToAppend(std::string_view path) override {
    // Appending alone: whatever another writer added meanwhile stays before.
    const HANDLE opened = CreateFileW(
        longForm(toWide(path)).c_str(), FILE_APPEND_DATA | FILE_READ_DATA,
        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) return {nullptr, GetLastError()};
    return {std::make_unique<Win32AppendingFile>(UniqueHandle(opened)), kSuccess};
  }

  ProgramRun run(std::string_view path, std::string_view commandLine) override {
    SetConsoleCtrlHandler(keepWaiting, TRUE);
    std::wstring line = toWide(commandLine);  // CreateProcessW may write to it
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // Handles inherited, no STARTF_USESTDHANDLES: the program gets this
    // process's standard input, output and error, whatever they are.
    if (CreateProcessW(toWide(path).c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       nullptr, &startup, &started) == 0) {
      const DWORD error = GetLastError();
      const bool notFound = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
      return {notFound ? ProgramRun::Outcome::NotFound : ProgramRun::Outcome::Failed, 0, error};
    }
    const UniqueHandle process(started.hProcess);
    const UniqueHandle thread(started.hThread);
    WaitForSingleObject(process.get(), INFINITE);
    DWORD status = 0;
    if (!GetExitCodeProcess(process.get(), &status)) {
      return {ProgramRun::Outcome::Failed, 0, GetLastError()};
    }
    return {ProgramRun::Outcome::Exited, status, kSuccess};
  }
};

}  // namespace

std::unique_ptr<Process> makeWin32Process() {
  return std::make_unique<Win32Process>();
}

}  // namespace tandrivo
