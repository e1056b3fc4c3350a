// The Win32 platform: each of its seams, made by the file of its own.
#include <memory>
#include <utility>

#include "platform/win32.h"

namespace tandrivo {
namespace {

// Owns one Win32 object for each part of the platform, all built during construction and lent out
// by reference, so no reference may outlive the platform.
class Win32Platform : public Platform {
 public:
  // A path left empty in `keys` makes the registry code fall back to the scope's own.
  explicit Win32Platform(Win32Keys keys) : environments_(makeWin32Environments(std::move(keys))) {}

  // Dereferenced unchecked, here and below: each make function must return an object, never null.
  Host& host() override { return *host_; }
  Environments& environments() override { return *environments_; }
  RunLocks& locks() override { return *locks_; }
  Notifier& notifier() override { return *notifier_; }
  Clock& clock() override { return *clock_; }
  MachineView& machine() override { return *machine_; }
  FolderSecurity& folders() override { return *folders_; }

 private:
  // Without an initializer here, since it alone needs the constructor's keys.
  std::unique_ptr<Environments> environments_;
  std::unique_ptr<Host> host_ = makeWin32Host();
  std::unique_ptr<RunLocks> locks_ = makeWin32RunLocks();
  std::unique_ptr<Notifier> notifier_ = makeWin32Notifier();
  std::unique_ptr<Clock> clock_ = makeWin32Clock();
  std::unique_ptr<MachineView> machine_ = makeWin32MachineView();
  std::unique_ptr<FolderSecurity> folders_ = makeWin32FolderSecurity();
};

}  // namespace

std::unique_ptr<Platform> makeWin32Platform(Win32Keys keys) {
  return std::make_unique<Win32Platform>(std::move(keys));
}

}  // namespace tandrivo
