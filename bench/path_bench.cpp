// Times, natively, what a run does with a long PATH: reading it out of the
// registry's UTF-16, planning the tree's entry, recording it, the warnings'
// passes that look for the tree's folder among the entries, the
// --shell/--print pass that puts it first, and writing it back. Not a test:
// `path_bench [ROUNDS]` prints microseconds a pass, for PATHs of 30,000 and
// 1,000,000 characters of entries like C:\Program Files\Tool 00001\bin.
// Built by the native build (the target path_bench); for numbers, in a build
// without the sanitizers, as the model's: cmake -S . -B build/bench
// -DCMAKE_BUILD_TYPE=Release -DTANDRIVO_SANITIZE=OFF, then cmake --build
// build/bench --target path_bench and build/bench/tests/path_bench.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "envwriter/append_pass.h"
#include "envwriter/path_list.h"
#include "envwriter/record.h"
#include "envwriter/shell_environment.h"
#include "platform/text.h"
#if __has_include("platform/folder_form.h")
#include "platform/folder_form.h"
#else
#include "frontend/shadowing.h"
#endif

namespace {

using tandrivo::ValueRead;
using tandrivo::ValueType;

// The entries that name `folder`, as the warnings look for the tree's bin.
std::size_t sameFolders(std::string_view list, std::string_view folder) {
  std::size_t found = 0;
#if __has_include("platform/folder_form.h")
  tandrivo::FolderMatcher matcher(folder);
  for (const std::string_view entry : tandrivo::entriesOf(list))
    found += matcher.matches(entry) ? 1 : 0;
#else
  for (const std::string_view entry : tandrivo::entriesOf(list)) {
    found += tandrivo::sameFolder(entry, folder) ? 1 : 0;
  }
#endif
  return found;
}

std::string longPath(std::size_t size) {
  std::string path;
  char entry[64];
  for (int i = 0; path.size() < size; ++i) {
    std::snprintf(entry, sizeof entry, "%sC:\\Program Files\\Tool %05d\\bin", i ? ";" : "", i);
    path += entry;
  }
  path.resize(size);
  return path;
}

// Microseconds a call of `pass`, the best of `rounds`.
double best(int rounds, const std::function<void()>& pass) {
  double fastest = 1e300;
  for (int round = 0; round < rounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    pass();
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    fastest = std::min(fastest, took.count());
  }
  return fastest;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 20;
  const std::string bin = "C:\\ruk\\bin";
  std::size_t sink = 0;
  for (const std::size_t size : {std::size_t{30000}, std::size_t{1000000}}) {
    const std::string path = longPath(size);
    const ValueRead before = ValueRead::found(ValueType::ExpandString, tandrivo::storedData(path));
    std::vector<tandrivo::Failure> failures;
    const tandrivo::Change change = tandrivo::planList("PATH", bin, before, failures);
    const struct {
      const char* name;
      std::function<void()> pass;
    } passes[] = {
        {"read (UTF-16 to UTF-8)",
         [&] { sink += tandrivo::readStoredText(before.data).text.size(); }},
        {"plan the entry",
         [&] { sink += tandrivo::planList("PATH", bin, before, failures).after.size(); }},
        {"record it", [&] { sink += tandrivo::recordList("PATH", bin, before, false).checksum; }},
        {"warnings: the tree's folder", [&] { sink += sameFolders(change.after, bin); }},
        {"warnings: other spellings", [&] { sink += sameFolders(path, bin); }},
        {"write (UTF-8 to UTF-16)", [&] { sink += tandrivo::storedData(change.after).size(); }},
        {"--shell: put it first", [&] { sink += tandrivo::withFolderFirst(path, bin).size(); }},
    };
    double total = 0;
    std::printf("PATH of %zu characters, %zu entries:\n", size, tandrivo::entriesOf(path).size());
    for (const auto& pass : passes) {
      const double micros = best(rounds, pass.pass);
      total += micros;
      std::printf("  %-30s %10.1f us\n", pass.name, micros);
    }
    std::printf("  %-30s %10.1f us\n", "all", total);
  }
  return sink == 0 ? 1 : 0;
}
