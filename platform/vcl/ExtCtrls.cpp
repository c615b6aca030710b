#include "vcl/ExtCtrls.h"

#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"
#include "vcl/Forms.h"

namespace vcl {

OV_DEFINE_CLASS(TTimer, "Vcl.ExtCtrls") {}
OV_DEFINE_CLASS(TPaintBox, "Vcl.ExtCtrls") {}
OV_DEFINE_CLASS(TCustomPanel, "Vcl.ExtCtrls") {}
OV_DEFINE_CLASS(TPanel, "Vcl.ExtCtrls") {}

namespace {
constexpr win::UINT_PTR TimerID = 1;
}

// ---------------------------------------------------------------------------------------------------
// TTimer

TTimer::TTimer(rtl::TComponent* AOwner)
    : rtl::TComponent(AOwner), FWindowHandle(win::CreateWindowToken([this](win::TMessage& M) { WndProc(M); })) {}

TTimer::~TTimer() {
  FEnabled = false;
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

void TTimer::SetOnTimer(rtl::TNotifyEvent Value) {
  FOnTimer = Value;
  UpdateTimer();
}

void TTimer::UpdateTimer() {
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

TCustomPanel::TCustomPanel(rtl::TComponent* AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 185, 41); }

}  // namespace vcl
