// The line diff on editor texts: the input is a control byte (the equality set in its low two bits)
// and two texts separated by the first NUL. CompareCoalesce on string lists and on the tracker's
// snapshot views must give the entries the plain reference implementation holds them to: its own where
// the windows keep step, a complete script for a rest compared as a whole, and for a rest of moderate
// size no more changes than a shortest script.
#include <algorithm>

#include "Penmark/LineDiffReference.h"
#include "Penmark/OvEditorLineChangeNotifier.h"
#include "Penmark/OvLineDiff.h"
#include "rtl/StringList.h"
#include "support/FuzzSupport.h"

// The reference compares lines by keys and fills a window's table in a fraction of a millisecond, so
// long inputs (many windows in a row, rests of thousands of lines) stay cheap; only the shortest script
// of a rest is computed cell by cell over the whole rest, and is left out where that table would pass
// this many cells.
constexpr long MaxShortestCells = 1'000'000;
// Edits among shared lines below which the production's rest is a shortest script.
constexpr int ShortestRest = 2000;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  using namespace penmark;
  const TStringEqualitySet Equality = TStringEqualitySet::FromBits(Data[0] & 3);
  const std::string_view Rest = ovfuzz::Bytes(Data + 1, Size - 1);
  const size_t Cut = std::min(Rest.find('\0'), Rest.size());
  const std::string OldText(Rest.substr(0, Cut));
  const std::string NewText(Cut < Rest.size() ? Rest.substr(Cut + 1) : std::string_view());

  rtl::TStringList A, B;
  A.SetText(OldText);
  B.SetText(NewText);
  std::vector<TLineDifference> Compared, OnLists;
  TStringListComparer::Compare(A, B, Equality, Compared);
  TStringListComparer::CompareCoalesce(A, B, Equality, OnLists);
  OV_FUZZ_CHECK(reference::CheckAgainstReference(reference::SplitLines(OldText), reference::SplitLines(NewText),
                                                 Equality, Compared, OnLists, ShortestRest, nullptr,
                                                 MaxShortestCells)
                    .empty());

  const auto SA = TTextSnapshot::FromText(OldText), SB = TTextSnapshot::FromText(NewText);
  std::vector<TLineDifference> OnViews;
  TStringListComparer::CompareCoalesce(SA->Lines, SB->Lines, Equality, OnViews);
  OV_FUZZ_CHECK(OnViews == OnLists);
  return 0;
}
