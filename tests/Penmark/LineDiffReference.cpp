#include "LineDiffReference.h"

#include <algorithm>

namespace penmark {

void PrintTo(const TLineDifference& D, std::ostream* Os) {
  static const char* const Marks[] = {"+", "-", "=", "~"};
  *Os << Marks[static_cast<int>(D.FStatus)] << "\"" << D.FData << "\" " << D.FOriginalLineNumber << " "
      << D.FNewLineNumber;
}

}  // namespace penmark

namespace penmark::reference {

namespace {

struct TTable {
  bool CompletelyDifferent = false;
  int Start = 0;
  int LastA = -1;
  int LastB = -1;
  std::vector<std::vector<int>> Cells;  // [old line - Start][new line - Start]

  int Cell(int X, int Y) const {
    if (X < Start || X > LastA || Y < Start || Y > LastB) return 0;
    return Cells[X - Start][Y - Start];
  }
};

// Common prefix (never the last line of either text) and suffix, then the table over the differing
// middle with two lines of context before it and two (ForceInit: seven) after it.
TTable Init(const TLines& A, const TLines& B, TStringEqualitySet Equality, bool ForceInit) {
  const int NA = static_cast<int>(A.size()), NB = static_cast<int>(B.size());
  TTable T;
  int J = 0;
  while (J < NA - 1 && J < NB - 1 && LinesEqual(A[J], B[J], Equality)) ++J;
  int IA = NA - 1, IB = NB - 1;
  while (IA >= J && IB >= J && LinesEqual(A[IA], B[IB], Equality)) --IA, --IB;
  if (!ForceInit && (IA - J > 250 || IB - J > 250)) {
    T.CompletelyDifferent = true;
    return T;
  }
  const int After = ForceInit ? 7 : 2;
  T.Start = std::max(0, J - 2);
  T.LastA = std::min(IA + After, NA - 1);
  T.LastB = std::min(IB + After, NB - 1);
  if (T.LastA < T.Start || T.LastB < T.Start) return T;
  T.Cells.assign(T.LastA - T.Start + 1, std::vector<int>(T.LastB - T.Start + 1, 0));
  for (int D = T.Start; D <= T.LastA; ++D)
    for (int E = T.Start; E <= T.LastB; ++E)
      T.Cells[D - T.Start][E - T.Start] =
          LinesEqual(A[D], B[E], Equality) ? T.Cell(D - 1, E - 1) + 1 : std::max(T.Cell(D - 1, E), T.Cell(D, E - 1));
  return T;
}

// A text is used up when its index passes the window start.
void Backtrack(const TTable& T, const TLines& A, const TLines& B, TStringEqualitySet Equality, int I, int J,
               std::vector<TLineDifference>& Out) {
  const int S = T.Start;
  if (I >= S && J >= S && LinesEqual(A[I], B[J], Equality)) {
    Backtrack(T, A, B, Equality, I - 1, J - 1, Out);
    Out.push_back(TLineDifference::CreateEqual(A[I], I, J));
  } else if (J >= S && (I < S || T.Cell(I, J - 1) >= T.Cell(I - 1, J))) {
    Backtrack(T, A, B, Equality, I, J - 1, Out);
    Out.push_back(TLineDifference::CreateAdded(B[J], J));
  } else if (I >= S && (J < S || T.Cell(I, J - 1) < T.Cell(I - 1, J))) {
    Backtrack(T, A, B, Equality, I - 1, J, Out);
    Out.push_back(TLineDifference::CreateRemoved(A[I], I));
  }
}

std::vector<TLineDifference> Diff(const TTable& T, const TLines& A, const TLines& B, TStringEqualitySet Equality) {
  std::vector<TLineDifference> Out;
  Backtrack(T, A, B, Equality, T.LastA, T.LastB, Out);
  return Out;
}

TLines Slice(const TLines& L, int From, int To) {
  return To < From ? TLines() : TLines(L.begin() + From, L.begin() + To + 1);
}

struct TPiece {
  TLines A, B;
  int AStart, BStart;
};

enum class TOutcome { GaveUp, Done, Rest };

// Cuts the texts into pieces at runs of five equal lines, one 251-line window at a time. Rest: no run
// was found in a window that does not reach both ends; the rest from RestA / RestB is reported plainly.
TOutcome Subdivide(const TLines& A, const TLines& B, TStringEqualitySet Equality, std::vector<TPiece>& Pieces,
                   int& RestA, int& RestB) {
  const int NA = static_cast<int>(A.size()), NB = static_cast<int>(B.size());
  int StartA = 0, StartB = 0;
  for (;;) {
    while (StartA < NA - 1 && StartB < NB - 1 && LinesEqual(A[StartA], B[StartB], Equality)) ++StartA, ++StartB;
    const int DifferA = StartA, DifferB = StartB;
    StartA = std::max(0, StartA - 3);
    StartB = std::max(0, StartB - 3);
    const TLines WA = Slice(A, StartA, std::min(NA - 1, StartA + 250));
    const TLines WB = Slice(B, StartB, std::min(NB - 1, StartB + 250));
    const std::vector<TLineDifference> D = Diff(Init(WA, WB, Equality, true), WA, WB, Equality);
    const int Count = static_cast<int>(D.size());

    int First = -1, Last = -1;
    if (std::all_of(D.begin(), D.end(), [](const TLineDifference& E) { return E.FStatus == TDiffStatus::dsEqual; })) {
      First = Last = Count;
    } else {
      for (int K = 4; K < Count && First < 0; ++K) {
        bool Run = true;
        for (int R = K - 4; R <= K; ++R) Run = Run && D[R].FStatus == TDiffStatus::dsEqual;
        if (!Run) continue;
        First = K;
        int End = K;
        while (End + 1 < Count && D[End + 1].FStatus == TDiffStatus::dsEqual) ++End;
        Last = End + 1 < Count ? End : First;
      }
    }
    if (First < 1 && (WA.size() == 250 || WB.size() == 250)) return TOutcome::GaveUp;
    if (First == Count && Last == Count) return TOutcome::Done;
    if (First < 0) {
      if (StartA + static_cast<int>(WA.size()) == NA && StartB + static_cast<int>(WB.size()) == NB) {
        Pieces.push_back({WA, WB, StartA, StartB});
        return TOutcome::Done;
      }
      RestA = DifferA;
      RestB = DifferB;
      return TOutcome::Rest;
    }
    Pieces.push_back({Slice(WA, 0, std::min<int>(WA.size() - 1, D[First].FOriginalLineNumber)),
                      Slice(WB, 0, std::min<int>(WB.size() - 1, D[First].FNewLineNumber)), StartA, StartB});
    const int NextA = StartA + D[Last].FOriginalLineNumber, NextB = StartB + D[Last].FNewLineNumber;
    if (!(Last > 0 && (NextA < NA - 1 || NextB < NB - 1))) return TOutcome::Done;
    StartA = NextA;
    StartB = NextB;
  }
}

}  // namespace

TPath Compare(const TLines& A, const TLines& B, TStringEqualitySet Equality, std::vector<TLineDifference>& Output) {
  const TTable Whole = Init(A, B, Equality, false);
  if (!Whole.CompletelyDifferent) {
    for (const TLineDifference& E : Diff(Whole, A, B, Equality)) Output.push_back(E);
    return TPath::OneWindow;
  }
  std::vector<TPiece> Pieces;
  int RestA = 0, RestB = 0;
  const TOutcome Outcome = Subdivide(A, B, Equality, Pieces, RestA, RestB);
  if (Outcome == TOutcome::GaveUp) {
    for (size_t I = 0; I < A.size(); ++I) Output.push_back(TLineDifference::CreateRemoved(A[I], static_cast<int>(I)));
    for (size_t I = 0; I < B.size(); ++I) Output.push_back(TLineDifference::CreateAdded(B[I], static_cast<int>(I)));
    return TPath::GaveUp;
  }
  for (const TPiece& P : Pieces)
    for (const TLineDifference& E : Diff(Init(P.A, P.B, Equality, true), P.A, P.B, Equality))
      Output.push_back(TLineDifference::Increment(E, P.AStart, P.BStart));
  if (Outcome != TOutcome::Rest) return TPath::Pieces;

  // The rest without a run of equal lines: its own common ends trimmed, removed then added lines, then
  // up to two equal lines of context.
  const int NA = static_cast<int>(A.size()), NB = static_cast<int>(B.size());
  while (RestA < NA && RestB < NB && LinesEqual(A[RestA], B[RestB], Equality)) ++RestA, ++RestB;
  int EndA = NA - 1, EndB = NB - 1;
  while (EndA >= RestA && EndB >= RestB && LinesEqual(A[EndA], B[EndB], Equality)) --EndA, --EndB;
  for (int I = RestA; I <= EndA; ++I) Output.push_back(TLineDifference::CreateRemoved(A[I], I));
  for (int I = RestB; I <= EndB; ++I) Output.push_back(TLineDifference::CreateAdded(B[I], I));
  for (int K = 1; K <= 2 && EndA + K < NA && EndB + K < NB; ++K)
    Output.push_back(TLineDifference::CreateEqual(A[EndA + K], EndA + K, EndB + K));
  return TPath::PiecesAndRest;
}

TPath CompareCoalesce(const TLines& A, const TLines& B, TStringEqualitySet Equality,
                      std::vector<TLineDifference>& Output) {
  std::vector<TLineDifference> T;
  const TPath Path = Compare(A, B, Equality, T);
  const size_t N = T.size();
  for (size_t I = 0; I < N;) {
    if (T[I].FStatus == TDiffStatus::dsRemoved) {
      size_t K = I + 1;
      while (K < N && T[K].FStatus == TDiffStatus::dsRemoved &&
             T[K].FOriginalLineNumber == T[K - 1].FOriginalLineNumber + 1)
        ++K;
      if (K < N && T[K].FStatus == TDiffStatus::dsAdded) {
        Output.push_back(TLineDifference::CreateModified(T[K].FData, T[I].FOriginalLineNumber, T[K].FNewLineNumber));
        I = K + 1;
      } else {
        Output.push_back(T[I++]);
      }
    } else if (T[I].FStatus == TDiffStatus::dsAdded && I + 1 < N && T[I + 1].FStatus == TDiffStatus::dsEqual &&
               LinesEqual(T[I + 1].FData, T[I].FData, Equality)) {
      Output.push_back(TLineDifference::CreateEqual(T[I].FData, T[I + 1].FOriginalLineNumber, T[I].FNewLineNumber));
      Output.push_back(TLineDifference::CreateAdded(T[I + 1].FData, T[I + 1].FNewLineNumber));
      I += 2;
    } else {
      Output.push_back(T[I++]);
    }
  }
  return Path;
}

TLines SplitLines(const std::string& Text) {
  TLines Lines;
  std::string Line;
  bool Open = false;  // a line has started that no break has ended yet
  for (size_t I = 0; I < Text.size(); ++I) {
    const char C = Text[I];
    if (C == '\r' || C == '\n') {
      Lines.push_back(Line);
      Line.clear();
      Open = false;
      if (C == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') ++I;
    } else {
      Line += C;
      Open = true;
    }
  }
  if (Open) Lines.push_back(Line);
  return Lines;
}

}  // namespace penmark::reference
