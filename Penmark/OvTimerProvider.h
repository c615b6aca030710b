#pragma once
// Logical timers multiplexed on one VCL timer.
//
// Every logical timer has its own period (its granularity, in milliseconds). The real timer runs at the
// smallest enabled granularity: it comes down at once when a finer timer is added or enabled, and goes
// back up, or stops when nothing is enabled, only at the periodic recomputation, at least 100 of its
// intervals after the last one. A callback that raises loses its timer.
//
// The provider is reference counted: whoever holds IOvTimerProvider keeps it alive, so a plug-in's
// reference can never dangle after the editor notifier lets go of it. Main thread only.
#include <cstdint>
#include <map>

#include "Penmark/OvPluginAPIPrivate.h"
#include "rtl/InterfacedObject.h"
#include "rtl/Method.h"

namespace vcl {
class TTimer;
}

namespace penmark {

// Stands for "no granularity": what the provider reports for an unknown id, and where the search for
// the smallest enabled granularity starts. (Seven hexadecimal digits.)
inline constexpr uint32_t OvNoTimerGranularity = 0xFFFFFFF;

class TOvTimerItem : public rtl::TInterfacedObject, public IOvTimerItem {
  OV_CLASS(TOvTimerItem, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, IOvTimerItem)
public:
  // Starts disabled, counting its period from now.
  TOvTimerItem(uint32_t Granularity, rtl::TNotifyEvent Event);

  // Calls the callback (with a nil sender) when the item is enabled and a full granularity has passed
  // since it last fired or was enabled. If the callback raises, the item keeps its last-fired tick and
  // the exception goes on to the caller.
  void FireIfRequired(uint32_t TickCount) override;
  uint32_t GetGranularity() override;
  // Ignores OvNoTimerGranularity.
  void SetGranularity(uint32_t Value) override;
  bool GetEnabled() override;
  // Enabling restarts the period, so the item first fires one granularity after it was enabled.
  void SetEnabled(bool Value) override;

private:
  rtl::TNotifyEvent FEvent;
  uint32_t FGranularity;
  uint32_t FLastFiredTickCount;
  bool FEnabled = false;
};

class TOvTimerProvider : public rtl::TInterfacedObject, public IOvTimerProvider {
  OV_CLASS(TOvTimerProvider, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, IOvTimerProvider)
public:
  TOvTimerProvider();
  ~TOvTimerProvider() override;

  // Ids start at 1 and are never reused.
  TOvTimerId AddTimer(uint32_t Granularity, bool Enabled, rtl::TNotifyEvent Callback) override;
  // Unknown ids are ignored by every operation.
  void RemoveTimer(TOvTimerId ID) override;
  void EnableTimer(TOvTimerId ID, bool Enabled) override;
  bool IsTimerEnabled(TOvTimerId ID) override;
  // OvNoTimerGranularity for an unknown id.
  uint32_t GetTimerGranularity(TOvTimerId ID) override;
  // Takes effect on the real timer at the next recomputation.
  void ChangeTimerGranularity(TOvTimerId ID, uint32_t Granularity) override;
  int32_t GetTimerCount() override;

  // The one real timer (read it, do not change it).
  vcl::TTimer* GetTimer() const { return FTimer; }

private:
  void TimerTick(rtl::TObject* Sender);
  void BringTimerDownTo(uint32_t Granularity);
  void RecomputeInterval();

  vcl::TTimer* FTimer = nullptr;
  std::map<TOvTimerId, rtl::IPtr<IOvTimerItem>> FTimers;
  TOvTimerId FNextTimerID = 1;
  uint32_t FTimerLastCheckedTickCount = 0;
};

}  // namespace penmark
