#pragma once
// The hint window: a small top-level window in the info colours showing one text. ActivateHint places
// it at a screen rectangle and shows it; CalcHintRect gives the rectangle a text needs (with word wrap
// at MaxWidth). There is no screen to show it on: it keeps its place and text, and paints like any
// control (PaintTo).
#include <string>

#include "rtl/Geometry.h"
#include "vcl/Controls.h"

namespace vcl {

class THintWindow : public TCustomControl {
  OV_CLASS(THintWindow, TCustomControl)
public:
  explicit THintWindow(rtl::TComponent* AOwner = nullptr);
  // (0, 0, width, height) of the text plus a 2-pixel border and 4 pixels of padding on each side.
  virtual rtl::TRect CalcHintRect(int MaxWidth, const std::string& AHint);
  virtual void ActivateHint(const rtl::TRect& Rect, const std::string& AHint);
  // Hides the window (the platform frees its handle).
  void ReleaseHandle();
  bool GetActive() const { return FActive; }

protected:
  void Paint() override;

private:
  bool FActive = false;
};

}  // namespace vcl
