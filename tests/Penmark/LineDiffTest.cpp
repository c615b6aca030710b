// The line diff: small cases entry by entry, large changes that need pieces, and two properties on
// random texts: the entries are a complete edit script from the old text to the new one (no change is
// lost), and within one window the equal entries are a longest common subsequence.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "LineDiffReference.h"
#include "Penmark/OvLineDiff.h"

namespace penmark {
namespace {

using Lines = std::vector<std::string>;
using Entries = std::vector<TLineDifference>;

constexpr TStringEqualitySet Exact{};
constexpr TStringEqualitySet Loose{TStringEquality::seIgnoreCase, TStringEquality::seIgnoreWhitespace};

TLineDifference Eq(const std::string& S, int32_t O, int32_t N) { return TLineDifference::CreateEqual(S, O, N); }
TLineDifference Rem(const std::string& S, int32_t O) { return TLineDifference::CreateRemoved(S, O); }
TLineDifference Add(const std::string& S, int32_t N) { return TLineDifference::CreateAdded(S, N); }
TLineDifference Mod(const std::string& S, int32_t O, int32_t N) { return TLineDifference::CreateModified(S, O, N); }

TOwnedStringList MakeList(const Lines& L) {
  TOwnedStringList R(rtl::Create<rtl::TStringList>());
  R->AddStrings(L);
  return R;
}

Entries RunCompare(const Lines& A, const Lines& B, TStringEqualitySet Equality) {
  Entries Out;
  TStringListComparer::Compare(*MakeList(A), *MakeList(B), Equality, Out);
  return Out;
}

Entries RunCoalesce(const Lines& A, const Lines& B, TStringEqualitySet Equality) {
  Entries Out;
  TStringListComparer::CompareCoalesce(*MakeList(A), *MakeList(B), Equality, Out);
  return Out;
}

// Prefix + K for K in [From, From + Count).
Lines Numbered(const std::string& Prefix, int From, int Count) {
  Lines R;
  for (int K = From; K < From + Count; ++K) R.push_back(Prefix + std::to_string(K));
  return R;
}

Lines Concat(std::initializer_list<Lines> Parts) {
  Lines R;
  for (const Lines& P : Parts) R.insert(R.end(), P.begin(), P.end());
  return R;
}

using reference::TScriptStats;

testing::AssertionResult IsCompleteScript(const Lines& A, const Lines& B, const Entries& D,
                                          TStringEqualitySet Equality, bool Strict, TScriptStats* Stats = nullptr) {
  const std::string Fault = reference::CheckCompleteScript(A, B, D, Equality, Strict, Stats);
  if (Fault.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << Fault;
}

// The longest common subsequence by trying every subset of A's lines (A is small).
int BruteForceLCS(const Lines& A, const Lines& B, TStringEqualitySet Equality) {
  const int N = static_cast<int>(A.size());
  int Best = 0;
  for (uint32_t Mask = 0; Mask < (1u << N); ++Mask) {
    const int Size = __builtin_popcount(Mask);
    if (Size <= Best) continue;
    size_t J = 0;
    bool Found = true;
    for (int I = 0; I < N && Found; ++I) {
      if (!(Mask & (1u << I))) continue;
      while (J < B.size() && !LinesEqual(A[I], B[J], Equality)) ++J;
      if (J == B.size()) Found = false;
      else ++J;
    }
    if (Found) Best = Size;
  }
  return Best;
}

// --- small cases -------------------------------------------------------------------------------

struct TDiffCase {
  const char* Name;
  Lines Old, New;
  TStringEqualitySet Equality;
  Entries Compared;
  Entries Coalesced;
};

TEST(LineDiff, SmallCases) {
  const Lines Ten = Numbered("l", 0, 10);
  const std::vector<TDiffCase> Cases = {
      {"identical texts give the last three lines as context", Ten, Ten, Exact,
       {Eq("l7", 7, 7), Eq("l8", 8, 8), Eq("l9", 9, 9)},
       {Eq("l7", 7, 7), Eq("l8", 8, 8), Eq("l9", 9, 9)}},
      {"one line replaced", {"a", "b", "c", "d"}, {"a", "x", "c", "d"}, Exact,
       {Eq("a", 0, 0), Rem("b", 1), Add("x", 1), Eq("c", 2, 2), Eq("d", 3, 3)},
       {Eq("a", 0, 0), Mod("x", 1, 1), Eq("c", 2, 2), Eq("d", 3, 3)}},
      {"removed lines with no added line after them", {"a", "b", "c", "z"}, {"a", "z"}, Exact,
       {Eq("a", 0, 0), Rem("b", 1), Rem("c", 2), Eq("z", 3, 1)},
       {Eq("a", 0, 0), Rem("b", 1), Rem("c", 2), Eq("z", 3, 1)}},
      {"removed run then an added line: one modified line, the other removed lines vanish",
       {"a", "b", "c", "x"}, {"a", "y", "x"}, Exact,
       {Eq("a", 0, 0), Rem("b", 1), Rem("c", 2), Add("y", 1), Eq("x", 3, 2)},
       {Eq("a", 0, 0), Mod("y", 1, 1), Eq("x", 3, 2)}},
      {"case and outer blanks ignored", {"x", "  Foo", "y"}, {"x", "FOO ", "y"}, Loose,
       {Eq("x", 0, 0), Eq("  Foo", 1, 1), Eq("y", 2, 2)},
       {Eq("x", 0, 0), Eq("  Foo", 1, 1), Eq("y", 2, 2)}},
      {"a blank inside a line counts", {"x", "F oo", "y"}, {"x", "Foo", "y"}, Loose,
       {Eq("x", 0, 0), Rem("F oo", 1), Add("Foo", 1), Eq("y", 2, 2)},
       {Eq("x", 0, 0), Mod("Foo", 1, 1), Eq("y", 2, 2)}},
      {"an inserted copy of a line reads as the line moved and the next one added", {"a", "b", "c"},
       {"a", "b", "b", "c"}, Exact,
       {Eq("a", 0, 0), Add("b", 1), Eq("b", 1, 2), Eq("c", 2, 3)},
       {Eq("a", 0, 0), Eq("b", 1, 1), Add("b", 2), Eq("c", 2, 3)}},
      // The window starts at line 2: a text is used up at the window start, not at line 0.
      {"removals at the start of a window that does not start at line 0",
       {"a", "a", "a", "a", "a", "b", "c"}, {"a", "a", "a", "a", "c"}, Exact,
       {Rem("a", 2), Eq("a", 3, 2), Eq("a", 4, 3), Rem("b", 5), Eq("c", 6, 4)},
       {Rem("a", 2), Eq("a", 3, 2), Eq("a", 4, 3), Rem("b", 5), Eq("c", 6, 4)}},
      {"additions at the start of a window that does not start at line 0",
       {"a", "a", "a", "a", "c"}, {"a", "a", "a", "a", "a", "b", "c"}, Exact,
       {Add("a", 2), Eq("a", 2, 3), Eq("a", 3, 4), Add("b", 5), Eq("c", 4, 6)},
       {Eq("a", 2, 2), Add("a", 3), Eq("a", 3, 4), Add("b", 5), Eq("c", 4, 6)}},
      {"a line appended at the end", {"a", "b", "c"}, {"a", "b", "c", "d"}, Exact,
       {Eq("a", 0, 0), Eq("b", 1, 1), Eq("c", 2, 2), Add("d", 3)},
       {Eq("a", 0, 0), Eq("b", 1, 1), Eq("c", 2, 2), Add("d", 3)}},
      {"empty old text", {}, {"a", "b"}, Exact, {Add("a", 0), Add("b", 1)}, {Add("a", 0), Add("b", 1)}},
      {"empty new text", {"a", "b"}, {}, Exact, {Rem("a", 0), Rem("b", 1)}, {Rem("a", 0), Rem("b", 1)}},
      {"two empty texts", {}, {}, Exact, {}, {}},
  };
  for (const TDiffCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(RunCompare(C.Old, C.New, C.Equality), C.Compared);
    EXPECT_EQ(RunCoalesce(C.Old, C.New, C.Equality), C.Coalesced);
  }
}

TEST(LineDiff, LineEquality) {
  constexpr TStringEqualitySet Case{TStringEquality::seIgnoreCase};
  constexpr TStringEqualitySet Blanks{TStringEquality::seIgnoreWhitespace};
  struct {
    const char* A;
    const char* B;
    TStringEqualitySet Equality;
    bool Equal;
  } const Cases[] = {
      {"  Foo", "FOO ", Loose, true},
      {"F oo", "Foo", Loose, false},
      {"Foo", "FOO", Exact, false},
      {"Foo", "FOO", Case, true},
      {" Foo", "Foo", Case, false},
      {"\t Foo\x01", "Foo", Blanks, true},   // everything up to the blank is trimmed
      {"\xC2\xA0" "Foo", "Foo", Blanks, false},  // a non-breaking space is not
      {"\xC3\xA4", "\xC3\x84", Case, false},  // only ASCII letters fold
      {"   ", "", Blanks, true},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.A) + " / " + C.B);
    EXPECT_EQ(LinesEqual(C.A, C.B, C.Equality), C.Equal);
    EXPECT_EQ(LinesEqual(C.B, C.A, C.Equality), C.Equal);
  }
}

TEST(LineDiff, OneTableHoldsAMiddleOfAtMost251Lines) {
  for (const int Middle : {251, 252}) {
    SCOPED_TRACE(Middle);
    const auto A = MakeList(Concat({{"top"}, Numbered("old", 0, Middle), {"bottom"}}));
    const auto B = MakeList(Concat({{"top"}, Numbered("new", 0, Middle), {"bottom"}}));
    TComparerMatrix M(Exact);
    bool CompletelyDifferent = false;
    M.Init(*A, *B, CompletelyDifferent, false);
    EXPECT_EQ(CompletelyDifferent, Middle > 251);
    M.Init(*A, *B, CompletelyDifferent, true);
    EXPECT_FALSE(CompletelyDifferent);
    EXPECT_EQ(M.GetStart(), 0);
    EXPECT_EQ(M.GetLastElemA(), Middle + 1);
    EXPECT_EQ(M.GetValue(Middle + 1, Middle + 1), 2);  // "top" and "bottom"
    EXPECT_EQ(M.GetValue(Middle + 2, Middle + 1), 0);  // outside the window
    EXPECT_EQ(M.GetValue(-1, 0), 0);
  }
}

TEST(LineDiff, TableCellsAreLongestCommonSubsequencesAcrossWordBoundaries) {
  // The table keeps 64 columns in a word: widths around word boundaries, and wider than any window of
  // the comparison (ForceInit on whole texts), against the table filled cell by cell.
  std::mt19937 R(1109);
  for (const int Width : {1, 63, 64, 65, 128, 129, 255, 300}) {
    SCOPED_TRACE(Width);
    Lines A(40 + R() % 200), B(Width);
    for (auto& L : A) L = std::string(1, static_cast<char>('a' + R() % 3));
    for (auto& L : B) L = std::string(1, static_cast<char>('a' + R() % 3));
    // Distinct first and last lines, so the window is both texts whole.
    A.front() = "first old", B.front() = "first new", A.back() = "last old", B.back() = "last new";
    TComparerMatrix M(Exact);
    bool CompletelyDifferent = false;
    M.Init(*MakeList(A), *MakeList(B), CompletelyDifferent, true);
    ASSERT_EQ(M.GetStart(), 0);
    ASSERT_EQ(M.GetLastElemB(), Width - 1);
    std::vector<std::vector<int>> Cells(A.size() + 1, std::vector<int>(B.size() + 1, 0));
    for (size_t X = 1; X <= A.size(); ++X)
      for (size_t Y = 1; Y <= B.size(); ++Y) {
        Cells[X][Y] = A[X - 1] == B[Y - 1] ? Cells[X - 1][Y - 1] + 1 : std::max(Cells[X - 1][Y], Cells[X][Y - 1]);
        ASSERT_EQ(M.GetValue(static_cast<int32_t>(X - 1), static_cast<int32_t>(Y - 1)), Cells[X][Y]) << X - 1 << "," << Y - 1;
      }
  }
}

// --- changes larger than one window --------------------------------------------------------------

int CountStatus(const Entries& D, TDiffStatus S) {
  return static_cast<int>(std::count_if(D.begin(), D.end(), [S](const TLineDifference& E) { return E.FStatus == S; }));
}

TEST(LineDiff, BlockReplacedByAnotherOfTheSameSize) {
  // 300 lines replaced inside 20 lines of context on each side, and the same without any context.
  for (const int Context : {20, 0}) {
    SCOPED_TRACE(Context);
    const Lines Top = Numbered("top", 0, Context), Bottom = Numbered("bottom", 0, Context);
    const Lines A = Concat({Top, Numbered("old", 0, 300), Bottom});
    const Lines B = Concat({Top, Numbered("new", 0, 300), Bottom});
    const Entries D = RunCompare(A, B, Exact);
    EXPECT_TRUE(IsCompleteScript(A, B, D, Exact, false));
    Entries Expected;
    for (int K = 0; K < 300; ++K) Expected.push_back(Rem("old" + std::to_string(K), Context + K));
    for (int K = 0; K < 300; ++K) Expected.push_back(Add("new" + std::to_string(K), Context + K));
    for (int K = 0; K < std::min(Context, 2); ++K) Expected.push_back(Eq("bottom" + std::to_string(K), Context + 300 + K, Context + 300 + K));
    EXPECT_EQ(D, Expected);

    // Coalescing keeps its rule: the removed run becomes one modified line.
    const Entries C = RunCoalesce(A, B, Exact);
    EXPECT_EQ(CountStatus(C, TDiffStatus::dsModified), 1);
    EXPECT_EQ(CountStatus(C, TDiffStatus::dsRemoved), 0);
    EXPECT_EQ(CountStatus(C, TDiffStatus::dsAdded), 299);
    EXPECT_TRUE(C.front() == Mod("new0", Context, Context));
  }
}

TEST(LineDiff, EveryLineDiffers) {
  const Lines A = Numbered("old", 0, 400), B = Numbered("new", 0, 330);
  const Entries D = RunCompare(A, B, Exact);
  TScriptStats S;
  EXPECT_TRUE(IsCompleteScript(A, B, D, Exact, false, &S));
  EXPECT_EQ(S.Removed, 400);
  EXPECT_EQ(S.Added, 330);
  EXPECT_EQ(S.Equal, 0);
}

TEST(LineDiff, LargeDeletionAndInsertionReportTheShiftOfTheLinesAfterThem) {
  const Lines Top = Numbered("top", 0, 50), Block = Numbered("block", 0, 300), Bottom = Numbered("bottom", 0, 50);
  const Lines Long = Concat({Top, Block, Bottom}), Short = Concat({Top, Bottom});
  struct {
    const char* Name;
    const Lines& A;
    const Lines& B;
    int Removed, Added;
  } const Cases[] = {{"deleted", Long, Short, 300, 0}, {"inserted", Short, Long, 0, 300}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const Entries D = RunCompare(C.A, C.B, Exact);
    TScriptStats S;
    ASSERT_TRUE(IsCompleteScript(C.A, C.B, D, Exact, false, &S));
    EXPECT_EQ(S.Removed, C.Removed);
    EXPECT_EQ(S.Added, C.Added);
    // The tracker moves every line after the change by the shift of the last entry.
    ASSERT_FALSE(D.empty());
    EXPECT_EQ(D.back().FStatus, TDiffStatus::dsEqual);
    EXPECT_EQ(D.back().FNewLineNumber - D.back().FOriginalLineNumber, C.Added - C.Removed);
  }
}

TEST(LineDiff, LinesBeyondTheEndOfTheShorterTextAfterACut) {
  // The cut at e0..e4 ends the old text; the 300 lines the new text has after it are added.
  const Lines A = Concat({Numbered("x", 0, 10), Numbered("e", 0, 5)});
  const Lines B = Concat({Numbered("y", 0, 10), Numbered("e", 0, 5), Numbered("z", 0, 300)});
  for (const bool Reversed : {false, true}) {
    SCOPED_TRACE(Reversed);
    const Lines& Old = Reversed ? B : A;
    const Lines& New = Reversed ? A : B;
    const Entries D = RunCompare(Old, New, Exact);
    TScriptStats S;
    EXPECT_TRUE(IsCompleteScript(Old, New, D, Exact, false, &S));
    EXPECT_EQ(S.Removed, Reversed ? 310 : 10);
    EXPECT_EQ(S.Added, Reversed ? 10 : 310);
  }
}

TEST(LineDiff, ScatteredChangesAreCutAtRunsOfEqualLines) {
  // Every 20th line of 1000 changed: each change gets its own piece and stays a line-for-line change.
  Lines A = Numbered("line", 0, 1000), B = A;
  for (int K = 19; K < 1000; K += 20) B[K] = "changed" + std::to_string(K);
  const Entries D = RunCompare(A, B, Exact);
  TScriptStats S;
  EXPECT_TRUE(IsCompleteScript(A, B, D, Exact, false, &S));
  EXPECT_EQ(S.Removed, 50);
  EXPECT_EQ(S.Added, 50);
  const Entries C = RunCoalesce(A, B, Exact);
  Entries Modified;
  for (const TLineDifference& E : C)
    if (E.FStatus != TDiffStatus::dsEqual) Modified.push_back(E);
  ASSERT_EQ(Modified.size(), 50u);
  for (int K = 0; K < 50; ++K) EXPECT_EQ(Modified[K], Mod("changed" + std::to_string(19 + 20 * K), 19 + 20 * K, 19 + 20 * K));
}

TEST(LineDiff, AWindowOfExactly250LinesWithoutARunKeepsTheLinesBeforeTheChange) {
  // The first window starts 3 lines before the change and reaches the end of the old text 250 lines on.
  // That once gave up the whole comparison, the ten unchanged lines at the top included.
  const Lines Top = Numbered("top", 0, 10);
  const Lines A = Concat({Top, Numbered("old", 0, 247)}), B = Concat({Top, Numbered("new", 0, 300)});
  Entries Expected;
  for (int K = 10; K < static_cast<int>(A.size()); ++K) Expected.push_back(Rem(A[K], K));
  for (int K = 10; K < static_cast<int>(B.size()); ++K) Expected.push_back(Add(B[K], K));
  EXPECT_EQ(RunCompare(A, B, Exact), Expected);
}

TEST(LineDiff, ABlockMovedFartherThanAWindowIsItsOwnLinesChanged) {
  // 400 lines moved 1,000 lines down: the windows at the old place see only other lines. The rest is
  // compared as a whole, so the block's lines are removed at the old place and added at the new one,
  // and of the lines between, only context is reported.
  const Lines Top = Numbered("top", 0, 20), Block = Numbered("block", 0, 400), Middle = Numbered("mid", 0, 1000),
              Bottom = Numbered("bottom", 0, 20);
  const Lines A = Concat({Top, Block, Middle, Bottom}), B = Concat({Top, Middle, Block, Bottom});
  for (const bool Up : {false, true}) {
    SCOPED_TRACE(Up ? "moved up" : "moved down");
    const Lines& Old = Up ? B : A;
    const Lines& New = Up ? A : B;
    const Entries D = RunCompare(Old, New, Exact);
    TScriptStats S;
    ASSERT_TRUE(IsCompleteScript(Old, New, D, Exact, false, &S));
    EXPECT_EQ(S.Removed, 400);
    EXPECT_EQ(S.Added, 400);
    EXPECT_LT(D.size(), 820u);
    for (const TLineDifference& E : D)
      if (E.FStatus != TDiffStatus::dsEqual) {
        EXPECT_EQ(E.FData.rfind("block", 0), 0u) << E.FData;
      }
    // The last entry tells the tracker that the lines after it stay where they were.
    ASSERT_FALSE(D.empty());
    EXPECT_EQ(D.back().FStatus, TDiffStatus::dsEqual);
    EXPECT_EQ(D.back().FNewLineNumber, D.back().FOriginalLineNumber);
  }
}

TEST(LineDiff, OfTwoSwappedBlocksTheOneWithMoreLinesStays) {
  // Two blocks trade places, too far apart for a shortest script over the whole rest. X has more
  // unique lines, Y more lines: keeping Y in place and moving X changes 6,000 lines, the other way round
  // 7,000.
  Lines Y;
  for (int K = 0; K < 2000; ++K) {
    Y.push_back("y" + std::to_string(K));
    if (K % 4 != 3) Y.push_back(K % 2 ? "end;" : "");
  }
  const Lines P = Numbered("p", 0, 1000), X = Numbered("x", 0, 3000), R = Numbered("r", 0, 1000);
  ASSERT_EQ(Y.size(), 3500u);
  const Lines A = Concat({P, X, Y, R}), B = Concat({P, Y, X, R});
  TScriptStats S;
  ASSERT_TRUE(IsCompleteScript(A, B, RunCompare(A, B, Exact), Exact, false, &S));
  EXPECT_EQ(S.Removed, 3000);
  EXPECT_EQ(S.Added, 3000);
}

TEST(LineDiff, ARestOfRecurringLinesInAnotherOrderStaysComplete) {
  // No window finds a run, and the rest is thousands of lines over four distinct ones in another order:
  // far too many edits for a shortest script, and no line to anchor at. The script taken instead must
  // still turn one text into the other.
  std::mt19937 R(1109);
  Lines A = Numbered("old", 0, 300), B = Numbered("new", 0, 300);
  for (int K = 0; K < 6000; ++K) A.push_back(std::string(1, static_cast<char>('a' + R() % 4)));
  for (int K = 0; K < 6000; ++K) B.push_back(std::string(1, static_cast<char>('a' + R() % 4)));
  TScriptStats S;
  EXPECT_TRUE(IsCompleteScript(A, B, RunCompare(A, B, Exact), Exact, false, &S));
  EXPECT_GT(S.Equal, 0);
}

// --- properties on random texts ------------------------------------------------------------------

// A line from a small alphabet; with loose equality, in random case and with random outer blanks.
std::string RandomLine(std::mt19937& R, int Alphabet, bool Scramble) {
  std::string S(1, static_cast<char>('a' + R() % Alphabet));
  if (!Scramble) return S;
  if (R() % 2) S[0] = static_cast<char>(S[0] - 'a' + 'A');
  return std::string(R() % 3, ' ') + S + std::string(R() % 2, '\t');
}

TEST(LineDiff, OneWindowGivesALongestCommonSubsequence) {
  std::mt19937 R(20240611);
  for (int Case = 0; Case < 1500; ++Case) {
    const bool Scramble = Case % 2;
    const TStringEqualitySet Equality = Scramble ? Loose : Exact;
    const int Alphabet = 2 + R() % 3;
    Lines A(R() % 11), B(R() % 11);
    for (auto& L : A) L = RandomLine(R, Alphabet, Scramble);
    for (auto& L : B) L = RandomLine(R, Alphabet, Scramble);
    SCOPED_TRACE(testing::Message() << "case " << Case);
    const Entries D = RunCompare(A, B, Equality);
    TScriptStats S;
    ASSERT_TRUE(IsCompleteScript(A, B, D, Equality, true, &S));
    // Lines outside the window are a common prefix and suffix, so they add to the window's subsequence.
    ASSERT_EQ(S.Prefix + S.Equal + S.Suffix, BruteForceLCS(A, B, Equality));
  }
}

TEST(LineDiff, LargeEditsLoseNoChange) {
  std::mt19937 R(7);
  const Lines Common = {"", "begin", "end;", "  inherited;", "Result := 0;"};
  int Subdivided = 0;
  for (int Case = 0; Case < 150; ++Case) {
    SCOPED_TRACE(testing::Message() << "case " << Case);
    int Fresh = 0;
    auto Line = [&](const char* Prefix) {
      return R() % 6 == 0 ? Common[R() % Common.size()] : Prefix + std::to_string(Fresh++);
    };
    Lines A(260 + R() % 600);
    for (auto& L : A) L = Line("line");
    Lines B = A;
    const int Edits = 1 + R() % 4;
    for (int E = 0; E < Edits; ++E) {
      const int At = R() % (B.size() + 1);
      const int Length = std::min<int>(1 + R() % 400, B.size() - At);
      switch (R() % 3) {
        case 0:  // replace
          for (int K = 0; K < Length; ++K) B[At + K] = Line("new");
          break;
        case 1:  // delete
          B.erase(B.begin() + At, B.begin() + At + Length);
          break;
        default: {  // insert
          Lines Ins(1 + R() % 400);
          for (auto& L : Ins) L = Line("ins");
          B.insert(B.begin() + At, Ins.begin(), Ins.end());
        }
      }
    }
    const TStringEqualitySet Equality = Case % 3 == 0 ? Loose : Exact;
    // Count the cases that need more than one window, so the property covers the cutting into pieces.
    size_t P = 0, SA = A.size(), SB = B.size();
    while (P + 1 < A.size() && P + 1 < B.size() && LinesEqual(A[P], B[P], Equality)) ++P;
    while (SA > P && SB > P && LinesEqual(A[SA - 1], B[SB - 1], Equality)) --SA, --SB;
    if (SA - P > 251 || SB - P > 251) ++Subdivided;

    ASSERT_TRUE(IsCompleteScript(A, B, RunCompare(A, B, Equality), Equality, false));
    Entries C;
    ASSERT_NO_THROW(C = RunCoalesce(A, B, Equality));
  }
  EXPECT_GT(Subdivided, 50);
}

}  // namespace
}  // namespace penmark
