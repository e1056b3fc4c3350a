// listener: a top-level window that records every WM_SETTINGCHANGE it gets.
//
//   listener FILE MS [hang]
//
// Once its window exists it creates FILE.ready; then, for MS milliseconds,
// it appends one line to FILE for each WM_SETTINGCHANGE: the message's text,
// a tab, and what PATH in HKEY_CURRENT_USER\Environment holds at that moment,
// in UTF-8. With "hang" it then sleeps in its handler for six seconds, as a
// program that does not answer.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

const wchar_t* file = nullptr;
bool hang = false;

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
    const auto* text = reinterpret_cast<const wchar_t*>(lParam);
    const std::string line = utf8(text ? text : L"(null)") + "\t" + utf8(storedPath()) + "\n";
    if (FILE* out = _wfopen(file, L"ab")) {
      std::fwrite(line.data(), 1, line.size(), out);
      std::fclose(out);
    }
    if (hang) Sleep(6000);
    return 0;
  }
  if (message == WM_TIMER) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  file = argv[1];
  hang = argc > 3 && std::wcscmp(argv[3], L"hang") == 0;
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = handle;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"TandrivoTestListener";
  if (!RegisterClassW(&windowClass)) return 3;
  // Top level, never shown: a broadcast reaches it all the same.
  HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"listener", WS_OVERLAPPEDWINDOW, 0,
                                0, 100, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
  if (window == nullptr) return 4;
  SetTimer(window, 1, static_cast<UINT>(std::wcstoul(argv[2], nullptr, 10)), nullptr);
  const std::wstring ready = std::wstring(file) + L".ready";
  if (FILE* out = _wfopen(ready.c_str(), L"wb")) std::fclose(out);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}
