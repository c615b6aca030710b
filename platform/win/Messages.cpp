/*
 * Runs the message queue of the main thread: posting, peeking, translating, dispatching and
 * waiting, plus direct sends to a window. A loop waits with WaitMessage, takes a message with
 * PeekMessageW, may pass it through TranslateMessage, and hands it to DispatchMessageW. Paint and
 * timer messages are not queued here but made on demand from window and timer state when the queue
 * has no match. The shared lock guards that state and is released before hooks, handlers and timer
 * procedures are called, so these may call back in.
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
// Messages

LRESULT SendMessageW(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (!rtl::IsMainThread()) {
    LRESULT R = 0;
    // The call runs again on the main thread, and its result comes back through R.
    rtl::TThread::Synchronize(nullptr, [&] { R = SendMessageW(Window, Msg, WParam, LParam); });
    return R;
  }
  std::shared_ptr<TWindowHandler> Handler;
  {
    std::lock_guard<std::recursive_mutex> G(S().Lock);
    TWindow* W = Find(Window);
    if (!W) return 0;
    // The copied pointer keeps the handler alive if it destroys its own window while running.
    Handler = W->Handler;
    // The default window procedure's part: redraw switched off keeps the window's paints back
    // (invalid parts wait); switched on, they come with the next paint pass.
    if (Msg == WM_SETREDRAW) {
      W->NoRedraw = WParam == 0;
      if (!W->NoRedraw) Wake();
    }
  }
  if (HasHooks(WH_CALLWNDPROC)) {
    CWPSTRUCT Cwp{LParam, WParam, Msg, Window};
    CallHookChain(WH_CALLWNDPROC, HC_ACTION, 1, reinterpret_cast<LPARAM>(&Cwp));
  }
  TMessage M{Msg, WParam, LParam, 0};
  if (Handler && *Handler) (*Handler)(M);
  if (HasHooks(WH_CALLWNDPROCRET)) {
    CWPRETSTRUCT Ret{M.Result, LParam, WParam, Msg, Window};
    CallHookChain(WH_CALLWNDPROCRET, HC_ACTION, 1, reinterpret_cast<LPARAM>(&Ret));
  }
  return M.Result;
}

BOOL PostMessageW(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
  auto& St = S();
  std::lock_guard<std::recursive_mutex> G(St.Lock);
  // A null window is allowed and makes a thread message; the handle of a window that is gone is
  // refused.
  if (Window && !Find(Window)) return 0;
  TQueued Q;
  Q.Msg.hwnd = Window;
  Q.Msg.message = Msg;
  Q.Msg.wParam = WParam;
  Q.Msg.lParam = LParam;
  Q.Msg.time = static_cast<DWORD>(Now());
  Q.Msg.pt = St.Cursor;
  St.Queue.push_back(std::move(Q));
  Wake();
  return 1;
}

BOOL PostThreadMessageW(DWORD ThreadId, UINT Msg, WPARAM WParam, LPARAM LParam) {
  // One queue: the main thread's.
  DWORD Main = static_cast<DWORD>(std::hash<std::thread::id>{}(rtl::MainThreadID())) | 1u;
  if (ThreadId != Main) return 0;
  return PostMessageW(nullptr, Msg, WParam, LParam);
}

// WM_QUIT queues behind earlier messages, and PeekMessageW returns 1 for it as for others, so the
// loop has to test for it.
void PostQuitMessage(int ExitCode) { PostMessageW(nullptr, WM_QUIT, static_cast<WPARAM>(ExitCode), 0); }

BOOL PeekMessageW(MSG* Msg, HWND Window, UINT FilterMin, UINT FilterMax, UINT RemoveMsg) {
  if (!Msg) return 0;
  auto& St = S();
  bool Remove = (RemoveMsg & PM_REMOVE) != 0;
  for (;;) {
    TQueued Taken;
    bool Found = false;
    {
      std::lock_guard<std::recursive_mutex> G(St.Lock);
      for (auto It = St.Queue.begin(); It != St.Queue.end();) {
        if (It->Msg.hwnd && !Find(It->Msg.hwnd)) {
          // The window is gone but the key did change; skipping this could leave a key stuck in
          // ThreadKeys.
          if (It->Input) ApplyThreadKeys(It->Changes);
          It = St.Queue.erase(It);
          continue;
        }
        if ((Window && It->Msg.hwnd != Window) || !InRange(It->Msg.message, FilterMin, FilterMax)) {
          ++It;
          continue;
        }
        Taken = *It;
        Found = true;
        if (Remove) St.Queue.erase(It);
        break;
      }
    }
    if (Found) {
      *Msg = Taken.Msg;
      // Hooks run before the key changes are applied, so GetKeyState inside one shows the state
      // before this event. Peeking without removal skips this block, which keeps one event from
      // being reported twice.
      if (Remove && Taken.Input) {
        UINT M = Taken.Msg.message;
        LRESULT Discard = 0;
        if (M >= WM_KEYFIRST && M <= WM_KEYLAST && M != WM_CHAR && M != WM_SYSCHAR) {
          Discard = CallHookChain(WH_KEYBOARD, HC_ACTION, Taken.Msg.wParam, Taken.Msg.lParam);
        } else if (M >= WM_MOUSEFIRST && M <= WM_MOUSELAST) {
          MOUSEHOOKSTRUCT Mh{Taken.Msg.pt, Taken.Msg.hwnd, 1, 0};
          Discard = CallHookChain(WH_MOUSE, HC_ACTION, M, reinterpret_cast<LPARAM>(&Mh));
        }
        {
          std::lock_guard<std::recursive_mutex> G(St.Lock);
          ApplyThreadKeys(Taken.Changes);
        }
        // A nonzero answer swallows the message, though its key changes stay applied, and the
        // search starts over.
        if (Discard) continue;
      }
      CallHookChain(WH_GETMESSAGE, HC_ACTION, Remove ? PM_REMOVE : PM_NOREMOVE, reinterpret_cast<LPARAM>(Msg));
      return 1;
    }
    // Without PM_REMOVE pending paints and timers are not reported, because making their message
    // uses them up.
    if (!Remove) return 0;
    // Paints, then timers: generated when the queue holds nothing else.
    MSG Gen;
    bool Generated = false;
    {
      std::lock_guard<std::recursive_mutex> G(St.Lock);
      if (InRange(WM_PAINT, FilterMin, FilterMax)) {
        for (auto& [Id, W] : St.Windows) {
          HWND H = HwndOf(Id);
          if (!W.HasUpdate || (Window && H != Window) || !IsPaintableChain(H)) continue;
          W.Painting = true;
          W.PaintRect = W.Update;
          // Cleared before the handler runs, so an update marked during painting is kept and
          // brings another WM_PAINT. DispatchMessageW resets Painting afterwards.
          W.HasUpdate = false;
          W.Erase = false;
          Gen.hwnd = H;
          Gen.message = WM_PAINT;
          Generated = true;
          break;
        }
      }
      if (!Generated && InRange(WM_TIMER, FilterMin, FilterMax)) {
        uint64_t T = Now();
        TTimer* Best = nullptr;
        for (TTimer& Tm : St.Timers) {
          if (Tm.Due > T || (Window && Tm.Window != Window)) continue;
          if (!Best || Tm.Due < Best->Due || (Tm.Due == Best->Due && Tm.Seq < Best->Seq)) Best = &Tm;
        }
        if (Best) {
          // Counted from now, not from the missed time: a timer with Elapse 100 that was due at
          // 1000 and is read at 1350 fires once and is next due at 1450.
          Best->Due = T + Best->Elapse;
          Gen.hwnd = Best->Window;
          Gen.message = WM_TIMER;
          Gen.wParam = Best->ID;
          // Just a flag: DispatchMessageW looks the procedure up again, so a timer removed in
          // between calls nothing.
          Gen.lParam = Best->Proc ? 1 : 0;
          Generated = true;
        }
      }
      if (Generated) {
        Gen.time = static_cast<DWORD>(Now());
        Gen.pt = St.Cursor;
      }
    }
    if (!Generated) return 0;
    *Msg = Gen;
    CallHookChain(WH_GETMESSAGE, HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(Msg));
    return 1;
  }
}

BOOL TranslateMessage(const MSG* Msg) {
  if (!Msg || (Msg->message != WM_KEYDOWN && Msg->message != WM_SYSKEYDOWN)) return 0;
  WORD VK = static_cast<WORD>(Msg->wParam);
  BYTE* Keys = S().ThreadKeys;
  bool Shift = (Keys[VK_SHIFT] & 0x80) != 0;
  bool Ctrl = (Keys[VK_CONTROL] & 0x80) != 0;
  bool Caps = (Keys[VK_CAPITAL] & 0x01) != 0;
  char16_t Ch = 0;
  if (VK >= 'A' && VK <= 'Z') {
    // Ctrl+A gives 1 and Ctrl+Z gives 26. Otherwise Shift and Caps Lock cancel each other, so both
    // together give a small letter.
    if (Ctrl)
      Ch = static_cast<char16_t>(VK - 'A' + 1);
    else
      Ch = static_cast<char16_t>((Shift != Caps) ? VK : VK - 'A' + 'a');
  } else if (VK >= '0' && VK <= '9') {
    // Indexed by digit: Shift+2 takes index 2, the at sign.
    static const char Shifted[] = ")!@#$%^&*(";
    if (!Ctrl) Ch = static_cast<char16_t>(Shift ? Shifted[VK - '0'] : VK);
  } else if (VK == VK_SPACE) {
    Ch = u' ';
  } else if (VK == VK_RETURN) {
    Ch = Ctrl ? 10 : 13;
  } else if (VK == VK_BACK) {
    Ch = Ctrl ? 127 : 8;
  } else if (VK == VK_TAB) {
    if (!Ctrl) Ch = 9;
  } else if (VK == VK_ESCAPE) {
    Ch = 27;
  }
  if (!Ch) return 0;
  UINT CharMsg = Msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  auto& St = S();
  std::lock_guard<std::recursive_mutex> G(St.Lock);
  if (Msg->hwnd && !Find(Msg->hwnd)) return 0;
  TQueued Q;
  Q.Msg = *Msg;
  Q.Msg.message = CharMsg;
  Q.Msg.wParam = Ch;
  St.Queue.push_front(std::move(Q));  // the character comes right after its key
  Wake();
  return 1;
}

LRESULT DispatchMessageW(const MSG* Msg) {
  if (!Msg) return 0;
  if (Msg->message == WM_TIMER && Msg->lParam) {
    std::shared_ptr<TIMERPROC> Proc;
    {
      std::lock_guard<std::recursive_mutex> G(S().Lock);
      for (TTimer& T : S().Timers)
        if (T.Window == Msg->hwnd && T.ID == Msg->wParam) Proc = T.Proc;
    }
    if (Proc && *Proc) (*Proc)(Msg->hwnd, WM_TIMER, Msg->wParam, Msg->time);
    return 0;
  }
  if (!Msg->hwnd) return 0;
  std::shared_ptr<TWindowHandler> Handler;
  {
    std::lock_guard<std::recursive_mutex> G(S().Lock);
    TWindow* W = Find(Msg->hwnd);
    if (!W) return 0;
    Handler = W->Handler;
  }
  TMessage M{Msg->message, Msg->wParam, Msg->lParam, 0};
  if (Handler && *Handler) (*Handler)(M);
  if (Msg->message == WM_PAINT) {
    std::lock_guard<std::recursive_mutex> G(S().Lock);
    if (TWindow* W = Find(Msg->hwnd)) W->Painting = false;
  }
  return M.Result;
}

bool WaitMessage(DWORD TimeoutMs) {
  auto& St = S();
  auto Start = std::chrono::steady_clock::now();
  // The wait releases one level of the recursive lock, so a caller that already holds it would
  // keep other threads out while sleeping.
  std::unique_lock<std::recursive_mutex> G(St.Lock);
  for (;;) {
    // A wake request is used up by the wait that sees it; it also counts if it came before the
    // wait began.
    if (St.Woken) {
      St.Woken = false;
      return true;
    }
    if (!St.Queue.empty()) return true;
    for (auto& [Id, W] : St.Windows)
      if (W.HasUpdate && IsPaintableChain(HwndOf(Id))) return true;
    uint64_t T = Now();
    uint64_t Next = UINT64_MAX;
    for (const TTimer& Tm : St.Timers) Next = std::min(Next, Tm.Due);
    if (Next <= T) return true;
    // With no timer it sleeps up to an hour and then checks again; a wait that ends early just
    // repeats the checks.
    auto Wait = std::chrono::milliseconds(Next == UINT64_MAX ? 3600000 : static_cast<int64_t>(Next - T));
    if (TimeoutMs != INFINITE) {
      auto Left = std::chrono::milliseconds(TimeoutMs) -
                  std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Start);
      // A timeout of 0 therefore checks once and returns without sleeping.
      if (Left.count() <= 0) return false;
      Wait = std::min(Wait, Left);
    }
    St.Cond.wait_for(G, Wait);
  }
}

void WakeMessageLoop() {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  // Without the flag a waiter would wake, find nothing pending and go back to sleep.
  S().Woken = true;
  Wake();
}

size_t GetQueuedMessageCount() {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  return S().Queue.size();
}

void ClearMessageQueueForTesting() {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  // Dropped input still counts as having happened, just as in PeekMessageW.
  for (TQueued& Q : S().Queue)
    if (Q.Input) ApplyThreadKeys(Q.Changes);
  S().Queue.clear();
  S().Woken = false;
}

}  // namespace win
