// The properties that runs and undos keep, on seeded random sequences of up
// to 25 steps: runs with various roots (more than ten of them in many), some
// with --first, switches (--switch, with --first or not), undos plain, by
// root and of everything in any order, the program dying at any
// call of any of them (making a key included, and while it puts right what an
// earlier one cut short), or that call failing, and the user or another
// program changing the environment in between.
//   1. Once everything is taken back, each variable holds its starting value
//      or the value last set by someone else, byte for byte with its type and
//      ending zeros (but one whose value someone else set last is one that a
//      run writes, which property 5 checks),
//      and PATH its starting entries plus those others added, in order;
//      nothing of the program's is left.
//   2. After an --undo ROOT that did all it was asked, no variable holds a
//      value a run of ROOT writes and no PATH entry is ROOT's; every other
//      value is as it was, and so are the other entries, in order.
//   3. The records are bounded: after a run that recorded and that nothing
//      cut short, at most kRecordsKept records of runs and the start record
//      are kept (a fold that failed is made up by the next such run); and the
//      start record holds at most the nine variables and one part for each
//      entry PATH held when it was written.
//   4. Every record the program leaves is one it reads (or one it deletes as
//      cut short while first written).
//   5. An undo never overrules a person: a variable that someone else set
//      after the last time the program wrote it is left as they set it, unless
//      it holds exactly what the latest kept record of it says its run wrote
//      (which no undo can tell from that run's own write). The others write
//      fresh values, values that a run wrote earlier, and the values of the
//      other roots' runs, one variable at a time or all nine at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <set>
#include <sstream>

#include "envwriter/environment.h"
#include "envwriter/path_list.h"
#include "envwriter/record.h"
#include "envwriter/record_format.h"
#include "envwriter/record_keys.h"
#include "envwriter/switching.h"
#include "envwriter/undo.h"
#include "envwriter/value_data.h"
#include "expected_texts.h"
#include "platform/memory_platform.h"
#include "platform/text.h"

namespace tandrivo {
namespace {

using Stored = MemoryPlatform::Stored;

const std::vector<const char*> kSetVariables = expected::variableNames(expected::kSetCount);
// "c:\a\" names the folder C:\A names, with other values.
const char* const kRoots[] = {"C:\\A", "C:\\B", "C:\\C", "c:\\a\\"};

// The program died at this call.
struct Crash {};

// What the environment is to hold once every record is taken back.
struct Expected {
  std::map<std::string, std::optional<Stored>> variables;
  // PATH exactly, as long as nobody else added an entry to what was there.
  bool pathExact = true;
  std::optional<Stored> path;
  std::string pathText;  // when not exact: its entries
};

// The root (of kRoots, exactly as typed) whose run writes `text`, if any.
std::optional<std::string> ownerOf(const std::string& text) {
  for (const char* root : kRoots) {
    if (text.rfind(std::string(root) + "\\", 0) == 0) return std::string(root);
  }
  return std::nullopt;
}

// What a run for `root` writes to the variable `name`.
std::string valueOf(const std::string& root, const std::string& name) {
  for (const expected::Variable& variable : expected::kVariables) {
    if (variable.name != name) continue;
    std::string value = variable.value;
    for (std::size_t at = 0; (at = value.find("C:\\ruk", at)) != std::string::npos;) {
      value.replace(at, 6, root);
      at += root.size();
    }
    return value;
  }
  return {};
}

std::vector<std::string> entries(const std::optional<Stored>& path) {
  std::vector<std::string> list;
  if (!path) return list;
  const std::string text = readStoredText(path->data).text;
  for (const std::string_view entry : entriesOf(text)) {
    list.emplace_back(entry);
  }
  return list;
}

class Sequence {
 public:
  explicit Sequence(std::uint32_t seed) : random_(seed) {}

  // Runs one random sequence; empty when the properties hold, else why not.
  std::string run() {
    start();
    const int steps = pick(1, 25);
    const int runs = pick(2, 8);  // in ten steps
    for (int step = 0; step < steps && wrong_.empty(); ++step) {
      const int what = pick(0, 9);
      if (what < runs) {
        // Plain runs mostly; --first runs, and switches with or without it.
        static const char* const kRunKinds[] = {"run ",         "run ",    "run ",
                                                "run --first ", "switch ", "switch --first "};
        act(kRunKinds[pick(0, 5)] + std::string(kRoots[pick(0, 3)]));
      } else if (what == runs) {
        act(pick(0, 3) == 0 ? "undo --all" : "undo");
      } else if (pick(0, 1) == 0) {
        act("undo " + std::string(kRoots[pick(0, 3)]));
      } else {
        edit();
      }
    }
    if (!wrong_.empty()) return wrong_;
    for (int undo = 0; undo < 40; ++undo) {
      const Snapshot before = snapshot();
      const std::vector<Record> kept = keptRecords();
      const Undo undone = undoRun(std::nullopt, platform_, Mode::Write, Scope::User, true);
      checkNotOverruled("final", before, kept);
      if (!wrong_.empty()) return wrong_;
      if (undone.runs.empty() && undone.failures.empty()) return check();
      if (undone.runs.empty()) {
        return "a final undo is blocked: failure kind " +
               std::to_string(static_cast<int>(undone.failures[0].kind)) + " " +
               undone.failures[0].key + " " + undone.failures[0].detail;
      }
    }
    return "records are never all taken back";
  }
  std::string log() const { return log_.str(); }

 private:
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  std::string fresh() { return "U:\\v" + std::to_string(++counter_); }

  Stored anyText(const std::string& text) {
    const ValueType type = pick(0, 1) == 0 ? ValueType::String : ValueType::ExpandString;
    return {type, storedData(text, static_cast<std::size_t>(pick(0, 2)))};
  }

  void start() {
    for (const char* name : kSetVariables) {
      std::optional<Stored> value;
      if (pick(0, 2) > 0) value = anyText(std::string("S:\\") + name);
      if (value) platform_.setData(name, value->type, value->data);
      expected_.variables[name] = value;
      log_ << name << " starts " << shown(value) << "\n";
    }
    if (pick(0, 2) > 0) expected_.path = anyText("S:\\p1;S:\\p2");
    if (expected_.path) platform_.setData("PATH", expected_.path->type, expected_.path->data);
    log_ << "PATH starts " << shown(expected_.path) << "\n";
  }

  static std::string shown(const std::optional<Stored>& value) {
    if (!value) return "(not set)";
    const StoredText text = readStoredText(value->data);
    return typeName(value->type) + " " + text.text + " zeros " + std::to_string(text.endingZeros);
  }

  // A run or an undo, cut short at a random call, or with one call failing,
  // or neither. Most are cut short early, where an earlier one cut short is
  // put right.
  void act(const std::string& what) {
    const int how = pick(0, 5);
    const int at = how <= 2 ? (pick(0, 1) == 0 ? pick(1, 40) : pick(1, 400)) : 0;
    const bool dies = how <= 1;
    log_ << what;
    if (at > 0) log_ << (dies ? ", dying at call " : ", failing call ") << at;
    int made = 0;
    bool hit = false;
    std::string failing;
    platform_.onEveryCall = [&](const std::string& call) {
      ++made;
      if (!failing.empty()) platform_.fail(failing, kSuccess);  // that call only
      failing.clear();
      if (made != at) return;
      hit = true;
      log_ << " (" << call << ")";
      if (dies) throw Crash{};
      failing = call;
      platform_.fail(call, 5);
    };
    const Snapshot before = snapshot();
    const std::vector<Record> kept = keptRecords();
    const std::map<std::string, std::optional<Stored>> userSince = userSince_;
    const std::size_t keysBefore = recordKeys().size();
    const std::string newestBefore = recordKeys().empty() ? "" : recordKeys().back().first;
    // What an undo finishes first for others is no part of property 2.
    bool settled = true;
    for (const auto& [name, values] : recordKeys()) {
      settled = settled && (values->count("Start") == 1
                                ? values->count("UndoRoot") == 0
                                : values->count("Pending") == 0 && values->count("Variables") == 1);
    }
    std::optional<Undo> undone;
    std::optional<Switched> switched;
    std::string switchedTo;
    try {
      if (what.rfind("run --first ", 0) == 0) {
        static_cast<void>(
            updateEnvironment(what.substr(12), platform_, Mode::Write, {}, Scope::User, {}, true));
      } else if (what.rfind("run ", 0) == 0) {
        static_cast<void>(updateEnvironment(what.substr(4), platform_));
      } else if (what.rfind("switch ", 0) == 0) {
        const bool first = what.rfind("switch --first ", 0) == 0;
        const std::string root = what.substr(first ? 15 : 7);
        switched = switchTrees(root, first, platform_, Mode::Write, Scope::User, {}, {});
        switchedTo = root;
      } else if (what == "undo") {
        static_cast<void>(undoRun(std::nullopt, platform_, Mode::Write));
      } else if (what == "undo --all") {
        static_cast<void>(undoRun(std::nullopt, platform_, Mode::Write, Scope::User, true));
      } else {
        undone = undoRun(what.substr(5), platform_, Mode::Write);
      }
    } catch (const Crash&) {
      platform_.unlockRuns();  // Windows lets the lock of a dead process go
    }
    platform_.onEveryCall = {};
    if (!failing.empty()) platform_.fail(failing, kSuccess);
    log_ << "\n";
    // TANDRIVO_MODEL_TRACE=1 adds the records each step leaves, for a failing seed.
    if (std::getenv("TANDRIVO_MODEL_TRACE") != nullptr) {
      for (const auto& [name, values] : recordKeys()) {
        log_ << "  " << name << (values->count("Start") > 0 ? " start" : "")
             << (values->count("Pending") > 0 ? " pending" : "") << "\n";
      }
    }
    checkRecordsRead();
    checkNotOverruled(what, before, kept);
    noteStart(before);
    // A fold that failed is made up by the next run that records.
    const bool recorded = !recordKeys().empty() && recordKeys().back().first > newestBefore &&
                          recordKeys().size() >= keysBefore;
    if (!hit) checkBound(recorded);
    if (undone && !hit && settled) checkRootGone(what.substr(5), before, *undone, userSince);
    if (switched && !hit && settled) checkOthersGone(switchedTo, *switched);
  }

  struct Snapshot {
    std::map<std::string, std::optional<Stored>> variables;
    std::optional<Stored> path;
  };
  Snapshot snapshot() const {
    Snapshot taken;
    for (const char* name : kSetVariables) taken.variables[name] = platform_.stored(name);
    taken.path = platform_.stored("PATH");
    return taken;
  }

  std::vector<std::pair<std::string, const MemoryPlatform::Values*>> recordKeys() const {
    std::vector<std::pair<std::string, const MemoryPlatform::Values*>> found;
    for (const auto& [key, values] : platform_.keys) {
      if (key.rfind("Records\\", 0) == 0) found.emplace_back(key.substr(8), &values);
    }
    return found;
  }

  // The kept records, newest first, the start record last.
  std::vector<Record> keptRecords() const {
    std::vector<Record> kept;
    for (const auto& [name, values] : recordKeys()) {
      std::vector<NamedValue> named;
      for (const auto& [value, stored] : *values)
        named.push_back({value, stored.type, stored.data});
      const DecodedRecord decoded = decodeRecord(name, named);
      if (decoded.record) kept.insert(kept.begin(), *decoded.record);
    }
    std::stable_partition(kept.begin(), kept.end(), [](const Record& r) { return !r.start; });
    return kept;
  }

  // Property 5, as the README's rules say it: of the records that name a
  // variable, newest first, an undo takes back those that `what` takes back;
  // the first that holds what someone else set, `set`, as its run's own
  // value may give back what it found, one that finds what it found before
  // passes it on to the next, and anything else, or a later run's record
  // that stays, leaves it as it is. A run cut short claims only the values
  // that hold what it wrote.
  static bool mayOverwrite(const std::string& what, const std::vector<Record>& kept,
                           const std::string& name, const std::optional<Stored>& set) {
    const bool anyPending = std::any_of(kept.begin(), kept.end(), [](const Record& r) {
      return r.pending == Record::Pending::Undo;
    });
    // Plain --undo takes back the latest run; a run cut short may be that, or
    // claim nothing once put right and go, so either is allowed.
    const auto newestRun = std::find_if(kept.begin(), kept.end(), [](const Record& r) {
      return !r.start && r.pending != Record::Pending::Run;
    });
    const auto takes = [&](const Record& record, const RecordedVariable& variable) {
      if (record.pending == Record::Pending::Undo) return true;
      if (what == "final" || what == "undo --all") return true;
      // A switch takes back every record of the other roots.
      const std::size_t switching = what.rfind("switch --first ", 0) == 0 ? 15
                                    : what.rfind("switch ", 0) == 0       ? 7
                                                                          : 0;
      if (switching > 0) {
        return !sameRoot(record.start ? variable.root : record.root, what.substr(switching));
      }
      if (what == "undo") {
        if (anyPending) return false;
        if (record.pending == Record::Pending::Run) return true;
        return newestRun == kept.end() ? record.start : &record == &*newestRun;
      }
      const std::string root = what.substr(5);
      return sameRoot(record.start ? variable.root : record.root, root);
    };
    const ValueRead now = set ? ValueRead::found(set->type, set->data) : ValueRead::notFound();
    for (const Record& record : kept) {
      for (const RecordedVariable& variable : record.variables) {
        if (variable.name != name) continue;
        // A run cut short is first made to claim only what holds its value.
        if (record.pending == Record::Pending::Run && !(now == storedString(variable.after))) {
          continue;
        }
        if (!takes(record, variable)) return false;
        if (now == storedString(variable.after)) return true;
        if (!(now == variable.before)) return false;
      }
    }
    return false;
  }

  // Property 5, after `what` (a run, an undo, or the final undos) that
  // started from `before` with the records `kept`.
  void checkNotOverruled(const std::string& what, const Snapshot& before,
                         const std::vector<Record>& kept) {
    const bool wasRun = what.rfind("run ", 0) == 0;
    for (auto it = userSince_.begin(); it != userSince_.end();) {
      const std::optional<Stored> now = platform_.stored(it->first);
      if (now == before.variables.at(it->first)) {
        ++it;
        continue;
      }
      // A switch's run writes over anything, as a run does.
      const std::optional<std::string> owner =
          now ? ownerOf(readStoredText(now->data).text) : std::nullopt;
      const bool switchRan = what.rfind("switch ", 0) == 0 && owner &&
                             sameRoot(*owner, what.substr(what.rfind(' ') + 1));
      if (!wasRun && !switchRan && !mayOverwrite(what, kept, it->first, it->second)) {
        wrong_ += what + " changed " + it->first + ", which someone else set to " +
                  shown(it->second) + ", to " + shown(now) + "\n";
      }
      it = userSince_.erase(it);
    }
  }

  // Property 4.
  void checkRecordsRead() {
    for (const auto& [name, values] : recordKeys()) {
      std::vector<NamedValue> named;
      for (const auto& [value, stored] : *values)
        named.push_back({value, stored.type, stored.data});
      const DecodedRecord decoded = decodeRecord(name, named);
      if (!decoded.record && !decoded.cutShort) {
        wrong_ += "record " + name + " " + decoded.problem + "\n";
      }
    }
  }

  // A start record this step wrote its parts into was written from PATH as
  // it was.
  void noteStart(const Snapshot& before) {
    for (const auto& [name, values] : recordKeys()) {
      if (values->count("Start") == 0) continue;
      std::set<std::string> parts;
      for (const auto& [value, stored] : *values) {
        if (value.find('#') != std::string::npos) parts.insert(value);
      }
      if (name == startName_ && parts == startParts_) continue;
      startName_ = name;
      startParts_ = parts;
      startBound_ = entries(before.path).size();
    }
  }

  // Property 3.
  void checkBound(bool recorded) {
    std::size_t runs = 0;
    for (const auto& [name, values] : recordKeys()) {
      if (values->count("Start") == 0) {
        ++runs;
        continue;
      }
      std::size_t parts = 0;
      for (const auto& [value, stored] : *values)
        parts += value.find('#') != std::string::npos ? 1 : 0;
      if (parts > startBound_) {
        wrong_ += "the start record holds " + std::to_string(parts) +
                  " entries of PATH, which held " + std::to_string(startBound_) +
                  " when it was written\n";
      }
    }
    if (recorded && runs > kRecordsKept) {
      wrong_ += std::to_string(runs) + " records of runs are kept\n";
    }
  }

  // Property 2, after --undo ROOT that met no failure but variables changed since.
  void checkRootGone(const std::string& root, const Snapshot& before, const Undo& undone,
                     const std::map<std::string, std::optional<Stored>>& userSince) {
    std::set<std::string> changedSince;
    for (const Failure& failure : undone.failures) {
      if (failure.kind != Failure::Kind::ChangedSince) return;
      changedSince.insert(failure.variable);
    }
    const auto ofRoot = [&](const std::string& text) {
      const std::optional<std::string> owner = ownerOf(text);
      return owner && sameRoot(*owner, root);
    };
    for (const char* name : kSetVariables) {
      const std::optional<Stored> now = platform_.stored(name);
      const std::optional<Stored>& was = before.variables.at(name);
      // What someone else set, if it is not the run's, property 5 checks.
      const bool others =
          userSince.count(name) > 0 || changedSince.count(name) > 0 || runLike_.count(name) > 0;
      if (now && ofRoot(readStoredText(now->data).text) && !others) {
        wrong_ += std::string("after undo ") + root + ", " + name + " is " + shown(now) + "\n";
      } else if ((!was || !ofRoot(readStoredText(was->data).text)) && !(now == was)) {
        wrong_ += std::string("undo ") + root + " changed " + name + " from " + shown(was) +
                  " to " + shown(now) + "\n";
      }
    }
    std::vector<std::string> kept;
    for (const std::string& entry : entries(before.path)) {
      if (!ofRoot(entry)) kept.push_back(entry);
    }
    std::vector<std::string> now = entries(platform_.stored("PATH"));
    if (now == std::vector<std::string>{""}) now.clear();
    if (kept == std::vector<std::string>{""}) kept.clear();
    if (now != kept) {
      wrong_ += "after undo " + root + ", PATH is " + shown(platform_.stored("PATH")) + "\n";
    }
  }

  // After a switch to ROOT that did all it was asked, no variable holds a
  // value a run of another root writes and no PATH entry is another root's.
  void checkOthersGone(const std::string& root, const Switched& switched) {
    if (switched.stopped || !switched.failures.empty() || !switched.run.failures.empty()) return;
    const auto ofOther = [&](const std::string& text) {
      const std::optional<std::string> owner = ownerOf(text);
      return owner && !sameRoot(*owner, root);
    };
    for (const char* name : kSetVariables) {
      const std::optional<Stored> now = platform_.stored(name);
      if (now && ofOther(readStoredText(now->data).text)) {
        wrong_ += std::string("after switch ") + root + ", " + name + " is " + shown(now) + "\n";
      }
    }
    for (const std::string& entry : entries(platform_.stored("PATH"))) {
      if (ofOther(entry)) {
        wrong_ += "after switch " + root + ", PATH is " + shown(platform_.stored("PATH")) + "\n";
      }
    }
  }

  // What someone else sets a variable to: a fresh value, nothing, or the
  // value a run of one of the roots writes to it (of a run kept or not).
  std::optional<Stored> anyValue(const std::string& name) {
    const int how = pick(0, 5);
    if (how == 0) return std::nullopt;
    if (how <= 2) return anyText(fresh());
    return Stored{ValueType::String, storedData(valueOf(kRoots[pick(0, 3)], name))};
  }

  void set(const std::string& name, const std::optional<Stored>& value) {
    if (value) {
      platform_.setData(name, value->type, value->data);
    } else {
      platform_.remove(name);
    }
    expected_.variables[name] = value;
    userSince_[name] = value;
    if (value && ownerOf(readStoredText(value->data).text)) {
      runLike_.insert(name);
    } else {
      runLike_.erase(name);
    }
    log_ << "user sets " << name << " to " << shown(value) << "\n";
  }

  // The user or another program changes the environment.
  void edit() {
    if (pick(0, 4) == 0) {
      for (const char* name : kSetVariables) set(name, anyValue(name));
      return;
    }
    if (pick(0, 1) == 0) {
      const std::string name = kSetVariables[pick(0, 8)];
      set(name, anyValue(name));
      return;
    }
    const std::optional<Stored> now = platform_.stored("PATH");
    std::string entry = fresh();
    const int how = pick(0, 3);
    if (how <= 1 || !now) {  // adds an entry at the end, or at the front
      const std::string text = now ? readStoredText(now->data).text : "";
      const std::string expectedText =
          expected_.pathExact ? (expected_.path ? readStoredText(expected_.path->data).text : "")
                              : expected_.pathText;
      const bool front = how == 1;
      const auto add = [&](const std::string& list) -> std::string {
        if (list.empty()) return entry;
        return front ? entry + ";" + list : list + ";" + entry;
      };
      const ValueType type = now ? now->type : ValueType::String;
      platform_.setData("PATH", type, storedData(add(text)));
      expected_.pathExact = false;
      expected_.pathText = add(expectedText);
      log_ << "user adds " << entry << (front ? " at the front of PATH\n" : " to PATH\n");
    } else if (how == 2) {
      expected_.pathExact = true;
      expected_.path = anyText(entry + ";U:\\w");
      platform_.setData("PATH", expected_.path->type, expected_.path->data);
      log_ << "user sets PATH to " << shown(expected_.path) << "\n";
    } else {
      expected_.pathExact = true;
      expected_.path.reset();
      platform_.remove("PATH");
      log_ << "user deletes PATH\n";
    }
  }

  std::string check() const {
    std::ostringstream wrong;
    for (const auto& [name, value] : expected_.variables) {
      const std::optional<Stored> now = platform_.stored(name);
      if (runLike_.count(name) > 0) continue;
      if (!(now == value))
        wrong << name << " is " << shown(now) << ", not " << shown(value) << "\n";
    }
    const std::optional<Stored> path = platform_.stored("PATH");
    if (expected_.pathExact && !(path == expected_.path)) {
      wrong << "PATH is " << shown(path) << ", not " << shown(expected_.path) << "\n";
    }
    if (!expected_.pathExact && (!path || readStoredText(path->data).text != expected_.pathText)) {
      wrong << "PATH is " << shown(path) << ", not " << expected_.pathText << "\n";
    }
    for (const auto& [key, values] : platform_.keys) {
      if (!key.empty() || !values.empty()) wrong << "key " << key << " is left\n";
    }
    return wrong.str();
  }

  std::mt19937 random_;
  MemoryPlatform platform_;
  Expected expected_;
  std::ostringstream log_;
  std::string wrong_;
  std::string startName_;
  std::set<std::string> startParts_;
  std::size_t startBound_ = 0;
  // Property 5: what someone else set each variable to, since the program
  // last wrote it; and those whose value someone else set last is one a run
  // writes, which no undo can tell from that run's own.
  std::map<std::string, std::optional<Stored>> userSince_;
  std::set<std::string> runLike_;
  int counter_ = 0;
};

TEST(UndoModelTest, EverySequenceEndsWhereItStartedOrAsOthersLeftIt) {
  // TANDRIVO_MODEL_SEEDS=FIRST-LAST runs those seeds instead, one to retry
  // a failure or many to search wider.
  std::uint32_t first = 1;
  std::uint32_t last = 100;
  if (const char* seeds = std::getenv("TANDRIVO_MODEL_SEEDS")) {
    char* end = nullptr;
    first = static_cast<std::uint32_t>(std::strtoul(seeds, &end, 10));
    last = *end == '-' ? static_cast<std::uint32_t>(std::strtoul(end + 1, nullptr, 10)) : first;
  }
  const auto begun = std::chrono::steady_clock::now();
  int failed = 0;
  for (std::uint32_t seed = first; seed <= last; ++seed) {
    Sequence sequence(seed);
    const std::string wrong = sequence.run();
    if (wrong.empty()) continue;
    std::printf("seed %u\n", seed);
    if (++failed <= 3) {
      ADD_FAILURE() << "seed " << seed << ":\n" << sequence.log() << "then:\n" << wrong;
    }
  }
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - begun);
  std::printf("%u sequences in %lld ms, %d failed\n", last - first + 1,
              static_cast<long long>(took.count()), failed);
}

// Seeds of wide runs that found faults, kept as rows: 31004 (a variable that
// could not be read while a run cut short was put right was kept in its
// record, though the run never wrote it), 545262 (two parts of one root in
// the start record, one appended and one put first, taken back oldest first
// gave PATH back with the ending zeros the later part found), 854672 (a start
// record rewritten in place, cut short, gave one entry's values to another),
// 2 (an earlier run's take-back, a later run of the variable still kept,
// gave back what it found over a value set since), 203 (once a later run's
// take-back found a value changed since, an earlier run's gave back over it).
TEST(UndoModelTest, SeedsThatFoundFaults) {
  for (const std::uint32_t seed : {2U, 203U, 31004U, 545262U, 854672U}) {
    Sequence sequence(seed);
    const std::string wrong = sequence.run();
    EXPECT_EQ(wrong, "") << "seed " << seed << ":\n" << sequence.log();
  }
}

}  // namespace
}  // namespace tandrivo
