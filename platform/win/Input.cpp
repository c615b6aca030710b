/*
 * Simulates the keyboard and mouse: injected events become queued messages, and two 256-byte key
 * tables answer state queries. AsyncKeys changes when an event is injected, while ThreadKeys
 * normally changes when the event's message is taken from the queue, so GetKeyState matches the
 * message being handled. For this, SetKeyByte records the bytes it wrote, QueueInput attaches that
 * list to the message, and ApplyThreadKeys replays it later. Key events go to the focused or
 * active window, mouse events to the given window unless capture or, for the wheel, focus
 * redirects them.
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

// Stores finished bytes instead of repeating the press, so the toggle bit is not flipped a second
// time. Callers hold the state lock.
void ApplyThreadKeys(const std::vector<TKeyChange>& Changes) {
  for (const TKeyChange& C : Changes) S().ThreadKeys[C.VK] = C.State;
}

// Keeps the generic modifier keys in step with their left and right keys, in one key table.
void SetKeyByte(BYTE* Keys, WORD VK, bool Down, std::vector<TKeyChange>* Changes) {
  auto Set = [&](WORD K, bool D) {
    // An auto-repeat finds bit 0x80 already set and leaves the toggle bit alone: a first press
    // turns 0x00 into 0x81, a repeat keeps 0x81, the release leaves 0x01.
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
      // The generic key stands for the left key when pressed, but its release lets go of both
      // sides; otherwise the generic key would be up with a right key still down.
      Set(P.L, Down);
      if (!Down) Set(P.R, false);
      Set(P.Generic, Down);
      return;
    }
    if (VK == P.L || VK == P.R) {
      Set(VK, Down);
      // Read after the key itself was written: with both Shift keys held, releasing the left one
      // leaves VK_SHIFT down because the right byte still has 0x80.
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
// Searched from the top in both directions. Several keys share a code, such as VK_CONTROL,
// VK_LCONTROL and VK_RCONTROL at 0x1D, so the way back from a code has to choose among them.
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
  // From here the changes wait with the message. PeekMessageW applies them on removal, and also
  // when it drops the message because its window is gone.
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
    // Must be read before SetKeyByte overwrites the byte, since it tells a repeat from a first
    // press.
    bool WasDown = (St.AsyncKeys[VK & 0xFF] & 0x80) != 0;
    SetKeyByte(St.AsyncKeys, VK & 0xFF, Down, &Changes);
    bool Alt = (St.AsyncKeys[VK_MENU] & 0x80) != 0;
    bool Ctrl = (St.AsyncKeys[VK_CONTROL] & 0x80) != 0;
    // Alt makes a system key message unless Ctrl is down too; F10 makes one in either case. The
    // test for VK_MENU covers the release of Alt itself, when its byte is already clear.
    bool Sys = ((Alt || VK == VK_MENU) && !Ctrl) || VK == VK_F10;
    Msg = Down ? (Sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (Sys ? WM_SYSKEYUP : WM_KEYUP);
    // Repeat count 1 in the low word, scan code from bit 16, then Alt at bit 29, previous state at
    // bit 30 and release at bit 31. A first press of A, scan code 0x1E, gives 0x001E0001 and its
    // release 0xC01E0001.
    uint32_t Flags = 1u | (ScanOf(VK) << 16);
    if (Alt && Sys) Flags |= 1u << 29;
    if (!Down || WasDown) Flags |= 1u << 30;
    if (!Down) Flags |= 1u << 31;
    LParam = static_cast<LPARAM>(static_cast<int32_t>(Flags));
    Target = St.Focus ? St.Focus : St.Active;
  }
  QueueInput(Target, Msg, VK, LParam, std::move(Changes));
}

}  // namespace detail

using namespace detail;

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
  // Both tables are replaced, but changes still waiting in the queue are applied over ThreadKeys
  // when their messages are taken.
  std::copy(KeyState, KeyState + 256, S().AsyncKeys);
  return 1;
}

UINT MapVirtualKeyW(UINT Code, UINT MapType) {
  switch (MapType) {
    case MAPVK_VK_TO_VSC:
      return ScanOf(static_cast<WORD>(Code));
    case MAPVK_VSC_TO_VK:
      // Sided keys are passed over so that a shared code gives the generic key, as 0x1D gives
      // VK_CONTROL. That also hides VK_RSHIFT, which has code 0x36 to itself and is answered
      // below.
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
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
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
  // Modifiers go down before the key and up in reverse order after it, so that KeyEvent sees them
  // held: with Alt alone the key goes out as WM_SYSKEYDOWN.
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
    // The lead byte gives the length and the first bits of the code point. A stray continuation
    // byte matches no pattern and becomes U+FFFD by itself.
    if (C < 0x80) { Cp = C; N = 1; }
    else if ((C >> 5) == 0x6) { Cp = C & 0x1F; N = 2; }
    else if ((C >> 4) == 0xE) { Cp = C & 0x0F; N = 3; }
    else if ((C >> 3) == 0x1E) { Cp = C & 0x07; N = 4; }
    else { Cp = 0xFFFD; N = 1; }
    // A sequence cut off by the end of the text also becomes U+FFFD, and moving on by one byte
    // keeps the loop inside the string.
    if (I + N > Utf8Text.size()) { Cp = 0xFFFD; N = 1; }
    for (int K = 1; K < N; ++K) Cp = (Cp << 6) | (static_cast<unsigned char>(Utf8Text[I + K]) & 0x3F);
    I += N;
    if (Cp >= 0x10000) {
      // U+1F600 minus 0x10000 is 0xF600; its upper ten bits 0x3D and lower ten bits 0x200 give the
      // pair 0xD83D, 0xDE00.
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
    // Done before the flags are computed: a button's own down message carries its MK_ flag and its
    // up message does not.
    if (Press != 0) SetKeyByte(St.AsyncKeys, ButtonVK, Press > 0, &Changes);
    Target = Window;
    if (Msg == WM_MOUSEWHEEL) {
      if (St.Focus) Target = St.Focus;
    } else if (St.Capture) {
      Target = St.Capture;
    }
    // Recomputed against the final target: with Window at (100, 50), Point (10, 10) and a capture
    // window at (80, 40), the message carries (30, 20).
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
  // Through uint16_t so that a negative delta stays within its word: -120 becomes 0xFF88, and the
  // WPARAM is 0xFF880000 plus the key flags.
  MouseEvent(Window, WM_MOUSEWHEEL, Point, 0, 0, static_cast<WPARAM>(static_cast<uint16_t>(Delta)), true);
}

// Leaves the queue alone, so messages still waiting would bring their key changes back. For an
// empty start call ClearMessageQueueForTesting first, as it writes to ThreadKeys.
void ResetInputStateForTesting() {
  std::lock_guard<std::recursive_mutex> G(S().Lock);
  std::fill(S().AsyncKeys, S().AsyncKeys + 256, BYTE(0));
  std::fill(S().ThreadKeys, S().ThreadKeys + 256, BYTE(0));
  S().Cursor = rtl::TPoint{0, 0};
}

}  // namespace win
