#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Loomwatch/Source/OvCPUMeasure.h"
#include "Loomwatch/Source/OvCallStackGuard.h"
#include "Loomwatch/Source/OvEmbeddedThreadFrame.h"
#include "Loomwatch/Source/OvProcessList.h"
#include "Loomwatch/Source/OvThread.h"
#include "Loomwatch/Source/OvThreadDebugSettings.h"
#include "Loomwatch/Source/OvThreadImagesDM.h"
#include "CallStackGrants.h"
#include "host/Debugger.h"
#include "host/Host.h"
#include "rtl/Clock.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"
#include "tests/Loomwatch/Source/support/FakeThreadListWindow.h"
#include "tests/Loomwatch/Source/support/FramesProgram.h"
#include "tests/Loomwatch/Source/support/FrameUnits.h"
#include "vcl/Forms.h"

namespace {

using namespace loomwatch;
using hostapi::THSAProcessState;

class ThreadFrameTest : public ::testing::Test {
protected:
  void SetUp() override {
    Host = &support::StartFrameUnits();
    M = CPUMeasure();
    M->SetIntervalMs(0);
    Form = rtl::Create<vcl::TForm>(nullptr);
    Form->SetBounds(0, 0, 700, 300);
  }
  void TearDown() override {
    Form->Free();
    SetCallStackAccessHolder(nullptr);
    support::StopFrameUnits();
  }
  host::THostProcess* Launch() {
    auto Project = rtl::New<host::THostProject>("/src/Frames.dproj", host::PascalPersonality);
    HP = Host->GetDebugger()->Launch(host::TDebuggeeProgram::Parse(support::FramesProgram, "/src", "frames.prog"), Project.Get());
    P = ProcessList()->Find(HP);
    return HP;
  }
  TOvThreadFrame* Frame(IOvThread* T, int Left) {
    auto* F = rtl::Create<TOvThreadFrame>(Form, &Window);
    F->SetParent(Form);
    F->SetBounds(Left, 0, 320, 240);
    F->Init(T);
    return F;
  }
  // Runs the main loop for Ms of the manual clock (the debuggee and the timers move on).
  void Wait(uint64_t Ms) {
    Clock.Advance(Ms);
    vcl::Application->ProcessMessages();
  }
  static std::string Where(IOvThread* T) {
    return rtl::ExtractFileName(T->GetHSAThread()->GetCurrentFile()) + ":" + std::to_string(T->GetHSAThread()->GetCurrentLine());
  }
  static bool Enabled(vcl::TAction* A) {
    A->Update();
    return A->GetEnabled();
  }

  rtl::TManualClockScope Clock{1000};
  host::THost* Host = nullptr;
  TOvCPUMeasure* M = nullptr;
  vcl::TForm* Form = nullptr;
  support::TFakeThreadListWindow Window;
  host::THostProcess* HP = nullptr;
  rtl::IPtr<IOvProcess> P;
};

std::vector<std::string> Captions(vcl::TMenuItem* Root) {
  std::vector<std::string> Out;
  for (int I = 0; I < Root->Count(); ++I)
    Out.push_back(Root->Items(I)->GetCaption() + (Root->Items(I)->GetEnabled() ? "" : " (off)"));
  return Out;
}

}  // namespace

// The frame follows its thread: the name and colours from the start, the pause command while running,
// the run commands and the call-stack tab while paused (only for the thread of interest), "Frozen"
// over the chart and no run commands once frozen, and nothing to do once the thread has ended.
TEST_F(ThreadFrameTest, TheFrameFollowsItsThreadThroughRunPauseFreezeAndEnd) {
  Launch();
  Wait(100);
  rtl::IPtr<IOvThread> A = P->GetThreadByName(support::RenderWorker), B = P->GetThreadByName(support::NetworkPoller);
  TOvThreadFrame* FA = Frame(A.Get(), 0);
  TOvThreadFrame* FB = Frame(B.Get(), 330);
  Form->Show();
  EXPECT_EQ(FA->lblThreadName->GetCaption(), A->GetUIDisplayName());
  EXPECT_EQ(FA->GetCPUGraph()->GetSeriesColor(1), A->GetUIColor());
  EXPECT_EQ(FA->GetCPUGraph()->GetItemHandle(), reinterpret_cast<uintptr_t>(A->GetHandle()));
  EXPECT_EQ(FA->GetCPUGraph()->GetOverlayText(), "");
  EXPECT_EQ(FA->actRunThreadOnly->GetHint(), "Freeze all other threads, and run process with only this thread");

  // Running: pausing in this thread is offered, running and stepping are not.
  ASSERT_EQ(HP->GetProcessState(), THSAProcessState::psRunning);
  EXPECT_TRUE(Enabled(FA->actPauseProcessThisThread));
  EXPECT_FALSE(Enabled(FA->actRunThreadOnly));
  EXPECT_FALSE(Enabled(FA->actRunOtherThreads));
  FA->actPauseProcessThisThread->Execute();
  Wait(50);
  ASSERT_TRUE(IsPausedState(HP->GetProcessState()));
  EXPECT_TRUE(rtl::SameObject(P->GetThreadOfInterest().Get(), A.Get()));
  EXPECT_FALSE(Enabled(FA->actPauseProcessThisThread));
  for (vcl::TAction* Act : {FA->actRunThreadOnly, FA->actStepInto, FA->actStepOver, FA->actRunUntilReturn})
    EXPECT_TRUE(Enabled(Act)) << Act->GetName();
  EXPECT_FALSE(Enabled(FB->actRunThreadOnly)) << "not the thread of interest";
  EXPECT_TRUE(Enabled(FB->actRunOtherThreads));

  // The call-stack tab fills the tree from the thread's call stack at the next refresh.
  FA->ChangeVisibleTab(TTabVisible::ttCallStack);
  EXPECT_TRUE(FA->FCallStackTree->GetVisible());
  EXPECT_FALSE(FA->pnlPerformance->GetVisible());
  EXPECT_EQ(FA->TabSet1->GetTabIndex(), 1);
  Wait(50);
  const rtl::IPtr<ICallStack> Stack = A->CallStack();
  ASSERT_GT(FA->FCallStackTree->GetRootNodeCount(), 0u);
  EXPECT_EQ(static_cast<int32_t>(FA->FCallStackTree->GetRootNodeCount()), Stack->GetCount());
  // The stack is reset under the tree (a repeated stop): painting copes, the tree is filled again.
  A->ResetCallStack();
  Form->Repaint();
  FA->ThreadStateChanged(A.Get(), hostapi::ThreadNotifyStopped);
  EXPECT_EQ(FA->FCallStackTree->GetRootNodeCount(), 0u);
  Wait(50);
  EXPECT_GT(FA->FCallStackTree->GetRootNodeCount(), 0u);

  // Frozen: the overlay says so and the run commands go.
  A->SetFrozen(true);
  EXPECT_EQ(FA->GetCPUGraph()->GetOverlayText(), "Frozen");
  EXPECT_FALSE(Enabled(FA->actRunThreadOnly));
  EXPECT_FALSE(Enabled(FA->actRunOtherThreads));
  A->SetFrozen(false);
  EXPECT_EQ(FA->GetCPUGraph()->GetOverlayText(), "");

  // Ctrl on the tab strip asks the window to switch every frame.
  FB->TabSet1->SetTabIndex(1);
  EXPECT_EQ(FB->GetVisibleTab(), TTabVisible::ttCallStack);
  FB->ChangeVisibleTab(TTabVisible::ttGraph);
  EXPECT_FALSE(FB->FCallStackTree->GetVisible());

  // The end: the process goes, the frames' commands stay off and painting goes on.
  HP->Terminate();
  Wait(50);
  for (vcl::TAction* Act : {FA->actRunThreadOnly, FA->actRunOtherThreads, FA->actPauseProcessThisThread})
    EXPECT_FALSE(Enabled(Act)) << Act->GetName();
  FA->actRunThreadOnly->Execute();
  Form->Repaint();
}

// "Step over in this thread only" from the frame: the network poller leaves its call while Main and the render worker,
// frozen for the step, stay on their lines; the stop then thaws them again.
TEST_F(ThreadFrameTest, ASingleThreadStepMovesOnlyItsThread) {
  Host->GetDebugger()->AddBreakpoint("/src/Worker.pas", 41)->SetThreadCondition(support::NetworkPoller);
  Launch();
  Wait(1000);
  ASSERT_TRUE(IsPausedState(HP->GetProcessState()));
  Host->GetDebugger()->Breakpoints(0)->SetEnabled(false);
  rtl::IPtr<IOvThread> Main = P->GetMainThread(), A = P->GetThreadByName(support::RenderWorker), B = P->GetThreadByName(support::NetworkPoller);
  ASSERT_TRUE(rtl::SameObject(P->GetThreadOfInterest().Get(), B.Get()));
  TOvThreadFrame* FB = Frame(B.Get(), 0);
  const std::string MainWas = Where(Main.Get()), AWas = Where(A.Get());
  ASSERT_EQ(Where(B.Get()), "Worker.pas:41");

  ASSERT_TRUE(Enabled(FB->actStepOver));
  FB->actStepOver->Execute();
  EXPECT_TRUE(Main->GetFrozen());
  EXPECT_TRUE(A->GetFrozen());
  EXPECT_FALSE(B->GetFrozen());
  Wait(1000);
  ASSERT_TRUE(IsPausedState(HP->GetProcessState()));
  EXPECT_EQ(Where(B.Get()), "Worker.pas:32");
  EXPECT_EQ(Where(Main.Get()), MainWas);
  EXPECT_EQ(Where(A.Get()), AWas);
  EXPECT_FALSE(Main->GetFrozen()) << "the stop restored the freezes from before the step";
  EXPECT_FALSE(A->GetFrozen());

  // Running the other threads only: B stays where it is, the others move on.
  FB->actRunOtherThreads->Execute();
  EXPECT_TRUE(B->GetFrozen());
  std::set<std::string> ASteps;
  for (int K = 0; K < 5; ++K) {
    Wait(20);
    ASteps.insert(Where(A.Get()));
    EXPECT_EQ(Where(B.Get()), "Worker.pas:32");
  }
  EXPECT_GT(ASteps.size(), 1u) << "the render worker runs";
  HP->Terminate();
}

// The pin menu: with no pins only "Pin Leftmost", "Unpin Thread" (off) and "Reset Pinned Threads";
// with pins, the other pinned threads to pin next to; choosing an item pins through the window.
TEST_F(ThreadFrameTest, PinMenuOffersWhatThePinsAllow) {
  Launch();
  Wait(100);
  rtl::IPtr<IOvThread> A = P->GetThreadByName(support::RenderWorker), B = P->GetThreadByName(support::NetworkPoller);
  TOvThreadFrame* FA = Frame(A.Get(), 0);
  FA->mnuPinList->Popup(0, 0);
  EXPECT_EQ(Captions(FA->mnuPinList->GetItems()),
            (std::vector<std::string>{"Pin Leftmost", "-", "Unpin Thread (off)", "Reset Pinned Threads"}));
  EXPECT_EQ(FA->tbPin->GetHint(), "Pin this thread view");

  Window.Pins = {B->GetThreadID(), 999};
  FA->mnuPinList->Popup(0, 0);
  EXPECT_EQ(Captions(FA->mnuPinList->GetItems()),
            (std::vector<std::string>{"Pin Leftmost", "-", "Pin Next To: (off)", B->GetUIDisplayName(), "999 (off)", "-",
                                      "Unpin Thread (off)", "Reset Pinned Threads"}));
  FA->mnuPinList->GetItems()->Items(3)->Click();
  EXPECT_EQ(Window.Pins, (std::vector<uint32_t>{B->GetThreadID(), A->GetThreadID(), 999}));
  EXPECT_EQ(FA->tbPin->GetHint(), "Change or unpin this thread view");

  // The main-menu submenu carries the same choices as actions.
  FA->BuildMenuItem();
  vcl::TMenuItem* Sub = FA->GetMenuItem();
  ASSERT_EQ(Sub->Count(), 9);
  EXPECT_EQ(Sub->Items(0)->GetCaption(), "Run Thread Only");
  EXPECT_EQ(Sub->Items(8)->GetCaption(), "Thread Pinned");
  EXPECT_EQ(Sub->Items(8)->Count(), 8);
  Sub->Items(8)->Items(7)->Click();  // "Reset Pinned Threads"
  EXPECT_TRUE(Window.Pins.empty());
  HP->Terminate();
}
