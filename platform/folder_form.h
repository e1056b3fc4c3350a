// One spelling for every spelling of a folder, by which the program tells
// whether two paths name the same folder, or one lies in another: PATH's
// entries for --shell and the warnings, the tree's paths for its judgement,
// and recorded roots for --undo ROOT and --list ROOT.
#pragma once

#include <string>
#include <string_view>

namespace tandrivo {

// `path` in its canonical form, the one rule:
// - every quotation mark is taken off, wherever it stands (an unclosed one too);
// - "/" is read as "\";
// - the path's start is kept: a drive ("C:"), with the "\" of its own root
//   ("C:\") when it has one, or the "\"s a network path ("\\server") or a
//   folder of the current drive ("\ruk") begins with;
// - after it, empty and "." segments go, so doubled and trailing separators
//   go too, and ".." takes the segment before it away; above the root there
//   is nothing to take, but a relative path keeps the ".." it starts with;
// - letter case stays as written: compare forms with sameName.
[[nodiscard]] std::string canonicalFolder(std::string_view path);
// The same, written into `form`, whose storage is used again.
void canonicalFolder(std::string_view path, std::string& form);

// True when `a` and `b` name the same folder: their canonical forms are one,
// letter case aside as Windows folds it.
[[nodiscard]] bool sameFolder(std::string_view a, std::string_view b);

// True when `path` names `folder` or something in it, both read as
// canonicalFolder reads them.
[[nodiscard]] bool isAtOrUnder(std::string_view path, std::string_view folder);

// sameFolder against one folder, entry after entry of a list: the folder's
// form is worked out once, and each entry's in storage used again, so that a
// long PATH costs no allocation an entry.
class FolderMatcher {
 public:
  explicit FolderMatcher(std::string_view folder) : folder_(canonicalFolder(folder)) {}
  [[nodiscard]] bool matches(std::string_view entry);
  // The same for an entry already in its canonical form.
  [[nodiscard]] bool matchesCanonical(std::string_view form) const;
  // The folder's canonical form.
  [[nodiscard]] const std::string& form() const { return folder_; }

 private:
  std::string folder_;
  std::string entry_;
};

}  // namespace tandrivo
