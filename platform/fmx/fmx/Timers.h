#pragma once
// TTimer of FMX (unit FMX.Types): fires OnTimer every Interval milliseconds of the rtl clock while it is
// enabled, has an interval above 0 and a handler. Timers fire from the main loop, ProcessTimers(),
// never by themselves: once the clock has passed a timer's due time the next ProcessTimers fires it
// once, however many intervals have passed, and its next due time is an interval after that call.
#include <cstdint>

#include "fmx/Types.h"

namespace fmx {

class TTimer : public TFmxObject {
  OV_CLASS(TTimer, TFmxObject)
public:
  explicit TTimer(rtl::TComponent* AOwner = nullptr);
  ~TTimer() override;

  bool GetEnabled() const { return FEnabled; }
  // Enabling restarts the interval from now.
  void SetEnabled(bool Value);
  uint32_t GetInterval() const { return FInterval; }
  // Restarts the interval from now.
  void SetInterval(uint32_t Value);
  rtl::TNotifyEvent OnTimer;

  // Whether the timer would fire once due (enabled, an interval, a handler).
  bool IsRunning() const { return FEnabled && FInterval > 0 && OnTimer; }
  // The clock time it fires at next (when running).
  uint64_t DueAt() const { return FDueAt; }

protected:
  virtual void DoOnTimer();

private:
  friend void ProcessTimers();
  void Restart();
  bool FEnabled = true;
  uint32_t FInterval = 1000;
  uint64_t FDueAt = 0;
};

// Fires every due timer once, in creation order; timers created or enabled by a handler wait for the
// next call, a timer freed by a handler does not fire.
void ProcessTimers();

}  // namespace fmx
