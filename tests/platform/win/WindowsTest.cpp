/*
 * Drives a Win32-style window layer and checks which messages reach the window handlers, in what
 * order and with what arguments. The fixture's windows append their messages to one shared log, so
 * a test typically acts, pumps the queue and compares the log. Posted messages and injected input
 * arrive only when the queue is pumped, while sent messages and focus changes reach the handler at
 * once. Queue, input state, focus and capture are shared between tests, so the fixture resets
 * them. A test that swaps in its own handler must write to the log itself.
 */
#include "win/Windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "rtl/Clock.h"
#include "rtl/Threads.h"

namespace {

using namespace win;

struct TLogged {
  HWND Window;
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
};

// Windows that log what reaches them; all are destroyed and the queue emptied after each test.
class WindowsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ClearMessageQueueForTesting();
    ResetInputStateForTesting();
    // TearDown does not reset focus or capture directly, so both are cleared here; the focus test
    // relies on there being no previous focus window.
    SetFocus(nullptr);
    ReleaseCapture();
  }
  void TearDown() override {
    // Hooks first: they refer to the test body's locals.
    for (HHOOK H : FHooks) UnhookWindowsHookEx(H);
    // Newest first, so children go before the parents they were made with. Windows a test has
    // already destroyed are still in the list, so DestroyWindow must accept dead tokens.
    for (auto It = FWindows.rbegin(); It != FWindows.rend(); ++It) DestroyWindow(*It);
    ClearMessageQueueForTesting();
    ResetInputStateForTesting();
  }

  HWND Make(HWND Parent = nullptr, rtl::TRect Bounds = rtl::TRect(0, 0, 100, 50), bool Visible = true,
            std::function<void(TMessage&)> Extra = nullptr) {
    // The handler needs the window's token, which is known only after CreateWindowToken returns,
    // so it reads it through this heap slot. A message arriving during creation would be logged
    // with a null window. FSlots keeps the slot alive beyond TearDown, because destroying the
    // window calls the handler once more.
    HWND* Slot = new HWND(nullptr);
    HWND H = CreateWindowToken(
        [this, Slot, Extra](TMessage& M) {
          Log.push_back({*Slot, M.Msg, M.WParam, M.LParam});
          if (Extra) Extra(M);
        },
        Parent, Bounds, Visible);
    *Slot = H;
    FSlots.emplace_back(Slot);
    FWindows.push_back(H);
    return H;
  }

  // Records the hook so that TearDown removes it even if a test stops early; removing one twice
  // merely answers false.
  HHOOK Hook(int Kind, HOOKPROC Proc) {
    HHOOK H = SetWindowsHookExW(Kind, std::move(Proc), nullptr, GetCurrentThreadId());
    FHooks.push_back(H);
    return H;
  }

  // Takes and dispatches everything pending; answers the messages taken.
  std::vector<MSG> Pump() {
    // Messages that handlers post while this loop runs are taken in the same run. TranslateMessage
    // queues the WM_CHAR belonging to a key press, so characters turn up in the result as well.
    std::vector<MSG> Taken;
    MSG M;
    while (PeekMessageW(&M, nullptr, 0, 0, PM_REMOVE)) {
      Taken.push_back(M);
      TranslateMessage(&M);
      DispatchMessageW(&M);
    }
    return Taken;
  }

  std::vector<UINT> LoggedFor(HWND W, bool SkipPaint = true) const {
    std::vector<UINT> R;
    for (const TLogged& L : Log)
      if (L.Window == W && !(SkipPaint && L.Msg == WM_PAINT)) R.push_back(L.Msg);
    return R;
  }

  std::vector<TLogged> Log;

private:
  std::vector<HWND> FWindows;
  std::vector<HHOOK> FHooks;
  std::vector<std::unique_ptr<HWND>> FSlots;
};

TEST_F(WindowsTest, SendIsImmediatePostWaitsForTheLoopAndDeadWindowsLoseTheirMessages) {
  HWND A = Make(nullptr, {}, false, [](TMessage& M) {
    if (M.Msg == WM_USER) M.Result = static_cast<LRESULT>(M.WParam * 2);
  });
  HWND B = Make(nullptr, {}, false);
  // The handler runs inside the call and its Result becomes the return value: 21 * 2 = 42.
  EXPECT_EQ(SendMessageW(A, WM_USER, 21, 0), 42);
  EXPECT_EQ(LoggedFor(A), std::vector<UINT>{WM_USER});

  ASSERT_TRUE(PostMessageW(A, WM_USER + 1, 0, 0));
  ASSERT_TRUE(PostMessageW(B, WM_USER + 2, 0, 0));
  ASSERT_TRUE(PostMessageW(A, WM_USER + 3, 0, 0));
  EXPECT_EQ(LoggedFor(A).size(), 1u);  // nothing until the loop takes it
  EXPECT_EQ(GetQueuedMessageCount(), 3u);

  DestroyWindow(B);
  std::vector<MSG> Taken = Pump();
  ASSERT_EQ(Taken.size(), 2u);  // B's message went with B
  EXPECT_EQ(LoggedFor(A), (std::vector<UINT>{WM_USER, WM_USER + 1, WM_USER + 3}));

  EXPECT_FALSE(IsWindow(B));
  EXPECT_FALSE(PostMessageW(B, WM_USER, 0, 0));
  // A post reports that the window is gone, but a send can only answer 0, which a live handler may
  // answer too.
  EXPECT_EQ(SendMessageW(B, WM_USER, 1, 0), 0);
  HWND C = Make(nullptr, {}, false);
  EXPECT_NE(C, B);  // tokens are never reused
}

TEST_F(WindowsTest, DestroyingAParentDestroysItsChildrenFirst) {
  HWND P = Make(nullptr, {}, false);
  HWND C1 = Make(P, {}, false);
  HWND C2 = Make(P, {}, false);
  HWND G = Make(C1, {}, false);
  EXPECT_EQ(GetChildWindows(P), (std::vector<HWND>{C1, C2}));
  EXPECT_TRUE(IsChild(P, G));
  // Focus sits on the deepest window, so destroying P must also drop a focus held two levels down.
  SetFocus(G);
  Log.clear();
  DestroyWindow(P);
  std::vector<HWND> DestroyOrder;
  for (const TLogged& L : Log)
    if (L.Msg == WM_DESTROY) DestroyOrder.push_back(L.Window);
  // Depth first, with siblings in creation order: G goes before its parent C1, then C2, and P
  // last.
  EXPECT_EQ(DestroyOrder, (std::vector<HWND>{G, C1, C2, P}));
  for (HWND H : {P, C1, C2, G}) EXPECT_FALSE(IsWindow(H));
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(WindowsTest, OneWmPaintPerInvalidationOnlyForVisibleWindows) {
  HWND P = Make(nullptr, rtl::TRect(0, 0, 200, 100), false);
  HWND C = Make(P, rtl::TRect(10, 10, 60, 40), true);
  InvalidateRect(C, nullptr, 1);
  EXPECT_TRUE(Pump().empty());  // the parent is hidden: no paint yet

  ShowWindow(P, SW_SHOW);  // shows and invalidates both
  std::vector<MSG> Taken = Pump();
  ASSERT_EQ(Taken.size(), 2u);
  EXPECT_EQ(Taken[0].hwnd, P);  // parents first
  EXPECT_EQ(Taken[1].hwnd, C);

  rtl::TRect R1(5, 5, 10, 10), R2(20, 0, 30, 8), Outside(500, 500, 600, 600);
  InvalidateRect(P, &R1, 0);
  InvalidateRect(P, &R2, 0);
  InvalidateRect(P, &Outside, 0);  // clipped away entirely
  rtl::TRect U;
  ASSERT_TRUE(GetUpdateRect(P, &U, 0));
  // The pending area is kept as one bounding rectangle: left min(5, 20) = 5, top min(5, 0) = 0,
  // right max(10, 30) = 30, bottom max(10, 8) = 10.
  EXPECT_EQ(U, rtl::TRect(5, 0, 30, 10));
  PAINTSTRUCT Seen;
  Log.clear();
  // This replaces the logging handler. It holds the test's locals by reference and is still called
  // when TearDown destroys P, so it may touch them only for WM_PAINT.
  SetWindowHandler(P, [&](TMessage& M) {
    if (M.Msg == WM_PAINT) {
      BeginPaint(P, &Seen);
      EndPaint(P, &Seen);
      Log.push_back({P, M.Msg, 0, 0});
    }
  });
  Taken = Pump();
  ASSERT_EQ(Taken.size(), 1u);
  EXPECT_EQ(Seen.rcPaint, rtl::TRect(5, 0, 30, 10));
  // BeginPaint took over the pending area, so nothing is left to cause a second paint.
  EXPECT_FALSE(GetUpdateRect(P, nullptr, 0));
  EXPECT_TRUE(Pump().empty());

  // UpdateWindow paints at once, outside the queue.
  InvalidateRect(P, nullptr, 0);
  UpdateWindow(P);
  // Two entries: the paint pumped earlier and the one UpdateWindow has just made.
  EXPECT_EQ(LoggedFor(P, false).size(), 2u);
  EXPECT_TRUE(Pump().empty());
}

TEST_F(WindowsTest, ShrinkingAWindowCutsItsPendingUpdateToTheNewSize) {
  HWND W = Make(nullptr, rtl::TRect(0, 0, 100, 50), true);
  // Takes the first paint, so that only the rectangle set below is pending.
  Pump();
  rtl::TRect Pending(40, 10, 90, 45);
  InvalidateRect(W, &Pending, 0);
  MoveWindow(W, 0, 0, 60, 30, 0);
  rtl::TRect U;
  ASSERT_TRUE(GetUpdateRect(W, &U, 0));
  // The update is cut to the new client size: right min(90, 60) = 60 and bottom min(45, 30) = 30.
  EXPECT_EQ(U, rtl::TRect(40, 10, 60, 30));
  MoveWindow(W, 0, 0, 30, 30, 0);  // the rest lies outside now: nothing is left to paint
  EXPECT_FALSE(GetUpdateRect(W, nullptr, 0));
  Log.clear();
  Pump();
  const std::vector<UINT> Got = LoggedFor(W, false);
  EXPECT_EQ(std::count(Got.begin(), Got.end(), WM_PAINT), 0);
}

TEST_F(WindowsTest, TimersFollowTheInstalledClock) {
  // Time now moves only through Advance, so the due times below are exact.
  rtl::TManualClockScope Clock(1000);
  HWND W = Make(nullptr, {}, false);
  ASSERT_EQ(SetTimer(W, 7, 100), 7u);
  int Proc = 0;
  // A timer without a window gets a generated id, which is needed to kill it later. Its callback
  // runs while the queue is pumped, so Proc grows only inside Timers().
  UINT_PTR Anonymous = SetTimer(nullptr, 0, 250, [&](HWND, UINT, UINT_PTR, DWORD) { ++Proc; });
  ASSERT_NE(Anonymous, 0u);
  auto Timers = [&] {
    int N = 0;
    for (const MSG& M : Pump())
      if (M.message == WM_TIMER && M.hwnd == W && M.wParam == 7) ++N;
    return N;
  };
  EXPECT_EQ(GetNextTimerDelay(), 100u);
  Clock.Advance(99);
  EXPECT_EQ(Timers(), 0);
  Clock.Advance(1);
  EXPECT_EQ(Timers(), 1);
  EXPECT_EQ(Timers(), 0);  // due again one interval later
  // The clock goes from 1100 to 1550. Timer 7 was due at 1200 and the anonymous one at 1250;
  // missed intervals are merged, so both fire once.
  Clock.Advance(450);      // several intervals: fires once
  EXPECT_EQ(Timers(), 1);
  EXPECT_EQ(Proc, 1);
  Clock.Advance(100);
  EXPECT_EQ(Timers(), 1);
  EXPECT_TRUE(KillTimer(W, 7));
  EXPECT_FALSE(KillTimer(W, 7));
  // At 2650 the killed timer stays silent and the anonymous one fires for the second time.
  Clock.Advance(1000);
  EXPECT_EQ(Timers(), 0);
  EXPECT_EQ(Proc, 2);
  KillTimer(nullptr, Anonymous);
  EXPECT_EQ(GetNextTimerDelay(), INFINITE);
  // A tiny interval is raised to the platform's minimum.
  SetTimer(W, 1, 1);
  EXPECT_EQ(GetNextTimerDelay(), USER_TIMER_MINIMUM);
  KillTimer(W, 1);
}

TEST_F(WindowsTest, HooksRunNewestFirstAndPassOnThroughCallNextHookEx) {
  HWND W = Make(nullptr, {}, false);
  std::vector<std::string> Calls;
  HHOOK Old = Hook(WH_CALLWNDPROC, [&](int Code, WPARAM WP, LPARAM LP) -> LRESULT {
    auto* C = reinterpret_cast<CWPSTRUCT*>(LP);
    Calls.push_back("old " + std::to_string(C->message));
    return CallNextHookEx(nullptr, Code, WP, LP);
  });
  // Declared before it is assigned because the lambda captures it by reference; a copy taken at
  // that point would stay null.
  HHOOK New = nullptr;
  New = Hook(WH_CALLWNDPROC, [&](int Code, WPARAM WP, LPARAM LP) -> LRESULT {
    auto* C = reinterpret_cast<CWPSTRUCT*>(LP);
    EXPECT_EQ(C->hwnd, W);
    Calls.push_back("new " + std::to_string(C->message));
    return CallNextHookEx(New, Code, WP, LP);
  });
  SendMessageW(W, WM_VSCROLL, SB_LINEDOWN, 0);
  // 277 is WM_VSCROLL. The older hook runs only because the newer one calls CallNextHookEx.
  EXPECT_EQ(Calls, (std::vector<std::string>{"new 277", "old 277"}));
  Calls.clear();
  PostMessageW(W, WM_HSCROLL, 0, 0);  // a dispatched message is not a sent one
  Pump();
  EXPECT_TRUE(Calls.empty());
  EXPECT_TRUE(UnhookWindowsHookEx(New));
  EXPECT_FALSE(UnhookWindowsHookEx(New));
  SendMessageW(W, WM_HSCROLL, 0, 0);
  EXPECT_EQ(Calls, std::vector<std::string>{"old 276"});
  (void)Old;
  // An unknown hook kind gives null. The call bypasses Hook(), so no null handle is recorded for
  // TearDown.
  EXPECT_EQ(SetWindowsHookExW(99, [](int, WPARAM, LPARAM) -> LRESULT { return 0; }, nullptr, 0), nullptr);
}

TEST_F(WindowsTest, KeyStateFollowsInjectedInputAsMessagesAreTaken) {
  HWND W = Make(nullptr, {}, true);
  SetFocus(W);
  std::vector<std::pair<WPARAM, bool>> SeenInHandler;  // key, Shift down in the thread state
  // W by value: the handler still runs when TearDown destroys the window, after this frame is gone.
  SetWindowHandler(W, [&, W](TMessage& M) {
    if (M.Msg == WM_KEYDOWN) SeenInHandler.push_back({M.WParam, GetKeyState(VK_SHIFT) < 0});
    Log.push_back({W, M.Msg, M.WParam, M.LParam});
  });
  std::vector<WPARAM> HookedKeys;
  Hook(WH_KEYBOARD, [&](int Code, WPARAM WP, LPARAM LP) -> LRESULT {
    EXPECT_EQ(Code, HC_ACTION);
    HookedKeys.push_back(WP);
    return CallNextHookEx(nullptr, Code, WP, LP);
  });

  // The async state changes as soon as the input is injected, the thread state only when its
  // message is taken. A handler thus sees the keys as they were at its message, even if later
  // input is already queued.
  SendKeyDown(VK_SHIFT);
  EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);  // not taken yet
  SendKeyPress('A');
  Pump();
  EXPECT_LT(GetKeyState(VK_SHIFT), 0);
  EXPECT_LT(GetKeyState(VK_LSHIFT), 0);
  EXPECT_GE(GetKeyState('A'), 0);  // pressed and released
  // The high bit says whether the key is down, the low bit flips with each press; one press since
  // the reset leaves it at 1.
  EXPECT_EQ(GetKeyState('A') & 1, 1);  // toggled by the press
  SendKeyUp(VK_SHIFT);
  Pump();
  EXPECT_GE(GetKeyState(VK_SHIFT), 0);
  EXPECT_GE(GetAsyncKeyState(VK_SHIFT), 0);

  // Shift counts as down even in its own WM_KEYDOWN, because taking a message updates the state
  // before it is dispatched.
  EXPECT_EQ(SeenInHandler, (std::vector<std::pair<WPARAM, bool>>{{VK_SHIFT, true}, {'A', true}}));
  // The hook sees releases as well as presses, hence four entries for two keys.
  EXPECT_EQ(HookedKeys, (std::vector<WPARAM>{VK_SHIFT, 'A', 'A', VK_SHIFT}));
  // The character follows its key, shifted.
  std::vector<WPARAM> Chars;
  LPARAM DownFlags = 0, UpFlags = 0;
  for (const TLogged& L : Log) {
    if (L.Msg == WM_CHAR) Chars.push_back(L.WParam);
    if (L.Msg == WM_KEYDOWN && L.WParam == 'A') DownFlags = L.LParam;
    if (L.Msg == WM_KEYUP && L.WParam == 'A') UpFlags = L.LParam;
  }
  EXPECT_EQ(Chars, std::vector<WPARAM>{'A'});
  // Bits 16 to 23 hold the scan code and bit 24 the extended-key flag, so the mask is nine bits
  // wide.
  EXPECT_EQ((DownFlags >> 16) & 0x1FF, static_cast<LPARAM>(MapVirtualKeyW('A', MAPVK_VK_TO_VSC)));
  EXPECT_EQ(MapVirtualKeyW((DownFlags >> 16) & 0x1FF, MAPVK_VSC_TO_VK), static_cast<UINT>('A'));
  EXPECT_EQ(static_cast<uint32_t>(DownFlags) >> 30, 0u);  // was up, going down
  EXPECT_EQ(static_cast<uint32_t>(UpFlags) >> 30, 3u);    // was down, going up
}

TEST_F(WindowsTest, AKeyboardHookCanSwallowAKey) {
  HWND W = Make(nullptr, {}, true);
  SetFocus(W);
  // A non-zero answer drops the message before the window sees it; 0 lets it through.
  Hook(WH_KEYBOARD, [](int, WPARAM WP, LPARAM) -> LRESULT { return WP == VK_F5 ? 1 : 0; });
  SendKeyPress(VK_F5);
  SendKeyPress(VK_F6);
  // The keys are still queued here, so this discards only what SetFocus logged.
  Log.clear();
  Pump();
  EXPECT_EQ(LoggedFor(W), (std::vector<UINT>{WM_KEYDOWN, WM_KEYUP}));
  EXPECT_EQ(Log.front().WParam, static_cast<WPARAM>(VK_F6));
  EXPECT_EQ(GetKeyState(VK_F5) & 0x8000, 0);  // the swallowed key's state still moved on
}

TEST_F(WindowsTest, FocusMovesWithKillAndSetFocusMessages) {
  HWND A = Make(nullptr, {}, true);
  HWND B = Make(A, {}, true);
  EXPECT_EQ(SetFocus(A), nullptr);
  Log.clear();
  EXPECT_EQ(SetFocus(B), A);
  // Both messages name the other window: the loser is told who gains the focus, and the gainer who
  // lost it.
  ASSERT_EQ(Log.size(), 2u);
  EXPECT_EQ(Log[0].Window, A);
  EXPECT_EQ(Log[0].Msg, WM_KILLFOCUS);
  EXPECT_EQ(Log[0].WParam, reinterpret_cast<WPARAM>(B));
  EXPECT_EQ(Log[1].Window, B);
  EXPECT_EQ(Log[1].Msg, WM_SETFOCUS);
  EXPECT_EQ(Log[1].WParam, reinterpret_cast<WPARAM>(A));
  EXPECT_EQ(GetFocus(), B);
  // B is a child, so the active window is its top-level parent.
  EXPECT_EQ(GetActiveWindow(), A);
  HWND Gone = Make(nullptr, {}, false);
  DestroyWindow(Gone);
  // A dead window cannot take the focus; the call answers null and B keeps it.
  EXPECT_EQ(SetFocus(Gone), nullptr);
  EXPECT_EQ(GetFocus(), B);
}

TEST_F(WindowsTest, MouseInputCarriesClientPointsButtonFlagsAndHonoursCapture) {
  HWND P = Make(nullptr, rtl::TRect(100, 200, 400, 500), true);
  HWND C = Make(P, rtl::TRect(10, 20, 110, 70), true);
  rtl::TPoint S{5, 6};
  ClientToScreen(C, &S);
  // C's origin on screen is (100 + 10, 200 + 20), so its client point (5, 6) lies at (115, 226).
  EXPECT_EQ(S, (rtl::TPoint{115, 226}));
  EXPECT_EQ(WindowFromPoint(S), C);
  EXPECT_EQ(WindowFromPoint(rtl::TPoint{101, 201}), P);
  EXPECT_EQ(WindowFromPoint(rtl::TPoint{0, 0}), nullptr);

  Pump();
  Log.clear();
  SendKeyDown(VK_CONTROL);
  // The last argument asks for a double click, which gives four messages: down, up, double-click,
  // up.
  SendMouseClick(C, TMouseButtonId::Left, rtl::TPoint{5, 6}, true);
  SendKeyUp(VK_CONTROL);
  Pump();
  std::vector<TLogged> Mouse;
  for (const TLogged& L : Log)
    if (L.Msg >= WM_MOUSEFIRST && L.Msg <= WM_MOUSELAST) Mouse.push_back(L);
  ASSERT_EQ(Mouse.size(), 4u);
  EXPECT_EQ(Mouse[0].Msg, WM_LBUTTONDOWN);
  EXPECT_EQ(Mouse[0].WParam, MK_LBUTTON | MK_CONTROL);
  EXPECT_EQ(GET_X_LPARAM(Mouse[0].LParam), 5);
  EXPECT_EQ(GET_Y_LPARAM(Mouse[0].LParam), 6);
  EXPECT_EQ(Mouse[1].Msg, WM_LBUTTONUP);
  // The button flags describe the state after the event, so the release no longer carries
  // MK_LBUTTON.
  EXPECT_EQ(Mouse[1].WParam, MK_CONTROL);
  EXPECT_EQ(Mouse[2].Msg, WM_LBUTTONDBLCLK);
  EXPECT_EQ(Mouse[3].Msg, WM_LBUTTONUP);
  rtl::TPoint Cur;
  GetCursorPos(&Cur);
  EXPECT_EQ(Cur, S);

  // With a capture, the capturing window gets the input in its own coordinates.
  SetCapture(P);
  Log.clear();
  SendMouseButton(C, TMouseButtonId::Right, true, rtl::TPoint{0, 0});
  Pump();
  ASSERT_FALSE(Log.empty());
  EXPECT_EQ(Log.back().Window, P);
  // C's corner (0, 0) is the point (10, 20) in P, the window that holds the capture.
  EXPECT_EQ(GET_X_LPARAM(Log.back().LParam), 10);
  EXPECT_EQ(GET_Y_LPARAM(Log.back().LParam), 20);
  EXPECT_LT(GetKeyState(VK_RBUTTON), 0);
  ReleaseCapture();

  // The wheel goes to the focused window with the screen point.
  SetFocus(C);
  Log.clear();
  SendMouseWheel(P, -WHEEL_DELTA, rtl::TPoint{1, 2});
  Pump();
  ASSERT_EQ(Log.size(), 1u);
  EXPECT_EQ(Log[0].Window, C);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(Log[0].WParam), -WHEEL_DELTA);
  // The point was given relative to P, whose left edge is at 100 on screen: 100 + 1 = 101.
  EXPECT_EQ(GET_X_LPARAM(Log[0].LParam), 101);
}

TEST_F(WindowsTest, SendMessageFromAWorkerRunsOnTheMainThread) {
  std::thread::id HandlerThread;
  HWND W = Make(nullptr, {}, false, [&](TMessage& M) {
    if (M.Msg == WM_USER) {
      HandlerThread = std::this_thread::get_id();
      M.Result = 7;
    }
  });
  std::atomic<LRESULT> Result{0};
  // The worker blocks in SendMessageW until this thread runs the handler inside CheckSynchronize.
  // Joining before that loop would deadlock. The handler answers 7, so a Result of 0 means the
  // send is still waiting.
  std::thread Worker([&] { Result = SendMessageW(W, WM_USER, 0, 0); });
  while (Result == 0) rtl::CheckSynchronize(10);
  Worker.join();
  EXPECT_EQ(Result, 7);
  EXPECT_EQ(HandlerThread, std::this_thread::get_id());
}

TEST_F(WindowsTest, WaitMessageReturnsForPostsWakesAndTimeouts) {
  HWND W = Make(nullptr, {}, false);
  // Nothing is queued, so the wait runs out after its timeout and answers false.
  EXPECT_FALSE(WaitMessage(1));
  std::thread Poster([&] { PostMessageW(W, WM_USER, 0, 0); });
  EXPECT_TRUE(WaitMessage(5000));
  Poster.join();
  // Empties the queue, so that the next wait can be ended only by the wake, which queues no
  // message for a window.
  Pump();
  std::thread Waker([] { WakeMessageLoop(); });
  EXPECT_TRUE(WaitMessage(5000));
  Waker.join();
}

}  // namespace
