/*
 * Keeps the state of a popup menu: each showing records the point, counts the call and fires
 * OnPopup.
 */
#include "fmx/Menus.h"

namespace fmx {

OV_DEFINE_CLASS(TPopupMenu, "FMX.Menus") { B.Property("OnPopup", &TPopupMenu::OnPopup, &TPopupMenu::OnPopup); }

void TPopupMenu::Popup(float X, float Y) {
  FPopupPoint = {X, Y};
  ++FPopupCount;
  if (OnPopup) OnPopup(this);
}

void TPopupMenu::SetPopupComponent(rtl::TComponent* V) {
  if (V == FPopupComponent) return;
  // Exactly one component is watched at a time, so Notification can clear the pointer when that
  // component is removed.
  if (FPopupComponent) FPopupComponent->RemoveFreeNotification(this);
  FPopupComponent = V;
  if (V) V->FreeNotification(this);
}

void TPopupMenu::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  TFmxObject::Notification(AComponent, Operation);
  if (Operation == rtl::TOperation::opRemove && AComponent == FPopupComponent) FPopupComponent = nullptr;
}

}  // namespace fmx
