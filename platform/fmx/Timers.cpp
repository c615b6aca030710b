/*
 * Polls the timers: each one is in a shared list from construction to destruction, and
 * ProcessTimers fires those that are running and due.
 */
#include "fmx/Timers.h"

#include <algorithm>
#include <vector>

#include "rtl/ClassBuilder.h"
#include "rtl/Clock.h"

namespace fmx {

namespace {
// Every live timer in creation order (main thread only).
std::vector<TTimer*>& Timers() {
  static auto* List = new std::vector<TTimer*>;
  return *List;
}
}  // namespace

OV_DEFINE_CLASS(TTimer, "FMX.Types") {
  B.Property("Enabled", &TTimer::GetEnabled, &TTimer::SetEnabled).Default(1);
  B.Property("Interval", &TTimer::GetInterval, &TTimer::SetInterval).Default(1000);
}

TTimer::TTimer(rtl::TComponent* AOwner) : TFmxObject(AOwner) {
  Timers().push_back(this);
  Restart();
}

TTimer::~TTimer() { std::erase(Timers(), this); }

void TTimer::Restart() { FDueAt = rtl::GetTickCount64() + FInterval; }

void TTimer::SetEnabled(bool Value) {
  if (Value && !FEnabled) Restart();
  FEnabled = Value;
}

void TTimer::SetInterval(uint32_t Value) {
  FInterval = Value;
  Restart();
}

void TTimer::DoOnTimer() {
  if (OnTimer) OnTimer(this);
}

void ProcessTimers() {
  const uint64_t Now = rtl::GetTickCount64();
  // A copy, because handlers may create or free timers. One created during this pass waits for the
  // next call.
  const std::vector<TTimer*> Snapshot = Timers();
  for (TTimer* T : Snapshot) {
    // Skip a timer freed by an earlier handler of this pass.
    if (std::find(Timers().begin(), Timers().end(), T) == Timers().end()) continue;
    if (!T->IsRunning() || T->FDueAt > Now) continue;
    // Set before the handler, which may free the timer. Counting from Now means that missed ticks
    // are not made up.
    T->FDueAt = Now + T->FInterval;
    T->DoOnTimer();
  }
}

}  // namespace fmx
