#include "frontend/messages.h"

namespace tandrivo::messages {

std::string completionHeading(std::string_view root) {
  // The root is inserted as it is: a "%" in it is text, never a format.
  std::string text = "User environment will be set after restarting the computer \n";
  text.append("to the ruk root directory: ").append(root).append("\n\n");
  return text;
}

std::string rootHasSeparator() {
  return "Error: the root directory must not contain \";\", which separates the entries of PATH. "
         "No changes to registry was made.\n";
}

std::string rootTooLong(std::size_t length) {
  return "Error: the root directory is " + std::to_string(length) + " characters long; at most " +
         std::to_string(kMaxRootLength) + " are supported. No changes to registry was made.\n";
}

std::string failure(const Failure& failure, std::string_view reason) {
  const std::string because = std::string(": ").append(reason).append("\n");
  switch (failure.kind) {
    case Failure::Kind::OpenKey:
      return "Error: cannot open registry key HKEY_CURRENT_USER\\Environment" + because;
    case Failure::Kind::ReadValue:
      return "Error: cannot read environment variable " + failure.variable + ", left unchanged" +
             because;
    case Failure::Kind::NotText:
      return "Error: environment variable " + failure.variable + " is of type " +
             typeName(failure.type) + ", not text; left unchanged\n";
    case Failure::Kind::WriteValue:
      return "Error: cannot set environment variable " + failure.variable + because;
    case Failure::Kind::Flush:
      return "Error: cannot write registry hive HKEY_CURRENT_USER to disk" + because;
  }
  return "Error" + because;
}

}  // namespace tandrivo::messages
