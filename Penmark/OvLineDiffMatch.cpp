#include "Penmark/OvLineDiffMatch.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace penmark {

namespace {

// Edits the search from either end may spend on one split: below this many on each side of every
// split the script is a shortest one. Over the whole rest it gives up at the first limit, so that a rest
// of many edits goes to the anchors soon; between anchors it takes the furthest point reached at the
// second (a higher limit there made 100,000 lines of four recurring ones in another order take seconds).
constexpr int32_t WholeCostLimit = 1024;
constexpr int32_t SegmentCostLimit = 1024;

// A shortest edit script between two number arrays by the search from both ends for the middle of an
// optimal path, splitting there and going on with both halves. Space grows with the arrays' lengths
// only; time with their lengths and the square of the number of edits.
class TShortestScript {
public:
  TShortestScript(const int32_t* X, const int32_t* Y) : FX(X), FY(Y) {}

  // Appends the kept pairs of X[XOff .. XLim - 1] and Y[YOff .. YLim - 1] in ascending order. With
  // Exact, false as soon as a split needs Limit edits or more from either end (the pairs are then
  // incomplete); otherwise such a split is taken at the furthest point reached, and the script may be
  // longer than a shortest one.
  bool Run(int32_t XOff, int32_t XLim, int32_t YOff, int32_t YLim, int32_t Limit, bool Exact,
           std::vector<TLinePair>& Pairs);

private:
  // A range to compare, or (Length > 0) a run of kept pairs to append once the ranges before it are done.
  struct TTask {
    int32_t XOff, XLim, YOff, YLim;
    int32_t Length;
  };

  // A point on an optimal path through a range whose first and last lines differ on both sides, none
  // of them empty; not one of its corners. False when it needs more edits than the limit and Exact is
  // set.
  bool Split(int32_t XOff, int32_t XLim, int32_t YOff, int32_t YLim, int32_t Limit, bool Exact, int32_t& SX,
             int32_t& SY);

  const int32_t* FX;
  const int32_t* FY;
  // By diagonal (x - y): the furthest x reached from the start and the least x reached from the end.
  std::vector<int32_t> FForward, FBackward;
  std::vector<TTask> FTasks;
};

bool TShortestScript::Run(int32_t XOff, int32_t XLim, int32_t YOff, int32_t YLim, int32_t Limit, bool Exact,
                          std::vector<TLinePair>& Pairs) {
  const size_t Diagonals = static_cast<size_t>(XLim - XOff) + static_cast<size_t>(YLim - YOff) + 3;
  FForward.resize(Diagonals);
  FBackward.resize(Diagonals);
  FTasks.assign(1, {XOff, XLim, YOff, YLim, 0});
  // The tasks on a stack: each range pushes its trailing run first, then its right and its left half,
  // so everything comes out in order.
  while (!FTasks.empty()) {
    TTask T = FTasks.back();
    FTasks.pop_back();
    if (T.Length > 0) {
      for (int32_t K = 0; K < T.Length; ++K) Pairs.push_back({T.XOff + K, T.YOff + K});
      continue;
    }
    while (T.XOff < T.XLim && T.YOff < T.YLim && FX[T.XOff] == FY[T.YOff]) {
      Pairs.push_back({T.XOff, T.YOff});
      ++T.XOff;
      ++T.YOff;
    }
    int32_t Tail = 0;
    while (T.XLim - Tail > T.XOff && T.YLim - Tail > T.YOff && FX[T.XLim - Tail - 1] == FY[T.YLim - Tail - 1]) ++Tail;
    T.XLim -= Tail;
    T.YLim -= Tail;
    if (Tail > 0) FTasks.push_back({T.XLim, 0, T.YLim, 0, Tail});
    if (T.XOff == T.XLim || T.YOff == T.YLim) continue;
    int32_t SX = 0, SY = 0;
    if (!Split(T.XOff, T.XLim, T.YOff, T.YLim, Limit, Exact, SX, SY)) return false;
    FTasks.push_back({SX, T.XLim, SY, T.YLim, 0});
    FTasks.push_back({T.XOff, SX, T.YOff, SY, 0});
  }
  return true;
}

bool TShortestScript::Split(int32_t XOff, int32_t XLim, int32_t YOff, int32_t YLim, int32_t Limit, bool Exact,
                            int32_t& SX, int32_t& SY) {
  const int32_t DMin = XOff - YLim, DMax = XLim - YOff;
  const int32_t FMid = XOff - YOff, BMid = XLim - YLim;
  // Indexed by diagonal, DMin - 1 .. DMax + 1.
  const auto FD = [this, Base = DMin - 1](int32_t D) -> int32_t& { return FForward[static_cast<size_t>(D - Base)]; };
  const auto BD = [this, Base = DMin - 1](int32_t D) -> int32_t& { return FBackward[static_cast<size_t>(D - Base)]; };
  int32_t FMin = FMid, FMax = FMid, BMin = BMid, BMax = BMid;
  // With an odd distance between the two starting diagonals, the searches meet on a forward step.
  const bool Odd = ((FMid - BMid) & 1) != 0;
  FD(FMid) = XOff;
  BD(BMid) = XLim;
  for (int32_t Cost = 1;; ++Cost) {
    // One more edit forward: the diagonals reached widen by one on each side, inside the range.
    if (FMin > DMin) FD(--FMin - 1) = -1; else ++FMin;
    if (FMax < DMax) FD(++FMax + 1) = -1; else --FMax;
    for (int32_t D = FMax; D >= FMin; D -= 2) {
      const int32_t Lo = FD(D - 1), Hi = FD(D + 1);
      int32_t X = Lo >= Hi ? Lo + 1 : Hi;
      int32_t Y = X - D;
      while (X < XLim && Y < YLim && FX[X] == FY[Y]) ++X, ++Y;
      FD(D) = X;
      if (Odd && BMin <= D && D <= BMax && BD(D) <= X) {
        SX = X;
        SY = Y;
        return true;
      }
    }
    // And one more backward.
    if (BMin > DMin) BD(--BMin - 1) = std::numeric_limits<int32_t>::max(); else ++BMin;
    if (BMax < DMax) BD(++BMax + 1) = std::numeric_limits<int32_t>::max(); else --BMax;
    for (int32_t D = BMax; D >= BMin; D -= 2) {
      const int32_t Lo = BD(D - 1), Hi = BD(D + 1);
      int32_t X = Lo < Hi ? Lo : Hi - 1;
      int32_t Y = X - D;
      while (X > XOff && Y > YOff && FX[X - 1] == FY[Y - 1]) --X, --Y;
      BD(D) = X;
      if (!Odd && FMin <= D && D <= FMax && X <= FD(D)) {
        SX = X;
        SY = Y;
        return true;
      }
    }
    if (Cost < Limit) continue;
    if (Exact) return false;

    // Too many edits for a shortest script: split at the point either search got furthest along.
    int64_t ForwardBest = -1;
    int32_t ForwardX = XOff;
    for (int32_t D = FMax; D >= FMin; D -= 2) {
      int32_t X = std::min(FD(D), XLim);
      int32_t Y = X - D;
      if (Y > YLim) X = YLim + D, Y = YLim;
      if (int64_t{X} + Y > ForwardBest) ForwardBest = int64_t{X} + Y, ForwardX = X;
    }
    int64_t BackwardBest = std::numeric_limits<int64_t>::max();
    int32_t BackwardX = XLim;
    for (int32_t D = BMax; D >= BMin; D -= 2) {
      int32_t X = std::max(XOff, BD(D));
      int32_t Y = X - D;
      if (Y < YOff) X = YOff + D, Y = YOff;
      if (int64_t{X} + Y < BackwardBest) BackwardBest = int64_t{X} + Y, BackwardX = X;
    }
    if (int64_t{XLim} + YLim - BackwardBest < ForwardBest - (int64_t{XOff} + YOff)) {
      SX = ForwardX;
      SY = static_cast<int32_t>(ForwardBest - ForwardX);
    } else {
      SX = BackwardX;
      SY = static_cast<int32_t>(BackwardBest - BackwardX);
    }
    return true;
  }
}

// The heaviest chain of anchors in ascending order of both sides: Anchors are in ascending order of
// their old line, each with its weight (the lines it keeps); the chain has the largest sum of weights
// among those whose new lines ascend too. CountB bounds the new lines.
void HeaviestChain(const std::vector<TLinePair>& Anchors, const std::vector<int32_t>& Weights, int32_t CountB,
                   std::vector<TLinePair>& Chain) {
  // A tree over the new lines for the heaviest chain ending before a line: (weight, last anchor).
  struct TBest {
    int64_t Weight = 0;
    int32_t Anchor = -1;
  };
  std::vector<TBest> Tree(static_cast<size_t>(CountB) + 1);
  std::vector<int32_t> Before(Anchors.size(), -1);
  TBest Heaviest;
  for (size_t I = 0; I < Anchors.size(); ++I) {
    TBest Prior;
    for (int32_t K = Anchors[I].B; K > 0; K -= K & -K)
      if (Tree[K].Weight > Prior.Weight) Prior = Tree[K];
    Before[I] = Prior.Anchor;
    const TBest Here{Prior.Weight + Weights[I], static_cast<int32_t>(I)};
    for (int32_t K = Anchors[I].B + 1; K <= CountB; K += K & -K)
      if (Here.Weight > Tree[K].Weight) Tree[K] = Here;
    if (Here.Weight > Heaviest.Weight) Heaviest = Here;
  }
  Chain.clear();
  for (int32_t I = Heaviest.Anchor; I >= 0; I = Before[I]) Chain.push_back(Anchors[I]);
  std::reverse(Chain.begin(), Chain.end());
}

}  // namespace

void MatchNumberedLines(const int32_t* A, int32_t CountA, const int32_t* B, int32_t CountB, int32_t Limit,
                        std::vector<TLinePair>& Pairs) {
  std::vector<int32_t> InA(static_cast<size_t>(Limit), 0), InB(static_cast<size_t>(Limit), 0);
  for (int32_t I = 0; I < CountA; ++I) ++InA[A[I]];
  for (int32_t I = 0; I < CountB; ++I) ++InB[B[I]];

  // The lines that occur on both sides, as numbers and where they stand.
  std::vector<int32_t> KeysA, KeysB, WhereA, WhereB;
  for (int32_t I = 0; I < CountA; ++I)
    if (InB[A[I]] > 0) KeysA.push_back(A[I]), WhereA.push_back(I);
  // By number, where a line that occurs once on each side stands among the new lines kept; -1 for others.
  std::vector<int32_t> OnlyInB(static_cast<size_t>(Limit), -1);
  for (int32_t I = 0; I < CountB; ++I) {
    const int32_t N = B[I];
    if (InA[N] == 0) continue;
    if (InA[N] == 1 && InB[N] == 1) OnlyInB[N] = static_cast<int32_t>(KeysB.size());
    KeysB.push_back(N);
    WhereB.push_back(I);
  }
  // A shortest script over all of them when it has few enough edits (typing makes such), else one
  // between each two anchors of the chain, the anchors kept.
  TShortestScript Script(KeysA.data(), KeysB.data());
  std::vector<TLinePair> Kept;
  const int32_t CountKeysA = static_cast<int32_t>(KeysA.size()), CountKeysB = static_cast<int32_t>(KeysB.size());
  if (!Script.Run(0, CountKeysA, 0, CountKeysB, WholeCostLimit, true, Kept)) {
    Kept.clear();
    // The anchors, in ascending order of their old line, each weighing the lines it keeps: itself and
    // the lines after it in step up to the next mismatch or anchor, so that of two chains the one
    // keeping more lines wins, not the one with more unique lines.
    constexpr int32_t MaxWeight = 1024;
    std::vector<TLinePair> Anchors, Chain;
    std::vector<int32_t> Weights;
    for (int32_t I = 0; I < CountKeysA; ++I) {
      const int32_t At = OnlyInB[KeysA[I]];
      if (At < 0) continue;
      int32_t Run = 1;
      while (Run < MaxWeight && I + Run < CountKeysA && At + Run < CountKeysB && KeysA[I + Run] == KeysB[At + Run] &&
             OnlyInB[KeysA[I + Run]] < 0)
        ++Run;
      Anchors.push_back({I, At});
      Weights.push_back(Run);
    }
    HeaviestChain(Anchors, Weights, CountKeysB, Chain);
    Chain.push_back({CountKeysA, CountKeysB});
    int32_t FromA = 0, FromB = 0;
    for (size_t K = 0; K < Chain.size(); ++K) {
      const TLinePair& Anchor = Chain[K];
      if (FromA < Anchor.A && FromB < Anchor.B) Script.Run(FromA, Anchor.A, FromB, Anchor.B, SegmentCostLimit, false, Kept);
      if (K + 1 < Chain.size()) Kept.push_back(Anchor);
      FromA = Anchor.A + 1;
      FromB = Anchor.B + 1;
    }
  }
  Pairs.reserve(Pairs.size() + Kept.size());
  for (const TLinePair& P : Kept) Pairs.push_back({WhereA[P.A], WhereB[P.B]});
}

}  // namespace penmark
