#include "envwriter/record.h"

#include <algorithm>
#include <map>
#include <utility>

#include "envwriter/path_list.h"
#include "envwriter/tables.h"
#include "platform/text.h"

namespace tandrivo {

std::uint64_t listChecksum(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ULL;
  for (const char byte : text) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 1099511628211ULL;
  }
  return hash;
}

RecordedList recordList(const std::string& name, const std::string& entry, const ValueRead& before,
                        bool first) {
  RecordedList list{name, entry};
  list.first = first;
  if (before.outcome == ValueRead::Outcome::Found) {
    const StoredText stored = readStoredText(before.data);
    list.existed = true;
    list.type = before.type;
    list.endingZeros = static_cast<std::uint32_t>(stored.endingZeros);
    list.checksum = listChecksum(stored.text);
  } else {
    list.checksum = listChecksum("");
  }
  return list;
}

bool holdsRunEntry(const ValueRead& now, const RecordedList& list) {
  if (!listHolds(now, list.entry)) return false;
  return !list.first || listChecksum(readStoredText(now.data).text) != list.checksum;
}

namespace {

// How many runs of `root` the start record holds.
std::uint32_t foldedRunsOf(const Record& start, const std::string& root) {
  for (const auto& [ofRoot, count] : start.foldedRuns) {
    if (ofRoot == root) return count;
  }
  return 1;
}

}  // namespace

std::size_t runsHeld(const Record& record) {
  if (!record.start) return 1;
  std::size_t runs = 0;
  for (const std::string& root : partRoots(record)) runs += foldedRunsOf(record, root);
  return runs;
}

Record partsOf(const Record& start, const std::string& root) {
  Record parts;
  parts.number = start.number;
  parts.root = root;
  parts.time = start.time;
  parts.start = true;
  for (const RecordedVariable& variable : start.variables) {
    if (variable.root == root) parts.variables.push_back(variable);
  }
  for (const RecordedList& list : start.lists) {
    if (list.root == root) parts.lists.push_back(list);
  }
  parts.foldedRuns = {{root, foldedRunsOf(start, root)}};
  return parts;
}

std::vector<std::string> partRoots(const Record& start) {
  std::vector<std::string> roots;
  const auto add = [&](const std::string& root) {
    if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
  };
  for (auto list = start.lists.rbegin(); list != start.lists.rend(); ++list) add(list->root);
  for (auto variable = start.variables.rbegin(); variable != start.variables.rend(); ++variable) {
    add(variable->root);
  }
  return roots;
}

namespace {

// How many entries of the list `value` holds are `entry`.
std::size_t occurrences(const ValueRead& value, std::string_view entry) {
  if (value.outcome != ValueRead::Outcome::Found || !isText(value.type)) return 0;
  const std::string text = readStoredText(value.data).text;
  const std::vector<std::string_view> entries = entriesOf(text);
  return static_cast<std::size_t>(std::count(entries.begin(), entries.end(), entry));
}

}  // namespace

namespace {

// Where a variable stands in its table, for the order of one run's parts.
std::ptrdiff_t tableIndex(const TableEntry* table, std::string_view name) {
  const TableEntry* entry = findEntry(table, name);
  return entry == nullptr ? 0 : entry - table;
}

// The variables of `folded` written over the start record's: a variable
// that this fold wrote already (its number on it) is left as it is, so
// that the rule that reads the last folded value is never read after it.
void foldVariables(Record& merged, const Record& folded) {
  for (const RecordedVariable& variable : folded.variables) {
    RecordedVariable part{variable.name, variable.before, variable.after, folded.root,
                          folded.number};
    const auto earlier = std::find_if(
        merged.variables.begin(), merged.variables.end(),
        [&](const RecordedVariable& other) { return sameName(other.name, variable.name); });
    if (earlier == merged.variables.end()) {
      merged.variables.push_back(std::move(part));
      continue;
    }
    if (earlier->folded == folded.number) continue;
    // What it held before the first of the runs, unless it was changed in between.
    if (variable.before == ValueRead::found(ValueType::String, storedData(earlier->after))) {
      part.before = earlier->before;
    }
    *earlier = std::move(part);
  }
}

// An entry that is no longer on its list needs nothing taken back; of one
// appended twice, the earlier was taken off before the later was added.
// One put first may stand on the list beside an earlier occurrence, so each
// part of an entry, latest first, keeps one occurrence of it on the list.
std::vector<RecordedList> partsStillOn(
    const std::vector<RecordedList>& lists,
    const std::function<ValueRead(const std::string&)>& listNow) {
  std::vector<RecordedList> kept;
  std::map<std::string, ValueRead, NameLess> now;
  std::map<std::pair<std::string, std::string>, std::size_t> claimed;
  for (std::size_t i = lists.size(); i-- > 0;) {
    const RecordedList& part = lists[i];
    const bool appendedAgain = std::any_of(
        lists.begin() + static_cast<std::ptrdiff_t>(i) + 1, lists.end(),
        [&](const RecordedList& later) {
          return !later.first && sameName(later.name, part.name) && later.entry == part.entry;
        });
    if (appendedAgain) continue;
    if (now.count(part.name) == 0) now.emplace(part.name, listNow(part.name));
    const ValueRead& value = now.at(part.name);
    if (value.outcome != ValueRead::Outcome::Failed) {
      std::size_t& taken = claimed[{part.name, part.entry}];
      if (occurrences(value, part.entry) <= taken) continue;
      ++taken;
    }
    kept.insert(kept.begin(), part);
  }
  return kept;
}

// Whether the start record holds a part of `root` that an earlier fold than
// that of run `number` wrote.
bool heldBefore(const Record& start, const std::string& root, std::uint64_t number) {
  return std::any_of(
             start.variables.begin(), start.variables.end(),
             [&](const auto& part) { return part.root == root && part.folded != number; }) ||
         std::any_of(start.lists.begin(), start.lists.end(),
                     [&](const auto& part) { return part.root == root && part.part != number; });
}

}  // namespace

void orderParts(Record& start) {
  std::stable_sort(start.variables.begin(), start.variables.end(),
                   [](const RecordedVariable& a, const RecordedVariable& b) {
                     return std::make_pair(a.folded, tableIndex(kSetTable, a.name)) <
                            std::make_pair(b.folded, tableIndex(kSetTable, b.name));
                   });
  std::stable_sort(start.lists.begin(), start.lists.end(),
                   [](const RecordedList& a, const RecordedList& b) {
                     return std::make_pair(a.part, tableIndex(kAppendTable, a.name)) <
                            std::make_pair(b.part, tableIndex(kAppendTable, b.name));
                   });
}

Record foldRecord(const Record& start, const Record& folded,
                  const std::function<ValueRead(const std::string&)>& listNow) {
  Record merged;
  if (start.start) merged = start;
  merged.start = true;
  merged.root.clear();
  merged.time = folded.time;
  foldVariables(merged, folded);
  for (const RecordedList& list : folded.lists) {
    const bool written =
        std::any_of(merged.lists.begin(), merged.lists.end(), [&](const RecordedList& part) {
          return part.part == folded.number && sameName(part.name, list.name);
        });
    if (written) continue;
    merged.lists.push_back(list);
    merged.lists.back().root = folded.root;
    merged.lists.back().part = folded.number;
  }
  orderParts(merged);
  merged.lists = partsStillOn(merged.lists, listNow);
  // Each root that still has parts counts its runs, the one folded now too,
  // once: a fold repeated finds its own count written.
  const bool counted = start.start && start.foldedLast == folded.number;
  merged.foldedRuns.clear();
  for (const std::string& root : partRoots(merged)) {
    std::uint32_t count = 0;
    if (counted || (start.start && heldBefore(start, root, folded.number))) {
      count = foldedRunsOf(start, root);
    }
    if (!counted && root == folded.root) ++count;
    merged.foldedRuns.emplace_back(root, count);
  }
  merged.foldedLast = folded.number;
  return merged;
}

}  // namespace tandrivo
