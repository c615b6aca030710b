#include "vcl/Buttons.h"

#include "ComponentRef.h"
#include "rtl/ClassBuilder.h"
#include "vcl/ActnList.h"
#include "vcl/ImgList.h"
#include "vcl/StdCtrls.h"
#include "vcl/TextFormat.h"

namespace vcl {

OV_DEFINE_CLASS(TSpeedButton, "Vcl.Buttons") {}

TSpeedButton::TSpeedButton(rtl::TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 23, 22); }

TSpeedButton::~TSpeedButton() { SetImages(nullptr); }

void TSpeedButton::SetImages(TCustomImageList* Value) {
  if (!ReplaceReference(this, FImages, Value)) return;
  Invalidate();
}

void TSpeedButton::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == rtl::TOperation::opRemove && AComponent == FImages) FImages = nullptr;
}

void TSpeedButton::SetImageIndex(int Value) {
  FImageIndex = Value;
  Invalidate();
}

void TSpeedButton::SetFlat(bool Value) {
  FFlat = Value;
  Invalidate();
}

void TSpeedButton::SetDown(bool Value) {
  if (FGroupIndex == 0) Value = false;
  if (Value == FDown) return;
  FDown = Value;
  if (FDown && GetParent())
    for (int I = 0; I < GetParent()->ControlCount(); ++I)
      if (auto* B = dynamic_cast<TSpeedButton*>(GetParent()->Controls(I)); B && B != this && B->FGroupIndex == FGroupIndex) {
        B->FDown = false;
        B->Invalidate();
      }
  Invalidate();
}

void TSpeedButton::Click() {
  if (FGroupIndex != 0) {
    if (!FDown)
      SetDown(true);
    else if (FAllowAllUp)
      SetDown(false);
  }
  inherited::Click();
}

void TSpeedButton::ActionChange(TBasicAction* Sender) {
  inherited::ActionChange(Sender);
  if (auto* A = dynamic_cast<TCustomAction*>(Sender)) SetImageIndex(A->GetImageIndex());
}

void TSpeedButton::Paint() {
  TCanvas* C = GetCanvas();
  const rtl::TRect R = GetClientRect();
  if (!FFlat || FDown) {
    C->GetBrush()->SetColor(FDown ? clBtnHighlight : clBtnFace);
    C->FillRect(R);
    C->GetBrush()->SetColor(clBtnShadow);
    C->FrameRect(R);
  }
  int TextLeft = R.Left;
  if (FImages && FImageIndex >= 0) {
    const bool Alone = GetCaption().empty();
    const int X = Alone ? (R.Width() - FImages->GetWidth()) / 2 : R.Left + 3;
    DrawListImage(C, FImages, FImageIndex, X, (R.Height() - FImages->GetHeight()) / 2, IsEnabledChain());
    TextLeft = X + FImages->GetWidth() + 2;
  }
  if (!GetCaption().empty()) {
    C->GetBrush()->SetStyle(TBrushStyle::bsClear);
    C->SetFont(GetFont());
    if (!IsEnabledChain()) C->GetFont()->SetColor(clGrayText);
    rtl::TRect T(TextLeft, R.Top, R.Right, R.Bottom);
    DrawText(C, GetCaption(), T, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_END_ELLIPSIS);
  }
}

}  // namespace vcl
