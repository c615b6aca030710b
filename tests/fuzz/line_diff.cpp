// The line diff on editor texts: the input is a control byte (the equality set in its low two bits)
// and two texts separated by the first NUL. CompareCoalesce on string lists and on the tracker's
// snapshot views must give exactly the entries of the plain reference implementation.
#include <algorithm>

#include "Penmark/LineDiffReference.h"
#include "Penmark/OvEditorLineChangeNotifier.h"
#include "Penmark/OvLineDiff.h"
#include "rtl/StringList.h"
#include "support/FuzzSupport.h"

// The reference fills every table cell by cell, so its time grows with the number of windows: 4 KiB
// still holds two texts of more than 250 lines each (the give-up rule, several windows in a row).
constexpr size_t MaxInput = 4096;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  Size = std::min(Size, MaxInput);
  using namespace penmark;
  const TStringEqualitySet Equality = TStringEqualitySet::FromBits(Data[0] & 3);
  const std::string_view Rest = ovfuzz::Bytes(Data + 1, Size - 1);
  const size_t Cut = std::min(Rest.find('\0'), Rest.size());
  const std::string OldText(Rest.substr(0, Cut));
  const std::string NewText(Cut < Rest.size() ? Rest.substr(Cut + 1) : std::string_view());

  std::vector<TLineDifference> Expected;
  reference::CompareCoalesce(reference::SplitLines(OldText), reference::SplitLines(NewText), Equality, Expected);

  rtl::TStringList A, B;
  A.SetText(OldText);
  B.SetText(NewText);
  std::vector<TLineDifference> OnLists;
  TStringListComparer::CompareCoalesce(A, B, Equality, OnLists);
  OV_FUZZ_CHECK(OnLists == Expected);

  const auto SA = TTextSnapshot::FromText(OldText), SB = TTextSnapshot::FromText(NewText);
  std::vector<TLineDifference> OnViews;
  TStringListComparer::CompareCoalesce(SA->Lines, SB->Lines, Equality, OnViews);
  OV_FUZZ_CHECK(OnViews == Expected);
  return 0;
}
