/*
 * Keeps windows as entries of a map keyed by token, with their tree, bounds, visibility, text and
 * pending paint area, next to the shared focus, activation and capture handles. Calls look a
 * window up and change it under the shared recursive lock; those that notify a handler leave the
 * locked scope first and then send the message. A handler may destroy windows, so code that goes
 * on after a message looks them up again. Painting runs from invalidation, which grows one
 * rectangle per window, through UpdateWindow, which sets that rectangle aside and sends WM_PAINT,
 * to BeginPaint, which hands it out.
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

TState& S() {
  static TState* State = new TState;  // outlives every static destructor that may still post
  return *State;
}

// The pointer holds only while the lock is held and the window exists; adding other windows to the
// map does not move it. A null handle finds nothing, because tokens start at 0x10.
TWindow* Find(HWND W) {
  auto& St = S();
  auto It = St.Windows.find(IdOf(W));
  return It == St.Windows.end() ? nullptr : &It->second;
}

// A missing ancestor counts as hidden. A null handle passes the loop untouched and yields true, so
// IsWindowVisible tests for null itself.
bool IsVisibleChain(HWND W) {
  while (W) {
    TWindow* P = Find(W);
    if (!P || !P->Visible) return false;
    W = P->Parent;
  }
  return true;
}

bool IsPaintableChain(HWND W) {
  while (W) {
    TWindow* P = Find(W);
    if (!P || !P->Visible || P->NoRedraw) return false;
    W = P->Parent;
  }
  return true;
}

// Bounds are relative to the parent, so the offsets add up along the chain: a child at (10, 20) in
// a top-level window at (100, 50) starts at (110, 70) on the screen.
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

uint64_t Now() { return rtl::GetTickCount64(); }

void Wake() { S().Cond.notify_all(); }

// Needs the lock held; Rect is in client coordinates and null means the whole client area. A
// rectangle wholly outside the client area changes nothing, not even the erase flag. Otherwise the
// pending area grows to the bounding rectangle: (0, 0, 10, 10) and (90, 90, 100, 100) become (0,
// 0, 100, 100).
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
    // A hidden child is skipped with its whole subtree; ShowWindow invalidates that subtree when
    // the child is shown.
    if (CW && CW->Visible) InvalidateTreeLocked(C);
  }
}

}  // namespace detail

using namespace detail;

// ---------------------------------------------------------------------------------------------------
// Windows

HWND CreateWindowToken(TWindowHandler Handler, HWND Parent, const rtl::TRect& Bounds, bool Visible) {
  auto& St = S();
  std::lock_guard<std::recursive_mutex> G(St.Lock);
  // An unknown parent is dropped, and the window becomes a top-level one.
  if (Parent && !Find(Parent)) Parent = nullptr;
  uintptr_t Id = St.NextID;
  // Tokens only count up, so the handle of a destroyed window does not come to mean a newer one.
  St.NextID += 0x10;
  TWindow& W = St.Windows[Id];
  W.Parent = Parent;
  W.Bounds = Bounds;
  W.Visible = Visible;
  if (Handler) W.Handler = std::make_shared<TWindowHandler>(std::move(Handler));
  // The newest child goes last, which makes it the topmost for WindowFromPoint.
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
  // A copy, because each destroyed child removes itself from the parent's own list.
  std::vector<HWND> Children;
  {
    std::lock_guard<std::recursive_mutex> G(S().Lock);
    TWindow* W = Find(Window);
    if (!W) return 0;
    // A handler that destroys its window again during the messages below ends here, so they are
    // not sent twice.
    if (W->Destroying) return 1;
    W->Destroying = true;
    Children = W->Children;
  }
  for (HWND C : Children) DestroyWindow(C);
  // The window is still in the map while these messages run, so its handler can go on querying it;
  // its children are gone by then.
  SendMessageW(Window, WM_DESTROY, 0, 0);
  SendMessageW(Window, WM_NCDESTROY, 0, 0);
  auto& St = S();
  std::lock_guard<std::recursive_mutex> G(St.Lock);
  TWindow* W = Find(Window);
  if (!W) return 1;
  if (TWindow* P = Find(W->Parent)) P->Children.erase(std::remove(P->Children.begin(), P->Children.end(), Window),
                                                      P->Children.end());
  // Timers and the shared handles are cleared along with the window, so none of them keeps naming
  // a dead token.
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
  // A window cannot move under itself or one of its descendants: that would close a cycle, and the
  // loops that climb the parents would not end.
  if (NewParent && (!Find(NewParent) || NewParent == Window || IsChild(Window, NewParent))) return nullptr;
  HWND Old = W->Parent;
  if (TWindow* P = Find(Old)) P->Children.erase(std::remove(P->Children.begin(), P->Children.end(), Window), P->Children.end());
  // Bounds stay as they are and now count from the new parent's origin, so the position on the
  // screen may change.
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
  // Starts at the parent, so a window is not its own child, while grandchildren and deeper
  // descendants do count.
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
    // The result is the earlier visibility, not success. When nothing changes, there is neither a
    // repaint nor a message.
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

// Tells the window's own flag only; IsWindowVisible also needs every ancestor to be visible.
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
    // The result tells whether the window was disabled before the call, so 0 comes back both for
    // an enabled window and for an unknown one.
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
    // Negative sizes become 0, so the rectangle is never inverted.
    rtl::TRect New(X, Y, X + std::max(0, Width), Y + std::max(0, Height));
    Moved = New.Left != W->Bounds.Left || New.Top != W->Bounds.Top;
    Sized = New.Width() != W->Bounds.Width() || New.Height() != W->Bounds.Height();
    W->Bounds = New;
    if (Sized) {
      rtl::TRect Client(0, 0, New.Width(), New.Height());
      // A pending area must stay within the client area: if the width shrinks from 100 to 50, an
      // area from 60 to 80 disappears and nothing is left to paint. A mere move keeps the pending
      // area, as it is in client coordinates.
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
  // The lambda receives itself as Self so that it can recurse. Each level turns the point into the
  // window's own coordinates: (115, 75) in a window at (100, 50) becomes (15, 25), which is then
  // tested against the children's bounds. A child is thus hit only where its parent is hit too.
  auto Hit = [&](auto& Self, const std::vector<HWND>& List, rtl::TPoint P) -> HWND {
    // Walks from the back, since later entries lie on top; the first hit wins, and siblings below
    // it are not tried.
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
// Painting

BOOL InvalidateRect(HWND Window, const rtl::TRect* Rect, BOOL Erase) {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  TWindow* W = Find(Window);
  if (!W) return 0;
  InvalidateLocked(*W, Rect, Erase != 0);
  Wake();
  return 1;
}

// A partial overlap changes nothing: with (10, 10, 50, 50) pending, validating (0, 0, 30, 60)
// leaves all of it, because 30 does not reach 50.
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
    // While the window or an ancestor is hidden or has redraw off, the area stays pending for a
    // later call.
    if (!W->HasUpdate || !IsPaintableChain(Window)) return 1;
    W->Painting = true;
    // The area is set aside and cleared before the message, so whatever the handler invalidates
    // while painting gathers as a new pending area instead of being lost when the paint ends.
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
  // During a WM_PAINT from UpdateWindow the area has already been set aside in PaintRect.
  // Otherwise the pending area is taken here and thereby used up; with neither, the rectangle is
  // empty.
  if (W->Painting) {
    Paint->rcPaint = W->PaintRect;
  } else if (W->HasUpdate) {
    Paint->rcPaint = W->Update;
    W->HasUpdate = false;
  } else {
    Paint->rcPaint = rtl::TRect();
  }
  // The erase request is reported once, then starts afresh with the next invalidation.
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
// Focus, activation and capture

HWND SetFocus(HWND Window) {
  HWND Old;
  {
    auto& St = S();
    std::lock_guard<std::recursive_mutex> G(St.Lock);
    if (Window && !Find(Window)) return nullptr;
    Old = St.Focus;
    if (Old == Window) return Old;
    // The new focus is stored before any message goes out, so both handlers already see it through
    // GetFocus.
    St.Focus = Window;
    if (Window) {
      HWND Top = Window;
      // Climbs to the top-level ancestor, which becomes active along with the focus. Clearing the
      // focus leaves the active window alone.
      while (TWindow* W = Find(Top)) {
        if (!W->Parent) break;
        Top = W->Parent;
      }
      St.Active = Top;
    }
  }
  if (Old && IsWindow(Old)) SendMessageW(Old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(Window), 0);
  // Tested again because the WM_KILLFOCUS handler may have destroyed the window that gains the
  // focus.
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
  // Changes only the stored handle: no message is sent and the focus stays where it is.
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
  // Capturing again for the same window sends no message.
  if (Old && Old != Window) SendMessageW(Old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(Window));
  return Old;
}

BOOL ReleaseCapture() {
  HWND Old;
  {
    std::lock_guard<std::recursive_mutex> G(S().Lock);
    Old = S().Capture;
    // Cleared before the message, so a handler that calls ReleaseCapture again finds no capture
    // and the calls do not recurse.
    S().Capture = nullptr;
  }
  if (Old) SendMessageW(Old, WM_CAPTURECHANGED, 0, 0);
  return 1;
}

HWND GetCapture() {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  return S().Capture;
}

}  // namespace win
