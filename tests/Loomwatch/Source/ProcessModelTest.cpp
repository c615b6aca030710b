#include <gtest/gtest.h>

#include "Loomwatch/Source/OvProcess.h"
#include "Loomwatch/Source/OvProcessList.h"
#include "Loomwatch/Source/OvThread.h"
#include "Loomwatch/Source/OvThreadDebugSettings.h"
#include "Shared/OvColorUtils.h"
#include "host/Debugger.h"
#include "host/Host.h"
#include "host/IDEForms.h"
#include "rtl/SysUtils.h"
#include "vcl/Forms.h"
#include "win/Registry.h"
#include "win/Threads.h"

namespace {

using namespace loomwatch;
using namespace hostapi;
using TLog = std::vector<std::string>;

// Main waits in a loop; Worker A and Worker B compute in loops of their own.
const char* const Program = R"(program Model
routine Main.Run /src/Main.pas
  10
  11 call Main.Wait
routine Main.Wait /src/Main.pas loop
  20
  21
routine Worker.Execute /src/Worker.pas loop
  30
  31 call Worker.Compute
  32
routine Worker.Compute /src/Worker.pas
  40
  41
thread - Main.Run cpu 5
thread "Worker A" Worker.Execute cpu 50
thread "Worker B" Worker.Execute start 20 cpu 25
)";

class TListener : public rtl::TInterfacedObject, public IProcessListener, public IProcessListListener {
  OV_INTERFACES(rtl::TInterfacedObject, IProcessListener, IProcessListListener)
public:
  explicit TListener(TLog* ALog) : Log(ALog) {}
  void StateChanged(THSAProcessState S) override { Log->push_back("state " + std::to_string(static_cast<int>(S))); }
  void ThreadCreated(IOvThread* T) override { Log->push_back("created " + T->GetUIDisplayName()); }
  void ThreadDestroyed(IOvThread* T) override { Log->push_back("destroyed " + T->GetName()); }
  void CurrentThreadChanged(IOvThread* T) override { Log->push_back("current " + (T ? T->GetName() : "nil")); }
  void CurrentProcessChanged(IOvProcess* P) override { Log->push_back(P ? "process" : "process nil"); }
  TLog* Log;
};

class ProcessModelTest : public ::testing::Test {
protected:
  void SetUp() override {
    Host = &host::StartHost();
    CreateProcessList();
    ResetThreadColors();  // the hue sequence is the plug-in's, shared by every test here
  }
  void TearDown() override {
    FreeProcessList();
    host::StopHost();
  }
  host::THostProcess* Launch(const char* Personality = host::PascalPersonality) {
    auto Project = rtl::New<host::THostProject>("/src/Model.dproj", Personality);
    return Host->GetDebugger()->Launch(host::TDebuggeeProgram::Parse(Program, "/src", "model.prog"), Project.Get());
  }
  IOvProcess* Current() { return ProcessList()->GetCurrentProcess(); }
  std::string Where(IOvThread* T) { return rtl::ExtractFileName(T->GetHSAThread()->GetCurrentFile()) + ":" + std::to_string(T->GetHSAThread()->GetCurrentLine()); }
  static int32_t Suspended(IOvThread* T) { return static_cast<int32_t>(win::GetSimulatedThreadSuspendCount(T->GetThreadID())); }

  host::THost* Host = nullptr;
  TLog Log;
};

TEST_F(ProcessModelTest, TheListFollowsProcessesTheirPersonalityAndTheCurrentOne) {
  auto L = rtl::New<TListener>(&Log);
  ProcessList()->AddListener(L.Get());
  EXPECT_THROW(ProcessList()->AddListener(L.Get()), rtl::EAssertionFailed);
  ASSERT_EQ(ProcessList()->GetNotifierIndex(), 0);

  host::THostProcess* First = Launch(host::CppPersonality);
  ASSERT_NE(Current(), nullptr);
  EXPECT_EQ(Current()->GetPersonality(), TPersonality::psCpp);
  EXPECT_EQ(Log, (TLog{"process"}));

  // A process whose launch was not announced gets no personality; a host process met twice is refused.
  auto Unannounced = rtl::New<host::THostProcess>(Host->GetDebugger(), host::TDebuggeeProgram::Parse(Program, "/src", "x"));
  ProcessList()->ProcessCreated(Unannounced.Get());
  EXPECT_EQ(ProcessList()->Find(Unannounced.Get())->GetPersonality(), TPersonality::psUnknown);
  try {
    ProcessList()->ProcessCreated(Unannounced.Get());
    ADD_FAILURE();
  } catch (const rtl::EAssertionFailed& E) {
    EXPECT_NE(std::string(E.what()).find("Process already exists"), std::string::npos);
  }
  EXPECT_EQ(ProcessList()->Processes().size(), 2u);

  // Destroying another process tells nothing; the current one tells nil; unknown host processes
  // cannot be current.
  Log.clear();
  ProcessList()->ProcessDestroyed(Unannounced.Get());
  EXPECT_TRUE(Log.empty());
  rtl::IPtr<IOvProcess> Kept(Current());
  First->Terminate();
  EXPECT_EQ(Log, (TLog{"process nil"}));
  EXPECT_EQ(Kept->GetHSAProcess(), nullptr);
  EXPECT_FALSE(Kept->CanSetCurrentThread());

  Launch();
  Log.clear();
  ProcessList()->SetCurrentProcess(ProcessList()->Find(Unannounced.Get()).Get());
  EXPECT_EQ(Current(), nullptr);
  EXPECT_EQ(Log, (TLog{"process nil"}));
  ProcessList()->RemoveListener(L.Get());
}

TEST_F(ProcessModelTest, ClearEndsEveryProcessAndNothingStaysRegisteredWithTheHost) {
  host::THostProcess* A = Launch();
  host::THostProcess* B = Launch();
  ASSERT_EQ(ProcessList()->Processes().size(), 2u);
  EXPECT_EQ(A->Notifiers().Count(), 1);
  const int32_t ThreadNotifiers = A->Threads(0)->Notifiers().Count();
  EXPECT_EQ(ThreadNotifiers, 1);

  // Every process goes, not every other one, and each leaves the host process it watched.
  ProcessList()->Clear();
  EXPECT_TRUE(ProcessList()->Processes().empty());
  EXPECT_EQ(Current(), nullptr);
  EXPECT_EQ(A->Notifiers().Count(), 0);
  EXPECT_EQ(B->Notifiers().Count(), 0);
  EXPECT_EQ(A->Threads(0)->Notifiers().Count(), 0);

  // The list leaves the debugger services when it goes, and so do the processes it still follows;
  // without the services it registers nothing.
  host::THostProcess* C = Launch();
  ASSERT_EQ(C->Notifiers().Count(), 1);
  FreeProcessList();
  EXPECT_EQ(Host->GetDebugger()->Notifiers().Count(), 0);
  EXPECT_EQ(C->Notifiers().Count(), 0);
  EXPECT_EQ(C->Threads(0)->Notifiers().Count(), 0);
  Host->RemoveService(IHSADebuggerServices::IID);
  CreateProcessList();
  EXPECT_EQ(ProcessList()->GetNotifierIndex(), -1);
}

TEST_F(ProcessModelTest, ThreadsAreLearntAndTheStopPicksTheThreadAtTheBreakpoint) {
  Host->GetDebugger()->AddBreakpoint("/src/Worker.pas", 41)->SetThreadCondition("Worker B");
  host::THostProcess* HP = Launch();
  rtl::IPtr<IOvProcess> P(Current());  // held: the list lets it go when the host process ends
  auto L = rtl::New<TListener>(&Log);
  P->AddListener(L.Get());
  EXPECT_THROW(P->AddListener(L.Get()), rtl::EAssertionFailed);
  ASSERT_EQ(P->GetThreads().size(), 2u);
  rtl::IPtr<IOvThread> Main = P->GetMainThread();
  EXPECT_EQ(Main->GetUIDisplayName(), "Main thread (" + std::to_string(Main->GetThreadID()) + ")");
  EXPECT_TRUE(Main->GetIsMainThread());
  EXPECT_EQ(P->GetCurrentThread(), nullptr) << "none while running";
  EXPECT_TRUE(rtl::SameObject(P->GetThreadByName(" worker a ").Get(), P->GetThreads()[1].Get()));
  EXPECT_NE(P->GetProcessIdOS(), 0u);
  EXPECT_EQ(P->ProcessAndThreadsInConsistentState(TExpectedState::esRunning), TStateCheckResult::scOk);

  Host->GetMainForm()->SetFocus();
  ASSERT_NE(vcl::Screen->GetActiveCustomForm(), Host->GetEditWindowForm());
  HP->Advance(1000);
  EXPECT_EQ(Log, (TLog{"created Worker B (" + std::to_string(P->GetThreads()[2]->GetThreadID()) + ")", "current Worker B", "state 3"}));
  EXPECT_EQ(vcl::Screen->GetActiveCustomForm(), Host->GetEditWindowForm()) << "the stop brings the code editor forward";
  rtl::IPtr<IOvThread> B = P->GetThreadByName("Worker B");
  EXPECT_TRUE(rtl::SameObject(P->GetCurrentThread().Get(), B.Get()));
  EXPECT_TRUE(rtl::SameObject(P->GetThreadOfInterest().Get(), B.Get()));
  EXPECT_TRUE(B->GetIsCurrentThread());
  EXPECT_FALSE(Main->GetIsCurrentThread());
  EXPECT_EQ(P->ProcessAndThreadsInConsistentState(TExpectedState::esPaused), TStateCheckResult::scOk);
  EXPECT_EQ(P->ProcessAndThreadsInConsistentState(TExpectedState::esRunning), TStateCheckResult::scInconsistent);

  // A step of the main thread ends elsewhere: the thread of interest (B) is made current again.
  P->SetCurrentThread(Main.Get());
  P->SetThreadOfInterest(B.Get());
  Log.clear();
  P->StepOver();
  HP->Advance(1000);
  EXPECT_EQ(Log, (TLog{"current nil", "state 1", "current ", "current Worker B", "state 3"}));

  // The end: each thread leaves (the current one making every listener hear nil), then the process.
  Log.clear();
  P->Terminate();
  EXPECT_EQ(Log, (TLog{"destroyed Worker B", "current nil", "current ", "destroyed Worker A", "destroyed ", "current nil",
                       "state 6"}));
  EXPECT_EQ(P->ProcessAndThreadsInConsistentState(TExpectedState::esPaused), TStateCheckResult::scError);
}

// A step that ends on a line with an enabled breakpoint makes the stepping thread the thread of
// interest, though the host stopped it as a step; without one, the earlier thread of interest is
// made current again.
TEST_F(ProcessModelTest, AStepEndingOnABreakpointLineMakesItsThreadTheThreadOfInterest) {
  host::THostDebugger* D = Host->GetDebugger();
  D->AddBreakpoint("/src/Worker.pas", 41)->SetThreadCondition("Worker B");
  host::THostProcess* HP = Launch();
  HP->Advance(1000);
  IOvProcess* P = Current();
  rtl::IPtr<IOvThread> Main = P->GetMainThread(), B = P->GetThreadByName("Worker B");
  ASSERT_TRUE(rtl::SameObject(P->GetThreadOfInterest().Get(), B.Get()));
  D->Breakpoints(0)->SetEnabled(false);

  // Main waits in lines 20 and 21; breakpoints there stop only Worker A, which never comes by.
  P->SetCurrentThread(Main.Get());
  P->SetThreadOfInterest(B.Get());
  P->StepOver();
  HP->Advance(1000);
  ASSERT_EQ(HP->GetProcessState(), THSAProcessState::psStopped);
  EXPECT_TRUE(rtl::SameObject(P->GetCurrentThread().Get(), B.Get())) << "no breakpoint where Main's step ended";

  D->AddBreakpoint("/src/Main.pas", 20)->SetThreadCondition("Worker A");
  D->AddBreakpoint("/src/Main.pas", 21)->SetThreadCondition("Worker A");
  P->SetCurrentThread(Main.Get());
  P->SetThreadOfInterest(B.Get());
  P->StepOver();
  HP->Advance(1000);
  ASSERT_EQ(HP->GetProcessState(), THSAProcessState::psStopped);
  EXPECT_NE(Main->GetHSAThread()->GetStateText(), "Breakpoint");
  EXPECT_TRUE(rtl::SameObject(P->GetCurrentThread().Get(), Main.Get()));
  EXPECT_TRUE(rtl::SameObject(P->GetThreadOfInterest().Get(), Main.Get()));
  // A disabled breakpoint does not count.
  for (int32_t K = 0; K < D->BreakpointCount(); ++K) D->Breakpoints(K)->SetEnabled(false);
  P->SetThreadOfInterest(B.Get());
  P->StepOver();
  HP->Advance(1000);
  EXPECT_TRUE(rtl::SameObject(P->GetCurrentThread().Get(), B.Get()));
}

TEST_F(ProcessModelTest, ASingleThreadStepKeepsTheOthersFrozenAndThePauseRestoresTheUsersFreezes) {
  Host->GetDebugger()->AddBreakpoint("/src/Worker.pas", 41)->SetThreadCondition("Worker B");
  host::THostProcess* HP = Launch();
  HP->Advance(1000);
  IOvProcess* P = Current();
  rtl::IPtr<IOvThread> Main = P->GetMainThread(), A = P->GetThreadByName("Worker A"), B = P->GetThreadByName("Worker B");
  Host->GetDebugger()->Breakpoints(0)->SetEnabled(false);

  // The user freezes Worker A; then "step over in Worker B only".
  A->SetFrozen(true);
  EXPECT_EQ(Suspended(A.Get()), 1);
  const std::string AWas = Where(A.Get()), MainWas = Where(Main.Get());
  P->SnapshotFrozenThreadsForNextPause();
  P->FreezeAllThreads(B.Get());
  P->StepOver();
  EXPECT_EQ(P->ProcessAndThreadsInConsistentState(TExpectedState::esRunning), TStateCheckResult::scOk);
  HP->Advance(1000);
  ASSERT_EQ(HP->GetProcessState(), THSAProcessState::psStopped);
  EXPECT_EQ(Where(B.Get()), "Worker.pas:32");  // out of Worker.Compute to the caller's next line
  EXPECT_EQ(Where(A.Get()), AWas) << "frozen by the user, held during the step";
  EXPECT_EQ(Where(Main.Get()), MainWas) << "frozen by the command, held during the step";
  // The pause restored the snapshot: the command's freeze is gone, the user's stays.
  EXPECT_FALSE(static_cast<TOvProcess*>(rtl::GetObjectOf(P))->HasFrozenThreadsSnapshot());
  EXPECT_TRUE(A->GetFrozen());
  EXPECT_EQ(Suspended(A.Get()), 1);
  EXPECT_FALSE(Main->GetFrozen());
  EXPECT_EQ(Suspended(Main.Get()), 0);
  P->SnapshotFrozenThreadsForNextPause();
  EXPECT_THROW(P->SnapshotFrozenThreadsForNextPause(), rtl::EAssertionFailed);  // one pending at most
  P->StateChanged();  // a pause restores it (nothing changed since)
  EXPECT_TRUE(A->GetFrozen());

  // Without a single-thread command pending, a run thaws every thread first.
  P->Run();
  EXPECT_FALSE(A->GetFrozen());
  EXPECT_EQ(Suspended(A.Get()), 0);
}

TEST_F(ProcessModelTest, FreezingACppProcessRecordsTheStateWithoutTheOperatingSystem) {
  host::THostProcess* HP = Launch(host::CppPersonality);
  HP->Pause();
  rtl::IPtr<IOvThread> A = Current()->GetThreadByName("Worker A");
  auto* T = static_cast<TOvThread*>(rtl::GetObjectOf(A.Get()));
  EXPECT_EQ(T->GetFrozenState(), TOvThread::TFrozenState::fsUnknown);
  A->SetFrozen(true);
  EXPECT_TRUE(A->GetFrozen());
  EXPECT_EQ(Suspended(A.Get()), 0);
  A->SetFrozen(false);
  EXPECT_FALSE(A->GetFrozen());
  EXPECT_EQ(T->GetFrozenState(), TOvThread::TFrozenState::fsThawed);
}

class TThreadListener : public rtl::TInterfacedObject, public IThreadListener {
  OV_INTERFACES(rtl::TInterfacedObject, IThreadListener)
public:
  explicit TThreadListener(TLog* ALog) : Log(ALog) {}
  void ThreadStateChanged(IOvThread* T, int32_t Reason) override { Log->push_back(T->GetName() + " state " + std::to_string(Reason)); }
  void ThreadUIDetailsChanged(IOvThread* T) override { Log->push_back(T->GetName() + " details"); }
  TLog* Log;
};

TEST_F(ProcessModelTest, ThreadColoursFollowTheHueSequenceAndStartAgainForTheNextProcess) {
  auto Hue = [](double H) { return penmark::HSPToColor(H, 1.0, 0.5); };
  host::THostProcess* HP = Launch();
  rtl::IPtr<IOvProcess> P(Current());
  HP->Advance(30);  // Worker B starts at 20 ms
  ASSERT_EQ(P->GetThreads().size(), 3u);
  // With the defaults 57 and 27: 0.57, 0.84, then 0.11 (wrapped once).
  EXPECT_EQ(P->GetThreads()[0]->GetUIColor(), Hue(0.57));
  EXPECT_EQ(P->GetThreads()[1]->GetUIColor(), Hue(0.84));
  EXPECT_EQ(P->GetThreads()[2]->GetUIColor(), Hue(0.57 + 0.27 * 2 - 1));

  // Recolouring starts again at the first colour and tells each thread's listeners.
  auto L = rtl::New<TThreadListener>(&Log);
  P->GetThreads()[2]->AddListener(L.Get());
  EXPECT_THROW(P->GetThreads()[2]->AddListener(L.Get()), rtl::EAssertionFailed);
  ProcessList()->RecolorThreads();
  EXPECT_EQ(P->GetThreads()[2]->GetUIColor(), Hue(0.57 + 0.27 * 2 - 1));
  EXPECT_EQ(P->GetThreads()[0]->GetUIColor(), Hue(0.57));
  EXPECT_EQ(Log, (TLog{"Worker B details"}));

  // New hues applied as the options page does: the change recolours every thread.
  win::UseMemoryRegistry();
  InitializeOvThreadDebugSettings();
  TDebuggerSettings New;
  New.SetThreadColorFirst(10);
  New.SetThreadColorIncrement(50);
  const TSettingsChanges Changes = DebuggerSettings()->GetChanges(New);
  DebuggerSettings()->Assign(New);
  DebuggerSettings()->SaveToRegistry();
  TDebuggerSettings::EnactChanges(Changes);
  EXPECT_EQ(P->GetThreads()[0]->GetUIColor(), Hue(0.10));
  EXPECT_EQ(P->GetThreads()[2]->GetUIColor(), Hue(0.10));  // 0.10, 0.60, 1.10 - 1

  // A process that ends hands the first colour to the next one.
  HP->Terminate();
  rtl::IPtr<IOvProcess> Next(ProcessList()->Find(Launch()));
  EXPECT_EQ(Next->GetThreads()[0]->GetUIColor(), Hue(0.10));
  EXPECT_EQ(Next->GetThreads()[1]->GetUIColor(), Hue(0.60));
  FinalizeOvThreadDebugSettings();
  win::ResetRegistryForTesting();
}

}  // namespace
