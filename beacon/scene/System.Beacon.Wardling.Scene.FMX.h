#pragma once
// The FMX form of the scene's host timer: an FMX timer, made without owner and disabled, that calls
// the scene's tick handler with this object as the sender.
#include <cstdint>
#include <memory>

#include "beacon/scene/System.Beacon.Wardling.Scene.h"
#include "rtl/InterfacedObject.h"

namespace fmx {
class TTimer;
}

namespace wardling {

class TFMXTimer : public rtl::TInterfacedObject, public ITimer {
  OV_CLASS(TFMXTimer, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, ITimer)
public:
  TFMXTimer();
  ~TFMXTimer() override;

  void SetOnTimer(const rtl::TNotifyEvent& AnEvent) override { FOnTimer = AnEvent; }
  void SetEnabled(bool AValue) override;
  bool GetEnabled() override;
  void SetInterval(uint32_t AnInterval) override;
  uint32_t GetInterval() override;

  fmx::TTimer* Timer() const { return FTimer.get(); }

private:
  void DoTimer(rtl::TObject* Sender);
  std::unique_ptr<fmx::TTimer> FTimer;
  rtl::TNotifyEvent FOnTimer;
};

}  // namespace wardling
