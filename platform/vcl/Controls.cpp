/*
 * Keeps the tree of controls and gives them bounds, alignment, input and painting. A window's
 * messages enter through MainWndProc, go to the replaceable window procedure and from there to the
 * key, mouse and paint methods. A graphic control has no window: its parent passes it mouse
 * messages and paints it into the parent's image. Setters store the new state and then call a hook
 * that carries it to the platform window, if there is one. A map leads from window handles back to
 * controls, and Realign turns anchors and alignment into new bounds under a nesting counter.
 */
#include "vcl/Controls.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "gfx/Image.h"
#include "gfx/Painter.h"
#include "rtl/ClassBuilder.h"
#include "rtl/SysUtils.h"
#include "vcl/ActnList.h"
#include "vcl/Forms.h"
#include "vcl/Menus.h"
#include "vcl/StdCtrls.h"

namespace vcl {

// Drag and drop (Drag.cpp).
bool DragMouseMessage(TControl* Control, win::UINT Msg, const rtl::TPoint& Client);
void ForgetDragControl(TControl* Control);
bool DragKey(uint16_t Key);

// The control the mouse is over, for the cursor (ScreenAndMouse.cpp).
void ForgetCursorControl(TControl* Control);
void CursorChanged(TControl* Control);

OV_DEFINE_CLASS(TControlCanvas, "Vcl.Controls") {}
OV_DEFINE_CLASS(TMargins, "Vcl.Controls") {}
OV_DEFINE_CLASS(TControl, "Vcl.Controls") {}
OV_DEFINE_CLASS(TWinControl, "Vcl.Controls") {}
OV_DEFINE_CLASS(TCustomControl, "Vcl.Controls") {}
OV_DEFINE_CLASS(TGraphicControl, "Vcl.Controls") {}

namespace {

// The map is allocated on first use and never deleted, so a control destroyed late in the
// program's shutdown can still take its handle out of it.
std::unordered_map<win::HWND, TWinControl*>& HandleMap() {
  static auto* Map = new std::unordered_map<win::HWND, TWinControl*>;
  return *Map;
}

// The graphic control that took the mouse with a button press, until the release.
TControl* GraphicCapture = nullptr;

// The range includes the wheel message, whose coordinates are relative to the screen;
// TWinControl::WndProc therefore excludes it before looking for a graphic child.
bool IsMouseMessage(win::UINT Msg) { return Msg >= win::WM_MOUSEFIRST && Msg <= win::WM_MOUSELAST; }

}  // namespace

TShiftState KeysToShiftState(win::WPARAM Keys) {
  TShiftState S;
  if (Keys & win::MK_SHIFT) S.Include(TShiftStateItem::ssShift);
  if (Keys & win::MK_CONTROL) S.Include(TShiftStateItem::ssCtrl);
  if (Keys & win::MK_LBUTTON) S.Include(TShiftStateItem::ssLeft);
  if (Keys & win::MK_RBUTTON) S.Include(TShiftStateItem::ssRight);
  if (Keys & win::MK_MBUTTON) S.Include(TShiftStateItem::ssMiddle);
  // The key flags of a mouse message have no bit for Alt, so its state is asked for separately.
  if (win::GetKeyState(win::VK_MENU) < 0) S.Include(TShiftStateItem::ssAlt);
  return S;
}

// For key messages, which carry no modifier flags of this kind. GetKeyState returns a negative
// value while the key is down.
TShiftState KeyboardStateToShiftState() {
  TShiftState S;
  if (win::GetKeyState(win::VK_SHIFT) < 0) S.Include(TShiftStateItem::ssShift);
  if (win::GetKeyState(win::VK_CONTROL) < 0) S.Include(TShiftStateItem::ssCtrl);
  if (win::GetKeyState(win::VK_MENU) < 0) S.Include(TShiftStateItem::ssAlt);
  if (win::GetKeyState(win::VK_LBUTTON) < 0) S.Include(TShiftStateItem::ssLeft);
  if (win::GetKeyState(win::VK_RBUTTON) < 0) S.Include(TShiftStateItem::ssRight);
  if (win::GetKeyState(win::VK_MBUTTON) < 0) S.Include(TShiftStateItem::ssMiddle);
  return S;
}

// Gives null for a null handle and for a window that no control here has created.
TWinControl* FindControl(win::HWND Handle) {
  if (!Handle) return nullptr;
  auto It = HandleMap().find(Handle);
  return It == HandleMap().end() ? nullptr : It->second;
}

// Takes the window under the screen position and then looks for a direct child there, which finds
// graphic controls that the platform knows nothing of. Without such a child the window's own
// control is the target.
TControl* FindDragTarget(const rtl::TPoint& Pos, bool AllowDisabled) {
  TWinControl* W = FindControl(win::WindowFromPoint(Pos));
  if (!W) return nullptr;
  TControl* C = W->ControlAtPos(W->ScreenToClient(Pos), AllowDisabled);
  return C ? C : W;
}

TWinControl* FindFocusedControl() { return FindControl(win::GetFocus()); }

// ---------------------------------------------------------------------------------------------------
// TControl

TControl::TControl(rtl::TComponent* AOwner)
    : rtl::TComponent(AOwner),
      FControlStyle{TControlStyleItem::csCaptureMouse, TControlStyleItem::csClickEvents,
                    TControlStyleItem::csDoubleClicks},
      FFont(rtl::Create<TFont>()) {
  // Messages go through this field and not straight to WndProc, so that SetWindowProc can put
  // another procedure in between.
  FWindowProc = rtl::MakeMethod(this, &TControl::WndProc);
  FMargins = rtl::Create<TMargins>();
  // Margins count only for an aligned control that uses them; in other cases a change needs no new
  // layout.
  FMargins->OnChange = [this] {
    if (FParent && FAlignWithMargins && FAlign != TAlign::alNone) FParent->Realign();
  };
  FConstraints = rtl::Create<TSizeConstraints>();
  // Setting the present bounds again runs them through the new limits. If they still fit,
  // SetBounds returns without any event.
  FConstraints->OnChange = [this] { SetBounds(FLeft, FTop, FWidth, FHeight); };
}

// Tells the control of every change of its action.
class TControlActionLink : public TActionLink {
  OV_CLASS(TControlActionLink, TActionLink)
public:
  explicit TControlActionLink(TControl* AClient) : TActionLink(AClient), FControl(AClient) {}
  // Passes the change on to ActionChange, which copies the action's properties to the control
  // again.
  void Change() override {
    if (FAction) FControl->ActionChange(FAction);
  }

private:
  // Not owned. The control owns this link and frees it in its destructor, so the pointer stays
  // valid for the link's life.
  TControl* FControl;
};
OV_DEFINE_CLASS(TControlActionLink, "Vcl.Controls") {}

// Everything outside that may still point to this control is told first, and the owned objects are
// freed last. Leaving the parent can still call Invalidate or start a new layout.
TControl::~TControl() {
  if (GraphicCapture == this) GraphicCapture = nullptr;
  if (FActionLink) {
    FActionLink->Free();
    FActionLink = nullptr;
  }
  SetPopupMenu(nullptr);
  ForgetCursorControl(this);
  ForgetDragControl(this);
  if (FParent) FParent->RemoveControl(this);
  FFont->Free();
  FMargins->Free();
  FConstraints->Free();
}

// Copies the four values through SetBounds, so the owner gets one change event and lays out once,
// not four times.
void TMargins::Assign(rtl::TPersistent* Source) {
  if (auto* M = dynamic_cast<TMargins*>(Source)) {
    SetBounds(M->FLeft, M->FTop, M->FRight, M->FBottom);
    return;
  }
  rtl::TPersistent::Assign(Source);
}

void TMargins::SetBounds(int ALeft, int ATop, int ARight, int ABottom) {
  if (ALeft == FLeft && ATop == FTop && ARight == FRight && ABottom == FBottom) return;
  FLeft = ALeft;
  FTop = ATop;
  FRight = ARight;
  FBottom = ABottom;
  if (OnChange) OnChange();
}

void TMargins::Set(int& Field, int Value) {
  if (Field == Value) return;
  Field = Value;
  if (OnChange) OnChange();
}

void TControl::SetAlignWithMargins(bool Value) {
  if (Value == FAlignWithMargins) return;
  FAlignWithMargins = Value;
  if (FParent && FAlign != TAlign::alNone) FParent->Realign();
}

// Both checks come before the old parent is touched, so a refused parent leaves the control where
// it was. The anchor baseline is recorded anew at the end, since it must refer to the new parent's
// client size.
void TControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  if (AParent) {
    if (AParent == this) throw rtl::EInvalidOperation("A control cannot have itself as its parent");
    // Refuses a parent that lies inside this control. Such a loop would make the walks up the
    // FParent chain endless.
    if (auto* W = dynamic_cast<TWinControl*>(this); W && W->ContainsControl(AParent))
      throw rtl::EInvalidOperation("A control cannot have itself as its parent");
  }
  if (FParent) FParent->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
  UpdateAnchorRules();
  // A control that follows its parent's colour may show another one under the new parent.
  if (FParentColor) Invalidate();
}

// The size is clamped and constrained before it is compared. With a maximum width of 100 and a
// present width of 100, a request for 150 becomes 100 and, if the rest is equal too, ends without
// a repaint or an OnResize.
void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  AWidth = std::max(0, AWidth);
  AHeight = std::max(0, AHeight);
  FConstraints->Constrain(AWidth, AHeight);
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  rtl::TRect Old = GetBoundsRect();
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  // A direct move sets a new starting point for the anchors. A move made by ApplyAnchors must not,
  // because the next parent resize would then be measured from an already rounded result.
  if (!FAnchoring) UpdateAnchorRules();
  BoundsChanged(Old);
  // The class library reports moves as well as sizes through OnResize; callers lay out from it.
  Resize();
  // An aligned control that changes its bounds shifts its siblings as well. When the call comes
  // from the parent's own Realign, the parent's nesting counter turns this one into a no-op.
  if (FParent && FAlign != TAlign::alNone) FParent->Realign();
}

rtl::TRect TControl::GetClientRect() const { return rtl::TRect(0, 0, FWidth, FHeight); }

// Adds the part of the width outside the client area. With Width 200 and a client width of 184,
// asking for 300 sets Width to 316.
void TControl::SetClientWidth(int Value) { SetWidth(Value + (FWidth - GetClientWidth())); }
void TControl::SetClientHeight(int Value) { SetHeight(Value + (FHeight - GetClientHeight())); }

// Adds up the offsets along the parent chain: a control at Left 10 in a parent whose client origin
// is at 100 starts at 110.
rtl::TPoint TControl::GetClientOrigin() const {
  rtl::TPoint P{FLeft, FTop};
  if (FParent) {
    rtl::TPoint O = FParent->GetClientOrigin();
    P.X += O.X;
    P.Y += O.Y;
  }
  return P;
}

rtl::TPoint TControl::ClientToScreen(const rtl::TPoint& Point) const {
  rtl::TPoint O = GetClientOrigin();
  return rtl::TPoint{Point.X + O.X, Point.Y + O.Y};
}

rtl::TPoint TControl::ScreenToClient(const rtl::TPoint& Point) const {
  rtl::TPoint O = GetClientOrigin();
  return rtl::TPoint{Point.X - O.X, Point.Y - O.Y};
}

// Adds the offsets of this control and of the parents between it and AParent. A null AParent means
// the direct parent. Reaching the root without meeting AParent shows that it is not an ancestor,
// and the call throws.
rtl::TPoint TControl::ClientToParent(const rtl::TPoint& Point, TWinControl* AParent) const {
  if (!AParent) AParent = FParent;
  if (!AParent) throw rtl::EInvalidOperation("Control '" + GetName() + "' has no parent window");
  rtl::TPoint P = Point;
  const TControl* C = this;
  while (C && C != AParent) {
    P.X += C->FLeft;
    P.Y += C->FTop;
    C = C->FParent;
  }
  if (C != AParent) throw rtl::EInvalidOperation("Control '" + GetName() + "' is not a child of the given parent");
  return P;
}

void TControl::SetAlign(TAlign Value) {
  if (Value == FAlign) return;
  FAlign = Value;
  // Needed for alNone too, since the space this control gives up goes to its siblings.
  if (FParent) FParent->Realign();
}

void TControl::SetVisible(bool Value) {
  if (Value == FVisible) return;
  // Runs while FVisible still holds the old value; VisibleChanged then sees the new one.
  VisibleChanging();
  FVisible = Value;
  VisibleChanged();
}

void TControl::Show() {
  // The parents become visible too (a form is shown, not activated).
  if (FParent && !FParent->IsShowing()) FParent->Show();
  SetVisible(true);
}

void TControl::Hide() { SetVisible(false); }

// True only if the control and all its parents have their visible flag set. It looks at flags and
// not at windows, so it can be true before a window exists.
bool TControl::IsShowing() const {
  for (const TControl* C = this; C; C = C->FParent)
    if (!C->FVisible) return false;
  return true;
}

void TControl::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  EnabledChanged();
}

bool TControl::IsEnabledChain() const {
  for (const TControl* C = this; C; C = C->FParent)
    if (!C->FEnabled) return false;
  return true;
}

void TControl::SetText(const std::string& Value) {
  if (Value == FText) return;
  FText = Value;
  TextChanged();
}

// Goes up through parents that follow in turn, until one has its own colour or no parent.
TColor TControl::GetColor() const { return FParentColor && FParent ? FParent->GetColor() : FColor; }

namespace {
// Children that show a colour from up the chain paint again when it changes.
void InvalidateFollowers(TControl* Control) {
  auto* W = dynamic_cast<TWinControl*>(Control);
  if (!W) return;
  for (int I = 0; I < W->ControlCount(); ++I) {
    TControl* C = W->Controls(I);
    auto* CW = dynamic_cast<TWinControl*>(C);
    // A child with its own colour and background ends the walk in its branch, because the controls
    // below it take theirs from that child.
    if (C->GetParentColor() || (CW && CW->GetParentBackground())) {
      C->Invalidate();
      InvalidateFollowers(C);
    }
  }
}
}  // namespace

void TControl::SetColor(TColor Value) {
  // A colour set is one to be seen: it no longer follows the parent's colour or background.
  if (auto* W = dynamic_cast<TWinControl*>(this)) W->FParentBackground = false;
  // Setting the stored colour again still counts while the control follows its parent, as it ends
  // the following.
  if (Value == FColor && !FParentColor) return;
  FColor = Value;
  FParentColor = false;
  Invalidate();
  InvalidateFollowers(this);
}

// FColor is kept while the control follows its parent, so turning this off shows the earlier
// colour again.
void TControl::SetParentColor(bool Value) {
  if (Value == FParentColor) return;
  FParentColor = Value;
  Invalidate();
  InvalidateFollowers(this);
}

void TControl::SetCursor(TCursor Value) {
  FCursor = Value;
  CursorChanged(this);
}

// The menu is not owned. The free notification lets Notification clear the pointer when the menu
// is freed first, and it is withdrawn from the old menu when another takes its place.
void TControl::SetPopupMenu(TPopupMenu* Value) {
  if (Value == FPopupMenu) return;
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = Value;
  if (FPopupMenu) FPopupMenu->FreeNotification(this);
}

void TControl::Notification(rtl::TComponent* AComponent, rtl::TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == rtl::TOperation::opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
  // When the action is freed the link goes with it, otherwise a later click would run through a
  // dead action.
  if (Operation == rtl::TOperation::opRemove && FActionLink && AComponent == FActionLink->GetAction()) {
    FActionLink->Free();
    FActionLink = nullptr;
  }
}

TBasicAction* TControl::GetAction() const { return FActionLink ? FActionLink->GetAction() : nullptr; }

void TControl::SetAction(TBasicAction* Value) {
  if (Value == GetAction()) return;
  if (!Value) {
    // The link must exist here: Value is null and differs from GetAction, so GetAction found an
    // action through it.
    FActionLink->Free();
    FActionLink = nullptr;
    return;
  }
  if (!FActionLink) FActionLink = rtl::Create<TControlActionLink>(this);
  FActionLink->SetAction(Value);
  Value->FreeNotification(this);
  // Copies the action's present state at once, without waiting for its next change.
  ActionChange(Value);
}

// Overwrites caption, hint, enabled and visible with the action's values, so values set directly
// on the control last until the action's next change. An action that is not a TCustomAction has
// none of these to copy and is ignored.
void TControl::ActionChange(TBasicAction* Sender) {
  auto* A = dynamic_cast<TCustomAction*>(Sender);
  if (!A) return;
  SetCaption(A->GetCaption());
  SetHint(A->GetHint());
  SetEnabled(A->GetEnabled());
  SetVisible(A->GetVisible());
}

// A control without a window marks its rectangle in the parent's window. The background is not
// erased for an opaque control, which covers it itself.
void TControl::Invalidate() {
  if (!FVisible || !FParent || !FParent->HandleAllocated()) return;
  rtl::TRect R = GetBoundsRect();
  win::InvalidateRect(FParent->FHandle, &R, !FControlStyle.Contains(TControlStyleItem::csOpaque));
}

void TControl::Update() {
  if (FParent) FParent->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

// The end of the list is the front: PaintControls paints from the start, so later controls cover
// earlier ones, and ControlAtPos searches from the end.
void TControl::BringToFront() {
  if (!FParent) return;
  auto& L = FParent->FControls;
  L.erase(std::remove(L.begin(), L.end(), this), L.end());
  L.push_back(this);
  Invalidate();
}

void TControl::SendToBack() {
  if (!FParent) return;
  auto& L = FParent->FControls;
  L.erase(std::remove(L.begin(), L.end(), this), L.end());
  L.insert(L.begin(), this);
  Invalidate();
}

// Calls the window procedure directly, without the message queue, and returns its result.
// Exceptions reach the caller, unlike in MainWndProc.
win::LRESULT TControl::Perform(win::UINT Msg, win::WPARAM WParam, win::LPARAM LParam) {
  win::TMessage M{Msg, WParam, LParam, 0};
  FWindowProc(M);
  return M.Result;
}

// An empty Value puts the control's own WndProc back, so FWindowProc can be called without a test.
void TControl::SetWindowProc(TWndMethod Value) {
  FWindowProc = Value ? Value : rtl::MakeMethod(this, &TControl::WndProc);
}

// If OnClick is the same handler as the action's OnExecute, only the link runs, as calling both
// would run the handler twice.
void TControl::Click() {
  // A handler of its own wins over the action; the action's own handler runs through the action.
  TBasicAction* A = GetAction();
  if (OnClick && (!A || OnClick != A->OnExecute))
    OnClick(this);
  else if (FActionLink && A)
    FActionLink->Execute(this);
  else if (OnClick)
    OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

// The result decides whether the wheel message stops here or goes on to the parent.
bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, rtl::TPoint MousePos) {
  bool Handled = false;
  if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, Handled);
  return Handled;
}

// The position (-1, -1) stands for a request from the keyboard, and the menu then opens at the
// control's centre: at (40, 10) for a control of 80 by 20. If the event handler reports the
// request as handled, the control's own menu stays closed.
void TControl::DoContextPopup(rtl::TPoint MousePos, bool& Handled) {
  if (OnContextPopup) OnContextPopup(this, MousePos, Handled);
  if (Handled || !FPopupMenu || !FPopupMenu->GetAutoPopup()) return;
  rtl::TPoint Screen = (MousePos.X == -1 && MousePos.Y == -1)
                           ? ClientToScreen(rtl::TPoint{FWidth / 2, FHeight / 2})
                           : ClientToScreen(MousePos);
  FPopupMenu->SetPopupComponent(this);
  FPopupMenu->Popup(Screen.X, Screen.Y);
  Handled = true;
}

// Invalidates through the parent and not through Invalidate, which does nothing for a control that
// has just been hidden and would leave its picture on the parent.
void TControl::VisibleChanged() {
  if (FParent && FParent->HandleAllocated()) {
    rtl::TRect R = GetBoundsRect();
    win::InvalidateRect(FParent->FHandle, &R, 1);
  }
  if (FParent && FAlign != TAlign::alNone) FParent->Realign();
}

void TControl::EnabledChanged() { Invalidate(); }

// Marks the old place as well as the new one, so that the parent repaints what the control has
// uncovered.
void TControl::BoundsChanged(const rtl::TRect& OldBounds) {
  if (!FVisible || !FParent || !FParent->HandleAllocated()) return;
  rtl::TRect R = GetBoundsRect();
  win::InvalidateRect(FParent->FHandle, &OldBounds, 1);
  win::InvalidateRect(FParent->FHandle, &R, 1);
}

// Handles mouse messages, entering and leaving, and the context menu. Other messages pass without
// effect and leave Result as it was.
void TControl::WndProc(win::TMessage& Message) {
  if (IsMouseMessage(Message.Msg)) {
    HandleMouseMessage(Message);
    return;
  }
  switch (Message.Msg) {
    case CM_MOUSEENTER:
      if (OnMouseEnter) OnMouseEnter(this);
      break;
    case CM_MOUSELEAVE:
      if (OnMouseLeave) OnMouseLeave(this);
      break;
    case win::WM_CONTEXTMENU: {
      int SX = win::GET_X_LPARAM(Message.LParam), SY = win::GET_Y_LPARAM(Message.LParam);
      // The keyboard marker is no real position and must stay as it is; converted to client
      // coordinates it would no longer be recognised in DoContextPopup.
      rtl::TPoint P = (SX == -1 && SY == -1) ? rtl::TPoint{-1, -1} : ScreenToClient(rtl::TPoint{SX, SY});
      bool Handled = false;
      DoContextPopup(P, Handled);
      Message.Result = Handled ? 1 : 0;
      break;
    }
    default:
      break;
  }
}

// X and Y are client coordinates, except for the wheel, where they are screen coordinates. A
// running drag sees the message first and can take it away from the handlers below.
void TControl::HandleMouseMessage(win::TMessage& Message) {
  int X = win::GET_X_LPARAM(Message.LParam);
  int Y = win::GET_Y_LPARAM(Message.LParam);
  // Only the low word holds the key flags; for the wheel message the high word holds the distance
  // turned.
  TShiftState Shift = KeysToShiftState(Message.WParam & 0xFFFF);
  // Common to the three buttons. A second press of a double click calls DblClick first, if the
  // style allows it, and then MouseDown with ssDouble in the shift state.
  auto Down = [&](TMouseButton B, bool Double) {
    TShiftState S = Shift;
    if (Double) {
      S.Include(TShiftStateItem::ssDouble);
      if (FControlStyle.Contains(TControlStyleItem::csDoubleClicks)) DblClick();
    }
    MouseDown(B, S, X, Y);
  };
  if (DragMouseMessage(this, Message.Msg, rtl::TPoint(X, Y))) return;
  switch (Message.Msg) {
    case win::WM_MOUSEMOVE:
      // The cursor goes first, as WM_SETCURSOR comes before the move.
      ShowControlCursor(this);
      MouseMove(Shift, X, Y);
      break;
    case win::WM_LBUTTONDOWN:
    case win::WM_LBUTTONDBLCLK:
      // Remembers that the press began on this control; without it a release is not a click.
      if (FControlStyle.Contains(TControlStyleItem::csClickEvents)) FClicked = true;
      Down(TMouseButton::mbLeft, Message.Msg == win::WM_LBUTTONDBLCLK);
      break;
    case win::WM_LBUTTONUP: {
      // The flag is read and cleared before any handler runs, so a nested message or an exception
      // in a handler does not leave an old press behind.
      bool WasClicked = FClicked;
      FClicked = false;
      MouseUp(TMouseButton::mbLeft, Shift, X, Y);
      // A click needs the release inside the client area too. For a control 80 wide, a release at
      // X 85 after dragging out calls MouseUp but not Click.
      if (WasClicked && GetClientRect().Contains(rtl::TPoint{X, Y})) Click();
      break;
    }
    case win::WM_RBUTTONDOWN:
    case win::WM_RBUTTONDBLCLK:
      Down(TMouseButton::mbRight, Message.Msg == win::WM_RBUTTONDBLCLK);
      break;
    case win::WM_RBUTTONUP: {
      MouseUp(TMouseButton::mbRight, Shift, X, Y);
      // What the platform's default handling does with a right release: ask for the context menu.
      rtl::TPoint S = ClientToScreen(rtl::TPoint{X, Y});
      // The message carries screen coordinates, which WndProc turns back into client ones. Going
      // through Perform lets a replaced window procedure see the request as well.
      Perform(win::WM_CONTEXTMENU, 0, win::MakeLParam(S.X, S.Y));
      break;
    }
    case win::WM_MBUTTONDOWN:
    case win::WM_MBUTTONDBLCLK:
      Down(TMouseButton::mbMiddle, Message.Msg == win::WM_MBUTTONDBLCLK);
      break;
    case win::WM_MBUTTONUP:
      MouseUp(TMouseButton::mbMiddle, Shift, X, Y);
      break;
    case win::WM_MOUSEWHEEL: {
      rtl::TPoint P{X, Y};  // screen coordinates
      bool Handled = DoMouseWheel(Shift, win::GET_WHEEL_DELTA_WPARAM(Message.WParam), P);
      if (!Handled && FParent) {
        // An unhandled wheel turn climbs from parent to parent until one handles it. The
        // coordinates can be passed on unchanged because they refer to the screen.
        Message.Result = FParent->Perform(Message.Msg, Message.WParam, Message.LParam);
        return;
      }
      Message.Result = Handled ? 1 : 0;
      break;
    }
    default:
      break;
  }
}

// ---------------------------------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(rtl::TComponent* AOwner) : TControl(AOwner) {
  FControlStyle.Include(TControlStyleItem::csAcceptsControls);
}

void TWinControl::BeforeDestruction() { inherited::BeforeDestruction(); }

// Children go before the window they live in, and the window goes before this control leaves its
// parent.
TWinControl::~TWinControl() {
  DestroyControls();
  DestroyHandle();
  // Done here although the base destructor does it too: by then the object is no longer a
  // TWinControl to dynamic_cast, and RemoveControl would not tell the forms to let go of the
  // focus.
  if (FParent) FParent->RemoveControl(this);
  delete FWindowImage;
  FWindowImage = nullptr;
}

// Each child leaves the list before it is freed. This ends the loop, and the child's destructor
// finds no parent to call back. Starting at the back avoids shifting the rest.
void TWinControl::DestroyControls() {
  while (!FControls.empty()) {
    TControl* C = FControls.back();
    RemoveControl(C);
    C->Free();
  }
}

// Asking for the handle creates the window if there is none, and through CreateHandle the windows
// of the parents too.
win::HWND TWinControl::GetHandle() {
  HandleNeeded();
  return FHandle;
}

void TWinControl::HandleNeeded() {
  if (!FHandle) CreateHandle();
}

// The parent's window must exist first, as the new one is created inside it. Text, enabled and
// visible state are then copied from the fields, which are kept also while there is no window.
void TWinControl::CreateHandle() {
  if (FHandle) return;
  win::HWND ParentHandle = FParent ? FParent->GetHandle() : nullptr;
  if (FHandle) return;  // made while the parent's window was made
  FHandle = win::CreateWindowToken([this](win::TMessage& M) { MainWndProc(M); }, ParentHandle, GetBoundsRect(),
                                   false);
  // From here on FindControl knows the window; ForgetHandle takes the entry out again.
  HandleMap()[FHandle] = this;
  win::SetWindowTextW(FHandle, GetText());
  if (!GetEnabled()) win::EnableWindow(FHandle, 0);
  if (GetVisible()) win::ShowWindow(FHandle, win::SW_SHOW);
  // Walks a copy, because creating a child's window can run code that changes the list. Hidden
  // children get no window yet; VisibleChanged creates it when they are first shown.
  for (TControl* C : std::vector<TControl*>(FControls))
    if (auto* W = dynamic_cast<TWinControl*>(C); W && W->GetVisible() && !W->FHandle) W->CreateHandle();
}

// Destroys the children's windows first, so each child clears its own handle in order. The flag
// stops a second call that arrives while the first is still running.
void TWinControl::DestroyHandle() {
  if (!FHandle || FDestroyingHandle) return;
  FDestroyingHandle = true;
  for (TControl* C : std::vector<TControl*>(FControls))
    if (auto* W = dynamic_cast<TWinControl*>(C)) W->DestroyHandle();
  DestroyWnd();
  FDestroyingHandle = false;
}

void TWinControl::DestroyWnd() {
  win::HWND H = FHandle;
  if (!H) return;
  win::DestroyWindow(H);  // its WM_NCDESTROY forgets the handle
  // A replaced window procedure may keep that message to itself, so the handle is dropped here if
  // it is still set. The comparison leaves alone a new window created in the meantime.
  if (FHandle == H) ForgetHandle();
}

// Can be reached twice for one window, from WM_NCDESTROY and from DestroyWnd; the second call does
// nothing. The map entry goes first, since FHandle is its key.
void TWinControl::ForgetHandle() {
  if (!FHandle) return;
  HandleMap().erase(FHandle);
  FHandle = nullptr;
}

TControl* TWinControl::Controls(int Index) const {
  if (Index < 0 || Index >= ControlCount())
    throw rtl::EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FControls[static_cast<size_t>(Index)];
}

int TWinControl::WinControlCount() const {
  int N = 0;
  for (TControl* C : FControls)
    if (dynamic_cast<TWinControl*>(C)) ++N;
  return N;
}

// Takes the control out of its previous parent first, so it is in one list at a time. Null and a
// control that is already a child are ignored. SetParent makes the check for loops before it calls
// this.
void TWinControl::InsertControl(TControl* AControl) {
  if (!AControl || AControl->FParent == this) return;
  if (AControl->FParent) AControl->FParent->RemoveControl(AControl);
  FControls.push_back(AControl);
  AControl->FParent = this;
  if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
    // Without a window of its own this parent creates nothing yet; its CreateHandle makes the
    // child's window later.
    if (FHandle && W->GetVisible()) W->CreateHandle();
  } else {
    AControl->Invalidate();
  }
  if (AControl->FAlign != TAlign::alNone) Realign();
}

// Takes the control out of the list but does not free it. A control that is not a child here is
// ignored, which lets destructors call this again without harm.
void TWinControl::RemoveControl(TControl* AControl) {
  auto It = std::find(FControls.begin(), FControls.end(), AControl);
  if (It == FControls.end()) return;
  if (auto* W = dynamic_cast<TWinControl*>(AControl)) {
    // The focus is recorded on the outermost form (a docked form's controls report to it), and a
    // docked form may hold its own active control too: both must let go of the leaving control.
    TCustomForm* Top = GetParentForm(this);
    if (Top) Top->DefocusControl(W, true);
    if (TCustomForm* Near = GetParentForm(this, false); Near && Near != Top) Near->DefocusControl(W, true);
    W->DestroyHandle();
  } else {
    // Must come while FParent is still set, since Invalidate marks the area in the parent's
    // window.
    AControl->Invalidate();
  }
  // Searched for again, because letting go of the focus and destroying the window can run handlers
  // that change the list and make the first iterator invalid.
  FControls.erase(std::find(FControls.begin(), FControls.end(), AControl));
  AControl->FParent = nullptr;
  if (AControl->FAlign != TAlign::alNone) Realign();
}

// Looks at the parents of AControl and so does not count a control as containing itself; SetParent
// tests that case on its own. Null gives false.
bool TWinControl::ContainsControl(TControl* AControl) const {
  for (TControl* C = AControl ? AControl->FParent : nullptr; C; C = C->FParent)
    if (C == this) return true;
  return false;
}

// Searches from the front control to the back one, among direct children only, with Pos in this
// control's client coordinates. A hidden or, unless allowed, disabled control is passed over, and
// one behind it can be found.
TControl* TWinControl::ControlAtPos(const rtl::TPoint& Pos, bool AllowDisabled, bool AllowWinControls) const {
  for (auto It = FControls.rbegin(); It != FControls.rend(); ++It) {
    TControl* C = *It;
    if (!AllowWinControls && dynamic_cast<TWinControl*>(C)) continue;
    if (!C->FVisible || (!AllowDisabled && !C->FEnabled)) continue;
    if (C->GetBoundsRect().Contains(Pos)) return C;
  }
  return nullptr;
}

TControl* TWinControl::FindChildControl(const std::string& ControlName) const {
  for (TControl* C : FControls)
    if (rtl::SameText(C->GetName(), ControlName)) return C;
  return nullptr;
}

// Moves the anchored controls first and then shares out the client area among the aligned ones.
// The counter makes calls that come back from the children's SetBounds return at once, as they
// would otherwise recurse.
void TWinControl::Realign() {
  if (FAlignLevel > 0) return;
  ++FAlignLevel;
  try {
    for (TControl* C : std::vector<TControl*>(FControls))
      if (C->FAlign == TAlign::alNone) C->ApplyAnchors();
    rtl::TRect R = GetClientRect();
    AlignControls(R);
  } catch (...) {
    --FAlignLevel;
    throw;
  }
  --FAlignLevel;
}

void TWinControl::DisableAlign() { ++FAlignLevel; }

// Calls may be nested: only the one that brings the counter to 0 lays out, once for all changes
// made meanwhile. A call without a matching DisableAlign does nothing.
void TWinControl::EnableAlign() {
  if (FAlignLevel > 0 && --FAlignLevel == 0) Realign();
}

void TWinControl::AlignControls(rtl::TRect& Rect) {
  auto Place = [&](TAlign A) {
    // Among controls of the same alignment the order in FControls decides: of two top controls the
    // earlier one in the list lies higher.
    for (TControl* C : std::vector<TControl*>(FControls)) {
      if (C->FAlign != A || !C->FVisible) continue;
      // With margins the control is placed inside the space minus its margins, and the space it
      // takes from the rest includes them.
      int ML = 0, MT = 0, MR = 0, MB = 0;
      if (C->FAlignWithMargins) {
        ML = C->FMargins->GetLeft();
        MT = C->FMargins->GetTop();
        MR = C->FMargins->GetRight();
        MB = C->FMargins->GetBottom();
      }
      const int W = C->FWidth, H = C->FHeight;
      // Margins wider than the space left give a size of 0 and not a negative one.
      const int SpanW = std::max(0, Rect.Width() - ML - MR), SpanH = std::max(0, Rect.Height() - MT - MB);
      switch (A) {
        case TAlign::alTop:
          C->SetBounds(Rect.Left + ML, Rect.Top + MT, SpanW, H);
          Rect.Top += H + MT + MB;
          break;
        case TAlign::alBottom:
          C->SetBounds(Rect.Left + ML, Rect.Bottom - H - MB, SpanW, H);
          Rect.Bottom -= H + MT + MB;
          break;
        case TAlign::alLeft:
          C->SetBounds(Rect.Left + ML, Rect.Top + MT, W, SpanH);
          Rect.Left += W + ML + MR;
          break;
        case TAlign::alRight:
          C->SetBounds(Rect.Right - W - MR, Rect.Top + MT, W, SpanH);
          Rect.Right -= W + ML + MR;
          break;
        case TAlign::alClient:
          // Rect is not reduced here, so several client controls lie over each other in the same
          // space.
          C->SetBounds(Rect.Left + ML, Rect.Top + MT, SpanW, SpanH);
          break;
        default:
          break;
      }
    }
  };
  // The order gives top and bottom controls the full width and leaves left and right ones the
  // height between them. Client must come last, as it takes the rest.
  Place(TAlign::alTop);
  Place(TAlign::alBottom);
  Place(TAlign::alLeft);
  Place(TAlign::alRight);
  Place(TAlign::alClient);
}

// The walk stops before the form, so a control on a hidden or disabled form can still be given the
// focus there. Without a form the answer is false.
bool TWinControl::CanFocus() const {
  TCustomForm* Form = GetParentForm(const_cast<TWinControl*>(this));
  if (!Form) return false;
  for (const TControl* C = this; C && C != Form; C = C->FParent)
    if (!C->FVisible || !C->FEnabled) return false;
  return true;
}

bool TWinControl::Focused() const { return FHandle && win::GetFocus() == FHandle; }

// Within a form the form decides and records the active control. Without one the focus is set
// directly, and the window is created if need be.
void TWinControl::SetFocus() {
  if (TCustomForm* Form = GetParentForm(this)) {
    Form->FocusControl(this);
    return;
  }
  win::SetFocus(GetHandle());
}

// The position among the window controls of the parent's list; graphic controls are not counted.
// In a list of one graphic and two window controls the last has tab order 1.
int TWinControl::GetTabOrder() const {
  if (!FParent) return -1;
  int N = 0;
  for (TControl* C : FParent->FControls) {
    if (C == this) return N;
    if (dynamic_cast<TWinControl*>(C)) ++N;
  }
  return -1;
}

// Tab order and front-to-back order share one list, so this changes both. The control is taken out
// and put before the window control that then has index Value: moving A to 1 in A, B, C gives B,
// A, C. A negative value or one past the end puts it last.
void TWinControl::SetTabOrder(int Value) {
  if (!FParent) return;
  auto& L = FParent->FControls;
  L.erase(std::remove(L.begin(), L.end(), this), L.end());
  int N = 0;
  auto It = L.begin();
  for (; It != L.end(); ++It) {
    if (!dynamic_cast<TWinControl*>(*It)) continue;
    if (N == Value) break;
    ++N;
  }
  L.insert(It, this);
}

void TWinControl::Invalidate() {
  if (FHandle) win::InvalidateRect(FHandle, nullptr, !FControlStyle.Contains(TControlStyleItem::csOpaque));
}

void TWinControl::Update() {
  if (FHandle) win::UpdateWindow(FHandle);
}

void TWinControl::SetParent(TWinControl* AParent) { TControl::SetParent(AParent); }

void TWinControl::SetParentBackground(bool Value) {
  if (Value == FParentBackground) return;
  FParentBackground = Value;
  Invalidate();
}

// Finds the nearest control up the chain that does not show its parent's background, or the root,
// and takes its colour.
TColor TWinControl::BackgroundColor() const {
  const TWinControl* C = this;
  while (C->FParentBackground && C->FParent) C = C->FParent;
  return C->GetColor();
}

// Without a window there is nothing to renew. The children's windows are destroyed along with this
// one, and CreateHandle makes those of the visible children again.
void TWinControl::RecreateWnd() {
  if (!FHandle) return;
  DestroyHandle();
  HandleNeeded();
  Invalidate();
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

// Exceptions must not travel through the platform's window procedure, so they stop here and go to
// the application's handler. Without an Application object they are dropped.
void TWinControl::MainWndProc(win::TMessage& Message) {
  try {
    GetWindowProc()(Message);
  } catch (...) {
    if (Application) Application->HandleException(this);
  }
}

// Key is passed by reference: a handler that sets it to 0 has used the key up, and the callers
// then stop passing it on.
void TWinControl::KeyDown(uint16_t& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(uint16_t& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char16_t& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}

// Offers the key to a running drag, the form's action shortcuts, the form's key preview, the main
// menu, the control and last the dialog buttons, and stops at the first that takes it. True means
// the key was used. Moving a stage changes who wins when two want the same key.
bool TWinControl::DoKeyDown(win::TMessage& Message) {
  uint16_t Key = static_cast<uint16_t>(Message.WParam);
  TShiftState Shift = KeyboardStateToShiftState();
  if (DragKey(Key)) return true;
  TCustomForm* Form = GetParentForm(this);
  if (Form) {
    // Action shortcuts come before the form's key preview, as the class library dispatches them.
    if (Key != 0 && Form->IsShortCut(ShortCut(Key, Shift))) return true;
    if (Form != this && Form->GetKeyPreview()) {
      static_cast<TWinControl*>(Form)->KeyDown(Key, Shift);
      // The form's preview has used the key, so neither the menu nor the control may see it.
      if (Key == 0) return true;
    }
    if (TMainMenu* Menu = Form->GetMenu(); Menu && Menu->IsShortCut(ShortCut(Key, Shift))) return true;
  }
  KeyDown(Key, Shift);
  // What the control left goes to the dialog: Enter and Escape press its buttons.
  if (Key != 0 && Form && !Shift.Contains(TShiftStateItem::ssAlt) && !Shift.Contains(TShiftStateItem::ssCtrl) &&
      PressDialogButton(Form, Key))
    return true;
  return Key == 0;
}

// The form's preview comes before the control here too, but shortcuts and dialog buttons have no
// part in it, as they act on the press.
bool TWinControl::DoKeyUp(win::TMessage& Message) {
  uint16_t Key = static_cast<uint16_t>(Message.WParam);
  TShiftState Shift = KeyboardStateToShiftState();
  TCustomForm* Form = GetParentForm(this);
  if (Form && Form != this && Form->GetKeyPreview()) {
    static_cast<TWinControl*>(Form)->KeyUp(Key, Shift);
    if (Key == 0) return true;
  }
  KeyUp(Key, Shift);
  return Key == 0;
}

// Key is one UTF-16 unit, so a character outside the basic plane comes as two calls.
bool TWinControl::DoKeyPress(win::TMessage& Message) {
  char16_t Key = static_cast<char16_t>(Message.WParam);
  TCustomForm* Form = GetParentForm(this);
  if (Form && Form != this && Form->GetKeyPreview()) {
    static_cast<TWinControl*>(Form)->KeyPress(Key);
    if (Key == 0) return true;
  }
  KeyPress(Key);
  return Key == 0;
}

// The image is kept between paints and only Rect is drawn anew. On a change of size the old
// content is therefore copied to the new image, or everything outside Rect would be lost.
void TWinControl::PaintHandler(const rtl::TRect& Rect) {
  const rtl::TRect Client = GetClientRect();
  if (!FWindowImage || FWindowImage->Width() != Client.Width() || FWindowImage->Height() != Client.Height()) {
    auto* Grown = new gfx::TImage(Client.Width(), Client.Height());
    if (FWindowImage) {
      gfx::TPainter P(*Grown);
      P.DrawImage(*FWindowImage, 0, 0);
      delete FWindowImage;
    }
    FWindowImage = Grown;
  }
  PaintInto(*FWindowImage, rtl::TPoint(0, 0), Rect);
}

// Paints the background, then the control itself, then its graphic children on top. Image and
// Origin are put in fields for PaintOnCanvas and PaintControls. The previous values come back at
// the end, even after an exception, because PaintTo may be called in the middle of a window's own
// paint pass.
void TWinControl::PaintInto(gfx::TImage& Image, const rtl::TPoint& Origin, const rtl::TRect& Rect) {
  gfx::TImage* const OldImage = std::exchange(FPaintImage, &Image);
  const rtl::TPoint OldOrigin = std::exchange(FPaintOrigin, Origin);
  try {
    {
      // The background, as the window's erase does it.
      gfx::TPainter P(Image);
      P.SetAntialias(false);
      gfx::TPath Area;
      // Rect is in client coordinates, and Origin says where the client area begins in the image.
      Area.AddRect(Origin.X + Rect.Left, Origin.Y + Rect.Top, Rect.Width(), Rect.Height());
      P.Fill(Area, gfx::TPaint::Solid(ColorToARGB(BackgroundColor())), gfx::TFillRule::NonZero);
    }
    PaintWindow(Rect);
    PaintControls(Rect);
  } catch (...) {
    FPaintImage = OldImage;
    FPaintOrigin = OldOrigin;
    throw;
  }
  FPaintImage = OldImage;
  FPaintOrigin = OldOrigin;
}

// PaintInto draws only the graphic children, so child windows are painted here by recursion, after
// their parent and in list order. X and Y add up on the way down: a button at Left 5 in a panel at
// Left 20 is drawn at X 25 from the start.
void TWinControl::PaintTo(TCanvas* Canvas, int X, int Y) {
  if (!Canvas) return;
  if (!Canvas->GetTarget()) throw rtl::EInvalidOperation("Canvas does not allow drawing");
  const rtl::TPoint Origin(Canvas->GetOrigin().X + X, Canvas->GetOrigin().Y + Y);
  PaintInto(*Canvas->GetTarget(), Origin, GetClientRect());
  for (TControl* C : std::vector<TControl*>(FControls)) {
    auto* W = dynamic_cast<TWinControl*>(C);
    if (W && W->GetVisible() && std::find(FControls.begin(), FControls.end(), C) != FControls.end())
      W->PaintTo(Canvas, X + W->GetLeft(), Y + W->GetTop());
  }
}

// A plain window control shows only its background; TCustomControl overrides this to draw.
void TWinControl::PaintWindow(const rtl::TRect&) {}

// Gives the canvas a target for the length of one Paint call. FPaintImage is set by PaintInto, so
// this belongs inside a paint pass. Font and brush colour are set each time, so changes from the
// last Paint do not carry over.
void TWinControl::PaintOnCanvas(TCanvas* Canvas, const rtl::TRect& Rect, const std::function<void()>& Paint) {
  Canvas->SetTarget(FPaintImage, FPaintOrigin);
  Canvas->SetClipRect(Rect);
  Canvas->SetFont(GetFont());
  Canvas->GetBrush()->SetColor(GetColor());
  try {
    Paint();
  } catch (...) {
    Canvas->SetTarget(nullptr);
    throw;
  }
  // Outside a paint pass the canvas draws nowhere.
  Canvas->SetTarget(nullptr);
}

void TWinControl::PaintControls(const rtl::TRect& Rect) {
  for (TControl* C : std::vector<TControl*>(FControls)) {
    auto* G = dynamic_cast<TGraphicControl*>(C);
    if (!G || !G->FVisible || std::find(FControls.begin(), FControls.end(), C) == FControls.end()) continue;
    // Controls outside the area to be painted are skipped, and the others are clipped to their
    // part of it.
    const rtl::TRect Hit = rtl::TRect::Intersect(Rect, G->GetBoundsRect());
    if (Hit.IsEmpty()) continue;
    // The clip is moved into the child's coordinates: an area from 30 to 50 over a child at Left
    // 20 becomes 10 to 30.
    G->FCanvas->SetClipRect(rtl::TRect(Hit.Left - G->FLeft, Hit.Top - G->FTop, Hit.Right - G->FLeft,
                                       Hit.Bottom - G->FTop));
    G->FCanvas->SetTarget(FPaintImage, rtl::TPoint(FPaintOrigin.X + G->FLeft, FPaintOrigin.Y + G->FTop));
    G->FCanvas->SetFont(G->GetFont());
    try {
      G->Paint();
    } catch (...) {
      G->FCanvas->SetTarget(nullptr);
      throw;
    }
    G->FCanvas->SetTarget(nullptr);
  }
}

// Deals with window messages here, hands mouse messages over a graphic child to that child, and
// leaves the rest to TControl::WndProc.
void TWinControl::WndProc(win::TMessage& Message) {
  switch (Message.Msg) {
    case win::WM_PAINT: {
      win::PAINTSTRUCT PS;
      // Each BeginPaint needs its EndPaint, on an exception as well. BeginPaint also marks the
      // area as painted; without that the platform would keep sending WM_PAINT.
      win::BeginPaint(FHandle, &PS);
      try {
        if (!PS.rcPaint.IsEmpty()) PaintHandler(PS.rcPaint);
      } catch (...) {
        win::EndPaint(FHandle, &PS);
        throw;
      }
      win::EndPaint(FHandle, &PS);
      return;
    }
    case win::WM_SETFOCUS:
      // Keeps the form's record right when the platform moves the focus by itself.
      if (TCustomForm* Form = GetParentForm(this)) Form->SetFocusedControl(this);
      return;
    case win::WM_KILLFOCUS:
      return;
    case win::WM_KEYDOWN:
    case win::WM_SYSKEYDOWN:
      if (DoKeyDown(Message)) Message.Result = 0;
      return;
    case win::WM_KEYUP:
    case win::WM_SYSKEYUP:
      if (DoKeyUp(Message)) Message.Result = 0;
      return;
    case win::WM_CHAR:
      if (DoKeyPress(Message)) Message.Result = 0;
      return;
    // The last message a window gets; after it the handle is worthless and may be given to another
    // window.
    case win::WM_NCDESTROY:
      ForgetHandle();
      return;
    case win::WM_SIZE:
    case win::WM_MOVE:
    case win::WM_SHOWWINDOW:
    case win::WM_DESTROY:
      // The control's own state is the source of these.
      return;
    default:
      break;
  }
  // The wheel is left out because it goes to this control and then up the parents, and its
  // coordinates are not client ones.
  if (IsMouseMessage(Message.Msg) && Message.Msg != win::WM_MOUSEWHEEL) {
    // Over a graphic child: the child gets it, in its own coordinates.
    rtl::TPoint P{win::GET_X_LPARAM(Message.LParam), win::GET_Y_LPARAM(Message.LParam)};
    // A graphic child pressed with a button keeps the mouse until the release (a drag may leave it).
    TControl* C = GraphicCapture && GraphicCapture->FParent == this ? GraphicCapture : ControlAtPos(P, false);
    if (C) {
      const bool Down = Message.Msg == win::WM_LBUTTONDOWN || Message.Msg == win::WM_RBUTTONDOWN ||
                        Message.Msg == win::WM_MBUTTONDOWN;
      const bool Up = Message.Msg == win::WM_LBUTTONUP || Message.Msg == win::WM_RBUTTONUP ||
                      Message.Msg == win::WM_MBUTTONUP;
      // The first button pressed decides who holds the mouse; further presses do not change it
      // until the release.
      if (Down && !GraphicCapture && C->FControlStyle.Contains(TControlStyleItem::csCaptureMouse)) {
        GraphicCapture = C;
        // The platform knows only windows, so this window takes the capture for the child. Moves
        // outside it then still arrive.
        win::SetCapture(GetHandle());
      }
      // The position is moved into the child's coordinates: 35 over a child at Left 20 arrives as
      // 15.
      Message.Result = C->Perform(Message.Msg, Message.WParam, win::MakeLParam(P.X - C->FLeft, P.Y - C->FTop));
      // A handler may have freed the child, whose destructor clears GraphicCapture. Comparing
      // pointers does not touch the child, so it works in that case too.
      if (Up && GraphicCapture == C) {
        GraphicCapture = nullptr;
        // Released only if this window still holds it, since a handler may have given the capture
        // to another window.
        if (win::GetCapture() == FHandle) win::ReleaseCapture();
      }
      return;
    }
  }
  TControl::WndProc(Message);
}

// The form moves the focus away before the window is hidden, so that it does not stay on a control
// that cannot be seen.
void TWinControl::VisibleChanged() {
  if (!GetVisible()) {
    if (FParent)
      if (TCustomForm* Form = GetParentForm(this)) Form->DefocusControl(this, false);
    if (FHandle) win::ShowWindow(FHandle, win::SW_HIDE);
  } else if (FHandle) {
    win::ShowWindow(FHandle, win::SW_SHOW);
  } else if (FParent && FParent->FHandle) {
    // A control that was hidden when its parent's window was made has no window yet and gets it
    // now.
    CreateHandle();
  }
  if (FParent && GetAlign() != TAlign::alNone) FParent->Realign();
}

void TWinControl::EnabledChanged() {
  // As with hiding, the focus must leave before the window stops taking input.
  if (!GetEnabled() && FParent)
    if (TCustomForm* Form = GetParentForm(this)) Form->DefocusControl(this, false);
  if (FHandle) win::EnableWindow(FHandle, GetEnabled() ? 1 : 0);
  Invalidate();
}

// The platform moves the window and repaints it and what it uncovers, so the parent's rectangles
// need no marking as in the base method.
void TWinControl::BoundsChanged(const rtl::TRect&) {
  if (FHandle) win::MoveWindow(FHandle, GetLeft(), GetTop(), GetWidth(), GetHeight(), 1);
}

void TWinControl::TextChanged() {
  if (FHandle) win::SetWindowTextW(FHandle, GetText());
  Invalidate();
}

// Children are laid out before OnResize runs, so its handler sees them in their new places.
void TWinControl::Resize() {
  Realign();
  TControl::Resize();
}

// ---------------------------------------------------------------------------------------------------
// TCustomControl / TGraphicControl

TCustomControl::TCustomControl(rtl::TComponent* AOwner)
    : TWinControl(AOwner), FCanvas(rtl::Create<TControlCanvas>()) {
  FCanvas->SetControl(this);
}

// The base destructor makes the same two calls again, which then do nothing: the list is empty and
// the handle is null.
TCustomControl::~TCustomControl() {
  // Children and the window go first: nothing may paint on a freed canvas.
  DestroyControls();
  DestroyHandle();
  FCanvas->Free();
  FCanvas = nullptr;
}

// Runs the virtual Paint with the canvas set up for the current paint pass, so descendants draw
// without knowing where the image comes from.
void TCustomControl::PaintWindow(const rtl::TRect& Rect) {
  PaintOnCanvas(FCanvas, Rect, [this] { Paint(); });
}

TGraphicControl::TGraphicControl(rtl::TComponent* AOwner)
    : TControl(AOwner), FCanvas(rtl::Create<TControlCanvas>()) {
  // The canvas gets its control here, but a target only while PaintControls paints this control.
  FCanvas->SetControl(this);
}

TGraphicControl::~TGraphicControl() {
  // Leaves the parent before the canvas is freed, so that the parent's PaintControls cannot reach
  // a control without one.
  if (GetParent()) GetParent()->RemoveControl(this);
  FCanvas->Free();
}

}  // namespace vcl
