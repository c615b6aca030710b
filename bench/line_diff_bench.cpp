// The line diff as the line-change tracker calls it (coalescing, case and outer blanks ignored) on
// 2,000- and 100,000-line files, next to a plain Myers diff of the same two texts with the same line
// equality. The Myers diff works on the whole texts in linear space and gives a shortest edit script;
// it is the baseline.
//
//   one_line_edit/2000, one_line_edit/100000   one line changed in the middle of the file
//   scattered_10000_changed/100000             every tenth line changed
//   block_10000_changed/100000                 10,000 lines in one block replaced by others
//
// Counters: "entries" is the number of entries each diff produced (the line diff reports a window
// with context, the baseline only removed and added lines); "changes" is the number of removed,
// added and modified entries.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Penmark/OvLineDiff.h"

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

struct TInput {
  penmark::TOwnedStringList Old;
  penmark::TOwnedStringList New;
};

enum class TScenario { OneLineEdit, Scattered10000, Block10000 };

const TInput& Input(TScenario Scenario, int Lines) {
  static std::map<std::pair<int, int>, std::unique_ptr<TInput>> Cache;
  auto& Slot = Cache[{static_cast<int>(Scenario), Lines}];
  if (!Slot) {
    Slot = std::make_unique<TInput>();
    Slot->Old.reset(rtl::Create<rtl::TStringList>());
    Slot->New.reset(rtl::Create<rtl::TStringList>());
    for (int K = 0; K < Lines; ++K) {
      bool Changed = false;
      switch (Scenario) {
        case TScenario::OneLineEdit:
          Changed = K == Lines / 2;
          break;
        case TScenario::Scattered10000:
          Changed = K % 10 == 5;
          break;
        case TScenario::Block10000:
          Changed = K >= Lines / 2 - 5000 && K < Lines / 2 + 5000;
          break;
      }
      Slot->Old->Add(SourceLine(K));
      Slot->New->Add(Changed ? ChangedLine(K) : SourceLine(K));
    }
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

void LineDiff(benchmark::State& State, TScenario Scenario, int Lines) {
  const TInput& In = Input(Scenario, Lines);
  std::vector<TLineDifference> Out;
  for (auto _ : State) {
    Out.clear();
    penmark::TStringListComparer::CompareCoalesce(*In.Old, *In.New, TrackerEquality, Out);
    benchmark::DoNotOptimize(Out.data());
  }
  Report(State, Out);
}

void BaselinePlainMyers(benchmark::State& State, TScenario Scenario, int Lines) {
  const TInput& In = Input(Scenario, Lines);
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

int RegisterAll() {
  struct {
    const char* Name;
    TScenario Scenario;
    int Lines;
  } const Cases[] = {
      {"one_line_edit/2000", TScenario::OneLineEdit, 2000},
      {"one_line_edit/100000", TScenario::OneLineEdit, 100000},
      {"scattered_10000_changed/100000", TScenario::Scattered10000, 100000},
      {"block_10000_changed/100000", TScenario::Block10000, 100000},
  };
  for (const auto& C : Cases) {
    benchmark::RegisterBenchmark((std::string("line_diff/") + C.Name).c_str(), LineDiff, C.Scenario, C.Lines)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("baseline_plain_myers/") + C.Name).c_str(), BaselinePlainMyers,
                                 C.Scenario, C.Lines)
        ->Unit(benchmark::kMillisecond);
  }
  return 0;
}

const int Registered = RegisterAll();

}  // namespace
