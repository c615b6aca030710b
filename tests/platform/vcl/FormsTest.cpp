/*
 * Exercises the application's message loop and the forms that depend on it. Posted messages, timer
 * ticks, calls queued from threads and deferred form releases wait until a test pumps them with
 * ProcessMessages, RunUntil, Run or ShowModal, so a check before the pump and one after it show
 * when the work happens. Small structs serve as event handlers that record or steer what the loop
 * calls. Where time matters, a manual clock replaces real waiting.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "VclTestSupport.h"
#include "rtl/Clock.h"
#include "rtl/Method.h"
#include "rtl/Threads.h"
#include "vcl/AppEvnts.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

namespace {

using namespace vcl;
using vcltest::TProbe;

using FormsTest = vcltest::VclTest;

struct TCounter {
  int Count = 0;
  std::vector<std::string> Log;
  void Tick(rtl::TObject*) { ++Count; }
  // The cast is unchecked, so this may be bound only to events whose sender is a component.
  void Note(rtl::TObject* S) { Log.push_back(static_cast<rtl::TComponent*>(S)->GetName()); }
};

TEST_F(FormsTest, ProcessMessagesDeliversPostedMessagesOnce) {
  auto* P = Own(rtl::Create<TProbe>(nullptr));
  win::HWND H = P->GetHandle();
  win::PostMessageW(H, win::WM_USER + 1, 0, 0);
  win::PostMessageW(H, win::WM_USER + 2, 0, 0);
  // Posting only queues: the window procedure has seen nothing until the loop runs.
  EXPECT_TRUE(P->Messages.empty());
  Application->ProcessMessages();
  EXPECT_EQ(P->Messages, (std::vector<win::UINT>{win::WM_USER + 1, win::WM_USER + 2}));
  Application->ProcessMessages();
  EXPECT_EQ(P->Messages.size(), 2u);
  // With the queue drained, the single-step form reports that it found nothing to handle.
  EXPECT_FALSE(Application->ProcessMessage());
}

TEST_F(FormsTest, ATimerFiresFromTheLoopOnceItsIntervalHasPassed) {
  // Time stands still unless the test advances it, which makes the 99 and 100 ms boundary exact.
  rtl::TManualClockScope Clock(5000);
  TCounter C;
  auto* T = Own(rtl::Create<TTimer>(nullptr));
  T->SetInterval(100);
  T->SetOnTimer(rtl::MakeMethod(&C, &TCounter::Tick));
  EXPECT_TRUE(T->IsRunning());
  Clock.Advance(99);
  Application->ProcessMessages();
  EXPECT_EQ(C.Count, 0);
  Clock.Advance(1);
  EXPECT_EQ(C.Count, 0);  // nothing fires by itself
  Application->ProcessMessages();
  EXPECT_EQ(C.Count, 1);
  Application->ProcessMessages();
  EXPECT_EQ(C.Count, 1);
  // 350 ms spans three whole intervals, yet one pass delivers one tick: missed intervals merge
  // instead of piling up, so the count goes from 1 to 2.
  Clock.Advance(350);
  Application->ProcessMessages();
  EXPECT_EQ(C.Count, 2);

  // Disabling stops it; enabling starts a new interval from now.
  T->SetEnabled(false);
  EXPECT_FALSE(T->IsRunning());
  Clock.Advance(1000);
  Application->ProcessMessages();
  EXPECT_EQ(C.Count, 2);
  T->SetEnabled(true);
  // The 1000 ms spent disabled count for nothing: 50 ms after enabling is still too early, and the
  // tick comes at 100.
  Clock.Advance(50);
  Application->ProcessMessages();
  EXPECT_EQ(C.Count, 2);
  Clock.Advance(50);
  Application->ProcessMessages();
  EXPECT_EQ(C.Count, 3);
  // Without a handler or with interval 0 nothing runs.
  T->SetInterval(0);
  EXPECT_FALSE(T->IsRunning());
  T->SetInterval(100);
  T->SetOnTimer(nullptr);
  EXPECT_FALSE(T->IsRunning());
}

TEST_F(FormsTest, AnExceptionFromATimerGoesToTheApplication) {
  rtl::TManualClockScope Clock;
  struct TThrower {
    void Tick(rtl::TObject*) { throw rtl::EConvertError("bad tick"); }
  } Thrower;
  auto* T = Own(rtl::Create<TTimer>(nullptr));
  T->SetInterval(10);
  T->SetOnTimer(rtl::MakeMethod(&Thrower, &TThrower::Tick));
  Clock.Advance(10);
  Application->ProcessMessages();
  // With no OnException handler the application records the message itself, and the exception does
  // not escape ProcessMessages.
  EXPECT_EQ(Application->ShownExceptions(), std::vector<std::string>{"bad tick"});

  struct TCatcher {
    std::string Seen;
    rtl::TObject* Sender = nullptr;
    void OnException(rtl::TObject* S, const std::exception& E) {
      Seen = E.what();
      Sender = S;
    }
  } Catcher;
  Application->OnException = rtl::MakeMethod(&Catcher, &TCatcher::OnException);
  Clock.Advance(10);
  Application->ProcessMessages();
  // Catcher is a local, so the handler pointing at it is removed before it goes out of scope.
  Application->OnException = nullptr;
  EXPECT_EQ(Catcher.Seen, "bad tick");
  // The sender is the object whose event threw, not the application. The list of shown exceptions
  // stays at one because the handler took over the second one.
  EXPECT_EQ(Catcher.Sender, T);
  EXPECT_EQ(Application->ShownExceptions().size(), 1u);
}

TEST_F(FormsTest, SynchronizedAndQueuedCallsFromAWorkerRunOnTheMainThread) {
  std::thread::id RanOn;
  // Atomic because the worker writes it while the main thread polls it. Queued and RanOn can be
  // plain, since the calls that change them run on the main thread.
  std::atomic<bool> Done{false};
  int Queued = 0;
  rtl::TThread* Worker = rtl::TThread::CreateAnonymousThread([&] {
    // Synchronize holds the worker until the main thread has run the call, so RanOn is set before
    // Done can become true.
    rtl::TThread::Synchronize(nullptr, [&] { RanOn = std::this_thread::get_id(); });
    rtl::TThread::Queue(nullptr, [&] { ++Queued; });
    Done = true;
  });
  Worker->Start();
  // Both conditions are needed: Queue does not wait, so Done may be true while the queued
  // increment is still pending.
  EXPECT_TRUE(Application->RunUntil([&] { return Done.load() && Queued == 1; }, 10000));
  EXPECT_EQ(RanOn, std::this_thread::get_id());

  // ProcessMessages alone runs what is queued now.
  rtl::TThread::ForceQueue(nullptr, [&] { ++Queued; });
  Application->ProcessMessages();
  EXPECT_EQ(Queued, 2);
}

TEST_F(FormsTest, FormsJoinTheScreenAndActivationFollowsShowAndHide) {
  // Counts are compared with this starting value, so forms that already exist do not matter.
  int Before = Screen->FormCount();
  auto* A = Own(rtl::Create<TForm>(nullptr));
  auto* B = Own(rtl::Create<TForm>(nullptr));
  EXPECT_EQ(Screen->FormCount(), Before + 2);
  EXPECT_EQ(Screen->Forms(Before), A);
  A->SetName("A");
  B->SetName("B");
  TCounter C;
  // Both forms log activation, but only A logs showing and hiding, which keeps the expected
  // sequence short.
  A->OnActivate = rtl::MakeMethod(&C, &TCounter::Note);
  B->OnActivate = rtl::MakeMethod(&C, &TCounter::Note);
  A->OnShow = rtl::MakeMethod(&C, &TCounter::Note);
  A->OnHide = rtl::MakeMethod(&C, &TCounter::Note);
  EXPECT_FALSE(A->GetVisible());
  A->Show();
  B->Show();
  EXPECT_EQ(Screen->GetActiveForm(), B);
  EXPECT_TRUE(B->GetActive());
  EXPECT_FALSE(A->GetActive());
  B->Hide();
  // Hiding the active form hands activation back to the one shown before it, which logs A's second
  // activation.
  EXPECT_EQ(Screen->GetActiveForm(), A);
  A->Hide();
  EXPECT_EQ(Screen->GetActiveForm(), nullptr);
  // Traced: showing A logs A twice, showing B logs B, hiding B reactivates A, and hiding A logs
  // its OnHide.
  EXPECT_EQ(C.Log, (std::vector<std::string>{"A", "A", "B", "A", "A"}));  // show, activate, ..., hide
  B->Free();
  // B was freed by hand above, so its registration with Own is withdrawn.
  Disown(B);
  EXPECT_EQ(Screen->FormCount(), Before + 1);
}

TEST_F(FormsTest, CreateFormMakesTheMainFormAndClosingItTerminates) {
  TForm* Main = nullptr;
  TForm* Second = nullptr;
  Application->CreateForm(Main);
  Application->CreateForm(Second);
  EXPECT_EQ(Application->GetMainForm(), Main);
  EXPECT_EQ(Main->GetOwner(), Application);

  // Answers both close events: OnCloseQuery decides whether the close goes ahead, OnClose what
  // becomes of the form.
  struct TClose {
    TCloseAction Want = TCloseAction::caHide;
    int Queries = 0;
    bool Allow = true;
    void OnClose(rtl::TObject*, TCloseAction& A) { A = Want; }
    void OnCloseQuery(rtl::TObject*, bool& Can) {
      ++Queries;
      Can = Allow;
    }
  } H;
  Second->OnClose = rtl::MakeMethod(&H, &TClose::OnClose);
  Second->OnCloseQuery = rtl::MakeMethod(&H, &TClose::OnCloseQuery);
  Second->Show();
  H.Allow = false;
  Second->Close();
  EXPECT_TRUE(Second->GetVisible());
  H.Allow = true;
  Second->Close();
  EXPECT_FALSE(Second->GetVisible());

  // caFree: the form goes from the loop, not during Close.
  bool Gone = false;
  struct TDestroyed {
    bool* Flag;
    void OnDestroy(rtl::TObject*) { *Flag = true; }
  } D{&Gone};
  Second->OnDestroy = rtl::MakeMethod(&D, &TDestroyed::OnDestroy);
  H.Want = TCloseAction::caFree;
  Second->Show();
  // Taken while Second is still owned by the application, so the drop by one shows that freeing it
  // also removed it from its owner.
  int Owned = Application->ComponentCount();
  Second->Close();
  EXPECT_FALSE(Gone);
  Application->ProcessMessages();
  EXPECT_TRUE(Gone);
  EXPECT_EQ(Application->ComponentCount(), Owned - 1);

  // Run shows the main form and returns once its close terminated the application.
  rtl::TThread::ForceQueue(nullptr, [&] { Main->Close(); });
  // The close is queued beforehand because Run blocks: nothing after this line executes until the
  // loop has ended.
  Application->Run();
  EXPECT_TRUE(Application->Terminated());
  // Closing the main form ends the application but leaves the form visible, unlike the caHide
  // close of Second.
  EXPECT_TRUE(Main->GetVisible());
  Main->Free();
  EXPECT_EQ(Application->GetMainForm(), nullptr);
}

// Each release frees its own form only, after the messages posted before it.
TEST_F(FormsTest, EachReleaseFreesItsOwnFormAfterTheMessagesBeforeIt) {
  std::vector<std::string> Log;
  // Reports its own message and its destruction into one shared log, so their relative order can
  // be compared across forms.
  struct TLoggingForm : TForm {
    using TForm::TForm;
    std::vector<std::string>* Log = nullptr;
    void WndProc(win::TMessage& Message) override {
      if (Message.Msg == win::WM_USER + 1) Log->push_back(GetName() + " message");
      inherited::WndProc(Message);
    }
    ~TLoggingForm() override { Log->push_back(GetName() + " freed"); }
  };
  // Not passed to Own, because the release requests below free both forms.
  auto* A = rtl::Create<TLoggingForm>(nullptr);
  auto* B = rtl::Create<TLoggingForm>(nullptr);
  A->SetName("A");
  B->SetName("B");
  // Must be set before any message or destruction is logged, as the pointer starts out null.
  A->Log = B->Log = &Log;
  A->ReleaseForm();
  A->ReleaseForm();  // a second request while one is pending changes nothing
  win::PostMessageW(B->GetHandle(), win::WM_USER + 1, 0, 0);
  B->ReleaseForm();
  EXPECT_TRUE(Log.empty());
  Application->ProcessMessages();
  EXPECT_EQ(Log, (std::vector<std::string>{"A freed", "B message", "B freed"}));
}

// A form that dies with the focus on one of its controls leaves the screen without an active form
// pointing at it.
TEST_F(FormsTest, AFormFreedWithAFocusedControlDoesNotBecomeActiveAgain) {
  auto* Other = Own(rtl::Create<TForm>(nullptr));
  auto* Form = rtl::Create<TForm>(nullptr);
  // Owned by the form as well as parented to it, so freeing the form takes the focused control
  // along.
  auto* Edit = rtl::Create<TProbe>(Form);
  Edit->SetParent(Form);
  Other->Show();
  Form->Show();
  Edit->SetFocus();
  ASSERT_EQ(Screen->GetActiveControl(), Edit);
  Form->Free();
  // Which form takes over is left open here; what matters is that it is not the freed one.
  EXPECT_NE(Screen->GetActiveCustomForm(), static_cast<TCustomForm*>(Form));
  EXPECT_NE(Screen->GetFocusedForm(), static_cast<TCustomForm*>(Form));
  EXPECT_EQ(Screen->GetActiveControl(), nullptr);
  // The activation order no longer holds the dead form: hiding the other one finds no form to activate.
  Other->Hide();
  EXPECT_EQ(Screen->GetActiveCustomForm(), nullptr);
}

TEST_F(FormsTest, AnMDIChildMinimizesWhenClosed) {
  auto* Child = Own(rtl::Create<TForm>(nullptr));
  Child->SetFormStyle(TFormStyle::fsMDIChild);
  Child->Show();
  // There is no OnClose handler, so this is the default action for an MDI child: it minimizes and
  // stays visible.
  Child->Close();
  EXPECT_EQ(Child->GetWindowState(), TWindowState::wsMinimized);
  EXPECT_TRUE(Child->GetVisible());
}

TEST_F(FormsTest, ShowModalRunsTheLoopUntilAResultIsSet) {
  rtl::TManualClockScope Clock;
  auto* Dialog = Own(rtl::Create<TForm>(nullptr));
  struct TSetter {
    TForm* F;
    int Ticks = 0;
    void Tick(rtl::TObject*) {
      // The first tick leaves the dialog running, which proves that the modal loop continues; the
      // second ends it.
      if (++Ticks == 2) F->SetModalResult(mrOk);
    }
  } S{Dialog};
  auto* T = Own(rtl::Create<TTimer>(nullptr));
  T->SetInterval(10);
  T->SetOnTimer(rtl::MakeMethod(&S, &TSetter::Tick));
  std::atomic<bool> Stop{false};
  // ShowModal blocks this thread, so another one has to move the clock on, by one timer interval
  // per step.
  std::thread Mover([&] {
    while (!Stop) {
      Clock.Advance(10);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  EXPECT_EQ(Dialog->ShowModal(), mrOk);
  Stop = true;
  // The thread uses Clock and Stop by reference and must be joined before they go; destroying a
  // joinable std::thread would also terminate the program.
  Mover.join();
  EXPECT_FALSE(Dialog->GetVisible());
  EXPECT_EQ(S.Ticks, 2);
  Dialog->Show();
  // A form that is already visible cannot be shown modally.
  EXPECT_THROW(Dialog->ShowModal(), rtl::EInvalidOperation);
}

TEST_F(FormsTest, ApplicationEventsSeeMessagesAndCanTakeThem) {
  auto* P = Own(rtl::Create<TProbe>(nullptr));
  auto* Older = Own(rtl::Create<TApplicationEvents>(nullptr));
  auto* Newer = Own(rtl::Create<TApplicationEvents>(nullptr));
  struct TSeen {
    std::vector<std::string> Log;
    win::UINT Take = 0;
    void Older(win::MSG& M, bool&) {
      // The loop may carry system messages too; the filter keeps them out of the log.
      if (M.message >= win::WM_USER) Log.push_back("older " + std::to_string(M.message - win::WM_USER));
    }
    void Newer(win::MSG& M, bool& Handled) {
      if (M.message >= win::WM_USER) Log.push_back("newer " + std::to_string(M.message - win::WM_USER));
      if (M.message == Take) Handled = true;
    }
  } S;
  S.Take = win::WM_USER + 2;
  Older->OnMessage = rtl::MakeMethod(&S, &TSeen::Older);
  Newer->OnMessage = rtl::MakeMethod(&S, &TSeen::Newer);
  win::PostMessageW(P->GetHandle(), win::WM_USER + 1, 0, 0);
  win::PostMessageW(P->GetHandle(), win::WM_USER + 2, 0, 0);
  Application->ProcessMessages();
  // The newest component is asked first. It lets message 1 through to the older one and to the
  // window, but takes message 2, which then reaches neither.
  EXPECT_EQ(S.Log, (std::vector<std::string>{"newer 1", "older 1", "newer 2"}));
  EXPECT_EQ(P->Messages, std::vector<win::UINT>{win::WM_USER + 1});
}

TEST_F(FormsTest, GetParentFormFindsTheFormHoldingAControl) {
  auto* Outer = Own(rtl::Create<TForm>(nullptr));
  auto* Inner = rtl::Create<TForm>(Outer);
  Inner->SetParent(Outer);
  auto* Panel = rtl::Create<TProbe>(Outer);
  Panel->SetParent(Inner);
  auto* Loose = Own(rtl::Create<TProbe>(nullptr));
  // The search follows parents, not owners: Panel sits in Inner, which sits in Outer. By default
  // it climbs to the topmost form, and with false it stops at the nearest.
  EXPECT_EQ(GetParentForm(Panel), Outer);
  EXPECT_EQ(GetParentForm(Panel, false), Inner);
  EXPECT_EQ(GetParentForm(Outer), Outer);
  EXPECT_EQ(GetParentForm(Loose), nullptr);
  EXPECT_EQ(GetParentForm(nullptr), nullptr);
  // GetParentForm answers null for a control without a form, where ValidParentForm raises.
  EXPECT_THROW(ValidParentForm(Loose), rtl::EInvalidOperation);
}

}  // namespace
