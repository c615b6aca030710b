#pragma once
// A plain implementation of the line diff, kept only to check the production one against: every line
// comparison goes through LinesEqual, the table is a full table of integers filled cell by cell, the
// backtrack recurses, and every window and piece is a copy of its lines. It is slow and meant to be
// obviously right, not fast.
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

// How a comparison went, so tests can tell that their inputs reach every way.
enum class TPath { OneWindow, Pieces, PiecesAndRest, GaveUp };

TPath Compare(const TLines& A, const TLines& B, TStringEqualitySet Equality, std::vector<TLineDifference>& Output);
TPath CompareCoalesce(const TLines& A, const TLines& B, TStringEqualitySet Equality,
                      std::vector<TLineDifference>& Output);

// The lines of a text as the string list splits it: at CR, LF and CRLF, a break at the very end adds
// no empty line.
TLines SplitLines(const std::string& Text);

}  // namespace penmark::reference
