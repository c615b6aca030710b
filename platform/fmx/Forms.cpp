/*
 * A form that draws its child controls into a bitmap of its own and routes mouse input to them.
 * Changes just mark the form as needing paint; the drawing happens when Screenshot finds that
 * mark. Mouse calls share two pointers, the control under the mouse and the one that took the
 * press, and these are cleared when their control is destroyed or removed from the form.
 */
#include "fmx/Forms.h"

#include <algorithm>

#include "gfx/Image.h"

namespace fmx {

OV_DEFINE_CLASS(TForm, "FMX.Forms") {
  B.Property("Caption", &TForm::GetCaption, &TForm::SetCaption).Stored(&TForm::IsCaptionStored);
  B.Property("ClientHeight", &TForm::GetClientHeight, &TForm::SetClientHeight).NoDefault();
  B.Property("ClientWidth", &TForm::GetClientWidth, &TForm::SetClientWidth).NoDefault();
  B.Property("Fill", &TForm::GetFill, &TForm::SetFill).Default(TAlphaColors::White);
}

TForm::TForm(rtl::TComponent* AOwner) : TFmxObject(AOwner), FBitmap(std::make_unique<TBitmap>(640, 480)) {}

// The loop ends only because Free takes the child off the list.
TForm::~TForm() {
  // Children go first, while the form can still answer their questions.
  FCaptured = FHovered = nullptr;
  while (ChildrenCount() > 0) Children(ChildrenCount() - 1)->Free();
}

bool TForm::GetInterface(const rtl::TGUID& IID, void** Obj) {
  if (IID == IScene::IID) {
    *Obj = static_cast<IScene*>(this);
    return true;
  }
  return TFmxObject::GetInterface(IID, Obj);
}

TCanvas* TForm::GetCanvas() { return FBitmap->Canvas(); }

// The rectangle is not used: a change anywhere repaints the whole form.
void TForm::AddUpdateRect(const TRectF&) {
  FNeedsPaint = true;
  ++FUpdateRectCount;
}

// The client area is the form's bitmap: a size it cannot have is refused before anything changes.
void TForm::SetClientWidth(int V) {
  // A negative size counts as 0, so -5 on a form of width 0 changes nothing.
  V = std::max(0, V);
  if (FClientWidth == V) return;
  gfx::CheckImageSize(V, FClientHeight);
  FClientWidth = V;
  Resized();
}

void TForm::SetClientHeight(int V) {
  V = std::max(0, V);
  if (FClientHeight == V) return;
  gfx::CheckImageSize(FClientWidth, V);
  FClientHeight = V;
  Resized();
}

void TForm::SetFill(TAlphaColor V) {
  if (FFill == V) return;
  FFill = V;
  FNeedsPaint = true;
}

void TForm::Resized() {
  FBitmap->SetSize(FClientWidth, FClientHeight);
  FNeedsPaint = true;
}

// Children are painted from index 0 up, so later ones lie on top; ObjectAtPoint searches from the
// end to match.
void TForm::PaintNow() {
  TCanvas* C = FBitmap->Canvas();
  C->BeginScene();
  C->Clear(FFill);
  for (int I = 0; I < ChildrenCount(); ++I)
    if (auto* Ctl = dynamic_cast<TControl*>(Children(I))) Ctl->PaintInternal(C);
  C->EndScene();
  // Cleared last, so a paint that throws stays pending.
  FNeedsPaint = false;
}

// The bitmap stays the form's, and later paints change it.
TBitmap& TForm::Screenshot() {
  if (FNeedsPaint) PaintNow();
  return *FBitmap;
}

TControl* TForm::ObjectAtPoint(const TPointF& P) {
  for (int I = ChildrenCount() - 1; I >= 0; --I)
    if (auto* C = dynamic_cast<TControl*>(Children(I)))
      if (TControl* Hit = C->ObjectAtPoint(P)) return Hit;
  return nullptr;
}

void TForm::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) {
  // Brings the hover state up to date first, so a control is entered before it is pressed.
  MouseMove(Shift, X, Y);
  // A second button pressed during a drag goes to the control that has the capture.
  TControl* Target = FCaptured ? FCaptured : ObjectAtPoint({X, Y});
  if (!Target) return;
  FCaptured = Target;
  FreeNotification(Target);
  const TPointF L = Target->AbsoluteToLocal({X, Y});
  Target->MouseDown(Button, Shift, L.X, L.Y);
}

void TForm::MouseMove(TShiftState Shift, float X, float Y) {
  TControl* Over = ObjectAtPoint({X, Y});
  if (Over != FHovered) {
    if (FHovered) FHovered->DoMouseLeave();
    FHovered = Over;
    if (Over) {
      FreeNotification(Over);
      Over->DoMouseEnter();
    }
  }
  // The captured control gets the moves even when the mouse is outside it, while hovering still
  // follows the mouse.
  if (TControl* Target = FCaptured ? FCaptured : Over) {
    const TPointF L = Target->AbsoluteToLocal({X, Y});
    Target->MouseMove(Shift, L.X, L.Y);
  }
}

void TForm::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) {
  // Saved because the capture is dropped before the handlers run.
  const bool WasPressed = FCaptured != nullptr;
  TControl* Target = FCaptured ? FCaptured : ObjectAtPoint({X, Y});
  FCaptured = nullptr;
  if (!Target) return;
  const TPointF L = Target->AbsoluteToLocal({X, Y});
  Target->MouseUp(Button, Shift, L.X, L.Y);
  // A click is a left press and release on the same control, released over it; a right release pops up
  // the context menu.
  if (WasPressed && Button == TMouseButton::mbLeft && Target->PointInObject(X, Y)) Target->Click();
  if (Button == TMouseButton::mbRight) Target->ShowContextMenu({X, Y});
}

void TForm::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  TFmxObject::Notification(AComponent, Operation);
  if (Operation == rtl::TOperation::opRemove) {
    if (AComponent == FCaptured) FCaptured = nullptr;
    if (AComponent == FHovered) FHovered = nullptr;
  }
}

// Covers a direct child that leaves the form but stays alive.
void TForm::DoRemoveObject(TFmxObject* AObject) {
  if (AObject == FCaptured) FCaptured = nullptr;
  if (AObject == FHovered) FHovered = nullptr;
  TFmxObject::DoRemoveObject(AObject);
  FNeedsPaint = true;
}

}  // namespace fmx
