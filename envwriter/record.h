// What the record a run keeps of what it changed says, so that
// `tandrivo --undo` can give it back (envwriter/record_format.h says how it
// is stored), and the start record that older runs are folded into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "envwriter/value_data.h"
#include "platform/platform.h"

namespace tandrivo {

// How many records of runs are kept; the oldest is folded into the start
// record once one more is stored.
constexpr std::size_t kRecordsKept = 10;

// The format records are written in, and the newest one read.
constexpr std::uint32_t kRecordFormat = 2;

// The most zero characters a list's record may say it ended with: as many as
// the longest environment variable has characters.
constexpr std::size_t kMostEndingZeros = 32767;

struct RecordedVariable {
  std::string name;
  ValueRead before;          // Found, or NotFound when it was not set
  std::string after;         // written as REG_SZ
  std::string root{};        // in the start record: the root of the last run that set it
  std::uint64_t folded = 0;  // in the start record: that run's record number
  bool operator==(const RecordedVariable& other) const {
    return name == other.name && before == other.before && after == other.after &&
           root == other.root && folded == other.folded;
  }
};

struct RecordedList {
  std::string name;
  std::string entry;
  bool existed = false;
  ValueType type = ValueType::String;
  std::uint32_t endingZeros = 0;
  std::uint64_t checksum = 0;  // listChecksum of its text before
  bool first = false;          // the entry went first (--first), not last
  std::string root{};          // in the start record: the root of the run that added it
  // In the start record: N of its value's name, LIST#N, the number of the
  // folded run's record, which orders the parts; 0 in a run's record.
  std::uint64_t part = 0;
  bool operator==(const RecordedList& other) const {
    return name == other.name && entry == other.entry && existed == other.existed &&
           type == other.type && endingZeros == other.endingZeros && checksum == other.checksum &&
           first == other.first && root == other.root && part == other.part;
  }
};

struct Record {
  // Set while a change is under way; see envwriter/record_format.h.
  enum class Pending : std::uint32_t { None = 0, Run = 1, Undo = 2 };
  std::uint64_t number = 0;
  std::string root;
  std::string time;
  std::vector<RecordedVariable> variables;
  std::vector<RecordedList> lists;
  Pending pending = Pending::None;
  // The start record, of the runs folded into it: `root` is empty and each
  // part names its own; a list may have several parts, in the order added.
  bool start = false;
  std::string undoRoot{};  // start, Pending::Undo: the root whose parts are taken back
  // The start record: how many runs of each root it holds, for those that
  // still have parts in it; a root it does not name counts as one.
  std::vector<Counted> foldedRuns{};
  // The start record: the number of the last run folded into it, which
  // `foldedRuns` counts already.
  std::uint64_t foldedLast = 0;
  bool operator==(const Record& other) const {
    return number == other.number && root == other.root && time == other.time &&
           variables == other.variables && lists == other.lists && start == other.start &&
           foldedRuns == other.foldedRuns && foldedLast == other.foldedLast &&
           pending == other.pending && undoRoot == other.undoRoot;
  }
};

// The parts of the start record `start` whose root is exactly `root`, as a
// record of their own (at most one part a list), under the start's number.
[[nodiscard]] Record partsOf(const Record& start, const std::string& root);
// How many of the user's runs `record` holds: one, or for the start record
// (or its parts of one root) the runs folded into it.
[[nodiscard]] std::size_t runsHeld(const Record& record);
// The roots of the start record's parts, the one whose parts a take-back
// goes first first: the root of the latest list entry, and so on back, then
// the roots that only set variables.
[[nodiscard]] std::vector<std::string> partRoots(const Record& start);
// The start record with the run of `folded` (the oldest run record) folded
// in; `listNow` gives what a list holds now, so that entries no longer on it
// are let go. Repeatable: folding the same run into what a fold of it cut
// short left gives what the whole fold gives, for each variable and part
// carries the number of the run that wrote it, and the rule that reads what
// it then overwrites skips a variable that this run's number is on already.
[[nodiscard]] Record foldRecord(const Record& start, const Record& folded,
                                const std::function<ValueRead(const std::string&)>& listNow);

// Puts the start record's variables and parts in the order of the runs that
// wrote them (then of the tables), as the fold adds them and as they are read.
void orderParts(Record& start);

// FNV-1a, 64 bits, of a list's UTF-8 text.
[[nodiscard]] std::uint64_t listChecksum(std::string_view text);

// Whether the list `now` holds the entry of the run `list` records: for an
// entry put first, which may stand further down already, only when the list
// is no longer as the run found it.
[[nodiscard]] bool holdsRunEntry(const ValueRead& now, const RecordedList& list);

// A list's record, from the value it held before the entry was added (with
// `first`, put first).
[[nodiscard]] RecordedList recordList(const std::string& name, const std::string& entry,
                                      const ValueRead& before, bool first = false);

}  // namespace tandrivo
