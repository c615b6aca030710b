#pragma once
// The process clock: one source of milliseconds behind GetTickCount, sleeps and timers. Normally the
// steady clock; tests install a TManualClock and move time by hand, so anything time-based is
// deterministic.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>

namespace rtl {

class TClockSource {
public:
  TClockSource() = default;
  TClockSource(const TClockSource&) = delete;
  TClockSource& operator=(const TClockSource&) = delete;
  virtual ~TClockSource() = default;

  // Milliseconds since an arbitrary origin; never decreases while the source is installed, except
  // when a test sets a manual clock back.
  virtual uint64_t NowMs() = 0;
  // Blocks the calling thread for Ms milliseconds of this clock's time.
  virtual void SleepMs(uint32_t Ms) = 0;

protected:
  // For destructors of sources that threads may be sleeping on: waits until no rtl::Sleep is inside
  // this source any more (the destructor must first make the sleepers return).
  void WaitUntilUnused();

private:
  friend void Sleep(uint32_t Ms);
  std::atomic<int32_t> FUsers{0};
};

// The steady clock in milliseconds.
class TRealClock : public TClockSource {
public:
  uint64_t NowMs() override;
  void SleepMs(uint32_t Ms) override;
};

// A clock that only moves when told to. Sleeps on it block until other threads have advanced it far
// enough. Destroying it releases every sleeper at once (time has stopped mattering), so a test that
// ends while a worker still sleeps does not hang; uninstall it before destroying it.
class TManualClock : public TClockSource {
public:
  explicit TManualClock(uint64_t StartMs = 0) : FNow(StartMs) {}
  ~TManualClock() override;

  uint64_t NowMs() override;
  void SleepMs(uint32_t Ms) override;

  // Moves time forward (wakes sleepers that are due) or to an absolute value, then tells the clock
  // listeners when this is the installed clock.
  void Advance(uint64_t Ms);
  void Set(uint64_t Ms);

  // Threads currently blocked in SleepMs on this clock.
  size_t SleeperCount();
  // Waits, in real time, until at least N threads sleep on this clock; false on timeout.
  bool WaitForSleepers(size_t N, uint32_t RealTimeoutMs);

private:
  std::mutex FLock;
  std::condition_variable FCond;
  uint64_t FNow;
  size_t FSleepers = 0;
  bool FClosed = false;
};

// The installed clock (the real one unless a test installed another).
TClockSource& ClockSource();
TClockSource& RealClock();
// Installs Source (nullptr: the real clock) and returns the one installed before. The caller keeps
// ownership and must keep the source alive while it is installed.
TClockSource* SetClockSource(TClockSource* Source);

// Milliseconds of the installed clock; the 32-bit form wraps at 2^32 like the platform's counter, so
// elapsed times are computed by unsigned subtraction.
uint32_t GetTickCount();
uint64_t GetTickCount64();

// Sleeps on the installed clock. Sleep(0) gives up the time slice on the real clock.
void Sleep(uint32_t Ms);

// Listeners learn that time moved (a manual clock advanced or set, or a clock installed), so a loop
// waiting for due timers can look again. They run on the thread that moved the clock. After
// RemoveClockListener returns, the listener is not running and will not be called again (unless it
// is removing itself from inside its own call).
using TClockListenerID = uint64_t;
TClockListenerID AddClockListener(std::function<void()> Listener);
void RemoveClockListener(TClockListenerID ID);
void NotifyClockListeners();

// Installs a manual clock for a scope and restores the previous clock at its end.
class TManualClockScope {
public:
  explicit TManualClockScope(uint64_t StartMs = 0);
  ~TManualClockScope();
  TManualClockScope(const TManualClockScope&) = delete;
  TManualClockScope& operator=(const TManualClockScope&) = delete;

  TManualClock& Clock() { return FClock; }
  void Advance(uint64_t Ms) { FClock.Advance(Ms); }
  void Set(uint64_t Ms) { FClock.Set(Ms); }

private:
  TManualClock FClock;
  TClockSource* FPrevious;
};

}  // namespace rtl
