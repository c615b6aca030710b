/*
 * Computes a line diff of two texts in plain steps and judges another diff's entries by it. Lines
 * become integer keys, so tables and windows compare numbers. A table of common subsequence
 * lengths is filled over the differing middle and walked back into entries. If that middle is too
 * long, the texts are cut at runs of equal lines, and each piece gets its own table and has its
 * line numbers shifted back. CheckAgainstReference ties this together: it matches entries first,
 * then checks what the windows left open as an edit script, and last replays the coalescing pass.
 */
#include "LineDiffReference.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace penmark {

void PrintTo(const TLineDifference& D, std::ostream* Os) {
  // Indexed by the numeric value of the status, so the order must follow TDiffStatus; a further
  // status needs a mark here, or the read goes past the array.
  static const char* const Marks[] = {"+", "-", "=", "~"};
  *Os << Marks[static_cast<int>(D.FStatus)] << "\"" << D.FData << "\" " << D.FOriginalLineNumber << " "
      << D.FNewLineNumber;
}

}  // namespace penmark

namespace penmark::reference {

namespace {

// What of a line is compared: without the characters up to the blank at either end, letters in upper
// case.
std::string Canonical(std::string S, TStringEqualitySet Equality) {
  // The casts to unsigned char matter: where char is signed, bytes above 127 would be negative and
  // be cut as blanks. Blanks inside the line stay, so "  a b " becomes "a b".
  if (Equality.Contains(TStringEquality::seIgnoreWhitespace)) {
    while (!S.empty() && static_cast<unsigned char>(S.back()) <= ' ') S.pop_back();
    size_t B = 0;
    while (B < S.size() && static_cast<unsigned char>(S[B]) <= ' ') ++B;
    S.erase(0, B);
  }
  // Only a to z change; other bytes, such as those of accented UTF-8 letters, still compare
  // exactly.
  if (Equality.Contains(TStringEquality::seIgnoreCase))
    for (char& C : S)
      if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
  return S;
}

// Lines with a key each: equal keys exactly for lines that count as equal.
struct TText {
  TLines Lines;
  // Parallel to Lines: Keys[K] belongs to Lines[K], so both must be cut together, as Slice does.
  std::vector<int> Keys;
  int Size() const { return static_cast<int>(Lines.size()); }
};

// The two texts keyed by one map of canonical forms.
std::pair<TText, TText> Keyed(const TLines& A, const TLines& B, TStringEqualitySet Equality) {
  // One map serves both texts; with a map for each, equal numbers would not mean equal lines
  // across them.
  std::map<std::string, int> Keys;
  // A new form gets the map's size before the insertion as its key, a known one keeps its first
  // key: "a", "b", "a" give 0, 1, 0.
  const auto Key = [&](const std::string& S) { return Keys.emplace(Canonical(S, Equality), Keys.size()).first->second; };
  TText KA{A, {}}, KB{B, {}};
  for (const std::string& S : A) KA.Keys.push_back(Key(S));
  for (const std::string& S : B) KB.Keys.push_back(Key(S));
  return {std::move(KA), std::move(KB)};
}

// Copies lines From to To, both included. An empty text gives To = -1, which is below From and
// yields an empty slice.
TText Slice(const TText& T, int From, int To) {
  if (To < From) return {};
  return {TLines(T.Lines.begin() + From, T.Lines.begin() + To + 1),
          std::vector<int>(T.Keys.begin() + From, T.Keys.begin() + To + 1)};
}

// LastA and LastB are inclusive, so the default of -1 with Start 0 means no rows and no columns.
struct TTable {
  bool CompletelyDifferent = false;
  int Start = 0;
  int LastA = -1;
  int LastB = -1;
  std::vector<int> Cells;  // row by row: [(old line - Start) * columns + new line - Start]

  int Columns() const { return LastB - Start + 1; }
  int& At(int X, int Y) { return Cells[static_cast<size_t>(X - Start) * Columns() + (Y - Start)]; }
  // Unlike At, accepts positions outside the table and gives 0 there, which stands in for the
  // border row and column of the recurrence and lets the backtrack look past the start.
  int Cell(int X, int Y) const {
    if (X < Start || X > LastA || Y < Start || Y > LastB) return 0;
    return Cells[static_cast<size_t>(X - Start) * Columns() + (Y - Start)];
  }
};

// Common prefix (never the last line of either text) and suffix, then the table over the differing
// middle with two lines of context before it and two (ForceInit: seven) after it.
TTable Init(const TText& A, const TText& B, bool ForceInit) {
  const int NA = A.Size(), NB = B.Size();
  const auto Same = [&](int X, int Y) { return A.Keys[X] == B.Keys[Y]; };
  TTable T;
  int J = 0;
  while (J < NA - 1 && J < NB - 1 && Same(J, J)) ++J;
  int IA = NA - 1, IB = NB - 1;
  while (IA >= J && IB >= J && Same(IA, IB)) --IA, --IB;
  // IA - J is one less than the number of differing lines, so a middle of 251 lines still fits.
  // ForceInit skips the limit because its callers pass windows or pieces of at most 251 lines.
  if (!ForceInit && (IA - J > 250 || IB - J > 250)) {
    T.CompletelyDifferent = true;
    return T;
  }
  const int After = ForceInit ? 7 : 2;
  T.Start = std::max(0, J - 2);
  T.LastA = std::min(IA + After, NA - 1);
  T.LastB = std::min(IB + After, NB - 1);
  // Taken when a text is empty. The bounds are already set, so Backtrack can still report each
  // line of the other text as added or removed without reading a cell.
  if (T.LastA < T.Start || T.LastB < T.Start) return T;
  T.Cells.assign(static_cast<size_t>(T.LastA - T.Start + 1) * T.Columns(), 0);
  // Each cell holds the length of a longest common subsequence of the lines from Start up to D and
  // up to E. Rows go in ascending order because a cell needs its upper, left and diagonal
  // neighbours.
  for (int D = T.Start; D <= T.LastA; ++D)
    for (int E = T.Start; E <= T.LastB; ++E)
      T.At(D, E) = Same(D, E) ? T.Cell(D - 1, E - 1) + 1 : std::max(T.Cell(D - 1, E), T.Cell(D, E - 1));
  return T;
}

// A text is used up when its index passes the window start.
void Backtrack(const TTable& T, const TText& A, const TText& B, int I, int J, TEntries& Out) {
  // Recursing before pushing puts the entries in text order. On a tie the added line is taken
  // first going backwards, so it comes out after the removed one: "x" against "y" gives removed x,
  // then added y, the order Coalesce looks for.
  const int S = T.Start;
  if (I >= S && J >= S && A.Keys[I] == B.Keys[J]) {
    Backtrack(T, A, B, I - 1, J - 1, Out);
    Out.push_back(TLineDifference::CreateEqual(A.Lines[I], I, J));
  } else if (J >= S && (I < S || T.Cell(I, J - 1) >= T.Cell(I - 1, J))) {
    Backtrack(T, A, B, I, J - 1, Out);
    Out.push_back(TLineDifference::CreateAdded(B.Lines[J], J));
  } else if (I >= S && (J < S || T.Cell(I, J - 1) < T.Cell(I - 1, J))) {
    Backtrack(T, A, B, I - 1, J, Out);
    Out.push_back(TLineDifference::CreateRemoved(A.Lines[I], I));
  }
}

// Starts at the table's last corner, so equal lines outside the context get no entry. Line numbers
// count from the start of the texts passed in.
TEntries Diff(const TTable& T, const TText& A, const TText& B) {
  TEntries Out;
  Backtrack(T, A, B, T.LastA, T.LastB, Out);
  return Out;
}

struct TPiece {
  TText A, B;
  // Where the piece begins in the full texts; Compare adds these to the piece's own line numbers.
  int AStart, BStart;
};

// Cuts the texts into pieces at runs of five equal lines, one 251-line window at a time. False when a
// window finds no run and does not reach both ends: the rest from RestA / RestB is compared as a whole.
bool Subdivide(const TText& A, const TText& B, std::vector<TPiece>& Pieces, int& RestA, int& RestB) {
  const int NA = A.Size(), NB = B.Size();
  int StartA = 0, StartB = 0;
  for (;;) {
    while (StartA < NA - 1 && StartB < NB - 1 && A.Keys[StartA] == B.Keys[StartB]) ++StartA, ++StartB;
    // The first difference is kept before stepping back, because a rest has to start there and not
    // at the context lines.
    const int DifferA = StartA, DifferB = StartB;
    // Three lines of context, cut off at the start of each text separately. As the fifth line of a
    // run is at least four past the window start, the next window still begins at least one line
    // further on, so the loop ends.
    StartA = std::max(0, StartA - 3);
    StartB = std::max(0, StartB - 3);
    const TText WA = Slice(A, StartA, std::min(NA - 1, StartA + 250));
    const TText WB = Slice(B, StartB, std::min(NB - 1, StartB + 250));
    const TEntries D = Diff(Init(WA, WB, true), WA, WB);
    const int Count = static_cast<int>(D.size());

    // Indices into D: First is the fifth entry of the first run, Last the entry the next window
    // continues from. Both equal to Count means that nothing differs; First below 0 means that no
    // run was found.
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
        // With entries - + = = = = = = +, First is 6 and Last is 7. Without the final +, the run
        // reaches the end of D and Last falls back to 6.
        Last = End + 1 < Count ? End : First;
      }
    }
    if (First == Count && Last == Count) return true;
    if (First < 0) {
      // The window already holds everything left in both texts, so no cut is needed and it becomes
      // the last piece.
      if (StartA + WA.Size() == NA && StartB + WB.Size() == NB) {
        Pieces.push_back({WA, WB, StartA, StartB});
        return true;
      }
      RestA = DifferA;
      RestB = DifferB;
      return false;
    }
    // The piece includes the run's fifth line. The next window starts at or before the run's end,
    // so neighbouring pieces can report the same equal line twice; CheckCompleteScript allows this
    // unless Strict is set.
    Pieces.push_back({Slice(WA, 0, std::min(WA.Size() - 1, D[First].FOriginalLineNumber)),
                      Slice(WB, 0, std::min(WB.Size() - 1, D[First].FNewLineNumber)), StartA, StartB});
    const int NextA = StartA + D[Last].FOriginalLineNumber, NextB = StartB + D[Last].FNewLineNumber;
    // Stops only when both texts are at their last line; if one has more to come, another window
    // is needed.
    if (!(Last > 0 && (NextA < NA - 1 || NextB < NB - 1))) return true;
    StartA = NextA;
    StartB = NextB;
  }
}

// A longest common subsequence's length by the table of prefixes, two rows at a time.
int LcsLength(const std::vector<int>& A, const std::vector<int>& B) {
  // Index 0 of both rows stays 0, standing for an empty prefix. Memory grows with B only, but time
  // grows with the product of both lengths.
  std::vector<int> Above(B.size() + 1, 0), Row(B.size() + 1, 0);
  for (size_t X = 1; X <= A.size(); ++X) {
    for (size_t Y = 1; Y <= B.size(); ++Y)
      Row[Y] = A[X - 1] == B[Y - 1] ? Above[Y - 1] + 1 : std::max(Above[Y], Row[Y - 1]);
    std::swap(Above, Row);
  }
  // After the swap the finished row is in Above; for an empty A it is still all zeros.
  return Above[B.size()];
}

std::string Describe(const TLineDifference& E) {
  std::ostringstream S;
  PrintTo(E, &S);
  return S.str();
}

// The first entry where Actual parts from Expected; with MoreAllowed, Actual may go on after them.
std::string Mismatch(const char* Name, const TEntries& Expected, const TEntries& Actual, bool MoreAllowed) {
  // Entries are compared before the counts, so the message names the first place where they part
  // and not just a difference in length.
  for (size_t K = 0; K < std::min(Expected.size(), Actual.size()); ++K)
    if (!(Expected[K] == Actual[K]))
      return std::string(Name) + " entry " + std::to_string(K) + ": expected " + Describe(Expected[K]) + ", got " +
             Describe(Actual[K]);
  if (Actual.size() < Expected.size() || (!MoreAllowed && Actual.size() > Expected.size()))
    return std::string(Name) + ": expected " + std::to_string(Expected.size()) + " entries, got " +
           std::to_string(Actual.size());
  return {};
}

}  // namespace

TPath Compare(const TLines& LinesA, const TLines& LinesB, TStringEqualitySet Equality, TEntries& Output,
              TRestStart* Rest) {
  const auto [A, B] = Keyed(LinesA, LinesB, Equality);
  // Without ForceInit this also decides the route: a short enough middle is solved by this one
  // table, anything longer goes through Subdivide.
  const TTable Whole = Init(A, B, false);
  if (!Whole.CompletelyDifferent) {
    for (const TLineDifference& E : Diff(Whole, A, B)) Output.push_back(E);
    return TPath::OneWindow;
  }
  std::vector<TPiece> Pieces;
  int RestA = 0, RestB = 0;
  const bool Done = Subdivide(A, B, Pieces, RestA, RestB);
  // Window entries served only to find the cuts; the output comes from a fresh table for each
  // piece.
  for (const TPiece& P : Pieces)
    for (const TLineDifference& E : Diff(Init(P.A, P.B, true), P.A, P.B))
      Output.push_back(TLineDifference::Increment(E, P.AStart, P.BStart));
  if (Done) return TPath::Pieces;
  // Entries are appended to Output, so the count includes any it held on entry.
  if (Rest) *Rest = {RestA, RestB, Output.size()};
  return TPath::Rest;
}

void Coalesce(const TEntries& T, TStringEqualitySet Equality, TEntries& Output) {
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
        // No added line follows the run, so only its first removed line is passed on and the scan
        // starts again at the next one.
        Output.push_back(T[I++]);
      }
    } else if (T[I].FStatus == TDiffStatus::dsAdded && I + 1 < N && T[I + 1].FStatus == TDiffStatus::dsEqual &&
               SameLine(T[I + 1].FData, T[I].FData, Equality)) {
      // Moves an addition behind the equal line it duplicates. For "a" against "a", "a" the
      // backtrack gives added 0, then equal 0/1; this turns them into equal 0/0, then added 1.
      Output.push_back(TLineDifference::CreateEqual(T[I].FData, T[I + 1].FOriginalLineNumber, T[I].FNewLineNumber));
      Output.push_back(TLineDifference::CreateAdded(T[I + 1].FData, T[I + 1].FNewLineNumber));
      I += 2;
    } else {
      Output.push_back(T[I++]);
    }
  }
}

bool SameLine(const std::string& A, const std::string& B, TStringEqualitySet Equality) {
  return Canonical(A, Equality) == Canonical(B, Equality);
}

int LongestCommonSubsequence(const TLines& LinesA, int FromA, const TLines& LinesB, int FromB,
                             TStringEqualitySet Equality) {
  // Keys are given to the whole texts before cutting, so FromA and FromB may be at most the line
  // counts; at the count itself the suffix is empty and the length 0.
  const auto [A, B] = Keyed(LinesA, LinesB, Equality);
  return LcsLength(std::vector<int>(A.Keys.begin() + FromA, A.Keys.end()),
                   std::vector<int>(B.Keys.begin() + FromB, B.Keys.end()));
}

std::string CheckCompleteScript(const TLines& A, const TLines& B, const TEntries& D, TStringEqualitySet Equality,
                                bool Strict, TScriptStats* Stats) {
  const int CountA = static_cast<int>(A.size()), CountB = static_cast<int>(B.size());
  TScriptStats S;
  // The next old and new line not yet accounted for. Each accepted entry or skipped gap moves them
  // forward, never back.
  int CA = 0, CB = 0;
  std::set<std::pair<int, int>> Kept;
  const auto Fault = [](const std::string& What, size_t Index) { return What + " at entry " + std::to_string(Index); };
  // Lines the entries pass over must be equal and aligned.
  const auto SkipAligned = [&](int Gap, size_t Index) -> std::string {
    // Also catches negative line numbers in an entry, since CA and CB are never below 0.
    if (Gap < 0) return Fault("goes back", Index);
    if (Gap > 0 && Strict && Index > 0) return Fault("unreported lines", Index);
    if (CA + Gap > CountA || CB + Gap > CountB) return Fault("gap past the end", Index);
    for (int K = 0; K < Gap; ++K)
      if (!SameLine(A[CA + K], B[CB + K], Equality))
        return Fault("unreported differing lines " + std::to_string(CA + K) + "/" + std::to_string(CB + K), Index);
    if (Index == 0) S.Prefix = Gap;
    CA += Gap;
    CB += Gap;
    return {};
  };
  for (size_t I = 0; I < D.size(); ++I) {
    const TLineDifference& E = D[I];
    const int O = E.FOriginalLineNumber, N = E.FNewLineNumber;
    switch (E.FStatus) {
      case TDiffStatus::dsEqual: {
        // Must come before the gap check: a repeated pair lies behind CA and CB and would be
        // reported as going back.
        if (Kept.count({O, N})) {
          if (Strict) return Fault("repeated entry", I);
          continue;
        }
        // Unreported lines are skipped in pairs, so both sides must skip equally many; otherwise a
        // line on one side would vanish without an entry.
        if (O - CA != N - CB) return Fault("uneven skip", I);
        if (std::string R = SkipAligned(O - CA, I); !R.empty()) return R;
        // SkipAligned lets a gap end exactly at the end of a text, where no line is left for this
        // entry to name.
        if (O >= CountA || N >= CountB) return Fault("past the end", I);
        if (!SameLine(A[O], B[N], Equality)) return Fault("not equal", I);
        if (E.FData != A[O]) return Fault("wrong text", I);
        Kept.insert({O, N});
        ++CA;
        ++CB;
        ++S.Equal;
        break;
      }
      case TDiffStatus::dsRemoved:
        if (N != -1) return Fault("removed line with a new line", I);
        // The entry names only an old line; the same gap is applied to the new side, whose skipped
        // lines must match.
        if (std::string R = SkipAligned(O - CA, I); !R.empty()) return R;
        if (O >= CountA || E.FData != A[O]) return Fault("wrong removed line", I);
        ++CA;
        ++S.Removed;
        break;
      case TDiffStatus::dsAdded:
        if (O != -1) return Fault("added line with an old line", I);
        if (std::string R = SkipAligned(N - CB, I); !R.empty()) return R;
        if (N >= CountB || E.FData != B[N]) return Fault("wrong added line", I);
        ++CB;
        ++S.Added;
        break;
      case TDiffStatus::dsModified:
        return Fault("modified line in an uncoalesced diff", I);
    }
  }
  // Lines after the last entry must pair up as well. Equal counts also keep the index into B
  // within range in the loop below.
  if (CountA - CA != CountB - CB)
    return "lines left after the last entry: " + std::to_string(CountA - CA) + " old, " + std::to_string(CountB - CB) +
           " new";
  for (int K = 0; CA + K < CountA; ++K)
    if (!SameLine(A[CA + K], B[CB + K], Equality))
      return "unreported differing lines after the last entry at " + std::to_string(CA + K);
  if (D.empty()) S.Prefix = 0;
  // With no entries at all, the whole text counts as suffix.
  S.Suffix = CountA - CA;
  // Written only on success; after a fault the caller's statistics are unchanged.
  if (Stats) *Stats = S;
  return {};
}

std::string CheckAgainstReference(const TLines& A, const TLines& B, TStringEqualitySet Equality,
                                  const TEntries& Compared, const TEntries& Coalesced, int ShortestRest,
                                  TPath* Path, long MaxCells) {
  TEntries Expected;
  TRestStart Rest;
  const TPath Went = Compare(A, B, Equality, Expected, &Rest);
  if (Path) *Path = Went;
  const size_t Defined = Expected.size();  // for a rest, the entries before it
  // For a rest only the entries before it are defined here, so Compared may go on after them;
  // otherwise the lengths must match too.
  if (std::string R = Mismatch("Compare", Expected, Compared, Went == TPath::Rest); !R.empty()) return R;

  if (Went == TPath::Rest) {
    // The rest's entries on their own: a complete script from its first difference on, with line numbers
    // counted from there.
    const TLines RA(A.begin() + Rest.FromA, A.end()), RB(B.begin() + Rest.FromB, B.end());
    TEntries Own;
    for (size_t K = Defined; K < Compared.size(); ++K) {
      const TLineDifference& E = Compared[K];
      if ((E.FOriginalLineNumber >= 0 && E.FOriginalLineNumber < Rest.FromA) ||
          (E.FNewLineNumber >= 0 && E.FNewLineNumber < Rest.FromB))
        return "rest entry " + std::to_string(K) + " before the rest: " + Describe(E);
      // The missing side of an added or removed line must still be -1 after the shift, because
      // CheckCompleteScript demands it.
      Own.push_back(TLineDifference::Increment(E, -Rest.FromA, -Rest.FromB));
    }
    TScriptStats Stats;
    if (std::string R = CheckCompleteScript(RA, RB, Own, Equality, false, &Stats); !R.empty())
      return "rest from " + std::to_string(Rest.FromA) + "/" + std::to_string(Rest.FromB) + ": " + R;
    // Lines of the rest that occur on the other side at all: edits among them are what the search pays.
    const auto [KA, KB] = Keyed(RA, RB, Equality);
    const std::set<int> InA(KA.Keys.begin(), KA.Keys.end()), InB(KB.Keys.begin(), KB.Keys.end());
    // Shared less twice the common length is the number of edits among lines found on both sides.
    // For x, y, p against y, x, q, Shared is 4 and Lcs 1: two such edits, while the shortest
    // script has four.
    const int Shared = static_cast<int>(std::count_if(KA.Keys.begin(), KA.Keys.end(), [&](int K) { return InB.count(K); }) +
                                        std::count_if(KB.Keys.begin(), KB.Keys.end(), [&](int K) { return InA.count(K); }));
    // The product is taken in double so that it cannot overflow an integer; the limit bounds the
    // time LcsLength takes.
    if (static_cast<double>(RA.size()) * static_cast<double>(RB.size()) <= static_cast<double>(MaxCells)) {
      const int Lcs = LcsLength(KA.Keys, KB.Keys);
      const int Shortest = static_cast<int>(RA.size() + RB.size()) - 2 * Lcs;
      if (Shared - 2 * Lcs <= ShortestRest && Stats.Removed + Stats.Added != Shortest)
        return "rest from " + std::to_string(Rest.FromA) + "/" + std::to_string(Rest.FromB) + ": " +
               std::to_string(Stats.Removed + Stats.Added) + " changed lines where a shortest script has " +
               std::to_string(Shortest);
    }
  }

  TEntries Merged;
  // Merges Compared and not Expected, which lacks the entries of a rest. Compared has passed the
  // checks above by now, so a mismatch here points to the coalescing pass.
  Coalesce(Compared, Equality, Merged);
  return Mismatch("CompareCoalesce", Merged, Coalesced, false);
}

TLines SplitLines(const std::string& Text) {
  TLines Lines;
  std::string Line;
  bool Open = false;  // a line has started that no break has ended yet
  for (size_t I = 0; I < Text.size(); ++I) {
    const char C = Text[I];
    if (C == '\r' || C == '\n') {
      // Each break ends a line even if it is empty: "a\n\nb" gives "a", "" and "b", and "\n" alone
      // gives one empty line.
      Lines.push_back(Line);
      Line.clear();
      Open = false;
      // Steps over the LF of a CRLF, which would otherwise add an empty line. LF followed by CR
      // counts as two breaks.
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
