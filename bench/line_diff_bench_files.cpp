// line_diff_files [--views] [--fingerprint] <old> <new> (line_diff_files --help): loads two text files
// and compares them as the line-change tracker does (CompareCoalesce, case and outer blanks ignored).
// Prints one line per entry: its mark (+ added, - removed, = equal, ~ modified), old and new line
// number (0-based, -1 for none) and its text; with --fingerprint only the entry count and a fingerprint
// of all entries. The files are loaded into string lists (LoadFromFile), or with --views each mapped
// into memory as one text (read with ReadTextFile when it starts with a byte order mark) and compared
// as views of its lines, as the tracker keeps its snapshots. The benchmark runs it as a whole process
// next to `diff -i -w` on the same files.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "OvProgram.h"
#include "Penmark/OvLineDiff.h"
#include "bench/line_diff_bench_fingerprint.h"
#include "rtl/StringList.h"

namespace {

const ovapp::TProgram Program{
    "line_diff_files",
    "[options] <old> <new>",
    "Compares two text files as the line-change tracker does (case and outer blanks ignored) and prints\n"
    "one line per entry: its mark (+ added, - removed, = equal, ~ modified), its old and new line\n"
    "number (from 0, -1 for none) and its text.",
    {{"--views", "map each file into memory and compare views of its lines (default: string lists)"},
     {"--fingerprint", "print only the entry count and a fingerprint of all entries"}},
    "Exit code: 0 when the files were compared; 1 when one could not be read; 2 for wrong options.\n"};

constexpr penmark::TStringEqualitySet TrackerEquality{penmark::TStringEquality::seIgnoreCase,
                                                      penmark::TStringEquality::seIgnoreWhitespace};

// A file's text: its bytes mapped into memory, or, for a file with a byte order mark (or one that cannot
// be mapped), its text as ReadTextFile gives it.
class TFileText {
public:
  explicit TFileText(const std::string& Name) {
    const int Fd = open(Name.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat Info;
    if (Fd >= 0 && fstat(Fd, &Info) == 0 && S_ISREG(Info.st_mode) && Info.st_size > 0) {
      void* P = mmap(nullptr, static_cast<size_t>(Info.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, Fd, 0);
      if (P != MAP_FAILED) {
        FMapped = P;
        FSize = static_cast<size_t>(Info.st_size);
      }
    }
    if (Fd >= 0) close(Fd);
    const std::string_view Bytes = Text();
    if (!FMapped || Bytes.starts_with("\xEF\xBB\xBF") || Bytes.starts_with("\xFF\xFE") ||
        Bytes.starts_with("\xFE\xFF")) {
      Release();
      FRead = rtl::ReadTextFile(Name);
    }
  }
  ~TFileText() { Release(); }
  TFileText(const TFileText&) = delete;
  TFileText& operator=(const TFileText&) = delete;
  std::string_view Text() const { return FMapped ? std::string_view(static_cast<const char*>(FMapped), FSize) : FRead; }

private:
  void Release() {
    if (FMapped) munmap(FMapped, FSize);
    FMapped = nullptr;
  }
  void* FMapped = nullptr;
  size_t FSize = 0;
  std::string FRead;
};

std::vector<std::string_view> LinesOf(std::string_view Text) {
  std::vector<std::string_view> Lines;
  Lines.reserve(Text.size() / 32);
  rtl::ForEachTextLine(Text, "\n", [&](std::string_view L) { Lines.push_back(L); });
  return Lines;
}

}  // namespace

int main(int argc, char** argv) {
  bool Views = false, Fingerprint = false;
  std::vector<std::string> Args;
  if (const std::optional<int> Exit =
          ovapp::ParseCommandLine(Program, argc, argv, [&](const std::string& Name, const std::string& Value) {
            if (Name == "--views")
              Views = true;
            else if (Name == "--fingerprint")
              Fingerprint = true;
            else if (Args.size() < 2)
              Args.push_back(Value);
            else
              return "unexpected argument '" + Value + "': give two files, the old and the new";
            return std::string();
          }))
    return *Exit;
  if (Args.size() != 2) return ovapp::UsageError(Program, "give two files, the old and the new");
  for (const std::string& File : Args) {
    if (const std::string Why = ovapp::UnreadableFileReason(File, "text file"); !Why.empty()) {
      std::fprintf(stderr, "line_diff_files: %s\n", Why.c_str());
      return 1;
    }
  }
  try {
    std::vector<penmark::TLineDifference> Entries;
    if (Views) {
      const TFileText Old(Args[0]), New(Args[1]);
      penmark::TStringListComparer::CompareCoalesce(LinesOf(Old.Text()), LinesOf(New.Text()), TrackerEquality,
                                                    Entries);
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
    // Written a block at a time, as a command-line tool's output is.
    std::string Out;
    Out.reserve(1 << 16);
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
      if (Out.size() >= (1 << 16) - 256) {
        std::fwrite(Out.data(), 1, Out.size(), stdout);
        Out.clear();
      }
    }
    std::fwrite(Out.data(), 1, Out.size(), stdout);
    return 0;
  } catch (const std::exception& E) {
    std::fprintf(stderr, "line_diff_files: %s\n", E.what());
    return 1;
  }
}
