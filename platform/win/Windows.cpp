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

namespace win {

namespace {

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

TState& S() {
  static TState* State = new TState;  // outlives every static destructor that may still post
  return *State;
}

uintptr_t IdOf(HWND W) { return reinterpret_cast<uintptr_t>(W); }
HWND HwndOf(uintptr_t Id) { return reinterpret_cast<HWND>(Id); }

TWindow* Find(HWND W) {
  auto& St = S();
  auto It = St.Windows.find(IdOf(W));
  return It == St.Windows.end() ? nullptr : &It->second;
}

bool IsVisibleChain(HWND W) {
  while (W) {
    TWindow* P = Find(W);
    if (!P || !P->Visible) return false;
    W = P->Parent;
  }
  return true;
}

rtl::TPoint ScreenOrigin(HWND W) {
  rtl::TPoint P{0, 0};
  while (W) {
    TWindow* R = Find(W);
    if (!R) break;
    P.X += R->Bounds.Left;
    P.Y += R->Bounds.Top;
    W = R->Parent;
  }
  return P;
}

bool InRange(UINT Msg, UINT Min, UINT Max) { return (Min == 0 && Max == 0) || (Msg >= Min && Msg <= Max); }

uint64_t Now() { return rtl::GetTickCount64(); }

void Wake() { S().Cond.notify_all(); }

void InvalidateLocked(TWindow& W, const rtl::TRect* Rect, bool Erase) {
  rtl::TRect Client(0, 0, W.Bounds.Width(), W.Bounds.Height());
  rtl::TRect R = Rect ? rtl::TRect::Intersect(*Rect, Client) : Client;
  if (R.IsEmpty()) return;
  W.Update = W.HasUpdate ? rtl::TRect::Union(W.Update, R) : R;
  W.HasUpdate = true;
  W.Erase = W.Erase || Erase;
}

void InvalidateTreeLocked(HWND H) {
  TWindow* W = Find(H);
  if (!W) return;
  InvalidateLocked(*W, nullptr, true);
  for (HWND C : W->Children) {
    TWindow* CW = Find(C);
    if (CW && CW->Visible) InvalidateTreeLocked(C);
  }
}

// Calls the first hook of a chain; the hooks pass on with CallNextHookEx.
LRESULT CallHookChain(int Kind, int Code, WPARAM WParam, LPARAM LParam) {
  std::shared_ptr<THook> First;
  {
    std::lock_guard<std::recursive_mutex> G(S().Lock);
    auto It = S().Chains.find(Kind);
    if (It == S().Chains.end() || It->second.empty()) return 0;
    First = S().HookByID[It->second.front()];
  }
  return First->Proc(Code, WParam, LParam);
}

bool HasHooks(int Kind) {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  auto It = S().Chains.find(Kind);
  return It != S().Chains.end() && !It->second.empty();
}

void ApplyThreadKeys(const std::vector<TKeyChange>& Changes) {
  for (const TKeyChange& C : Changes) S().ThreadKeys[C.VK] = C.State;
}

// Keeps the generic modifier keys in step with their left and right keys, in one key table.
void SetKeyByte(BYTE* Keys, WORD VK, bool Down, std::vector<TKeyChange>* Changes) {
  auto Set = [&](WORD K, bool D) {
    BYTE B = Keys[K];
    if (D && !(B & 0x80)) B ^= 0x01;  // every press flips the toggle bit
    B = D ? (B | 0x80) : (B & ~0x80);
    Keys[K] = B;
    if (Changes) Changes->push_back({static_cast<BYTE>(K), B});
  };
  struct TPair {
    WORD Generic, L, R;
  };
  static const TPair Pairs[] = {{VK_SHIFT, VK_LSHIFT, VK_RSHIFT},
                                {VK_CONTROL, VK_LCONTROL, VK_RCONTROL},
                                {VK_MENU, VK_LMENU, VK_RMENU}};
  for (const TPair& P : Pairs) {
    if (VK == P.Generic) {
      Set(P.L, Down);
      if (!Down) Set(P.R, false);
      Set(P.Generic, Down);
      return;
    }
    if (VK == P.L || VK == P.R) {
      Set(VK, Down);
      bool Any = (Keys[P.L] & 0x80) || (Keys[P.R] & 0x80);
      Set(P.Generic, Any);
      return;
    }
  }
  Set(VK, Down);
}

WPARAM MouseKeyFlags(const BYTE* Keys) {
  WPARAM F = 0;
  if (Keys[VK_LBUTTON] & 0x80) F |= MK_LBUTTON;
  if (Keys[VK_RBUTTON] & 0x80) F |= MK_RBUTTON;
  if (Keys[VK_MBUTTON] & 0x80) F |= MK_MBUTTON;
  if (Keys[VK_SHIFT] & 0x80) F |= MK_SHIFT;
  if (Keys[VK_CONTROL] & 0x80) F |= MK_CONTROL;
  return F;
}

struct TScan {
  WORD VK;
  UINT Scan;
};
const TScan ScanTable[] = {
    {VK_ESCAPE, 0x01}, {'1', 0x02},       {'2', 0x03},        {'3', 0x04},      {'4', 0x05},     {'5', 0x06},
    {'6', 0x07},       {'7', 0x08},       {'8', 0x09},        {'9', 0x0A},      {'0', 0x0B},     {VK_BACK, 0x0E},
    {VK_TAB, 0x0F},    {'Q', 0x10},       {'W', 0x11},        {'E', 0x12},      {'R', 0x13},     {'T', 0x14},
    {'Y', 0x15},       {'U', 0x16},       {'I', 0x17},        {'O', 0x18},      {'P', 0x19},     {VK_RETURN, 0x1C},
    {VK_CONTROL, 0x1D}, {'A', 0x1E},      {'S', 0x1F},        {'D', 0x20},      {'F', 0x21},     {'G', 0x22},
    {'H', 0x23},       {'J', 0x24},       {'K', 0x25},        {'L', 0x26},      {VK_SHIFT, 0x2A}, {'Z', 0x2C},
    {'X', 0x2D},       {'C', 0x2E},       {'V', 0x2F},        {'B', 0x30},      {'N', 0x31},     {'M', 0x32},
    {VK_RSHIFT, 0x36}, {VK_MENU, 0x38},   {VK_SPACE, 0x39},   {VK_CAPITAL, 0x3A}, {VK_F1, 0x3B}, {VK_F2, 0x3C},
    {VK_F3, 0x3D},     {VK_F4, 0x3E},     {VK_F5, 0x3F},      {VK_F6, 0x40},    {VK_F7, 0x41},   {VK_F8, 0x42},
    {VK_F9, 0x43},     {VK_F10, 0x44},    {VK_NUMLOCK, 0x45}, {VK_SCROLL, 0x46}, {VK_HOME, 0x47}, {VK_UP, 0x48},
    {VK_PRIOR, 0x49},  {VK_LEFT, 0x4B},   {VK_RIGHT, 0x4D},   {VK_END, 0x4F},   {VK_DOWN, 0x50}, {VK_NEXT, 0x51},
    {VK_INSERT, 0x52}, {VK_DELETE, 0x53}, {VK_F11, 0x57},     {VK_F12, 0x58},   {VK_LSHIFT, 0x2A}, {VK_LCONTROL, 0x1D},
    {VK_RCONTROL, 0x1D}, {VK_LMENU, 0x38}, {VK_RMENU, 0x38},
};

UINT ScanOf(WORD VK) {
  for (const TScan& E : ScanTable)
    if (E.VK == VK) return E.Scan;
  return 0;
}

void QueueInput(HWND Target, UINT Msg, WPARAM WParam, LPARAM LParam, std::vector<TKeyChange> Changes) {
  auto& St = S();
  std::lock_guard<std::recursive_mutex> G(St.Lock);
  if (!Target || !Find(Target)) {
    // Nobody to receive it: the thread state follows at once.
    ApplyThreadKeys(Changes);
    return;
  }
  TQueued Q;
  Q.Msg.hwnd = Target;
  Q.Msg.message = Msg;
  Q.Msg.wParam = WParam;
  Q.Msg.lParam = LParam;
  Q.Msg.time = static_cast<DWORD>(Now());
  Q.Msg.pt = St.Cursor;
  Q.Input = true;
  Q.Changes = std::move(Changes);
  St.Queue.push_back(std::move(Q));
  Wake();
}

void KeyEvent(WORD VK, bool Down) {
  auto& St = S();
  std::vector<TKeyChange> Changes;
  HWND Target;
  UINT Msg;
  LPARAM LParam;
  {
    std::lock_guard<std::recursive_mutex> G(St.Lock);
    bool WasDown = (St.AsyncKeys[VK & 0xFF] & 0x80) != 0;
    SetKeyByte(St.AsyncKeys, VK & 0xFF, Down, &Changes);
    bool Alt = (St.AsyncKeys[VK_MENU] & 0x80) != 0;
    bool Ctrl = (St.AsyncKeys[VK_CONTROL] & 0x80) != 0;
    bool Sys = ((Alt || VK == VK_MENU) && !Ctrl) || VK == VK_F10;
    Msg = Down ? (Sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (Sys ? WM_SYSKEYUP : WM_KEYUP);
    uint32_t Flags = 1u | (ScanOf(VK) << 16);
    if (Alt && Sys) Flags |= 1u << 29;
    if (!Down || WasDown) Flags |= 1u << 30;
    if (!Down) Flags |= 1u << 31;
    LParam = static_cast<LPARAM>(static_cast<int32_t>(Flags));
    Target = St.Focus ? St.Focus : St.Active;
  }
  QueueInput(Target, Msg, VK, LParam, std::move(Changes));
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Windows

HWND CreateWindowToken(TWindowHandler Handler, HWND Parent, const rtl::TRect& Bounds, bool Visible) {
  auto& St = S();
  std::lock_guard<std::recursive_mutex> G(St.Lock);
  if (Parent && !Find(Parent)) Parent = nullptr;
  uintptr_t Id = St.NextID;
  St.NextID += 0x10;
  TWindow& W = St.Windows[Id];
  W.Parent = Parent;
  W.Bounds = Bounds;
  W.Visible = Visible;
  if (Handler) W.Handler = std::make_shared<TWindowHandler>(std::move(Handler));
  if (Parent) Find(Parent)->Children.push_back(HwndOf(Id));
  if (Visible) InvalidateLocked(W, nullptr, true);
  return HwndOf(Id);
}

bool SetWindowHandler(HWND Window, TWindowHandler Handler) {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  TWindow* W = Find(Window);
  if (!W) return false;
  W->Handler = Handler ? std::make_shared<TWindowHandler>(std::move(Handler)) : nullptr;
  return true;
}

BOOL DestroyWindow(HWND Window) {
  std::vector<HWND> Children;
  {
    std::lock_guard<std::recursive_mutex> G(S().Lock);
    TWindow* W = Find(Window);
    if (!W) return 0;
    if (W->Destroying) return 1;
    W->Destroying = true;
    Children = W->Children;
  }
  for (HWND C : Children) DestroyWindow(C);
  SendMessageW(Window, WM_DESTROY, 0, 0);
  SendMessageW(Window, WM_NCDESTROY, 0, 0);
  auto& St = S();
  std::lock_guard<std::recursive_mutex> G(St.Lock);
  TWindow* W = Find(Window);
  if (!W) return 1;
  if (TWindow* P = Find(W->Parent)) P->Children.erase(std::remove(P->Children.begin(), P->Children.end(), Window),
                                                      P->Children.end());
  St.Timers.erase(std::remove_if(St.Timers.begin(), St.Timers.end(), [&](const TTimer& T) { return T.Window == Window; }),
                  St.Timers.end());
  if (St.Focus == Window) St.Focus = nullptr;
  if (St.Active == Window) St.Active = nullptr;
  if (St.Capture == Window) St.Capture = nullptr;
  St.Windows.erase(IdOf(Window));
  return 1;
}

BOOL IsWindow(HWND Window) {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  return Window && Find(Window) ? 1 : 0;
}

HWND GetParent(HWND Window) {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  TWindow* W = Find(Window);
  return W ? W->Parent : nullptr;
}

HWND SetParent(HWND Window, HWND NewParent) {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  TWindow* W = Find(Window);
  if (!W) return nullptr;
  if (NewParent && (!Find(NewParent) || NewParent == Window || IsChild(Window, NewParent))) return nullptr;
  HWND Old = W->Parent;
  if (TWindow* P = Find(Old)) P->Children.erase(std::remove(P->Children.begin(), P->Children.end(), Window), P->Children.end());
  W->Parent = NewParent;
  if (TWindow* P = Find(NewParent)) P->Children.push_back(Window);
  return Old;
}

std::vector<HWND> GetChildWindows(HWND Window) {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  TWindow* W = Find(Window);
  return W ? W->Children : std::vector<HWND>{};
}

std::vector<HWND> GetTopLevelWindows() {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  std::vector<HWND> R;
  for (auto& [Id, W] : S().Windows)
    if (!W.Parent) R.push_back(HwndOf(Id));
  return R;
}

BOOL IsChild(HWND Parent, HWND Window) {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  if (!Parent) return 0;
  TWindow* W = Find(Window);
  while (W && W->Parent) {
    if (W->Parent == Parent) return 1;
    W = Find(W->Parent);
  }
  return 0;
}

BOOL ShowWindow(HWND Window, int CmdShow) {
  bool Show = CmdShow != SW_HIDE;
  bool Was;
  {
    std::lock_guard<std::recursive_mutex> G(S().Lock);
    TWindow* W = Find(Window);
    if (!W) return 0;
    Was = W->Visible;
    if (Was == Show) return Was ? 1 : 0;
    W->Visible = Show;
    if (Show) InvalidateTreeLocked(Window);
    Wake();
  }
  SendMessageW(Window, WM_SHOWWINDOW, Show ? 1 : 0, 0);
  return Was ? 1 : 0;
}

BOOL IsWindowVisible(HWND Window) {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  return Window && IsVisibleChain(Window) ? 1 : 0;
}

BOOL IsWindowShown(HWND Window) {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  TWindow* W = Find(Window);
  return W && W->Visible ? 1 : 0;
}

BOOL EnableWindow(HWND Window, BOOL Enable) {
  bool WasDisabled;
  {
    std::lock_guard<std::recursive_mutex> G(S().Lock);
    TWindow* W = Find(Window);
    if (!W) return 0;
    WasDisabled = !W->Enabled;
    if (W->Enabled == (Enable != 0)) return WasDisabled ? 1 : 0;
    W->Enabled = Enable != 0;
  }
  SendMessageW(Window, WM_ENABLE, Enable ? 1 : 0, 0);
  return WasDisabled ? 1 : 0;
}

BOOL IsWindowEnabled(HWND Window) {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  TWindow* W = Find(Window);
  return W && W->Enabled ? 1 : 0;
}

BOOL MoveWindow(HWND Window, int X, int Y, int Width, int Height, BOOL Repaint) {
  bool Moved, Sized;
  {
    std::lock_guard<std::recursive_mutex> G(S().Lock);
    TWindow* W = Find(Window);
    if (!W) return 0;
    rtl::TRect New(X, Y, X + std::max(0, Width), Y + std::max(0, Height));
    Moved = New.Left != W->Bounds.Left || New.Top != W->Bounds.Top;
    Sized = New.Width() != W->Bounds.Width() || New.Height() != W->Bounds.Height();
    W->Bounds = New;
    if (Sized) {
      rtl::TRect Client(0, 0, New.Width(), New.Height());
      if (W->HasUpdate) {
        W->Update = rtl::TRect::Intersect(W->Update, Client);
        W->HasUpdate = !W->Update.IsEmpty();
      }
      if (Repaint) InvalidateLocked(*W, nullptr, true);
      Wake();
    }
  }
  if (Moved) SendMessageW(Window, WM_MOVE, 0, MakeLParam(X, Y));
  if (Sized) SendMessageW(Window, WM_SIZE, 0, MakeLParam(std::max(0, Width), std::max(0, Height)));
  return 1;
}

BOOL GetWindowRect(HWND Window, rtl::TRect* Rect) {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  TWindow* W = Find(Window);
  if (!W || !Rect) return 0;
  rtl::TPoint O = ScreenOrigin(Window);
  *Rect = rtl::TRect(O.X, O.Y, O.X + W->Bounds.Width(), O.Y + W->Bounds.Height());
  return 1;
}

BOOL GetClientRect(HWND Window, rtl::TRect* Rect) {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  TWindow* W = Find(Window);
  if (!W || !Rect) return 0;
  *Rect = rtl::TRect(0, 0, W->Bounds.Width(), W->Bounds.Height());
  return 1;
}

BOOL ClientToScreen(HWND Window, rtl::TPoint* Point) {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  if (!Find(Window) || !Point) return 0;
  rtl::TPoint O = ScreenOrigin(Window);
  Point->X += O.X;
  Point->Y += O.Y;
  return 1;
}

BOOL ScreenToClient(HWND Window, rtl::TPoint* Point) {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  if (!Find(Window) || !Point) return 0;
  rtl::TPoint O = ScreenOrigin(Window);
  Point->X -= O.X;
  Point->Y -= O.Y;
  return 1;
}

HWND WindowFromPoint(rtl::TPoint Point) {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  auto Hit = [&](auto& Self, const std::vector<HWND>& List, rtl::TPoint P) -> HWND {
    for (auto It = List.rbegin(); It != List.rend(); ++It) {
      TWindow* W = Find(*It);
      if (!W || !W->Visible || !W->Bounds.Contains(P)) continue;
      rtl::TPoint Local{P.X - W->Bounds.Left, P.Y - W->Bounds.Top};
      HWND Deeper = Self(Self, W->Children, Local);
      return Deeper ? Deeper : *It;
    }
    return nullptr;
  };
  std::vector<HWND> Top;
  for (auto& [Id, W] : S().Windows)
    if (!W.Parent) Top.push_back(HwndOf(Id));
  return Hit(Hit, Top, Point);
}

BOOL SetWindowTextW(HWND Window, const std::string& Text) {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  TWindow* W = Find(Window);
  if (!W) return 0;
  W->Text = Text;
  return 1;
}

std::string GetWindowTextW(HWND Window) {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  TWindow* W = Find(Window);
  return W ? W->Text : std::string();
}

// ---------------------------------------------------------------------------------------------------
// Messages

LRESULT SendMessageW(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (!rtl::IsMainThread()) {
    LRESULT R = 0;
    rtl::TThread::Synchronize(nullptr, [&] { R = SendMessageW(Window, Msg, WParam, LParam); });
    return R;
  }
  std::shared_ptr<TWindowHandler> Handler;
  {
    std::lock_guard<std::recursive_mutex> G(S().Lock);
    TWindow* W = Find(Window);
    if (!W) return 0;
    Handler = W->Handler;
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
        if (Discard) continue;
      }
      CallHookChain(WH_GETMESSAGE, HC_ACTION, Remove ? PM_REMOVE : PM_NOREMOVE, reinterpret_cast<LPARAM>(Msg));
      return 1;
    }
    if (!Remove) return 0;
    // Paints, then timers: generated when the queue holds nothing else.
    MSG Gen;
    bool Generated = false;
    {
      std::lock_guard<std::recursive_mutex> G(St.Lock);
      if (InRange(WM_PAINT, FilterMin, FilterMax)) {
        for (auto& [Id, W] : St.Windows) {
          HWND H = HwndOf(Id);
          if (!W.HasUpdate || (Window && H != Window) || !IsVisibleChain(H)) continue;
          W.Painting = true;
          W.PaintRect = W.Update;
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
          Best->Due = T + Best->Elapse;
          Gen.hwnd = Best->Window;
          Gen.message = WM_TIMER;
          Gen.wParam = Best->ID;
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
    if (Ctrl)
      Ch = static_cast<char16_t>(VK - 'A' + 1);
    else
      Ch = static_cast<char16_t>((Shift != Caps) ? VK : VK - 'A' + 'a');
  } else if (VK >= '0' && VK <= '9') {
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
  std::unique_lock<std::recursive_mutex> G(St.Lock);
  for (;;) {
    if (St.Woken) {
      St.Woken = false;
      return true;
    }
    if (!St.Queue.empty()) return true;
    for (auto& [Id, W] : St.Windows)
      if (W.HasUpdate && IsVisibleChain(HwndOf(Id))) return true;
    uint64_t T = Now();
    uint64_t Next = UINT64_MAX;
    for (const TTimer& Tm : St.Timers) Next = std::min(Next, Tm.Due);
    if (Next <= T) return true;
    auto Wait = std::chrono::milliseconds(Next == UINT64_MAX ? 3600000 : static_cast<int64_t>(Next - T));
    if (TimeoutMs != INFINITE) {
      auto Left = std::chrono::milliseconds(TimeoutMs) -
                  std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Start);
      if (Left.count() <= 0) return false;
      Wait = std::min(Wait, Left);
    }
    St.Cond.wait_for(G, Wait);
  }
}

void WakeMessageLoop() {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  S().Woken = true;
  Wake();
}

size_t GetQueuedMessageCount() {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  return S().Queue.size();
}

void ClearMessageQueueForTesting() {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  for (TQueued& Q : S().Queue)
    if (Q.Input) ApplyThreadKeys(Q.Changes);
  S().Queue.clear();
  S().Woken = false;
}

// ---------------------------------------------------------------------------------------------------
// Painting

BOOL InvalidateRect(HWND Window, const rtl::TRect* Rect, BOOL Erase) {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  TWindow* W = Find(Window);
  if (!W) return 0;
  InvalidateLocked(*W, Rect, Erase != 0);
  Wake();
  return 1;
}

BOOL ValidateRect(HWND Window, const rtl::TRect* Rect) {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  TWindow* W = Find(Window);
  if (!W) return 0;
  // The region is kept as its bounding rectangle: it is emptied when Rect covers it.
  if (!Rect || (Rect->Left <= W->Update.Left && Rect->Top <= W->Update.Top && Rect->Right >= W->Update.Right &&
                Rect->Bottom >= W->Update.Bottom))
    W->HasUpdate = false;
  return 1;
}

BOOL GetUpdateRect(HWND Window, rtl::TRect* Rect, BOOL) {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  TWindow* W = Find(Window);
  if (!W || !W->HasUpdate) {
    if (Rect) *Rect = rtl::TRect();
    return 0;
  }
  if (Rect) *Rect = W->Update;
  return 1;
}

BOOL UpdateWindow(HWND Window) {
  {
    std::lock_guard<std::recursive_mutex> G(S().Lock);
    TWindow* W = Find(Window);
    if (!W) return 0;
    if (!W->HasUpdate || !IsVisibleChain(Window)) return 1;
    W->Painting = true;
    W->PaintRect = W->Update;
    W->HasUpdate = false;
  }
  SendMessageW(Window, WM_PAINT, 0, 0);
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  if (TWindow* W = Find(Window)) W->Painting = false;
  return 1;
}

BOOL BeginPaint(HWND Window, PAINTSTRUCT* Paint) {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  TWindow* W = Find(Window);
  if (!W || !Paint) return 0;
  Paint->hdc = Window;
  Paint->fErase = W->Erase ? 1 : 0;
  if (W->Painting) {
    Paint->rcPaint = W->PaintRect;
  } else if (W->HasUpdate) {
    Paint->rcPaint = W->Update;
    W->HasUpdate = false;
  } else {
    Paint->rcPaint = rtl::TRect();
  }
  W->Erase = false;
  return 1;
}

BOOL EndPaint(HWND Window, const PAINTSTRUCT*) {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  TWindow* W = Find(Window);
  if (!W) return 0;
  W->Painting = false;
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// Timers

UINT_PTR SetTimer(HWND Window, UINT_PTR IDEvent, UINT Elapse, TIMERPROC TimerProc) {
  auto& St = S();
  std::lock_guard<std::recursive_mutex> G(St.Lock);
  if (Window && !Find(Window)) return 0;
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
  for (const TTimer& Tm : S().Timers) Best = std::min(Best, Tm.Due <= T ? 0 : Tm.Due - T);
  return Best == UINT64_MAX ? INFINITE : static_cast<DWORD>(std::min<uint64_t>(Best, INFINITE - 1));
}

// ---------------------------------------------------------------------------------------------------
// Focus, activation and capture

HWND SetFocus(HWND Window) {
  HWND Old;
  {
    auto& St = S();
    std::lock_guard<std::recursive_mutex> G(St.Lock);
    if (Window && !Find(Window)) return nullptr;
    Old = St.Focus;
    if (Old == Window) return Old;
    St.Focus = Window;
    if (Window) {
      HWND Top = Window;
      while (TWindow* W = Find(Top)) {
        if (!W->Parent) break;
        Top = W->Parent;
      }
      St.Active = Top;
    }
  }
  if (Old && IsWindow(Old)) SendMessageW(Old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(Window), 0);
  if (Window && IsWindow(Window)) SendMessageW(Window, WM_SETFOCUS, reinterpret_cast<WPARAM>(Old), 0);
  return Old;
}

HWND GetFocus() {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  return S().Focus;
}

HWND SetActiveWindow(HWND Window) {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  if (Window && !Find(Window)) return nullptr;
  HWND Old = S().Active;
  S().Active = Window;
  return Old;
}

HWND GetActiveWindow() {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  return S().Active;
}

HWND SetCapture(HWND Window) {
  HWND Old;
  {
    std::lock_guard<std::recursive_mutex> G(S().Lock);
    if (Window && !Find(Window)) return nullptr;
    Old = S().Capture;
    S().Capture = Window;
  }
  if (Old && Old != Window) SendMessageW(Old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(Window));
  return Old;
}

BOOL ReleaseCapture() {
  HWND Old;
  {
    std::lock_guard<std::recursive_mutex> G(S().Lock);
    Old = S().Capture;
    S().Capture = nullptr;
  }
  if (Old) SendMessageW(Old, WM_CAPTURECHANGED, 0, 0);
  return 1;
}

HWND GetCapture() {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  return S().Capture;
}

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
    if (It == St.HookByID.end()) return 0;
    auto& Chain = St.Chains[It->second->Kind];
    auto Pos = std::find(Chain.begin(), Chain.end(), Id);
    if (Pos == Chain.end() || ++Pos == Chain.end()) return 0;
    Next = St.HookByID[*Pos];
  }
  return Next->Proc(Code, WParam, LParam);
}

DWORD GetCurrentThreadId() {
  return static_cast<DWORD>(std::hash<std::thread::id>{}(std::this_thread::get_id())) | 1u;
}

// ---------------------------------------------------------------------------------------------------
// Keyboard and mouse state

SHORT GetKeyState(int VirtKey) {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  BYTE B = S().ThreadKeys[VirtKey & 0xFF];
  return static_cast<SHORT>(((B & 0x80) ? 0x8000 : 0) | (B & 0x01));
}

SHORT GetAsyncKeyState(int VirtKey) {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  BYTE B = S().AsyncKeys[VirtKey & 0xFF];
  return static_cast<SHORT>((B & 0x80) ? 0x8000 : 0);
}

BOOL GetKeyboardState(BYTE* KeyState) {
  if (!KeyState) return 0;
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  std::copy(S().ThreadKeys, S().ThreadKeys + 256, KeyState);
  return 1;
}

BOOL SetKeyboardState(const BYTE* KeyState) {
  if (!KeyState) return 0;
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  std::copy(KeyState, KeyState + 256, S().ThreadKeys);
  std::copy(KeyState, KeyState + 256, S().AsyncKeys);
  return 1;
}

UINT MapVirtualKeyW(UINT Code, UINT MapType) {
  switch (MapType) {
    case MAPVK_VK_TO_VSC:
      return ScanOf(static_cast<WORD>(Code));
    case MAPVK_VSC_TO_VK:
      for (const TScan& E : ScanTable)
        if (E.Scan == Code && E.VK != VK_RSHIFT && E.VK != VK_LSHIFT && E.VK != VK_LCONTROL &&
            E.VK != VK_RCONTROL && E.VK != VK_LMENU && E.VK != VK_RMENU)
          return E.VK;
      if (Code == 0x36) return VK_RSHIFT;
      return 0;
    case MAPVK_VK_TO_CHAR:
      if ((Code >= 'A' && Code <= 'Z') || (Code >= '0' && Code <= '9') || Code == VK_SPACE) return Code;
      if (Code == VK_RETURN || Code == VK_BACK || Code == VK_TAB || Code == VK_ESCAPE) return Code;
      return 0;
    default:
      return 0;
  }
}

BOOL GetCursorPos(rtl::TPoint* Point) {
  if (!Point) return 0;
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  *Point = S().Cursor;
  return 1;
}

BOOL SetCursorPos(int X, int Y) {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  S().Cursor = rtl::TPoint{X, Y};
  return 1;
}

int GetSystemMetrics(int Index) {
  switch (Index) {
    case SM_CXSCREEN:
      return 1920;
    case SM_CYSCREEN:
      return 1080;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
      return 4;
    default:
      return 0;
  }
}

UINT GetDoubleClickTime() { return 500; }

// ---------------------------------------------------------------------------------------------------
// Input injection

void SendKeyDown(WORD VK) { KeyEvent(VK, true); }
void SendKeyUp(WORD VK) { KeyEvent(VK, false); }

void SendKeyPress(WORD VK, bool Shift, bool Ctrl, bool Alt) {
  if (Shift) SendKeyDown(VK_SHIFT);
  if (Ctrl) SendKeyDown(VK_CONTROL);
  if (Alt) SendKeyDown(VK_MENU);
  SendKeyDown(VK);
  SendKeyUp(VK);
  if (Alt) SendKeyUp(VK_MENU);
  if (Ctrl) SendKeyUp(VK_CONTROL);
  if (Shift) SendKeyUp(VK_SHIFT);
}

void SendText(const std::string& Utf8Text) {
  std::u16string Units;
  for (size_t I = 0; I < Utf8Text.size();) {
    unsigned char C = static_cast<unsigned char>(Utf8Text[I]);
    uint32_t Cp;
    int N;
    if (C < 0x80) { Cp = C; N = 1; }
    else if ((C >> 5) == 0x6) { Cp = C & 0x1F; N = 2; }
    else if ((C >> 4) == 0xE) { Cp = C & 0x0F; N = 3; }
    else if ((C >> 3) == 0x1E) { Cp = C & 0x07; N = 4; }
    else { Cp = 0xFFFD; N = 1; }
    if (I + N > Utf8Text.size()) { Cp = 0xFFFD; N = 1; }
    for (int K = 1; K < N; ++K) Cp = (Cp << 6) | (static_cast<unsigned char>(Utf8Text[I + K]) & 0x3F);
    I += N;
    if (Cp >= 0x10000) {
      Cp -= 0x10000;
      Units.push_back(static_cast<char16_t>(0xD800 + (Cp >> 10)));
      Units.push_back(static_cast<char16_t>(0xDC00 + (Cp & 0x3FF)));
    } else {
      Units.push_back(static_cast<char16_t>(Cp));
    }
  }
  HWND Target = GetFocus();
  if (!Target) Target = GetActiveWindow();
  for (char16_t U : Units) QueueInput(Target, WM_CHAR, U, 1, {});
}

namespace {

void MouseEvent(HWND Window, UINT Msg, rtl::TPoint Point, WORD ButtonVK, int Press /* 1 down, -1 up, 0 none */,
                WPARAM HighWord = 0, bool ScreenLParam = false) {
  auto& St = S();
  std::vector<TKeyChange> Changes;
  HWND Target;
  LPARAM LParam;
  WPARAM WParam;
  {
    std::lock_guard<std::recursive_mutex> G(St.Lock);
    if (!Find(Window)) return;
    rtl::TPoint Screen = Point;
    rtl::TPoint O = ScreenOrigin(Window);
    Screen.X += O.X;
    Screen.Y += O.Y;
    St.Cursor = Screen;
    if (Press != 0) SetKeyByte(St.AsyncKeys, ButtonVK, Press > 0, &Changes);
    Target = Window;
    if (Msg == WM_MOUSEWHEEL) {
      if (St.Focus) Target = St.Focus;
    } else if (St.Capture) {
      Target = St.Capture;
    }
    rtl::TPoint Local = Screen;
    rtl::TPoint TO = ScreenOrigin(Target);
    Local.X -= TO.X;
    Local.Y -= TO.Y;
    LParam = ScreenLParam ? MakeLParam(Screen.X, Screen.Y) : MakeLParam(Local.X, Local.Y);
    WParam = MouseKeyFlags(St.AsyncKeys) | (HighWord << 16);
  }
  QueueInput(Target, Msg, WParam, LParam, std::move(Changes));
}

struct TButtonMsgs {
  UINT Down, Up, Dbl;
  WORD VK;
};

TButtonMsgs ButtonMsgs(TMouseButtonId B) {
  switch (B) {
    case TMouseButtonId::Right:
      return {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, VK_RBUTTON};
    case TMouseButtonId::Middle:
      return {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, VK_MBUTTON};
    default:
      return {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, VK_LBUTTON};
  }
}

}  // namespace

void SendMouseMove(HWND Window, rtl::TPoint Point) { MouseEvent(Window, WM_MOUSEMOVE, Point, 0, 0); }

void SendMouseButton(HWND Window, TMouseButtonId Button, bool Down, rtl::TPoint Point) {
  TButtonMsgs M = ButtonMsgs(Button);
  MouseEvent(Window, Down ? M.Down : M.Up, Point, M.VK, Down ? 1 : -1);
}

void SendMouseClick(HWND Window, TMouseButtonId Button, rtl::TPoint Point, bool DoubleClick) {
  TButtonMsgs M = ButtonMsgs(Button);
  MouseEvent(Window, M.Down, Point, M.VK, 1);
  MouseEvent(Window, M.Up, Point, M.VK, -1);
  if (DoubleClick) {
    MouseEvent(Window, M.Dbl, Point, M.VK, 1);
    MouseEvent(Window, M.Up, Point, M.VK, -1);
  }
}

void SendMouseWheel(HWND Window, int Delta, rtl::TPoint Point) {
  MouseEvent(Window, WM_MOUSEWHEEL, Point, 0, 0, static_cast<WPARAM>(static_cast<uint16_t>(Delta)), true);
}

void ResetInputStateForTesting() {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  std::fill(S().AsyncKeys, S().AsyncKeys + 256, BYTE(0));
  std::fill(S().ThreadKeys, S().ThreadKeys + 256, BYTE(0));
  S().Cursor = rtl::TPoint{0, 0};
}

}  // namespace win
