/*
 * Implements two buttons that draw themselves. TSpeedButton places an image and a caption with
 * Layout, which serves both Paint and the position queries, so what is reported matches what is
 * drawn. Its group index makes sibling buttons under one parent exclusive: Click goes through
 * SetDown, which raises the others. TBitBtn takes its caption, modal result and glyph from a
 * constant table looked up by kind; SetKind copies the settings once, while Paint looks the glyph
 * up each time.
 */
#include "vcl/Buttons.h"

#include <algorithm>

#include "ComponentRef.h"
#include "rtl/ClassBuilder.h"
#include "vcl/ActnList.h"
#include "vcl/Forms.h"
#include "vcl/ImgList.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"
#include "vcl/TextFormat.h"

namespace vcl {

OV_DEFINE_CLASS(TSpeedButton, "Vcl.Buttons") {}
OV_DEFINE_CLASS(TBitBtn, "Vcl.Buttons") {}

TSpeedButton::TSpeedButton(rtl::TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 23, 22); }

TSpeedButton::~TSpeedButton() { SetImages(nullptr); }

void TSpeedButton::SetImages(TCustomImageList* Value) {
  if (!ReplaceReference(this, FImages, Value)) return;
  Invalidate();
}

// Drops the pointer when the image list is removed, since Layout and Paint use FImages whenever it
// is not null.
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

// Group 0 means the button cannot stay down, so the value is forced to false. Going down raises
// siblings with the same group index by writing their FDown directly; neither their Click nor
// their SetDown runs. Going up leaves the siblings alone.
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

// A grouped button that is already down rises only if FAllowAllUp is set. The state changes before
// the inherited click, so code run by that click sees the new FDown.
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

void TSpeedButton::SetLayout(TButtonLayout Value) {
  FLayout = Value;
  Invalidate();
}

void TSpeedButton::SetMargin(int Value) {
  // Every negative margin becomes -1, which Layout reads as "centre the image and caption
  // together".
  FMargin = std::max(-1, Value);
  Invalidate();
}

void TSpeedButton::SetSpacing(int Value) {
  FSpacing = Value;
  Invalidate();
}

// Computes positions along one axis, horizontal or vertical, then turns them into a point and a
// rectangle. With width 100, image 16, text 40 and spacing 4, the whole is 60 and Start is 20.
// Glyph left puts the image at 20 and the text at 40; glyph right puts the image at 100 - 20 - 16
// = 64 and the text at 64 - 4 - 40 = 20.
void TSpeedButton::Layout(rtl::TPoint& Image, rtl::TRect& Caption) {
  const rtl::TRect R = GetClientRect();
  const bool HasImage = FImages && FImageIndex >= 0;
  const int IW = HasImage ? FImages->GetWidth() : 0, IH = HasImage ? FImages->GetHeight() : 0;
  TCanvas* C = GetCanvas();
  C->SetFont(GetFont());
  const rtl::TSize Text = GetCaption().empty() ? rtl::TSize{0, 0} : C->TextExtent(StripHotkey(GetCaption()));
  // Spacing counts only between an image and a text; with one of them missing the other is centred
  // alone.
  const int Gap = HasImage && Text.cx > 0 ? FSpacing : 0;
  const bool Across = FLayout == TButtonLayout::blGlyphLeft || FLayout == TButtonLayout::blGlyphRight;
  // Along the layout's axis: the margin from the image's edge, or the whole centred.
  const int Extent = Across ? R.Width() : R.Height();
  const int Whole = (Across ? IW + Text.cx : IH + Text.cy) + Gap;
  const int Start = FMargin >= 0 ? FMargin : (Extent - Whole) / 2;
  int ImageAt, TextAt;
  const int ImageSize = Across ? IW : IH, TextSize = Across ? Text.cx : Text.cy;
  if (FLayout == TButtonLayout::blGlyphLeft || FLayout == TButtonLayout::blGlyphTop) {
    ImageAt = Start;
    TextAt = Start + ImageSize + Gap;
  } else {
    ImageAt = Extent - Start - ImageSize;
    TextAt = ImageAt - Gap - TextSize;
  }
  if (Across) {
    Image = rtl::TPoint(ImageAt, (R.Height() - IH) / 2);
    // With the glyph on the left the caption may run to the right edge; on the right it ends at
    // its measured width, short of the image.
    Caption = rtl::TRect(TextAt, R.Top, std::max(TextAt, FLayout == TButtonLayout::blGlyphLeft ? R.Right : TextAt + TextSize), R.Bottom);
  } else {
    Image = rtl::TPoint((R.Width() - IW) / 2, ImageAt);
    Caption = rtl::TRect(R.Left, TextAt, R.Right, TextAt + TextSize);
  }
}

rtl::TPoint TSpeedButton::ImagePosition() {
  rtl::TPoint P;
  rtl::TRect T;
  Layout(P, T);
  return P;
}

rtl::TRect TSpeedButton::CaptionRect() {
  rtl::TPoint P;
  rtl::TRect T;
  Layout(P, T);
  return T;
}

void TSpeedButton::Paint() {
  TCanvas* C = GetCanvas();
  const rtl::TRect R = GetClientRect();
  // A flat button that is up gets no face or frame, only its image and caption.
  if (!FFlat || FDown) {
    C->GetBrush()->SetColor(FDown ? clBtnHighlight : clBtnFace);
    C->FillRect(R);
    C->GetBrush()->SetColor(clBtnShadow);
    C->FrameRect(R);
  }
  rtl::TPoint Image;
  rtl::TRect Text;
  Layout(Image, Text);
  if (FImages && FImageIndex >= 0) DrawListImage(C, FImages, FImageIndex, Image.X, Image.Y, IsEnabledChain());
  if (!GetCaption().empty()) {
    C->GetBrush()->SetStyle(TBrushStyle::bsClear);
    C->SetFont(GetFont());
    if (!IsEnabledChain()) C->GetFont()->SetColor(clGrayText);
    const bool Across = FLayout == TButtonLayout::blGlyphLeft || FLayout == TButtonLayout::blGlyphRight;
    DrawText(C, GetCaption(), Text, DT_SINGLELINE | DT_VCENTER | (Across ? DT_LEFT : DT_CENTER) | DT_END_ELLIPSIS);
  }
}

// ---------------------------------------------------------------------------------------------------
// TBitBtn

namespace {

enum class TGlyph { None, Tick, Cross };

struct TKindInfo {
  TBitBtnKind Kind;
  const char* Caption;
  int ModalResult;
  bool Default, Cancel;
  TGlyph Glyph;
  TColor GlyphColor;
};

constexpr TKindInfo Kinds[] = {
    {TBitBtnKind::bkOK, "OK", mrOk, true, false, TGlyph::Tick, clGreen},
    {TBitBtnKind::bkCancel, "Cancel", mrCancel, false, true, TGlyph::Cross, clRed},
    {TBitBtnKind::bkHelp, "&Help", mrNone, false, false, TGlyph::None, clNone},
    {TBitBtnKind::bkYes, "&Yes", mrYes, true, false, TGlyph::Tick, clGreen},
    {TBitBtnKind::bkNo, "&No", mrNo, false, true, TGlyph::Cross, clRed},
    {TBitBtnKind::bkClose, "&Close", mrNone, false, false, TGlyph::None, clNone},
    {TBitBtnKind::bkAbort, "Abort", mrAbort, false, true, TGlyph::Cross, clRed},
    {TBitBtnKind::bkRetry, "&Retry", mrRetry, false, false, TGlyph::None, clNone},
    {TBitBtnKind::bkIgnore, "&Ignore", mrIgnore, false, false, TGlyph::None, clNone},
    {TBitBtnKind::bkAll, "&All", 12, true, false, TGlyph::Tick, clGreen},
};

// Returns null for a kind that has no row in the table; SetKind and Paint both rely on that.
const TKindInfo* InfoOf(TBitBtnKind Kind) {
  for (const TKindInfo& K : Kinds)
    if (K.Kind == Kind) return &K;
  return nullptr;
}

}  // namespace

// A listed kind overwrites the caption, modal result, default and cancel settings, so custom
// values must be set afterwards. An unlisted kind leaves them as they are.
void TBitBtn::SetKind(TBitBtnKind Value) {
  FKind = Value;
  if (const TKindInfo* K = InfoOf(Value)) {
    SetCaption(K->Caption);
    SetModalResult(K->ModalResult);
    SetDefault(K->Default);
    SetCancel(K->Cancel);
  }
  Invalidate();
}

// A close button has no modal result in the table, so it closes its form itself, after the
// inherited click has run. Without a parent form it is an ordinary click.
void TBitBtn::Click() {
  if (FKind == TBitBtnKind::bkClose)
    if (TCustomForm* Form = GetParentForm(this)) {
      inherited::Click();
      Form->Close();
      return;
    }
  inherited::Click();
}

void TBitBtn::Paint() {
  const TKindInfo* K = InfoOf(FKind);
  if (!K || K->Glyph == TGlyph::None) return inherited::Paint();
  TCanvas* C = GetCanvas();
  const rtl::TRect R = GetClientRect();
  PaintFace(C, R);
  // The glyph (12 x 12) and the caption, centred together.
  constexpr int Side = 12, Gap = 4;
  const std::string Caption = StripHotkey(GetCaption());
  const int TextWidth = Caption.empty() ? 0 : C->TextWidth(Caption);
  // For width 75 and a text 14 wide, Left is (75 - 12 - 4 - 14) / 2 = 22 and the text starts at 22
  // + 12 + 4 = 38.
  const int Left = (R.Width() - Side - Gap - TextWidth) / 2, Top = (R.Height() - Side) / 2;
  C->GetPen()->SetColor(IsEnabledChain() ? K->GlyphColor : clGrayText);
  C->GetPen()->SetWidth(2);
  if (K->Glyph == TGlyph::Tick) {
    C->MoveTo(Left + 1, Top + 6);
    C->LineTo(Left + 4, Top + 10);
    C->LineTo(Left + 11, Top + 2);
  } else {
    C->MoveTo(Left + 1, Top + 1);
    C->LineTo(Left + 11, Top + 11);
    C->MoveTo(Left + 11, Top + 1);
    C->LineTo(Left + 1, Top + 11);
  }
  C->GetPen()->SetWidth(1);
  C->GetBrush()->SetStyle(TBrushStyle::bsClear);
  rtl::TRect Text(Left + Side + Gap, R.Top, R.Right, R.Bottom);
  DrawText(C, GetCaption(), Text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
}

}  // namespace vcl
