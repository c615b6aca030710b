#pragma once
// The win layer's own state behind Windows.h, shared by its parts (windows and painting, messages,
// timers, hooks, keyboard and mouse input). One lock guards it all; handlers, hooks and timer
// procedures are called without it.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "win/Windows.h"

namespace win::detail {

struct TWindow {
  HWND Parent = nullptr;
  std::vector<HWND> Children;
  rtl::TRect Bounds;
  bool Visible = false;
  bool Enabled = true;
  bool Destroying = false;
  bool HasUpdate = false;
  bool Erase = false;
  rtl::TRect Update;
  bool Painting = false;  // a WM_PAINT carrying PaintRect is being handled
  bool NoRedraw = false;  // WM_SETREDRAW FALSE: no paints for it and its children until TRUE
  rtl::TRect PaintRect;
  std::shared_ptr<TWindowHandler> Handler;
  std::string Text;
};

struct TTimer {
  HWND Window = nullptr;
  UINT_PTR ID = 0;
  UINT Elapse = 0;
  uint64_t Due = 0;
  uint64_t Seq = 0;  // start order, to fire timers due at the same time in a stable order
  std::shared_ptr<TIMERPROC> Proc;
};

// A change of the thread key state that takes effect when its message is taken from the queue.
struct TKeyChange {
  BYTE VK;
  BYTE State;
};

struct TQueued {
  MSG Msg;
  bool Input = false;
  std::vector<TKeyChange> Changes;
};

struct THook {
  int Kind = 0;
  HOOKPROC Proc;
};

struct TState {
  std::recursive_mutex Lock;
  std::condition_variable_any Cond;
  uintptr_t NextID = 0x10;
  std::map<uintptr_t, TWindow> Windows;  // by token: creation order
  std::deque<TQueued> Queue;
  std::vector<TTimer> Timers;
  uint64_t NextTimerSeq = 1;
  UINT_PTR NextThreadTimerID = 0x7F00;
  HWND Focus = nullptr;
  HWND Active = nullptr;
  HWND Capture = nullptr;
  bool Woken = false;
  BYTE AsyncKeys[256] = {};
  BYTE ThreadKeys[256] = {};
  rtl::TPoint Cursor;
  uintptr_t NextHookID = 1;
  std::map<uintptr_t, std::shared_ptr<THook>> HookByID;
  std::map<int, std::vector<uintptr_t>> Chains;  // newest first
};

TState& S();
inline uintptr_t IdOf(HWND W) { return reinterpret_cast<uintptr_t>(W); }
inline HWND HwndOf(uintptr_t Id) { return reinterpret_cast<HWND>(Id); }
TWindow* Find(HWND W);
bool IsVisibleChain(HWND W);
// Visible along its parents and none of them has its redraw switched off.
bool IsPaintableChain(HWND W);
rtl::TPoint ScreenOrigin(HWND W);
inline bool InRange(UINT Msg, UINT Min, UINT Max) { return (Min == 0 && Max == 0) || (Msg >= Min && Msg <= Max); }
uint64_t Now();
void Wake();
void InvalidateLocked(TWindow& W, const rtl::TRect* Rect, bool Erase);
void InvalidateTreeLocked(HWND H);

// Hooks (Hooks.cpp).
// Calls the first hook of a chain; the hooks pass on with CallNextHookEx.
LRESULT CallHookChain(int Kind, int Code, WPARAM WParam, LPARAM LParam);
bool HasHooks(int Kind);

// Input (Input.cpp).
void ApplyThreadKeys(const std::vector<TKeyChange>& Changes);
// Keeps the generic modifier keys in step with their left and right keys, in one key table.
void SetKeyByte(BYTE* Keys, WORD VK, bool Down, std::vector<TKeyChange>* Changes);
WPARAM MouseKeyFlags(const BYTE* Keys);
UINT ScanOf(WORD VK);
void QueueInput(HWND Target, UINT Msg, WPARAM WParam, LPARAM LParam, std::vector<TKeyChange> Changes);
void KeyEvent(WORD VK, bool Down);

}  // namespace win::detail
