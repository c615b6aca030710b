#include "Penmark/OvLineDiff.h"

#include <algorithm>
#include <unordered_map>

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
// A window of exactly this many lines without a resync run gives up the whole comparison.
constexpr int32_t ShortWindowCount = 250;
// Equal lines in a row at which a subdivision cuts the texts.
constexpr int32_t ResyncRunLength = 5;
// Lines of context a subdivision backs up before the next difference.
constexpr int32_t SubdivisionBackUp = 3;

bool IsTrimmed(unsigned char C) { return C <= ' '; }

std::string_view Trim(std::string_view S) {
  size_t B = 0, E = S.size();
  while (B < E && IsTrimmed(static_cast<unsigned char>(S[B]))) ++B;
  while (E > B && IsTrimmed(static_cast<unsigned char>(S[E - 1]))) --E;
  return S.substr(B, E - B);
}

char AsciiUpper(char C) { return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C; }

// A hash under which lines that count as equal collide.
struct TLineHash {
  TStringEqualitySet Equality;
  size_t operator()(std::string_view S) const {
    if (Equality.Contains(TStringEquality::seIgnoreWhitespace)) S = Trim(S);
    const bool Fold = Equality.Contains(TStringEquality::seIgnoreCase);
    uint64_t H = 14695981039346656037ull;
    for (char C : S) {
      H ^= static_cast<unsigned char>(Fold ? AsciiUpper(C) : C);
      H *= 1099511628211ull;
    }
    return static_cast<size_t>(H);
  }
};

struct TLineSame {
  TStringEqualitySet Equality;
  bool operator()(std::string_view A, std::string_view B) const { return LinesEqual(A, B, Equality); }
};

// Lines From .. To (inclusive) of Source; empty when To < From.
TOwnedStringList CopyLines(const rtl::TStrings& Source, int32_t From, int32_t To) {
  TOwnedStringList R(rtl::Create<rtl::TStringList>());
  for (int32_t I = From; I <= To; ++I) R->Add(Source.Get(I));
  return R;
}

}  // namespace

bool LinesEqual(std::string_view A, std::string_view B, TStringEqualitySet Equality) {
  if (Equality.Contains(TStringEquality::seIgnoreWhitespace)) {
    A = Trim(A);
    B = Trim(B);
  }
  if (A.size() != B.size()) return false;
  if (!Equality.Contains(TStringEquality::seIgnoreCase)) return A == B;
  for (size_t I = 0; I < A.size(); ++I)
    if (AsciiUpper(A[I]) != AsciiUpper(B[I])) return false;
  return true;
}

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

// --- TComparerMatrix -------------------------------------------------------------------------------

TComparerMatrix::TComparerMatrix(TStringEqualitySet Equality) : FEquality(Equality) {}

void TComparerMatrix::Init(const rtl::TStringList& A, const rtl::TStringList& B, bool& CompletelyDifferent,
                           bool ForceInit) {
  CompletelyDifferent = false;
  FArray.clear();
  FKeysA.clear();
  FKeysB.clear();
  FStart = 0;
  FLastElemA = -1;
  FLastElemB = -1;

  const int32_t CountA = A.Count();
  const int32_t CountB = B.Count();
  // The last line of either text never joins the common prefix.
  int32_t J = 0;
  while (J < CountA - 1 && J < CountB - 1 && LinesEqual(A.Get(J), B.Get(J), FEquality)) ++J;
  int32_t IA = CountA - 1;
  int32_t IB = CountB - 1;
  while (IA >= J && IB >= J && LinesEqual(A.Get(IA), B.Get(IB), FEquality)) {
    --IA;
    --IB;
  }
  if (!ForceInit && (IA - J > MaxMiddleSpan || IB - J > MaxMiddleSpan)) {
    CompletelyDifferent = true;
    return;
  }

  const int32_t After = ForceInit ? ContextAfterForced : ContextAfter;
  FStart = std::max(0, J - ContextBefore);
  FLastElemA = std::min(IA + After, CountA - 1);
  FLastElemB = std::min(IB + After, CountB - 1);
  const int32_t Rows = FLastElemA - FStart + 1;
  const int32_t Cols = FLastElemB - FStart + 1;
  // A side is empty only when its text is (its last index is then -1): every cell is 0.
  if (Rows <= 0 || Cols <= 0) return;

  std::vector<std::string> Window;
  Window.reserve(static_cast<size_t>(Rows) + Cols);
  for (int32_t D = FStart; D <= FLastElemA; ++D) Window.push_back(A.Get(D));
  for (int32_t E = FStart; E <= FLastElemB; ++E) Window.push_back(B.Get(E));
  std::unordered_map<std::string_view, int32_t, TLineHash, TLineSame> Keys(Window.size() * 2, TLineHash{FEquality},
                                                                          TLineSame{FEquality});
  std::vector<int32_t> WindowKeys;
  WindowKeys.reserve(Window.size());
  for (const std::string& Line : Window)
    WindowKeys.push_back(Keys.try_emplace(Line, static_cast<int32_t>(Keys.size())).first->second);
  FKeysA.assign(WindowKeys.begin(), WindowKeys.begin() + Rows);
  FKeysB.assign(WindowKeys.begin() + Rows, WindowKeys.end());

  // Row by row; cells left of and above the window count 0.
  FArray.resize(static_cast<size_t>(Rows) * Cols);
  const int32_t* KeysB = FKeysB.data();
  for (int32_t D = FStart; D <= FLastElemA; ++D) {
    int32_t* Row = RowToWrite(D);
    const int32_t KeyA = FKeysA[D - FStart];
    if (D == FStart) {
      Row[0] = KeyA == KeysB[0] ? 1 : 0;
      for (int32_t Y = 1; Y < Cols; ++Y) Row[Y] = KeyA == KeysB[Y] ? 1 : Row[Y - 1];
      continue;
    }
    const int32_t* Above = Row - Cols;
    Row[0] = KeyA == KeysB[0] ? 1 : Above[0];
    for (int32_t Y = 1; Y < Cols; ++Y)
      Row[Y] = KeyA == KeysB[Y] ? Above[Y - 1] + 1 : std::max(Above[Y], Row[Y - 1]);
  }
}

int32_t TComparerMatrix::GetValue(int32_t X, int32_t Y) const {
  if (X < FStart || X > FLastElemA || Y < FStart || Y > FLastElemB || FArray.empty()) return 0;
  const int32_t Cols = FLastElemB - FStart + 1;
  return FArray[static_cast<size_t>(X - FStart) * Cols + (Y - FStart)];
}

int32_t* TComparerMatrix::RowToWrite(int32_t X) {
  OV_ASSERT(X >= FStart && X <= FLastElemA && !FArray.empty());
  const int32_t Cols = FLastElemB - FStart + 1;
  return &FArray[static_cast<size_t>(X - FStart) * Cols];
}

bool TComparerMatrix::WindowLinesEqual(int32_t X, int32_t Y) const {
  return FKeysA[X - FStart] == FKeysB[Y - FStart];
}

void TComparerMatrix::GetDiff(const rtl::TStringList& A, const rtl::TStringList& B,
                              std::vector<TLineDifference>& Output) const {
  // Walks back from the window's end and collects the entries in descending order. A side is used up
  // when its index passes the window start (not line 0: the window may start later).
  std::vector<TLineDifference> Reversed;
  int32_t I = FLastElemA;
  int32_t J = FLastElemB;
  for (;;) {
    if (I >= FStart && J >= FStart && WindowLinesEqual(I, J)) {
      Reversed.push_back(TLineDifference::CreateEqual(A.Get(I), I, J));
      --I;
      --J;
    } else if (J >= FStart && (I < FStart || GetValue(I, J - 1) >= GetValue(I - 1, J))) {
      Reversed.push_back(TLineDifference::CreateAdded(B.Get(J), J));
      --J;
    } else if (I >= FStart && (J < FStart || GetValue(I, J - 1) < GetValue(I - 1, J))) {
      Reversed.push_back(TLineDifference::CreateRemoved(A.Get(I), I));
      --I;
    } else {
      break;
    }
  }
  Output.insert(Output.end(), std::make_move_iterator(Reversed.rbegin()), std::make_move_iterator(Reversed.rend()));
}

// --- TStringListComparer ---------------------------------------------------------------------------

void TStringListComparer::Compare(const rtl::TStringList& A, const rtl::TStringList& B,
                                  TStringEqualitySet Equality, std::vector<TLineDifference>& Output) {
  TComparerMatrix Matrix(Equality);
  bool CompletelyDifferent = false;
  Matrix.Init(A, B, CompletelyDifferent, false);
  if (!CompletelyDifferent) {
    Matrix.GetDiff(A, B, Output);
    return;
  }

  std::vector<TSubdivision> Pieces;
  TRemainder Rest;
  if (!Subdivide(A, B, 0, 0, Equality, Pieces, Rest)) {
    for (int32_t I = 0; I < A.Count(); ++I) Output.push_back(TLineDifference::CreateRemoved(A.Get(I), I));
    for (int32_t I = 0; I < B.Count(); ++I) Output.push_back(TLineDifference::CreateAdded(B.Get(I), I));
    return;
  }
  std::vector<TLineDifference> D;
  for (const TSubdivision& Piece : Pieces) {
    Matrix.Init(*Piece.A, *Piece.B, CompletelyDifferent, true);
    D.clear();
    Matrix.GetDiff(*Piece.A, *Piece.B, D);
    for (const TLineDifference& Entry : D)
      Output.push_back(TLineDifference::Increment(Entry, Piece.AStart, Piece.BStart));
  }
  if (Rest.Present) AppendRemainder(A, B, Rest, Equality, Output);
}

bool TStringListComparer::Subdivide(const rtl::TStringList& A, const rtl::TStringList& B, int32_t StartA,
                                    int32_t StartB, TStringEqualitySet Equality, std::vector<TSubdivision>& Pieces,
                                    TRemainder& Rest) {
  const int32_t CountA = A.Count();
  const int32_t CountB = B.Count();
  // Init starts each window afresh; one matrix keeps its table's memory from window to window.
  TComparerMatrix Matrix(Equality);
  // One window per round; a loop rather than a call per piece, as a long file can have many pieces.
  for (;;) {
    while (StartA < CountA - 1 && StartB < CountB - 1 && LinesEqual(A.Get(StartA), B.Get(StartB), Equality)) {
      ++StartA;
      ++StartB;
    }
    const int32_t DifferA = StartA;
    const int32_t DifferB = StartB;
    StartA = std::max(0, StartA - SubdivisionBackUp);
    StartB = std::max(0, StartB - SubdivisionBackUp);

    TOwnedStringList WA = CopyLines(A, StartA, std::min(CountA - 1, StartA + WindowSpan));
    TOwnedStringList WB = CopyLines(B, StartB, std::min(CountB - 1, StartB + WindowSpan));
    bool CompletelyDifferent = false;
    Matrix.Init(*WA, *WB, CompletelyDifferent, true);
    std::vector<TLineDifference> D;
    Matrix.GetDiff(*WA, *WB, D);

    int32_t First = -1;
    int32_t Last = -1;
    FindResyncRun(D, First, Last);
    if (First < 1 && (WA->Count() == ShortWindowCount || WB->Count() == ShortWindowCount)) return false;
    const int32_t DCount = static_cast<int32_t>(D.size());
    if (First == DCount && Last == DCount) return true;

    if (First < 0) {
      // No run to cut at. When both windows hold the rest of their texts, their diff is complete.
      // Otherwise no point is known where the two texts are in step again, so the rest from the first
      // difference up to the texts' common end is reported as removed and added lines.
      if (StartA + WA->Count() == CountA && StartB + WB->Count() == CountB) {
        Pieces.push_back({std::move(WA), std::move(WB), StartA, StartB});
      } else {
        Rest.Present = true;
        Rest.FromA = DifferA;
        Rest.FromB = DifferB;
      }
      return true;
    }

    // Cut at the fifth equal line of the run.
    const TLineDifference& Cut = D[First];
    TSubdivision Piece;
    Piece.A = CopyLines(*WA, 0, std::min(WA->Count() - 1, Cut.FOriginalLineNumber));
    Piece.B = CopyLines(*WB, 0, std::min(WB->Count() - 1, Cut.FNewLineNumber));
    Piece.AStart = StartA;
    Piece.BStart = StartB;
    Pieces.push_back(std::move(Piece));

    OV_ASSERT(Last < DCount);
    const int32_t NextA = StartA + D[Last].FOriginalLineNumber;
    const int32_t NextB = StartB + D[Last].FNewLineNumber;
    // Go on while either text has lines after the run: the lines the other text has beyond its end
    // are changes too.
    if (!(Last > 0 && (NextA < CountA - 1 || NextB < CountB - 1))) return true;
    StartA = NextA;
    StartB = NextB;
  }
}

void TStringListComparer::FindResyncRun(const std::vector<TLineDifference>& D, int32_t& First, int32_t& Last) {
  const int32_t Count = static_cast<int32_t>(D.size());
  const auto IsEqual = [&](int32_t K) { return D[K].FStatus == TDiffStatus::dsEqual; };
  if (std::all_of(D.begin(), D.end(), [](const TLineDifference& E) { return E.FStatus == TDiffStatus::dsEqual; })) {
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

void TStringListComparer::AppendRemainder(const rtl::TStringList& A, const rtl::TStringList& B,
                                          const TRemainder& Rest, TStringEqualitySet Equality,
                                          std::vector<TLineDifference>& Output) {
  const int32_t CountA = A.Count();
  const int32_t CountB = B.Count();
  int32_t FromA = Rest.FromA;
  int32_t FromB = Rest.FromB;
  while (FromA < CountA && FromB < CountB && LinesEqual(A.Get(FromA), B.Get(FromB), Equality)) {
    ++FromA;
    ++FromB;
  }
  int32_t EndA = CountA - 1;
  int32_t EndB = CountB - 1;
  while (EndA >= FromA && EndB >= FromB && LinesEqual(A.Get(EndA), B.Get(EndB), Equality)) {
    --EndA;
    --EndB;
  }
  for (int32_t I = FromA; I <= EndA; ++I) Output.push_back(TLineDifference::CreateRemoved(A.Get(I), I));
  for (int32_t I = FromB; I <= EndB; ++I) Output.push_back(TLineDifference::CreateAdded(B.Get(I), I));
  // Context after the change, as a window has it, so that the last entry tells how far the lines after
  // it moved.
  for (int32_t K = 1; K <= ContextAfter && EndA + K < CountA && EndB + K < CountB; ++K)
    Output.push_back(TLineDifference::CreateEqual(A.Get(EndA + K), EndA + K, EndB + K));
}

void TStringListComparer::CompareCoalesce(const rtl::TStringList& A, const rtl::TStringList& B,
                                          TStringEqualitySet Equality, std::vector<TLineDifference>& Output) {
  std::vector<TLineDifference> T;
  Compare(A, B, Equality, T);
  const size_t Count = T.size();
  size_t I = 0;
  while (I < Count) {
    const TLineDifference& Entry = T[I];
    if (Entry.FStatus == TDiffStatus::dsRemoved) {
      size_t K = I + 1;
      while (K < Count && T[K].FStatus == TDiffStatus::dsRemoved &&
             T[K].FOriginalLineNumber == T[K - 1].FOriginalLineNumber + 1)
        ++K;
      if (K < Count && T[K].FStatus == TDiffStatus::dsAdded) {
        Output.push_back(TLineDifference::CreateModified(T[K].FData, Entry.FOriginalLineNumber, T[K].FNewLineNumber));
        I = K + 1;
        continue;
      }
      Output.push_back(Entry);
      ++I;
      continue;
    }
    if (Entry.FStatus == TDiffStatus::dsAdded && I + 1 < Count && T[I + 1].FStatus == TDiffStatus::dsEqual &&
        LinesEqual(T[I + 1].FData, Entry.FData, Equality)) {
      // An inserted copy of a line: the existing line moved to the copy's place, the line after it is new.
      Output.push_back(TLineDifference::CreateEqual(Entry.FData, T[I + 1].FOriginalLineNumber, Entry.FNewLineNumber));
      Output.push_back(TLineDifference::CreateAdded(T[I + 1].FData, T[I + 1].FNewLineNumber));
      I += 2;
      continue;
    }
    Output.push_back(Entry);
    ++I;
  }
}

}  // namespace penmark
