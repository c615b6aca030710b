#include "win/Threads.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "ProcTimes.h"
#include "rtl/Clock.h"

namespace win {
namespace {

// FILETIME of the moment the clock read 0: an arbitrary fixed date, so times look like dates.
constexpr uint64_t FileTimeBase = 134000000000000000ULL;
constexpr uint64_t TicksPerMs = 10000;  // 100-ns units per millisecond
constexpr DWORD DefaultProcessorCount = 4;
// Above the largest pid the kernel can hand out (2^22 on 64-bit systems), so that a simulated id
// never meets one of this machine's threads, however long the tests run.
constexpr DWORD FirstSimulatedId = 5000000;

struct TRecord {
  bool IsThread = false;
  DWORD Id = 0;
  DWORD ProcessId = 0;     // a thread's process
  DWORD SuspendCount = 0;  // threads only
  uint64_t Kernel = 0, User = 0;
  uint64_t Creation = 0, Exit = 0;
  bool Ended = false;
  std::vector<DWORD> Threads;  // a process's threads, ended ones too
  bool Real = false;           // a process or thread of this machine, read from /proc; never in Live
};

struct THandleRec {
  std::shared_ptr<TRecord> Object;
  DWORD Access = 0;
};

struct TTable {
  std::mutex Lock;
  DWORD NextId = FirstSimulatedId;
  std::map<DWORD, std::shared_ptr<TRecord>> Live;
  std::set<THandleRec*> Handles;
  uint64_t BusyKernel = 0, BusyUser = 0;  // charged to every thread so far
  uint64_t LastIdle = 0;
  bool Started = false;
  uint64_t LastMs = 0;     // the clock when the system times were last read
  uint64_t ElapsedMs = 0;  // clock time seen going forward since the first read
  DWORD ProcessorCount = DefaultProcessorCount;
  // While the debuggee's processes live or handles to its objects are open, the system's times are
  // the simulated ones, so shares measured of simulated threads stay shares of the simulated system.
  int LiveSimulatedProcesses = 0;
  int SimulatedHandles = 0;
};

// Never freed: the table outlives every static destructor that might still close a handle.
TTable& Table() {
  static TTable* T = new TTable;
  return *T;
}

uint64_t NowFileTime() { return FileTimeBase + rtl::GetTickCount64() * TicksPerMs; }

DWORD FailWith(DWORD Error, DWORD Result) {
  SetLastError(Error);
  return Result;
}

// Under the lock: the record behind a handle of the wanted kind, or nullptr (with the error set).
THandleRec* HandleOf(TTable& T, HANDLE H, bool Thread) {
  auto* Rec = static_cast<THandleRec*>(H);
  if (!T.Handles.count(Rec) || Rec->Object->IsThread != Thread) {
    SetLastError(static_cast<DWORD>(ERROR_INVALID_HANDLE));
    return nullptr;
  }
  return Rec;
}

// A record for a real process or thread of this machine, or nullptr when there is none with that id.
std::shared_ptr<TRecord> OpenReal(DWORD Id, bool Thread) {
  DWORD ProcessId = 0;
  detail::TProcTimes Times;
  if (!detail::FindRealObject(Id, Thread, ProcessId) || !detail::ReadRealTimes(ProcessId, Thread ? Id : 0, Times))
    return nullptr;
  auto R = std::make_shared<TRecord>();
  R->Real = true;
  R->IsThread = Thread;
  R->Id = Id;
  R->ProcessId = ProcessId;
  R->Creation = Times.Creation;
  R->Kernel = Times.Kernel;
  R->User = Times.User;
  return R;
}

// Reads a real object's times afresh, outside the table's lock. An object whose files are gone, or
// whose id now belongs to a later object (another creation time), has ended: its last times stay.
void RefreshReal(TTable& T, TRecord& O) {
  DWORD ProcessId, ThreadId;
  {
    std::lock_guard Guard(T.Lock);
    if (O.Ended) return;
    ProcessId = O.ProcessId;
    ThreadId = O.IsThread ? O.Id : 0;
  }
  detail::TProcTimes Now;
  const bool Alive = detail::ReadRealTimes(ProcessId, ThreadId, Now);
  std::lock_guard Guard(T.Lock);
  if (O.Ended) return;
  if (Alive && Now.Creation == O.Creation) {
    O.Kernel = std::max(O.Kernel, Now.Kernel);
    O.User = std::max(O.User, Now.User);
  } else {
    O.Ended = true;
    O.Exit = detail::RealNowFileTime();
  }
}

HANDLE Open(DWORD Access, DWORD Id, bool Thread) {
  TTable& T = Table();
  {
    std::lock_guard Guard(T.Lock);
    auto It = T.Live.find(Id);
    if (It != T.Live.end() && It->second->IsThread == Thread) {
      auto* Rec = new THandleRec{It->second, Access};
      T.Handles.insert(Rec);
      ++T.SimulatedHandles;
      return Rec;
    }
    // An id the debuggee has used stays its own, also once its object has ended.
    if (It != T.Live.end() || (Id >= FirstSimulatedId && Id < T.NextId)) {
      SetLastError(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
      return nullptr;
    }
  }
  // Not the debuggee's: a process or thread of this machine, when there is one with that id.
  std::shared_ptr<TRecord> Real = OpenReal(Id, Thread);
  if (!Real) {
    SetLastError(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    return nullptr;
  }
  std::lock_guard Guard(T.Lock);
  auto* Rec = new THandleRec{std::move(Real), Access};
  T.Handles.insert(Rec);
  return Rec;
}

bool CanQuery(DWORD Access, bool Thread) {
  return Thread ? (Access & (THREAD_QUERY_INFORMATION | THREAD_QUERY_LIMITED_INFORMATION)) != 0
                : (Access & (PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION)) != 0;
}

BOOL Times(HANDLE H, bool Thread, FILETIME* Creation, FILETIME* Exit, FILETIME* Kernel, FILETIME* User) {
  TTable& T = Table();
  std::shared_ptr<TRecord> Object;
  {
    std::lock_guard Guard(T.Lock);
    THandleRec* Rec = HandleOf(T, H, Thread);
    if (!Rec) return 0;
    if (!CanQuery(Rec->Access, Thread)) return FailWith(static_cast<DWORD>(ERROR_ACCESS_DENIED), 0);
    Object = Rec->Object;
  }
  if (Object->Real) RefreshReal(T, *Object);
  std::lock_guard Guard(T.Lock);
  const TRecord& O = *Object;
  if (Creation) *Creation = UInt64ToFileTime(O.Creation);
  if (Exit) *Exit = UInt64ToFileTime(O.Exit);
  if (Kernel) *Kernel = UInt64ToFileTime(O.Kernel);
  if (User) *User = UInt64ToFileTime(O.User);
  return 1;
}

DWORD ChangeSuspendCount(HANDLE H, bool Suspend) {
  TTable& T = Table();
  std::lock_guard Guard(T.Lock);
  THandleRec* Rec = HandleOf(T, H, true);
  if (!Rec) return SUSPEND_FAILED;
  // Real threads are never suspended: a thread of this very program could be holding a lock the
  // caller needs.
  if (!(Rec->Access & THREAD_SUSPEND_RESUME) || Rec->Object->Ended || Rec->Object->Real)
    return FailWith(static_cast<DWORD>(ERROR_ACCESS_DENIED), SUSPEND_FAILED);
  TRecord& O = *Rec->Object;
  const DWORD Before = O.SuspendCount;
  if (Suspend) {
    if (Before >= MAXIMUM_SUSPEND_COUNT) return FailWith(ERROR_SIGNAL_REFUSED, SUSPEND_FAILED);
    ++O.SuspendCount;
  } else if (Before > 0) {
    --O.SuspendCount;
  }
  return Before;
}

void EndRecord(TTable& T, DWORD Id, uint64_t Now) {
  auto It = T.Live.find(Id);
  if (It == T.Live.end()) return;
  It->second->Ended = true;
  It->second->Exit = Now;
  It->second->SuspendCount = 0;
  T.Live.erase(It);
}

}  // namespace

HANDLE OpenProcess(DWORD DesiredAccess, BOOL, DWORD ProcessId) { return Open(DesiredAccess, ProcessId, false); }

HANDLE OpenThread(DWORD DesiredAccess, BOOL, DWORD ThreadId) { return Open(DesiredAccess, ThreadId, true); }

DWORD SuspendThread(HANDLE Thread) { return ChangeSuspendCount(Thread, true); }

DWORD ResumeThread(HANDLE Thread) { return ChangeSuspendCount(Thread, false); }

BOOL GetThreadTimes(HANDLE Thread, FILETIME* CreationTime, FILETIME* ExitTime, FILETIME* KernelTime,
                    FILETIME* UserTime) {
  return Times(Thread, true, CreationTime, ExitTime, KernelTime, UserTime);
}

BOOL GetProcessTimes(HANDLE Process, FILETIME* CreationTime, FILETIME* ExitTime, FILETIME* KernelTime,
                     FILETIME* UserTime) {
  return Times(Process, false, CreationTime, ExitTime, KernelTime, UserTime);
}

BOOL GetSystemTimes(FILETIME* IdleTime, FILETIME* KernelTime, FILETIME* UserTime) {
  TTable& T = Table();
  bool Simulated;
  {
    std::lock_guard Guard(T.Lock);
    Simulated = T.LiveSimulatedProcesses > 0 || T.SimulatedHandles > 0;
  }
  if (!Simulated) {
    uint64_t Idle, Kernel, User;
    if (!detail::ReadRealSystemTimes(Idle, Kernel, User)) return FailWith(static_cast<DWORD>(ERROR_ACCESS_DENIED), 0);
    if (IdleTime) *IdleTime = UInt64ToFileTime(Idle);
    if (KernelTime) *KernelTime = UInt64ToFileTime(Kernel);
    if (UserTime) *UserTime = UInt64ToFileTime(User);
    return 1;
  }
  std::lock_guard Guard(T.Lock);
  const uint64_t Now = rtl::GetTickCount64();
  // Only forward moves of the clock count: a test that installs a clock of its own starts it anywhere.
  if (T.Started && Now > T.LastMs) T.ElapsedMs += Now - T.LastMs;
  T.Started = true;
  T.LastMs = Now;
  const uint64_t Total = T.ElapsedMs * TicksPerMs * T.ProcessorCount;
  const uint64_t Busy = T.BusyKernel + T.BusyUser;
  // Threads charged more than the processors could give: idle stands still instead of going back.
  if (Total > Busy) T.LastIdle = std::max(T.LastIdle, Total - Busy);
  if (IdleTime) *IdleTime = UInt64ToFileTime(T.LastIdle);
  if (KernelTime) *KernelTime = UInt64ToFileTime(T.LastIdle + T.BusyKernel);
  if (UserTime) *UserTime = UInt64ToFileTime(T.BusyUser);
  return 1;
}

DWORD GetThreadId(HANDLE Thread) {
  TTable& T = Table();
  std::lock_guard Guard(T.Lock);
  THandleRec* Rec = HandleOf(T, Thread, true);
  return Rec ? Rec->Object->Id : 0;
}

DWORD GetProcessId(HANDLE Process) {
  TTable& T = Table();
  std::lock_guard Guard(T.Lock);
  THandleRec* Rec = HandleOf(T, Process, false);
  return Rec ? Rec->Object->Id : 0;
}

DWORD GetActiveProcessorCount() {
  TTable& T = Table();
  std::lock_guard Guard(T.Lock);
  return T.ProcessorCount;
}

void SetActiveProcessorCountForTesting(DWORD Count) {
  TTable& T = Table();
  std::lock_guard Guard(T.Lock);
  T.ProcessorCount = Count ? Count : DefaultProcessorCount;
}

DWORD CreateSimulatedProcess() {
  TTable& T = Table();
  std::lock_guard Guard(T.Lock);
  auto P = std::make_shared<TRecord>();
  P->Id = T.NextId++;
  P->Creation = NowFileTime();
  T.Live[P->Id] = P;
  ++T.LiveSimulatedProcesses;
  return P->Id;
}

DWORD CreateSimulatedThread(DWORD ProcessId) {
  TTable& T = Table();
  std::lock_guard Guard(T.Lock);
  auto It = T.Live.find(ProcessId);
  if (It == T.Live.end() || It->second->IsThread) return 0;
  auto Th = std::make_shared<TRecord>();
  Th->IsThread = true;
  Th->Id = T.NextId++;
  Th->ProcessId = ProcessId;
  Th->Creation = NowFileTime();
  It->second->Threads.push_back(Th->Id);
  T.Live[Th->Id] = Th;
  return Th->Id;
}

DWORD GetSimulatedThreadSuspendCount(DWORD ThreadId) {
  TTable& T = Table();
  std::lock_guard Guard(T.Lock);
  auto It = T.Live.find(ThreadId);
  return It != T.Live.end() && It->second->IsThread ? It->second->SuspendCount : 0;
}

void ChargeSimulatedThreadTimes(DWORD ThreadId, uint64_t Kernel, uint64_t User) {
  TTable& T = Table();
  std::lock_guard Guard(T.Lock);
  auto It = T.Live.find(ThreadId);
  if (It == T.Live.end() || !It->second->IsThread) return;
  It->second->Kernel += Kernel;
  It->second->User += User;
  auto P = T.Live.find(It->second->ProcessId);
  if (P != T.Live.end()) {
    P->second->Kernel += Kernel;
    P->second->User += User;
  }
  T.BusyKernel += Kernel;
  T.BusyUser += User;
}

void EndSimulatedThread(DWORD ThreadId) {
  TTable& T = Table();
  std::lock_guard Guard(T.Lock);
  auto It = T.Live.find(ThreadId);
  if (It == T.Live.end() || !It->second->IsThread) return;
  EndRecord(T, ThreadId, NowFileTime());
}

void EndSimulatedProcess(DWORD ProcessId) {
  TTable& T = Table();
  std::lock_guard Guard(T.Lock);
  auto It = T.Live.find(ProcessId);
  if (It == T.Live.end() || It->second->IsThread) return;
  const uint64_t Now = NowFileTime();
  const std::vector<DWORD> Threads = It->second->Threads;
  for (DWORD Id : Threads) EndRecord(T, Id, Now);
  EndRecord(T, ProcessId, Now);
  --T.LiveSimulatedProcesses;
}

int OpenKernelHandleCountForTesting() {
  TTable& T = Table();
  std::lock_guard Guard(T.Lock);
  return static_cast<int>(T.Handles.size());
}

namespace detail {

bool CloseKernelObjectHandle(HANDLE Object) {
  TTable& T = Table();
  THandleRec* Rec = static_cast<THandleRec*>(Object);
  {
    std::lock_guard Guard(T.Lock);
    if (!T.Handles.erase(Rec)) return false;
    if (!Rec->Object->Real) --T.SimulatedHandles;
  }
  delete Rec;
  return true;
}

}  // namespace detail

}  // namespace win
