#include "win/Threads.h"

#include <gtest/gtest.h>

#include "rtl/Clock.h"

namespace {

using namespace win;

// A process with one thread, ended (and its handles closed) at the end of the test.
struct TSimulated {
  DWORD Process = CreateSimulatedProcess();
  DWORD Thread = CreateSimulatedThread(Process);
  ~TSimulated() { EndSimulatedProcess(Process); }
};

uint64_t Ticks(const FILETIME& T) { return FileTimeToUInt64(T); }

TEST(Threads, SuspendCountsNestAndNeedTheRightAndALiveThread) {
  TSimulated S;
  const int Handles = OpenKernelHandleCountForTesting();
  HANDLE H = OpenThread(THREAD_SUSPEND_RESUME | THREAD_QUERY_INFORMATION, 0, S.Thread);
  ASSERT_NE(H, nullptr);
  EXPECT_EQ(GetThreadId(H), S.Thread);

  // Each call answers the count before it; resuming a running thread changes nothing.
  EXPECT_EQ(ResumeThread(H), 0u);
  EXPECT_EQ(SuspendThread(H), 0u);
  EXPECT_EQ(SuspendThread(H), 1u);
  EXPECT_EQ(GetSimulatedThreadSuspendCount(S.Thread), 2u);
  EXPECT_EQ(ResumeThread(H), 2u);
  EXPECT_EQ(ResumeThread(H), 1u);
  EXPECT_EQ(GetSimulatedThreadSuspendCount(S.Thread), 0u);

  // A handle opened for queries only may not suspend; a process handle is no thread handle.
  HANDLE QueryOnly = OpenThread(THREAD_QUERY_INFORMATION, 0, S.Thread);
  EXPECT_EQ(SuspendThread(QueryOnly), SUSPEND_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  HANDLE Process = OpenProcess(PROCESS_QUERY_INFORMATION, 0, S.Process);
  EXPECT_EQ(SuspendThread(Process), SUSPEND_FAILED);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GetProcessId(Process), S.Process);

  // Unknown ids open nothing; an ended thread cannot be suspended, nor opened again, but its handle
  // still answers its times, now with an exit time.
  EXPECT_EQ(OpenThread(THREAD_SUSPEND_RESUME, 0, 0x3FFFFFFF), nullptr);  // neither simulated nor real
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EndSimulatedThread(S.Thread);
  EXPECT_EQ(SuspendThread(H), SUSPEND_FAILED);
  EXPECT_EQ(OpenThread(THREAD_QUERY_INFORMATION, 0, S.Thread), nullptr);
  FILETIME Creation, Exit, Kernel, User;
  ASSERT_TRUE(GetThreadTimes(H, &Creation, &Exit, &Kernel, &User));
  EXPECT_GE(Ticks(Exit), Ticks(Creation));
  EXPECT_NE(Ticks(Exit), 0u);

  EXPECT_TRUE(CloseHandle(H));
  EXPECT_FALSE(CloseHandle(H));
  EXPECT_TRUE(CloseHandle(QueryOnly));
  EXPECT_TRUE(CloseHandle(Process));
  EXPECT_EQ(OpenKernelHandleCountForTesting(), Handles);
}

TEST(Threads, ChargedTimesAddUpAndAreSharesOfAllProcessors) {
  rtl::TManualClockScope Clock(5000);
  SetActiveProcessorCountForTesting(4);
  TSimulated S;
  const DWORD Second = CreateSimulatedThread(S.Process);
  HANDLE T1 = OpenThread(THREAD_QUERY_INFORMATION, 0, S.Thread);
  HANDLE T2 = OpenThread(THREAD_QUERY_INFORMATION, 0, Second);
  HANDLE P = OpenProcess(PROCESS_QUERY_INFORMATION, 0, S.Process);
  FILETIME SysIdle0, SysKernel0, SysUser0;
  ASSERT_TRUE(GetSystemTimes(&SysIdle0, &SysKernel0, &SysUser0));

  // One thread busy on one processor for 100 ms (70 user, 30 kernel), the other for a quarter.
  Clock.Advance(100);
  ChargeSimulatedThreadTimes(S.Thread, 300000, 700000);
  ChargeSimulatedThreadTimes(Second, 0, 250000);
  FILETIME SysIdle1, SysKernel1, SysUser1;
  ASSERT_TRUE(GetSystemTimes(&SysIdle1, &SysKernel1, &SysUser1));
  const uint64_t Total = (Ticks(SysKernel1) - Ticks(SysKernel0)) + (Ticks(SysUser1) - Ticks(SysUser0));
  EXPECT_EQ(Total, 4u * 100 * 10000);

  FILETIME C, E, K, U;
  ASSERT_TRUE(GetThreadTimes(T1, &C, &E, &K, &U));
  EXPECT_EQ(Ticks(E), 0u);  // still running
  EXPECT_DOUBLE_EQ(static_cast<double>(Ticks(K) + Ticks(U)) / static_cast<double>(Total), 0.25);
  ASSERT_TRUE(GetProcessTimes(P, &C, &E, &K, &U));
  EXPECT_EQ(Ticks(K), 300000u);
  EXPECT_EQ(Ticks(U), 950000u);

  // A thread handle is no process handle.
  EXPECT_FALSE(GetProcessTimes(T2, &C, &E, &K, &U));
  CloseHandle(T1);
  CloseHandle(T2);
  CloseHandle(P);
}

}  // namespace
