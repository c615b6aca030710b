#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "Loomwatch/Source/OvCPUMeasure.h"
#include "Loomwatch/Source/OvProcess.h"
#include "Loomwatch/Source/OvProcessList.h"
#include "Loomwatch/Source/OvThread.h"
#include "host/Debugger.h"
#include "host/Host.h"
#include "rtl/Clock.h"
#include "rtl/Exceptions.h"
#include "rtl/Threads.h"
#include "vcl/Forms.h"
#include "tests/Loomwatch/Source/support/ListedProcess.h"
#include "tests/Loomwatch/Source/support/SimulatedSystem.h"
#include "win/Modules.h"

namespace {

using namespace loomwatch;

// Shares of the simulated system: 4 processors, so one processor fully busy is a quarter.
TEST(CPUMeasure, WorkersGiveSharesOfAllProcessorsForEachInterval) {
  rtl::TManualClockScope Clock(1000);
  win::SetActiveProcessorCountForTesting(4);
  const win::DWORD Process = win::CreateSimulatedProcess();
  const win::DWORD Busy = win::CreateSimulatedThread(Process), Idle = win::CreateSimulatedThread(Process);
  win::HANDLE BusyH = win::OpenThread(win::THREAD_QUERY_INFORMATION, 0, Busy);
  win::HANDLE IdleH = win::OpenThread(win::THREAD_QUERY_INFORMATION, 0, Idle);
  win::HANDLE ProcessH = win::OpenProcess(win::PROCESS_QUERY_INFORMATION, 0, Process);
  // The simulated system is shared by the whole program: let its idle time catch up with what other
  // tests charged without moving its clock (the first reading takes this clock up, the second counts).
  win::GetSystemTimes(nullptr, nullptr, nullptr);
  Clock.Advance(1000000);
  win::GetSystemTimes(nullptr, nullptr, nullptr);
  {
    TOvThreadCPUMeasureWorker BusyW(BusyH), IdleW(IdleH);
    TOvProcessCPUMeasureWorker ProcessW(ProcessH);
    EXPECT_TRUE(BusyW.GetInitialized());

    // 250 ms, the busy thread on one processor all the time (a fifth of it in the kernel).
    Clock.Advance(250);
    win::ChargeSimulatedThreadTimes(Busy, 500000, 2000000);
    const TProcessCPUMeasurement B = BusyW.MeasureNow();
    EXPECT_NEAR(B.FKernel + B.FUser, 0.25, 1e-6);
    EXPECT_NEAR(B.FKernel, 0.05, 1e-6);
    const TProcessCPUMeasurement I = IdleW.MeasureNow();
    EXPECT_EQ(I.FKernel + I.FUser, 0.0f);
    EXPECT_NEAR(ProcessW.MeasureNow().FUser, 0.2, 1e-6);

    // No time passed: no shares, and the next interval is measured from here.
    const TProcessCPUMeasurement None = BusyW.MeasureNow();
    EXPECT_EQ(None.FKernel + None.FUser, 0.0f);
    Clock.Advance(100);
    win::ChargeSimulatedThreadTimes(Busy, 0, 500000);  // half a processor
    EXPECT_NEAR(BusyW.MeasureNow().FUser, 0.125, 1e-6);
  }
  // A handle without query rights makes no worker.
  win::HANDLE NoQuery = win::OpenThread(win::THREAD_SUSPEND_RESUME, 0, Busy);
  EXPECT_THROW(TOvThreadCPUMeasureWorker{NoQuery}, rtl::EAssertionFailed);
  EXPECT_THROW(TOvThreadCPUMeasureWorker{nullptr}, rtl::EAssertionFailed);
  for (win::HANDLE H : {BusyH, IdleH, ProcessH, NoQuery}) win::CloseHandle(H);
  win::EndSimulatedProcess(Process);
  win::SetActiveProcessorCountForTesting(0);
}

// A real thread of this program that burns: its share is at most one processor's, and well above the
// measuring thread's own. (What it gets depends on the machine's load: only the comparison holds.)
TEST(CPUMeasure, WorkersMeasureRealThreads) {
  std::atomic<win::DWORD> BurnerId{0};
  std::atomic<bool> Stop{false};
  std::thread Burner([&] {
    BurnerId = static_cast<win::DWORD>(syscall(SYS_gettid));
    volatile uint64_t Sink = 0;
    while (!Stop) Sink = Sink + 1;
  });
  while (!BurnerId) std::this_thread::yield();
  win::HANDLE BurnH = win::OpenThread(win::THREAD_QUERY_INFORMATION, 0, BurnerId);
  win::HANDLE SelfH = win::OpenThread(win::THREAD_QUERY_INFORMATION, 0, static_cast<win::DWORD>(syscall(SYS_gettid)));
  ASSERT_TRUE(BurnH && SelfH);
  {
    TOvThreadCPUMeasureWorker BurnW(BurnH), SelfW(SelfH);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const TProcessCPUMeasurement B = BurnW.MeasureNow(), S = SelfW.MeasureNow();
    const double OneProcessor = 1.0 / static_cast<double>(sysconf(_SC_NPROCESSORS_ONLN));
    EXPECT_LT(B.FKernel + B.FUser, 1.25 * OneProcessor);
    EXPECT_LT(S.FKernel + S.FUser, (B.FKernel + B.FUser) / 4);
  }
  Stop = true;
  Burner.join();
  win::CloseHandle(BurnH);
  win::CloseHandle(SelfH);
}

}  // namespace

// --- the measurer ----------------------------------------------------------------------------------

namespace {

using hostapi::THSAProcessState;

// What a listener heard, on which thread.
class TCPUListener : public rtl::TInterfacedObject, public ICPUListener {
  OV_INTERFACES(rtl::TInterfacedObject, ICPUListener)
public:
  void NewMeasurementNotification(uintptr_t ItemHandle) override {
    OffMainThread |= !rtl::IsMainThread();
    ++Heard[ItemHandle];
    if (Raise) throw rtl::Exception("listener failed");
  }
  void MeasuringChanged(bool NewMeasuring) override { Measuring.push_back(NewMeasuring); }
  std::map<uintptr_t, int> Heard;
  std::vector<bool> Measuring;
  bool OffMainThread = false;
  bool Raise = false;
};

uintptr_t Key(win::HANDLE H) { return reinterpret_cast<uintptr_t>(H); }

uint64_t CountOf(TOvCPUMeasure* M, win::HANDLE H) {
  TProcessCPUMeasurementArray R;
  return M->GetMeasurements(Key(H), 0, R);
}

TProcessCPUMeasurement LastOf(TOvCPUMeasure* M, win::HANDLE H) {
  TProcessCPUMeasurementArray R;
  M->GetMeasurements(Key(H), 0, R);
  return R.empty() ? TProcessCPUMeasurement{-1, -1} : R.back();
}

// Serves the main-thread queue until Done or five seconds of real time have passed.
bool ServeUntil(const std::function<bool()>& Done) {
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!Done() && std::chrono::steady_clock::now() < Deadline) rtl::CheckSynchronize(20);
  return Done();
}

using support::TListedProcess;
using support::TListedThread;

// Makes P the current process and lets the measurer's timer attach to it (on the manual clock), with the
// sampling thread's passes stopped first, so that only the test's MeasureAll calls sample. An attach
// wakes the thread for a pass of its own: a measurer made while P is already current attaches before
// its interval can be set to 0, and on a slow machine that pass lands after the test has registered
// listeners or added threads.
void FollowWithPassesStopped(TOvCPUMeasure* M, TListedProcess* P, rtl::TManualClockScope& Clock) {
  M->SetIntervalMs(0);
  ProcessList()->SetCurrentProcess(P);
  Clock.Advance(100);
  vcl::Application->ProcessMessages();
}

// This program as a debugged process.
rtl::IPtr<TListedProcess> ThisProcess(int32_t Platform = 0) {
  return rtl::New<TListedProcess>(static_cast<win::DWORD>(getpid()), Platform);
}

// Threads of this program: one that burns a processor, one that sleeps; both until the end.
class TBurnerAndSleeper {
public:
  TBurnerAndSleeper() {
    FBurner = std::thread([this] {
      FBurnerId = static_cast<win::DWORD>(syscall(SYS_gettid));
      volatile uint64_t Sink = 0;
      while (!FStop) Sink = Sink + 1;
    });
    FSleeper = std::thread([this] {
      FSleeperId = static_cast<win::DWORD>(syscall(SYS_gettid));
      while (!FStop) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    while (!FBurnerId || !FSleeperId) std::this_thread::yield();
  }
  ~TBurnerAndSleeper() {
    FStop = true;
    FBurner.join();
    FSleeper.join();
  }
  win::DWORD BurnerId() const { return FBurnerId; }
  win::DWORD SleeperId() const { return FSleeperId; }

private:
  std::atomic<bool> FStop{false};
  std::atomic<win::DWORD> FBurnerId{0}, FSleeperId{0};
  std::thread FBurner, FSleeper;
};

class CPUMeasurerTest : public ::testing::Test {
protected:
  void SetUp() override {
    Host = &host::StartHost();
    CreateProcessList();
    ResetThreadColors();
    vcl::Application->ClearShownExceptions();
  }
  void TearDown() override {
    FreeCPUMeasure();
    FreeProcessList();
    vcl::Application->ClearShownExceptions();
    host::StopHost();
  }
  host::THost* Host = nullptr;
};

}  // namespace

// The simulated debuggee's threads burn their shares of one processor (of 4): the measurer follows the
// process from its launch to its end, through the timer's attach, a stop, a freeze and a thaw.
TEST_F(CPUMeasurerTest, SharesOfTheSimulatedDebuggeeFromLaunchToEnd) {
  rtl::TManualClockScope Clock(1000);
  support::StartSimulatedSystem(Clock);

  TOvCPUMeasure* M = CreateCPUMeasure();
  M->SetIntervalMs(0);  // the test makes the passes
  EXPECT_EQ(M->GetStatus(), TOvCPUMeasureStatus::csNoProcess);
  EXPECT_EQ(M->GetSampleRate(), 0u);
  auto All = rtl::New<TCPUListener>();
  M->RegisterListener(0, All.Get());

  host::THostProcess* HP = Host->GetDebugger()->Launch(
      host::TDebuggeeProgram::Parse("program Shares\nroutine Main.Run /src/Main.pas loop\n  10\n  11\n"
                                    "thread - Main.Run cpu 5\nthread Busy Main.Run cpu 40 10\n",
                                    "/src", "shares.prog"),
      rtl::New<host::THostProject>("/src/Shares.dproj", host::PascalPersonality).Get());
  rtl::IPtr<IOvProcess> P(ProcessList()->GetCurrentProcess());
  ASSERT_TRUE(P);
  EXPECT_EQ(M->GetStatus(), TOvCPUMeasureStatus::csNoHandle) << "followed, not attached before the timer";
  Clock.Advance(100);
  vcl::Application->ProcessMessages();
  ASSERT_EQ(M->GetStatus(), TOvCPUMeasureStatus::csOk);
  EXPECT_TRUE(M->GetMeasuring());
  rtl::IPtr<IOvThread> Main = P->GetMainThread(), Busy = P->GetThreadByName("Busy");
  auto PerThread = rtl::New<TCPUListener>();
  M->RegisterListener(Key(Busy->GetHandle()), PerThread.Get());

  // Each pass after 250 ms of running: the shares of that interval.
  auto Run = [&](uint64_t Ms) {
    Clock.Advance(Ms);
    vcl::Application->ProcessMessages();  // the debuggee runs that long
    M->MeasureAll();
    vcl::Application->ProcessMessages();  // the notifications
  };
  Run(0);  // from here on the readings and the debuggee's time agree
  Run(250);
  const TProcessCPUMeasurement B = LastOf(M, Busy->GetHandle()), Pr = LastOf(M, P->GetHandle());
  EXPECT_NEAR(B.FUser, 0.10, 1e-5);
  EXPECT_NEAR(B.FKernel, 0.025, 1e-5);
  EXPECT_NEAR(LastOf(M, Main->GetHandle()).FUser, 0.0125, 1e-5);
  EXPECT_NEAR(Pr.FUser + Pr.FKernel, 0.1375, 1e-5);
  EXPECT_EQ(All->Heard, (std::map<uintptr_t, int>{{0, 2}}));
  EXPECT_EQ(PerThread->Heard, (std::map<uintptr_t, int>{{Key(Busy->GetHandle()), 2}}));
  EXPECT_FALSE(All->OffMainThread);

  // Frozen through the model, the busy thread takes no samples; thawed, it goes on.
  Busy->SetFrozen(true);
  Run(250);
  Run(250);
  EXPECT_EQ(CountOf(M, Busy->GetHandle()), 2u);
  EXPECT_EQ(CountOf(M, Main->GetHandle()), 4u);
  EXPECT_NEAR(LastOf(M, P->GetHandle()).FUser, 0.0125, 1e-5) << "only the main thread ran";
  Busy->SetFrozen(false);
  Run(250);
  EXPECT_EQ(CountOf(M, Busy->GetHandle()), 3u);

  // Only running measures; the listeners hear each change on the main thread.
  HP->Pause();  // states 2 and 4 change nothing
  EXPECT_TRUE(All->Measuring.empty());
  EXPECT_TRUE(M->GetMeasuring());
  M->StateChanged(THSAProcessState::psStopped);
  EXPECT_FALSE(M->GetMeasuring());
  P->Run();
  EXPECT_TRUE(M->GetMeasuring());
  EXPECT_EQ(All->Measuring, (std::vector<bool>{false, true}));
  EXPECT_EQ(PerThread->Measuring, (std::vector<bool>{false, true}));

  // The end: the threads go, the state 6 detaches; the samples stay for the charts.
  const win::HANDLE ProcessH = P->GetHandle();
  const uint64_t ProcessCount = CountOf(M, ProcessH);
  HP->Terminate();
  EXPECT_EQ(M->GetStatus(), TOvCPUMeasureStatus::csNoProcess);
  EXPECT_FALSE(M->GetMeasuring());
  EXPECT_EQ(CountOf(M, ProcessH), ProcessCount);
  M->UnregisterListener(Key(Busy->GetHandle()), PerThread.Get());
  M->UnregisterListener(0, All.Get());
  win::SetActiveProcessorCountForTesting(0);
}

// A process on a platform the measurement does not support is followed but never attached.
TEST_F(CPUMeasurerTest, APlatformOtherThanZeroOrTwoIsNotMeasureable) {
  rtl::TManualClockScope Clock(1000);
  TOvCPUMeasure* M = CreateCPUMeasure();
  for (int32_t Platform : {0, 1, 2, 5}) {
    auto P = ThisProcess(Platform);
    FollowWithPassesStopped(M, P.Get(), Clock);
    const bool Supported = Platform == 0 || Platform == 2;
    EXPECT_EQ(M->GetStatus(), Supported ? TOvCPUMeasureStatus::csOk : TOvCPUMeasureStatus::csNotMeasureable) << Platform;
    const uint64_t Before = CountOf(M, P->GetHandle());  // the same process as before: one history
    M->MeasureAll();
    EXPECT_EQ(CountOf(M, P->GetHandle()), Before + (Supported ? 1u : 0u)) << Platform;
    ProcessList()->SetCurrentProcess(nullptr);
  }
}

// Real threads of this program through the measurer, which attaches at once to the current process and
// samples on its own thread: every interval, and at once when the interval is set.
TEST_F(CPUMeasurerTest, RealThreadsAreSampledOnTheMeasurersThread) {
  TBurnerAndSleeper Threads;
  auto P = ThisProcess();
  rtl::IPtr<IOvThread> Burner(rtl::New<TListedThread>(Threads.BurnerId()).Get());
  rtl::IPtr<IOvThread> Sleeper(rtl::New<TListedThread>(Threads.SleeperId()).Get());
  P->Threads = {Burner, Sleeper};
  ProcessList()->SetCurrentProcess(P.Get());
  auto All = rtl::New<TCPUListener>();

  TOvCPUMeasure* M = CreateCPUMeasure();
  ASSERT_EQ(M->GetStatus(), TOvCPUMeasureStatus::csOk);
  EXPECT_EQ(M->GetIntervalMs(), 250u);
  EXPECT_EQ(M->GetSampleRate(), 4u);
  M->RegisterListener(0, All.Get());
  ASSERT_TRUE(ServeUntil([&] { return All->Heard[0] >= 2; })) << "two passes of 250 ms";
  EXPECT_FALSE(All->OffMainThread);

  const TProcessCPUMeasurement B = LastOf(M, Burner->GetHandle()), S = LastOf(M, Sleeper->GetHandle());
  const TProcessCPUMeasurement Pr = LastOf(M, P->GetHandle());
  const double OneProcessor = 1.0 / static_cast<double>(sysconf(_SC_NPROCESSORS_ONLN));
  EXPECT_LT(B.FKernel + B.FUser, 1.25 * OneProcessor);
  EXPECT_LT(S.FKernel + S.FUser, (B.FKernel + B.FUser) / 4) << "the busy thread against the idle one, whatever the load";
  EXPECT_GT(Pr.FKernel + Pr.FUser, 0.5 * (B.FKernel + B.FUser)) << "the process holds the burner";

  // An interval of an hour: setting it wakes the thread for one pass now.
  M->SetIntervalMs(3600000);
  const int Before = All->Heard[0];
  EXPECT_TRUE(ServeUntil([&] { return All->Heard[0] > Before; }));
  M->UnregisterListener(0, All.Get());
  ProcessList()->SetCurrentProcess(nullptr);
}

namespace {

// Times that a test can change: a handle that reads another item (a later creation time) or that fails
// with an exception.
std::atomic<uint64_t> GCreationShift{0};
std::atomic<win::HANDLE> GRaiseFor{nullptr};

win::BOOL ScriptedThreadTimes(win::HANDLE H, win::FILETIME* C, win::FILETIME* E, win::FILETIME* K, win::FILETIME* U) {
  if (H == GRaiseFor.load()) throw rtl::Exception("times unavailable");
  const win::BOOL Ok = win::GetThreadTimes(H, C, E, K, U);
  *C = win::UInt64ToFileTime(win::FileTimeToUInt64(*C) + GCreationShift.load());
  return Ok;
}

class TScriptedWorker : public TOvCPUMeasureWorkerAbstract {
public:
  explicit TScriptedWorker(win::HANDLE H) : TOvCPUMeasureWorkerAbstract(H) { Initialize(); }

protected:
  TGetItemTimes GetItemTimesMethod() const override { return &ScriptedThreadTimes; }
  bool IsProcessWorker() const override { return false; }
};

class TScriptedMeasure : public TOvCPUMeasure {
protected:
  TWorker CreateWorker(win::HANDLE Handle, bool IsProcess) override {
    if (IsProcess) return TOvCPUMeasure::CreateWorker(Handle, IsProcess);
    return std::make_unique<TScriptedWorker>(Handle);
  }
};

}  // namespace

// Samples belong to the thread, not to the handle value; each keeps a bounded history, and so do the
// threads that have gone; a worker that raises is reported and dropped while the others go on.
TEST_F(CPUMeasurerTest, HistoriesFollowTheThreadAreBoundedAndSurviveAFailingWorker) {
  rtl::TManualClockScope Clock(1000);
  TBurnerAndSleeper Threads;
  auto P = ThisProcess();
  TScriptedMeasure* M = rtl::Create<TScriptedMeasure>();
  FollowWithPassesStopped(M, P.Get(), Clock);
  ASSERT_EQ(M->GetStatus(), TOvCPUMeasureStatus::csOk);
  rtl::IPtr<IOvThread> T(rtl::New<TListedThread>(Threads.SleeperId()).Get());
  const win::HANDLE H = T->GetHandle();
  M->ThreadCreated(T.Get());

  // The kept samples are the last ones; counts are of every sample taken.
  const uint64_t Passes = CPUMeasurementsKept + 10;
  for (uint64_t K = 0; K < Passes; ++K) M->MeasureAll();
  struct TCase {
    uint64_t LastCount;
    size_t Results;
  };
  for (const TCase& C : {TCase{0, CPUMeasurementsKept}, TCase{Passes - 5, 5}, TCase{Passes, 0}, TCase{Passes + 50, 0}}) {
    TProcessCPUMeasurementArray R(3);
    EXPECT_EQ(M->GetMeasurements(Key(H), C.LastCount, R), Passes) << C.LastCount;
    EXPECT_EQ(R.size(), C.Results) << C.LastCount;
  }

  // The thread ends; the same handle value then names another thread (a later creation), which starts
  // with no history.
  M->ThreadDestroyed(T.Get());
  EXPECT_EQ(CountOf(M, H), Passes) << "the ended thread's samples stay";
  GCreationShift = 1;
  M->ThreadCreated(T.Get());
  EXPECT_EQ(CountOf(M, H), 0u);
  M->MeasureAll();
  EXPECT_EQ(CountOf(M, H), 1u);

  // Histories of ended threads are kept for the last few only.
  std::vector<rtl::IPtr<IOvThread>> Ended;
  for (size_t K = 0; K < CPURetiredItemsKept + 2; ++K) {
    GCreationShift = 100 + K;
    Ended.emplace_back(rtl::New<TListedThread>(Threads.SleeperId()).Get());
    M->ThreadCreated(Ended.back().Get());
    M->MeasureAll();
    M->ThreadDestroyed(Ended.back().Get());
  }
  EXPECT_EQ(CountOf(M, Ended[0]->GetHandle()), 0u);
  EXPECT_EQ(CountOf(M, Ended[1]->GetHandle()), 0u);
  EXPECT_EQ(CountOf(M, Ended[2]->GetHandle()), 1u);
  EXPECT_EQ(CountOf(M, Ended.back()->GetHandle()), 1u);

  // A worker that raises: reported on the main thread, dropped; the process is sampled on.
  const uint64_t ProcessBefore = CountOf(M, P->GetHandle()), ThreadBefore = CountOf(M, H);
  GRaiseFor = H;
  M->MeasureAll();
  M->MeasureAll();
  GRaiseFor = nullptr;
  vcl::Application->ProcessMessages();
  EXPECT_EQ(vcl::Application->ShownExceptions(), std::vector<std::string>{"times unavailable"});
  EXPECT_EQ(CountOf(M, H), ThreadBefore);
  EXPECT_EQ(CountOf(M, P->GetHandle()), ProcessBefore + 2);
  GCreationShift = 0;
  M->Free();
  ProcessList()->SetCurrentProcess(nullptr);
}

// Listeners per handle and for all handles: one notification per registration and pass, exceptions
// swallowed, nothing after unregistering; registering nil or unregistering a stranger is refused.
TEST_F(CPUMeasurerTest, ListenersHearEachPassOncePerRegistration) {
  rtl::TManualClockScope Clock(1000);
  TBurnerAndSleeper Threads;
  auto P = ThisProcess();
  rtl::IPtr<IOvThread> T(rtl::New<TListedThread>(Threads.SleeperId()).Get());
  P->Threads = {T};
  TOvCPUMeasure* M = CreateCPUMeasure();
  FollowWithPassesStopped(M, P.Get(), Clock);
  ASSERT_EQ(M->GetStatus(), TOvCPUMeasureStatus::csOk);
  auto A = rtl::New<TCPUListener>(), B = rtl::New<TCPUListener>(), Twice = rtl::New<TCPUListener>(),
       Thrower = rtl::New<TCPUListener>(), Stranger = rtl::New<TCPUListener>();
  Thrower->Raise = true;
  const uintptr_t TH = Key(T->GetHandle());
  M->RegisterListener(0, A.Get());
  M->RegisterListener(0, B.Get());
  M->RegisterListener(TH, Twice.Get());
  M->RegisterListener(TH, Twice.Get());
  M->RegisterListener(TH, Thrower.Get());
  EXPECT_THROW(M->RegisterListener(0, nullptr), rtl::EAssertionFailed);
  EXPECT_THROW(M->UnregisterListener(0, Stranger.Get()), rtl::EAssertionFailed);
  EXPECT_THROW(M->UnregisterListener(12345, A.Get()), rtl::EAssertionFailed);

  M->MeasureAll();
  M->MeasureAll();
  EXPECT_NO_THROW(vcl::Application->ProcessMessages());
  EXPECT_EQ(A->Heard, (std::map<uintptr_t, int>{{0, 2}}));
  EXPECT_EQ(B->Heard, (std::map<uintptr_t, int>{{0, 2}}));
  EXPECT_EQ(Twice->Heard, (std::map<uintptr_t, int>{{TH, 4}}));
  EXPECT_EQ(Thrower->Heard, (std::map<uintptr_t, int>{{TH, 2}}));

  M->UnregisterListener(0, A.Get());
  M->UnregisterListener(TH, Twice.Get());
  M->MeasureAll();
  vcl::Application->ProcessMessages();
  EXPECT_EQ(A->Heard[0], 2);
  EXPECT_EQ(B->Heard[0], 3);
  EXPECT_EQ(Twice->Heard[TH], 5) << "registered twice, unregistered once";
  ProcessList()->SetCurrentProcess(nullptr);
}
