#pragma once
// Windows, messages, timers, hooks, focus and input: the part of the Windows API that the class library's
// controls stand on. There is no display. A window is an opaque token (HWND) that the win layer hands
// out; it has a parent, a rectangle, visible and enabled flags, an update region for painting, and one
// handler the owner installs, which receives every message sent or dispatched to the window.
//
// Messages. SendMessage calls the handler at once (after the call-window-procedure hooks); from a thread
// other than the main thread it runs on the main thread through the main-thread queue and waits.
// PostMessage queues the message for the process (any thread may post); the main loop takes messages
// with PeekMessage and hands them on with DispatchMessage. PeekMessage answers, in this order: posted
// messages and injected input (in the order they arrived), then one WM_PAINT for a visible window whose
// update region is not empty (in creation order, so parents before the children made under them; the
// region is handed to the paint and emptied, so a window is painted once per invalidation however
// often it was invalidated), then one WM_TIMER for a due timer (timers run on the rtl clock; a timer that is due several times over fires once and is
// due again one interval later). Messages for windows destroyed in the meantime are dropped.
//
// Input. The injection helpers (SendKeyDown, SendMouseButton, ...) stand for the user: they update the
// asynchronous key state (GetAsyncKeyState) at once and queue the input message for the focused window
// (keys) or the given window (mouse; the capture window while one is set). The thread key state
// (GetKeyState) changes when the message is taken from the queue, as on the original platform, so a
// handler of WM_KEYDOWN sees its own key down. Keyboard hooks see key messages and mouse hooks mouse
// messages as they are taken; a hook that answers non-zero discards the message.
//
// Coordinates. A window's rectangle is in its parent's client coordinates (a top-level window's in
// screen coordinates); the client area is the whole window.
//
// Threads. The calls may be made from any thread, but window handlers, hooks and timers run on the
// thread that takes and dispatches the messages, which is the main thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rtl/Geometry.h"
#include "win/Types.h"

namespace win {

using BYTE = uint8_t;
using WORD = uint16_t;
using SHORT = int16_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using UINT_PTR = uintptr_t;
using ULONG_PTR = uintptr_t;

struct HWND__;
using HWND = HWND__*;
struct HHOOK__;
using HHOOK = HHOOK__*;

// Number * Numerator / Denominator with a 64-bit product, rounded half away from zero; -1 for a zero
// denominator or a result outside 32 bits, as the platform answers.
constexpr int MulDiv(int Number, int Numerator, int Denominator) {
  if (Denominator == 0) return -1;
  const int64_t P = int64_t{Number} * Numerator;
  const int64_t D = Denominator;
  const bool Negative = (P < 0) != (D < 0);
  const int64_t A = P < 0 ? -P : P, B = D < 0 ? -D : D;
  const int64_t Q = (A + B / 2) / B;
  if (Q > INT32_MAX) return -1;
  return static_cast<int>(Negative ? -Q : Q);
}

inline constexpr DWORD INFINITE = 0xFFFFFFFF;

// A message as the class library's message methods see it.
struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;
};

// A message as the queue holds it.
struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;   // rtl clock, milliseconds
  rtl::TPoint pt;   // cursor position (screen) when the message was queued
};

// Message numbers.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
// WParam FALSE switches the window's redrawing off (no paints for it and its children; what is made
// invalid meanwhile waits), TRUE on again.
inline constexpr UINT WM_SETREDRAW = 0x000B;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_KEYFIRST = 0x0100;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_KEYLAST = 0x0109;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_INITMENUPOPUP = 0x0117;
inline constexpr UINT WM_MOUSEFIRST = 0x0200;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_XBUTTONDOWN = 0x020B;
inline constexpr UINT WM_XBUTTONUP = 0x020C;
inline constexpr UINT WM_XBUTTONDBLCLK = 0x020D;
inline constexpr UINT WM_MOUSEHWHEEL = 0x020E;
inline constexpr UINT WM_MOUSELAST = 0x020E;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;
inline constexpr UINT WM_MOUSELEAVE = 0x02A3;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// Scroll request codes (low word of WM_VSCROLL/WM_HSCROLL's WParam).
inline constexpr WORD SB_LINEUP = 0, SB_LINELEFT = 0, SB_LINEDOWN = 1, SB_LINERIGHT = 1, SB_PAGEUP = 2,
                      SB_PAGELEFT = 2, SB_PAGEDOWN = 3, SB_PAGERIGHT = 3, SB_THUMBPOSITION = 4,
                      SB_THUMBTRACK = 5, SB_TOP = 6, SB_BOTTOM = 7, SB_ENDSCROLL = 8;

// Key flags of mouse messages (WParam).
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;
inline constexpr int WHEEL_DELTA = 120;

// Virtual keys.
inline constexpr WORD VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_CANCEL = 0x03, VK_MBUTTON = 0x04,
                      VK_BACK = 0x08, VK_TAB = 0x09, VK_RETURN = 0x0D, VK_SHIFT = 0x10, VK_CONTROL = 0x11,
                      VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B, VK_SPACE = 0x20,
                      VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25,
                      VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_INSERT = 0x2D, VK_DELETE = 0x2E,
                      VK_F1 = 0x70, VK_F2 = 0x71, VK_F3 = 0x72, VK_F4 = 0x73, VK_F5 = 0x74, VK_F6 = 0x75,
                      VK_F7 = 0x76, VK_F8 = 0x77, VK_F9 = 0x78, VK_F10 = 0x79, VK_F11 = 0x7A, VK_F12 = 0x7B,
                      VK_NUMLOCK = 0x90, VK_SCROLL = 0x91, VK_LSHIFT = 0xA0, VK_RSHIFT = 0xA1,
                      VK_LCONTROL = 0xA2, VK_RCONTROL = 0xA3, VK_LMENU = 0xA4, VK_RMENU = 0xA5,
                      VK_PROCESSKEY = 0xE5;
// Letters and digits are their upper-case ASCII codes ('A' .. 'Z', '0' .. '9').

// ---------------------------------------------------------------------------------------------------
// Windows

// The handler a window's owner installs; it receives every message sent or dispatched to the window
// and leaves the answer in Result.
using TWindowHandler = std::function<void(TMessage& Message)>;

// A new window under Parent (nullptr: top level) with its rectangle in the parent's client
// coordinates; hidden unless Visible. Answers the token, never nullptr.
HWND CreateWindowToken(TWindowHandler Handler, HWND Parent = nullptr, const rtl::TRect& Bounds = {},
                       bool Visible = false);
// Replaces the handler (an empty one drops the window's messages). False for no such window.
bool SetWindowHandler(HWND Window, TWindowHandler Handler);
// Destroys the window's children first, then sends WM_DESTROY and WM_NCDESTROY to the window and
// forgets it: its token never names a window again, its timers and queued messages are dropped, and
// focus and capture it held go to nobody (without WM_KILLFOCUS). FALSE for no such window.
BOOL DestroyWindow(HWND Window);
BOOL IsWindow(HWND Window);

HWND GetParent(HWND Window);
// Moves the window under NewParent (nullptr: top level) and answers the previous parent; nullptr
// when the window does not exist or NewParent is the window or one of its descendants.
HWND SetParent(HWND Window, HWND NewParent);
// The direct children, in the order they were created or reparented.
std::vector<HWND> GetChildWindows(HWND Window);
// All top-level windows, in creation order.
std::vector<HWND> GetTopLevelWindows();
BOOL IsChild(HWND Parent, HWND Window);  // Window is a descendant of Parent

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;
// Shows or hides the window; showing invalidates it and its visible descendants. Answers whether it
// was visible before. Sends WM_SHOWWINDOW (WParam TRUE for show) when the flag changes.
BOOL ShowWindow(HWND Window, int CmdShow);
// The window's own flag (IsWindowShown) or its flag and every ancestor's (IsWindowVisible).
BOOL IsWindowVisible(HWND Window);
BOOL IsWindowShown(HWND Window);
BOOL EnableWindow(HWND Window, BOOL Enable);  // answers whether it was disabled before
BOOL IsWindowEnabled(HWND Window);

// Moves and sizes the window (parent client coordinates). A change of size invalidates it when
// Repaint is TRUE; sends WM_MOVE and WM_SIZE for the changes.
BOOL MoveWindow(HWND Window, int X, int Y, int Width, int Height, BOOL Repaint = 1);
BOOL GetWindowRect(HWND Window, rtl::TRect* Rect);  // screen coordinates
BOOL GetClientRect(HWND Window, rtl::TRect* Rect);  // (0, 0, width, height)
BOOL ClientToScreen(HWND Window, rtl::TPoint* Point);
BOOL ScreenToClient(HWND Window, rtl::TPoint* Point);
// The deepest visible window under the screen point (later-created siblings lie on top); nullptr when
// none.
HWND WindowFromPoint(rtl::TPoint Point);

BOOL SetWindowTextW(HWND Window, const std::string& Text);
std::string GetWindowTextW(HWND Window);

// ---------------------------------------------------------------------------------------------------
// Messages

LRESULT SendMessageW(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam);
inline LRESULT SendMessage(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
  return SendMessageW(Window, Msg, WParam, LParam);
}
// Queues the message; Window nullptr posts a message for the thread (dispatched to nobody, seen by
// the loop and its hooks). FALSE when Window names no window.
BOOL PostMessageW(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam);
inline BOOL PostMessage(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
  return PostMessageW(Window, Msg, WParam, LParam);
}
BOOL PostThreadMessageW(DWORD ThreadId, UINT Msg, WPARAM WParam, LPARAM LParam);
void PostQuitMessage(int ExitCode);

inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
// The next message as described at the top of this file, limited to Window (nullptr: any) and the
// message range (0, 0: any). With PM_NOREMOVE a posted message stays queued; paints and timers are
// only generated with PM_REMOVE. Runs the get-message hooks (and the keyboard and mouse hooks for
// input taken with PM_REMOVE).
BOOL PeekMessageW(MSG* Msg, HWND Window, UINT FilterMin, UINT FilterMax, UINT RemoveMsg);
inline BOOL PeekMessage(MSG* Msg, HWND Window, UINT FilterMin, UINT FilterMax, UINT RemoveMsg) {
  return PeekMessageW(Msg, Window, FilterMin, FilterMax, RemoveMsg);
}
// Posts WM_CHAR for a WM_KEYDOWN of a key that types a character (letters, digits, space, Tab,
// Return, Backspace, Escape), minding Shift. TRUE when it posted one.
BOOL TranslateMessage(const MSG* Msg);
// Calls the handler of Msg->hwnd with the message; 0 for no such window.
LRESULT DispatchMessageW(const MSG* Msg);
inline LRESULT DispatchMessage(const MSG* Msg) { return DispatchMessageW(Msg); }
// Waits (real time) until a message may be there: something was posted or injected, a window needs
// painting, a timer is due, WakeMessageLoop was called or the clock moved. Answers at once when one
// of these holds already; false on timeout.
bool WaitMessage(DWORD TimeoutMs = INFINITE);
// Makes a waiting WaitMessage return (for the main-thread queue and clock listeners).
void WakeMessageLoop();
// Queued messages (posted and input), for tests and the runner.
size_t GetQueuedMessageCount();
// Drops everything queued, all timers' due states stay; for tests that start from a clean queue.
void ClearMessageQueueForTesting();

// ---------------------------------------------------------------------------------------------------
// Painting

struct PAINTSTRUCT {
  HWND hdc = nullptr;  // the window being painted (there is no device context)
  BOOL fErase = 0;
  rtl::TRect rcPaint;
};
// Adds Rect (nullptr: the whole client area) to the update region, clipped to the client area.
BOOL InvalidateRect(HWND Window, const rtl::TRect* Rect, BOOL Erase);
BOOL ValidateRect(HWND Window, const rtl::TRect* Rect);  // nullptr: the whole region
// The bounding rectangle of the update region; FALSE when it is empty.
BOOL GetUpdateRect(HWND Window, rtl::TRect* Rect, BOOL Erase);
// Sends WM_PAINT now when the update region is not empty.
BOOL UpdateWindow(HWND Window);
// The rectangle to paint: the region handed to the current WM_PAINT, or else the update region, which
// is then emptied.
BOOL BeginPaint(HWND Window, PAINTSTRUCT* Paint);
BOOL EndPaint(HWND Window, const PAINTSTRUCT* Paint);

// ---------------------------------------------------------------------------------------------------
// Timers (rtl clock)

using TIMERPROC = std::function<void(HWND Window, UINT Msg, UINT_PTR IDEvent, DWORD Time)>;
inline constexpr UINT USER_TIMER_MINIMUM = 10;
// Starts or restarts timer IDEvent of Window: due Elapse ms from now (at least USER_TIMER_MINIMUM),
// then every Elapse ms. With a TimerProc the WM_TIMER is dispatched to it instead of the window.
// Answers IDEvent (for Window nullptr a new id), 0 when Window names no window.
UINT_PTR SetTimer(HWND Window, UINT_PTR IDEvent, UINT Elapse, TIMERPROC TimerProc = nullptr);
BOOL KillTimer(HWND Window, UINT_PTR IDEvent);
// Milliseconds until the next timer is due (0 when one is due now), INFINITE when none runs.
DWORD GetNextTimerDelay();

// ---------------------------------------------------------------------------------------------------
// Focus, activation and capture

// Gives Window the keyboard focus: WM_KILLFOCUS (WParam the new window) to the old one, then
// WM_SETFOCUS (WParam the old one) to the new. Answers the previous focus; nullptr and no change when
// Window is not nullptr and names no window.
HWND SetFocus(HWND Window);
HWND GetFocus();
HWND SetActiveWindow(HWND Window);
HWND GetActiveWindow();
HWND SetCapture(HWND Window);
BOOL ReleaseCapture();
HWND GetCapture();

// ---------------------------------------------------------------------------------------------------
// Hooks

inline constexpr int WH_KEYBOARD = 2;
inline constexpr int WH_GETMESSAGE = 3;
inline constexpr int WH_CALLWNDPROC = 4;
inline constexpr int WH_MOUSE = 7;
inline constexpr int WH_CALLWNDPROCRET = 12;
inline constexpr int HC_ACTION = 0;

// WH_CALLWNDPROC's LParam (WParam non-zero when the message was sent from this thread).
struct CWPSTRUCT {
  LPARAM lParam;
  WPARAM wParam;
  UINT message;
  HWND hwnd;
};
// WH_CALLWNDPROCRET's LParam.
struct CWPRETSTRUCT {
  LRESULT lResult;
  LPARAM lParam;
  WPARAM wParam;
  UINT message;
  HWND hwnd;
};
// WH_MOUSE's LParam (WParam is the mouse message).
struct MOUSEHOOKSTRUCT {
  rtl::TPoint pt;  // screen
  HWND hwnd;
  UINT wHitTestCode;
  ULONG_PTR dwExtraInfo;
};
// WH_GETMESSAGE: WParam PM_REMOVE or PM_NOREMOVE, LParam the MSG* (the hook may change it).
// WH_KEYBOARD: WParam the virtual key, LParam the keystroke flags of the key message.

using HOOKPROC = std::function<LRESULT(int Code, WPARAM WParam, LPARAM LParam)>;
// Installs a hook; the newest hook of a kind is called first and passes on with CallNextHookEx.
// Module and ThreadId are accepted as the original takes them (all hooks here are the process's).
// nullptr (ERROR_INVALID_PARAMETER) for an unknown kind or an empty procedure.
HHOOK SetWindowsHookExW(int IdHook, HOOKPROC Proc, void* Module, DWORD ThreadId);
BOOL UnhookWindowsHookEx(HHOOK Hook);
// Calls the hook after Hook in its chain; 0 at the end of the chain.
LRESULT CallNextHookEx(HHOOK Hook, int Code, WPARAM WParam, LPARAM LParam);
DWORD GetCurrentThreadId();

// ---------------------------------------------------------------------------------------------------
// Keyboard and mouse state

// High bit (negative result) when the key is down, low bit when toggled (Caps Lock etc.). GetKeyState
// is the state as of the last input message taken from the queue, GetAsyncKeyState the state now.
SHORT GetKeyState(int VirtKey);
SHORT GetAsyncKeyState(int VirtKey);
BOOL GetKeyboardState(BYTE* KeyState);  // 256 bytes: bit 7 down, bit 0 toggled
BOOL SetKeyboardState(const BYTE* KeyState);  // sets both states

inline constexpr UINT MAPVK_VK_TO_VSC = 0;
inline constexpr UINT MAPVK_VSC_TO_VK = 1;
inline constexpr UINT MAPVK_VK_TO_CHAR = 2;
// Scan codes of the standard keyboard's first set; 0 for codes without a mapping.
UINT MapVirtualKeyW(UINT Code, UINT MapType);
inline UINT MapVirtualKey(UINT Code, UINT MapType) { return MapVirtualKeyW(Code, MapType); }

BOOL GetCursorPos(rtl::TPoint* Point);
BOOL SetCursorPos(int X, int Y);

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXCURSOR = 13;
inline constexpr int SM_CYCURSOR = 14;
inline constexpr int SM_CXDOUBLECLK = 36;
inline constexpr int SM_CYDOUBLECLK = 37;
inline constexpr int SM_CXDRAG = 68;
inline constexpr int SM_CYDRAG = 69;
// A 1920 x 1080 screen, 32 x 32 cursors, 4 x 4 double-click and drag rectangles; 0 for other indexes.
int GetSystemMetrics(int Index);
UINT GetDoubleClickTime();  // 500

// ---------------------------------------------------------------------------------------------------
// Input injection (tests and scenarios)

// Key down/up of VK for the focused window (when there is none, only the key state changes). Alt down
// makes them WM_SYSKEYDOWN/WM_SYSKEYUP. The keystroke flags carry repeat count 1, the scan code, the
// previous state (bit 30) and the transition (bit 31).
void SendKeyDown(WORD VK);
void SendKeyUp(WORD VK);
// Presses the modifiers (VK_SHIFT, VK_CONTROL, VK_MENU as asked), then down and up VK, then releases
// the modifiers in reverse order.
void SendKeyPress(WORD VK, bool Shift = false, bool Ctrl = false, bool Alt = false);
// WM_CHAR for every character of the UTF-8 text (UTF-16 code units) to the focused window.
void SendText(const std::string& Utf8Text);

enum class TMouseButtonId { Left, Right, Middle };
// Mouse input at client point Point of Window (the capture window gets it while one is set, with the
// point in its coordinates): moves the cursor there, updates the button state and queues the message.
void SendMouseMove(HWND Window, rtl::TPoint Point);
void SendMouseButton(HWND Window, TMouseButtonId Button, bool Down, rtl::TPoint Point);
// Down then up; DoubleClick adds the double-click message and a second up, as the platform sends them.
void SendMouseClick(HWND Window, TMouseButtonId Button, rtl::TPoint Point, bool DoubleClick = false);
// WM_MOUSEWHEEL with Delta (multiples of WHEEL_DELTA; positive away from the user) in the high word and
// the key flags in the low word of WParam, the screen point in LParam; to the focused window when
// there is one, else to Window.
void SendMouseWheel(HWND Window, int Delta, rtl::TPoint Point);
// Releases all keys and buttons, clears toggles (both states); for tests.
void ResetInputStateForTesting();

// LParam packing as the platform does it.
inline constexpr LPARAM MakeLParam(int Lo, int Hi) {
  return static_cast<LPARAM>(static_cast<int32_t>((static_cast<uint32_t>(Hi) << 16) |
                                                  (static_cast<uint32_t>(Lo) & 0xFFFF)));
}
inline constexpr WPARAM MakeWParam(int Lo, int Hi) {
  return static_cast<WPARAM>((static_cast<uint32_t>(Hi) << 16) | (static_cast<uint32_t>(Lo) & 0xFFFF));
}
inline constexpr WORD LoWord(uintptr_t V) { return static_cast<WORD>(V & 0xFFFF); }
inline constexpr WORD HiWord(uintptr_t V) { return static_cast<WORD>((V >> 16) & 0xFFFF); }
// Signed coordinates from a mouse message's LParam.
inline constexpr int GET_X_LPARAM(LPARAM L) { return static_cast<SHORT>(L & 0xFFFF); }
inline constexpr int GET_Y_LPARAM(LPARAM L) { return static_cast<SHORT>((L >> 16) & 0xFFFF); }
inline constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM W) { return static_cast<SHORT>((W >> 16) & 0xFFFF); }

}  // namespace win
