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
#include "vcl/StdCtrls.h"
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

// Width nested frames, TopColor on the top and left, BottomColor on the bottom and right (the
// right and bottom edges of Rect excluded); Rect comes back inset by Width.
void Frame3D(TCanvas* Canvas, rtl::TRect& Rect, TColor TopColor, TColor BottomColor, int Width);

enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum class TPanelBorderStyle { bsNone, bsSingle };

// A windowed container control. It paints its bevels (raised: light top-left, shadow bottom-right;
// lowered the other way round; each BevelWidth wide, BorderWidth apart), a single border line
// with BorderStyle bsSingle, and its caption centred. Like the themed platform it takes its parent's
// background (ParentBackground) unless told otherwise; its children are aligned inside the bevels.
class TCustomPanel : public TCustomControl {
  OV_CLASS(TCustomPanel, TCustomControl)
public:
  explicit TCustomPanel(rtl::TComponent* AOwner = nullptr);
  TBevelCut GetBevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut Value);
  TBevelCut GetBevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut Value);
  int GetBevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(int Value);
  int GetBorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int Value);
  TPanelBorderStyle GetBorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TPanelBorderStyle Value);
  bool GetShowCaption() const { return FShowCaption; }
  void SetShowCaption(bool Value);
  // The client area less the border and bevels: where aligned children go.
  rtl::TRect InnerRect() const;

protected:
  void Paint() override;
  void AlignControls(rtl::TRect& Rect) override;

private:
  void Changed();
  TBevelCut FBevelOuter = TBevelCut::bvRaised;
  TBevelCut FBevelInner = TBevelCut::bvNone;
  int FBevelWidth = 1;
  int FBorderWidth = 0;
  TPanelBorderStyle FBorderStyle = TPanelBorderStyle::bsNone;
  bool FShowCaption = true;
};

class TPanel : public TCustomPanel {
  OV_CLASS(TPanel, TCustomPanel)
public:
  explicit TPanel(rtl::TComponent* AOwner = nullptr) : TCustomPanel(AOwner) {}
};

class TCustomImageList;
class TButtonedEdit;

// One of the two buttons inside a buttoned edit: an image of the edit's Images at one end.
class TEditButton : public rtl::TPersistent {
  OV_CLASS(TEditButton, rtl::TPersistent)
public:
  TEditButton(TButtonedEdit* AEditControl, bool ALeft) : FEditControl(AEditControl), FLeft(ALeft) {}
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value);
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  int GetImageIndex() const { return FImageIndex; }
  void SetImageIndex(int Value);
  const std::string& GetHint() const { return FHint; }
  void SetHint(const std::string& Value) { FHint = Value; }
  // The button's place in the edit's client area (empty while hidden or without images).
  rtl::TRect BoundsRect() const;

private:
  TButtonedEdit* FEditControl;
  bool FLeft;
  bool FVisible = false;
  bool FEnabled = true;
  int FImageIndex = -1;
  std::string FHint;
};

// An edit box with a button at either end: the buttons show images of Images, keep the text out of
// their place, and a left click on a visible, enabled button runs OnLeftButtonClick or
// OnRightButtonClick (the text and the caret stay as they are).
class TButtonedEdit : public TCustomEdit {
  OV_CLASS(TButtonedEdit, TCustomEdit)
public:
  explicit TButtonedEdit(rtl::TComponent* AOwner = nullptr);
  ~TButtonedEdit() override;
  TEditButton* GetLeftButton() const { return FLeftButton; }
  TEditButton* GetRightButton() const { return FRightButton; }
  TCustomImageList* GetImages() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  rtl::TNotifyEvent OnLeftButtonClick;
  rtl::TNotifyEvent OnRightButtonClick;

protected:
  void Paint() override;
  rtl::TRect TextArea() const override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;

private:
  TEditButton* ButtonAt(int X, int Y) const;
  TEditButton* FLeftButton;
  TEditButton* FRightButton;
  TEditButton* FPressed = nullptr;
  TCustomImageList* FImages = nullptr;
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
