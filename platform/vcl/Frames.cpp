/*
 * Scrolling here moves the child controls themselves: a bar's position runs from 0 to the excess
 * of its range over the client area, and a change of position shifts the children the opposite
 * way. TControlScrollBar clamps the position and hands the difference to ScrollControlsBy, which
 * moves the children while alignment is suspended. TScrollingWinControl owns one bar per axis and
 * turns wheel movement, or a request to show a child, into calls of SetPosition. ScrollBy goes
 * straight to the children and leaves both bar positions as they were.
 */
#include "vcl/Frames.h"

#include <algorithm>

#include "rtl/ClassBuilder.h"

namespace vcl {

OV_DEFINE_CLASS(TControlScrollBar, "Vcl.Forms") {}
OV_DEFINE_CLASS(TScrollingWinControl, "Vcl.Forms") {}
OV_DEFINE_CLASS(TScrollBox, "Vcl.Forms") {}
OV_DEFINE_CLASS(TCustomFrame, "Vcl.Forms") {}
OV_DEFINE_CLASS(TFrame, "Vcl.Forms") {}

// ---------------------------------------------------------------------------------------------------
// TControlScrollBar

int TControlScrollBar::MaxPosition() const {
  const int Extent = FKind == TScrollBarKind::sbHorizontal ? FControl->GetClientWidth() : FControl->GetClientHeight();
  return std::max(0, FRange - Extent);
}

bool TControlScrollBar::IsScrollBarVisible() const { return FVisible && MaxPosition() > 0; }

void TControlScrollBar::SetRange(int Value) {
  FRange = std::max(0, Value);
  // Setting the old position again clamps it to the new range: with a client height of 200,
  // cutting the range from 500 to 300 pulls a position of 250 back to 100 and moves the children
  // along.
  SetPosition(FPosition);
  FControl->Invalidate();
}

void TControlScrollBar::SetPosition(int Value) {
  Value = std::clamp(Value, 0, MaxPosition());
  if (Value == FPosition) return;
  // Old minus new, so going from 0 to 30 gives -30 and the children move up or left.
  const int Delta = FPosition - Value;
  FPosition = Value;
  if (FKind == TScrollBarKind::sbHorizontal)
    ScrollControlsBy(FControl, Delta, 0);
  else
    ScrollControlsBy(FControl, 0, Delta);
}

void TControlScrollBar::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  // A hidden bar scrolls back to the start.
  if (!Value) SetPosition(0);
  // SetPosition returns early when the bar is already at 0, so the repaint has to be requested
  // here as well.
  FControl->Invalidate();
}

// ---------------------------------------------------------------------------------------------------
// TScrollingWinControl

TScrollingWinControl::TScrollingWinControl(rtl::TComponent* AOwner)
    : TCustomControl(AOwner),
      FHorzScrollBar(rtl::Create<TControlScrollBar>(this, TScrollBarKind::sbHorizontal)),
      FVertScrollBar(rtl::Create<TControlScrollBar>(this, TScrollBarKind::sbVertical)) {
  FControlStyle.Include(TControlStyleItem::csAcceptsControls);
}

TScrollingWinControl::~TScrollingWinControl() {
  FHorzScrollBar->Free();
  FVertScrollBar->Free();
}

void ScrollControlsBy(TWinControl* Control, int DeltaX, int DeltaY) {
  if (DeltaX == 0 && DeltaY == 0) return;
  Control->DisableAlign();
  try {
    for (int I = 0; I < Control->ControlCount(); ++I) {
      TControl* C = Control->Controls(I);
      C->SetBounds(C->GetLeft() + DeltaX, C->GetTop() + DeltaY, C->GetWidth(), C->GetHeight());
    }
  } catch (...) {
    // DisableAlign must be paired with EnableAlign even when moving a child throws, or the control
    // would stay unaligned.
    Control->EnableAlign();
    throw;
  }
  // Aligned children keep their place: only the freely placed ones scroll.
  Control->EnableAlign();
  Control->Invalidate();
}

void TScrollingWinControl::ScrollBy(int DeltaX, int DeltaY) { ScrollControlsBy(this, DeltaX, DeltaY); }

void TScrollingWinControl::ScrollInView(TControl* AControl) {
  if (!AControl || AControl->GetParent() != this) return;
  const int L = AControl->GetLeft(), R = L + AControl->GetWidth();
  if (R > GetClientWidth()) FHorzScrollBar->SetPosition(FHorzScrollBar->GetPosition() + R - GetClientWidth());
  // The left edge is read afresh because the step above may have moved the child. A child wider
  // than the client area therefore ends up showing its left edge rather than its right; the
  // vertical steps do the same for the top.
  if (AControl->GetLeft() < 0) FHorzScrollBar->SetPosition(FHorzScrollBar->GetPosition() + AControl->GetLeft());
  const int T = AControl->GetTop(), B = T + AControl->GetHeight();
  if (B > GetClientHeight()) FVertScrollBar->SetPosition(FVertScrollBar->GetPosition() + B - GetClientHeight());
  if (AControl->GetTop() < 0) FVertScrollBar->SetPosition(FVertScrollBar->GetPosition() + AControl->GetTop());
}

bool TScrollingWinControl::DoMouseWheel(TShiftState Shift, int WheelDelta, rtl::TPoint MousePos) {
  if (inherited::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  TControlScrollBar* Bar = FVertScrollBar->IsScrollBarVisible() ? FVertScrollBar : FHorzScrollBar;
  if (!Bar->IsScrollBarVisible()) return false;
  // A wheel notch counts 120, so one notch forward with an increment of 8 lowers the position by
  // 24, towards the start.
  Bar->SetPosition(Bar->GetPosition() - WheelDelta / 120 * Bar->GetIncrement() * 3);
  return true;
}

TScrollBox::TScrollBox(rtl::TComponent* AOwner) : TScrollingWinControl(AOwner) { SetBounds(0, 0, 185, 41); }

TCustomFrame::TCustomFrame(rtl::TComponent* AOwner) : TScrollingWinControl(AOwner) { SetBounds(0, 0, 320, 240); }

}  // namespace vcl
