// The buttoned edit: an edit box with image buttons at its ends.
#include <algorithm>

#include "ComponentRef.h"
#include "rtl/ClassBuilder.h"
#include "vcl/ExtCtrls.h"
#include "vcl/ImgList.h"

namespace vcl {

OV_DEFINE_CLASS(TEditButton, "Vcl.ExtCtrls") {}
OV_DEFINE_CLASS(TButtonedEdit, "Vcl.ExtCtrls") {}

namespace {
constexpr int ButtonPadding = 2;  // between the frame and the image, on each side of it
}

// Repainting the whole edit is needed because a button that appears or vanishes also moves the
// text area.
void TEditButton::SetVisible(bool Value) {
  FVisible = Value;
  FEditControl->Invalidate();
}

void TEditButton::SetEnabled(bool Value) {
  FEnabled = Value;
  FEditControl->Invalidate();
}

void TEditButton::SetImageIndex(int Value) {
  FImageIndex = Value;
  FEditControl->Invalidate();
}

// An empty rectangle means the button takes no space, either hidden or without an image list. With
// images 16 wide W is 20, so in a client area of 100 by 22 the left button spans 1 to 21 and the
// right one 79 to 99, both from 1 to 21 vertically.
rtl::TRect TEditButton::BoundsRect() const {
  TCustomImageList* Images = FEditControl->GetImages();
  if (!FVisible || !Images) return rtl::TRect();
  const rtl::TRect R = FEditControl->GetClientRect();
  const int W = Images->GetWidth() + 2 * ButtonPadding;
  return FLeft ? rtl::TRect(R.Left + 1, R.Top + 1, R.Left + 1 + W, R.Bottom - 1)
               : rtl::TRect(R.Right - 1 - W, R.Top + 1, R.Right - 1, R.Bottom - 1);
}

TButtonedEdit::TButtonedEdit(rtl::TComponent* AOwner)
    : TCustomEdit(AOwner), FLeftButton(rtl::Create<TEditButton>(this, true)),
      FRightButton(rtl::Create<TEditButton>(this, false)) {}

TButtonedEdit::~TButtonedEdit() {
  SetImages(nullptr);
  FLeftButton->Free();
  FRightButton->Free();
}

void TButtonedEdit::SetImages(TCustomImageList* Value) {
  if (ReplaceReference(this, FImages, Value)) Invalidate();
}

void TButtonedEdit::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == rtl::TOperation::opRemove && AComponent == FImages) FImages = nullptr;
}

// Leaves one pixel between button and text: a left button ending at 21 moves the text to 22, a
// right one starting at 79 ends it at 78.
rtl::TRect TButtonedEdit::TextArea() const {
  rtl::TRect T = inherited::TextArea();
  if (const rtl::TRect L = FLeftButton->BoundsRect(); !L.IsEmpty()) T.Left = L.Right + 1;
  if (const rtl::TRect R = FRightButton->BoundsRect(); !R.IsEmpty()) T.Right = R.Left - 1;
  return T;
}

// Disabled buttons are not found, so they can be neither pressed nor clicked.
TEditButton* TButtonedEdit::ButtonAt(int X, int Y) const {
  for (TEditButton* B : {FLeftButton, FRightButton})
    if (B->GetEnabled() && B->BoundsRect().Contains(rtl::TPoint(X, Y))) return B;
  return nullptr;
}

void TButtonedEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  inherited::MouseDown(Button, Shift, X, Y);
  // Pressing another mouse button drops a press that was pending.
  FPressed = Button == TMouseButton::mbLeft ? ButtonAt(X, Y) : nullptr;
}

void TButtonedEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  inherited::MouseUp(Button, Shift, X, Y);
  // Cleared before any handler runs, so one press gives at most one click.
  TEditButton* Pressed = std::exchange(FPressed, nullptr);
  // A click is a press and a release on the same button.
  if (Button != TMouseButton::mbLeft || !Pressed || ButtonAt(X, Y) != Pressed) return;
  if (Pressed == FLeftButton && OnLeftButtonClick) OnLeftButtonClick(this);
  if (Pressed == FRightButton && OnRightButtonClick) OnRightButtonClick(this);
}

void TButtonedEdit::Paint() {
  inherited::Paint();
  TCanvas* C = GetCanvas();
  for (TEditButton* B : {FLeftButton, FRightButton}) {
    const rtl::TRect R = B->BoundsRect();
    // Also covers the missing image list, which makes the rectangle empty, so FImages can be used
    // below.
    if (R.IsEmpty() || B->GetImageIndex() < 0) continue;
    // Centres the image vertically: 16 high in a button of 20 starts 2 below its top. It is drawn
    // as disabled when the button or the edit's chain is disabled.
    FImages->Draw(C, R.Left + ButtonPadding, R.Top + (R.Height() - FImages->GetHeight()) / 2, B->GetImageIndex(),
                  B->GetEnabled() && IsEnabledChain());
  }
}

}  // namespace vcl
