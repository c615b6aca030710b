// Keys, mouse buttons, scrolling and the IDE-loaded event reach the hub's subscribers from input given
// to the host's code editor the way a user gives it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HubTestSupport.h"

namespace penmark {
namespace {

using hosttest::TLog;
using rtl::IPtr;
using std::string;
using vcl::TWinControl;

// The expected logs are compared as exact text, so {100, 20} has to come out as (100,20) with no
// space after the comma.
string Pos(const rtl::TPoint& P) { return "(" + std::to_string(P.X) + "," + std::to_string(P.Y) + ")"; }

// Puts each key event into the log shared by the test's listeners, so the order of the entries
// shows who was told first. The two flags are read at each press, which lets a test change the
// behaviour between keys without subscribing again.
class TKeyLog : public rtl::TInterfacedObject, public IOvEditorKeyboardEvents {
  OV_INTERFACES(rtl::TInterfacedObject, IOvEditorKeyboardEvents)
public:
  TKeyLog(TLog* ALog, string AName) : Log(ALog), Name(std::move(AName)) {}
  void KeyDown(TWinControl*, uint16_t Key, vcl::TShiftState Shift, bool& Handled) override {
    // The entry is written before the flag is passed back and before the throw, so a listener that
    // handles the key or raises still shows up as having been told.
    Log->push_back(Name + " down " + std::to_string(Key) + (Shift.Contains(vcl::TShiftStateItem::ssShift) ? " shift" : ""));
    // Assigned on every press, false included, so a listener with HandleDown off clears whatever
    // value came in.
    Handled = HandleDown;
    if (Raises) throw rtl::Exception("listener failed");
  }
  // Handled is left alone here, so a release can reach B even when A handled the press before it.
  void KeyUp(TWinControl*, uint16_t Key, vcl::TShiftState, bool&) override {
    Log->push_back(Name + " up " + std::to_string(Key));
  }
  // Borrowed from the test and never freed here, so the log has to outlive the subscription.
  TLog* Log;
  string Name;
  bool HandleDown = false;
  bool Raises = false;
};

class TMouseLog : public rtl::TInterfacedObject, public IOvEditorMouseEvents {
  OV_INTERFACES(rtl::TInterfacedObject, IOvEditorMouseEvents)
public:
  TMouseLog(TLog* ALog, string AName, TOvMouseEvents AWanted) : Log(ALog), Name(std::move(AName)), Wanted(AWanted) {}
  // The set given at construction decides what the listener hears: one that asks for meClick alone
  // gets no presses, releases or moves.
  TOvMouseEvents GetDesiredMouseEvents() override { return Wanted; }
  void Add(const char* What, const rtl::TPoint& P, TOvMouseButtons B) {
    // The L stands for the left button being in the set passed with the event, not for the button
    // the event is about. A left press logs "ldown (100,20) L", its release logs "lup (102,20)"
    // because the button is up by then, and a right press carries no L.
    Log->push_back(Name + " " + What + " " + Pos(P) + (B.Contains(vcl::TMouseButton::mbLeft) ? " L" : ""));
  }
  void MouseMove(TWinControl*, const rtl::TPoint& P, TOvMouseButtons B, vcl::TShiftState, bool&) override { Add("move", P, B); }
  void MouseLeftButtonDown(TWinControl*, const rtl::TPoint& P, TOvMouseButtons B, vcl::TShiftState, bool& H) override {
    Add("ldown", P, B);
    // Of the mouse handlers only this one passes a handled flag back, so HandleDown has no effect
    // on right presses, releases or clicks.
    H = HandleDown;
  }
  void MouseLeftButtonUp(TWinControl*, const rtl::TPoint& P, TOvMouseButtons B, vcl::TShiftState, bool&) override { Add("lup", P, B); }
  void MouseRightButtonDown(TWinControl*, const rtl::TPoint& P, TOvMouseButtons B, vcl::TShiftState, bool&) override { Add("rdown", P, B); }
  void MouseRightButtonUp(TWinControl*, const rtl::TPoint& P, TOvMouseButtons B, vcl::TShiftState, bool&) override { Add("rup", P, B); }
  void MouseLeftClick(TWinControl*, const rtl::TPoint& P, TOvMouseButtons B, vcl::TShiftState, bool&) override { Add("lclick", P, B); }
  void MouseLeftDoubleClick(TWinControl*, const rtl::TPoint& P, TOvMouseButtons B, vcl::TShiftState, bool&) override { Add("ldouble", P, B); }
  void MouseRightClick(TWinControl*, const rtl::TPoint& P, TOvMouseButtons B, vcl::TShiftState, bool&) override { Add("rclick", P, B); }
  void MouseRightDoubleClick(TWinControl*, const rtl::TPoint& P, TOvMouseButtons B, vcl::TShiftState, bool&) override { Add("rdouble", P, B); }
  TLog* Log;
  string Name;
  TOvMouseEvents Wanted;
  bool HandleDown = false;
};

class TScrollLog : public rtl::TInterfacedObject, public IOvEditorScrollEvents {
  OV_INTERFACES(rtl::TInterfacedObject, IOvEditorScrollEvents)
public:
  explicit TScrollLog(TLog* ALog) : Log(ALog) {}
  void EditorScrolled(TWinControl* Editor, bool Vertical) override {
    // The control's own name goes into the entry, so a scroll reported for the wrong editor would
    // fail the comparison too.
    Log->push_back(Editor->GetName() + (Vertical ? " vertical" : " horizontal"));
  }
  TLog* Log;
};

class TLoadedLog : public rtl::TInterfacedObject, public IOvIDEEvents {
  OV_INTERFACES(rtl::TInterfacedObject, IOvIDEEvents)
public:
  TLoadedLog(TLog* ALog, string AName, bool ARaises = false) : Log(ALog), Name(std::move(AName)), Raises(ARaises) {}
  void IDELoaded() override {
    Log->push_back(Name + " loaded");
    // Thrown after the entry is logged, so the test can tell a listener that raised from one that
    // was not reached.
    if (Raises) throw rtl::Exception("listener failed");
  }
  TLog* Log;
  string Name;
  bool Raises;
};

// Leaves the IDE-loaded list (and may join a newcomer to it) while it is told.
class TLeavingLoadedLog : public TLoadedLog {
public:
  using TLoadedLog::TLoadedLog;
  void IDELoaded() override {
    // Logs before leaving the list. With Raises set this call would throw, and neither the removal
    // nor the joining below would happen.
    TLoadedLog::IDELoaded();
    List->Remove(IPtr<IOvIDEEvents>(this));
    if (Newcomer) List->Add(Newcomer);
  }
  // Has to be set before the listener is told, because IDELoaded uses it without a null check.
  IPtr<IOvAPIMulticastInterfaceList<IOvIDEEvents>> List;
  // May stay null, in which case nobody joins during the pass.
  IPtr<IOvIDEEvents> Newcomer;
};

// meButtonsUpDown covers presses and releases of both buttons, so these four values are enough for
// a listener to reach all the handlers of TMouseLog.
TOvMouseEvents AllMouse() {
  return TOvMouseEvents{TOvMouseEvent::meMouseMove, TOvMouseEvent::meButtonsUpDown, TOvMouseEvent::meClick,
                        TOvMouseEvent::meDoubleClick};
}

class EditorInput : public hubtest::HubTest {
protected:
  // win::SendKeyPress names no window, unlike the mouse helpers, so the editor must have the focus
  // before a key is sent. The form is focused first, then the editor inside it, and the pump lets
  // the focus change settle.
  void FocusEditor() {
    Host->GetEditWindowForm()->SetFocus();
    MainEditor()->SetFocus();
    Pump();
  }
};

TEST_F(EditorInput, KeysReachListenersInOrderUntilOneHandlesThem) {
  Hub();
  Open("Unit1.pas", "a\n");
  auto First = rtl::New<TKeyLog>(&Log, "A");
  auto Second = rtl::New<TKeyLog>(&Log, "B");
  Hub()->GetOnEditorKeyboard()->Add(First);
  Hub()->GetOnEditorKeyboard()->Add(Second);
  FocusEditor();

  // The second argument holds Shift around the key, which makes four strokes: 16 down, 88 down, 88
  // up, 16 up. With two listeners that gives the first eight entries of the expected log.
  win::SendKeyPress('X', true);
  Pump();
  // For Y (89) B misses the press but still gets the release, so this key leaves three entries
  // instead of four.
  First->HandleDown = true;
  win::SendKeyPress('Y');
  Pump();
  // Switched off again so that only the exception is tested for Z; a handled press would keep B
  // from hearing for another reason.
  First->HandleDown = false;
  First->Raises = true;  // a raising listener does not keep the next one from hearing
  win::SendKeyPress('Z');
  Pump();
  EXPECT_EQ(Log, (TLog{"A down 16 shift", "B down 16 shift", "A down 88 shift", "B down 88 shift", "A up 88", "B up 88",
                       "A up 16", "B up 16", "A down 89", "A up 89", "B up 89", "A down 90", "B down 90", "A up 90",
                       "B up 90"}));
}

TEST_F(EditorInput, ApplicationEventsExistOnlyWhileSomebodyListensToKeysOrTheMouse) {
  EXPECT_EQ(Hub()->GetAppEvents(), nullptr);
  auto Mouse = rtl::New<TMouseLog>(&Log, "M", AllMouse());
  auto Keys = rtl::New<TKeyLog>(&Log, "K");
  Hub()->GetOnEditorMouse()->Add(Mouse);
  EXPECT_NE(Hub()->GetAppEvents(), nullptr);
  Hub()->GetOnEditorKeyboard()->Add(Keys);
  // The key listener joined before the mouse listener leaves, so at least one is subscribed
  // throughout and the application events have to survive this removal.
  Hub()->GetOnEditorMouse()->Remove(Mouse);
  EXPECT_NE(Hub()->GetAppEvents(), nullptr);
  Hub()->GetOnEditorKeyboard()->Remove(Keys);
  EXPECT_EQ(Hub()->GetAppEvents(), nullptr);
}

TEST_F(EditorInput, ClicksDoubleClicksAndDragsOnTheEditor) {
  Hub();
  Open("Unit1.pas", "a\n");
  auto All = rtl::New<TMouseLog>(&Log, "all", AllMouse());
  auto ClicksOnly = rtl::New<TMouseLog>(&Log, "clicks", TOvMouseEvents{TOvMouseEvent::meClick});
  Hub()->GetOnEditorMouse()->Add(All);
  Hub()->GetOnEditorMouse()->Add(ClicksOnly);
  const win::HWND E = EditorHandle();
  using win::TMouseButtonId;
  // Listeners get the cursor's position when the message is handled, so each input is handled in turn.
  auto Button = [&](TMouseButtonId B, bool Down, rtl::TPoint P) {
    win::SendMouseButton(E, B, Down, P);
    Pump();
  };

  // A press and a release 2 pixels apart is a click.
  Button(TMouseButtonId::Left, true, {100, 20});
  Button(TMouseButtonId::Left, false, {102, 20});
  EXPECT_EQ(Log, (TLog{"all ldown (100,20) L", "all lup (102,20)", "all lclick (102,20)", "clicks lclick (102,20)"}));

  // A drag: the moves carry the held button, and a release far away is no click.
  Log.clear();
  Button(TMouseButtonId::Left, true, {100, 20});
  // Halfway between the press at (100,20) and the release at (160,52). The clicks-only listener
  // stays silent through the whole drag.
  win::SendMouseMove(E, {130, 36});
  Pump();
  Button(TMouseButtonId::Left, false, {160, 52});
  EXPECT_EQ(Log, (TLog{"all ldown (100,20) L", "all move (130,36) L", "all lup (160,52)"}));

  // A double click: down, up (a click), the double-click message, up again.
  Log.clear();
  // The last argument asks for a double click. Its second release is logged as a plain lup, with
  // no second lclick after it.
  win::SendMouseClick(E, TMouseButtonId::Left, {50, 50}, true);
  Pump();
  EXPECT_EQ(Log, (TLog{"all ldown (50,50) L", "all lup (50,50)", "all lclick (50,50)", "clicks lclick (50,50)",
                       "all ldouble (50,50) L", "all lup (50,50)"}));

  // A listener that handles a press keeps the later ones from it; the click still follows the release.
  Log.clear();
  // Wants presses and releases only, so it never appears in the click entries.
  auto Late = rtl::New<TMouseLog>(&Log, "late", TOvMouseEvents{TOvMouseEvent::meButtonsUpDown});
  Hub()->GetOnEditorMouse()->Add(Late);
  All->HandleDown = true;
  Button(TMouseButtonId::Left, true, {12, 12});
  Button(TMouseButtonId::Left, false, {12, 12});
  EXPECT_EQ(Log, (TLog{"all ldown (12,12) L", "all lup (12,12)", "late lup (12,12)", "all lclick (12,12)",
                       "clicks lclick (12,12)"}));
  Log.clear();
  // HandleDown is still on in the first listener, but its right-button handler does not read it,
  // so the late listener hears this press.
  Button(TMouseButtonId::Right, true, {10, 10});
  Button(TMouseButtonId::Right, false, {10, 10});
  EXPECT_EQ(Log, (TLog{"all rdown (10,10)", "late rdown (10,10)", "all rup (10,10)", "late rup (10,10)",
                       "all rclick (10,10)", "clicks rclick (10,10)"}));
}

TEST_F(EditorInput, APressOnOneEditorAndAReleaseOnAnotherIsNoClick) {
  Hub();
  host::TModule* A = Open("Unit1.pas", "a\n");
  // Created without an owner, so the test frees it itself at the end, while the form it sits on is
  // still there.
  auto* Other = rtl::Create<host::TEditControl>(nullptr);
  Other->SetName("Other");
  Other->SetParent(Host->GetEditWindowForm());
  Other->SetBounds(0, 0, 200, 100);
  // Both editors show the same view, and press and release use the same coordinates. Distance
  // therefore cannot rule the click out; only the change of control can.
  Other->SetEditView(ViewOf(A));
  auto All = rtl::New<TMouseLog>(&Log, "all", AllMouse());
  Hub()->GetOnEditorMouse()->Add(All);
  win::SendMouseButton(EditorHandle(), win::TMouseButtonId::Left, true, {5, 5});
  Pump();
  win::SendMouseButton(Other->GetHandle(), win::TMouseButtonId::Left, false, {5, 5});
  Pump();
  EXPECT_EQ(Log, (TLog{"all ldown (5,5) L", "all lup (5,5)"}));
  Other->Free();
}

TEST_F(EditorInput, ScrollingKeysScrollMessagesAndMovesToTheCursor) {
  auto Scroll = rtl::New<TScrollLog>(&Log);
  Hub()->GetOnEditorScroll()->Add(Scroll);
  host::TModule* M = Open("Unit1.pas", Lines(200));  // its registration installs the hooks
  ASSERT_TRUE(Hub()->GetScrollHooksInstalled());
  FocusEditor();

  // A scrolling key: once for the press and once for the release.
  win::SendKeyPress(win::VK_UP);
  win::SendKeyPress(win::VK_RIGHT);
  Pump();
  EXPECT_EQ(Log, (TLog{"Editor vertical", "Editor vertical", "Editor horizontal", "Editor horizontal"}));

  // The host scrolling its view sends the scroll messages.
  Log.clear();
  // No pump follows: the scroll event must arrive before SetTopRow returns.
  ViewOf(M)->SetTopRow(50);
  EXPECT_EQ(Log, (TLog{"Editor vertical"}));

  // A move to the cursor that scrolls both ways is reported once each way, not once more for its
  // scroll messages.
  Log.clear();
  ViewOf(M)->SetCursorPos({130, 150});
  ViewOf(M)->MoveViewToCursor();
  EXPECT_EQ(Log, (TLog{"Editor vertical", "Editor horizontal"}));
}

TEST_F(EditorInput, IDELoadedReachesEveryListenerOnceTheMainFormIsUp) {
  Host->GetMainForm()->Hide();
  IPtr<IOvIDENotifier> Notifier = rtl::Supports<IOvIDENotifier>(static_cast<IOvEditorNotifier*>(Hub()));
  ASSERT_TRUE(Notifier);
  auto List = Notifier->GetOnIDELoaded();
  // The timer is already running before the first listener is added.
  EXPECT_NE(Hub()->GetIDELoadTimer(), 0);
  List->Add(rtl::New<TLoadedLog>(&Log, "A", true));  // raises: the others are told all the same
  List->Add(rtl::New<TLoadedLog>(&Log, "B"));
  Pump(300);
  EXPECT_TRUE(Log.empty()) << "the main form is not up yet";

  Host->GetMainForm()->Show();
  Pump(300);
  EXPECT_EQ(Log, (TLog{"A loaded", "B loaded"}));
  // Listeners are dropped from the list once told, even the one that raised, which is why a later
  // pass does not tell them again.
  EXPECT_EQ(rtl::Supports<IOvMulticastInterfaceListInternal<IOvIDEEvents>>(Hub()->GetOnIDELoaded())->GetCount(), 0);

  // A later subscriber is told within one timer period; the earlier ones are not told again.
  Log.clear();
  List->Add(rtl::New<TLoadedLog>(&Log, "C"));
  Pump(260);
  EXPECT_EQ(Log, (TLog{"C loaded"}));
  Pump(600);
  EXPECT_EQ(Log, (TLog{"C loaded"}));
}

TEST_F(EditorInput, AnIDELoadedListenerLeavingWhileToldKeepsTheNextOneTold) {
  Host->GetMainForm()->Hide();
  auto List = rtl::Supports<IOvIDENotifier>(static_cast<IOvEditorNotifier*>(Hub()))->GetOnIDELoaded();
  auto Leaving = rtl::New<TLeavingLoadedLog>(&Log, "A");
  Leaving->List = List;
  Leaving->Newcomer = rtl::New<TLoadedLog>(&Log, "C");  // joins during the pass: told at the next tick
  // A has to come before B. When A removes itself from position 0, B slides from 1 to 0, and a
  // loop that simply stepped on to 1 would pass it over.
  List->Add(Leaving);
  List->Add(rtl::New<TLoadedLog>(&Log, "B"));
  Host->GetMainForm()->Show();
  // This one wait has to cover both the pass that tells A and B and the later one that tells C.
  Pump(300);
  EXPECT_EQ(Log, (TLog{"A loaded", "B loaded", "C loaded"}));
  EXPECT_EQ(rtl::Supports<IOvMulticastInterfaceListInternal<IOvIDEEvents>>(List)->GetCount(), 0);
}

TEST_F(EditorInput, AScrollListenerSubscribingAfterTheEditorsAreBoundIsTold) {
  Hub();
  host::TModule* M = Open("Unit1.pas", Lines(200));
  EXPECT_FALSE(Hub()->GetScrollHooksInstalled()) << "nobody listens yet";
  auto Scroll = rtl::New<TScrollLog>(&Log);
  // The file is open and bound by now, so subscribing itself has to install the hooks; no further
  // binding follows to do it.
  Hub()->GetOnEditorScroll()->Add(Scroll);
  EXPECT_TRUE(Hub()->GetScrollHooksInstalled());
  FocusEditor();
  win::SendKeyPress(win::VK_LEFT);
  Pump();
  ViewOf(M)->SetTopRow(50);
  // The key gives two entries, one for the press and one for the release, and the change of top
  // row gives the third.
  EXPECT_EQ(Log, (TLog{"Editor horizontal", "Editor horizontal", "Editor vertical"}));
}

}  // namespace
}  // namespace penmark

namespace penmark {
namespace {

TEST_F(EditorInput, AProviderHeldBeyondTheHubKeepsNoReadinessTimerOfIt) {
  // This reference keeps the provider alive after the hub is finalized, so its timer count can
  // still be read.
  IPtr<IOvTimerProvider> Timers = rtl::Supports<IOvTimerProvider>(static_cast<IOvEditorNotifier*>(Hub()));
  ASSERT_TRUE(Timers);
  Host->GetMainForm()->Hide();
  rtl::Supports<IOvIDENotifier>(static_cast<IOvEditorNotifier*>(Hub()))->GetOnIDELoaded()->Add(rtl::New<TLoadedLog>(&Log, "A"));
  EXPECT_EQ(Timers->GetTimerCount(), 1);
  FinalizeOvEditorNotifier();
  EXPECT_EQ(Timers->GetTimerCount(), 0);
  // With the form up, a readiness timer that had survived would find its condition met and tell A
  // during the pump.
  Host->GetMainForm()->Show();
  Pump(300);  // nothing calls into the hub that is gone
  EXPECT_TRUE(Log.empty());
}

}  // namespace
}  // namespace penmark
