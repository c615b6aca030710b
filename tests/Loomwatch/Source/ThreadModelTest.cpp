#include <gtest/gtest.h>

#include "CallStackGrants.h"

#include "Loomwatch/Source/OvBreakpoint.h"
#include "Loomwatch/Source/OvCPUMeasure.h"
#include "Loomwatch/Source/OvCallStackGuard.h"
#include "Loomwatch/Source/OvProcessList.h"
#include "Loomwatch/Source/OvThread.h"
#include "Loomwatch/Source/OvThreadDebugSettings.h"
#include "Shared/OvColorUtils.h"
#include <set>
#include "host/Debugger.h"
#include "host/Host.h"
#include "rtl/SysUtils.h"
#include "vcl/Forms.h"
#include "win/Registry.h"
#include "win/Threads.h"

namespace {

using namespace loomwatch;
using namespace hostapi;
using TLog = std::vector<std::string>;

// Every statement takes one quantum (10 ms), so an advance of 10 ms moves each running thread on by
// one line. Short starts in the quantum that ends at 30 ms and ends in the next.
const char* const Program = R"(program Threads
platform %d
routine Main.Run /src/Main.pas loop
  10
  11
  12
routine Worker.Execute /src/Worker.pas loop
  30
  31
  32
routine Short.Run /src/Worker.pas
  50
  51
thread - Main.Run
thread "  Worker A  " Worker.Execute
thread - Worker.Execute
thread Short Short.Run start 30
)";

class TThreadLog : public rtl::TInterfacedObject, public IThreadListener {
  OV_INTERFACES(rtl::TInterfacedObject, IThreadListener)
public:
  explicit TThreadLog(TLog* ALog) : Log(ALog) {}
  void ThreadStateChanged(IOvThread* T, int32_t Reason) override { Log->push_back(T->GetName() + " state " + std::to_string(Reason)); }
  void ThreadUIDetailsChanged(IOvThread* T) override { Log->push_back(T->GetName() + " details"); }
  TLog* Log;
};

class ThreadModelTest : public ::testing::Test {
protected:
  void SetUp() override {
    Host = &host::StartHost();
    CreateProcessList();
    ResetThreadColors();
  }
  void TearDown() override {
    FreeProcessList();
    host::StopHost();
  }
  host::THostProcess* Launch(int Platform = 0, const char* Personality = host::PascalPersonality) {
    auto Project = rtl::New<host::THostProject>("/src/Threads.dproj", Personality);
    const std::string Text = rtl::Format(Program, Platform);
    host::THostProcess* HP = Host->GetDebugger()->Launch(host::TDebuggeeProgram::Parse(Text, "/src", "threads.prog"), Project.Get());
    Process = ProcessList()->Find(HP);
    return HP;
  }
  rtl::IPtr<IOvThread> Thread(int Index) { return Process->GetThreads().at(static_cast<size_t>(Index)); }
  static int32_t Line(IOvThread* T) { return T->GetHSAThread()->GetCurrentLine(); }
  static int32_t Suspended(IOvThread* T) { return static_cast<int32_t>(win::GetSimulatedThreadSuspendCount(T->GetThreadID())); }
  static TOvThread::TFrozenState FrozenState(IOvThread* T) { return static_cast<TOvThread*>(rtl::GetObjectOf(T))->GetFrozenState(); }

  host::THost* Host = nullptr;
  rtl::IPtr<IOvProcess> Process;
  TLog Log;
};

TEST_F(ThreadModelTest, DisplayNamesAreTrimmedAndNameTheMainAndUnnamedThreads) {
  host::THostProcess* HP = Launch();
  ASSERT_EQ(Process->GetThreads().size(), 3u);
  auto Id = [&](int K) { return std::to_string(Thread(K)->GetThreadID()); };
  EXPECT_EQ(Thread(0)->GetUIDisplayName(), "Main thread (" + Id(0) + ")");
  EXPECT_EQ(Thread(1)->GetName(), "Worker A");
  EXPECT_EQ(Thread(1)->GetUIDisplayName(), "Worker A (" + Id(1) + ")");
  EXPECT_EQ(Thread(2)->GetUIDisplayName(), "Unnamed thread (" + Id(2) + ")");
  EXPECT_FALSE(Thread(2)->GetIsMainThread());
  EXPECT_TRUE(rtl::SameObject(Thread(1)->GetProcess().Get(), Process.Get()));
  HP->Advance(30);
  EXPECT_EQ(Thread(3)->GetUIDisplayName(), "Short (" + Id(3) + ")");
}

// Freezing goes through the operating system only for a Pascal process on platform 0 or 2; elsewhere
// the plug-in records the state and the thread keeps running.
TEST_F(ThreadModelTest, FreezingAndThawingGoThroughTheSuspendCountWhereThePlatformAllowsIt) {
  struct TCase {
    int Platform;
    const char* Personality;
    bool ThroughOS;
  } Cases[] = {{0, host::PascalPersonality, true},
               {2, host::PascalPersonality, true},
               {1, host::PascalPersonality, false},
               {0, host::CppPersonality, false}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE("platform " + std::to_string(C.Platform) + " " + C.Personality);
    host::THostProcess* HP = Launch(C.Platform, C.Personality);
    rtl::IPtr<IOvThread> A = Thread(1), B = Thread(2);
    Log.clear();
    auto L = rtl::New<TThreadLog>(&Log);
    A->AddListener(L.Get());
    EXPECT_FALSE(A->GetFrozen());
    EXPECT_EQ(FrozenState(A.Get()), TOvThread::TFrozenState::fsUnknown);

    A->SetFrozen(true);
    A->SetFrozen(true);  // frozen already: no second count, nobody told
    EXPECT_TRUE(A->GetFrozen());
    EXPECT_EQ(FrozenState(A.Get()), TOvThread::TFrozenState::fsFrozen);
    EXPECT_EQ(Suspended(A.Get()), C.ThroughOS ? 1 : 0);
    const int32_t AWas = Line(A.Get()), BWas = Line(B.Get());
    HP->Advance(10);
    EXPECT_NE(Line(B.Get()), BWas);
    EXPECT_EQ(Line(A.Get()) == AWas, C.ThroughOS) << "a thread suspended through the system stands still";

    A->SetFrozen(false);
    EXPECT_FALSE(A->GetFrozen());
    EXPECT_EQ(FrozenState(A.Get()), TOvThread::TFrozenState::fsThawed);
    EXPECT_EQ(Suspended(A.Get()), 0);
    const int32_t AThawed = Line(A.Get());
    HP->Advance(10);
    EXPECT_NE(Line(A.Get()), AThawed);
    EXPECT_EQ(Log, (TLog{"Worker A details", "Worker A details"}));
    A->RemoveListener(L.Get());
    HP->Terminate();
  }
}

// The host's thread view (or any other tool) may hold a thread itself. That suspend count is not the
// plug-in's: thawing, running and stepping leave it, and the thread stays where it is.
TEST_F(ThreadModelTest, AThreadTheHostHoldsIsNeverResumedByThePlugin) {
  host::THostProcess* HP = Launch();
  rtl::IPtr<IOvThread> A = Thread(1), B = Thread(2);
  const win::HANDLE HostB = win::OpenThread(win::THREAD_SUSPEND_RESUME, 0, B->GetThreadID());
  ASSERT_EQ(win::SuspendThread(HostB), 0u);
  EXPECT_TRUE(B->GetFrozen()) << "the host's flag, while the plug-in has not touched the thread";

  auto L = rtl::New<TThreadLog>(&Log);
  B->AddListener(L.Get());
  B->SetFrozen(false);
  EXPECT_EQ(Suspended(B.Get()), 1);
  EXPECT_TRUE(B->GetFrozen());
  EXPECT_EQ(FrozenState(B.Get()), TOvThread::TFrozenState::fsUnknown);
  EXPECT_EQ(Log, (TLog{" details"}));  // told, as after a resume that failed

  // Freezing every thread takes counts only where the plug-in freezes; thawing gives back only those.
  Process->FreezeAllThreads(nullptr);
  EXPECT_EQ(Suspended(A.Get()), 1);
  EXPECT_EQ(Suspended(B.Get()), 1);
  Process->UnFreezeAllThreads(nullptr);
  EXPECT_EQ(Suspended(A.Get()), 0);
  EXPECT_EQ(Suspended(B.Get()), 1);

  // A run thaws every thread first; the held one stays put.
  HP->Pause();
  Process->Run();
  ASSERT_EQ(HP->GetProcessState(), THSAProcessState::psRunning);
  const int32_t BWas = Line(B.Get()), AWas = Line(A.Get());
  HP->Advance(10);
  EXPECT_EQ(Line(B.Get()), BWas);
  EXPECT_NE(Line(A.Get()), AWas);
  EXPECT_EQ(Suspended(B.Get()), 1);

  // The plug-in freezes A, the host holds it as well: the plug-in's thaw leaves the host's count.
  A->SetFrozen(true);
  const win::HANDLE HostA = win::OpenThread(win::THREAD_SUSPEND_RESUME, 0, A->GetThreadID());
  win::SuspendThread(HostA);
  EXPECT_EQ(Suspended(A.Get()), 2);
  A->SetFrozen(false);
  EXPECT_EQ(Suspended(A.Get()), 1);
  EXPECT_TRUE(A->GetFrozen()) << "thawed by the plug-in, still held by the host";
  A->SetFrozen(false);
  EXPECT_EQ(Suspended(A.Get()), 1) << "nothing of the plug-in's left to give back";

  // Once the host lets B go, the plug-in freezes and thaws it as any other.
  win::ResumeThread(HostB);
  EXPECT_FALSE(B->GetFrozen());
  B->SetFrozen(true);
  EXPECT_EQ(Suspended(B.Get()), 1);
  B->SetFrozen(false);
  EXPECT_EQ(Suspended(B.Get()), 0);
  win::ResumeThread(HostA);
  win::CloseHandle(HostA);
  win::CloseHandle(HostB);
  B->RemoveListener(L.Get());
}

// Counts the plug-in took go back when its model goes while the program is debugged (the wizard
// released, the plug-in unloaded); a hold of the host stays.
TEST_F(ThreadModelTest, SuspendCountsOfThePluginAreGivenBackWhenItsModelGoes) {
  host::THostProcess* HP = Launch();
  rtl::IPtr<IOvThread> A = Thread(1), B = Thread(2);
  const win::DWORD AId = A->GetThreadID(), BId = B->GetThreadID();
  const win::HANDLE HostB = win::OpenThread(win::THREAD_SUSPEND_RESUME, 0, BId);
  win::SuspendThread(HostB);
  A->SetFrozen(true);
  B->SetFrozen(true);  // held already: the plug-in takes no count
  ASSERT_EQ(win::GetSimulatedThreadSuspendCount(AId), 1u);
  A.Reset();
  B.Reset();
  Process.Reset();
  FreeProcessList();
  EXPECT_EQ(win::GetSimulatedThreadSuspendCount(AId), 0u);
  EXPECT_EQ(win::GetSimulatedThreadSuspendCount(BId), 1u);
  win::ResumeThread(HostB);
  win::CloseHandle(HostB);
  HP->Terminate();
  CreateProcessList();
}

class TEndWatcher : public rtl::TInterfacedObject, public IProcessListener {
  OV_INTERFACES(rtl::TInterfacedObject, IProcessListener)
public:
  explicit TEndWatcher(TLog* ALog) : Log(ALog) {}
  void StateChanged(THSAProcessState) override {}
  void ThreadCreated(IOvThread*) override {}
  // The thread's OS thread has ended; the plug-in's thread still has its host thread.
  void ThreadDestroyed(IOvThread* T) override {
    Log->push_back("destroyed " + T->GetName() + (T->GetHandle() ? " with a handle" : " without a handle"));
    T->SetFrozen(true);
    Log->push_back(T->GetFrozen() ? "frozen" : "not frozen");
  }
  void CurrentThreadChanged(IOvThread*) override {}
  TLog* Log;
};

TEST_F(ThreadModelTest, AThreadThatEndsLeavesItsHostThreadAndAnswersNothing) {
  host::THostProcess* HP = Launch();
  HP->Advance(30);
  ASSERT_EQ(Process->GetThreads().size(), 4u);
  rtl::IPtr<IOvThread> Short = Thread(3);
  rtl::IPtr<IHSAThread> HostShort = Short->GetHSAThread();
  host::THostThread* HostThread = HP->Threads(3);
  EXPECT_EQ(HostThread->Notifiers().Count(), 1);
  auto L = rtl::New<TThreadLog>(&Log);
  Short->AddListener(L.Get());
  auto W = rtl::New<TEndWatcher>(&Log);
  Process->AddListener(W.Get());

  // Its OS thread is gone before anybody opened it: no handle, so no suspend; the state stays.
  HP->Advance(10);
  EXPECT_EQ(Process->GetThreads().size(), 3u);
  EXPECT_EQ(Log, (TLog{"destroyed Short without a handle", "Short details", "not frozen"}));
  EXPECT_EQ(FrozenState(Short.Get()), TOvThread::TFrozenState::fsUnknown);

  // The host's notifier list let go of the thread before the host destroyed it.
  EXPECT_EQ(HostThread->Notifiers().Count(), 0);
  EXPECT_EQ(Short->GetHSAThread(), nullptr);
  EXPECT_EQ(Short->State(), THSAThreadState::tsNone);
  EXPECT_EQ(Short->GetName(), "");
  EXPECT_EQ(Short->GetUIDisplayName(), "");
  EXPECT_EQ(Short->GetThreadID(), 0u);
  EXPECT_EQ(Short->GetHandle(), nullptr);
  EXPECT_FALSE(Short->GetFrozen());
  Log.clear();
  Short->SetFrozen(true);
  EXPECT_TRUE(Log.empty());
  Process->RemoveListener(W.Get());
}

// A listener ahead of the CPU measurer that lets each new thread's OS thread end at once, as a thread
// may end before anybody opened it.
class TEndAtOnce : public rtl::TInterfacedObject, public IProcessListener {
  OV_INTERFACES(rtl::TInterfacedObject, IProcessListener)
public:
  void StateChanged(THSAProcessState) override {}
  void ThreadCreated(IOvThread* T) override { win::EndSimulatedThread(T->GetThreadID()); }
  void ThreadDestroyed(IOvThread*) override {}
  void CurrentThreadChanged(IOvThread*) override {}
};

// Such a thread has no handle; the measurer leaves it out instead of failing inside the host's
// notification.
TEST_F(ThreadModelTest, TheCPUMeasurerSkipsAThreadThatEndedBeforeItWasOpened) {
  host::THostProcess* HP = Launch();
  Process->AddListener(rtl::New<TEndAtOnce>().Get());
  CreateCPUMeasure();
  ASSERT_EQ(CPUMeasure()->GetStatus(), TOvCPUMeasureStatus::csOk);
  vcl::Application->ClearShownExceptions();
  HP->Advance(30);
  EXPECT_TRUE(vcl::Application->ShownExceptions().empty()) << "the host reports what a notifier raised";
  ASSERT_EQ(Process->GetThreads().size(), 4u);
  EXPECT_EQ(Thread(3)->GetHandle(), nullptr);
  FreeCPUMeasure();
  HP->Terminate();
}

// Hues read from the registry are clamped to 0 .. 100 when the settings load, so that no colour of a
// thread made inside a host notification can break the hue check.
TEST_F(ThreadModelTest, ThreadColoursStayOnTheHueCircleWhateverTheRegistryHolds) {
  auto Hue = [](double H) { return penmark::HSPToColor(H, 1.0, 0.5); };
  struct TCase {
    win::DWORD First, Increment;
    double Hues[3];
  } Cases[] = {{57, 150, {0.57, 0.57, 0.57}},
               {0xFFFFFFEC, 27, {0, 0.27, 0.54}},
               {130, 0xFFFFFFFB, {1, 1, 1}},
               {100, 100, {1, 1, 1}}};
  win::UseMemoryRegistry();
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::to_string(C.First) + " " + std::to_string(C.Increment));
    {
      win::TRegistry Reg;
      Reg.SetRootKey(win::HKEY_CURRENT_USER);
      ASSERT_TRUE(Reg.OpenKey(SettingsKey, true));
      Reg.WriteInteger("ThreadColorFirst", static_cast<int32_t>(C.First));
      Reg.WriteInteger("ThreadColorIncrement", static_cast<int32_t>(C.Increment));
    }
    InitializeOvThreadDebugSettings();
    ResetThreadColors();
    host::THostProcess* HP = Launch();
    for (int K = 0; K < 3; ++K) EXPECT_EQ(Thread(K)->GetUIColor(), Hue(C.Hues[K])) << K;
    HP->Terminate();
    FinalizeOvThreadDebugSettings();
  }
  win::ResetRegistryForTesting();
}

// The stop logic asks whether the current thread's top entry stands on a breakpoint.
TEST_F(ThreadModelTest, ASourceBreakpointExistsOnlyWhereAnEnabledOneStands) {
  Host->GetDebugger()->AddBreakpoint("/src/Worker.pas", 31);
  Host->GetDebugger()->AddBreakpoint("/src/Worker.pas", 32)->SetEnabled(false);
  struct TCase {
    const char* File;
    int32_t Line;
    bool Exists;
  } Cases[] = {{"/src/Worker.pas", 31, true}, {"/SRC/worker.PAS", 31, true}, {"/src/Worker.pas", 32, false},
               {"/src/Worker.pas", 30, false}, {"/src/Main.pas", 31, false}};
  for (const TCase& C : Cases) EXPECT_EQ(SourceBreakpointExistsAt(C.File, C.Line), C.Exists) << C.File << ":" << C.Line;
  Host->RemoveService(IHSADebuggerServices::IID);
  EXPECT_FALSE(SourceBreakpointExistsAt("/src/Worker.pas", 31));
}

// A thread's call stack is read once per stop and kept while the thread stands still: a thread that
// runs (or is reset by its process) reads its stack anew, one that stayed frozen keeps it.
TEST_F(ThreadModelTest, CallStacksAreKeptOnlyWhileTheirThreadStandsStill) {
  Host->GetDebugger()->AddBreakpoint("/src/Worker.pas", 31);  // Worker A arrives first
  host::THostProcess* HP = Launch();
  HP->Advance(1000);
  ASSERT_EQ(HP->GetProcessState(), THSAProcessState::psStopped);
  rtl::IPtr<IOvThread> A = Thread(1), B = Thread(2);
  auto Read = [](IOvThread* T) {
    rtl::IPtr<ICallStack> S = T->CallStack();
    const bool Ok = S->StartAccess() == THSACallStackState::csAccessible;
    S->EndAccess();
    return Ok ? S->GetCount() : -1;
  };
  auto Held = [](IOvThread* T) { return T->CallStack()->GetCount() > 0; };  // read and not reset since
  EXPECT_TRUE(Held(A.Get())) << "the stop read the current thread's stack";
  EXPECT_FALSE(Held(B.Get()));
  EXPECT_EQ(Read(A.Get()), 1);
  EXPECT_EQ(Read(B.Get()), 1);
  EXPECT_EQ(A->CallStack().Get(), A->CallStack().Get()) << "one call stack per thread";
  EXPECT_EQ(A->CallStack()->GetItem(0)->GetLine(), 31);

  // Another pause: the frozen thread keeps its stack, the others read theirs anew.
  A->SetFrozen(true);
  Process->StateChanged();
  EXPECT_TRUE(Held(A.Get()));
  EXPECT_FALSE(Held(B.Get()));
  Process->InvalidateCallStacks();
  EXPECT_FALSE(Held(A.Get()));

  // Running drops what was read; a stop keeps what the thread reads then. A thread the host holds
  // stands still through the run, and keeps its stack.
  A->SetFrozen(false);
  Read(A.Get());
  const rtl::IPtr<ICallStackEntry> EntryOfFirstStop = A->CallStack()->GetItem(0);  // its place not asked yet
  const int32_t LineOfFirstStop = Line(A.Get());
  const win::HANDLE HostB = win::OpenThread(win::THREAD_SUSPEND_RESUME, 0, B->GetThreadID());
  win::SuspendThread(HostB);
  EXPECT_EQ(Read(B.Get()), 1);
  Host->GetDebugger()->Breakpoints(0)->SetEnabled(false);
  Process->Run();
  EXPECT_FALSE(Held(A.Get()));
  EXPECT_EQ(Read(A.Get()), -1) << "not while running";
  EXPECT_TRUE(Held(B.Get())) << "the run notification leaves a frozen thread's stack";
  HP->Advance(10);
  HP->Pause();
  ASSERT_NE(Line(A.Get()), LineOfFirstStop);
  EXPECT_EQ(Read(A.Get()), 1);
  EXPECT_TRUE(Held(A.Get()));
  EXPECT_EQ(EntryOfFirstStop->GetLine(), LineOfFirstStop) << "a kept entry tells where its stack was read";
  win::ResumeThread(HostB);
  win::CloseHandle(HostB);

  // A thread that has gone keeps its call stack object, empty.
  rtl::IPtr<ICallStack> Kept = A->CallStack();
  HP->Terminate();
  EXPECT_EQ(A->CallStack().Get(), Kept.Get());
  EXPECT_FALSE(Held(A.Get()));
}

using loomwatchtest::TGrants;

// At an ordinary stop the current thread is the thread of interest when its top entry stands on an
// enabled breakpoint (whatever stopped it) or the host says it stopped at one; otherwise the earlier
// thread of interest is made current again.
TEST_F(ThreadModelTest, TheStopPicksTheCurrentThreadWhenItsTopEntryStandsOnABreakpoint) {
  win::UseMemoryRegistry();
  InitializeOvThreadDebugSettings();
  Host->GetDebugger()->AddBreakpoint("/src/Worker.pas", 31);  // Worker A arrives first
  host::THostProcess* HP = Launch();
  HP->Advance(1000);
  rtl::IPtr<IOvThread> Main = Thread(0), A = Thread(1);
  ASSERT_TRUE(rtl::SameObject(Process->GetCurrentThread().Get(), A.Get()));
  auto Current = [&] { return Process->GetCurrentThread()->GetUIDisplayName(); };

  // A step ends on a line with a breakpoint that stops no thread: the host says "Stopped", the stack
  // says breakpoint.
  Host->GetDebugger()->Breakpoints(0)->SetEnabled(false);
  Host->GetDebugger()->AddBreakpoint("/src/Worker.pas", 32)->SetThreadCondition("nobody");
  Process->SetThreadOfInterest(Main.Get());
  Process->StepOver();
  HP->Advance(1000);
  ASSERT_EQ(A->GetHSAThread()->GetCurrentLine(), 32);
  ASSERT_EQ(A->GetHSAThread()->GetStateText(), "Stopped");
  EXPECT_EQ(Current(), A->GetUIDisplayName());
  EXPECT_TRUE(rtl::SameObject(Process->GetThreadOfInterest().Get(), A.Get()));

  // Without call stacks only the host's word counts.
  TDebuggerSettings* Settings = DebuggerSettings();
  Settings->SetFeatureLevel(TOvDebuggerFeatureLevel::flCPUOnly);
  Process->SetThreadOfInterest(Main.Get());
  Process->StateChanged();
  EXPECT_EQ(Current(), Main->GetUIDisplayName());

  // With selected call stacks the check may read a thread the user has not granted, for the check
  // only.
  Settings->SetFeatureLevel(TOvDebuggerFeatureLevel::flSelectedCallStacks);
  TGrants Grants;
  SetCallStackAccessHolder(&Grants);
  Process->SetCurrentThread(A.Get());
  Grants.Ids.clear();
  Process->SetThreadOfInterest(Main.Get());
  Process->StateChanged();
  EXPECT_EQ(Current(), A->GetUIDisplayName());
  EXPECT_EQ(Grants.Ids.count(A->GetThreadID()), 1u) << "the thread of interest keeps its grant";

  Host->GetDebugger()->Breakpoints(1)->SetEnabled(false);
  Grants.Ids.clear();
  Process->SetThreadOfInterest(Main.Get());
  Process->StateChanged();
  EXPECT_EQ(Current(), Main->GetUIDisplayName());
  EXPECT_EQ(Grants.Ids, (std::set<uint32_t>{Main->GetThreadID()})) << "the check's grant is withdrawn";
  SetCallStackAccessHolder(nullptr);
  HP->Terminate();
  FinalizeOvThreadDebugSettings();
  win::ResetRegistryForTesting();
}

}  // namespace
