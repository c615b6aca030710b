/*
 * Keeps chains of message hooks, one chain per hook kind, and runs them. A chain holds hook ids,
 * newest first, while a map by id owns the hooks, so a handle is just a number that is looked up
 * again at each use. The message code starts a chain through CallHookChain, and a hook reaches the
 * older ones by calling CallNextHookEx with its own handle. Both tables are guarded by the shared
 * recursive lock, which these functions release before a hook runs.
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

namespace detail {

// Calls the first hook of a chain; the hooks pass on with CallNextHookEx.
LRESULT CallHookChain(int Kind, int Code, WPARAM WParam, LPARAM LParam) {
  std::shared_ptr<THook> First;
  {
    std::lock_guard<std::recursive_mutex> G(S().Lock);
    auto It = S().Chains.find(Kind);
    if (It == S().Chains.end() || It->second.empty()) return 0;
    First = S().HookByID[It->second.front()];
  }
  // First holds a reference, so a hook that unhooks itself while running is not destroyed under
  // the call.
  return First->Proc(Code, WParam, LParam);
}

bool HasHooks(int Kind) {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  auto It = S().Chains.find(Kind);
  return It != S().Chains.end() && !It->second.empty();
}
}  // namespace detail

using namespace detail;

// ---------------------------------------------------------------------------------------------------
// Hooks

HHOOK SetWindowsHookExW(int IdHook, HOOKPROC Proc, void*, DWORD) {
  if (!Proc || (IdHook != WH_KEYBOARD && IdHook != WH_GETMESSAGE && IdHook != WH_CALLWNDPROC && IdHook != WH_MOUSE &&
                IdHook != WH_CALLWNDPROCRET))
    return nullptr;
  auto& St = S();
  std::lock_guard<std::recursive_mutex> G(St.Lock);
  uintptr_t Id = St.NextHookID++;
  auto H = std::make_shared<THook>();
  H->Kind = IdHook;
  H->Proc = std::move(Proc);
  St.HookByID[Id] = H;
  auto& Chain = St.Chains[IdHook];
  // Ids 1, 2 and 3 set in that order give the chain 3, 2, 1.
  Chain.insert(Chain.begin(), Id);
  return reinterpret_cast<HHOOK>(Id);
}

BOOL UnhookWindowsHookEx(HHOOK Hook) {
  auto& St = S();
  std::lock_guard<std::recursive_mutex> G(St.Lock);
  uintptr_t Id = reinterpret_cast<uintptr_t>(Hook);
  auto It = St.HookByID.find(Id);
  if (It == St.HookByID.end()) return 0;
  auto& Chain = St.Chains[It->second->Kind];
  Chain.erase(std::remove(Chain.begin(), Chain.end(), Id), Chain.end());
  St.HookByID.erase(It);
  return 1;
}

LRESULT CallNextHookEx(HHOOK Hook, int Code, WPARAM WParam, LPARAM LParam) {
  std::shared_ptr<THook> Next;
  {
    auto& St = S();
    std::lock_guard<std::recursive_mutex> G(St.Lock);
    uintptr_t Id = reinterpret_cast<uintptr_t>(Hook);
    auto It = St.HookByID.find(Id);
    // A hook that unhooks itself before passing on ends the chain here, since its id no longer
    // leads to a position.
    if (It == St.HookByID.end()) return 0;
    auto& Chain = St.Chains[It->second->Kind];
    auto Pos = std::find(Chain.begin(), Chain.end(), Id);
    if (Pos == Chain.end() || ++Pos == Chain.end()) return 0;
    Next = St.HookByID[*Pos];
  }
  return Next->Proc(Code, WParam, LParam);
}

DWORD GetCurrentThreadId() {
  // The low bit keeps the id from being zero. PostThreadMessageW computes the main thread's id by
  // the same formula, so the two must change together.
  return static_cast<DWORD>(std::hash<std::thread::id>{}(std::this_thread::get_id())) | 1u;
}

}  // namespace win
