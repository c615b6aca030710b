#pragma once
// The VCL forms of the scene's host services: a timer whose ticks come from a VCL timer, and an
// invalidator that repaints one windowed control (a map tab's canvas or the connect-maps dialog's).
#include <cstdint>

#include "beacon/designer/Wardling.Editor.h"
#include "beacon/scene/System.Beacon.Wardling.Canvas.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.h"
#include "rtl/InterfacedObject.h"

namespace vcl {
class TCanvas;
class TFont;
class TTimer;
class TWinControl;
}  // namespace vcl

namespace wardling::editor {

// Made stopped: a new timer does not tick until SetEnabled(true). The tick handler gets this object
// as its sender, not the VCL timer.
class TVCLTimer : public rtl::TInterfacedObject, public ITimer {
  OV_CLASS(TVCLTimer, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, ITimer)
public:
  TVCLTimer();
  ~TVCLTimer() override;

  void SetOnTimer(const rtl::TNotifyEvent& AnEvent) override { FOnTimer = AnEvent; }
  void SetEnabled(bool AValue) override;
  bool GetEnabled() override;
  void SetInterval(uint32_t AValue) override;
  uint32_t GetInterval() override;

private:
  void TimerTriggered(rtl::TObject* Sender);
  vcl::TTimer* FTimer;
  rtl::TNotifyEvent FOnTimer;
};

// Repaints the whole control for every request (the control is not owned: whoever owns it takes
// this invalidator from the scene before freeing it).
class TInvalidateRegionVCL : public rtl::TInterfacedObject, public IInvalidateRegion {
  OV_CLASS(TInvalidateRegionVCL, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, IInvalidateRegion)
public:
  explicit TInvalidateRegionVCL(vcl::TWinControl* AControl) : FControl(AControl) {}
  void InvalidateRect(const rtl::TRectF& ARect) override;
  void Invalidate() override;

private:
  vcl::TWinControl* FControl;
};

class TVCLInvlaidator {
public:
  static rtl::IPtr<IInvalidateRegion> Create(vcl::TWinControl* AControl);
};

// Paints the scene of AScene onto a control's canvas through ALayer and ACanvas (the scene's GDI+
// layer and canvas): the layer takes the canvas's device context (its origin and clip included), the
// canvas object and the control's window; texts are drawn in AFont, black, without a background.
void PaintSceneOnControl(const rtl::IPtr<IDesigningObject>& AScene, const rtl::IPtr<ILayer>& ALayer,
                         const rtl::IPtr<ICanvas>& ACanvas, vcl::TWinControl* AControl, vcl::TCanvas* AControlCanvas,
                         vcl::TFont* AFont);

}  // namespace wardling::editor
