/*
 * Hands the enabled state and interval to a wrapped FMX timer and routes its tick through DoTimer
 * to the handler stored here.
 */
#include "beacon/scene/System.Beacon.Wardling.Scene.FMX.h"

#include "fmx/Timers.h"
#include "rtl/ClassBuilder.h"

namespace wardling {

OV_DEFINE_CLASS(TFMXTimer, "System.Beacon.Wardling.Scene.FMX") {}

TFMXTimer::TFMXTimer() : FTimer(std::make_unique<fmx::TTimer>(nullptr)) {
  FTimer->SetEnabled(false);
  FTimer->OnTimer = rtl::MakeMethod(this, &TFMXTimer::DoTimer);
}

// Defaulted here because the unique_ptr needs the complete fmx::TTimer to delete it, and the
// header just forward-declares that class.
TFMXTimer::~TFMXTimer() = default;

void TFMXTimer::SetEnabled(bool AValue) { FTimer->SetEnabled(AValue); }
bool TFMXTimer::GetEnabled() { return FTimer->GetEnabled(); }
void TFMXTimer::SetInterval(uint32_t AnInterval) { FTimer->SetInterval(AnInterval); }
uint32_t TFMXTimer::GetInterval() { return FTimer->GetInterval(); }

void TFMXTimer::DoTimer(rtl::TObject*) {
  if (!FOnTimer) return;
  // The handler may drop the last reference to this timer.
  const rtl::IPtr<ITimer> Self(this);
  FOnTimer(this);
}

}  // namespace wardling
