#pragma once
// Scrolling containers and frames.
//
// A scrolling control has a horizontal and a vertical scroll bar: Range is the width (height) of what
// it shows, Position how far it is scrolled; moving Position moves the children by the difference.
// A frame is a scrolling control made to be placed in forms and other frames: the components it owns
// (actions, menus, image lists) go with it, and its action lists' shortcuts work in the form it is in.
#include "rtl/Classes.h"
#include "vcl/Controls.h"

namespace vcl {

enum class TScrollBarKind { sbHorizontal, sbVertical };

// Moves every child of Control by (DeltaX, DeltaY), as scrolling does (aligned children keep their
// place), and repaints it.
void ScrollControlsBy(TWinControl* Control, int DeltaX, int DeltaY);

class TControlScrollBar : public rtl::TPersistent {
  OV_CLASS(TControlScrollBar, rtl::TPersistent)
public:
  TControlScrollBar(TWinControl* AControl, TScrollBarKind AKind) : FControl(AControl), FKind(AKind) {}
  TScrollBarKind GetKind() const { return FKind; }
  int GetRange() const { return FRange; }
  // Position is kept inside 0 .. Range - the visible extent.
  void SetRange(int Value);
  int GetPosition() const { return FPosition; }
  void SetPosition(int Value);
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value);
  bool GetSmooth() const { return FSmooth; }
  void SetSmooth(bool Value) { FSmooth = Value; }
  bool GetTracking() const { return FTracking; }
  void SetTracking(bool Value) { FTracking = Value; }
  int GetIncrement() const { return FIncrement; }
  void SetIncrement(int Value) { FIncrement = Value < 1 ? 1 : Value; }
  // Shown: visible with a range beyond the control's extent.
  bool IsScrollBarVisible() const;
  int MaxPosition() const;

private:
  TWinControl* FControl;
  TScrollBarKind FKind;
  int FRange = 0;
  int FPosition = 0;
  int FIncrement = 8;
  bool FVisible = true;
  bool FSmooth = false;
  bool FTracking = false;
};

class TScrollingWinControl : public TCustomControl {
  OV_CLASS(TScrollingWinControl, TCustomControl)
public:
  explicit TScrollingWinControl(rtl::TComponent* AOwner = nullptr);
  ~TScrollingWinControl() override;
  TControlScrollBar* GetHorzScrollBar() const { return FHorzScrollBar; }
  TControlScrollBar* GetVertScrollBar() const { return FVertScrollBar; }
  // Scrolls so that Control is wholly inside the visible area (as far as it fits).
  void ScrollInView(TControl* AControl);
  // Moves every child by (DeltaX, DeltaY).
  void ScrollBy(int DeltaX, int DeltaY);

protected:
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, rtl::TPoint MousePos) override;

private:
  TControlScrollBar* FHorzScrollBar;
  TControlScrollBar* FVertScrollBar;
};

class TScrollBox : public TScrollingWinControl {
  OV_CLASS(TScrollBox, TScrollingWinControl)
public:
  explicit TScrollBox(rtl::TComponent* AOwner = nullptr);
};

class TCustomFrame : public TScrollingWinControl {
  OV_CLASS(TCustomFrame, TScrollingWinControl)
public:
  explicit TCustomFrame(rtl::TComponent* AOwner = nullptr);
};

class TFrame : public TCustomFrame {
  OV_CLASS(TFrame, TCustomFrame)
public:
  explicit TFrame(rtl::TComponent* AOwner = nullptr) : TCustomFrame(AOwner) {}
};

}  // namespace vcl
