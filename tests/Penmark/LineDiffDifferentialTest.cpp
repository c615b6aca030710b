// The line diff against the plain reference implementation (LineDiffReference) on seeded random edits:
// both must give exactly the same entries, in the same order, for Compare and for CompareCoalesce;
// where the windows lose step and the rest is compared as a whole, the entries for it must be a complete
// script with no more changes than a shortest one. Moved and pasted blocks of several sizes must leave
// every line a shortest script keeps unchanged.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "LineDiffReference.h"
#include "Penmark/OvEditorLineChangeNotifier.h"
#include "Penmark/OvLineDiff.h"
#include "rtl/StringList.h"

namespace penmark {
namespace {

using reference::TLines;
using Entries = std::vector<TLineDifference>;

constexpr TStringEqualitySet EqualitySets[] = {
    {},
    {TStringEquality::seIgnoreCase},
    {TStringEquality::seIgnoreWhitespace},
    {TStringEquality::seIgnoreCase, TStringEquality::seIgnoreWhitespace},
};

// A pair of texts made by random edits of a random text.
class TEditGenerator {
public:
  explicit TEditGenerator(uint32_t Seed) : R(Seed) {}

  // Small texts over a few distinct lines (ties everywhere) or large source-like ones (windows,
  // pieces, the rest without a run, and the give-up at a 250-line window).
  void Make(bool Large, std::string& OldText, std::string& NewText) {
    Alphabet = Large ? 0 : 1 + Next(4);
    TLines A;
    const int Count = Large ? Pick({Next(40), 200 + Next(900), 240 + Next(25), 1500 + Next(2500)}) : Next(14);
    for (int K = 0; K < Count; ++K) A.push_back(Line());
    TLines B = A;
    if (Large && A.size() > 260 && Next(8) == 0) {
      // The old text's last 247 lines rewritten: the first window then holds exactly 250 lines.
      B.resize(B.size() - 247);
      for (int K = 260 + Next(40); K > 0; --K) B.push_back(Line());
    } else {
      const int Edits = Next(Large ? 12 : 4);
      for (int E = 0; E < Edits; ++E) Edit(B, Large);
    }
    OldText = Join(A);
    NewText = Join(B);
  }

private:
  int Next(int N) { return N <= 0 ? 0 : static_cast<int>(R() % static_cast<uint32_t>(N)); }
  int Pick(std::initializer_list<int> Choices) { return *(Choices.begin() + Next(static_cast<int>(Choices.size()))); }

  std::string Line() {
    if (Alphabet > 0) return std::string(1, static_cast<char>('a' + Next(Alphabet)));
    static const char* const Common[] = {"", "begin", "end;", "  inherited;", "    Result := 0;", "  end;"};
    if (Next(5) == 0) return Common[Next(6)];
    return "    FValue" + std::to_string(Fresh++) + " := Compute(Self);";
  }

  // Outer blanks and letter case changed, or a blank put inside the line.
  std::string Disguise(std::string S) {
    switch (Next(4)) {
      case 0:
        return std::string(1 + Next(3), Next(2) ? ' ' : '\t') + S;
      case 1:
        return S + std::string(1 + Next(2), ' ');
      case 2:
        for (char& C : S)
          if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
        return S;
      default:
        return S.empty() ? S : S.insert(S.size() / 2, " ");
    }
  }

  void Edit(TLines& B, bool Large) {
    const int Size = static_cast<int>(B.size());
    const int At = Next(Size + 1);
    const int MaxLength = Large ? Pick({3, 20, 400}) : 3;
    const int Length = std::min(1 + Next(MaxLength), Size - At);
    switch (Next(6)) {
      case 0:  // change
        for (int K = 0; K < Length; ++K) B[At + K] = Line();
        break;
      case 1:  // delete
        B.erase(B.begin() + At, B.begin() + At + Length);
        break;
      case 2: {  // insert
        TLines Inserted(1 + Next(MaxLength));
        for (std::string& L : Inserted) L = Line();
        B.insert(B.begin() + At, Inserted.begin(), Inserted.end());
        break;
      }
      case 3: {  // move a block elsewhere
        if (Length <= 0) break;
        TLines Block(B.begin() + At, B.begin() + At + Length);
        B.erase(B.begin() + At, B.begin() + At + Length);
        const int To = Next(static_cast<int>(B.size()) + 1);
        B.insert(B.begin() + To, Block.begin(), Block.end());
        break;
      }
      case 4:  // blank and case changes, now and then a blank inside
        for (int K = 0; K < Length; ++K) B[At + K] = Disguise(B[At + K]);
        break;
      default:  // everything goes, or everything is new
        if (Next(8) == 0) B.clear();
        break;
    }
  }

  // Each line ends with LF, now and then CRLF, and the last one now and then with nothing.
  std::string Join(const TLines& L) {
    std::string Text;
    const bool Crlf = Next(6) == 0;
    for (const std::string& S : L) Text += S + (Crlf ? "\r\n" : "\n");
    if (!Text.empty() && Next(3) == 0) Text.erase(Text.size() - (Crlf ? 2 : 1));
    return Text;
  }

  std::mt19937 R;
  int Alphabet = 0;
  int Fresh = 0;
};

TOwnedStringList ListOf(const std::string& Text) {
  TOwnedStringList L(rtl::Create<rtl::TStringList>());
  L->SetText(Text);
  return L;
}

// Edits among lines found on both sides up to which the rest of a comparison is a shortest script.
constexpr int ShortestRest = 2000;

// Both implementations on one pair of texts, the production one on string lists and on the views of the
// tracker's snapshots; a failure names the first fault. Path tells how the reference went.
testing::AssertionResult SameAsReference(const std::string& OldText, const std::string& NewText,
                                         TStringEqualitySet Equality, reference::TPath& Path) {
  const TLines A = reference::SplitLines(OldText), B = reference::SplitLines(NewText);
  const auto LA = ListOf(OldText), LB = ListOf(NewText);
  const auto SA = TTextSnapshot::FromText(OldText), SB = TTextSnapshot::FromText(NewText);
  Entries Compared, OnLists, OnViews;
  TStringListComparer::Compare(*LA, *LB, Equality, Compared);
  TStringListComparer::CompareCoalesce(*LA, *LB, Equality, OnLists);
  TStringListComparer::CompareCoalesce(SA->Lines, SB->Lines, Equality, OnViews);
  if (const std::string Fault = reference::CheckAgainstReference(A, B, Equality, Compared, OnLists, ShortestRest, &Path);
      !Fault.empty())
    return testing::AssertionFailure() << Fault;
  if (OnViews != OnLists) return testing::AssertionFailure() << "CompareCoalesce on snapshots differs from on lists";
  return testing::AssertionSuccess();
}

TEST(LineDiffDifferential, SmallTextsWithFewDistinctLines) {
  TEditGenerator Generator(1109);
  reference::TPath Path;
  for (int Case = 0; Case < 4000; ++Case) {
    std::string Old, New;
    Generator.Make(false, Old, New);
    ASSERT_TRUE(SameAsReference(Old, New, EqualitySets[Case % 4], Path)) << "case " << Case;
  }
}

TEST(LineDiffDifferential, LargeTextsWithManyEdits) {
  TEditGenerator Generator(1110);
  int Paths[3] = {};
  for (int Case = 0; Case < 300; ++Case) {
    std::string Old, New;
    Generator.Make(true, Old, New);
    reference::TPath Path;
    ASSERT_TRUE(SameAsReference(Old, New, EqualitySets[Case % 4], Path)) << "case " << Case;
    ++Paths[static_cast<int>(Path)];
  }
  // Every way through the comparison is taken often enough to mean something.
  for (int P = 0; P < 3; ++P) EXPECT_GE(Paths[P], 10) << "path " << P;
}

// Source-like lines, a fifth of them lines that recur all over a unit.
TLines SourceLines(std::mt19937& R, int Count, int& Fresh) {
  static const char* const Common[] = {"", "begin", "end;", "  inherited;", "    Result := 0;", "  end;"};
  TLines L;
  for (int K = 0; K < Count; ++K)
    L.push_back(R() % 5 == 0 ? Common[R() % 6] : "    FValue" + std::to_string(Fresh++) + " := Compute(Self);");
  return L;
}

TEST(LineDiffDifferential, MovedAndPastedBlocksChangeOnlyTheirOwnLines) {
  // Blocks from a few lines to more than ten windows, moved up or down, copied elsewhere or pasted
  // new, alone, with an edit after them or several at once. Each old line a shortest script keeps must
  // stay: the changed entries are exactly as many as a longest common subsequence leaves.
  enum class TKind { Move, Copy, PasteNew, PasteNewThenEdit, FiveMoves };
  std::mt19937 R(1107);
  int Cases = 0;
  for (const int Size : {40, 300, 1000, 2600}) {
    for (const TKind Kind : {TKind::Move, TKind::Copy, TKind::PasteNew, TKind::PasteNewThenEdit, TKind::FiveMoves}) {
      for (const bool Down : {false, true}) {
        int Fresh = 0;
        const int Lines = Kind == TKind::FiveMoves ? 3 * Size + 3000 : Size + 3000;
        const TLines A = SourceLines(R, Lines, Fresh);
        TLines B = A;
        const auto MoveOne = [&](int Length) {
          const int From = static_cast<int>(R() % (B.size() - Length));
          const TLines Block(B.begin() + From, B.begin() + From + Length);
          B.erase(B.begin() + From, B.begin() + From + Length);
          const int Room = static_cast<int>(B.size()) - From;
          const int To = Down ? From + 1 + static_cast<int>(R() % Room) : static_cast<int>(R() % (From + 1));
          B.insert(B.begin() + To, Block.begin(), Block.end());
        };
        const int At = static_cast<int>(R() % (B.size() - Size));
        switch (Kind) {
          case TKind::Move:
            MoveOne(Size);
            break;
          case TKind::FiveMoves:
            for (int M = 0; M < 5; ++M) MoveOne(Size / 2 + static_cast<int>(R() % Size));
            break;
          case TKind::Copy: {
            const TLines Block(A.begin() + At, A.begin() + At + Size);
            B.insert(B.begin() + (Down ? static_cast<int>(B.size()) : 0) / 2 + static_cast<int>(R() % (B.size() / 2)),
                     Block.begin(), Block.end());
            break;
          }
          case TKind::PasteNew:
          case TKind::PasteNewThenEdit: {
            const TLines Block = SourceLines(R, Size, Fresh);
            B.insert(B.begin() + At, Block.begin(), Block.end());
            if (Kind == TKind::PasteNewThenEdit) {
              const size_t Edit = At + Size + 10 + R() % 200;
              B[Edit] = "    Changed" + std::to_string(Edit) + ";";
              B.erase(B.begin() + Edit + 5);
            }
            break;
          }
        }
        const TStringEqualitySet Equality = EqualitySets[Cases++ % 4];
        SCOPED_TRACE(testing::Message() << "size " << Size << ", kind " << static_cast<int>(Kind) << ", "
                                        << (Down ? "down" : "up"));
        std::string OldText, NewText;
        for (const std::string& L : A) OldText += L + "\n";
        for (const std::string& L : B) NewText += L + "\n";
        reference::TPath Path;
        ASSERT_TRUE(SameAsReference(OldText, NewText, Equality, Path));
        Entries D;
        TStringListComparer::Compare(*ListOf(OldText), *ListOf(NewText), Equality, D);
        reference::TScriptStats Stats;
        ASSERT_EQ(reference::CheckCompleteScript(A, B, D, Equality, false, &Stats), "");
        const int Kept = reference::LongestCommonSubsequence(A, 0, B, 0, Equality);
        EXPECT_EQ(Stats.Removed + Stats.Added, static_cast<int>(A.size() + B.size()) - 2 * Kept);
      }
    }
  }
}

}  // namespace
}  // namespace penmark
