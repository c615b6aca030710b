// line_diff_files OLD NEW [--fingerprint]: loads two text files and compares them as the line-change
// tracker does (CompareCoalesce, case and outer blanks ignored). Prints one line per entry: its mark
// (+ added, - removed, = equal, ~ modified), old and new line number (0-based, -1 for none) and its
// text; with --fingerprint only the entry count and a fingerprint of all entries. The benchmark runs
// it as a whole process next to `diff -i -w` on the same files.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "Penmark/OvLineDiff.h"
#include "bench/line_diff_bench_fingerprint.h"
#include "rtl/StringList.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4 || (argc == 4 && std::strcmp(argv[3], "--fingerprint") != 0)) {
    std::fprintf(stderr, "usage: %s OLD NEW [--fingerprint]\n", argv[0]);
    return 2;
  }
  try {
    rtl::TStringList Old, New;
    Old.LoadFromFile(argv[1]);
    New.LoadFromFile(argv[2]);
    std::vector<penmark::TLineDifference> Entries;
    penmark::TStringListComparer::CompareCoalesce(
        Old, New, {penmark::TStringEquality::seIgnoreCase, penmark::TStringEquality::seIgnoreWhitespace}, Entries);
    if (argc == 4) {
      std::printf("%s\n", linediffbench::Fingerprint(Entries).c_str());
      return 0;
    }
    static const char Marks[] = {'+', '-', '=', '~'};
    std::string Out;
    for (const penmark::TLineDifference& E : Entries) {
      Out += Marks[static_cast<int>(E.FStatus)];
      Out += ' ' + std::to_string(E.FOriginalLineNumber) + ' ' + std::to_string(E.FNewLineNumber) + ' ';
      Out += E.FData;
      Out += '\n';
    }
    std::fwrite(Out.data(), 1, Out.size(), stdout);
    return 0;
  } catch (const std::exception& E) {
    std::fprintf(stderr, "%s\n", E.what());
    return 1;
  }
}
