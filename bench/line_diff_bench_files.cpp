// line_diff_files [--views] OLD NEW [--fingerprint]: loads two text files and compares them as the
// line-change tracker does (CompareCoalesce, case and outer blanks ignored). Prints one line per entry:
// its mark (+ added, - removed, = equal, ~ modified), old and new line number (0-based, -1 for none)
// and its text; with --fingerprint only the entry count and a fingerprint of all entries. The files
// are loaded into string lists (LoadFromFile), or with --views each read as one text and compared as
// views of its lines, as the tracker keeps its snapshots. The benchmark runs it as a whole process
// next to `diff -i -w` on the same files.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "Penmark/OvLineDiff.h"
#include "bench/line_diff_bench_fingerprint.h"
#include "rtl/StringList.h"

namespace {

constexpr penmark::TStringEqualitySet TrackerEquality{penmark::TStringEquality::seIgnoreCase,
                                                      penmark::TStringEquality::seIgnoreWhitespace};

std::vector<std::string_view> LinesOf(const std::string& Text) {
  std::vector<std::string_view> Lines;
  Lines.reserve(Text.size() / 32);
  rtl::ForEachTextLine(Text, "\n", [&](std::string_view L) { Lines.push_back(L); });
  return Lines;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> Args(argv + 1, argv + argc);
  const bool Views = !Args.empty() && Args[0] == "--views";
  if (Views) Args.erase(Args.begin());
  const bool Fingerprint = Args.size() == 3 && Args[2] == "--fingerprint";
  if (Args.size() != 2 && !Fingerprint) {
    std::fprintf(stderr, "usage: %s [--views] OLD NEW [--fingerprint]\n", argv[0]);
    return 2;
  }
  try {
    std::vector<penmark::TLineDifference> Entries;
    if (Views) {
      const std::string Old = rtl::ReadTextFile(Args[0]), New = rtl::ReadTextFile(Args[1]);
      penmark::TStringListComparer::CompareCoalesce(LinesOf(Old), LinesOf(New), TrackerEquality, Entries);
    } else {
      rtl::TStringList Old, New;
      Old.LoadFromFile(Args[0]);
      New.LoadFromFile(Args[1]);
      penmark::TStringListComparer::CompareCoalesce(Old, New, TrackerEquality, Entries);
    }
    if (Fingerprint) {
      std::printf("%s\n", linediffbench::Fingerprint(Entries).c_str());
      return 0;
    }
    static const char Marks[] = {'+', '-', '=', '~'};
    std::string Out;
    char Number[16];
    const auto AddNumber = [&](int32_t N) {
      Out.append(Number, static_cast<size_t>(std::to_chars(Number, Number + sizeof Number, N).ptr - Number));
    };
    for (const penmark::TLineDifference& E : Entries) {
      Out += Marks[static_cast<int>(E.FStatus)];
      Out += ' ';
      AddNumber(E.FOriginalLineNumber);
      Out += ' ';
      AddNumber(E.FNewLineNumber);
      Out += ' ';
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
