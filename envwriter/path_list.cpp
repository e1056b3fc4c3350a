#include "envwriter/path_list.h"

#include <algorithm>

#include "platform/text.h"

namespace tandrivo {

StoredList readList(const std::string& name, const ValueRead& value) {
  StoredList list;
  if (value.outcome == ValueRead::Outcome::Failed) {
    list.problem = Failure::readValue(name, value.error);
    return list;
  }
  if (value.outcome == ValueRead::Outcome::NotFound) return list;
  list.exists = true;
  list.type = value.type;
  if (!isText(value.type)) {
    list.problem = Failure::notText(name, value.type);
    return list;
  }
  // The text ends at the first zero; a rewrite must not drop what is stored
  // after it.
  StoredText stored = readStoredText(value.data);
  if (stored.dataPastText || stored.oddSize) {
    list.problem = stored.dataPastText ? Failure::dataPastText(name) : Failure::oddSize(name);
  }
  list.text = std::move(stored.text);
  list.endingZeros = stored.endingZeros;
  return list;
}

std::vector<std::string_view> entriesOf(std::string_view list) {
  std::vector<std::string_view> entries;
  entries.reserve(static_cast<std::size_t>(std::count(list.begin(), list.end(), ';')) + 1);
  for (std::size_t start = 0;;) {
    const std::size_t end = list.find(';', start);
    entries.push_back(list.substr(start, end - start));
    if (end == std::string_view::npos) return entries;
    start = end + 1;
  }
}

bool containsEntry(std::string_view list, std::string_view directory) {
  // Where the directory's bytes stand, bounded by ";" or the list's ends.
  for (std::size_t at = list.find(directory); at != std::string_view::npos;
       at = list.find(directory, at + 1)) {
    const std::size_t end = at + directory.size();
    if ((at == 0 || list[at - 1] == ';') && (end == list.size() || list[end] == ';')) return true;
  }
  return false;
}

bool listHolds(const ValueRead& value, std::string_view entry) {
  if (value.outcome != ValueRead::Outcome::Found || !isText(value.type)) return false;
  return containsEntry(readStoredText(value.data).text, entry);
}

std::string appendEntry(std::string_view list, std::string_view directory) {
  std::string extended;
  extended.reserve(list.size() + 1 + directory.size());
  extended.append(list);
  if (!list.empty()) extended += ';';
  extended.append(directory);
  return extended;
}

std::string prependEntry(std::string_view list, std::string_view directory) {
  std::string extended(directory);
  if (!list.empty()) extended.append(";").append(list);
  return extended;
}

std::string_view listBeforeAdding(const Change& change) {
  const std::string_view after = change.after;
  // appendEntry and prependEntry add the directory, and a ";" unless the list was empty.
  if (after.size() <= change.entry.size()) return {};
  const std::size_t added = change.entry.size() + 1;
  return change.first ? after.substr(added) : after.substr(0, after.size() - added);
}

bool firstEntryIs(std::string_view list, std::string_view directory) {
  return list.substr(0, list.find(';')) == directory;
}

std::string removeLastEntry(std::string_view list, std::string_view entry) {
  // Entry by entry from the end: each is [start, end), with a ";" or the end
  // of the list at `end`.
  for (std::size_t end = list.size();;) {
    const std::size_t separator = end == 0 ? std::string_view::npos : list.rfind(';', end - 1);
    const std::size_t start = separator == std::string_view::npos ? 0 : separator + 1;
    if (list.substr(start, end - start) == entry) {
      // The entry goes with one separator: the one before it, or for the
      // first entry the one after it.
      if (start > 0) return std::string(list.substr(0, start - 1)).append(list.substr(end));
      return std::string(end < list.size() ? list.substr(end + 1) : std::string_view());
    }
    if (start == 0) return std::string(list);
    end = start - 1;
  }
}

std::string removeFirstEntry(std::string_view list, std::string_view entry) {
  for (std::size_t start = 0;;) {
    const std::size_t separator = list.find(';', start);
    const std::size_t end = separator == std::string_view::npos ? list.size() : separator;
    if (list.substr(start, end - start) == entry) {
      // As in removeLastEntry: the separator before it, or for the first
      // entry the one after it.
      if (start > 0) return std::string(list.substr(0, start - 1)).append(list.substr(end));
      return std::string(end < list.size() ? list.substr(end + 1) : std::string_view());
    }
    if (end == list.size()) return std::string(list);
    start = end + 1;
  }
}

std::string removeRunEntry(std::string_view list, std::string_view entry, bool first) {
  return first ? removeFirstEntry(list, entry) : removeLastEntry(list, entry);
}

}  // namespace tandrivo
