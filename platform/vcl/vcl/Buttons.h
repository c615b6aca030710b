#pragma once
// Speed buttons: flat graphic buttons with an image from an image list and an optional caption. A
// button with a GroupIndex above 0 stays down when clicked and raises the other buttons of its group
// on the same parent (AllowAllUp lets a click raise the last one too).
#include "vcl/Controls.h"

namespace vcl {

class TCustomImageList;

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

  void Click() override;

protected:
  void Paint() override;
  void ActionChange(TBasicAction* Sender) override;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

private:
  TCustomImageList* FImages = nullptr;
  int FImageIndex = -1;
  int FGroupIndex = 0;
  bool FFlat = false;
  bool FAllowAllUp = false;
  bool FDown = false;
};

}  // namespace vcl
