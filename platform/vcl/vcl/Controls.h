#pragma once
// Controls: TControl (a rectangle in its parent, visible and enabled, mouse events, a popup menu),
// TWinControl (a control with a window from the win layer, children, focus and keys), and the two
// painting bases TCustomControl (windowed) and TGraphicControl (drawn on its parent's window).
//
// Controls are components (their owner frees them) and also children of their parent: a windowed
// control frees its child controls when it dies, and a dying control leaves its parent's list.
//
// Windows are allocated lazily: Handle makes the window (and its parents' windows) on first use; a
// windowed control whose parent has a window gets its own when it is shown. Messages reach a control
// through WindowProc (by default WndProc); a windowed control's window handler calls it and sends
// exceptions to Application->HandleException. Mouse messages over a graphic child go to that child
// in its own coordinates.
//
// Painting: Invalidate adds the control's rectangle to the window's update region; the main loop then
// sends one WM_PAINT, which paints the windowed control (Paint) and then its graphic children that
// meet the painted rectangle, each exactly once.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rtl/Classes.h"
#include "rtl/Geometry.h"
#include "rtl/Method.h"
#include "rtl/Set.h"
#include "vcl/Graphics.h"
#include "win/Windows.h"

namespace gfx {
class TImage;
}

namespace vcl {

class TControl;
class TWinControl;
class TPopupMenu;
class TCustomForm;
class TBasicAction;
class TControlActionLink;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

enum class TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = rtl::TSet<TShiftStateItem>;

// Cursors: the platform's stock cursor numbers.
using TCursor = int16_t;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crNone = -1;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crCross = -3;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crSizeNESW = -6;
inline constexpr TCursor crSizeNS = -7;
inline constexpr TCursor crSizeNWSE = -8;
inline constexpr TCursor crSizeWE = -9;
inline constexpr TCursor crUpArrow = -10;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crDrag = -12;
inline constexpr TCursor crNoDrop = -13;
inline constexpr TCursor crHSplit = -14;
inline constexpr TCursor crVSplit = -15;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHelp = -20;
inline constexpr TCursor crHandPoint = -21;
inline constexpr TCursor crSizeAll = -22;

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };

// The sides of its parent a control keeps its distance to when the parent is resized: anchored left
// and right it stretches, right only it moves, neither left nor right it stays centred (the same
// for top and bottom). Aligned controls follow their alignment instead.
enum class TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = rtl::TSet<TAnchorKind>;

// The resolution the stand-in's screens have, and that sizes in code are given for.
inline constexpr int DefaultPixelsPerInch = 96;

enum class TControlStyleItem { csAcceptsControls, csCaptureMouse, csClickEvents, csOpaque, csDoubleClicks };
using TControlStyle = rtl::TSet<TControlStyleItem>;

// Message numbers the controls use among themselves.
inline constexpr win::UINT CM_BASE = 0xB000;
inline constexpr win::UINT CM_MOUSEENTER = CM_BASE + 19;
inline constexpr win::UINT CM_MOUSELEAVE = CM_BASE + 20;

// Drag and drop inside the application: a control with DragMode dmAutomatic starts a drag when the
// left button goes down on it and the mouse then moves more than the drag threshold (BeginDrag does it
// from code). While the button is held, the control under the mouse is asked with DragOver whether it
// accepts the source (dsDragEnter on arrival, dsDragMove while moving, dsDragLeave when the mouse moves
// on); releasing over a control that accepted drops there (DragDrop), then the source hears OnEndDrag
// with the target (nullptr when nothing accepted). Escape cancels.
enum class TDragMode { dmManual, dmAutomatic };
enum class TDragState { dsDragEnter, dsDragLeave, dsDragMove };
using TDragOverEvent =
    rtl::TMethod<void(rtl::TObject* Sender, rtl::TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = rtl::TMethod<void(rtl::TObject* Sender, rtl::TObject* Source, int X, int Y)>;
using TEndDragEvent = rtl::TMethod<void(rtl::TObject* Sender, rtl::TObject* Target, int X, int Y)>;

using TWndMethod = rtl::TMethod<void(win::TMessage& Message)>;
using TMouseEvent = rtl::TMethod<void(rtl::TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = rtl::TMethod<void(rtl::TObject* Sender, TShiftState Shift, int X, int Y)>;
using TMouseWheelEvent = rtl::TMethod<void(rtl::TObject* Sender, TShiftState Shift, int WheelDelta,
                                           rtl::TPoint MousePos, bool& Handled)>;
using TKeyEvent = rtl::TMethod<void(rtl::TObject* Sender, uint16_t& Key, TShiftState Shift)>;
using TKeyPressEvent = rtl::TMethod<void(rtl::TObject* Sender, char16_t& Key)>;
using TContextPopupEvent = rtl::TMethod<void(rtl::TObject* Sender, rtl::TPoint MousePos, bool& Handled)>;

// Shift state from a mouse message's key flags, and from the thread key state.
TShiftState KeysToShiftState(win::WPARAM Keys);
TShiftState KeyboardStateToShiftState();

// The canvas a control paints on during Paint.
class TControlCanvas : public TCanvas {
  OV_CLASS(TControlCanvas, TCanvas)
public:
  TControl* GetControl() const { return FControl; }
  void SetControl(TControl* Value) { FControl = Value; }

private:
  TControl* FControl = nullptr;
};

// The space an aligned control keeps around itself when AlignWithMargins is on (3 pixels a side by
// default, as on the platform).
class TMargins : public rtl::TPersistent {
  OV_CLASS(TMargins, rtl::TPersistent)
public:
  void Assign(rtl::TPersistent* Source) override;
  int GetLeft() const { return FLeft; }
  int GetTop() const { return FTop; }
  int GetRight() const { return FRight; }
  int GetBottom() const { return FBottom; }
  void SetLeft(int Value) { Set(FLeft, Value); }
  void SetTop(int Value) { Set(FTop, Value); }
  void SetRight(int Value) { Set(FRight, Value); }
  void SetBottom(int Value) { Set(FBottom, Value); }
  void SetBounds(int ALeft, int ATop, int ARight, int ABottom);
  // The owning control's realignment.
  std::function<void()> OnChange;

private:
  void Set(int& Field, int Value);
  int FLeft = 3, FTop = 3, FRight = 3, FBottom = 3;
};

// The smallest and largest size a control takes (0: no limit); SetBounds keeps within them.
class TSizeConstraints : public rtl::TPersistent {
  OV_CLASS(TSizeConstraints, rtl::TPersistent)
public:
  void Assign(rtl::TPersistent* Source) override;
  int GetMinWidth() const { return FMinWidth; }
  int GetMinHeight() const { return FMinHeight; }
  int GetMaxWidth() const { return FMaxWidth; }
  int GetMaxHeight() const { return FMaxHeight; }
  void SetMinWidth(int Value) { Set(FMinWidth, Value); }
  void SetMinHeight(int Value) { Set(FMinHeight, Value); }
  void SetMaxWidth(int Value) { Set(FMaxWidth, Value); }
  void SetMaxHeight(int Value) { Set(FMaxHeight, Value); }
  // Width and height as the limits allow (a maximum below the minimum gives way to the minimum).
  void Constrain(int& Width, int& Height) const;
  // The owning control applies the new limits.
  std::function<void()> OnChange;

private:
  void Set(int& Field, int Value);
  int FMinWidth = 0, FMinHeight = 0, FMaxWidth = 0, FMaxHeight = 0;
};

class TControl : public rtl::TComponent {
  OV_CLASS(TControl, rtl::TComponent)
public:
  explicit TControl(rtl::TComponent* AOwner = nullptr);
  ~TControl() override;

  TWinControl* GetParent() const { return FParent; }
  // Leaves the old parent's list and joins the new one's at the end; nullptr takes the control out.
  // EInvalidOperation for a parent that is the control itself or one of its own children.
  virtual void SetParent(TWinControl* AParent);
  bool HasParent() const { return FParent != nullptr; }

  int GetLeft() const { return FLeft; }
  int GetTop() const { return FTop; }
  int GetWidth() const { return FWidth; }
  int GetHeight() const { return FHeight; }
  void SetLeft(int Value) { SetBounds(Value, FTop, FWidth, FHeight); }
  void SetTop(int Value) { SetBounds(FLeft, Value, FWidth, FHeight); }
  void SetWidth(int Value) { SetBounds(FLeft, FTop, Value, FHeight); }
  void SetHeight(int Value) { SetBounds(FLeft, FTop, FWidth, Value); }
  // Moves and sizes the control in its parent's client coordinates; any change calls Resize (OnResize),
  // and realigns the parent's and the control's aligned children.
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  rtl::TRect GetBoundsRect() const { return rtl::TRect(FLeft, FTop, FLeft + FWidth, FTop + FHeight); }
  void SetBoundsRect(const rtl::TRect& R) { SetBounds(R.Left, R.Top, R.Width(), R.Height()); }
  // (0, 0, client width, client height); the whole control here.
  virtual rtl::TRect GetClientRect() const;
  int GetClientWidth() const { return GetClientRect().Width(); }
  int GetClientHeight() const { return GetClientRect().Height(); }
  void SetClientWidth(int Value);
  void SetClientHeight(int Value);
  // The screen position of the client area's top left corner.
  rtl::TPoint GetClientOrigin() const;
  rtl::TPoint ClientToScreen(const rtl::TPoint& Point) const;
  rtl::TPoint ScreenToClient(const rtl::TPoint& Point) const;
  // A point in this control's client coordinates in its parent's, and the other way.
  rtl::TPoint ClientToParent(const rtl::TPoint& Point, TWinControl* AParent = nullptr) const;

  TAlign GetAlign() const { return FAlign; }
  void SetAlign(TAlign Value);
  // Aligned with margins: the parent places the control inside its margins.
  TMargins* GetMargins() const { return FMargins; }
  void SetMargins(TMargins* Value) { FMargins->Assign(Value); }
  bool GetAlignWithMargins() const { return FAlignWithMargins; }
  void SetAlignWithMargins(bool Value);
  TAnchors GetAnchors() const { return FAnchors; }
  // The distances kept are the ones the control has to its parent's sides now.
  void SetAnchors(TAnchors Value);
  TSizeConstraints* GetConstraints() const { return FConstraints; }
  void SetConstraints(TSizeConstraints* Value) { FConstraints->Assign(Value); }

  // The resolution of the screen the control is on, and a size given for 96 pixels per inch at it.
  int GetCurrentPPI() const { return DefaultPixelsPerInch; }
  int ScaleValue(int Value) const { return win::MulDiv(Value, GetCurrentPPI(), DefaultPixelsPerInch); }

  bool GetVisible() const { return FVisible; }
  virtual void SetVisible(bool Value);
  // Makes the control and its parents visible (a parent form is shown but not activated).
  void Show();
  void Hide();
  // Visible and every parent visible (for a form: shown).
  bool IsShowing() const;
  bool GetEnabled() const { return FEnabled; }
  virtual void SetEnabled(bool Value);
  // Enabled and every parent enabled.
  bool IsEnabledChain() const;

  const std::string& GetCaption() const { return FText; }
  void SetCaption(const std::string& Value) { SetText(Value); }
  const std::string& GetText() const { return FText; }
  void SetText(const std::string& Value);
  const std::string& GetHint() const { return FHint; }
  void SetHint(const std::string& Value) { FHint = Value; }
  bool GetShowHint() const { return FShowHint; }
  void SetShowHint(bool Value) { FShowHint = Value; }
  // With ParentColor the control shows its parent's colour (and follows it); setting Color turns
  // ParentColor off, and a windowed control's ParentBackground too.
  TColor GetColor() const;
  void SetColor(TColor Value);
  bool GetParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  TFont* GetFont() const { return FFont; }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  TCursor GetCursor() const { return FCursor; }
  // Shows at once when the mouse is over the control (ShowControlCursor).
  void SetCursor(TCursor Value);
  TControlStyle GetControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle Value) { FControlStyle = Value; }

  TPopupMenu* GetPopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value);

  // Repaints the control at the next paint of its window (nothing while it has no window).
  virtual void Invalidate();
  // Paints what is invalid now (the window's pending paint).
  virtual void Update();
  void Repaint();
  void Refresh() { Repaint(); }
  void BringToFront();
  void SendToBack();

  // Sends a message straight to WindowProc and answers its result.
  win::LRESULT Perform(win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam);
  TWndMethod GetWindowProc() const { return FWindowProc; }
  // Lets a caller subclass the control: messages go to Value, which usually passes them to the
  // previous WindowProc. An empty method restores WndProc.
  void SetWindowProc(TWndMethod Value);

  // The action the control is bound to: it takes the action's caption, hint, enabled and visible
  // states (and what descendants add), and Click executes it unless OnClick is another handler.
  TBasicAction* GetAction() const;
  void SetAction(TBasicAction* Value);

  // Runs OnClick (or the bound action).
  virtual void Click();
  virtual void DblClick();

  TDragMode GetDragMode() const { return FDragMode; }
  void SetDragMode(TDragMode Value) { FDragMode = Value; }
  // Starts dragging this control now (Immediate) or once the mouse moves Threshold pixels (-1: the
  // system's drag distance) with the left button down.
  void BeginDrag(bool Immediate, int Threshold = -1);
  // Ends the drag this control started: drops on the accepting target when Drop, else cancels.
  void EndDrag(bool Drop);
  bool Dragging() const;
  // Asks OnDragOver (Accept starts true when there is a handler, false without one).
  virtual void DragOver(rtl::TObject* Source, int X, int Y, TDragState State, bool& Accept);
  virtual void DragDrop(rtl::TObject* Source, int X, int Y);

  rtl::TNotifyEvent OnClick;
  rtl::TNotifyEvent OnDblClick;
  rtl::TNotifyEvent OnResize;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TMouseWheelEvent OnMouseWheel;
  TContextPopupEvent OnContextPopup;
  rtl::TNotifyEvent OnMouseEnter;
  rtl::TNotifyEvent OnMouseLeave;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TEndDragEvent OnEndDrag;

  // The message handling behind WindowProc.
  virtual void WndProc(win::TMessage& Message);

protected:
  void Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) override;
  // The bound action changed (or was bound): copies its properties into the control.
  virtual void ActionChange(TBasicAction* Sender);
  virtual void Resize();
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  // OnMouseWheel; answers whether it was handled.
  virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, rtl::TPoint MousePos);
  // OnContextPopup, then the popup menu at the screen point when nobody handled it.
  virtual void DoContextPopup(rtl::TPoint MousePos, bool& Handled);
  virtual void VisibleChanging() {}
  virtual void VisibleChanged();
  virtual void EnabledChanged();
  virtual void TextChanged() {}
  // Gives the parent's window the new rectangle (graphic controls) or moves the own window.
  virtual void BoundsChanged(const rtl::TRect& OldBounds);

  TControlStyle FControlStyle;

private:
  friend class TWinControl;
  friend class TControlActionLink;
  void HandleMouseMessage(win::TMessage& Message);

  TWinControl* FParent = nullptr;
  int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  TAlign FAlign = TAlign::alNone;
  TMargins* FMargins = nullptr;
  bool FAlignWithMargins = false;
  TAnchors FAnchors{TAnchorKind::akLeft, TAnchorKind::akTop};
  TSizeConstraints* FConstraints = nullptr;
  bool FParentColor = false;
  // The bounds and the parent's client size the anchors keep distances from; FAnchoring while the
  // parent moves the control for them.
  rtl::TRect FAnchorBounds;
  rtl::TPoint FAnchorParentSize;
  bool FAnchoring = false;
  void UpdateAnchorRules();
  void ApplyAnchors();
  bool FVisible = true;
  bool FEnabled = true;
  bool FShowHint = false;
  bool FClicked = false;  // a left press inside is waiting for its release
  std::string FText;
  std::string FHint;
  TColor FColor = clBtnFace;
  TFont* FFont = nullptr;
  TCursor FCursor = crDefault;
  TDragMode FDragMode = TDragMode::dmManual;
  TPopupMenu* FPopupMenu = nullptr;
  TControlActionLink* FActionLink = nullptr;
  TWndMethod FWindowProc;
};

class TWinControl : public TControl {
  OV_CLASS(TWinControl, TControl)
public:
  explicit TWinControl(rtl::TComponent* AOwner = nullptr);
  ~TWinControl() override;
  void BeforeDestruction() override;

  // The window, made on first use (with its parents' windows).
  win::HWND GetHandle();
  bool HandleAllocated() const { return FHandle != nullptr; }
  void HandleNeeded();
  // Destroys the window (and the children's); it is made again on next use.
  void DestroyHandle();

  int ControlCount() const { return static_cast<int>(FControls.size()); }
  // Children in the order they joined (later ones lie on top).
  TControl* Controls(int Index) const;
  // The windowed children only, in the same order.
  int WinControlCount() const;
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  bool ContainsControl(TControl* AControl) const;  // a descendant
  // The topmost visible child at a client point (AllowDisabled: disabled ones count too).
  TControl* ControlAtPos(const rtl::TPoint& Pos, bool AllowDisabled = false, bool AllowWinControls = false) const;
  TControl* FindChildControl(const std::string& ControlName) const;
  // Aligns the children with an Align other than alNone (top, bottom, left, right, then client).
  void Realign();
  void DisableAlign();
  void EnableAlign();

  // Focus: the control must be showing and enabled along its parent chain, and inside a form.
  virtual bool CanFocus() const;
  bool Focused() const;
  virtual void SetFocus();
  bool GetTabStop() const { return FTabStop; }
  void SetTabStop(bool Value) { FTabStop = Value; }
  int GetTabOrder() const;
  void SetTabOrder(int Value);

  void Invalidate() override;
  void Update() override;
  void SetParent(TWinControl* AParent) override;

  // With ParentBackground the control's background is its parent's (a panel on a white page is
  // white), not its own colour; setting Color switches it off.
  bool GetParentBackground() const { return FParentBackground; }
  void SetParentBackground(bool Value);
  // The colour the background is filled with (ParentBackground followed up the parents).
  TColor BackgroundColor() const;
  // Painting happens off screen first; the pictures are the same either way, only the flag is kept.
  bool GetDoubleBuffered() const { return FDoubleBuffered; }
  void SetDoubleBuffered(bool Value) { FDoubleBuffered = Value; }
  // Makes the window again (a new handle, children's too), as a change of window style needs; the
  // control is painted anew. Nothing while it has no window.
  void RecreateWnd();

  // The window's pixels as last painted (client size), nil before the first paint. Windowed children
  // have pixels of their own.
  const gfx::TImage* GetWindowImage() const { return FWindowImage; }
  // Paints the control's whole client area, and then its visible windowed children, onto Canvas with
  // the client area's top left at (X, Y) of the canvas, as a paint pass would.
  void PaintTo(TCanvas* Canvas, int X, int Y);

  rtl::TNotifyEvent OnEnter;
  rtl::TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;
  TKeyPressEvent OnKeyPress;

  void WndProc(win::TMessage& Message) override;

  // Tells the control it gained or lost the focus among the controls of its form.
  virtual void DoEnter();
  virtual void DoExit();

protected:
  virtual void CreateHandle();
  virtual void DestroyWnd();
  // Frees the children, the last first, whoever owns them; destructors call it before the window
  // and whatever the children may still use goes.
  void DestroyControls();
  // Runs the window's messages through WindowProc; exceptions go to the application.
  void MainWndProc(win::TMessage& Message);
  // OnKeyDown etc.; a handler that sets Key to 0 (or Key 0 for OnKeyPress) swallows it.
  virtual void KeyDown(uint16_t& Key, TShiftState Shift);
  virtual void KeyUp(uint16_t& Key, TShiftState Shift);
  virtual void KeyPress(char16_t& Key);
  // Paints the window into its pixels: the background in the control's colour, PaintWindow for the
  // control itself, then the graphic children that meet Rect.
  void PaintHandler(const rtl::TRect& Rect);
  // Where PaintWindow draws during a paint: the image and the client area's place in it. A canvas
  // pointed there with the clip rectangle it is given draws what the pass paints.
  gfx::TImage* GetPaintImage() const { return FPaintImage; }
  rtl::TPoint GetPaintOrigin() const { return FPaintOrigin; }
  // Runs Paint with Canvas pointed at the pass's pixels, clipped to Rect, with the control's font and
  // its colour as the brush; afterwards the canvas draws nowhere.
  void PaintOnCanvas(TCanvas* Canvas, const rtl::TRect& Rect, const std::function<void()>& Paint);
  virtual void PaintWindow(const rtl::TRect& Rect);
  void PaintControls(const rtl::TRect& Rect);
  virtual void AlignControls(rtl::TRect& Rect);
  void VisibleChanged() override;
  void EnabledChanged() override;
  void BoundsChanged(const rtl::TRect& OldBounds) override;
  void TextChanged() override;
  void Resize() override;

private:
  friend class TControl;
  bool DoKeyDown(win::TMessage& Message);
  bool DoKeyUp(win::TMessage& Message);
  bool DoKeyPress(win::TMessage& Message);
  void ForgetHandle();
  void PaintInto(gfx::TImage& Image, const rtl::TPoint& Origin, const rtl::TRect& Rect);

  win::HWND FHandle = nullptr;
  gfx::TImage* FWindowImage = nullptr;
  gfx::TImage* FPaintImage = nullptr;
  rtl::TPoint FPaintOrigin;
  std::vector<TControl*> FControls;
  bool FTabStop = false;
  bool FParentBackground = false;
  bool FDoubleBuffered = false;
  bool FDestroyingHandle = false;
  int FAlignLevel = 0;
};

// A windowed control that paints itself on its canvas.
class TCustomControl : public TWinControl {
  OV_CLASS(TCustomControl, TWinControl)
public:
  explicit TCustomControl(rtl::TComponent* AOwner = nullptr);
  ~TCustomControl() override;
  TCanvas* GetCanvas() const { return FCanvas; }

protected:
  // Draws the control; the canvas's clip rectangle is the region being painted.
  virtual void Paint() {}
  void PaintWindow(const rtl::TRect& Rect) override;

private:
  TControlCanvas* FCanvas;
};

// A control without a window of its own: it paints on its parent's window, inside its rectangle.
class TGraphicControl : public TControl {
  OV_CLASS(TGraphicControl, TControl)
public:
  explicit TGraphicControl(rtl::TComponent* AOwner = nullptr);
  ~TGraphicControl() override;
  TCanvas* GetCanvas() const { return FCanvas; }

protected:
  friend class TWinControl;
  virtual void Paint() {}

private:
  TControlCanvas* FCanvas;
};

// The control whose window is Handle, or nullptr.
TWinControl* FindControl(win::HWND Handle);
// The window owning the message's window, or nullptr (same as FindControl).
inline TWinControl* FindVCLWindow(win::HWND Handle) { return FindControl(Handle); }
// The control under a screen point: the deepest windowed control, then its graphic child there.
TControl* FindDragTarget(const rtl::TPoint& Pos, bool AllowDisabled);

// The control whose window has the focus (nullptr when a window outside the class library has it).
TWinControl* FindFocusedControl();

// Shows the cursor the platform shows over Control (what its WM_SETCURSOR does): Screen->Cursor unless
// it is crDefault, else the control's own Cursor, else the nearest parent's that is not crDefault,
// else the arrow. Mouse moves over a control call it; Control is remembered as the one under the mouse.
void ShowControlCursor(TControl* Control);

}  // namespace vcl
