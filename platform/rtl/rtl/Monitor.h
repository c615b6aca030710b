#pragma once
// TMonitor: the lock and condition that every object carries, made on first use.
#include <cstdint>

#include "rtl/Object.h"

namespace rtl {

struct TMonitor {
  static void Enter(TObject* Obj);
  static bool TryEnter(TObject* Obj);
  static void Exit(TObject* Obj);
  // Releases the lock and waits for a pulse or the timeout (ms, INFINITE_TIMEOUT for none); the lock
  // is held again on return. False on timeout.
  static bool Wait(TObject* Obj, uint32_t Timeout);
  static void Pulse(TObject* Obj);
  static void PulseAll(TObject* Obj);
};

inline constexpr uint32_t INFINITE_TIMEOUT = 0xFFFFFFFFu;

// Holds an object's monitor for a scope.
class TMonitorLock {
public:
  explicit TMonitorLock(TObject* Obj) : FObj(Obj) { TMonitor::Enter(Obj); }
  ~TMonitorLock() { TMonitor::Exit(FObj); }
  TMonitorLock(const TMonitorLock&) = delete;
  TMonitorLock& operator=(const TMonitorLock&) = delete;

private:
  TObject* FObj;
};

}  // namespace rtl
