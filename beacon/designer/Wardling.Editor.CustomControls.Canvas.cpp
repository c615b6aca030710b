/*
 * Sorts mouse input on a drawing surface into clicks and presses. MouseDown only records the
 * button, point and time; MouseMove and MouseUp then decide from that shared state whether the
 * press goes out through ReportPress or ends as OnClick. While a press is pending, neither event
 * has been raised for it, so a handler sees one or the other. Painting is left to the callback,
 * and the tree node adds an id to what a node copies.
 */
#include "beacon/designer/Wardling.Editor.CustomControls.Canvas.h"

#include <cmath>

#include "rtl/ClassBuilder.h"
#include "rtl/Clock.h"

namespace wardling::editor {

OV_DEFINE_CLASS(TCanvasControl, "Wardling.Editor.CustomControls") {}
OV_DEFINE_CLASS(TInputState, "Wardling.Editor.CustomControls") {}
OV_DEFINE_CLASS(TSceneTreeNode, "Wardling.Editor.CustomControls") {
  B.Property("Id", &TSceneTreeNode::GetId, &TSceneTreeNode::SetId);
}

TCanvasControl::TCanvasControl(rtl::TComponent* AOwner) : vcl::TCustomControl(AOwner) {
  SetDoubleBuffered(true);
  SetColor(vcl::clWhite);
}

void TCanvasControl::Paint() {
  if (FOnPaintEvent) FOnPaintEvent(this, GetCanvas());
}

// Unsigned subtraction: the counter wraps at 2^32 and the difference stays the time held.
uint32_t TCanvasControl::Elapsed() const { return rtl::GetTickCount() - FBeginLeftTime; }

void TCanvasControl::ReportPress(vcl::TShiftState Shift) {
  // Cleared before the handler runs, so mouse input arriving during the handler cannot report the
  // same press twice.
  FPressPending = false;
  if (OnMouseDown) OnMouseDown(this, FDownButton, Shift, FInitialPoint.X, FInitialPoint.Y);
}

// Nothing is reported yet: the press may still turn out to be a click.
void TCanvasControl::MouseDown(vcl::TMouseButton Button, vcl::TShiftState, int X, int Y) {
  if (CanFocus()) SetFocus();
  FPressPending = true;
  FBeginLeftTime = rtl::GetTickCount();
  FInitialPoint = rtl::TPoint{X, Y};
  FDownButton = Button;
}

void TCanvasControl::MouseMove(vcl::TShiftState Shift, int X, int Y) {
  if (FPressPending) {
    const float DX = static_cast<float>(X - FInitialPoint.X);
    const float DY = static_cast<float>(Y - FInitialPoint.Y);
    // With a press at (100, 100), a move to (103, 103) is about 4.2 pixels away and stays pending;
    // (103, 104) is exactly 5 and reports the press, at its first point.
    if (Elapsed() >= ClickTimeMs || std::sqrt(DX * DX + DY * DY) >= DragDistance) ReportPress(Shift);
  }
  inherited::MouseMove(Shift, X, Y);
}

void TCanvasControl::MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
  if (FPressPending && Elapsed() < ClickTimeMs) {
    FPressPending = false;
    if (OnClick) OnClick(this, Button, Shift, FInitialPoint.X, FInitialPoint.Y);
    return;
  }
  // Held still for the click time: press and release after all.
  if (FPressPending) ReportPress(Shift);
  inherited::MouseUp(Button, Shift, X, Y);
}

void TSceneTreeNode::Assign(rtl::TPersistent* Source) {
  if (auto* Node = dynamic_cast<TSceneTreeNode*>(Source)) FId = Node->FId;
  inherited::Assign(Source);
}

}  // namespace wardling::editor
