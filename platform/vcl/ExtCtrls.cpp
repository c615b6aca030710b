/*
 * Provides a timer driven by window messages, a paint box and a panel with bevels. The timer's
 * setters end in UpdateTimer, which stops and restarts the system timer; each WM_TIMER comes back
 * through WndProc to the handler, so ticks need a running message loop. The panel computes its
 * insets twice, in InnerRect for placing children and in Paint for drawing, and the two must stay
 * in step.
 */
#include "vcl/ExtCtrls.h"

#include <algorithm>

#include "vcl/TextFormat.h"

#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"
#include "vcl/Forms.h"

namespace vcl {

OV_DEFINE_CLASS(TTimer, "Vcl.ExtCtrls") {}
OV_DEFINE_CLASS(TPaintBox, "Vcl.ExtCtrls") {}
OV_DEFINE_CLASS(TCustomPanel, "Vcl.ExtCtrls") {}
OV_DEFINE_CLASS(TPanel, "Vcl.ExtCtrls") {}

namespace {
// A constant is enough because each TTimer has a window token of its own.
constexpr win::UINT_PTR TimerID = 1;
}

// ---------------------------------------------------------------------------------------------------
// TTimer

TTimer::TTimer(rtl::TComponent* AOwner)
    : rtl::TComponent(AOwner), FWindowHandle(win::CreateWindowToken([this](win::TMessage& M) { WndProc(M); })) {}

TTimer::~TTimer() {
  FEnabled = false;
  // The timer stops before its window token goes; the token's callback holds a pointer to this
  // object.
  win::KillTimer(FWindowHandle, TimerID);
  win::DestroyWindow(FWindowHandle);
}

void TTimer::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  UpdateTimer();
}

void TTimer::SetInterval(uint32_t Value) {
  if (Value == FInterval) return;
  FInterval = Value;
  UpdateTimer();
}

// The handler is part of the running condition: setting one can start the timer, and clearing it
// stops the timer.
void TTimer::SetOnTimer(rtl::TNotifyEvent Value) {
  FOnTimer = Value;
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  // Stopping first means that a change starts a full new interval. FRunning is false before
  // SetTimer, so a failure leaves it right.
  win::KillTimer(FWindowHandle, TimerID);
  FRunning = false;
  if (FInterval != 0 && FEnabled && FOnTimer) {
    if (win::SetTimer(FWindowHandle, TimerID, FInterval) == 0)
      throw EOutOfResources("Not enough timers available");
    FRunning = true;
  }
}

void TTimer::WndProc(win::TMessage& Message) {
  if (Message.Msg != win::WM_TIMER) return;
  try {
    Timer();
  } catch (...) {
    // The failure is reported with the timer as sender and goes no further; without an Application
    // it is dropped.
    if (Application) Application->HandleException(this);
  }
}

void TTimer::Timer() {
  if (FOnTimer) FOnTimer(this);
}

// ---------------------------------------------------------------------------------------------------
// TPaintBox, TCustomPanel

TPaintBox::TPaintBox(rtl::TComponent* AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 105, 105); }

void TPaintBox::Paint() {
  if (OnPaint) OnPaint(this);
}

// Draws Width nested one-pixel rings and leaves R as the area inside them: (0, 0, 10, 10) with
// Width 2 returns as (2, 2, 8, 8). R shrinks even when it is too small to draw, and later drawing
// relies on that.
void Frame3D(TCanvas* C, rtl::TRect& R, TColor TopColor, TColor BottomColor, int Width) {
  for (; Width > 0; --Width) {
    if (R.Width() > 0 && R.Height() > 0) {
      C->GetPen()->SetColor(TopColor);
      C->GetPen()->SetWidth(1);
      C->GetPen()->SetStyle(TPenStyle::psSolid);
      C->MoveTo(R.Left, R.Bottom - 1);
      C->LineTo(R.Left, R.Top);
      C->LineTo(R.Right - 1, R.Top);
      C->GetPen()->SetColor(BottomColor);
      C->LineTo(R.Right - 1, R.Bottom - 1);
      C->LineTo(R.Left, R.Bottom - 1);
    }
    R = rtl::TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
  }
}

TCustomPanel::TCustomPanel(rtl::TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 185, 41);
  SetParentBackground(true);
  FControlStyle.Include(TControlStyleItem::csAcceptsControls);
}

void TCustomPanel::Changed() {
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut Value) {
  FBevelOuter = Value;
  Changed();
}

void TCustomPanel::SetBevelInner(TBevelCut Value) {
  FBevelInner = Value;
  Changed();
}

void TCustomPanel::SetBevelWidth(int Value) {
  FBevelWidth = std::max(1, Value);
  Changed();
}

void TCustomPanel::SetBorderWidth(int Value) {
  FBorderWidth = std::max(0, Value);
  Changed();
}

void TCustomPanel::SetBorderStyle(TPanelBorderStyle Value) {
  FBorderStyle = Value;
  Changed();
}

void TCustomPanel::SetShowCaption(bool Value) {
  FShowCaption = Value;
  Invalidate();
}

// A single border, border width 2 and one bevel of width 1 give an inset of 1 + 2 + 1 = 4, so a
// 185 by 41 client area becomes (4, 4, 181, 37). The max calls keep a small panel from giving a
// negative size.
rtl::TRect TCustomPanel::InnerRect() const {
  int Inset = FBorderWidth + (FBorderStyle == TPanelBorderStyle::bsSingle ? 1 : 0);
  if (FBevelOuter != TBevelCut::bvNone) Inset += FBevelWidth;
  if (FBevelInner != TBevelCut::bvNone) Inset += FBevelWidth;
  rtl::TRect R = GetClientRect();
  return rtl::TRect(R.Left + Inset, R.Top + Inset, std::max(R.Left + Inset, R.Right - Inset),
                    std::max(R.Top + Inset, R.Bottom - Inset));
}

void TCustomPanel::AlignControls(rtl::TRect& Rect) {
  // Narrowing the rectangle before the inherited call keeps aligned children off the border and
  // bevels.
  Rect = InnerRect();
  inherited::AlignControls(Rect);
}

void TCustomPanel::Paint() {
  TCanvas* C = GetCanvas();
  rtl::TRect R = GetClientRect();
  if (!GetParentBackground()) {
    C->GetBrush()->SetColor(GetColor());
    C->FillRect(R);
  }
  if (FBorderStyle == TPanelBorderStyle::bsSingle) Frame3D(C, R, clWindowFrame, clWindowFrame, 1);
  // Each call moves R inwards, so the order border, outer bevel, border width, inner bevel sets
  // the layout, and the caption gets what is left.
  auto Bevel = [&](TBevelCut Cut) {
    if (Cut == TBevelCut::bvNone) return;
    const bool Raised = Cut == TBevelCut::bvRaised;
    if (Cut == TBevelCut::bvSpace)
      R = rtl::TRect(R.Left + FBevelWidth, R.Top + FBevelWidth, R.Right - FBevelWidth, R.Bottom - FBevelWidth);
    else
      Frame3D(C, R, Raised ? clBtnHighlight : clBtnShadow, Raised ? clBtnShadow : clBtnHighlight, FBevelWidth);
  };
  Bevel(FBevelOuter);
  R = rtl::TRect(R.Left + FBorderWidth, R.Top + FBorderWidth, R.Right - FBorderWidth, R.Bottom - FBorderWidth);
  Bevel(FBevelInner);
  if (FShowCaption && !GetCaption().empty()) {
    C->GetBrush()->SetStyle(TBrushStyle::bsClear);
    C->SetFont(GetFont());
    DrawText(C, GetCaption(), R, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  }
}

}  // namespace vcl
