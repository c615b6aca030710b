// The editor event hub's second half: keyboard, mouse, scrolling and the IDE-loaded event.
#include <cmath>
#include <exception>
#include <vector>

#include "Penmark/OvEditorNotifier.h"
#include "rtl/Exceptions.h"
#include "vcl/AppEvnts.h"
#include "vcl/Controls.h"
#include "vcl/Forms.h"
#include "win/Windows.h"

namespace penmark {

using vcl::TShiftState;
using vcl::TShiftStateItem;
using vcl::TWinControl;

namespace {

constexpr uint16_t VK_IME_PLACEHOLDER = 229;
// The first interval serves the timer made together with the listener list, the second one a timer
// made later for a new subscriber.
constexpr uint32_t IDELoadedFirstGranularity = 50;
constexpr uint32_t IDELoadedGranularity = 250;

// Both key-state functions report a held key in the high bit, which is the sign bit of a SHORT.
bool KeyDown(win::SHORT State) { return State < 0; }

// The caller picks the source: GetKeyState matches the moment of the message being handled and
// serves the keyboard path, GetAsyncKeyState reads the keys as they are now and serves the mouse
// path. Only Shift and Ctrl are reported.
TShiftState ShiftFrom(win::SHORT (*KeyState)(int)) {
  TShiftState Shift;
  if (KeyDown(KeyState(win::VK_SHIFT))) Shift.Include(TShiftStateItem::ssShift);
  if (KeyDown(KeyState(win::VK_CONTROL))) Shift.Include(TShiftStateItem::ssCtrl);
  return Shift;
}

// A Windows hook procedure receives no user data, so the hooks find their object through the
// global hub. The hub must therefore exist for as long as they are installed.
TEditorNotifier* HookedHub() {
  TEditorNotifier* Hub = EditorNotifierNoCreate();
  OV_ASSERT(Hub);
  return Hub;
}

}  // namespace

// --- application events --------------------------------------------------------------------------

void TEditorNotifier::ItemAdded(IOvMulticastInterfaceListInternal<IOvEditorMouseEvents>*,
                                const TOvItem<IOvEditorMouseEvents>&) {
  // Mouse and keyboard lists share one application message handler, so each add or remove on
  // either list re-evaluates both counts.
  CheckAppEvents();
}
void TEditorNotifier::ItemRemoved(IOvMulticastInterfaceListInternal<IOvEditorMouseEvents>*,
                                  const TOvItem<IOvEditorMouseEvents>&) {
  CheckAppEvents();
}
void TEditorNotifier::ItemAdded(IOvMulticastInterfaceListInternal<IOvEditorKeyboardEvents>*,
                                const TOvItem<IOvEditorKeyboardEvents>&) {
  CheckAppEvents();
}
void TEditorNotifier::ItemRemoved(IOvMulticastInterfaceListInternal<IOvEditorKeyboardEvents>*,
                                  const TOvItem<IOvEditorKeyboardEvents>&) {
  CheckAppEvents();
}

// Can be called at any time: it acts only when the need and the present state differ. The handler
// exists only while somebody listens, which spares other messages the detour through AppMessage.
void TEditorNotifier::CheckAppEvents() {
  const bool Wanted = (FOnEditorMouse && FOnEditorMouse->GetCount() > 0) ||
                      (FOnEditorKeyboard && FOnEditorKeyboard->GetCount() > 0);
  if (Wanted && !FAppEvents) {
    FAppEvents = rtl::Create<vcl::TApplicationEvents>(nullptr);
    FAppEvents->OnMessage = rtl::MakeMethod(this, &TEditorNotifier::AppMessage);
  } else if (!Wanted && FAppEvents) {
    rtl::FreeAndNil(FAppEvents);
  }
}

void TEditorNotifier::AppMessage(win::MSG& Msg, bool& Handled) {
  TWinControl* Control = vcl::FindControl(Msg.hwnd);
  if (!IsIDEEditor(Control)) return;
  // A key message needs both its target window and the active control to be editors. If the second
  // test fails it falls to the mouse range check, which a key message cannot pass, and is left
  // alone.
  if ((Msg.message == win::WM_KEYDOWN || Msg.message == win::WM_KEYUP) && vcl::Screen &&
      IsIDEEditor(vcl::Screen->GetActiveControl()))
    KeyboardDispatch(Control, Msg, Handled);
  else if (Msg.message >= win::WM_MOUSEFIRST && Msg.message <= win::WM_MOUSEFIRST + 14)
    MouseDispatch(Control, Msg, Handled);
}

void TEditorNotifier::KeyboardDispatch(TWinControl* Control, win::MSG& Msg, bool& Handled) {
  uint16_t Key = static_cast<uint16_t>(Msg.wParam);
  // When an input method has claimed the key, wParam holds only this placeholder, so the real key
  // is recovered from the scan code in bits 16 to 23 of lParam, with the extended flag in bit 24.
  // An lParam of 0x001E0001 gives scan code 0x1E, which is A on a US layout.
  if (Key == VK_IME_PLACEHOLDER)
    Key = static_cast<uint16_t>(win::MapVirtualKeyW(static_cast<win::UINT>((Msg.lParam >> 16) & 0x1FF), win::MAPVK_VSC_TO_VK));
  const TShiftState Shift = ShiftFrom(&win::GetKeyState);
  const bool Down = Msg.message == win::WM_KEYDOWN;
  ForEachListener(FOnEditorKeyboard, [&](const rtl::IPtr<IOvEditorKeyboardEvents>& L) {
    if (Down)
      L->KeyDown(Control, Key, Shift, Handled);
    else
      L->KeyUp(Control, Key, Shift, Handled);
    // Reports to the walk whether this listener has taken the key.
    return Handled;
  });
}

// Sends the raw event first, then on a button release works out whether press and release together
// form a click and sends that as a second event.
void TEditorNotifier::MouseDispatch(TWinControl* Control, win::MSG& Msg, bool& Handled) {
  const TShiftState Shift = ShiftFrom(&win::GetAsyncKeyState);
  TOvMouseButtons Buttons;
  // The mask describes the buttons after the event, so a listener told of a left button release
  // does not find mbLeft in the set.
  if (Msg.wParam & win::MK_LBUTTON) Buttons.Include(vcl::TMouseButton::mbLeft);
  if (Msg.wParam & win::MK_RBUTTON) Buttons.Include(vcl::TMouseButton::mbRight);
  if (Msg.wParam & win::MK_MBUTTON) Buttons.Include(vcl::TMouseButton::mbMiddle);
  rtl::TPoint Cursor;
  // The position is read from the cursor now, not from the message, so it can be slightly ahead of
  // where the event arose.
  win::GetCursorPos(&Cursor);
  const rtl::TPoint ClientPos = Control->ScreenToClient(Cursor);
  Handled = false;

  using TOperation = void (IOvEditorMouseEvents::*)(TWinControl*, const rtl::TPoint&, TOvMouseButtons, TShiftState, bool&);
  // Stays null for messages without a listener method, such as the wheel or the middle button;
  // those are then passed over.
  TOperation Operation = nullptr;
  TOvMouseEvent Kind = TOvMouseEvent::meMouseMove;
  switch (Msg.message) {
    case win::WM_MOUSEMOVE: Operation = &IOvEditorMouseEvents::MouseMove; break;
    case win::WM_LBUTTONDOWN: Operation = &IOvEditorMouseEvents::MouseLeftButtonDown, Kind = TOvMouseEvent::meButtonsUpDown; break;
    case win::WM_LBUTTONUP: Operation = &IOvEditorMouseEvents::MouseLeftButtonUp, Kind = TOvMouseEvent::meButtonsUpDown; break;
    case win::WM_LBUTTONDBLCLK: Operation = &IOvEditorMouseEvents::MouseLeftDoubleClick, Kind = TOvMouseEvent::meDoubleClick; break;
    case win::WM_RBUTTONDOWN: Operation = &IOvEditorMouseEvents::MouseRightButtonDown, Kind = TOvMouseEvent::meButtonsUpDown; break;
    case win::WM_RBUTTONUP: Operation = &IOvEditorMouseEvents::MouseRightButtonUp, Kind = TOvMouseEvent::meButtonsUpDown; break;
    case win::WM_RBUTTONDBLCLK: Operation = &IOvEditorMouseEvents::MouseRightDoubleClick, Kind = TOvMouseEvent::meDoubleClick; break;
    default: break;
  }
  if (Operation)
    ForEachListener(FOnEditorMouse, [&](const rtl::IPtr<IOvEditorMouseEvents>& L) {
      // Listeners are asked for their wanted kinds on every event, so a changed answer takes
      // effect at once.
      if (!L->GetDesiredMouseEvents().Contains(Kind)) return false;
      (L.Get()->*Operation)(Control, ClientPos, Buttons, Shift, Handled);
      return Handled;
    });

  // A double-click message counts as neither. Windows sends down, up, double-click, up: the first
  // up completes a click, and the second finds no remembered press, so it adds none.
  const bool Press = Msg.message == win::WM_LBUTTONDOWN || Msg.message == win::WM_RBUTTONDOWN;
  const bool Release = Msg.message == win::WM_LBUTTONUP || Msg.message == win::WM_RBUTTONUP;
  if (Press) {
    FLastMouseDownControl = Control;
    FLastMouseDownPos = ClientPos;
  } else if (Release) {
    const double Distance = std::hypot(ClientPos.X - FLastMouseDownPos.X, ClientPos.Y - FLastMouseDownPos.Y);
    // A click needs the same control and a short path. Press at (10, 10) and release at (13, 14)
    // are 5 apart, which is no click when the system metric is 4.
    const bool Click = FLastMouseDownControl == Control && Distance < win::GetSystemMetrics(win::SM_CXDOUBLECLK);
    // Cleared before the click listeners run, so each press can complete at most one click.
    FLastMouseDownControl = nullptr;
    FLastMouseDownPos = rtl::TPoint(-1, -1);
    if (Click) {
      const TOperation ClickOperation =
          Msg.message == win::WM_LBUTTONUP ? &IOvEditorMouseEvents::MouseLeftClick : &IOvEditorMouseEvents::MouseRightClick;
      ForEachListener(FOnEditorMouse, [&](const rtl::IPtr<IOvEditorMouseEvents>& L) {
        if (!L->GetDesiredMouseEvents().Contains(TOvMouseEvent::meClick)) return false;
        // A separate flag lets a click listener add to Handled but not clear what the release
        // event has set. A handled release still produces its click.
        bool ClickHandled = false;
        (L.Get()->*ClickOperation)(Control, ClientPos, Buttons, Shift, ClickHandled);
        if (ClickHandled) Handled = true;
        return ClickHandled;
      });
    }
  }
}

// --- scrolling -----------------------------------------------------------------------------------

void TEditorNotifier::ItemAdded(IOvMulticastInterfaceListInternal<IOvEditorScrollEvents>*,
                                const TOvItem<IOvEditorScrollEvents>&) {
  CheckScrollHooks();
}

void TEditorNotifier::CheckScrollHooks() {
  // The window procedure hook's handle stands for both hooks, so later subscribers do not install
  // them again.
  if (!FOnEditorScroll || FOnEditorScroll->GetCount() == 0 || FInstalledWndProcHook) return;
  const win::DWORD Thread = win::GetCurrentThreadId();
  // Naming the current thread confines the hook to it and permits a null module. This must
  // therefore run on the thread that owns the editors.
  FInstalledWndProcHook = win::SetWindowsHookExW(
      win::WH_CALLWNDPROC, [](int Code, win::WPARAM W, win::LPARAM L) { return HookedHub()->CallWndProcHook(Code, W, L); },
      nullptr, Thread);
  FInstalledKeyboardHook = win::SetWindowsHookExW(
      win::WH_KEYBOARD, [](int Code, win::WPARAM W, win::LPARAM L) { return HookedHub()->KeyboardHook(Code, W, L); },
      nullptr, Thread);
}

void TEditorNotifier::RemoveScrollHooks() {
  if (FInstalledWndProcHook) {
    win::UnhookWindowsHookEx(FInstalledWndProcHook);
    if (FInstalledKeyboardHook) win::UnhookWindowsHookEx(FInstalledKeyboardHook);
  }
  // Null handles let CheckScrollHooks install the hooks anew for a later subscriber.
  FInstalledWndProcHook = nullptr;
  FInstalledKeyboardHook = nullptr;
}

void TEditorNotifier::RaiseScrolled(TWinControl* Editor, bool Vertical) {
  ForEachListener(FOnEditorScroll, [&](const rtl::IPtr<IOvEditorScrollEvents>& L) { L->EditorScrolled(Editor, Vertical); });
}

win::LRESULT TEditorNotifier::CallWndProcHook(int Code, win::WPARAM WParam, win::LPARAM LParam) {
  const auto* Call = reinterpret_cast<const win::CWPSTRUCT*>(LParam);
  // Scroll messages during a programmatic move to the cursor are held back;
  // InternalEndMoveViewToCursor reports that move instead.
  if (Call && FMovingViewToCursor == 0 && (Call->message == win::WM_VSCROLL || Call->message == win::WM_HSCROLL)) {
    // HandleAllocated is tested first because GetHandle would create a window for a control that
    // has none yet.
    for (TWinControl* Editor : std::vector<TWinControl*>(FKnownEditors))
      if (Editor->HandleAllocated() && Editor->GetHandle() == Call->hwnd) {
        RaiseScrolled(Editor, Call->message == win::WM_VSCROLL);
        break;
      }
  }
  return win::CallNextHookEx(FInstalledWndProcHook, Code, WParam, LParam);
}

// Goes by the key alone, so listeners are told that the view may have scrolled, even if the caret
// moved without moving it. Page and up/down keys count as vertical, left and right as horizontal.
win::LRESULT TEditorNotifier::KeyboardHook(int Code, win::WPARAM WParam, win::LPARAM LParam) {
  if (Code == win::HC_ACTION && vcl::Screen) {
    const auto Key = static_cast<uint16_t>(WParam);
    const bool Vertical = Key == win::VK_PRIOR || Key == win::VK_NEXT || Key == win::VK_UP || Key == win::VK_DOWN;
    const bool Horizontal = Key == win::VK_LEFT || Key == win::VK_RIGHT;
    TWinControl* Active = vcl::Screen->GetActiveControl();
    if ((Vertical || Horizontal) && IsIDEEditor(Active)) RaiseScrolled(Active, Vertical);
  }
  return win::CallNextHookEx(FInstalledKeyboardHook, Code, WParam, LParam);
}

// A counter rather than a flag, so nested moves keep scroll messages suppressed until the
// outermost one ends.
void TEditorNotifier::InternalBeginMoveViewToCursor() { ++FMovingViewToCursor; }

void TEditorNotifier::InternalEndMoveViewToCursor(hostapi::IHSAEditView* View) {
  // An end without a begin must not take the counter below zero: any nonzero value would silence
  // scroll messages.
  if (FMovingViewToCursor > 0) --FMovingViewToCursor;
  if (!View) return;
  TWinControl* Editor = GetEditorForView(View);
  if (!Editor) return;
  // The move may have shifted the view either way, so both directions are reported.
  ForEachListener(FOnEditorScroll, [&](const rtl::IPtr<IOvEditorScrollEvents>& L) {
    L->EditorScrolled(Editor, true);
    L->EditorScrolled(Editor, false);
  });
}

// --- the IDE-loaded event ------------------------------------------------------------------------

rtl::IPtr<IOvAPIMulticastInterfaceList<IOvIDEEvents>> TEditorNotifier::GetOnIDELoaded() {
  if (!FOnIDELoaded) {
    // List and timer start together, so polling begins on the first request for the list, before
    // anyone has subscribed.
    OV_ASSERT(FIDELoadTimer == 0);
    FOnIDELoaded = rtl::New<TMulticastInterfaceList<IOvIDEEvents>>(static_cast<IMulticastInterfaceListCallback<IOvIDEEvents>*>(this));
    FIDELoadTimer = TimerProvider()->AddTimer(IDELoadedFirstGranularity, true, rtl::MakeMethod(this, &TEditorNotifier::IDELoadCheck));
  }
  return rtl::IPtr<IOvAPIMulticastInterfaceList<IOvIDEEvents>>(FOnIDELoaded.Get());
}

void TEditorNotifier::ItemAdded(IOvMulticastInterfaceListInternal<IOvIDEEvents>*, const TOvItem<IOvIDEEvents>&) {
  // IDELoadCheck disables the timer after its pass, so a late subscriber has to wake it, or get a
  // new one if the id was dropped.
  if (FIDELoadTimer == 0)
    FIDELoadTimer = TimerProvider()->AddTimer(IDELoadedGranularity, true, rtl::MakeMethod(this, &TEditorNotifier::IDELoadCheck));
  else
    TimerProvider()->EnableTimer(FIDELoadTimer, true);
}

void TEditorNotifier::ItemRemoved(IOvMulticastInterfaceListInternal<IOvIDEEvents>*, const TOvItem<IOvIDEEvents>&) {
  // The id is cleared along with the provider; a stale one would make ItemAdded try to enable a
  // timer that no longer exists.
  if (FTimerProvider && FTimerProvider->GetTimerCount() == 0) {
    FTimerProvider.Reset();
    FIDELoadTimer = 0;
  }
}

void TEditorNotifier::IDELoadCheck(rtl::TObject*) {
  // The early returns leave the timer running, so the check repeats on the next tick until the
  // main form is visible.
  if (!FOnIDELoaded || !vcl::Application || vcl::Application->Terminated()) return;
  vcl::TCustomForm* MainForm = vcl::Application->GetMainForm();
  if (!MainForm || !MainForm->HandleAllocated() || !win::IsWindowVisible(MainForm->GetHandle())) return;
  // Disabled before the listeners are told, not after: one that subscribes during the pass
  // re-enables the timer, and a later disable would cancel that.
  if (FTimerProvider && FIDELoadTimer != 0) FTimerProvider->EnableTimer(FIDELoadTimer, false);
  // Each listener in its own guard: one that raises must not keep the others (or later subscribers,
  // whose timer would be lost with the pass) from ever hearing that the IDE has loaded. The walk is
  // over a copy and only the listeners told leave the list: one that unsubscribes while it is told
  // must not make the next one miss the event, and one that subscribes meanwhile is told next tick.
  rtl::IPtr<TMulticastInterfaceList<IOvIDEEvents>> Listeners = FOnIDELoaded;
  std::vector<rtl::IPtr<IOvIDEEvents>> Told;
  // Told holds references, so a listener that unsubscribes during its own call stays alive until
  // the pass ends.
  for (int32_t K = 0; K < Listeners->GetCount(); ++K) Told.push_back(Listeners->GetItem(K));
  for (const rtl::IPtr<IOvIDEEvents>& L : Told)
    if (L) CallGuarded([&] { L->IDELoaded(); });
  for (const rtl::IPtr<IOvIDEEvents>& L : Told) Listeners->Remove(L);
}

}  // namespace penmark
