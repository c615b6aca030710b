#pragma once
// The matching of two long stretches of numbered lines that the windows of the line diff cannot bring
// back in step (a moved or pasted block longer than a window, a large change): which old line stays as
// which new line. Lines with no counterpart on the other side are changed in every diff and leave the
// search first. Over the others a shortest edit script is searched from both ends at once; when that
// needs too many edits (more than about two thousand), lines that occur once on each side anchor the match (their longest
// chain in order) and the search runs between anchors, where past its cost limit it takes the furthest
// point it reached. So the result is a longest common subsequence unless the edits are that many.
#include <cstdint>
#include <vector>

namespace penmark {

// An old line kept as a new line, as indexes into the numbers given.
struct TLinePair {
  int32_t A;
  int32_t B;
};

// Appends the kept lines of old numbers A[0 .. CountA - 1] and new numbers B[0 .. CountB - 1], in
// ascending order of both. Every number is below Limit.
void MatchNumberedLines(const int32_t* A, int32_t CountA, const int32_t* B, int32_t CountB, int32_t Limit,
                        std::vector<TLinePair>& Pairs);

}  // namespace penmark
