// Processor times of real threads of this test program, read from /proc, and the parsing of the
// /proc texts they come from.
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ProcTimes.h"
#include "rtl/Clock.h"
#include "win/Modules.h"
#include "win/Threads.h"

namespace {

using namespace win;

uint64_t Ticks(const FILETIME& T) { return FileTimeToUInt64(T); }
DWORD OwnThreadId() { return static_cast<DWORD>(syscall(SYS_gettid)); }

TEST(RealThreadTimes, ProcStatLinesAreReadPastAnyCommandName) {
  // utime 13th and stime 14th number after the name, starttime the 22nd field of the line.
  const std::string Tail = " R 1 2 3 4 5 6 7 8 9 10 250 75 -1 -2 20 0 3 0 98765 1000 1";
  struct TCase {
    std::string Text;
    bool Ok;
  } Cases[] = {
      {"42 (burner)" + Tail, true},
      {"42 (a (b) ) c)" + Tail, true},  // blanks and parentheses inside the name
      {"42 (x)\n" + Tail, false},       // fields must follow on the line
      {"42 (burner) R 1 2 3", false},   // cut short
      {"42 burner" + Tail, false},      // no name
      {"42 (burner) R 1 2 3 4 5 6 7 8 9 10 x 75 -1 -2 20 0 3 0 98765", false},
  };
  for (const TCase& C : Cases) {
    detail::TProcStatFields F;
    ASSERT_EQ(detail::ParseProcStat(C.Text, F), C.Ok) << C.Text;
    if (!C.Ok) continue;
    EXPECT_EQ(F.UTime, 250u);
    EXPECT_EQ(F.STime, 75u);
    EXPECT_EQ(F.StartTime, 98765u);
  }

  detail::TSystemStatFields S;
  ASSERT_TRUE(detail::ParseSystemStat("cpu  10 2 30 400 5 6 7 8 0 0\ncpu0 1 1 1 1 1 1 1\nbtime 1700000000\n", S));
  EXPECT_EQ(S.User + S.Nice, 12u);
  EXPECT_EQ(S.System + S.Irq + S.SoftIrq, 43u);
  EXPECT_EQ(S.Idle + S.IOWait, 405u);
  EXPECT_EQ(S.BootTime, 1700000000u);
  EXPECT_FALSE(detail::ParseSystemStat("cpu0 1 1 1 1 1 1 1\n", S));  // no aggregate line
  EXPECT_FALSE(detail::ParseSystemStat("cpu  1 2 3\n", S));           // cut short
}

// A thread that burns processor time next to one that sleeps, measured through the Windows calls as
// the CPU measurer does: shares of the whole system between two readings.
TEST(RealThreadTimes, ABurningThreadOutweighsASleepingOne) {
  std::mutex Lock;
  std::condition_variable Cv;
  DWORD BurnerId = 0, SleeperId = 0;
  std::atomic<bool> Go{false}, Stop{false};
  std::thread Burner([&] {
    {
      std::lock_guard G(Lock);
      BurnerId = OwnThreadId();
    }
    Cv.notify_all();
    volatile uint64_t Sink = 0;
    while (!Go) std::this_thread::yield();
    while (!Stop) Sink = Sink + 1;
  });
  std::thread Sleeper([&] {
    {
      std::lock_guard G(Lock);
      SleeperId = OwnThreadId();
    }
    Cv.notify_all();
    while (!Stop) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  });
  {
    std::unique_lock G(Lock);
    Cv.wait(G, [&] { return BurnerId && SleeperId; });
  }

  HANDLE Burn = OpenThread(THREAD_QUERY_INFORMATION, 0, BurnerId);
  HANDLE Sleep = OpenThread(THREAD_QUERY_INFORMATION, 0, SleeperId);
  HANDLE Self = OpenProcess(PROCESS_QUERY_INFORMATION, 0, static_cast<DWORD>(getpid()));
  ASSERT_TRUE(Burn && Sleep && Self);
  EXPECT_EQ(GetThreadId(Burn), BurnerId);
  EXPECT_EQ(GetProcessId(Self), static_cast<DWORD>(getpid()));

  FILETIME Idle0, SysK0, SysU0, C, E, BurnK0, BurnU0, SleepK0, SleepU0;
  ASSERT_TRUE(GetSystemTimes(&Idle0, &SysK0, &SysU0));
  ASSERT_TRUE(GetThreadTimes(Burn, &C, &E, &BurnK0, &BurnU0));
  ASSERT_TRUE(GetThreadTimes(Sleep, &C, &E, &SleepK0, &SleepU0));
  Go = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  FILETIME Idle1, SysK1, SysU1, BurnK1, BurnU1, SleepK1, SleepU1, ProcK, ProcU;
  ASSERT_TRUE(GetThreadTimes(Burn, &C, &E, &BurnK1, &BurnU1));
  ASSERT_TRUE(GetThreadTimes(Sleep, &C, &E, &SleepK1, &SleepU1));
  ASSERT_TRUE(GetSystemTimes(&Idle1, &SysK1, &SysU1));
  ASSERT_TRUE(GetProcessTimes(Self, &C, &E, &ProcK, &ProcU));
  EXPECT_EQ(Ticks(E), 0u);  // running

  const double Total = static_cast<double>((Ticks(SysK1) - Ticks(SysK0)) + (Ticks(SysU1) - Ticks(SysU0)));
  ASSERT_GT(Total, 0.0);
  const double BurnShare =
      static_cast<double>((Ticks(BurnK1) - Ticks(BurnK0)) + (Ticks(BurnU1) - Ticks(BurnU0))) / Total;
  const double SleepShare =
      static_cast<double>((Ticks(SleepK1) - Ticks(SleepK0)) + (Ticks(SleepU1) - Ticks(SleepU0))) / Total;
  const double OneProcessor = 1.0 / static_cast<double>(sysconf(_SC_NPROCESSORS_ONLN));
  // On a busy machine the burner may get less than a whole processor, but it gets much more than the
  // sleeper, and never more than one processor (clock-tick rounding aside).
  EXPECT_GT(BurnShare, 0.1 * OneProcessor);
  EXPECT_LT(BurnShare, 1.25 * OneProcessor);
  EXPECT_LT(SleepShare, BurnShare / 4);
  // The process's times hold its threads'.
  EXPECT_GE(Ticks(ProcK) + Ticks(ProcU), Ticks(BurnK1) + Ticks(BurnU1));
  // A real thread is never suspended, whatever the handle's rights.
  HANDLE Suspendable = OpenThread(THREAD_SUSPEND_RESUME | THREAD_QUERY_INFORMATION, 0, BurnerId);
  EXPECT_EQ(SuspendThread(Suspendable), SUSPEND_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  CloseHandle(Suspendable);

  Stop = true;
  Burner.join();
  Sleeper.join();
  // After its end the handle keeps the last times and gets an exit time.
  FILETIME K2, U2;
  ASSERT_TRUE(GetThreadTimes(Burn, &C, &E, &K2, &U2));
  EXPECT_NE(Ticks(E), 0u);
  EXPECT_GE(Ticks(K2) + Ticks(U2), Ticks(BurnK1) + Ticks(BurnU1));
  EXPECT_TRUE(CloseHandle(Burn));
  EXPECT_TRUE(CloseHandle(Sleep));
  EXPECT_TRUE(CloseHandle(Self));
}

TEST(RealThreadTimes, UnknownIdsAndTheSystemThatIsMeasured) {
  EXPECT_EQ(OpenThread(THREAD_QUERY_INFORMATION, 0, 0), nullptr);
  // A thread id of this program that is not the main thread's is no process id.
  DWORD Other = 0;
  std::thread([&] { Other = OwnThreadId(); }).join();
  EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, 0, Other), nullptr);

  // The real system's totals grow with wall time over all processors; while a simulated process
  // lives, the simulated system's are answered instead (its clock has not moved: nothing grows). The
  // simulated system follows the rtl clock, so it is held still for that part.
  FILETIME I0, K0, U0, I1, K1, U1;
  {
    rtl::TManualClockScope Clock(1000);
    const DWORD Process = CreateSimulatedProcess();
    ASSERT_TRUE(GetSystemTimes(&I0, &K0, &U0));
    ASSERT_TRUE(GetSystemTimes(&I1, &K1, &U1));
    EXPECT_EQ(Ticks(K1) + Ticks(U1), Ticks(K0) + Ticks(U0));
    EndSimulatedProcess(Process);
  }
  ASSERT_TRUE(GetSystemTimes(&I0, &K0, &U0));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(GetSystemTimes(&I1, &K1, &U1));
  EXPECT_GT(Ticks(K1) + Ticks(U1), Ticks(K0) + Ticks(U0));
  EXPECT_GE(Ticks(K1), Ticks(I1));  // kernel time holds the idle time
}

}  // namespace
