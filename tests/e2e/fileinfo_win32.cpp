// fileinfo FILE: prints what Windows reads of a program's version resource
// and its embedded manifest, for the release tests.
#include <windows.h>

#include <cstdio>
#include <vector>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(argv[1], &handle);
  std::vector<BYTE> info(size);
  if (size == 0 || !GetFileVersionInfoW(argv[1], 0, size, info.data())) {
    std::fprintf(stderr, "fileinfo: no version resource\n");
    return 1;
  }
  // VerQueryValueW returns pointers into `info`, here and in the loop below, so the buffer must
  // outlive `fixed` and `value`.
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length)) {
    // Each DWORD packs two 16-bit parts: a dwFileVersionMS of 0x00010002 prints as 1.2.
    std::printf("Fixed=%u.%u.%u.%u\n", unsigned{HIWORD(fixed->dwFileVersionMS)},
                unsigned{LOWORD(fixed->dwFileVersionMS)}, unsigned{HIWORD(fixed->dwFileVersionLS)},
                unsigned{LOWORD(fixed->dwFileVersionLS)});
  }
  for (const wchar_t* name : {L"ProductName", L"FileDescription", L"FileVersion", L"ProductVersion",
                              L"LegalCopyright", L"OriginalFilename"}) {
    wchar_t path[128];
    // Only the 040904B0 string table is searched; a name it lacks prints no line and is not an
    // error.
    swprintf(path, 128, L"\\StringFileInfo\\040904B0\\%ls", name);
    wchar_t* value = nullptr;
    if (VerQueryValueW(info.data(), path, reinterpret_cast<void**>(&value), &length)) {
      std::printf("%ls=%ls\n", name, value);
    }
  }

  // Loaded as a data file, the program is mapped for its resources without running any of its
  // code.
  const HMODULE module = LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
  const HRSRC manifest = module ? FindResourceW(module, MAKEINTRESOURCEW(1), RT_MANIFEST) : nullptr;
  if (manifest != nullptr) {
    const auto* text = static_cast<const char*>(LockResource(LoadResource(module, manifest)));
    // The resource need not end in a NUL, so its size bounds what is printed.
    std::printf("Manifest=%.*s\n", static_cast<int>(SizeofResource(module, manifest)), text);
  }
  return 0;
}
