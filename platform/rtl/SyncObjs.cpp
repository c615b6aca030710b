#include "rtl/SyncObjs.h"

#include <chrono>

#include "rtl/ClassBuilder.h"

namespace rtl {

OV_DEFINE_CLASS(TSynchroObject, "System.SyncObjs") {}
OV_DEFINE_CLASS(TEvent, "System.SyncObjs") {}
OV_DEFINE_CLASS(TCriticalSection, "System.SyncObjs") {}

TWaitResult TSynchroObject::WaitFor(uint32_t Timeout) { return TWaitResult::wrError; }

void TEvent::SetEvent() {
  // Notify while holding the lock: a waiter that sees the flag may free the event at once.
  std::lock_guard<std::mutex> G(FLock);
  FSignaled = true;
  if (FManualReset)
    FCond.notify_all();
  else
    FCond.notify_one();
}

void TEvent::ResetEvent() {
  std::lock_guard<std::mutex> G(FLock);
  FSignaled = false;
}

TWaitResult TEvent::WaitFor(uint32_t Timeout) {
  std::unique_lock<std::mutex> L(FLock);
  auto IsSet = [this] { return FSignaled; };
  if (Timeout == INFINITE_TIMEOUT)
    FCond.wait(L, IsSet);
  else if (!FCond.wait_for(L, std::chrono::milliseconds(Timeout), IsSet))
    return TWaitResult::wrTimeout;
  if (!FManualReset) FSignaled = false;
  return TWaitResult::wrSignaled;
}

}  // namespace rtl
