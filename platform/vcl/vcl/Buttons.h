#pragma once
// Speed buttons: flat graphic buttons with an image from an image list and an optional caption. A
// button with a GroupIndex above 0 stays down when clicked and raises the other buttons of its group
// on the same parent (AllowAllUp lets a click raise the last one too).
#include "vcl/Controls.h"
#include "vcl/StdCtrls.h"

namespace vcl {

class TCustomImageList;

// Where a speed button's image goes, from the edge Margin pixels away (-1: the image and caption
// together are centred), with the caption beside it (Spacing pixels between).
enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class TSpeedButton : public TGraphicControl {
  OV_CLASS(TSpeedButton, TGraphicControl)
public:
  explicit TSpeedButton(rtl::TComponent* AOwner = nullptr);
  ~TSpeedButton() override;

  TCustomImageList* GetImages() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  int GetImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  bool GetFlat() const { return FFlat; }
  void SetFlat(bool Value);
  int GetGroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int Value) { FGroupIndex = Value; }
  bool GetAllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool Value) { FAllowAllUp = Value; }
  bool GetDown() const { return FDown; }
  void SetDown(bool Value);
  TButtonLayout GetLayout() const { return FLayout; }
  void SetLayout(TButtonLayout Value);
  int GetMargin() const { return FMargin; }
  void SetMargin(int Value);
  int GetSpacing() const { return FSpacing; }
  void SetSpacing(int Value);
  // Where Paint puts the image's top-left corner and the caption's box, for the current layout.
  rtl::TPoint ImagePosition();
  rtl::TRect CaptionRect();

  void Click() override;

protected:
  void Paint() override;
  void ActionChange(TBasicAction* Sender) override;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

private:
  void Layout(rtl::TPoint& Image, rtl::TRect& Caption);
  TButtonLayout FLayout = TButtonLayout::blGlyphLeft;
  int FMargin = -1;
  int FSpacing = 4;
  TCustomImageList* FImages = nullptr;
  int FImageIndex = -1;
  int FGroupIndex = 0;
  bool FFlat = false;
  bool FAllowAllUp = false;
  bool FDown = false;
};

enum class TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

// A button of a standard kind: the kind gives its caption, its modal result, whether it is the
// default (OK, Yes) or cancel (Cancel, No) button, and its glyph (a tick, a cross) drawn left of the
// caption; bkCustom leaves all to the caller. A Close button closes its form.
class TBitBtn : public TButton {
  OV_CLASS(TBitBtn, TButton)
public:
  explicit TBitBtn(rtl::TComponent* AOwner = nullptr) : TButton(AOwner) {}
  TBitBtnKind GetKind() const { return FKind; }
  void SetKind(TBitBtnKind Value);
  void Click() override;

protected:
  void Paint() override;

private:
  TBitBtnKind FKind = TBitBtnKind::bkCustom;
};

}  // namespace vcl
