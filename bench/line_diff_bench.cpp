// The line diff as the line-change tracker calls it (coalescing, case and outer blanks ignored), on
// 2,000- and 100,000-line units of source-like lines, next to two baselines:
//
//   baseline_plain_myers/...  a plain Myers diff of the same two texts with the same line equality, in
//                             the same process; it works on the whole texts in linear space and gives
//                             a shortest edit script (left out where its time grows past minutes)
//   process/diff_iw/...       `diff -i -w` run as a process on the same two texts written to files,
//                             next to process/line_diff/..., the program line_diff_files (loads both
//                             files into string lists, CompareCoalesce, prints every entry) run the
//                             same way, and process/line_diff_views/... (each file read as one text
//                             and compared as views of its lines, as the tracker keeps its snapshots)
//
// Cases:
//   one_line_edit/N                    one line changed in the middle of the file
//   scattered_10000_changed/100000     every tenth line changed (a replace-all)
//   block_10000_changed/100000         10,000 lines in one block replaced by others
//   moved_block_1000/100000            a block of 1,000 lines moved 40,000 lines down
//   moved_blocks_10/1000000            ten blocks of 1,000 lines each moved to random places
//   source_moved_blocks/100000         lines as in real units (two in five recur: blank lines, "end;",
//                                      "begin", directives, declarations), eight blocks of 200 to 3,000
//                                      lines moved
//   reordered_recurring/100000         300 lines replaced, then 100,000 lines over four distinct ones,
//                                      drawn anew (the worst case of the rest's search: no line to
//                                      anchor at, tens of thousands of edits)
//   insert_delete_runs/100000          scattered runs of 1 to 8 inserted or deleted lines
//   mixed_20pct/100000                 20% of the lines changed, deleted or with a line inserted
//
// Each line diff run checks a fingerprint of its whole output (every field of every entry) against
// the committed value of its case and fails when it differs. Counters: "entries" is the number of
// entries a diff produced (the line diff reports a window with context, the Myers baseline only
// removed and added lines); "changes" the number of removed, added and modified entries;
// "changed_lines" the removed and added lines of the line diff before coalescing, which for the Myers
// baseline (a shortest script) is "changes".
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Penmark/OvLineDiff.h"
#include "bench/line_diff_bench_fingerprint.h"

namespace {

using penmark::TDiffStatus;
using penmark::TLineDifference;
using penmark::TStringEquality;
using penmark::TStringEqualitySet;

constexpr TStringEqualitySet TrackerEquality{TStringEquality::seIgnoreCase, TStringEquality::seIgnoreWhitespace};

// --- inputs -------------------------------------------------------------------------------------

// Source-like lines, now and then a line that recurs all over a unit.
std::string SourceLine(int K) {
  switch (K % 13) {
    case 4:
      return "";
    case 9:
      return "  end;";
    default:
      return "    FValue" + std::to_string(K) + " := Compute(" + std::to_string(K * 7919 % 100003) + ", Self);";
  }
}

std::string ChangedLine(int K) { return "    FOther" + std::to_string(K) + " := Recompute(" + std::to_string(K) + ");"; }
std::string InsertedLine(int K) { return "  Inserted" + std::to_string(K) + "(Self);"; }

enum class TScenario {
  OneLineEdit,
  Scattered10000,
  Block10000,
  MovedBlock1000,
  InsertDeleteRuns,
  Mixed20Percent,
  TenMovedBlocks,
  SourceMovedBlocks,
  ReorderedRecurring
};

// Lines of a real unit: two in five are lines that recur all over it.
std::string UnitLine(std::mt19937& R, int K) {
  static const char* const Recurring[] = {
      "", "", "", "end;", "  end;", "begin", "  begin", "    end;", "  inherited;", "    Exit;", "{$ENDIF}",
      "  private", "  public", "  protected", "    Result := False;", "    Result := True;", "  Result := nil;",
      "var", "  I: Integer;", "  try", "  finally", "    Free;", "  except", "    raise;", "else", "  else",
      "    procedure Paint; override;", "    destructor Destroy; override;", "implementation", "  end",
  };
  if (R() % 5 < 2) return Recurring[R() % (sizeof Recurring / sizeof *Recurring)];
  return "    FItems" + std::to_string(K) + ".Add(Value" + std::to_string(R() % 1000) + ");";
}

// Moves Count blocks of From + (0 .. Spread - 1) lines, each to a random place.
void MoveBlocks(std::mt19937& R, std::vector<std::string>& Lines, int Count, int From, int Spread) {
  for (int M = 0; M < Count; ++M) {
    const int Length = From + static_cast<int>(R() % static_cast<uint32_t>(Spread));
    const int At = static_cast<int>(R() % (Lines.size() - Length));
    const std::vector<std::string> Block(Lines.begin() + At, Lines.begin() + At + Length);
    Lines.erase(Lines.begin() + At, Lines.begin() + At + Length);
    const int To = static_cast<int>(R() % (Lines.size() + 1));
    Lines.insert(Lines.begin() + To, Block.begin(), Block.end());
  }
}

struct TInput {
  std::vector<std::string> OldLines, NewLines;
  penmark::TOwnedStringList Old;
  penmark::TOwnedStringList New;
  std::string OldFile, NewFile;  // written on first use
};

void MakeLines(TScenario Scenario, int Lines, std::vector<std::string>& Old, std::vector<std::string>& New) {
  std::mt19937 R(static_cast<uint32_t>(Scenario) * 7717 + static_cast<uint32_t>(Lines));
  if (Scenario == TScenario::ReorderedRecurring) {
    static const char* const Four[] = {"begin", "end;", "", "  inherited;"};
    for (int K = 0; K < 300; ++K) Old.push_back("old" + std::to_string(K)), New.push_back("new" + std::to_string(K));
    for (int K = 0; K < Lines; ++K) Old.push_back(Four[R() % 4]);
    for (int K = 0; K < Lines; ++K) New.push_back(Four[R() % 4]);
    return;
  }
  for (int K = 0; K < Lines; ++K) Old.push_back(Scenario == TScenario::SourceMovedBlocks ? UnitLine(R, K) : SourceLine(K));
  switch (Scenario) {
    case TScenario::OneLineEdit:
    case TScenario::Scattered10000:
    case TScenario::Block10000:
      for (int K = 0; K < Lines; ++K) {
        const bool Changed = Scenario == TScenario::OneLineEdit      ? K == Lines / 2
                             : Scenario == TScenario::Scattered10000 ? K % 10 == 5
                                                                     : K >= Lines / 2 - 5000 && K < Lines / 2 + 5000;
        New.push_back(Changed ? ChangedLine(K) : Old[K]);
      }
      break;
    case TScenario::MovedBlock1000:
      New = Old;
      New.erase(New.begin() + 30000, New.begin() + 31000);
      New.insert(New.begin() + 70000, Old.begin() + 30000, Old.begin() + 31000);
      break;
    case TScenario::TenMovedBlocks:
      New = Old;
      MoveBlocks(R, New, 10, 1000, 1);
      break;
    case TScenario::SourceMovedBlocks:
      New = Old;
      MoveBlocks(R, New, 8, 200, 2800);
      break;
    case TScenario::ReorderedRecurring:  // made above
      break;
    case TScenario::InsertDeleteRuns:
      for (int K = 0, Inserted = 0; K < Lines;) {
        if (R() % 400 == 0) {
          const int Run = 1 + static_cast<int>(R() % 8);
          if (R() % 2) {
            K += Run;
            continue;
          }
          for (int I = 0; I < Run; ++I) New.push_back(InsertedLine(Inserted++));
        }
        New.push_back(Old[K++]);
      }
      break;
    case TScenario::Mixed20Percent:
      for (int K = 0, Inserted = 0; K < Lines; ++K) {
        switch (R() % 15) {
          case 0:
            New.push_back(ChangedLine(K));
            break;
          case 1:
            break;
          case 2:
            New.push_back(InsertedLine(Inserted++));
            New.push_back(Old[K]);
            break;
          default:
            New.push_back(Old[K]);
        }
      }
      break;
  }
}

TInput& Input(TScenario Scenario, int Lines) {
  static std::map<std::pair<int, int>, std::unique_ptr<TInput>> Cache;
  auto& Slot = Cache[{static_cast<int>(Scenario), Lines}];
  if (!Slot) {
    Slot = std::make_unique<TInput>();
    MakeLines(Scenario, Lines, Slot->OldLines, Slot->NewLines);
    Slot->Old.reset(rtl::Create<rtl::TStringList>());
    Slot->New.reset(rtl::Create<rtl::TStringList>());
    Slot->Old->AddStrings(Slot->OldLines);
    Slot->New->AddStrings(Slot->NewLines);
  }
  return *Slot;
}

// --- the baseline: a plain Myers diff ------------------------------------------------------------

class TMyersDiff {
public:
  TMyersDiff(const std::vector<std::string>& A, const std::vector<std::string>& B, TStringEqualitySet Equality)
      : FA(A), FB(B), FEquality(Equality) {}

  void Run(std::vector<TLineDifference>& Output) {
    FOutput = &Output;
    Diff(0, static_cast<int>(FA.size()), 0, static_cast<int>(FB.size()));
  }

private:
  bool Same(int X, int Y) const { return penmark::LinesEqual(FA[X], FB[Y], FEquality); }

  void Emit(int A0, int A1, int B0, int B1) {
    for (int X = A0; X < A1; ++X) FOutput->push_back(TLineDifference::CreateRemoved(FA[X], X));
    for (int Y = B0; Y < B1; ++Y) FOutput->push_back(TLineDifference::CreateAdded(FB[Y], Y));
  }

  // Edit script of A[A0, A1) into B[B0, B1).
  void Diff(int A0, int A1, int B0, int B1) {
    while (A0 < A1 && B0 < B1 && Same(A0, B0)) ++A0, ++B0;
    while (A0 < A1 && B0 < B1 && Same(A1 - 1, B1 - 1)) --A1, --B1;
    if (A0 == A1 || B0 == B1) {
      Emit(A0, A1, B0, B1);
      return;
    }
    int X = 0, Y = 0;
    if (!MiddleSnake(A0, A1, B0, B1, X, Y)) {
      Emit(A0, A1, B0, B1);
      return;
    }
    Diff(A0, A0 + X, B0, B0 + Y);
    Diff(A0 + X, A1, B0 + Y, B1);
  }

  // Runs the forward and the backward search for the furthest reaching paths until they overlap, and
  // gives the point where they meet (relative to A0, B0): a shortest script passes through it.
  bool MiddleSnake(int A0, int A1, int B0, int B1, int& SplitX, int& SplitY) {
    const int N = A1 - A0, M = B1 - B0;
    const int MaxD = (N + M + 1) / 2;
    const int Offset = MaxD;
    const int Length = 2 * MaxD + 2;
    std::vector<int> V1(Length, -1), V2(Length, -1);
    V1[Offset + 1] = 0;
    V2[Offset + 1] = 0;
    const int Delta = N - M;
    const bool Front = (Delta % 2) != 0;
    int K1Start = 0, K1End = 0, K2Start = 0, K2End = 0;
    for (int D = 0; D < MaxD; ++D) {
      for (int K1 = -D + K1Start; K1 <= D - K1End; K1 += 2) {
        const int I1 = Offset + K1;
        int X1 = (K1 == -D || (K1 != D && V1[I1 - 1] < V1[I1 + 1])) ? V1[I1 + 1] : V1[I1 - 1] + 1;
        int Y1 = X1 - K1;
        while (X1 < N && Y1 < M && Same(A0 + X1, B0 + Y1)) ++X1, ++Y1;
        V1[I1] = X1;
        if (X1 > N) {
          K1End += 2;
        } else if (Y1 > M) {
          K1Start += 2;
        } else if (Front) {
          const int I2 = Offset + Delta - K1;
          if (I2 >= 0 && I2 < Length && V2[I2] != -1 && X1 >= N - V2[I2]) {
            SplitX = X1;
            SplitY = Y1;
            return true;
          }
        }
      }
      for (int K2 = -D + K2Start; K2 <= D - K2End; K2 += 2) {
        const int I2 = Offset + K2;
        int X2 = (K2 == -D || (K2 != D && V2[I2 - 1] < V2[I2 + 1])) ? V2[I2 + 1] : V2[I2 - 1] + 1;
        int Y2 = X2 - K2;
        while (X2 < N && Y2 < M && Same(A0 + N - X2 - 1, B0 + M - Y2 - 1)) ++X2, ++Y2;
        V2[I2] = X2;
        if (X2 > N) {
          K2End += 2;
        } else if (Y2 > M) {
          K2Start += 2;
        } else if (!Front) {
          const int I1 = Offset + Delta - K2;
          if (I1 >= 0 && I1 < Length && V1[I1] != -1) {
            const int X1 = V1[I1];
            const int Y1 = Offset + X1 - I1;
            if (X1 >= N - X2) {
              SplitX = X1;
              SplitY = Y1;
              return true;
            }
          }
        }
      }
    }
    return false;
  }

  const std::vector<std::string>& FA;
  const std::vector<std::string>& FB;
  TStringEqualitySet FEquality;
  std::vector<TLineDifference>* FOutput = nullptr;
};

void Report(benchmark::State& State, const std::vector<TLineDifference>& Out) {
  State.counters["entries"] = static_cast<double>(Out.size());
  State.counters["changes"] = static_cast<double>(std::count_if(
      Out.begin(), Out.end(), [](const TLineDifference& E) { return E.FStatus != TDiffStatus::dsEqual; }));
}

struct TCase {
  const char* Name;
  TScenario Scenario;
  int Lines;
  const char* Fingerprint;  // of CompareCoalesce's output: entry count and hash of every field
  bool Myers;               // whether the Myers baseline runs (its time grows with the size of the change)
  bool Process;             // whether the whole-process comparison with diff -i -w runs
};

// Fails the benchmark when the output is not the committed one.
bool CheckFingerprint(benchmark::State& State, const TCase& Case, const std::string& Actual) {
  if (Actual == Case.Fingerprint) return true;
  State.SkipWithError(("output changed: fingerprint " + Actual + ", committed " + Case.Fingerprint).c_str());
  return false;
}

void LineDiff(benchmark::State& State, const TCase& Case) {
  const TInput& In = Input(Case.Scenario, Case.Lines);
  std::vector<TLineDifference> Out;
  for (auto _ : State) {
    Out.clear();
    penmark::TStringListComparer::CompareCoalesce(*In.Old, *In.New, TrackerEquality, Out);
    benchmark::DoNotOptimize(Out.data());
  }
  if (!CheckFingerprint(State, Case, linediffbench::Fingerprint(Out))) return;
  Report(State, Out);
  // Coalescing hides removed lines in modified ones: the lines changed are counted before it, to set
  // beside the shortest script of the Myers baseline.
  std::vector<TLineDifference> Plain;
  penmark::TStringListComparer::Compare(*In.Old, *In.New, TrackerEquality, Plain);
  State.counters["changed_lines"] = static_cast<double>(std::count_if(
      Plain.begin(), Plain.end(), [](const TLineDifference& E) { return E.FStatus != TDiffStatus::dsEqual; }));
}

void BaselinePlainMyers(benchmark::State& State, const TCase& Case) {
  const TInput& In = Input(Case.Scenario, Case.Lines);
  std::vector<TLineDifference> Out;
  for (auto _ : State) {
    Out.clear();
    // Reading the lines out of the lists is part of its work, as the line diff reads them too.
    const std::vector<std::string> A = In.Old->ToStringArray(), B = In.New->ToStringArray();
    TMyersDiff(A, B, TrackerEquality).Run(Out);
    benchmark::DoNotOptimize(Out.data());
  }
  Report(State, Out);
}

// --- whole processes --------------------------------------------------------------------------------

// Where the texts are written; removed when the program ends.
struct TScratch {
  std::filesystem::path Dir;
  TScratch() {
    std::string Templ = (std::filesystem::temp_directory_path() / "line_diff_bench-XXXXXX").string();
    if (mkdtemp(Templ.data())) Dir = Templ;
  }
  ~TScratch() {
    std::error_code Ec;
    if (!Dir.empty()) std::filesystem::remove_all(Dir, Ec);
  }
};

void WriteLines(const std::string& Path, const std::vector<std::string>& Lines) {
  std::string Text;
  for (const std::string& L : Lines) Text += L + "\n";
  std::ofstream(Path, std::ios::binary) << Text;
}

const TInput& InputFiles(const TCase& Case) {
  static TScratch Scratch;
  TInput& In = Input(Case.Scenario, Case.Lines);
  if (In.OldFile.empty() && !Scratch.Dir.empty()) {
    const std::string Stem = (Scratch.Dir / std::to_string(static_cast<int>(Case.Scenario))).string() + "-" +
                             std::to_string(Case.Lines);
    WriteLines(Stem + ".old", In.OldLines);
    WriteLines(Stem + ".new", In.NewLines);
    In.OldFile = Stem + ".old";
    In.NewFile = Stem + ".new";
  }
  return In;
}

// Runs a program to its end with its output thrown away, or caught in Captured when that is given.
// The exit status, -1 when it could not run.
int RunProcess(const std::vector<std::string>& Args, std::string* Captured = nullptr) {
  std::vector<char*> Argv;
  for (const std::string& A : Args) Argv.push_back(const_cast<char*>(A.c_str()));
  Argv.push_back(nullptr);
  int Pipe[2] = {-1, -1};
  if (Captured && pipe(Pipe) != 0) return -1;
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  if (Captured) {
    posix_spawn_file_actions_adddup2(&Actions, Pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&Actions, Pipe[0]);
    posix_spawn_file_actions_addclose(&Actions, Pipe[1]);
  } else {
    posix_spawn_file_actions_addopen(&Actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  pid_t Pid = 0;
  const int Failed = posix_spawnp(&Pid, Argv[0], &Actions, nullptr, Argv.data(), environ);
  posix_spawn_file_actions_destroy(&Actions);
  if (Captured) {
    close(Pipe[1]);
    char Buf[4096];
    ssize_t Got;
    while (!Failed && (Got = read(Pipe[0], Buf, sizeof Buf)) > 0) Captured->append(Buf, static_cast<size_t>(Got));
    close(Pipe[0]);
  }
  if (Failed) return -1;
  int Status = 0;
  if (waitpid(Pid, &Status, 0) != Pid) return -1;
  return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

// line_diff_files lies beside this program.
std::string LineDiffFilesProgram() {
  std::error_code Ec;
  return (std::filesystem::read_symlink("/proc/self/exe", Ec).parent_path() / "line_diff_files").string();
}

// Views: the files read as whole texts and compared as views of their lines, as the tracker keeps its
// snapshots; otherwise loaded into string lists.
void ProcessLineDiff(benchmark::State& State, const TCase& Case, bool Views) {
  const TInput& In = InputFiles(Case);
  std::vector<std::string> Args = {LineDiffFilesProgram(), In.OldFile, In.NewFile};
  if (Views) Args.insert(Args.begin() + 1, "--views");
  std::vector<std::string> WithFingerprint = Args;
  WithFingerprint.push_back("--fingerprint");
  std::string Printed;
  if (In.OldFile.empty() || RunProcess(WithFingerprint, &Printed) != 0) {
    State.SkipWithError(("cannot run " + Args[0]).c_str());
    return;
  }
  if (!CheckFingerprint(State, Case, Printed.substr(0, Printed.find('\n')))) return;
  for (auto _ : State)
    if (RunProcess(Args) != 0) State.SkipWithError("line_diff_files failed");
}

void ProcessLineDiffLists(benchmark::State& State, const TCase& Case) { ProcessLineDiff(State, Case, false); }
void ProcessLineDiffViews(benchmark::State& State, const TCase& Case) { ProcessLineDiff(State, Case, true); }

void ProcessDiffIW(benchmark::State& State, const TCase& Case) {
  const TInput& In = InputFiles(Case);
  // diff answers 1 when the files differ.
  for (auto _ : State)
    if (In.OldFile.empty() || RunProcess({"diff", "-i", "-w", In.OldFile, In.NewFile}) != 1)
      State.SkipWithError("diff -i -w did not run");
}

const TCase Cases[] = {
    {"one_line_edit/2000", TScenario::OneLineEdit, 2000, "5:0127a5e82d10eead", true, false},
    {"one_line_edit/100000", TScenario::OneLineEdit, 100000, "5:48096d3c0a1717f5", true, true},
    {"scattered_10000_changed/100000", TScenario::Scattered10000, 100000, "79999:9340bc6559af9307", true, true},
    {"block_10000_changed/100000", TScenario::Block10000, 100000, "10002:4a1c54fc67fb94d0", true, true},
    {"moved_block_1000/100000", TScenario::MovedBlock1000, 100000, "2007:9601f7e6b9eb4267", true, true},
    {"moved_blocks_10/1000000", TScenario::TenMovedBlocks, 1000000, "20097:14e14526afda9cd1", false, true},
    {"source_moved_blocks/100000", TScenario::SourceMovedBlocks, 100000, "18675:cc4087f4124d217b", true, true},
    {"reordered_recurring/100000", TScenario::ReorderedRecurring, 100000, "124861:64dcd9dc26e922d6", false, true},
    {"insert_delete_runs/100000", TScenario::InsertDeleteRuns, 100000, "3273:2e471bc7cc3a84a4", true, true},
    {"mixed_20pct/100000", TScenario::Mixed20Percent, 100000, "90056:51032bef3b117965", false, true},
};

int RegisterAll() {
  const auto Add = [](const std::string& Name, void (*Fn)(benchmark::State&, const TCase&), const TCase& C) {
    return benchmark::RegisterBenchmark(Name.c_str(), Fn, C)->Unit(benchmark::kMillisecond);
  };
  for (const TCase& C : Cases) {
    Add(std::string("line_diff/") + C.Name, LineDiff, C);
    if (C.Myers) Add(std::string("baseline_plain_myers/") + C.Name, BaselinePlainMyers, C);
  }
  for (const TCase& C : Cases) {
    if (!C.Process) continue;
    Add(std::string("process/line_diff/") + C.Name, ProcessLineDiffLists, C)->UseRealTime();
    Add(std::string("process/line_diff_views/") + C.Name, ProcessLineDiffViews, C)->UseRealTime();
    Add(std::string("process/diff_iw/") + C.Name, ProcessDiffIW, C)->UseRealTime();
  }
  return 0;
}

const int Registered = RegisterAll();

}  // namespace
