/*
 * Keeps the timer entries of the shared state. Starting a timer adds an entry, or re-arms the one
 * with the same window and id, and wakes whoever waits on the state; stopping one erases its
 * entry; the delay query tells how long it is until the earliest entry falls due.
 */
#include "win/Windows.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "rtl/Clock.h"
#include "rtl/Threads.h"
#include "WindowsState.h"

namespace win {

using namespace detail;

// ---------------------------------------------------------------------------------------------------
// Timers

UINT_PTR SetTimer(HWND Window, UINT_PTR IDEvent, UINT Elapse, TIMERPROC TimerProc) {
  auto& St = S();
  std::lock_guard<std::recursive_mutex> G(St.Lock);
  if (Window && !Find(Window)) return 0;
  // Without a window the passed id is ignored and a fresh one is used, so such a call starts a new
  // timer each time.
  if (!Window) IDEvent = St.NextThreadTimerID++;
  Elapse = std::clamp<UINT>(Elapse, USER_TIMER_MINIMUM, 0x7FFFFFFF);
  TTimer* T = nullptr;
  for (TTimer& Tm : St.Timers)
    if (Tm.Window == Window && Tm.ID == IDEvent) T = &Tm;
  if (!T) {
    St.Timers.push_back(TTimer{});
    T = &St.Timers.back();
    T->Window = Window;
    T->ID = IDEvent;
  }
  T->Elapse = Elapse;
  T->Due = Now() + Elapse;
  T->Seq = St.NextTimerSeq++;
  T->Proc = TimerProc ? std::make_shared<TIMERPROC>(std::move(TimerProc)) : nullptr;
  Wake();
  return IDEvent;
}

BOOL KillTimer(HWND Window, UINT_PTR IDEvent) {
  auto& St = S();
  std::lock_guard<std::recursive_mutex> G(St.Lock);
  auto It = std::find_if(St.Timers.begin(), St.Timers.end(),
                         [&](const TTimer& T) { return T.Window == Window && T.ID == IDEvent; });
  if (It == St.Timers.end()) return 0;
  St.Timers.erase(It);
  return 1;
}

DWORD GetNextTimerDelay() {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  uint64_t T = Now();
  uint64_t Best = UINT64_MAX;
  // An overdue timer counts as 0 because the unsigned difference would wrap: at T = 1000, due
  // times 990 and 1250 give 0 and 250.
  for (const TTimer& Tm : S().Timers) Best = std::min(Best, Tm.Due <= T ? 0 : Tm.Due - T);
  return Best == UINT64_MAX ? INFINITE : static_cast<DWORD>(std::min<uint64_t>(Best, INFINITE - 1));
}

}  // namespace win
