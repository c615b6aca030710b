#pragma once
// A plain implementation of the line diff, kept only to check the production one against: lines are
// compared through a canonical form of each (outer blanks cut, letters upper-cased as the equality set
// says), the table is a full table of integers filled cell by cell, the backtrack recurses, and every
// window and piece is a copy of its lines. It is slow and meant to be obviously right, not fast.
//
// Where the windows find no run of equal lines to cut at, the production diff compares the rest of
// both texts as a whole. The reference does not repeat that search: it tells where the rest starts,
// and the check below holds the production's entries for it to being a complete script with as few
// changes as a longest common subsequence leaves (computed here cell by cell).
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "Penmark/OvLineDiff.h"

namespace penmark {

// Shown by GoogleTest when an expectation on entries fails: status mark, text, old and new line.
void PrintTo(const TLineDifference& D, std::ostream* Os);

}  // namespace penmark

namespace penmark::reference {

using TLines = std::vector<std::string>;
using TEntries = std::vector<TLineDifference>;

// How a comparison went, so tests can tell that their inputs reach every way.
enum class TPath { OneWindow, Pieces, Rest };

// Where the rest compared as a whole starts (the first difference after the last piece), and how many
// entries come before its own.
struct TRestStart {
  int FromA = 0;
  int FromB = 0;
  size_t EntriesBefore = 0;
};

// The entries of the windows and pieces; for TPath::Rest those before the rest only.
TPath Compare(const TLines& A, const TLines& B, TStringEqualitySet Equality, TEntries& Output,
              TRestStart* Rest = nullptr);
// The coalescing pass over the entries of a comparison.
void Coalesce(const TEntries& Compared, TStringEqualitySet Equality, TEntries& Output);

// Whether two lines count as equal, by their canonical forms.
bool SameLine(const std::string& A, const std::string& B, TStringEqualitySet Equality);
// The length of a longest common subsequence of A[FromA ..] and B[FromB ..].
int LongestCommonSubsequence(const TLines& A, int FromA, const TLines& B, int FromB, TStringEqualitySet Equality);

struct TScriptStats {
  int Equal = 0, Removed = 0, Added = 0;
  int Prefix = 0;  // aligned lines before the first entry
  int Suffix = 0;  // aligned lines after the last one
};

// Empty when the entries (no modified ones), together with unreported aligned equal lines around and
// between them, turn A into B: each old line is removed or kept once, each new line added or kept once,
// in order; otherwise what is wrong. Strict: unreported lines only before the first and after the last
// entry, and no entry twice. Otherwise an equal entry may repeat (pieces overlap at their cut) and
// equal lines between pieces may go unreported.
std::string CheckCompleteScript(const TLines& A, const TLines& B, const TEntries& D, TStringEqualitySet Equality,
                                bool Strict, TScriptStats* Stats = nullptr);

// Empty when Compared and Coalesced are what the line diff must give for A and B, otherwise the first
// fault found: the reference's entries exactly, and for a rest a complete script of it. With
// ShortestRest, a rest whose shortest script has at most that many edits among lines that occur on both
// sides must also have no more changes than a shortest one; that is checked only where the rest's table
// has at most MaxCells cells. Path tells how the reference went.
std::string CheckAgainstReference(const TLines& A, const TLines& B, TStringEqualitySet Equality,
                                  const TEntries& Compared, const TEntries& Coalesced, int ShortestRest,
                                  TPath* Path = nullptr, long MaxCells = 1L << 40);

// The lines of a text as the string list splits it: at CR, LF and CRLF, a break at the very end adds
// no empty line.
TLines SplitLines(const std::string& Text);

}  // namespace penmark::reference
