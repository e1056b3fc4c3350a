// The notice to running programs that the environment changed, sent from a
// thread of its own so that the run waits for it no longer than its bound.
#include "platform/system_win32.h"

#include <memory>

#include "platform/win32.h"

namespace tandrivo {
namespace {

// What the thread that broadcasts the change and the run that waits for it
// share, each holding a share of it. The run may stop waiting and go on while
// the thread still waits for a window: the thread's share keeps it then, and
// whichever ends last frees it.
struct Broadcast {
  UniqueHandle done{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  bool delivered = false;
  DWORD error = ERROR_SUCCESS;
};
using BroadcastShare = std::shared_ptr<Broadcast>;

DWORD WINAPI broadcastChange(void* parameter) {
  // The thread's share, handed over by the run that started it.
  const std::unique_ptr<BroadcastShare> share(static_cast<BroadcastShare*>(parameter));
  Broadcast* const broadcast = share->get();
  // user32 is loaded only for this: a run without --notify has no use for
  // the window system and starts faster without it.
  using SendMessageTimeoutFn = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM, UINT, UINT, PDWORD_PTR);
  const HMODULE user32 = LoadLibraryW(L"user32.dll");
  const FARPROC proc = user32 ? GetProcAddress(user32, "SendMessageTimeoutW") : nullptr;
  if (proc == nullptr) {
    broadcast->error = GetLastError();
  } else {
    const auto send = reinterpret_cast<SendMessageTimeoutFn>(reinterpret_cast<void (*)()>(proc));
    DWORD_PTR answer = 0;
    // Each window that is not hung gets a second; hung ones are skipped.
    if (send(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"),
             SMTO_ABORTIFHUNG, 1000, &answer) != 0) {
      broadcast->delivered = true;
    } else {
      broadcast->error = GetLastError();
    }
  }
  SetEvent(broadcast->done.get());
  return 0;
}

class Win32Notifier : public Notifier {
 public:
  BroadcastResult broadcastEnvironmentChange(std::uint32_t boundMs) override {
    const auto broadcast = std::make_shared<Broadcast>();
    if (!broadcast->done) return {BroadcastResult::Outcome::Failed, GetLastError()};
    auto share = std::make_unique<BroadcastShare>(broadcast);
    const UniqueHandle thread(CreateThread(nullptr, 0, broadcastChange, share.get(), 0, nullptr));
    if (!thread) return {BroadcastResult::Outcome::Failed, GetLastError()};
    static_cast<void>(share.release());  // the thread's now
    if (WaitForSingleObject(broadcast->done.get(), boundMs) != WAIT_OBJECT_0) {
      return {BroadcastResult::Outcome::TimedOut, kSuccess};  // left to the thread
    }
    WaitForSingleObject(thread.get(), INFINITE);
    if (broadcast->delivered) return {BroadcastResult::Outcome::Delivered, kSuccess};
    if (broadcast->error == ERROR_TIMEOUT) return {BroadcastResult::Outcome::TimedOut, kSuccess};
    return {BroadcastResult::Outcome::Failed, broadcast->error};
  }
};

}  // namespace

std::unique_ptr<Notifier> makeWin32Notifier() {
  return std::make_unique<Win32Notifier>();
}

}  // namespace tandrivo
