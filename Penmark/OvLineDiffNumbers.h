#pragma once
// What makes two lines equal for the line diff, and line numbers built on it: each line gets a number,
// and two lines get the same number exactly when they count as equal under the equality set, so the
// diff compares numbers instead of strings.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "Penmark/OvLineDiff.h"

namespace penmark {

// The part of a line that is compared: without seIgnoreWhitespace the whole line, with it the line
// without the characters up to the blank (code 32) at either end.
std::string_view ComparedPart(std::string_view Line, TStringEqualitySet Equality);

// Whether two compared parts are the same: byte for byte, or with Fold for ASCII letters without
// regard to case.
bool SameComparedParts(std::string_view A, std::string_view B, bool Fold);

// LinesEqual with a quick answer for lines that are identical byte for byte, as most compared lines are.
inline bool SameLines(std::string_view A, std::string_view B, TStringEqualitySet Equality) {
  if (A == B) return true;
  return !Equality.IsEmpty() && LinesEqual(A, B, Equality);
}

// Numbers 0, 1, 2, ... for lines in the order they are first seen. The lines are views: their texts
// must outlive the numbering.
class TLineNumbering {
public:
  explicit TLineNumbering(TStringEqualitySet Equality);

  // Room for this many distinct lines without growing.
  void Reserve(size_t Lines);
  // The line's number; a line equal to none seen before gets the next one.
  int32_t Number(std::string_view Line);
  // The numbers of the lines, in order, as Number gives them one by one.
  void NumberAll(std::span<const std::string_view> Lines, int32_t* Out);
  // How many numbers were handed out: every number is below it.
  int32_t Count() const { return static_cast<int32_t>(FParts.size()); }
  // Forgets every number; keeps the memory.
  void Clear();

private:
  uint64_t Hash(std::string_view Part) const;
  void Grow();
  // Number for a compared part with its hash, with room for it in the table.
  int32_t Find(std::string_view Part, uint64_t H);

  TStringEqualitySet FEquality;
  bool FFold;
  // Open addressing: the upper half of a slot is the upper half of the line's hash, the lower half
  // its number plus one (0: free). Half full at most.
  rtl::TBulkVector<uint64_t> FSlots;
  uint64_t FMask = 0;
  // By number: the compared part of the first line that got it.
  rtl::TBulkVector<std::string_view> FParts;
};

}  // namespace penmark
