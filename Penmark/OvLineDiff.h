#pragma once
// Line diff of two versions of a text: a longest-common-subsequence diff restricted to a window around
// the changed middle, which the line-change tracker turns into file-diff events while the user types.
// Changes too large for one window are cut into pieces at runs of equal lines. All line numbers are
// 0-based.
#include <cstdint>
#include <memory>
#include <span>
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

// Lines to compare as views of their texts, which must outlive the comparison.
using TLineViews = std::span<const std::string_view>;

// One entry of a diff without its text: the text is the old line's for equal and removed entries and
// the new line's for added ones.
struct TDiffStep {
  int32_t FOriginalLineNumber;
  int32_t FNewLineNumber;
  TDiffStatus FStatus;
};

// Lines as numbers, equal exactly for lines that count as equal, and where each number occurs.
struct TNumberedLines {
  rtl::TBulkVector<int32_t> Numbers;  // by line index
  // Line FirstAt[N] .. FirstAt[N + 1] - 1 of At have number N, in ascending order of their index.
  rtl::TBulkVector<int32_t> FirstAt;
  rtl::TBulkVector<int32_t> At;
  // By number: the line of a number that occurs once, -1 for one that does not occur, -2 for one that
  // occurs more often (most lines of a text occur once).
  rtl::TBulkVector<int32_t> OnlyAt;
  // Builds FirstAt, At and OnlyAt from the numbers of lines From .. To - 1; every number is below Limit.
  void IndexOccurrences(int32_t Limit, int32_t From, int32_t To);
};

// A piece of the old and new text: the index of its first line in the full texts and its length.
struct TSubdivision {
  int32_t AStart = 0;
  int32_t ACount = 0;
  int32_t BStart = 0;
  int32_t BCount = 0;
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

  // Init on lines given as views.
  void InitLines(TLineViews A, TLineViews B, bool& CompletelyDifferent, bool ForceInit);
  // Init on numbered lines: old lines StartA .. StartA + CountA - 1 of A against new lines StartB ..
  // StartB + CountB - 1 of B, which must have their occurrences indexed. Both are read until the next
  // Init; line numbers in the table and the steps count from the starts.
  void InitNumbers(const TNumberedLines& A, int32_t StartA, int32_t CountA, const TNumberedLines& B, int32_t StartB,
                   int32_t CountB, bool& CompletelyDifferent, bool ForceInit);
  // GetDiff without the texts: appends the steps, line numbers as in the lines given to Init.
  void Walk(std::vector<TDiffStep>& Steps) const;

  int32_t GetStart() const { return FStart; }
  int32_t GetLastElemA() const { return FLastElemA; }
  int32_t GetLastElemB() const { return FLastElemB; }
  // Lines before this index are the common prefix of both texts (the last line of either excluded).
  int32_t GetPrefix() const { return FPrefix; }

private:
  // The prefix, suffix and window of Init, with Same(X, Y) telling whether old line X equals new line
  // Y; false when the middle is too large for one table.
  template <class TSame>
  bool FindWindow(int32_t CountA, int32_t CountB, bool ForceInit, TSame&& Same);
  // Fills the table from the window's rows and columns as line numbers; the occurrences of the column
  // numbers are those of ColumnsIn, whose line First is the window's first column.
  void FillTable(const int32_t* KeysA, int32_t Rows, const int32_t* KeysB, int32_t Cols,
                 const TNumberedLines& ColumnsIn, int32_t First);
  // The words of old line X; X outside the window is a broken invariant.
  uint64_t* RowToWrite(int32_t X);
  // The length of the longest common subsequence of window rows 0..X and columns 0..Y (0 when either
  // is -1).
  int32_t Cell(int32_t X, int32_t Y) const;

  // Row X has bit Y clear where the common subsequence of rows 0..X and columns 0..Y is one longer
  // than that of rows 0..X and columns 0..Y - 1, so a cell is a count of clear bits. FRows rows of
  // FWords words are in use; the memory is kept from window to window.
  std::vector<uint64_t> FArray;
  int32_t FRows = 0;
  int32_t FCols = 0;
  int32_t FWords = 0;
  int32_t FStart = 0;
  int32_t FLastElemA = -1;
  int32_t FLastElemB = -1;
  int32_t FPrefix = 0;
  TStringEqualitySet FEquality;
  // The window's rows and columns as line numbers, equal numbers for lines that count as equal: the
  // caller's numbers, or those of the window's own lines given as text.
  const int32_t* FKeyA = nullptr;
  const int32_t* FKeyB = nullptr;
  TNumberedLines FOwnA;
  TNumberedLines FOwnB;
  mutable std::vector<TDiffStep> FWalk;  // scratch of Walk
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
  // The same on lines given as views.
  static void Compare(TLineViews A, TLineViews B, TStringEqualitySet Equality, std::vector<TLineDifference>& Output);
  static void CompareCoalesce(TLineViews A, TLineViews B, TStringEqualitySet Equality,
                              std::vector<TLineDifference>& Output);
};

}  // namespace penmark
