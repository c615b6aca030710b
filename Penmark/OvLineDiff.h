#pragma once
// Line diff of two versions of a text: a longest-common-subsequence diff restricted to a window around
// the changed middle, which the line-change tracker turns into file-diff events while the user types.
// Changes too large for one window are cut into pieces at runs of equal lines. All line numbers are
// 0-based.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rtl/Object.h"
#include "rtl/Set.h"
#include "rtl/StringList.h"

namespace penmark {

enum class TDiffStatus { dsAdded, dsRemoved, dsEqual, dsModified };

enum class TStringEquality { seIgnoreCase, seIgnoreWhitespace };
using TStringEqualitySet = rtl::TSet<TStringEquality>;

// Whether two lines count as the same: seIgnoreCase compares ASCII letters without regard to case,
// seIgnoreWhitespace drops leading and trailing characters up to the blank (code 32). White space inside
// a line always counts.
bool LinesEqual(std::string_view A, std::string_view B, TStringEqualitySet Equality);

struct TLineDifference {
  // From the old text for removed and equal lines, from the new text for added lines; a modified line
  // carries the text of the added line it stands for.
  std::string FData;
  int32_t FOriginalLineNumber = -1;  // -1 for added lines
  int32_t FNewLineNumber = -1;       // -1 for removed lines
  TDiffStatus FStatus = TDiffStatus::dsEqual;

  static TLineDifference CreateAdded(const std::string& AData, int32_t ANewLine);
  static TLineDifference CreateRemoved(const std::string& AData, int32_t AOrigLine);
  static TLineDifference CreateEqual(const std::string& AData, int32_t AOrigLine, int32_t ANewLine);
  static TLineDifference CreateModified(const std::string& AData, int32_t AOrigLine, int32_t ANewLine);

  // All four fields equal.
  bool Equals(const TLineDifference& Other) const;
  bool operator==(const TLineDifference& Other) const { return Equals(Other); }
  // A copy whose line numbers that are not negative are shifted by the increments.
  static TLineDifference Increment(const TLineDifference& LineDiff, int32_t OrigLineInc, int32_t NewLineInc);
};

using TOwnedStringList = std::unique_ptr<rtl::TStringList, rtl::TObjectFree>;

// A piece of the old and new text and the index of its first line in the full texts.
struct TSubdivision {
  TOwnedStringList A;
  TOwnedStringList B;
  int32_t AStart = 0;
  int32_t BStart = 0;
};

// The longest-common-subsequence table over a window of two texts. The window starts at the same index
// in both texts (everything before it is a common prefix) and ends a few lines after the differing
// middle; cell (X, Y) is the length of the longest common subsequence of old lines FStart..X and new
// lines FStart..Y.
class TComparerMatrix {
public:
  explicit TComparerMatrix(TStringEqualitySet Equality);
  TComparerMatrix(const TComparerMatrix&) = delete;
  TComparerMatrix& operator=(const TComparerMatrix&) = delete;

  // Finds the window and fills the table. Without ForceInit a differing middle of more than 251 lines
  // in either text sets CompletelyDifferent and builds no table; the window then carries 2 lines of
  // context after the middle, with ForceInit 7. Two lines of context before it in both cases.
  void Init(const rtl::TStringList& A, const rtl::TStringList& B, bool& CompletelyDifferent, bool ForceInit);
  // 0 for any cell outside the window.
  int32_t GetValue(int32_t X, int32_t Y) const;
  // Appends the differences inside the window, in ascending order; on ties the removed lines of a
  // change come before its added lines. A and B must be the lists given to Init.
  void GetDiff(const rtl::TStringList& A, const rtl::TStringList& B, std::vector<TLineDifference>& Output) const;

  int32_t GetStart() const { return FStart; }
  int32_t GetLastElemA() const { return FLastElemA; }
  int32_t GetLastElemB() const { return FLastElemB; }

private:
  // The cells of old line X, columns FStart..FLastElemB; X outside the window is a broken invariant.
  int32_t* RowToWrite(int32_t X);
  bool WindowLinesEqual(int32_t X, int32_t Y) const;

  std::vector<int32_t> FArray;  // row X - FStart, column Y - FStart
  int32_t FStart = 0;
  int32_t FLastElemA = -1;
  int32_t FLastElemB = -1;
  TStringEqualitySet FEquality;
  // Each window line as a number, equal numbers for lines that count as equal, so filling the table
  // compares numbers rather than strings.
  std::vector<int32_t> FKeysA;
  std::vector<int32_t> FKeysB;
};

// The comparison of two texts.
class TStringListComparer {
public:
  // Appends the differences of old text A and new text B.
  static void Compare(const rtl::TStringList& A, const rtl::TStringList& B, TStringEqualitySet Equality,
                      std::vector<TLineDifference>& Output);
  // Compare, then a pass that turns a run of removed lines followed by an added line into one modified
  // line (the run's other removed lines get no entry), and an added copy of the line after it into that
  // line having moved plus the following line added.
  static void CompareCoalesce(const rtl::TStringList& A, const rtl::TStringList& B,
                              TStringEqualitySet Equality, std::vector<TLineDifference>& Output);

private:
  // Where a rest of both texts without any run of equal lines begins; it is reported as removed and
  // added lines after the pieces.
  struct TRemainder {
    bool Present = false;
    int32_t FromA = 0;
    int32_t FromB = 0;
  };
  static bool Subdivide(const rtl::TStringList& A, const rtl::TStringList& B, int32_t StartA, int32_t StartB,
                        TStringEqualitySet Equality, std::vector<TSubdivision>& Pieces, TRemainder& Rest);
  static void FindResyncRun(const std::vector<TLineDifference>& D, int32_t& First, int32_t& Last);
  static void AppendRemainder(const rtl::TStringList& A, const rtl::TStringList& B, const TRemainder& Rest,
                              TStringEqualitySet Equality, std::vector<TLineDifference>& Output);
};

}  // namespace penmark
