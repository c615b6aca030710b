#pragma once
// TPopupMenu: the context menu a control pops up on a right click. The headless form has no menu window:
// Popup records where the menu was asked for and raises OnPopup, which is what controls and their
// handlers see of it.
#include "fmx/Types.h"

namespace fmx {

class TPopupMenu : public TFmxObject {
  OV_CLASS(TPopupMenu, TFmxObject)
public:
  explicit TPopupMenu(rtl::TComponent* AOwner = nullptr) : TFmxObject(AOwner) {}

  // Shows the menu at the form point (X, Y).
  virtual void Popup(float X, float Y);
  // The component whose right click popped the menu up last.
  rtl::TComponent* GetPopupComponent() const { return FPopupComponent; }
  void SetPopupComponent(rtl::TComponent* V);
  TPointF PopupPoint() const { return FPopupPoint; }
  int PopupCount() const { return FPopupCount; }

  rtl::TNotifyEvent OnPopup;

protected:
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

private:
  rtl::TComponent* FPopupComponent = nullptr;
  TPointF FPopupPoint;
  int FPopupCount = 0;
};

}  // namespace fmx
