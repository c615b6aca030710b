#include <gtest/gtest.h>

#include "CallStackGrants.h"

#include <set>

#include "Loomwatch/Source/OvCallStackGuard.h"
#include "Loomwatch/Source/OvCallStackIDE.h"
#include "Loomwatch/Source/OvProcessList.h"
#include "Loomwatch/Source/OvThreadDebugSettings.h"
#include "host/Debugger.h"
#include "host/Host.h"
#include "vcl/Dialogs.h"
#include "vcl/Forms.h"
#include "win/Registry.h"

namespace {

using namespace loomwatch;
using namespace hostapi;
using CS = THSACallStackState;

TEST(CallStack, DebuggableSourceByPlatformAndPersonality) {
  constexpr auto Pas = TPersonality::psOstrel, Cpp = TPersonality::psCpp, None = TPersonality::psUnknown;
  struct TCase {
    const char* Text;
    TPersonality Personality;
    int32_t Platform;
    bool Debuggable;
  } Cases[] = {
      {"A.B.Proc(5)", Pas, 0, true},
      {":0040A0B1 kernel32.BaseThreadInitThunk + $12", Pas, 0, false},
      {"A.B.Proc(5)", Pas, 2, true},
      {":0040A0B1 ntdll", Pas, 2, false},
      {"Main(argc=1)", Cpp, 0, true},
      {"+Main", Cpp, 0, true},               // the first "+" is the first character
      {"Main + $12", Cpp, 0, false},         // an offset: no source
      {"Main;stdcall", Cpp, 0, false},
      {"Worker::Run)()", Cpp, 2, true},
      {")()Worker", Cpp, 2, false},          // ")()" at the start
      {"Worker::Run", Cpp, 2, false},        // no ")()" at all
      {"A.B.Proc", None, 0, false},          // other personalities never
      {"A.B.Proc", None, 2, false},
      {"Unit.Proc", None, 4, true},
      {"main(argc)", Cpp, 7, true},
      {".Proc", Pas, 5, false},              // the "." must follow the first character
      {":00401000 Unit.Proc", Pas, 6, false},
      {"Unit.Proc", Pas, 8, true},
      {"Unit.Proc", Pas, 1, false},          // platforms 1, 3 and beyond 8: never
      {"Unit.Proc", Pas, 3, false},
      {"Unit.Proc", Pas, 9, false},
  };
  for (const TCase& C : Cases)
    EXPECT_EQ(IsDebuggableSourceLine(C.Text, C.Personality, C.Platform), C.Debuggable)
        << C.Text << " personality " << static_cast<int>(C.Personality) << " platform " << C.Platform;
}

// The main thread calls through two library routines without source into Worker.Step, which stops
// at its breakpoint; the other thread loops in its own routine.
const char* const Program = R"(program Stacks
routine Main.Run /src/Main.pas
  10 call Lib.Enter
  11
  12
routine Lib.Enter
  - call Lib.Dispatch
routine Lib.Dispatch
  - call Worker.Step
routine Worker.Step /src/Worker.pas
  20
  21
thread - Main.Run
thread Other Other.Loop
routine Other.Loop /src/Other.pas loop
  30
)";

using loomwatchtest::TGrants;

class CallStackTest : public ::testing::Test {
protected:
  void SetUp() override {
    win::UseMemoryRegistry();
    InitializeOvThreadDebugSettings();
    Host = &host::StartHost();
    CreateProcessList();
    Host->GetDebugger()->AddBreakpoint("/src/Worker.pas", 21);
    auto Project = rtl::New<host::THostProject>("/src/Stacks.dproj", host::PascalPersonality);
    HP = Host->GetDebugger()->Launch(host::TDebuggeeProgram::Parse(Program, "/src", "stacks.prog"), Project.Get());
    HP->Advance(1000);
    ASSERT_EQ(HP->GetProcessState(), THSAProcessState::psStopped);
    Main = ProcessList()->GetCurrentProcess()->GetMainThread();
  }
  void TearDown() override {
    SetCallStackAccessHolder(nullptr);
    Main.Reset();
    FreeProcessList();
    host::StopHost();
    FinalizeOvThreadDebugSettings();
  }
  static std::vector<std::string> Descriptions(ICallStack* S) {
    std::vector<std::string> R;
    for (int32_t K = 0; K < S->GetCount(); ++K) R.push_back(S->GetItem(K)->GetDescription());
    return R;
  }

  host::THost* Host = nullptr;
  host::THostProcess* HP = nullptr;
  rtl::IPtr<IOvThread> Main;
};

TEST_F(CallStackTest, EntriesComeFromTheHostWithTheirSourceFlagsAndLocations) {
  rtl::IPtr<ICallStack> S = CreateCallStackIDE(Main.Get());
  EXPECT_THROW(S->GetItem(0), rtl::EAssertionFailed) << "not loaded yet";
  ASSERT_EQ(S->StartAccess(), CS::csAccessible);
  ASSERT_EQ(S->GetCount(), 4);
  const std::vector<bool> Debuggable{true, false, false, true};
  std::vector<std::string> Files;
  std::vector<int32_t> Lines;
  int32_t K = 0;
  for (auto E = S->GetEnumerator(); E->MoveNext(); ++K) {
    rtl::IPtr<ICallStackEntry> Entry = E->GetCurrent();
    EXPECT_EQ(Entry->GetIndex(), K);
    EXPECT_EQ(Entry->GetOriginalHSAIndex(), K);
    EXPECT_EQ(Entry->IsDebuggableSource(), Debuggable[K]) << Entry->GetDescription();
    Files.push_back(Entry->GetFilename());
    Lines.push_back(Entry->GetLine());
  }
  EXPECT_EQ(K, 4);
  EXPECT_EQ(S->GetItem(0)->GetDescription(), "Worker.Step()");
  EXPECT_EQ(S->GetItem(1)->GetDescription().substr(0, 1), ":");
  EXPECT_EQ(Files, (std::vector<std::string>{"/src/Worker.pas", "", "", "/src/Main.pas"}));
  EXPECT_EQ(Lines, (std::vector<int32_t>{21, 0, 0, 10}));
  EXPECT_EQ(S->TopSourceDebuggableEntry()->GetDescription(), "Worker.Step()");
  S->EndAccess();
  EXPECT_THROW(S->GetEnumerator(), rtl::EAssertionFailed) << "only while accessing";

  // An entry without source is shown in the host's call-stack view, by its host number.
  S->GetItem(2)->GoToLocation();
  ASSERT_EQ(Host->GetDebugger()->ShownCallStackEntries().size(), 1u);
  EXPECT_EQ(Host->GetDebugger()->ShownCallStackEntries()[0], std::make_pair(Main->GetThreadID(), 3));

  // Once the process runs the stack stays loaded until reset; then it cannot be read until the next stop.
  HP->Run(THSARunMode::rmRun);
  EXPECT_EQ(S->StartAccess(), CS::csAccessible);
  S->EndAccess();
  S->Reset();
  EXPECT_EQ(S->GetCount(), 0);
  EXPECT_EQ(S->StartAccess(), CS::csWait);
  HP->Terminate();
  EXPECT_EQ(S->StartAccess(), CS::csFailed);
}

TEST_F(CallStackTest, RunsWithoutSourceMergeIntoOneEntryWithChildren) {
  DebuggerSettings()->SetCallStackMergeEntriesWithoutSource(true);
  rtl::IPtr<ICallStack> S = CreateCallStackIDE(Main.Get());
  ASSERT_EQ(S->StartAccess(), CS::csAccessible);
  EXPECT_EQ(Descriptions(S.Get()), (std::vector<std::string>{"Worker.Step()", "(2 entries without source omitted)", "Main.Run()"}));
  rtl::IPtr<ICallStackEntry> Run = S->GetItem(1), Last = S->GetItem(2);
  EXPECT_EQ(Run->GetIndex(), 1);
  EXPECT_EQ(Run->GetOriginalHSAIndex(), 1);
  EXPECT_FALSE(Run->IsDebuggableSource());
  EXPECT_EQ(Run->GetFilename(), "");
  EXPECT_EQ(Run->GetLine(), -1);
  EXPECT_EQ(Last->GetIndex(), 2);
  EXPECT_EQ(Last->GetOriginalHSAIndex(), 3);
  EXPECT_EQ(Last->GetLine(), 10) << "the host is asked for its own entry, not the merged position";

  rtl::IPtr<ICallStack> Children = Run->GetChildCallStack();
  ASSERT_TRUE(Children);
  EXPECT_EQ(Children->StartAccess(), CS::csAccessible);
  ASSERT_EQ(Children->GetCount(), 2);
  EXPECT_EQ(Children->GetItem(0)->GetIndex(), 0);
  EXPECT_EQ(Children->GetItem(1)->GetIndex(), 1);
  EXPECT_EQ(Children->GetItem(1)->GetOriginalHSAIndex(), 2);
  Children->EndAccess();
  S->EndAccess();

  // The merged entry goes to its first child's place in the host's view.
  Run->GoToLocation();
  EXPECT_EQ(Host->GetDebugger()->ShownCallStackEntries().back(), std::make_pair(Main->GetThreadID(), 2));
}

TEST_F(CallStackTest, TheMovedExecutionPointReplacesTheTopSourceEntry) {
  rtl::IPtr<ICallStack> S = CreateCallStackIDE(Main.Get());
  EXPECT_THROW(S->ReplaceTopItem("/src/Worker.pas", 20), rtl::EAssertionFailed) << "nothing loaded";
  ASSERT_EQ(S->StartAccess(), CS::csAccessible);
  rtl::IPtr<ICallStackEntry> Loaded = S->GetItem(0);
  S->ReplaceTopItem("/src/Worker.pas", 20);
  rtl::IPtr<ICallStackEntry> Top = S->GetItem(0);
  EXPECT_FALSE(rtl::SameObject(Top.Get(), Loaded.Get()));
  EXPECT_EQ(Top->GetDescription(), "(unknown)");
  EXPECT_EQ(Top->GetLine(), 20);
  EXPECT_TRUE(Top->IsDebuggableSource());
  EXPECT_TRUE(rtl::SameObject(S->TopSourceDebuggableEntry().Get(), Loaded.Get()));
  S->EndAccess();
  S->Reset();
  ASSERT_EQ(S->StartAccess(), CS::csAccessible);
  EXPECT_TRUE(rtl::SameObject(S->GetItem(0).Get(), S->TopSourceDebuggableEntry().Get())) << "a reset drops the override";
  S->EndAccess();
}

TEST_F(CallStackTest, TheFeatureLevelDecidesWhichThreadsAreRead) {
  rtl::IPtr<IOvThread> Other = ProcessList()->GetCurrentProcess()->GetThreadByName("Other");
  DebuggerSettings()->SetFeatureLevel(TOvDebuggerFeatureLevel::flCPUOnly);
  rtl::IPtr<ICallStack> S = CreateCallStackIDE(Other.Get());
  EXPECT_EQ(S->StartAccess(), CS::csWait);
  EXPECT_EQ(S->StartAccess(), CS::csWait) << "never accessible";

  // Selected call stacks: only threads granted access; a grant made later loads on the next access.
  DebuggerSettings()->SetFeatureLevel(TOvDebuggerFeatureLevel::flSelectedCallStacks);
  TGrants Grants;
  SetCallStackAccessHolder(&Grants);
  EXPECT_EQ(S->StartAccess(), CS::csWait);
  SetCallStackAccessAllowed(Other.Get(), false);
  EXPECT_TRUE(CallStackAccessAllowed(Other.Get()));
  ASSERT_EQ(S->StartAccess(), CS::csAccessible);
  EXPECT_EQ(Descriptions(S.Get()), (std::vector<std::string>{"Other.Loop()"}));
  S->EndAccess();
  // The thread of interest is granted access for good.
  ProcessList()->GetCurrentProcess()->SetThreadOfInterest(Main.Get());
  EXPECT_TRUE(CallStackAccessAllowed(Main.Get()));

  // A level naming no level is a fault, then reads like all call stacks.
  DebuggerSettings()->SetFeatureLevel(static_cast<TOvDebuggerFeatureLevel>(7));
  rtl::IPtr<ICallStack> Any = CreateCallStackIDE(Other.Get());
  EXPECT_EQ(Any->StartAccess(), CS::csFailed) << "the assertion inside loading fails the access";
}

TEST_F(CallStackTest, NothingIsReadWhileAModalFormIsUp) {
  rtl::IPtr<ICallStack> S = CreateCallStackIDE(Main.Get());
  CS During = CS::csAccessible;
  vcl::TScriptedResponder Responder;
  Responder.ExpectForm("", [&](vcl::TCustomForm*) {
    During = S->StartAccess();
    return vcl::mrOk;
  });
  vcl::TDialogResponderScope Scope(&Responder);
  auto* Dialog = new vcl::TForm(nullptr);
  Dialog->ShowModal();
  delete Dialog;
  EXPECT_EQ(During, CS::csWait);
  EXPECT_EQ(S->StartAccess(), CS::csAccessible);
  S->EndAccess();
}

// A thread's stack as a host might give it: empty at first (the host has not unwound it yet).
class TScriptedStack : public TCallStackForThread {
public:
  using TCallStackForThread::TCallStackForThread;
  THSACallStackState LoadItems() override {
    FItems = std::make_unique<TItems>();
    for (const std::string& Text : Next)
      FItems->push_back(rtl::New<TCallStackIDEEntry>(this, static_cast<int32_t>(FItems->size()), Text, true));
    ++Loads;
    return THSACallStackState::csAccessible;
  }
  std::vector<std::string> Next;
  int Loads = 0;
};

TEST_F(CallStackTest, AnEmptyStackStaysNotAvailableUntilTheHostGivesEntries) {
  auto S = rtl::New<TScriptedStack>(Main.Get());
  EXPECT_EQ(S->StartAccess(), CS::csWait);
  EXPECT_EQ(S->StartAccess(), CS::csWait) << "the empty list is not kept as the thread's stack";
  EXPECT_FALSE(S->GetAccessing());
  EXPECT_EQ(S->Loads, 2);
  S->Next = {"Worker.Step()"};
  EXPECT_EQ(S->StartAccess(), CS::csAccessible);
  EXPECT_EQ(S->GetCount(), 1);
  S->EndAccess();
}

// An entry tells the place the host gave when its stack was read, also once that stack has gone
// (it is not looked up again against whatever the thread shows later).
TEST_F(CallStackTest, AnEntryKeptAfterItsStackHasGoneStillTellsItsPlace) {
  rtl::IPtr<ICallStackEntry> Kept;
  {
    rtl::IPtr<ICallStack> S = CreateCallStackIDE(Main.Get());
    ASSERT_EQ(S->StartAccess(), CS::csAccessible);
    Kept = S->GetItem(3);
    S->EndAccess();
  }
  EXPECT_EQ(Kept->GetDescription(), "Main.Run()");
  EXPECT_EQ(Kept->GetFilename(), "/src/Main.pas");
  EXPECT_EQ(Kept->GetLine(), 10);
}

}  // namespace

namespace {

TEST_F(CallStackTest, AStopOnALineWithABreakpointMakesItsThreadTheThreadOfInterest) {
  // Main steps out to Main.pas:11, where a breakpoint stands that only Other stops at: the host
  // reports a finished step, but the thread stands on an enabled breakpoint.
  Host->GetDebugger()->AddBreakpoint("/src/Main.pas", 11)->SetThreadCondition("Other");
  DebuggerSettings()->SetFeatureLevel(TOvDebuggerFeatureLevel::flSelectedCallStacks);
  TGrants Grants;
  SetCallStackAccessHolder(&Grants);
  IOvProcess* P = ProcessList()->GetCurrentProcess();
  rtl::IPtr<IOvThread> Other = P->GetThreadByName("Other");
  P->SetThreadOfInterest(Other.Get());
  Grants.Ids.clear();
  P->StepOver();
  HP->Advance(1000);
  ASSERT_EQ(HP->GetProcessState(), THSAProcessState::psStopped);
  EXPECT_EQ(Main->GetHSAThread()->GetStateText(), "Stopped");
  EXPECT_EQ(Main->GetHSAThread()->GetCurrentLine(), 11);
  EXPECT_TRUE(rtl::SameObject(P->GetThreadOfInterest().Get(), Main.Get()));
  EXPECT_TRUE(rtl::SameObject(P->GetCurrentThread().Get(), Main.Get()));
  // Granted for good as the thread of interest; the check's own grant is gone with it otherwise.
  EXPECT_EQ(Grants.Ids, (std::set<uint32_t>{Main->GetThreadID()}));

  // A stop elsewhere brings the thread of interest back as the current thread.
  P->SetThreadOfInterest(Other.Get());
  Grants.Ids.clear();
  P->StepOver();
  HP->Advance(1000);
  ASSERT_EQ(HP->GetProcessState(), THSAProcessState::psStopped);
  EXPECT_TRUE(rtl::SameObject(P->GetCurrentThread().Get(), Other.Get()));
  EXPECT_EQ(Grants.Ids, (std::set<uint32_t>{Other->GetThreadID()})) << "the check's grant for Main was withdrawn";
}

}  // namespace
