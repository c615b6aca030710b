#pragma once
// Synchronization objects: events, critical sections and interlocked arithmetic. Timeouts here are
// real time (they guard against threads, not against the simulated clock).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <type_traits>

#include "rtl/Monitor.h"
#include "rtl/Object.h"

namespace rtl {

enum class TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError, wrIOCompletion };

class TSynchroObject : public TObject {
  OV_CLASS(TSynchroObject, TObject)
public:
  virtual void Acquire() {}
  virtual void Release() {}
  virtual TWaitResult WaitFor(uint32_t Timeout = INFINITE_TIMEOUT);
};

// A manual-reset event stays signaled until ResetEvent and releases every waiter; an auto-reset event
// releases one waiter per SetEvent and is non-signaled again as soon as that waiter has left.
class TEvent : public TSynchroObject {
  OV_CLASS(TEvent, TSynchroObject)
public:
  // Manual reset, initially non-signaled.
  TEvent() : TEvent(true, false) {}
  TEvent(bool ManualReset, bool InitialState) : FManualReset(ManualReset), FSignaled(InitialState) {}

  void SetEvent();
  void ResetEvent();
  // Timeout in milliseconds; INFINITE_TIMEOUT waits for ever, 0 only tests the state.
  TWaitResult WaitFor(uint32_t Timeout = INFINITE_TIMEOUT) override;
  void Acquire() override { WaitFor(INFINITE_TIMEOUT); }

  bool ManualReset() const { return FManualReset; }

private:
  std::mutex FLock;
  std::condition_variable FCond;
  const bool FManualReset;
  bool FSignaled;
};

using TSimpleEvent = TEvent;

// A lock the owning thread may take again (as the platform's critical sections allow).
class TCriticalSection : public TSynchroObject {
  OV_CLASS(TCriticalSection, TSynchroObject)
public:
  void Acquire() override { FLock.lock(); }
  void Release() override { FLock.unlock(); }
  void Enter() { Acquire(); }
  void Leave() { Release(); }
  bool TryEnter() { return FLock.try_lock(); }

private:
  std::recursive_mutex FLock;
};

// Atomic arithmetic on plain integers. Increment, Decrement and Add answer the new value; Exchange
// and CompareExchange the value before (CompareExchange stores Value only when Target equals
// Comparand).
struct TInterlocked {
  template <class T>
  static T Add(T& Target, T Increment) {
    static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>);
    return std::atomic_ref<T>(Target).fetch_add(Increment) + Increment;
  }
  template <class T>
  static T Increment(T& Target) {
    return Add<T>(Target, 1);
  }
  template <class T>
  static T Decrement(T& Target) {
    return Add<T>(Target, -1);
  }
  template <class T>
  static T Exchange(T& Target, T Value) {
    static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>);
    return std::atomic_ref<T>(Target).exchange(Value);
  }
  template <class T>
  static T CompareExchange(T& Target, T Value, T Comparand) {
    static_assert(std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>);
    std::atomic_ref<T>(Target).compare_exchange_strong(Comparand, Value);
    return Comparand;
  }
};

}  // namespace rtl
