/*
 * A bar that resizes the control beside it while the user drags. Pressing the left button picks
 * the neighbour and records its size and the mouse position; moves compute a new size from those
 * starting values, and release ends the drag and runs OnMoved. FControl doubles as the drag flag:
 * null means no drag is going on.
 */
#include <algorithm>

#include "rtl/ClassBuilder.h"
#include "vcl/ExtCtrls.h"

namespace vcl {

OV_DEFINE_CLASS(TSplitter, "Vcl.ExtCtrls") {}

TSplitter::TSplitter(rtl::TComponent* AOwner) : TGraphicControl(AOwner) {
  SetBounds(0, 0, 3, 100);
  SetAlign(TAlign::alLeft);
  SetCursor(crHSplit);
}

// Returns the first visible match in the parent's order, or null if nothing touches exactly or the
// splitter is not aligned to a side.
TControl* TSplitter::FindControl() const {
  TWinControl* P = GetParent();
  if (!P) return nullptr;
  // The neighbour touches the splitter's leading edge and shares its alignment.
  for (int I = 0; I < P->ControlCount(); ++I) {
    TControl* C = P->Controls(I);
    if (C == this || !C->GetVisible() || C->GetAlign() != GetAlign()) continue;
    switch (GetAlign()) {
      case TAlign::alLeft:
        if (C->GetLeft() + C->GetWidth() == GetLeft()) return C;
        break;
      case TAlign::alRight:
        if (C->GetLeft() == GetLeft() + GetWidth()) return C;
        break;
      case TAlign::alTop:
        if (C->GetTop() + C->GetHeight() == GetTop()) return C;
        break;
      case TAlign::alBottom:
        if (C->GetTop() == GetTop() + GetHeight()) return C;
        break;
      default:
        break;
    }
  }
  return nullptr;
}

void TSplitter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  inherited::MouseDown(Button, Shift, X, Y);
  if (Button != TMouseButton::mbLeft) return;
  FControl = FindControl();
  // Screen coordinates are needed because the splitter itself shifts as its neighbour grows, which
  // would change X and Y under a still mouse.
  FDownPos = ClientToScreen(rtl::TPoint{X, Y});
  if (FControl) {
    const bool Horizontal = GetAlign() == TAlign::alLeft || GetAlign() == TAlign::alRight;
    FStartSize = Horizontal ? FControl->GetWidth() : FControl->GetHeight();
  }
}

void TSplitter::MouseMove(TShiftState Shift, int X, int Y) {
  inherited::MouseMove(Shift, X, Y);
  if (!FControl) return;
  // The button was released without MouseUp arriving here, so the drag ends without OnMoved.
  if (!Shift.Contains(TShiftStateItem::ssLeft)) {
    FControl = nullptr;
    return;
  }
  const rtl::TPoint P = ClientToScreen(rtl::TPoint{X, Y});
  int Size = FStartSize;
  switch (GetAlign()) {
    // The size follows the total distance from the press, so rounding or limits don't add up. From
    // width 100, a move 40 to the right gives 140 for alLeft and 60 for alRight.
    case TAlign::alLeft: Size += P.X - FDownPos.X; break;
    case TAlign::alRight: Size -= P.X - FDownPos.X; break;
    case TAlign::alTop: Size += P.Y - FDownPos.Y; break;
    case TAlign::alBottom: Size -= P.Y - FDownPos.Y; break;
    default: return;
  }
  Size = std::max(Size, FMinSize);
  TControl* C = FControl;
  if (GetAlign() == TAlign::alLeft || GetAlign() == TAlign::alRight)
    C->SetWidth(Size);
  else
    C->SetHeight(Size);
}

void TSplitter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  inherited::MouseUp(Button, Shift, X, Y);
  if (Button != TMouseButton::mbLeft || !FControl) return;
  // Cleared before OnMoved, so a handler already finds the drag finished.
  FControl = nullptr;
  if (OnMoved) OnMoved(this);
}

void TSplitter::Paint() {
  TCanvas* C = GetCanvas();
  C->GetBrush()->SetColor(GetColor());
  C->FillRect(GetClientRect());
}

}  // namespace vcl
