/*
 * Turns the arguments into one Request and hands it to the command that carries it out, whose
 * return value becomes the exit status. Help, version, usage and refusals are answered here with
 * text alone. Run, switch and undo first pass admitScope, and a list passes admitOwnKeys, so a
 * refused scope ends with status 1 before the command starts.
 */
#include "frontend/driver.h"

#include "frontend/check.h"
#include "frontend/command_line.h"
#include "frontend/key_security.h"
#include "frontend/list.h"
#include "frontend/messages.h"
#include "frontend/print.h"
#include "frontend/report.h"
#include "frontend/run.h"
#include "frontend/shell.h"
#include "frontend/switch.h"
#include "frontend/undo.h"

namespace tandrivo {

int runTandrivo(const std::vector<std::string>& args, Platform& platform, Console& console,
                Process& process) {
  // Tested before the arguments are parsed, so off Windows NT even a request for help gets the
  // refusal and status 1.
  if (!platform.host().isWindowsNT()) {
    printLines(console, messages::kRefusal);
    return 1;
  }
  const Request request = decide(parseCommandLine(args));
  const Mode mode = request.dryRun ? Mode::DryRun : Mode::Write;
  switch (request.action) {
    case Request::Action::Help:
      printLines(console, messages::kUsage);
      for (const std::string& line : messages::options()) console.out(line);
      return 0;
    case Request::Action::Version:
      console.out(messages::version());
      return 0;
    case Request::Action::Usage:
      printLines(console, messages::kUsage);
      return 1;
    case Request::Action::Refused:
      console.err(request.error);
      return 1;
    case Request::Action::Run:
      if (!admitScope(request.scope, platform, console)) return 1;
      // The check is chosen before the mode is used: runCheck is given neither mode nor notify, so
      // neither has an effect here.
      if (request.check) {
        return runCheck(request.root, false, request.scope, platform, console, false,
                        request.first);
      }
      // The root is dereferenced without a test, here and for Switch and Print, so decide must
      // have set it for these actions.
      return runUpdate(*request.root, request.scope, mode, request.notify, platform, console,
                       request.first);
    case Request::Action::Switch:
      if (!admitScope(request.scope, platform, console)) return 1;
      if (request.check)
        return checkSwitch(*request.root, request.first, request.scope, platform, console);
      return runSwitch(*request.root, request.first, request.scope, mode, request.notify, platform,
                       console);
    case Request::Action::Undo:
      if (!admitScope(request.scope, platform, console)) return 1;
      if (request.check) {
        return runCheck(request.root, true, request.scope, platform, console, request.all);
      }
      return runUndo(request.root, request.all, request.scope, mode, request.notify, platform,
                     console);
    case Request::Action::List:
      if (!admitOwnKeys(request.scope, platform, console)) return 1;
      return runList(request.root, request.scope, platform, console);
    case Request::Action::Shell:
      return runShell(request.shell, platform, process, console);
    case Request::Action::Print:
      return runPrint(request.format, *request.root, platform, process, console);
  }
  // Reached only when action holds none of the enumerators, since every case returns.
  return 1;
}

}  // namespace tandrivo
