// listener: top-level windows that record every WM_SETTINGCHANGE they get.
//
//   listener FILE        one window, which answers
//   listener FILE hang   three windows of one thread, which stops answering
//                        at the first notice, until it is ended
//   listener end FILE    ends the listener of FILE, once it has handled every
//                        notice sent to it before
//
// Once its windows exist it creates FILE.ready; then it appends one line to
// FILE for each WM_SETTINGCHANGE: the message's text, a tab, and what PATH in
// HKEY_CURRENT_USER\Environment holds at that moment, in UTF-8. Its windows
// are titled FILE, so that `listener end` finds them; the sentinel it sends
// is a message of the test's own, handled after any sent to it before.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

const wchar_t kClass[] = L"TandrivoTestListener";
const wchar_t* file = nullptr;
bool hang = false;

UINT sentinel() {
  static const UINT message = RegisterWindowMessageW(L"TandrivoTestListenerEnd");
  return message;
}

std::string utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

std::wstring storedPath() {
  wchar_t data[32768] = {};
  DWORD size = sizeof data - sizeof(wchar_t);
  if (RegGetValueW(HKEY_CURRENT_USER, L"Environment", L"PATH",
                   RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, data,
                   &size) != ERROR_SUCCESS) {
    return L"(none)";
  }
  return data;
}

LRESULT CALLBACK handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTINGCHANGE) {
    // The message carries its text in lParam, as Windows defines it.
    const auto* text =
        reinterpret_cast<const wchar_t*>(lParam);  // NOLINT(performance-no-int-to-ptr)
    const std::string line = utf8(text ? text : L"(null)") + "\t" + utf8(storedPath()) + "\n";
    if (FILE* out = _wfopen(file, L"ab")) {
      std::fwrite(line.data(), 1, line.size(), out);
      std::fclose(out);
    }
    // A program that never answers again: its other windows wait too.
    if (hang) Sleep(INFINITE);
    return 0;
  }
  if (message == sentinel()) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

int end(const wchar_t* name) {
  HWND window = FindWindowW(kClass, name);
  if (window == nullptr) {
    std::fprintf(stderr, "listener: no window %ls\n", name);
    return 3;
  }
  // Returns once the listener has handled it, and so all sent before it.
  SendMessageW(window, sentinel(), 0, 0);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wcscmp(argv[1], L"end") == 0) return end(argv[2]);
  if (argc < 2) return 2;
  file = argv[1];
  hang = argc > 2 && std::wcscmp(argv[2], L"hang") == 0;
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = handle;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = kClass;
  if (!RegisterClassW(&windowClass)) return 3;
  sentinel();
  // Top level, never shown: a broadcast reaches them all the same. A hung
  // program's three windows keep a broadcast waiting a second each.
  for (int i = 0; i < (hang ? 3 : 1); ++i) {
    if (CreateWindowExW(0, kClass, file, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                        windowClass.hInstance, nullptr) == nullptr) {
      return 4;
    }
  }
  const std::wstring ready = std::wstring(file) + L".ready";
  if (FILE* out = _wfopen(ready.c_str(), L"wb")) std::fclose(out);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
