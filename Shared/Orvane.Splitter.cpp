/*
 * Implements a splitter that measures a mouse drag and leaves the resizing to its owner's event
 * handlers. A press puts the splitter in the drag state, hooks the parent's window procedure and
 * shows the overlay; the parent's mouse messages then come back through Perform to MouseMove and
 * MouseUp. Both turn the pointer position into a movement with MovementAt, which places the
 * overlay during the drag and is reported at release. FMouseState, FCaptureParent, FParentWndProc
 * and FOverlay together describe a running drag, and EndDrag must undo the last three before the
 * splitter goes away.
 */
#include "Shared/Orvane.Splitter.h"

#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"
#include "win/Windows.h"

namespace penmark {

OV_DEFINE_CLASS(TOvSplitterOverlay, "Orvane.Splitter") {}
OV_DEFINE_CLASS(TOvSplitter, "Orvane.Splitter") {
  B.Property("OverlayAlpha", &TOvSplitter::GetOverlayAlpha, &TOvSplitter::SetOverlayAlpha)
      .Default(TOvSplitter::DefaultOverlayAlpha);
  B.Property("OverlayColor", &TOvSplitter::GetOverlayColor, &TOvSplitter::SetOverlayColor).Default(vcl::cl3DDkShadow);
  B.Property("Size", &TOvSplitter::GetSize, &TOvSplitter::SetSize).Default(TOvSplitter::DefaultSize);
}

using vcl::TAlign;

namespace {

bool IsSupported(TAlign A) {
  return A == TAlign::alTop || A == TAlign::alBottom || A == TAlign::alLeft || A == TAlign::alRight;
}

TOvSplitterDirection DirectionOf(TAlign A) {
  OV_ASSERT(IsSupported(A), "A splitter is aligned to one of its parent's edges");
  return A == TAlign::alTop || A == TAlign::alBottom ? TOvSplitterDirection::sdUpDown
                                                     : TOvSplitterDirection::sdLeftRight;
}

}  // namespace

// --- the overlay ---------------------------------------------------------------------------------

TOvSplitterOverlay::TOvSplitterOverlay(TOvSplitter* Splitter) : vcl::TForm(Splitter), FSplitter(Splitter) {
  SetBorderStyle(vcl::TFormBorderStyle::bsNone);
  OnPaint = rtl::MakeMethod(this, &TOvSplitterOverlay::OverlayPaint);
}

void TOvSplitterOverlay::OverlayPaint(rtl::TObject*) {
  // The plain fill comes first, so an OnOverlayPaint handler draws on top of it and may leave
  // parts untouched.
  GetCanvas()->GetBrush()->SetColor(GetColor());
  GetCanvas()->FillRect(GetClientRect());
  if (!FSplitter->OnOverlayPaint) return;
  FSplitter->OnOverlayPaint(FSplitter, GetCanvas(), GetClientRect(), FSplitter->GetDirection());
}

// --- the splitter --------------------------------------------------------------------------------

TOvSplitter::TOvSplitter(rtl::TComponent* AOwner) : vcl::TGraphicControl(AOwner) {
  // The inherited setter is called because TOvSplitter::SetAlign first reads the current size and
  // direction, which asserts an edge alignment that a new control does not have yet.
  vcl::TControl::SetAlign(TAlign::alLeft);
  SetCursor(vcl::crHSplit);
  SetWidth(DefaultSize);
  SetColor(vcl::clBtnFace);
}

void TOvSplitter::BeforeDestruction() {
  // This runs before the inherited teardown, while the parent can still get its window procedure
  // back. The state is assigned directly, since SetMouseState could invalidate a control that is
  // being destroyed.
  if (FMouseState == TOvSplitterMouseoverState::moDrag || FOverlay) {
    EndDrag();
    FMouseState = TOvSplitterMouseoverState::moNone;
  }
  vcl::TGraphicControl::BeforeDestruction();
}

TAlign TOvSplitter::GetAlign() const {
  TAlign A = vcl::TControl::GetAlign();
  OV_ASSERT(IsSupported(A), "A splitter is aligned to one of its parent's edges");
  return A;
}

void TOvSplitter::SetAlign(TAlign Value) {
  if (!IsSupported(Value)) throw rtl::Exception("Alignment cannot be client, none, or custom");
  // Size and direction are read before the alignment changes, because both depend on it. A
  // splitter 6 wide and 200 high that goes from alLeft to alTop has an old size of 6, which then
  // becomes its height; without this the bar would be 200 thick.
  const int32_t OldSize = GetSize();
  const TOvSplitterDirection OldDirection = GetDirection();
  vcl::TControl::SetAlign(Value);
  if (GetDirection() != OldDirection) SetSize(OldSize);
  SetCursor(GetDirection() == TOvSplitterDirection::sdLeftRight ? vcl::crHSplit : vcl::crVSplit);
}

TOvSplitterDirection TOvSplitter::GetDirection() const { return DirectionOf(vcl::TControl::GetAlign()); }

int32_t TOvSplitter::GetSize() const {
  return GetDirection() == TOvSplitterDirection::sdLeftRight ? GetWidth() : GetHeight();
}

void TOvSplitter::SetSize(int32_t Value) {
  if (GetDirection() == TOvSplitterDirection::sdLeftRight)
    SetWidth(Value);
  else
    SetHeight(Value);
}

vcl::TControl* TOvSplitter::GetAdjacentControl() const {
  vcl::TWinControl* Parent = GetParent();
  if (!Parent) return nullptr;
  // The probe starts at the splitter's top left corner and moves just past the alignment edge.
  // With Left 100 and width 6, alLeft probes X = 99, the last column of a neighbour ending at 100,
  // while alRight probes X = 106, the first column after the splitter.
  rtl::TPoint P{GetLeft(), GetTop()};
  switch (vcl::TControl::GetAlign()) {
    case TAlign::alTop: P.Y -= 1; break;
    case TAlign::alBottom: P.Y += GetHeight(); break;
    case TAlign::alLeft: P.X -= 1; break;
    case TAlign::alRight: P.X += GetWidth(); break;
    default: return nullptr;
  }
  const bool Horizontal = GetDirection() == TOvSplitterDirection::sdLeftRight;
  // The first match in the parent's child order wins when several controls cover the point.
  for (int I = 0; I < Parent->ControlCount(); ++I) {
    vcl::TControl* C = Parent->Controls(I);
    if (C == this || !C->GetVisible() || !C->GetEnabled()) continue;
    TAlign A = C->GetAlign();
    bool SameAxis = Horizontal ? (A == TAlign::alLeft || A == TAlign::alRight) : (A == TAlign::alTop || A == TAlign::alBottom);
    if (!SameAxis) continue;
    if (C->GetBoundsRect().Contains(P)) return C;
  }
  return nullptr;
}

void TOvSplitter::SetMouseState(TOvSplitterMouseoverState Value) {
  if (FMouseState == Value) return;
  FMouseState = Value;
  // The default fill looks the same in every state, so only a custom painter needs a repaint.
  if (OnPaint) Invalidate();
}

void TOvSplitter::WndProc(win::TMessage& Message) {
  if (Message.Msg == vcl::CM_MOUSEENTER) {
    // Enter and leave switch only between moNone and moMouseOver, so neither can break off a drag.
    if (FMouseState == TOvSplitterMouseoverState::moNone) SetMouseState(TOvSplitterMouseoverState::moMouseOver);
  } else if (Message.Msg == vcl::CM_MOUSELEAVE) {
    if (FMouseState == TOvSplitterMouseoverState::moMouseOver) SetMouseState(TOvSplitterMouseoverState::moNone);
  }
  vcl::TGraphicControl::WndProc(Message);
}

void TOvSplitter::Paint() {
  const bool Designing = ComponentState().Contains(rtl::TComponentStateItem::csDesigning);
  if (Designing || !OnPaint) {
    GetCanvas()->GetBrush()->SetColor(GetColor());
    GetCanvas()->FillRect(GetClientRect());
    return;
  }
  OnPaint(this, GetCanvas(), GetClientRect(), GetDirection(), FMouseState);
}

void TOvSplitter::MouseDown(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
  vcl::TGraphicControl::MouseDown(Button, Shift, X, Y);
  // A second button during a drag changes nothing; the drag ends at the first release.
  if (FMouseState == TOvSplitterMouseoverState::moDrag || !GetParent()) return;
  SetMouseState(TOvSplitterMouseoverState::moDrag);
  FMouseDownPos = rtl::TPoint{X, Y};
  FCaptureParent = GetParent();
  // The old procedure is saved before the hook replaces it: ReleaseMouse restores it, and
  // ParentWndProc passes on to it whatever the splitter does not take.
  FParentWndProc = FCaptureParent->GetWindowProc();
  FCaptureParent->SetWindowProc(rtl::MakeMethod(this, &TOvSplitter::ParentWndProc));
  win::SetCapture(FCaptureParent->GetHandle());
  PlaceOverlay(OverlayRect(0));
}

void TOvSplitter::MouseMove(vcl::TShiftState Shift, int X, int Y) {
  vcl::TGraphicControl::MouseMove(Shift, X, Y);
  if (FMouseState == TOvSplitterMouseoverState::moNone) SetMouseState(TOvSplitterMouseoverState::moMouseOver);
  if (FMouseState != TOvSplitterMouseoverState::moDrag) return;
  PlaceOverlay(OverlayRect(MovementAt(X, Y)));
}

void TOvSplitter::MouseUp(vcl::TMouseButton Button, vcl::TShiftState Shift, int X, int Y) {
  vcl::TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (FMouseState != TOvSplitterMouseoverState::moDrag) return;
  // Kept in a local because ReleaseMouse clears FCaptureParent before Finish needs the parent for
  // its hit test.
  vcl::TWinControl* Parent = FCaptureParent;
  // Whatever the owner's handlers raise, the drag ends: capture, overlay and state are put back.
  auto Finish = [&] {
    EndDrag();
    rtl::TPoint Cursor;
    win::GetCursorPos(&Cursor);
    bool Over = Parent && Parent->ControlAtPos(Parent->ScreenToClient(Cursor), false, true) == this;
    SetMouseState(Over ? TOvSplitterMouseoverState::moMouseOver : TOvSplitterMouseoverState::moNone);
  };
  try {
    // Capture and hook are given back before the owner's handlers run, but the state is still
    // moDrag and the overlay still exists until Finish.
    ReleaseMouse();
    int32_t Movement = MovementAt(X, Y);
    if (OnResizeDone) OnResizeDone(this, Movement);
  } catch (...) {
    Finish();
    throw;
  }
  Finish();
}

int32_t TOvSplitter::MovementAt(int X, int Y) {
  int32_t Movement = GetDirection() == TOvSplitterDirection::sdLeftRight ? X - FMouseDownPos.X : Y - FMouseDownPos.Y;
  // The handler may change Movement by reference. With a press at X = 2 and the pointer at X = 42
  // the movement is 40; if the handler lowers it to 30, both overlay and report use 30. It is
  // asked again at release, so the reported value is limited too.
  if (OnCanResize) OnCanResize(this, Movement);
  return Movement;
}

rtl::TRect TOvSplitter::OverlayRect(int32_t Movement) const {
  rtl::TRect R = GetBoundsRect();
  if (GetDirection() == TOvSplitterDirection::sdLeftRight) {
    R.Left += Movement;
    R.Right += Movement;
  } else {
    R.Top += Movement;
    R.Bottom += Movement;
  }
  if (!GetParent()) return R;
  // Only the corner is converted; the size carries over. Bounds from 100 to 106 moved by 30 start
  // at 130, and with the parent's client origin at screen X = 500 the overlay spans 630 to 636.
  rtl::TPoint TopLeft = GetParent()->ClientToScreen(rtl::TPoint{R.Left, R.Top});
  return rtl::TRect(TopLeft.X, TopLeft.Y, TopLeft.X + R.Width(), TopLeft.Y + R.Height());
}

void TOvSplitter::PlaceOverlay(const rtl::TRect& ScreenRect) {
  if (FOverlay) {
    // Only moved while it exists: no resize, no change of order, no activation.
    FOverlay->SetBounds(ScreenRect.Left, ScreenRect.Top, FOverlay->GetWidth(), FOverlay->GetHeight());
    return;
  }
  FOverlay = rtl::Create<TOvSplitterOverlay>(this);
  // Colour and alpha are read only on creation, so changing the properties during a drag affects
  // the next overlay.
  FOverlay->SetColor(FOverlayColor);
  FOverlay->SetAlphaBlend(true);
  FOverlay->SetAlphaBlendValue(FOverlayAlpha);
  FOverlay->SetBounds(ScreenRect.Left, ScreenRect.Top, ScreenRect.Width(), ScreenRect.Height());
  FOverlay->SetVisible(true);
}

void TOvSplitter::ReleaseMouse() {
  // Makes a second call harmless: MouseUp releases first, and EndDrag does so again.
  if (!FCaptureParent) return;
  win::ReleaseCapture();
  FCaptureParent->SetWindowProc(FParentWndProc);
  FCaptureParent = nullptr;
  FParentWndProc = {};
}

void TOvSplitter::EndDrag() {
  ReleaseMouse();
  rtl::FreeAndNil(FOverlay);
  FMouseDownPos = rtl::TPoint{-1, -1};
}

void TOvSplitter::ParentWndProc(win::TMessage& Message) {
  vcl::TWinControl* Parent = FCaptureParent;
  // Wheel messages lie inside the mouse range but stay with the parent.
  const bool Mouse = Message.Msg >= win::WM_MOUSEFIRST && Message.Msg <= win::WM_MOUSELAST &&
                     Message.Msg != win::WM_MOUSEWHEEL;
  if (Mouse && FMouseState == TOvSplitterMouseoverState::moDrag) {
    // In the splitter's coordinates, as the class library hands a capturing graphic control its input.
    int X = win::GET_X_LPARAM(Message.LParam) - GetLeft(), Y = win::GET_Y_LPARAM(Message.LParam) - GetTop();
    // LParam is relative to the parent's client area, so a pointer at 142 over a splitter with
    // Left 100 arrives as 42, comparable with FMouseDownPos.
    Message.Result = Perform(Message.Msg, Message.WParam, win::MakeLParam(X, Y));
    return;
  }
  if (FParentWndProc)
    FParentWndProc(Message);
  else if (Parent)
    Parent->WndProc(Message);
}

}  // namespace penmark
