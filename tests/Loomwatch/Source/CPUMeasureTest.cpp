#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Loomwatch/Source/OvCPUMeasure.h"
#include "rtl/Clock.h"
#include "rtl/Exceptions.h"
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

// A real thread of this program that burns: its share is at most one processor's, and more than the
// measuring thread's own.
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
    EXPECT_GT(B.FKernel + B.FUser, 0.1 * OneProcessor);
    EXPECT_LT(B.FKernel + B.FUser, 1.25 * OneProcessor);
    EXPECT_LT(S.FKernel + S.FUser, (B.FKernel + B.FUser) / 4);
  }
  Stop = true;
  Burner.join();
  win::CloseHandle(BurnH);
  win::CloseHandle(SelfH);
}

}  // namespace
