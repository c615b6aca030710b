// One CPU sampling pass over a process of 10, 100 and 1,000 threads: for each thread the system's
// times and the thread's times, as the CPU measurer takes one sample per thread (GetSystemTimes, then
// GetThreadTimes). Subjects: the Windows calls on real threads of this program (read from /proc) and
// on the simulated debuggee's threads, and the CPU measurer's own pass (MeasureAll: the same calls per
// thread plus the process's, each sample kept in its item's history) over the same threads. Baseline
// (baseline_plain_proc_loop): the same /proc files read and parsed in a plain loop, without handles or
// the calls' bookkeeping.
#include <sys/syscall.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Loomwatch/Source/OvCPUMeasure.h"
#include "Loomwatch/Source/OvProcessList.h"
#include "tests/Loomwatch/Source/support/ListedProcess.h"
#include "win/Modules.h"
#include "win/Threads.h"

namespace {

// Threads of this program that wait until the program ends.
class TSleepers {
public:
  explicit TSleepers(int Count) {
    for (int I = 0; I < Count; ++I)
      FThreads.emplace_back([this] {
        std::unique_lock G(FLock);
        FIds.push_back(static_cast<win::DWORD>(syscall(SYS_gettid)));
        FCv.notify_all();
        FCv.wait(G, [this] { return FStop; });
      });
    std::unique_lock G(FLock);
    FCv.wait(G, [&] { return FIds.size() == static_cast<size_t>(Count); });
  }
  ~TSleepers() {
    {
      std::lock_guard G(FLock);
      FStop = true;
    }
    FCv.notify_all();
    for (auto& T : FThreads) T.join();
  }
  const std::vector<win::DWORD>& Ids() const { return FIds; }

private:
  std::mutex FLock;
  std::condition_variable FCv;
  bool FStop = false;
  std::vector<win::DWORD> FIds;
  std::vector<std::thread> FThreads;
};

TSleepers& Sleepers(int Count) {
  static std::map<int, std::unique_ptr<TSleepers>> All;
  auto& S = All[Count];
  if (!S) S = std::make_unique<TSleepers>(Count);
  return *S;
}

void SamplePass(const std::vector<win::HANDLE>& Handles, benchmark::State& State) {
  for (auto _ : State) {
    uint64_t Sum = 0;
    for (win::HANDLE H : Handles) {
      win::FILETIME Idle, SysK, SysU, C, E, K, U;
      if (!win::GetSystemTimes(&Idle, &SysK, &SysU) || !win::GetThreadTimes(H, &C, &E, &K, &U))
        State.SkipWithError("a times call failed");
      Sum += win::FileTimeToUInt64(SysK) + win::FileTimeToUInt64(K) + win::FileTimeToUInt64(U);
    }
    benchmark::DoNotOptimize(Sum);
  }
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(Handles.size()));
}

void BM_SamplePass_RealThreads(benchmark::State& State) {
  const auto& Ids = Sleepers(static_cast<int>(State.range(0))).Ids();
  std::vector<win::HANDLE> Handles;
  for (win::DWORD Id : Ids) Handles.push_back(win::OpenThread(win::THREAD_QUERY_INFORMATION, 0, Id));
  SamplePass(Handles, State);
  for (win::HANDLE H : Handles) win::CloseHandle(H);
}

void BM_SamplePass_SimulatedThreads(benchmark::State& State) {
  const win::DWORD Process = win::CreateSimulatedProcess();
  std::vector<win::HANDLE> Handles;
  for (int I = 0; I < State.range(0); ++I) {
    const win::DWORD Id = win::CreateSimulatedThread(Process);
    win::ChargeSimulatedThreadTimes(Id, 100, 200);
    Handles.push_back(win::OpenThread(win::THREAD_QUERY_INFORMATION, 0, Id));
  }
  SamplePass(Handles, State);
  for (win::HANDLE H : Handles) win::CloseHandle(H);
  win::EndSimulatedProcess(Process);
}

// The measurer attached to a process of those threads, sampling when told (interval 0).
void MeasurerPass(win::DWORD ProcessId, const std::vector<win::DWORD>& ThreadIds, benchmark::State& State) {
  using namespace loomwatch;
  CreateProcessList();
  auto Process = rtl::New<support::TListedProcess>(ProcessId);
  for (win::DWORD Id : ThreadIds) Process->AddThread(Id);
  ProcessList()->SetCurrentProcess(Process.Get());
  TOvCPUMeasure* Measure = CreateCPUMeasure();
  Measure->SetIntervalMs(0);
  if (Measure->GetStatus() != TOvCPUMeasureStatus::csOk) State.SkipWithError("the measurer did not attach");
  for (auto _ : State) Measure->MeasureAll();
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(ThreadIds.size()));
  FreeCPUMeasure();
  ProcessList()->SetCurrentProcess(nullptr);
  FreeProcessList();
}

void BM_MeasurerPass_RealThreads(benchmark::State& State) {
  MeasurerPass(static_cast<win::DWORD>(getpid()), Sleepers(static_cast<int>(State.range(0))).Ids(), State);
}

void BM_MeasurerPass_SimulatedThreads(benchmark::State& State) {
  const win::DWORD Process = win::CreateSimulatedProcess();
  std::vector<win::DWORD> Ids;
  for (int I = 0; I < State.range(0); ++I) {
    Ids.push_back(win::CreateSimulatedThread(Process));
    win::ChargeSimulatedThreadTimes(Ids.back(), 100, 200);
  }
  MeasurerPass(Process, Ids, State);
  win::EndSimulatedProcess(Process);
}

// The first numbers of a /proc text after Skip fields past the last ")" (or from the start).
uint64_t ReadNumbers(const char* Path, bool AfterName, int Skip, int Take) {
  char Buffer[4096];
  std::FILE* F = std::fopen(Path, "re");
  if (!F) return 0;
  const size_t N = std::fread(Buffer, 1, sizeof Buffer - 1, F);
  std::fclose(F);
  Buffer[N] = 0;
  char* P = Buffer;
  if (AfterName) {
    char* Close = std::strrchr(Buffer, ')');
    if (!Close) return 0;
    P = Close + 1;
  }
  for (int I = 0; I < Skip; ++I) {
    while (*P == ' ') ++P;
    while (*P && *P != ' ') ++P;
  }
  uint64_t Sum = 0;
  for (int I = 0; I < Take; ++I) Sum += std::strtoull(P, &P, 10);
  return Sum;
}

void BM_baseline_plain_proc_loop(benchmark::State& State) {
  const auto& Ids = Sleepers(static_cast<int>(State.range(0))).Ids();
  std::vector<std::string> Paths;
  for (win::DWORD Id : Ids) Paths.push_back("/proc/" + std::to_string(getpid()) + "/task/" + std::to_string(Id) + "/stat");
  for (auto _ : State) {
    uint64_t Sum = 0;
    for (const std::string& Path : Paths) {
      Sum += ReadNumbers("/proc/stat", false, 1, 7);    // the aggregate cpu line
      Sum += ReadNumbers(Path.c_str(), true, 11, 2);  // utime and stime
    }
    benchmark::DoNotOptimize(Sum);
  }
  State.SetItemsProcessed(State.iterations() * static_cast<int64_t>(Paths.size()));
}

BENCHMARK(BM_SamplePass_RealThreads)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_baseline_plain_proc_loop)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SamplePass_SimulatedThreads)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeasurerPass_RealThreads)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeasurerPass_SimulatedThreads)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
