#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "Loomwatch/Source/OvThreadDebugSettings.h"
#include "Shared/OvHSAPIUtils.h"
#include "tests/Loomwatch/Source/support/FramesProgram.h"
#include "tests/Loomwatch/Source/support/WindowsFixture.h"
#include "vcl/Menus.h"

namespace {

using namespace loomwatch;
using hostapi::THSAProcessState;
using ThreadListWindowTest = support::WindowsTest;

// The main thread, then twenty workers that start together at 100 ms and one that starts with them
// and ends in its first statement.
std::string BatchProgram() {
  std::string Text = "program Batch\nroutine Main.Run /src/Main.pas loop\n  10\n  11\nroutine Work /src/Work.pas loop\n"
                     "  20\n  21\nroutine Brief /src/Work.pas\n  30\nthread - Main.Run\n";
  for (int K = 1; K <= 20; ++K) Text += "thread W" + std::to_string(K) + " Work start 100\n";
  return Text + "thread Brief Brief start 100\n";
}

std::vector<std::string> Captions(vcl::TMenuItem* Root) {
  std::vector<std::string> Out;
  for (int I = 0; I < Root->Count(); ++I)
    Out.push_back(Root->Items(I)->GetCaption() + (Root->Items(I)->GetEnabled() ? "" : " (off)"));
  return Out;
}

// The frames' left edges in the order the window shows them.
std::vector<int> Lefts(TOrvaneThreadListForm* W) {
  std::vector<int> Out;
  for (uint32_t Id : W->SortedThreadsForUI()) Out.push_back(W->FrameOf(Id)->GetLeft());
  return Out;
}

}  // namespace

// Threads that start together get their frames in one batch once the creation timer has been quiet
// for 50 ms; a thread that ends before that leaves nothing behind. The batch is laid out side by side
// by creation (then id), with unique names, one shared width and the splitters between them, and
// every frame's submenu stands in the "Threa&d" menu in that order.
TEST_F(ThreadListWindowTest, ThreadsStartingTogetherGetTheirFramesInOneBatch) {
  const std::string Text = BatchProgram();
  Launch(Text.c_str());
  ASSERT_EQ(Window->FrameCount(), 1) << "the threads of a new process get frames at once";
  Wait(100);
  ASSERT_EQ(HP->GetThreadCount(), 21) << "twenty workers run, the brief one has ended";
  EXPECT_EQ(Window->PendingThreadCount(), 20);
  EXPECT_EQ(Window->FrameCount(), 1);
  Wait(40);
  EXPECT_EQ(Window->FrameCount(), 1) << "the timer has not been quiet for 50 ms yet";
  Wait(20);
  ASSERT_EQ(Window->FrameCount(), 21);
  EXPECT_EQ(Window->PendingThreadCount(), 0);
  EXPECT_FALSE(Window->CreateThreadsTimer()->GetEnabled());

  std::set<std::string> Names;
  const std::vector<uint32_t> Order = Window->SortedThreadsForUI();
  ASSERT_EQ(Order.size(), 21u);
  for (size_t K = 0; K < Order.size(); ++K) {
    TOvThreadFrame* F = Window->FrameOf(Order[K]);
    Names.insert(F->GetName());
    EXPECT_EQ(F->GetWidth(), 320);
    EXPECT_EQ(F->GetLeft(), static_cast<int>(K) * 326) << K;
    EXPECT_EQ(Window->SplitterOf(Order[K])->GetLeft(), F->GetLeft() + 320);
  }
  EXPECT_EQ(Names.size(), 21u);
  EXPECT_EQ(Window->scrollThreads->GetHorzScrollBar()->GetRange(), 21 * 320 + 21 * 6 - 6);
  EXPECT_TRUE(rtl::SameObject(P->GetThreadById(Order[0]).Get(), P->GetMainThread().Get())) << "the first created";
  for (size_t K = 1; K < Order.size(); ++K) EXPECT_LT(Order[K - 1], Order[K]) << "the workers share one tick";
  vcl::TMenuItem* Menu = Window->GetMainMenuItem();
  ASSERT_GE(Menu->Count(), 21);
  for (size_t K = 0; K < Order.size(); ++K)
    EXPECT_EQ(Menu->Items(Menu->Count() - 21 + static_cast<int>(K)), Window->FrameOf(Order[K])->GetMenuItem());
  EXPECT_EQ(Window->ThreadImageCollection()->Count(), 21) << "no icon for the brief thread";

  // Dragging a splitter so that a frame would be 30 px wide stops at 50 px, for every frame.
  TOvSplitter* S = Window->SplitterOf(Order[3]);
  int32_t Movement = -290;
  S->OnCanResize(S, Movement);
  EXPECT_EQ(Movement, -270);
  S->OnResizeDone(S, Movement);
  for (uint32_t Id : Order) EXPECT_EQ(Window->FrameOf(Id)->GetWidth(), 50);
  EXPECT_EQ(Window->FrameOf(Order[1])->GetLeft(), 56);
}

// Pins put threads first in pin order ("Pin Leftmost", "Pin Next To:"), reset clears them; a pinned
// thread's call stack may be read; a pin by name outlives its process and takes the thread of that
// name (ignoring case) in the next run.
TEST_F(ThreadListWindowTest, PinsOrderTheFramesAndFollowAThreadByNameIntoTheNextRun) {
  Launch(support::FramesProgram);
  ASSERT_EQ(Window->FrameCount(), 3);
  const uint32_t Main = P->GetMainThread()->GetThreadID();
  const uint32_t Render = P->GetThreadByName(support::RenderWorker)->GetThreadID();
  const uint32_t Poller = P->GetThreadByName(support::NetworkPoller)->GetThreadID();
  EXPECT_EQ(Window->SortedThreadsForUI(), (std::vector<uint32_t>{Main, Render, Poller}));
  EXPECT_FALSE(Window->AllowedCallStackAccess(Poller));

  // Through the frames' own pin menus, as the user pins.
  auto Choose = [&](uint32_t Id, const std::string& Caption) {
    vcl::TPopupMenu* Menu = Window->FrameOf(Id)->mnuPinList;
    Menu->Popup(0, 0);
    for (int K = 0; K < Menu->GetItems()->Count(); ++K)
      if (Menu->GetItems()->Items(K)->GetCaption() == Caption) return Menu->GetItems()->Items(K)->Click();
    FAIL() << "no pin item '" << Caption << "'";
  };
  Choose(Poller, "Pin Leftmost");
  EXPECT_EQ(Window->SortedThreadsForUI(), (std::vector<uint32_t>{Poller, Main, Render}));
  EXPECT_EQ(Lefts(Window), (std::vector<int>{0, 326, 652}));
  EXPECT_TRUE(Window->AllowedCallStackAccess(Poller));
  Choose(Render, P->GetThreadById(Poller)->GetUIDisplayName());
  EXPECT_EQ(Window->GetPinnedThreadIds(), (std::vector<uint32_t>{Poller, Render}));
  EXPECT_EQ(Window->SortedThreadsForUI(), (std::vector<uint32_t>{Poller, Render, Main}));
  Choose(Main, "Reset Pinned Threads");
  EXPECT_TRUE(Window->GetPinnedThreadIds().empty());
  EXPECT_EQ(Window->SortedThreadsForUI(), (std::vector<uint32_t>{Main, Render, Poller}));

  Choose(Poller, "Pin Leftmost");
  HP->Terminate();
  ASSERT_EQ(Window->CurrentProcess(), nullptr);
  EXPECT_EQ(Window->FrameCount(), 0);
  ASSERT_EQ(Window->GetPinnedThreads().Pins().size(), 1u) << "the pin keeps its name";
  EXPECT_FALSE(Window->GetPinnedThreads().Pins()[0].HasID());

  std::string Next = support::FramesProgram;
  Next.replace(Next.find("\"Network poller\""), 16, "\"network POLLER\"");
  Launch(Next.c_str());
  const uint32_t NewPoller = P->GetThreadByName("network POLLER")->GetThreadID();
  EXPECT_EQ(Window->GetPinnedThreadIds(), (std::vector<uint32_t>{NewPoller}));
  EXPECT_EQ(Window->SortedThreadsForUI().front(), NewPoller);
}

// Every thread has one icon, at the same index in the window's list, in the main-window list and in
// the collection; it goes with its thread, is made anew when the thread takes another colour, and
// the icons go with their process.
TEST_F(ThreadListWindowTest, ThreadIconsStayInStepAcrossTheirListsAndTheirThreads) {
  const std::string Text = BatchProgram();
  Launch(Text.c_str());
  Wait(100);
  Wait(60);
  ASSERT_EQ(Window->FrameCount(), 21);
  vcl::TImageCollection* Icons = Window->ThreadImageCollection();
  auto InStep = [&](const char* When) {
    SCOPED_TRACE(When);
    ASSERT_EQ(Window->ThreadImageList(false)->ItemCount(), Icons->Count());
    ASSERT_EQ(Window->ThreadImageList(true)->ItemCount(), Icons->Count());
    for (const rtl::IPtr<IOvThread>& T : P->GetThreads()) {
      const int Index = Window->FindThreadImageIndexList(T.Get(), true);
      EXPECT_EQ(Index, Window->FindThreadImageIndexCollection(T.Get(), false));
      EXPECT_EQ(Window->ThreadImageList(true)->GetItemName(Index), Window->FindThreadImageName(T.Get()));
      // The icon is a disc in the thread's colour.
      const gfx::TImage Image = Icons->GetImage(Index, 16, 16);
      const vcl::TColor C = vcl::ColorToRGB(T->GetUIColor());
      EXPECT_EQ(Image.Pixel(8, 8), gfx::MakeColor(255, C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF));
    }
    EXPECT_EQ(Icons->Count(), static_cast<int>(P->GetThreads().size()));
  };
  InStep("after the batch");
  P->RecolorThreads();
  InStep("after the threads took other colours");
  P->Terminate();
  EXPECT_EQ(Icons->Count(), 0);
  EXPECT_EQ(Window->ThreadImageList(true)->ItemCount(), 0);
}

// The "Threa&d" menu stands right after the Run menu. Without a thread of interest its commands are
// off; at a stop it names the thread of interest, lists the threads to choose from, and its commands
// act through that thread's frame: "Run Other Threads Only" keeps the thread frozen while the others
// run. The feature level is chosen there and stored.
TEST_F(ThreadListWindowTest, TheThreadMenuActsThroughTheThreadOfInterest) {
  vcl::TMenuItem* Root = penmark::GetIDEMainMenu()->Items();
  vcl::TMenuItem* Menu = Window->GetMainMenuItem();
  ASSERT_EQ(Root->IndexOf(Menu), Root->IndexOf(penmark::FindMainMenuItem("RunMenu")) + 1);
  EXPECT_EQ(Menu->GetCaption(), "Threa&d");
  EXPECT_EQ(Captions(Menu), (std::vector<std::string>{"Features: All Call Stacks", "-", "Thread Of Interest: None (off)",
                                                      "&Run Thread Only (off)", "Run &Other Threads Only (off)",
                                                      "&Pause Process (off)", "&Step Into (off)", "Step O&ver (off)",
                                                      "R&un Until Method Return (off)", "-"}));

  Host->GetDebugger()->AddBreakpoint("/src/Worker.pas", 41);
  Launch(support::FramesProgram);
  Wait(20);
  EXPECT_TRUE(Enabled(Window->actPauseProcessThisThread)) << "running, with the main thread of interest";
  Wait(500);
  ASSERT_EQ(HP->GetProcessState(), THSAProcessState::psStopped);
  rtl::IPtr<IOvThread> OfInterest = P->GetThreadOfInterest();
  ASSERT_TRUE(OfInterest);
  Window->actThreadOfInterestParentMenu->Update();
  EXPECT_EQ(Window->actThreadOfInterestParentMenu->GetCaption(), "Thread Of Interest: " + OfInterest->GetUIDisplayName());
  vcl::TMenuItem* Choice = Menu->Items(2);
  ASSERT_EQ(Choice->Count(), 3);
  for (int K = 0; K < 3; ++K) {
    Choice->Items(K)->InitiateAction();
    EXPECT_EQ(Choice->Items(K)->GetChecked(), Choice->Items(K)->GetCaption() == OfInterest->GetUIDisplayName()) << K;
  }
  for (vcl::TAction* A : {Window->actRunThreadOnly, Window->actRunOtherThreads, Window->actStepInto, Window->actStepOver,
                          Window->actRunUntilReturn})
    EXPECT_TRUE(Enabled(A)) << A->GetName();
  EXPECT_FALSE(Enabled(Window->actPauseProcessThisThread));

  // Another thread of interest, chosen from the menu, becomes the current thread as well.
  rtl::IPtr<IOvThread> Main = P->GetMainThread();
  for (int K = 0; K < 3; ++K)
    if (Choice->Items(K)->GetCaption() == Main->GetUIDisplayName()) Choice->Items(K)->Click();
  EXPECT_TRUE(rtl::SameObject(P->GetThreadOfInterest().Get(), Main.Get()));
  EXPECT_TRUE(rtl::SameObject(P->GetCurrentThread().Get(), Main.Get()));

  Window->actRunOtherThreads->Execute();
  EXPECT_EQ(HP->GetProcessState(), THSAProcessState::psRunning);
  EXPECT_TRUE(Main->GetFrozen());
  const int32_t Line = Main->GetHSAThread()->GetCurrentLine();
  Wait(200);
  EXPECT_EQ(Main->GetHSAThread()->GetCurrentLine(), Line) << "frozen while the others run";
  HP->Pause();
  EXPECT_FALSE(Main->GetFrozen()) << "the pause restores the frozen set taken before";

  Window->actFeatureLevelCPU->Execute();
  EXPECT_EQ(DebuggerSettings()->GetFeatureLevel(), TOvDebuggerFeatureLevel::flCPUOnly);
  TDebuggerSettings Stored;
  Stored.LoadFromRegistry();
  EXPECT_EQ(Stored.GetFeatureLevel(), TOvDebuggerFeatureLevel::flCPUOnly);
  Window->actFeatureLevelParentMenu->Update();
  EXPECT_EQ(Window->actFeatureLevelParentMenu->GetCaption(), "Features: CPU Only");
}

// At a stop at a breakpoint, an exception or a fault every frame shows its call stack and the
// current thread's frame is highlighted; running again shows the charts.
TEST_F(ThreadListWindowTest, HaltedStatesShowTheCallStacksAndRunningShowsTheCharts) {
  Launch(R"(program Halts
routine Main /src/Main.pas loop
  10 wait
routine Work /src/Work.pas
  20
  21 raise
  22
  23 fault
  24
routine Loop /src/Work.pas loop
  30
thread - Main
thread Worker Work start 20
thread Looper Loop
)");
  for (THSAProcessState Expected : {THSAProcessState::psException, THSAProcessState::psFault}) {
    Wait(500);
    ASSERT_EQ(HP->GetProcessState(), Expected);
    Wait(0);  // the highlight follows the notification
    ASSERT_EQ(Window->FrameCount(), 3);
    rtl::IPtr<IOvThread> Worker = P->GetThreadByName("Worker");
    for (uint32_t Id : Window->SortedThreadsForUI()) {
      EXPECT_EQ(Window->FrameOf(Id)->GetVisibleTab(), TTabVisible::ttCallStack);
      EXPECT_EQ(Window->FrameOf(Id)->GetIsActiveThread(), Id == Worker->GetThreadID());
    }
    P->Run();
    for (uint32_t Id : Window->SortedThreadsForUI()) EXPECT_EQ(Window->FrameOf(Id)->GetVisibleTab(), TTabVisible::ttGraph);
  }
}

// The view items join View > Debug Windows once the IDE has loaded; a host menu without that item
// leaves them out and the windows work on.
TEST_F(ThreadListWindowTest, TheViewItemsJoinTheDebugWindowsMenuWhenThereIsOne) {
  Wait(200);  // the editor library tells of the loaded IDE
  vcl::TMenuItem* Debug = FindViewDebugMenuItem();
  ASSERT_NE(Debug, nullptr);
  EXPECT_EQ(Window->GetShowHideMenuItem()->GetParent(), Debug);
  EXPECT_EQ(Process->GetShowHideMenuItem()->GetParent(), Debug);
  EXPECT_GE(Window->GetShowHideMenuItem()->GetImageIndex(), 0);
  Window->GetShowHideMenuItem()->Click();
  EXPECT_TRUE(Window->GetVisible());
  // Shown, the window is themed by the IDE, and so is each of its frames.
  Launch(support::FramesProgram);
  Window->Hide();
  Window->Show();
  const std::vector<std::string>& Themed = Host->ThemedComponents();
  EXPECT_NE(std::find(Host->ThemedFormClasses().begin(), Host->ThemedFormClasses().end(), "TOrvaneThreadListForm"),
            Host->ThemedFormClasses().end());
  EXPECT_NE(std::find(Themed.begin(), Themed.end(), "OrvaneThreadListForm"), Themed.end());
  EXPECT_NE(std::find(Themed.begin(), Themed.end(), Window->FrameOf(P->GetMainThread()->GetThreadID())->GetName()), Themed.end());
  HP->Terminate();

  FreeDebuggerWindows();
  EXPECT_EQ(Debug->Find("Veloscope Threads"), nullptr) << "the item goes with its window";
  EXPECT_EQ(penmark::FindMainMenuItem("mnuOrvaneThreadMenu"), nullptr);
  Debug->Free();
  CreateDebuggerWindows();
  Window = ThreadListForm();
  Wait(200);
  EXPECT_EQ(Window->GetShowHideMenuItem()->GetParent(), nullptr);
  Launch(support::FramesProgram);
  EXPECT_EQ(Window->FrameCount(), 3);
}

// Both windows keep their place on the IDE desktop: made again (the next session), each comes back
// where it was left, shown.
TEST_F(ThreadListWindowTest, BothWindowsReopenWhereTheyWereLeft) {
  Window->ShowDockableForm();
  Window->SetBounds(40, 50, 600, 260);
  Process->ShowDockableForm();
  Process->SetBounds(700, 60, 400, 200);
  FreeDebuggerWindows();
  EXPECT_NE(hostapi::FindDesktopFormClass("TOrvaneThreadListForm"), nullptr);
  EXPECT_NE(hostapi::FindDesktopFormClass("TOrvaneProcessForm"), nullptr);
  CreateDebuggerWindows();
  Window = ThreadListForm();
  Process = ProcessForm();
  EXPECT_EQ(Window->GetBoundsRect(), (rtl::TRect{40, 50, 640, 310}));
  EXPECT_TRUE(Window->GetVisible());
  EXPECT_EQ(Process->GetBoundsRect(), (rtl::TRect{700, 60, 1100, 260}));
  EXPECT_TRUE(Process->GetVisible());
}
