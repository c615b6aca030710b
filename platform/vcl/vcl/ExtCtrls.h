#pragma once
// TTimer, TPaintBox, TPanel and TSplitter.
//
// A timer fires OnTimer every Interval milliseconds of the rtl clock while it is enabled and has an
// OnTimer handler. It runs on a window timer of its own hidden window, so it fires from the main loop
// (Application->ProcessMessages and the like), never by itself: after a manual clock moves past the
// due time, the next ProcessMessages fires it once, however many intervals have passed.
#include <cstdint>

#include "rtl/Classes.h"
#include "rtl/Exceptions.h"
#include "rtl/Method.h"
#include "vcl/Controls.h"
#include "win/Windows.h"

namespace vcl {

OV_EXCEPTION_CLASS(EOutOfResources, rtl::Exception);

class TTimer : public rtl::TComponent {
  OV_CLASS(TTimer, rtl::TComponent)
public:
  explicit TTimer(rtl::TComponent* AOwner = nullptr);
  ~TTimer() override;

  bool GetEnabled() const { return FEnabled; }
  // Enabling (re)starts the interval from now.
  void SetEnabled(bool Value);
  uint32_t GetInterval() const { return FInterval; }
  // Restarts the interval from now; 0 stops the timer.
  void SetInterval(uint32_t Value);
  rtl::TNotifyEvent GetOnTimer() const { return FOnTimer; }
  void SetOnTimer(rtl::TNotifyEvent Value);
  // Whether a window timer is running for it now.
  bool IsRunning() const { return FRunning; }

protected:
  // Runs OnTimer.
  virtual void Timer();

private:
  void UpdateTimer();
  void WndProc(win::TMessage& Message);

  bool FEnabled = true;
  bool FRunning = false;
  uint32_t FInterval = 1000;
  rtl::TNotifyEvent FOnTimer;
  win::HWND FWindowHandle = nullptr;
};

// A graphic control whose painting is its OnPaint handler.
class TPaintBox : public TGraphicControl {
  OV_CLASS(TPaintBox, TGraphicControl)
public:
  explicit TPaintBox(rtl::TComponent* AOwner = nullptr);
  rtl::TNotifyEvent OnPaint;

protected:
  void Paint() override;
};

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

// A windowed container control.
class TCustomPanel : public TCustomControl {
  OV_CLASS(TCustomPanel, TCustomControl)
public:
  explicit TCustomPanel(rtl::TComponent* AOwner = nullptr);
  TBevelCut GetBevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut Value) { FBevelOuter = Value; }
  TBevelCut GetBevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut Value) { FBevelInner = Value; }

private:
  TBevelCut FBevelOuter = TBevelCut::bvRaised;
  TBevelCut FBevelInner = TBevelCut::bvNone;
};

class TPanel : public TCustomPanel {
  OV_CLASS(TPanel, TCustomPanel)
public:
  explicit TPanel(rtl::TComponent* AOwner = nullptr) : TCustomPanel(AOwner) {}
};

enum class TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };

// A bar between aligned controls: dragging it resizes the control it is aligned against (the one just
// before it on its side), never below MinSize, and OnMoved runs when the drag ends.
class TSplitter : public TGraphicControl {
  OV_CLASS(TSplitter, TGraphicControl)
public:
  explicit TSplitter(rtl::TComponent* AOwner = nullptr);
  int GetMinSize() const { return FMinSize; }
  void SetMinSize(int Value) { FMinSize = Value < 1 ? 1 : Value; }
  TResizeStyle GetResizeStyle() const { return FResizeStyle; }
  void SetResizeStyle(TResizeStyle Value) { FResizeStyle = Value; }
  // The control the splitter resizes now (nullptr when none is aligned against it).
  TControl* FindControl() const;
  rtl::TNotifyEvent OnMoved;

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
  TControl* FControl = nullptr;  // being resized during a drag
  rtl::TPoint FDownPos;
  int FStartSize = 0;
  int FMinSize = 30;
  TResizeStyle FResizeStyle = TResizeStyle::rsPattern;
};

}  // namespace vcl
