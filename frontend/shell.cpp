#include "frontend/shell.h"

#include "envwriter/shell_environment.h"
#include "frontend/messages.h"
#include "frontend/program_search.h"
#include "frontend/quoting.h"
#include "frontend/tree_security.h"
#include "frontend/warnings.h"
#include "platform/text.h"

namespace tandrivo {
namespace {

// A usage error: the line that says why, or nothing.
std::optional<std::string> usageError(const ShellRequest& request) {
  if (request.commandLineError) return request.commandLineError;
  if (!request.conflicting.empty()) return messages::shellConflicts(request.conflicting);
  if (!request.root || request.root->empty()) return messages::shellNeedsRoot();
  if (request.rootRefusal) return request.rootRefusal;
  if (!request.command.empty()) {
    const std::string& program = request.command.front();
    if (program.empty()) return messages::emptyProgram();
    if (isBatchFile(program)) return messages::batchFile(*request.root, program);
  }
  return std::nullopt;
}

// "C:\..." or "\\server\share\...": found from no current folder or drive.
bool isAbsolutePath(std::string_view path) {
  return isDrivePath(path) || (path.size() > 2 && isSlash(path[0]) && isSlash(path[1]));
}

// The value of `name` once `assignments` are made.
std::optional<std::string> valueAfter(const std::vector<Assignment>& assignments,
                                      const std::string& name, Process& process) {
  for (const Assignment& assignment : assignments) {
    if (sameName(assignment.name, name)) return assignment.value;
  }
  return process.variable(name);
}

// The tree's environment, with the prompt that says a tree's shell is open.
std::vector<Assignment> shellEnvironment(const std::string& root, Process& process) {
  std::vector<Assignment> assignments = treeEnvironment(root, process);
  const std::optional<std::string> prompt = process.variable("PROMPT");
  assignments.push_back(
      {"PROMPT",
       std::string(messages::kPromptPrefix) +
           (prompt && !prompt->empty() ? *prompt : std::string(messages::kDefaultPrompt))});
  return assignments;
}

// A program as the command line names it, and its arguments.
struct Command {
  std::string program;
  std::vector<std::string> arguments;
};

// With no program given, the command interpreter, as Windows names it:
// ComSpec when it is an absolute path to a file that exists, else the
// system's own cmd.exe; never one that comes first on PATH, as a bare name
// or a relative path would find. Nothing when there is no system folder.
std::optional<Command> commandToRun(const ShellRequest& request, Process& process) {
  if (!request.command.empty()) {
    return Command{request.command.front(), {request.command.begin() + 1, request.command.end()}};
  }
  if (const auto comspec = process.variable("ComSpec");
      comspec && isAbsolutePath(*comspec) && process.fileExists(*comspec)) {
    return Command{*comspec, {}};
  }
  if (const std::string system = process.systemDirectory(); !system.empty()) {
    return Command{inFolder(system, "cmd.exe"), {}};
  }
  return std::nullopt;
}

// Sets the environment the program is handed, or says why it cannot.
bool setEnvironment(const std::vector<Assignment>& assignments, Platform& platform,
                    Process& process, Console& console) {
  // A value cut to fit would hand on another PATH than the one asked for.
  for (const Assignment& assignment : assignments) {
    if (const std::size_t length = utf16Length(assignment.value); length > kMaxVariableLength) {
      console.err(messages::variableTooLong(assignment.name, length, kMaxVariableLength));
      return false;
    }
  }
  for (const Assignment& assignment : assignments) {
    if (const SystemError error = process.setVariable(assignment.name, assignment.value)) {
      console.err(
          messages::cannotSetVariable(assignment.name, platform.host().describeError(error)));
      return false;
    }
  }
  return true;
}

// Runs the program found and gives its status, or says why it did not start.
int startProgram(const Command& command, const ProgramFile& file, Platform& platform,
                 Process& process, Console& console) {
  const ProgramRun run = process.run(file.path, buildCommandLine(file.path, command.arguments));
  switch (run.outcome) {
    case ProgramRun::Outcome::Exited:
      return static_cast<int>(run.status);
    case ProgramRun::Outcome::NotFound:
      console.err(messages::programNotFound(command.program, file.path, false));
      return kProgramNotFound;
    case ProgramRun::Outcome::Failed:
      break;
  }
  // Some system texts name the file as "%1" ("%1 is not a valid Win32 application").
  std::string reason = platform.host().describeError(run.error);
  if (const std::size_t at = reason.find("%1"); at != std::string::npos) {
    reason.replace(at, 2, file.path);
  }
  console.err(messages::cannotStart(file.path, reason));
  return kCannotStart;
}

}  // namespace

int runShell(const ShellRequest& request, Platform& platform, Process& process, Console& console) {
  if (const auto error = usageError(request)) {
    console.err(*error);
    return kShellUsage;
  }
  const std::string& root = *request.root;
  // For the user's scope a tree is only warned of, never refused.
  static_cast<void>(admitTree(root, Scope::User, platform, console, RootUse::Used));

  const std::vector<Assignment> assignments = shellEnvironment(root, process);
  const std::optional<Command> command = commandToRun(request, process);
  if (!command) {
    console.err(messages::cannotStart("cmd.exe", messages::kNoSystemFolder));
    return kCannotStart;
  }
  const ProgramFile file =
      findProgram(command->program, valueAfter(assignments, "PATH", process).value_or(""), process);
  if (!file.found) {
    console.err(messages::programNotFound(command->program, file.path, file.searched));
    return kProgramNotFound;
  }
  if (!setEnvironment(assignments, platform, process, console)) return kCannotStart;
  return startProgram(*command, file, platform, process, console);
}

}  // namespace tandrivo
