#include "Penmark/OvLineDiff.h"

#include <algorithm>
#if defined(__x86_64__)
#include <x86intrin.h>
#endif

#include "Penmark/OvLineDiffMatch.h"
#include "Penmark/OvLineDiffNumbers.h"
#include "rtl/Exceptions.h"

namespace penmark {

namespace {

// A differing middle longer than this (in lines, minus one) in either text is not compared in one table.
constexpr int32_t MaxMiddleSpan = 250;
// Lines of context after the differing middle inside the window.
constexpr int32_t ContextAfter = 2;
constexpr int32_t ContextAfterForced = 7;
// Lines of context before it.
constexpr int32_t ContextBefore = 2;
// A subdivision window holds lines Start .. Start + WindowSpan.
constexpr int32_t WindowSpan = 250;
// Equal lines in a row at which a subdivision cuts the texts.
constexpr int32_t ResyncRunLength = 5;
// Lines of context a subdivision backs up before the next difference.
constexpr int32_t SubdivisionBackUp = 3;

std::string_view TextOf(const TDiffStep& Step, TLineViews A, TLineViews B) {
  return Step.FStatus == TDiffStatus::dsAdded ? B[Step.FNewLineNumber] : A[Step.FOriginalLineNumber];
}

// The entries of the steps, each with its line's text.
void AppendEntries(const std::vector<TDiffStep>& Steps, TLineViews A, TLineViews B,
                   std::vector<TLineDifference>& Output) {
  if (Output.empty()) Output.reserve(Steps.size());
  for (const TDiffStep& S : Steps)
    Output.push_back({std::string(TextOf(S, A, B)), S.FOriginalLineNumber, S.FNewLineNumber, S.FStatus});
}

// One comparison of two texts: the whole as one window when its differing middle is small enough,
// otherwise cut into pieces at runs of equal lines. The lines are numbered once, so every window after
// the first compares numbers, and one table's memory serves every window.
class TDiffRun {
public:
  TDiffRun(TLineViews A, TLineViews B, TStringEqualitySet Equality)
      : FA(A), FB(B), FCountA(static_cast<int32_t>(A.size())), FCountB(static_cast<int32_t>(B.size())),
        FEquality(Equality), FNumbers(Equality), FMatrix(Equality) {}

  // Every step of the comparison, in order.
  void Run(std::vector<TDiffStep>& Steps);

private:
  // Where the rest of both texts begins when a window finds no run of equal lines to cut at: it is
  // compared as a whole after the pieces.
  struct TRemainder {
    bool Present = false;
    int32_t FromA = 0;
    int32_t FromB = 0;
  };

  // Lines get numbers from index From on in both texts, as the windows come to them.
  void StartNumbering(int32_t From);
  // Numbers at least the lines before EndA and EndB (and, ahead of need, some more).
  void EnsureNumbered(int32_t EndA, int32_t EndB);
  bool Same(int32_t X, int32_t Y) const { return SameLines(FA[X], FB[Y], FEquality); }
  void Subdivide(int32_t StartA, int32_t StartB, std::vector<TSubdivision>& Pieces, TRemainder& Rest);
  static void FindResyncRun(const std::vector<TDiffStep>& D, int32_t& First, int32_t& Last);
  // The rest compared as a whole: its changes with their context.
  void AppendRemainder(const TRemainder& Rest, std::vector<TDiffStep>& Steps);
  void InitPart(int32_t StartA, int32_t CountA, int32_t StartB, int32_t CountB, bool& CompletelyDifferent) {
    EnsureNumbered(StartA + CountA, StartB + CountB);
    FMatrix.InitNumbers(FNumberedA, StartA, CountA, FNumberedB, StartB, CountB, CompletelyDifferent, true);
  }

  TLineViews FA, FB;
  int32_t FCountA, FCountB;
  TStringEqualitySet FEquality;
  TLineNumbering FNumbers;
  // Lines FFrom .. FNumberedA - 1 and FFrom .. FNumberedB - 1 have numbers.
  TNumberedLines FNumberedA, FNumberedB;
  int32_t FFrom = 0, FNumberedEndA = 0, FNumberedEndB = 0;
  // By number, the last old line that has it; the distance of the new lines from their old lines.
  rtl::TBulkVector<int32_t> FLastInA;
  int32_t FShift = 0;
  TComparerMatrix FMatrix;
  std::vector<TDiffStep> FWindow;  // the steps of one window
  std::vector<TLinePair> FKept;    // the kept lines of the rest
};

void TDiffRun::Run(std::vector<TDiffStep>& Steps) {
  bool CompletelyDifferent = false;
  FMatrix.InitLines(FA, FB, CompletelyDifferent, false);
  if (!CompletelyDifferent) {
    FMatrix.Walk(Steps);
    return;
  }

  // The subdivision starts where the common prefix ends and backs up a few lines from there; nothing
  // before that is compared again.
  const int32_t Prefix = FMatrix.GetPrefix();
  StartNumbering(std::max(0, Prefix - SubdivisionBackUp));
  std::vector<TSubdivision> Pieces;
  TRemainder Rest;
  Subdivide(Prefix, Prefix, Pieces, Rest);
  for (const TSubdivision& Piece : Pieces) {
    InitPart(Piece.AStart, Piece.ACount, Piece.BStart, Piece.BCount, CompletelyDifferent);
    FWindow.clear();
    FMatrix.Walk(FWindow);
    for (TDiffStep S : FWindow) {
      if (S.FOriginalLineNumber >= 0) S.FOriginalLineNumber += Piece.AStart;
      if (S.FNewLineNumber >= 0) S.FNewLineNumber += Piece.BStart;
      Steps.push_back(S);
    }
  }
  if (Rest.Present) AppendRemainder(Rest, Steps);
}

void TDiffRun::StartNumbering(int32_t From) {
  FFrom = FNumberedEndA = FNumberedEndB = From;
  // Room for the old lines: most new lines are among them (the numbering grows when they are not).
  FNumbers.Reserve(static_cast<size_t>(std::max(0, FCountA - From)));
  FNumberedA.Numbers.assign(static_cast<size_t>(FCountA), -1);
  FNumberedB.Numbers.assign(static_cast<size_t>(FCountB), -1);
}

void TDiffRun::EnsureNumbered(int32_t EndA, int32_t EndB) {
  if (EndA <= FNumberedEndA && EndB <= FNumberedEndB) return;
  // Twice as far as before each time, so the occurrences are indexed a few times only.
  constexpr int32_t Ahead = 4096;
  const int32_t ToA = std::min(FCountA, std::max({EndA, FNumberedEndA + Ahead, 2 * FNumberedEndA - FFrom}));
  const int32_t ToB = std::min(FCountB, std::max({EndB, FNumberedEndB + Ahead, 2 * FNumberedEndB - FFrom}));
  auto& NA = FNumberedA.Numbers;
  auto& NB = FNumberedB.Numbers;
  if (ToA > FNumberedEndA) FNumbers.NumberAll(FA.subspan(FNumberedEndA, ToA - FNumberedEndA), NA.data() + FNumberedEndA);
  FLastInA.resize(static_cast<size_t>(FNumbers.Count()), -1);
  for (int32_t I = FNumberedEndA; I < ToA; ++I) FLastInA[NA[I]] = I;
  FNumberedEndA = ToA;
  // Most new lines are old lines a fixed distance away (the distance changes where lines were added or
  // removed): a new line identical to the old line at the last distance takes its number unhashed.
  for (int32_t I = FNumberedEndB; I < ToB; ++I) {
    const int32_t Guess = I - FShift;
    if (Guess >= FFrom && Guess < FNumberedEndA && FA[Guess] == FB[I]) {
      NB[I] = NA[Guess];
      continue;
    }
    NB[I] = FNumbers.Number(FB[I]);
    if (NB[I] < static_cast<int32_t>(FLastInA.size()) && FLastInA[NB[I]] >= 0) FShift = I - FLastInA[NB[I]];
  }
  FNumberedEndB = ToB;
  FNumberedB.IndexOccurrences(FNumbers.Count(), FFrom, FNumberedEndB);
}

void TDiffRun::Subdivide(int32_t StartA, int32_t StartB, std::vector<TSubdivision>& Pieces, TRemainder& Rest) {
  // One window per round; a loop rather than a call per piece, as a long file can have many pieces.
  for (;;) {
    while (StartA < FCountA - 1 && StartB < FCountB - 1 && Same(StartA, StartB)) {
      ++StartA;
      ++StartB;
    }
    const int32_t DifferA = StartA;
    const int32_t DifferB = StartB;
    StartA = std::max(0, StartA - SubdivisionBackUp);
    StartB = std::max(0, StartB - SubdivisionBackUp);

    // The windows: lines Start .. Start + WindowSpan, as far as the texts go.
    const int32_t CountA = std::min(FCountA - 1, StartA + WindowSpan) - StartA + 1;
    const int32_t CountB = std::min(FCountB - 1, StartB + WindowSpan) - StartB + 1;
    bool CompletelyDifferent = false;
    InitPart(StartA, CountA, StartB, CountB, CompletelyDifferent);
    FWindow.clear();
    FMatrix.Walk(FWindow);
    const std::vector<TDiffStep>& D = FWindow;

    int32_t First = -1;
    int32_t Last = -1;
    FindResyncRun(D, First, Last);
    const int32_t DCount = static_cast<int32_t>(D.size());
    if (First == DCount && Last == DCount) return;

    if (First < 0) {
      // No run to cut at. When both windows hold the rest of their texts, their diff is complete.
      // Otherwise the texts are in step again only beyond a window (a moved or pasted block, a large
      // change): the rest from the first difference on is compared as a whole.
      if (StartA + CountA == FCountA && StartB + CountB == FCountB) {
        Pieces.push_back({StartA, CountA, StartB, CountB});
      } else {
        Rest.Present = true;
        Rest.FromA = DifferA;
        Rest.FromB = DifferB;
      }
      return;
    }

    // Cut at the fifth equal line of the run.
    const TDiffStep& Cut = D[First];
    Pieces.push_back({StartA, std::min(CountA - 1, Cut.FOriginalLineNumber) + 1, StartB,
                      std::min(CountB - 1, Cut.FNewLineNumber) + 1});

    OV_ASSERT(Last < DCount);
    const int32_t NextA = StartA + D[Last].FOriginalLineNumber;
    const int32_t NextB = StartB + D[Last].FNewLineNumber;
    // Go on while either text has lines after the run: the lines the other text has beyond its end
    // are changes too.
    if (!(Last > 0 && (NextA < FCountA - 1 || NextB < FCountB - 1))) return;
    StartA = NextA;
    StartB = NextB;
  }
}

void TDiffRun::FindResyncRun(const std::vector<TDiffStep>& D, int32_t& First, int32_t& Last) {
  const int32_t Count = static_cast<int32_t>(D.size());
  const auto IsEqual = [&](int32_t K) { return D[K].FStatus == TDiffStatus::dsEqual; };
  if (std::all_of(D.begin(), D.end(), [](const TDiffStep& S) { return S.FStatus == TDiffStatus::dsEqual; })) {
    First = Last = Count;
    return;
  }
  First = Last = -1;
  int32_t Run = 0;
  for (int32_t K = 0; K < Count; ++K) {
    if (!IsEqual(K)) {
      Run = 0;
      continue;
    }
    if (++Run < ResyncRunLength) continue;
    First = K;
    int32_t End = K;
    while (End + 1 < Count && IsEqual(End + 1)) ++End;
    Last = End + 1 < Count ? End : First;
    return;
  }
}

void TDiffRun::AppendRemainder(const TRemainder& Rest, std::vector<TDiffStep>& Steps) {
  int32_t FromA = Rest.FromA;
  int32_t FromB = Rest.FromB;
  while (FromA < FCountA && FromB < FCountB && Same(FromA, FromB)) {
    ++FromA;
    ++FromB;
  }
  int32_t EndA = FCountA - 1;
  int32_t EndB = FCountB - 1;
  while (EndA >= FromA && EndB >= FromB && Same(EndA, EndB)) {
    --EndA;
    --EndB;
  }
  // Which lines of the rest stay: a longest common subsequence of their numbers, found as a whole,
  // so that a block moved or pasted farther than a window reaches is its own lines changed only.
  FKept.clear();
  if (FromA <= EndA && FromB <= EndB) {
    EnsureNumbered(EndA + 1, EndB + 1);
    MatchNumberedLines(FNumberedA.Numbers.data() + FromA, EndA - FromA + 1, FNumberedB.Numbers.data() + FromB,
                       EndB - FromB + 1, FNumbers.Count(), FKept);
  }
  // Each change's removed lines, then its added ones, as a window reports them; of each run of kept
  // lines (all lie between two changes, as the rest starts and ends with one) a few after a change and
  // a few before the next as equal entries, the others unreported as between pieces.
  int32_t AtA = FromA, AtB = FromB;
  const size_t Count = FKept.size();
  for (size_t K = 0;;) {
    const int32_t NextA = K < Count ? FromA + FKept[K].A : EndA + 1;
    const int32_t NextB = K < Count ? FromB + FKept[K].B : EndB + 1;
    for (int32_t I = AtA; I < NextA; ++I) Steps.push_back({I, -1, TDiffStatus::dsRemoved});
    for (int32_t I = AtB; I < NextB; ++I) Steps.push_back({-1, I, TDiffStatus::dsAdded});
    if (K == Count) break;
    size_t End = K + 1;
    while (End < Count && FKept[End].A == FKept[End - 1].A + 1 && FKept[End].B == FKept[End - 1].B + 1) ++End;
    const size_t Run = End - K;
    for (size_t R = 0; R < Run; ++R)
      if (R < ContextAfter || R + SubdivisionBackUp >= Run)
        Steps.push_back({FromA + FKept[K + R].A, FromB + FKept[K + R].B, TDiffStatus::dsEqual});
    AtA = FromA + FKept[End - 1].A + 1;
    AtB = FromB + FKept[End - 1].B + 1;
    K = End;
  }
  // Context after the change, as a window has it, so that the last entry tells how far the lines after
  // it moved.
  for (int32_t C = 1; C <= ContextAfter && EndA + C < FCountA && EndB + C < FCountB; ++C)
    Steps.push_back({EndA + C, EndB + C, TDiffStatus::dsEqual});
}

// The coalescing pass over the steps of a comparison, with each entry's text.
void AppendCoalesced(const std::vector<TDiffStep>& T, TLineViews A, TLineViews B, TStringEqualitySet Equality,
                     std::vector<TLineDifference>& Output) {
  const size_t Count = T.size();
  if (Output.empty()) Output.reserve(Count);
  const auto Entry = [&](const TDiffStep& S) {
    return TLineDifference{std::string(TextOf(S, A, B)), S.FOriginalLineNumber, S.FNewLineNumber, S.FStatus};
  };
  size_t I = 0;
  while (I < Count) {
    const TDiffStep& S = T[I];
    if (S.FStatus == TDiffStatus::dsRemoved) {
      size_t K = I + 1;
      while (K < Count && T[K].FStatus == TDiffStatus::dsRemoved &&
             T[K].FOriginalLineNumber == T[K - 1].FOriginalLineNumber + 1)
        ++K;
      if (K < Count && T[K].FStatus == TDiffStatus::dsAdded) {
        Output.push_back(TLineDifference::CreateModified(std::string(B[T[K].FNewLineNumber]), S.FOriginalLineNumber,
                                                         T[K].FNewLineNumber));
        I = K + 1;
        continue;
      }
      Output.push_back(Entry(S));
      ++I;
      continue;
    }
    if (S.FStatus == TDiffStatus::dsAdded && I + 1 < Count && T[I + 1].FStatus == TDiffStatus::dsEqual) {
      const std::string_view Added = B[S.FNewLineNumber];
      const std::string_view Next = A[T[I + 1].FOriginalLineNumber];
      if (SameLines(Next, Added, Equality)) {
        // An inserted copy of a line: the existing line moved to the copy's place, the line after it is new.
        Output.push_back(TLineDifference::CreateEqual(std::string(Added), T[I + 1].FOriginalLineNumber,
                                                      S.FNewLineNumber));
        Output.push_back(TLineDifference::CreateAdded(std::string(Next), T[I + 1].FNewLineNumber));
        I += 2;
        continue;
      }
    }
    Output.push_back(Entry(S));
    ++I;
  }
}

}  // namespace

// --- TLineDifference -------------------------------------------------------------------------------

TLineDifference TLineDifference::CreateAdded(const std::string& AData, int32_t ANewLine) {
  return {AData, -1, ANewLine, TDiffStatus::dsAdded};
}

TLineDifference TLineDifference::CreateRemoved(const std::string& AData, int32_t AOrigLine) {
  return {AData, AOrigLine, -1, TDiffStatus::dsRemoved};
}

TLineDifference TLineDifference::CreateEqual(const std::string& AData, int32_t AOrigLine, int32_t ANewLine) {
  return {AData, AOrigLine, ANewLine, TDiffStatus::dsEqual};
}

TLineDifference TLineDifference::CreateModified(const std::string& AData, int32_t AOrigLine, int32_t ANewLine) {
  return {AData, AOrigLine, ANewLine, TDiffStatus::dsModified};
}

bool TLineDifference::Equals(const TLineDifference& Other) const {
  return FData == Other.FData && FOriginalLineNumber == Other.FOriginalLineNumber &&
         FNewLineNumber == Other.FNewLineNumber && FStatus == Other.FStatus;
}

TLineDifference TLineDifference::Increment(const TLineDifference& LineDiff, int32_t OrigLineInc,
                                           int32_t NewLineInc) {
  TLineDifference R = LineDiff;
  if (R.FOriginalLineNumber >= 0) R.FOriginalLineNumber += OrigLineInc;
  if (R.FNewLineNumber >= 0) R.FNewLineNumber += NewLineInc;
  return R;
}

// --- TNumberedLines -------------------------------------------------------------------------------

void TNumberedLines::IndexOccurrences(int32_t Limit, int32_t From, int32_t To) {
  FirstAt.assign(static_cast<size_t>(Limit) + 1, 0);
  const int32_t Count = To;
  for (int32_t I = From; I < Count; ++I) ++FirstAt[Numbers[I] + 1];
  for (int32_t N = 0; N < Limit; ++N) FirstAt[N + 1] += FirstAt[N];
  At.resize(static_cast<size_t>(std::max(0, Count - From)));
  std::vector<int32_t> Next(FirstAt.begin(), FirstAt.end() - 1);
  for (int32_t I = From; I < Count; ++I) At[Next[Numbers[I]]++] = I;
  OnlyAt.resize(static_cast<size_t>(Limit));
  for (int32_t N = 0; N < Limit; ++N) {
    const int32_t Occurrences = FirstAt[N + 1] - FirstAt[N];
    OnlyAt[N] = Occurrences == 0 ? -1 : Occurrences == 1 ? At[FirstAt[N]] : -2;
  }
}

// --- TComparerMatrix -------------------------------------------------------------------------------

TComparerMatrix::TComparerMatrix(TStringEqualitySet Equality) : FEquality(Equality) {}

template <class TSame>
bool TComparerMatrix::FindWindow(int32_t CountA, int32_t CountB, bool ForceInit, TSame&& Same) {
  FRows = FCols = FWords = 0;
  FKeyA = FKeyB = nullptr;
  FStart = 0;
  FLastElemA = -1;
  FLastElemB = -1;

  // The last line of either text never joins the common prefix.
  int32_t J = 0;
  while (J < CountA - 1 && J < CountB - 1 && Same(J, J)) ++J;
  FPrefix = J;
  int32_t IA = CountA - 1;
  int32_t IB = CountB - 1;
  while (IA >= J && IB >= J && Same(IA, IB)) {
    --IA;
    --IB;
  }
  if (!ForceInit && (IA - J > MaxMiddleSpan || IB - J > MaxMiddleSpan)) return false;

  const int32_t After = ForceInit ? ContextAfterForced : ContextAfter;
  FStart = std::max(0, J - ContextBefore);
  FLastElemA = std::min(IA + After, CountA - 1);
  FLastElemB = std::min(IB + After, CountB - 1);
  return true;
}

void TComparerMatrix::Init(const rtl::TStringList& A, const rtl::TStringList& B, bool& CompletelyDifferent,
                           bool ForceInit) {
  InitLines(A.Lines(), B.Lines(), CompletelyDifferent, ForceInit);
}

void TComparerMatrix::InitLines(TLineViews A, TLineViews B, bool& CompletelyDifferent, bool ForceInit) {
  CompletelyDifferent =
      !FindWindow(static_cast<int32_t>(A.size()), static_cast<int32_t>(B.size()), ForceInit,
                  [&](int32_t X, int32_t Y) { return SameLines(A[X], B[Y], FEquality); });
  // A side is empty only when its text is (its last index is then -1): every cell is 0.
  if (CompletelyDifferent || FLastElemA < FStart || FLastElemB < FStart) return;
  // Only the window's lines get numbers.
  TLineNumbering Numbers(FEquality);
  Numbers.Reserve(static_cast<size_t>(FLastElemA - FStart + 1 + FLastElemB - FStart + 1));
  FOwnA.Numbers.clear();
  FOwnB.Numbers.clear();
  for (int32_t D = FStart; D <= FLastElemA; ++D) FOwnA.Numbers.push_back(Numbers.Number(A[D]));
  for (int32_t E = FStart; E <= FLastElemB; ++E) FOwnB.Numbers.push_back(Numbers.Number(B[E]));
  FOwnB.IndexOccurrences(Numbers.Count(), 0, static_cast<int32_t>(FOwnB.Numbers.size()));
  FillTable(FOwnA.Numbers.data(), static_cast<int32_t>(FOwnA.Numbers.size()), FOwnB.Numbers.data(),
            static_cast<int32_t>(FOwnB.Numbers.size()), FOwnB, 0);
}

void TComparerMatrix::InitNumbers(const TNumberedLines& A, int32_t StartA, int32_t CountA, const TNumberedLines& B,
                                  int32_t StartB, int32_t CountB, bool& CompletelyDifferent, bool ForceInit) {
  const int32_t* NA = A.Numbers.data() + StartA;
  const int32_t* NB = B.Numbers.data() + StartB;
  CompletelyDifferent = !FindWindow(CountA, CountB, ForceInit, [&](int32_t X, int32_t Y) { return NA[X] == NB[Y]; });
  if (CompletelyDifferent || FLastElemA < FStart || FLastElemB < FStart) return;
  FillTable(NA + FStart, FLastElemA - FStart + 1, NB + FStart, FLastElemB - FStart + 1, B, StartB + FStart);
}

inline __attribute__((always_inline)) int32_t TComparerMatrix::Cell(int32_t X, int32_t Y) const {
  if (X < 0 || Y < 0) return 0;
  const uint64_t* Row = &FArray[static_cast<size_t>(X) * FWords];
  const int32_t Bits = Y + 1;
  int32_t Set = 0;
  for (int32_t K = 0; K < Bits / 64; ++K) Set += __builtin_popcountll(Row[K]);
  if (Bits % 64) Set += __builtin_popcountll(Row[Bits / 64] & ((uint64_t{1} << (Bits % 64)) - 1));
  return Bits - Set;
}

namespace {

// A + B + Carry; Carry becomes the carry out.
inline uint64_t AddWithCarry(uint64_t A, uint64_t B, unsigned char& Carry) {
#if defined(__x86_64__)
  unsigned long long Sum;
  Carry = _addcarry_u64(Carry, A, B, &Sum);
  return Sum;
#else
  uint64_t S1, S2;
  const bool C1 = __builtin_add_overflow(A, B, &S1);
  const bool C2 = __builtin_add_overflow(S1, static_cast<uint64_t>(Carry), &S2);
  Carry = C1 || C2;
  return S2;
#endif
}

// The table row after row, 64 columns at a time: with V the row above (all bits set above the first
// row) and M the match row of the old line (bit Y set where column Y is equal to it), the row is
// (V + (V & M)) | (V & ~M), the carry running from word to word; a line without a match keeps the row
// above. A match row is made from where the line's number occurs among the columns. W words a row,
// fixed so the loops unroll; 0 for Words words.
template <int W>
void FillRows(uint64_t* Out, const int32_t* KeysA, int32_t Rows, int32_t Cols, int32_t Words,
              const TNumberedLines& ColumnsIn, int32_t First, std::vector<uint64_t>& Scratch) {
  const int32_t N = W > 0 ? W : Words;
  uint64_t Fixed[W > 0 ? W : 1];
  if constexpr (W == 0) Scratch.resize(static_cast<size_t>(Words));
  uint64_t* M = W > 0 ? Fixed : Scratch.data();
  const int32_t* FirstAt = ColumnsIn.FirstAt.data();
  const int32_t* At = ColumnsIn.At.data();
  const int32_t* OnlyAt = ColumnsIn.OnlyAt.data();
  const int32_t End = First + Cols;
  // Lines that recur all over a text (blank lines, "end;") have long lists of occurrences and come back
  // row after row: their match rows are kept, a few of them.
  constexpr int32_t Kept = 8;
  constexpr int32_t LongList = 8;
  int32_t KeptKey[Kept];
  uint64_t KeptRow[Kept][W > 0 ? W : 1];
  for (int32_t& K : KeptKey) K = -1;
  // The match row of a number into M; false when it has no match among the columns.
  const auto MatchRow = [&](int32_t Key) {
    if (const int32_t Only = OnlyAt[Key]; Only != -2) {
      if (Only < First || Only >= End) return false;
      const uint32_t Column = static_cast<uint32_t>(Only - First);
      for (int32_t K = 0; K < N; ++K) M[K] = static_cast<uint32_t>(K) == Column / 64 ? uint64_t{1} << (Column % 64) : 0;
      return true;
    }
    const int32_t* P = At + FirstAt[Key];
    const int32_t* Last = At + FirstAt[Key + 1];
    const bool Long = Last - P > LongList;
    if (W > 0 && Long && KeptKey[Key % Kept] == Key) {
      for (int32_t K = 0; K < N; ++K) M[K] = KeptRow[Key % Kept][K];
      return true;
    }
    if (Long) P = std::lower_bound(P, Last, First);
    while (P != Last && *P < First) ++P;
    if (P == Last || *P >= End) return false;
    for (int32_t K = 0; K < N; ++K) M[K] = 0;
    for (; P != Last && *P < End; ++P) {
      const uint32_t Column = static_cast<uint32_t>(*P - First);
      M[Column / 64] |= uint64_t{1} << (Column % 64);
    }
    if (W > 0 && Long) {
      KeptKey[Key % Kept] = Key;
      for (int32_t K = 0; K < N; ++K) KeptRow[Key % Kept][K] = M[K];
    }
    return true;
  };

  if constexpr (W > 0) {
    uint64_t V[W];
    for (int32_t K = 0; K < W; ++K) V[K] = ~uint64_t{0};
    for (int32_t X = 0; X < Rows; ++X) {
      // A line that occurs once in the new text, as most do: its match row has one bit, made in place.
      if (const int32_t Only = OnlyAt[KeysA[X]]; Only != -2) {
        const uint32_t Column = static_cast<uint32_t>(Only - First);
        if (Only >= First && Only < End) {
          unsigned char Carry = 0;
#pragma GCC unroll 4
          for (int32_t K = 0; K < W; ++K) {
            const uint64_t Bit = static_cast<uint32_t>(K) == Column / 64 ? uint64_t{1} << (Column % 64) : 0;
            V[K] = AddWithCarry(V[K], V[K] & Bit, Carry) | (V[K] & ~Bit);
          }
        }
      } else if (MatchRow(KeysA[X])) {
        unsigned char Carry = 0;
#pragma GCC unroll 4
        for (int32_t K = 0; K < W; ++K) V[K] = AddWithCarry(V[K], V[K] & M[K], Carry) | (V[K] & ~M[K]);
      }
#pragma GCC unroll 4
      for (int32_t K = 0; K < W; ++K) Out[static_cast<size_t>(X) * W + K] = V[K];
    }
  } else {
    for (int32_t X = 0; X < Rows; ++X) {
      uint64_t* Row = Out + static_cast<size_t>(X) * Words;
      const bool Matched = MatchRow(KeysA[X]);
      unsigned char Carry = 0;
      for (int32_t K = 0; K < Words; ++K) {
        const uint64_t V = X > 0 ? Row[K - Words] : ~uint64_t{0};
        Row[K] = Matched ? AddWithCarry(V, V & M[K], Carry) | (V & ~M[K]) : V;
      }
    }
  }
}

}  // namespace

void TComparerMatrix::FillTable(const int32_t* KeysA, int32_t Rows, const int32_t* KeysB, int32_t Cols,
                                const TNumberedLines& ColumnsIn, int32_t First) {
  FKeyA = KeysA;
  FKeyB = KeysB;
  FRows = Rows;
  FCols = Cols;
  const int32_t W = (Cols + 63) / 64;
  FWords = W;
  if (FArray.size() < static_cast<size_t>(Rows) * W) FArray.resize(static_cast<size_t>(Rows) * W);
  uint64_t* Out = RowToWrite(FStart);
  std::vector<uint64_t> Scratch;
  // Rows of up to four words (every window of the comparison) have their own loops; only a table
  // without the size limit (ForceInit on whole texts) is wider.
  using TFill = void (*)(uint64_t*, const int32_t*, int32_t, int32_t, int32_t, const TNumberedLines&, int32_t,
                         std::vector<uint64_t>&);
  static constexpr TFill Fills[] = {FillRows<0>, FillRows<1>, FillRows<2>, FillRows<3>, FillRows<4>};
  Fills[W <= 4 ? W : 0](Out, KeysA, Rows, Cols, W, ColumnsIn, First, Scratch);
}

uint64_t* TComparerMatrix::RowToWrite(int32_t X) {
  OV_ASSERT(X >= FStart && X <= FLastElemA && FRows > 0);
  return &FArray[static_cast<size_t>(X - FStart) * FWords];
}

int32_t TComparerMatrix::GetValue(int32_t X, int32_t Y) const {
  if (X < FStart || X > FLastElemA || Y < FStart || Y > FLastElemB || FRows == 0) return 0;
  return Cell(X - FStart, Y - FStart);
}

// Counting bits is most of the walk's work: where the processor has an instruction for it, a copy of
// the walk uses it. Not under ThreadSanitizer: the copy is chosen by a resolver that runs during
// relocation, before the sanitizer's runtime is up, and an instrumented resolver crashes there.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
__attribute__((target_clones("popcnt", "default")))
#endif
void TComparerMatrix::Walk(std::vector<TDiffStep>& Steps) const {
  // Walks back from the window's end and collects the steps in descending order. A side is used up
  // when its index passes the window start (not line 0: the window may start later).
  //
  // Cur is cell (I, J), Up cell (I - 1, J) when UpKnown. Equal lines step back diagonally to a cell one
  // less, going left takes one bit off each, and Up is counted only where the walk has to choose.
  const auto Step = [this](int32_t X, int32_t Y) -> int32_t {  // cell (X, Y) - cell (X, Y - 1)
    return X < 0 || Y < 0 ? 0 : static_cast<int32_t>(~FArray[static_cast<size_t>(X) * FWords + Y / 64] >> (Y % 64) & 1);
  };
  int32_t I = FLastElemA - FStart;
  int32_t J = FLastElemB - FStart;
  // Written from the back of the scratch, so they come out in ascending order.
  const size_t Most = static_cast<size_t>(std::max(0, I + 1) + std::max(0, J + 1));
  if (FWalk.size() < Most) FWalk.resize(Most);
  TDiffStep* const End = FWalk.data() + Most;
  TDiffStep* Out = End;
  int32_t Cur = Cell(I, J);
  int32_t Up = 0;
  bool UpKnown = false;
  for (;;) {
    bool Added;
    if (I >= 0 && J >= 0) {
      if (FKeyA[I] == FKeyB[J]) {
        // A run of equal lines, diagonally; each step back is a cell one less.
        const int32_t From = I;
        do {
          *--Out = {FStart + I, FStart + J, TDiffStatus::dsEqual};
          --I;
          --J;
        } while (I >= 0 && J >= 0 && FKeyA[I] == FKeyB[J]);
        Cur -= From - I;
        UpKnown = false;
        continue;
      }
      if (!UpKnown) Up = Cell(I - 1, J);
      Added = Cur - Step(I, J) >= Up;
    } else if (J >= 0) {
      Added = true;
    } else if (I >= 0) {
      Added = false;
    } else {
      break;
    }
    // Both texts left: Up is known here. One text left: every cell is 0.
    const bool Both = I >= 0 && J >= 0;
    if (Added) {
      *--Out = {-1, FStart + J, TDiffStatus::dsAdded};
      Cur -= Step(I, J);
      if (Both) Up -= Step(I - 1, J);
      UpKnown = Both;
      --J;
    } else {
      *--Out = {FStart + I, -1, TDiffStatus::dsRemoved};
      Cur = Both ? Up : 0;
      UpKnown = false;
      --I;
    }
  }
  Steps.insert(Steps.end(), Out, End);
}

void TComparerMatrix::GetDiff(const rtl::TStringList& A, const rtl::TStringList& B,
                              std::vector<TLineDifference>& Output) const {
  std::vector<TDiffStep> Steps;
  Walk(Steps);
  AppendEntries(Steps, A.Lines(), B.Lines(), Output);
}

// --- TStringListComparer ---------------------------------------------------------------------------

void TStringListComparer::Compare(TLineViews A, TLineViews B, TStringEqualitySet Equality,
                                  std::vector<TLineDifference>& Output) {
  std::vector<TDiffStep> Steps;
  // Room for a step per line: the steps are not moved as they grow (room they do not reach is not
  // touched, so it costs no memory).
  Steps.reserve(A.size() + B.size());
  TDiffRun(A, B, Equality).Run(Steps);
  AppendEntries(Steps, A, B, Output);
}

void TStringListComparer::CompareCoalesce(TLineViews A, TLineViews B, TStringEqualitySet Equality,
                                          std::vector<TLineDifference>& Output) {
  std::vector<TDiffStep> Steps;
  // Room for a step per line: the steps are not moved as they grow (room they do not reach is not
  // touched, so it costs no memory).
  Steps.reserve(A.size() + B.size());
  TDiffRun(A, B, Equality).Run(Steps);
  AppendCoalesced(Steps, A, B, Equality, Output);
}

void TStringListComparer::Compare(const rtl::TStringList& A, const rtl::TStringList& B,
                                  TStringEqualitySet Equality, std::vector<TLineDifference>& Output) {
  Compare(A.Lines(), B.Lines(), Equality, Output);
}

void TStringListComparer::CompareCoalesce(const rtl::TStringList& A, const rtl::TStringList& B,
                                          TStringEqualitySet Equality, std::vector<TLineDifference>& Output) {
  CompareCoalesce(A.Lines(), B.Lines(), Equality, Output);
}

}  // namespace penmark
