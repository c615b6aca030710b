// How a control keeps its size and place: size constraints and anchors to its parent's sides.
#include <algorithm>

#include "rtl/ClassBuilder.h"
#include "vcl/Controls.h"

namespace vcl {

OV_DEFINE_CLASS(TSizeConstraints, "Vcl.Controls") {}

void TSizeConstraints::Assign(rtl::TPersistent* Source) {
  if (auto* C = dynamic_cast<TSizeConstraints*>(Source)) {
    FMinWidth = C->FMinWidth;
    FMinHeight = C->FMinHeight;
    FMaxWidth = C->FMaxWidth;
    FMaxHeight = C->FMaxHeight;
    if (OnChange) OnChange();
    return;
  }
  inherited::Assign(Source);
}

// A negative value is stored as 0, which Constrain takes as no limit.
void TSizeConstraints::Set(int& Field, int Value) {
  Value = std::max(0, Value);
  if (Value == Field) return;
  Field = Value;
  if (OnChange) OnChange();
}

// The minimum is applied last and so wins a conflict: with a maximum of 50 and a minimum of 100
// the width becomes 100.
void TSizeConstraints::Constrain(int& Width, int& Height) const {
  if (FMaxWidth > 0) Width = std::min(Width, FMaxWidth);
  if (FMaxHeight > 0) Height = std::min(Height, FMaxHeight);
  Width = std::max(Width, FMinWidth);
  Height = std::max(Height, FMinHeight);
}

void TControl::SetAnchors(TAnchors Value) {
  if (Value == FAnchors) return;
  FAnchors = Value;
  UpdateAnchorRules();
}

// Records the bounds and the parent's client size that ApplyAnchors later measures from.
void TControl::UpdateAnchorRules() {
  FAnchorBounds = GetBoundsRect();
  if (FParent) {
    const rtl::TRect Client = FParent->GetClientRect();
    FAnchorParentSize = rtl::TPoint(Client.Width(), Client.Height());
  }
}

// Works from the recorded bounds, not the current ones, so rounding does not add up over many
// resizes. With Left 10, Width 50 and a parent grown by 60, left and right anchors give Width 110,
// right alone gives Left 70, and neither gives Left 40.
void TControl::ApplyAnchors() {
  if (!FParent || FAnchors == TAnchors{TAnchorKind::akLeft, TAnchorKind::akTop}) return;
  const rtl::TRect Client = FParent->GetClientRect();
  const int DX = Client.Width() - FAnchorParentSize.X, DY = Client.Height() - FAnchorParentSize.Y;
  // One axis: anchored at both ends it stretches, at the far end only it moves, at neither it keeps
  // its centre's share.
  auto Axis = [](bool Near, bool Far, int Start, int Size, int Delta, int& NewStart, int& NewSize) {
    NewStart = Start;
    NewSize = Size;
    if (Near && Far)
      NewSize = Size + Delta;
    else if (Far)
      NewStart = Start + Delta;
    else if (!Near)
      NewStart = Start + Delta / 2;
  };
  int L, W, T, H;
  Axis(FAnchors.Contains(TAnchorKind::akLeft), FAnchors.Contains(TAnchorKind::akRight), FAnchorBounds.Left,
       FAnchorBounds.Width(), DX, L, W);
  Axis(FAnchors.Contains(TAnchorKind::akTop), FAnchors.Contains(TAnchorKind::akBottom), FAnchorBounds.Top,
       FAnchorBounds.Height(), DY, T, H);
  // Tells SetBounds to leave the recorded bounds alone; it must be reset on an exception too.
  FAnchoring = true;
  try {
    SetBounds(L, T, W, H);
  } catch (...) {
    FAnchoring = false;
    throw;
  }
  FAnchoring = false;
}

}  // namespace vcl
