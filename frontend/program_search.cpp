/*
 * Turns a program's name into the file to start, and tells batch files from others. The extension
 * is settled first; then the name is either checked as it stands or tried in PATH's folders until
 * one holds it.
 */
#include "frontend/program_search.h"

#include "envwriter/path_list.h"
#include "platform/letter_case.h"
#include "platform/text.h"

namespace tandrivo {
namespace {

constexpr std::string_view kFolderMarks = "\\/:";

std::string withExtension(std::string_view name) {
  // Only the part after the last mark counts: "C:\v1.2\tool" still gains ".exe", while "tool."
  // does not.
  const std::size_t folder = name.find_last_of(kFolderMarks);
  const std::string_view last = folder == std::string_view::npos ? name : name.substr(folder + 1);
  std::string file(name);
  if (last.find('.') == std::string_view::npos) file += ".exe";
  return file;
}

}  // namespace

bool isBatchFile(std::string_view name) {
  // Windows opens the file without the dots and blanks that end its name.
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
  return endsWithIgnoringCase(name, ".bat") || endsWithIgnoringCase(name, ".cmd");
}

ProgramFile findProgram(std::string_view name, std::string_view path, Process& process) {
  const std::string file = withExtension(name);
  if (name.find_first_of(kFolderMarks) != std::string_view::npos) {
    return {process.fileExists(file), false, file};
  }
  for (std::string_view folder : entriesOf(path)) {
    // The size check keeps a lone quotation mark from counting as both; "" in quotes becomes empty
    // and is skipped below.
    if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"') {
      folder = folder.substr(1, folder.size() - 2);
    }
    if (folder.empty()) continue;
    const std::string candidate = inFolder(folder, file);
    if (process.fileExists(candidate)) return {true, true, candidate};
  }
  return {false, true, file};
}

}  // namespace tandrivo
