/*
 * Samples the CPU use of the current process and its threads on a separate thread and reports to
 * listeners on the main thread. A worker per handle turns two successive readings into a share;
 * MeasureAll stores the shares in histories and queues notifications, upon which listeners fetch
 * with GetMeasurements. Process events and a polling timer attach and detach the workers. One lock
 * guards workers, histories and frozen handles, another the listeners, and they are not taken
 * nested. Histories belong to an item, known by id and creation time, because a handle can be
 * reused.
 */
#include "Loomwatch/Source/OvCPUMeasure.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"
#include "vcl/ExtCtrls.h"
#include "vcl/Forms.h"

namespace loomwatch {

OV_DEFINE_CLASS(TOvCPUMeasure, "OvCPUMeasure") {}
OV_DEFINE_CLASS(TCPUMeasureThread, "OvCPUMeasure") {}

// --- workers -------------------------------------------------------------------------------------

bool TOvCPUMeasureWorkerAbstract::ReadTimes(uint64_t& SysKernel, uint64_t& SysUser, uint64_t& ItemKernel,
                                            uint64_t& ItemUser, uint64_t& Creation) const {
  const TGetItemTimes Times = GetItemTimesMethod();
  // The idle time is read but not used: Windows already counts it in the system's kernel time, so
  // kernel plus user is the full capacity of the processors.
  win::FILETIME Idle, SysK, SysU, Created, Exit, K, U;
  if (!Times || !win::GetSystemTimes(&Idle, &SysK, &SysU) || !Times(FItemHandle, &Created, &Exit, &K, &U))
    return false;
  SysKernel = win::FileTimeToUInt64(SysK);
  SysUser = win::FileTimeToUInt64(SysU);
  ItemKernel = win::FileTimeToUInt64(K);
  ItemUser = win::FileTimeToUInt64(U);
  Creation = win::FileTimeToUInt64(Created);
  return true;
}

void TOvCPUMeasureWorkerAbstract::Initialize() {
  OV_ASSERT(FItemHandle != nullptr);
  OV_ASSERT(GetItemTimesMethod() != nullptr);
  OV_ASSERT(!FInitialized);
  uint64_t Creation = 0;
  // The first reading is only a baseline; the first share comes from the MeasureNow after it. If
  // the times cannot be read, the assertion below fails and no worker comes into being.
  FInitialized = ReadTimes(FLastSysKernel, FLastSysUser, FLastItemKernel, FLastItemUser, Creation);
  OV_ASSERT(FInitialized);
  FItemKey.FIsProcess = IsProcessWorker();
  FItemKey.FId = FItemKey.FIsProcess ? win::GetProcessId(FItemHandle) : win::GetThreadId(FItemHandle);
  // Ids are reused by the system as well, so the creation time is needed to tell a new thread or
  // process from an earlier one with the same id.
  FItemKey.FCreationTime = Creation;
}

// The shares are parts of the whole machine. On four processors an interval of 100 ms has 400 ms
// of capacity, so a thread that used 50 ms in user and 10 ms in kernel mode gets 0.125 and 0.025.
TProcessCPUMeasurement TOvCPUMeasureWorkerAbstract::MeasureNow() {
  TProcessCPUMeasurement Result;
  OV_ASSERT(FInitialized);
  uint64_t SysK, SysU, ItemK, ItemU, Creation;
  // A failed reading leaves the stored times alone, so the next one that succeeds covers the whole
  // span since the last good reading.
  if (!ReadTimes(SysK, SysU, ItemK, ItemU, Creation)) return Result;
  // A handle closed and opened again for another object: its times are not this item's.
  if (Creation != FItemKey.FCreationTime) return Result;
  // Unsigned differences: a counter never goes back, so these are the interval's times.
  const uint64_t Total = (SysK - FLastSysKernel) + (SysU - FLastSysUser);
  // Two readings within one tick of the system's counters can give a total of 0, which must not be
  // divided by.
  if (Total != 0) {
    Result.FKernel = static_cast<float>(static_cast<double>(ItemK - FLastItemKernel) / static_cast<double>(Total));
    Result.FUser = static_cast<float>(static_cast<double>(ItemU - FLastItemUser) / static_cast<double>(Total));
  }
  FLastSysKernel = SysK;
  FLastSysUser = SysU;
  FLastItemKernel = ItemK;
  FLastItemUser = ItemU;
  return Result;
}

TOvProcessCPUMeasureWorker::TOvProcessCPUMeasureWorker(win::HANDLE ProcessHandle)
    : TOvCPUMeasureWorkerAbstract(ProcessHandle) {
  Initialize();  // here, where the times function is this class's
}

TOvThreadCPUMeasureWorker::TOvThreadCPUMeasureWorker(win::HANDLE ThreadHandle)
    : TOvCPUMeasureWorkerAbstract(ThreadHandle) {
  Initialize();
}

// --- the sampling thread -------------------------------------------------------------------------

void TCPUMeasureThread::Execute() {
  while (!Terminated()) {
    const uint32_t Interval = FOwnerCPUMeasure->GetIntervalMs();
    // An interval of 0 means no sampling: the thread sleeps until the event is set. The event also
    // ends a running wait early when the interval changes, a process is attached or runs again, or
    // the thread is to stop.
    const rtl::TWaitResult Wait = FOwnerCPUMeasure->FThreadEvent.WaitFor(Interval == 0 ? rtl::INFINITE_TIMEOUT : Interval);
    if (Wait != rtl::TWaitResult::wrSignaled && Wait != rtl::TWaitResult::wrTimeout) return;
    if (Terminated()) return;
    // The interval is read again because it may have been set to 0 during the wait.
    if (GetCanMeasure() && FOwnerCPUMeasure->GetIntervalMs() != 0) FOwnerCPUMeasure->MeasureAll();
  }
}

// Without this wake-up a thread waiting with no time limit would not see that it is to stop, and
// StopThread would wait for it without end.
void TCPUMeasureThread::TerminatedSet() { FOwnerCPUMeasure->FThreadEvent.SetEvent(); }

namespace {

TOvCPUMeasure* GCPUMeasure = nullptr;

// Hands an exception of the sampling thread to the main thread's handler.
void ReportOnMainThread(rtl::TThread* Thread, std::exception_ptr Error) {
  // The exception pointer keeps the exception alive until the queued call has run, long after the
  // handler that caught it has ended.
  rtl::TThread::ForceQueue(Thread, [Error] {
    try {
      std::rethrow_exception(Error);
    } catch (const std::exception& E) {
      if (vcl::Application) vcl::Application->HandleException(nullptr, E);
    }
  });
}

}  // namespace

// Runs on the sampling thread in two stages: measure and store under the workers lock, then notify
// under the listeners lock. Listeners get only the handle and fetch the samples themselves, so a
// late notification can deliver several at once.
void TOvCPUMeasure::MeasureAll() {
  std::vector<win::HANDLE> Sampled;
  std::vector<std::pair<win::HANDLE, std::exception_ptr>> Failed;
  std::vector<TWorker> Dropped;  // freed outside the lock
  try {
    std::lock_guard Lock(FHandleMeasureWorkersLock);
    Sampled.reserve(FHandleMeasureWorkers.size());
    for (auto& [Handle, Worker] : FHandleMeasureWorkers) {
      // A frozen thread gets neither a sample nor a notification, so its chart stands still. Its
      // worker keeps the old baseline, and the first share after thawing covers the frozen time
      // too.
      if (std::find(FFrozenHandles.begin(), FFrozenHandles.end(), Handle) != FFrozenHandles.end()) continue;
      TProcessCPUMeasurement Sample;
      try {
        Sample = Worker->MeasureNow();
      } catch (const std::exception&) {
        // Only noted here, because taking the worker out now would invalidate the loop running
        // over the map.
        Failed.emplace_back(Handle, std::current_exception());
        continue;
      }
      THistory& History = FMeasurements[Worker->GetItemKey()];
      History.FSamples.push_back(Sample);
      // The number kept is bounded, but FCount goes on growing; from the difference
      // GetMeasurements can tell how many old samples are gone.
      if (History.FSamples.size() > CPUMeasurementsKept) History.FSamples.pop_front();
      ++History.FCount;
      Sampled.push_back(Handle);
    }
    // A worker that raised would raise again every pass: it goes, the others stay.
    for (const auto& F : Failed) Dropped.push_back(RemoveWorkerLocked(F.first));
  } catch (const std::exception&) {
    Failed.emplace_back(nullptr, std::current_exception());
  }
  Dropped.clear();
  // Queued as the calling thread's (the sampling thread's), so they go with it.
  rtl::TThread* Self = rtl::TThread::CurrentThread();
  for (const auto& F : Failed) ReportOnMainThread(Self, F.second);
  if (Sampled.empty()) return;

  // Queued while the listeners lock is held: a listener that unregistered hears nothing queued later.
  std::lock_guard Lock(FListenersLock);
  auto Notify = [Self](const rtl::IPtr<ICPUListener>& Listener, uintptr_t Handle) {
    // The queued call holds a counted reference, so the listener stays alive until it has run,
    // even if it is unregistered in between.
    rtl::TThread::ForceQueue(Self, [Listener, Handle] {
      try {
        Listener->NewMeasurementNotification(Handle);
      } catch (const std::exception&) {
      }
    });
  };
  for (win::HANDLE Handle : Sampled) {
    const uintptr_t Key = reinterpret_cast<uintptr_t>(Handle);
    // 0 is the key of the listeners to all items, which are served below.
    if (Key == 0) continue;
    auto It = FListeners.find(Key);
    if (It == FListeners.end()) continue;
    for (const auto& L : It->second) Notify(L, Key);
  }
  // These listeners get one call per pass, however many items were sampled.
  if (auto All = FListeners.find(0); All != FListeners.end())
    for (const auto& L : All->second) Notify(L, 0);
}

// --- the measurer: life --------------------------------------------------------------------------

TOvCPUMeasure* CPUMeasure() { return GCPUMeasure; }

TOvCPUMeasure* CreateCPUMeasure() {
  OV_ASSERT(!GCPUMeasure);
  GCPUMeasure = rtl::Create<TOvCPUMeasure>();
  return GCPUMeasure;
}

void FreeCPUMeasure() {
  TOvCPUMeasure* M = GCPUMeasure;
  // Cleared before the object is freed, so that code running during its destruction finds no
  // measurer and does not call into a half-destroyed one.
  GCPUMeasure = nullptr;
  if (M) M->Free();
}

TOvCPUMeasure::TOvCPUMeasure() = default;

void TOvCPUMeasure::AfterConstruction() {
  penmark::TNonRefcountedObject::AfterConstruction();
  OV_ASSERT(ProcessList() != nullptr);
  // The thread must exist before the listener is added and a process attached, because
  // StateChanged and Attach use it without a test.
  FThread = rtl::Create<TCPUMeasureThread>(this);
  ProcessList()->AddListener(this);
  FMeasureProcessTimer = rtl::Create<vcl::TTimer>(nullptr);
  FMeasureProcessTimer->SetInterval(100);
  FMeasureProcessTimer->SetOnTimer(rtl::MakeMethod(this, &TOvCPUMeasure::TimerTick));
  FMeasureProcessTimer->SetEnabled(true);
  if (IOvProcess* Current = ProcessList()->GetCurrentProcess()) {
    // Attach asserts that it is given FProcess, so this comes first.
    FProcess = rtl::IPtr<IOvProcess>(Current);
    Attach(Current);
  }
}

void TOvCPUMeasure::BeforeDestruction() {
  // The timer goes first, so that no tick can attach the process again while the rest is taken
  // down.
  rtl::FreeAndNil(FMeasureProcessTimer);
  // Without the process list the measurer still leaves its process and stops its thread, then
  // reports the broken order.
  const bool HadProcessList = ProcessList() != nullptr;
  if (HadProcessList) ProcessList()->RemoveListener(this);
  Detach();
  // Notifications queued so far reach their listeners before the thread that queued them goes (its
  // destruction drops what it queued later).
  if (rtl::IsMainThread()) rtl::CheckSynchronize();
  StopThread();
  penmark::TNonRefcountedObject::BeforeDestruction();
  OV_ASSERT(HadProcessList);
}

TOvCPUMeasure::~TOvCPUMeasure() {
  // After BeforeDestruction both steps find nothing left; they bear being run twice.
  StopThread();
  rtl::FreeAndNil(FMeasureProcessTimer);
}

void TOvCPUMeasure::StopThread() {
  if (!FThread) return;
  // Terminate sets the event through TerminatedSet, which ends the wait in Execute. The object may
  // be freed only after WaitFor, since the thread uses it and this measurer until then.
  FThread->Terminate();
  FThread->WaitFor();
  rtl::FreeAndNil(FThread);
}

TOvCPUMeasure::TWorker TOvCPUMeasure::CreateWorker(win::HANDLE Handle, bool IsProcess) {
  if (IsProcess) return std::make_unique<TOvProcessCPUMeasureWorker>(Handle);
  return std::make_unique<TOvThreadCPUMeasureWorker>(Handle);
}

// --- workers and their items ---------------------------------------------------------------------

void TOvCPUMeasure::AddWorkerLocked(TWorker Worker) {
  // The caller holds the workers lock. Three maps are kept in step: handle to worker, handle to
  // item and item to history. An item that returns under a new handle is found by its key and goes
  // on with its old samples and count, while its old handle loses its entry.
  const win::HANDLE Handle = Worker->GetItemHandle();
  const TCPUItemKey Key = Worker->GetItemKey();
  // The handle named another item before (it was closed and handed out again): that item's history
  // can be reached no more.
  if (auto Named = FHandleItems.find(Handle); Named != FHandleItems.end() && Named->second != Key)
    EraseHistoryLocked(Named->second);
  THistory& History = FMeasurements[Key];
  if (History.FHandle && History.FHandle != Handle) FHandleItems.erase(History.FHandle);
  History.FHandle = Handle;
  FHandleItems[Handle] = Key;
  // An item measured again must leave the retired list, or RemoveWorkerLocked could later erase a
  // history that is in use.
  FRetiredItems.erase(std::remove(FRetiredItems.begin(), FRetiredItems.end(), Key), FRetiredItems.end());
  FHandleMeasureWorkers[Handle] = std::move(Worker);
}

// The caller holds the lock and receives the worker, so that it can be freed once the lock is
// released. A handle without a worker gives null.
TOvCPUMeasure::TWorker TOvCPUMeasure::RemoveWorkerLocked(win::HANDLE Handle) {
  auto It = FHandleMeasureWorkers.find(Handle);
  if (It == FHandleMeasureWorkers.end()) return nullptr;
  TWorker Worker = std::move(It->second);
  FHandleMeasureWorkers.erase(It);
  // The samples stay for a while, in case the item is measured again (a process attached again).
  FRetiredItems.push_back(Worker->GetItemKey());
  while (FRetiredItems.size() > CPURetiredItemsKept) EraseHistoryLocked(FRetiredItems.front());
  return Worker;
}

// The key is passed by value because the caller hands in the front of FRetiredItems, the list the
// last line changes. That line also makes the caller's loop end.
void TOvCPUMeasure::EraseHistoryLocked(TCPUItemKey Key) {
  auto It = FMeasurements.find(Key);
  if (It != FMeasurements.end()) {
    auto Named = FHandleItems.find(It->second.FHandle);
    // The handle may name a newer item by now, and that entry has to stay.
    if (Named != FHandleItems.end() && Named->second == Key) FHandleItems.erase(Named);
    FMeasurements.erase(It);
  }
  FRetiredItems.erase(std::remove(FRetiredItems.begin(), FRetiredItems.end(), Key), FRetiredItems.end());
}

// --- operations ----------------------------------------------------------------------------------

void TOvCPUMeasure::RegisterListener(uintptr_t ItemHandle, ICPUListener* Listener) {
  OV_ASSERT(Listener != nullptr);
  std::lock_guard Lock(FListenersLock);
  // The list holds counted references. A listener registered twice is called twice and has to be
  // unregistered twice.
  FListeners[ItemHandle].emplace_back(Listener);
}

void TOvCPUMeasure::UnregisterListener(uintptr_t ItemHandle, ICPUListener* Listener) {
  rtl::IPtr<ICPUListener> Removed;  // released outside the lock
  {
    std::lock_guard Lock(FListenersLock);
    auto It = FListeners.find(ItemHandle);
    OV_ASSERT(It != FListeners.end());
    auto& List = It->second;
    // Compared as objects, because two interface pointers to one object can differ.
    auto L = std::find_if(List.begin(), List.end(), [&](const auto& X) { return rtl::SameObject(X.Get(), Listener); });
    OV_ASSERT(L != List.end());
    Removed = std::move(*L);
    List.erase(L);
    if (List.empty()) FListeners.erase(It);
  }
}

void TOvCPUMeasure::ThreadFrozenOrThawed(win::HANDLE ThreadHandle, bool Frozen) {
  if (!ThreadHandle) return;
  std::lock_guard Lock(FHandleMeasureWorkersLock);
  auto It = std::find(FFrozenHandles.begin(), FFrozenHandles.end(), ThreadHandle);
  // Repeated calls leave a single entry, so one thaw is enough. The handle need not have a worker
  // yet.
  if (Frozen && It == FFrozenHandles.end()) FFrozenHandles.push_back(ThreadHandle);
  if (!Frozen && It != FFrozenHandles.end()) FFrozenHandles.erase(It);
}

uint64_t TOvCPUMeasure::GetMeasurements(uintptr_t ItemHandle, uint64_t LastCount, TProcessCPUMeasurementArray& Results) {
  Results.clear();
  std::lock_guard Lock(FHandleMeasureWorkersLock);
  auto Named = FHandleItems.find(reinterpret_cast<win::HANDLE>(ItemHandle));
  // A count of 0 makes the caller start over when the handle is measured again.
  if (Named == FHandleItems.end()) return 0;
  const THistory& History = FMeasurements.at(Named->second);
  // The sequence number of the oldest sample still held. With 1000 counted and 600 kept it is 400:
  // a caller that saw 990 gets the last 10, one that saw 100 gets the 600 that remain, and one
  // that saw 1000 gets none.
  const uint64_t FirstKept = History.FCount - History.FSamples.size();
  if (LastCount < History.FCount) {
    const uint64_t From = std::max(LastCount, FirstKept);
    Results.assign(History.FSamples.begin() + static_cast<std::ptrdiff_t>(From - FirstKept), History.FSamples.end());
    OV_ASSERT(From + Results.size() == History.FCount);
  }
  return History.FCount;
}

TOvCPUMeasureStatus TOvCPUMeasure::GetStatus() {
  if (FProcessHandle) return TOvCPUMeasureStatus::csOk;
  if (!FProcess) return TOvCPUMeasureStatus::csNoProcess;
  const int32_t Platform = FProcess->GetPlatform();
  if (FProcess->GetProcessIdOS() == 0 || (Platform != 0 && Platform != 2)) return TOvCPUMeasureStatus::csNotMeasureable;
  return TOvCPUMeasureStatus::csNoHandle;
}

void TOvCPUMeasure::SetIntervalMs(uint32_t Value) {
  FIntervalMs.store(Value);
  // Wakes the sampling thread so that the new interval applies at once and not after the old one
  // has run out.
  FThreadEvent.SetEvent();
}

uint32_t TOvCPUMeasure::GetSampleRate() const {
  const uint32_t Interval = GetIntervalMs();
  // Whole samples per second, rounded down: 300 ms gives 3.
  return Interval == 0 ? 0 : 1000 / Interval;
}

// --- following the process -----------------------------------------------------------------------

void TOvCPUMeasure::TimerTick(rtl::TObject*) { TryAttach(); }

void TOvCPUMeasure::TryAttach() {
  // The process may become current before it has a handle. The timer repeats this test until the
  // handle is there, and Attach then switches the timer off.
  if (FProcess && !FProcessHandle && FProcess->GetHandle()) Attach(FProcess.Get());
  if (!FProcess && FMeasureProcessTimer) FMeasureProcessTimer->SetEnabled(false);
}

void TOvCPUMeasure::Attach(IOvProcess* Process) {
  const win::HANDLE Handle = Process->GetHandle();
  if (!Handle) return;
  {
    std::lock_guard Lock(FHandleMeasureWorkersLock);
    // A worker for the process handle means that it is attached already; going on would add this
    // listener a second time.
    if (FHandleMeasureWorkers.count(Handle)) return;
  }
  const int32_t Platform = Process->GetPlatform();
  if (Process->GetProcessIdOS() == 0 || (Platform != 0 && Platform != 2)) return;
  OV_ASSERT(FProcess && rtl::SameObject(Process, FProcess.Get()));

  // A set FProcessHandle also records that this object listens to the process; Detach removes the
  // listener on that ground.
  FProcessHandle = Handle;
  Process->AddListener(this);
  if (FMeasureProcessTimer) FMeasureProcessTimer->SetEnabled(false);
  FThread->SetCanMeasure(true);

  // The workers take their first readings outside the lock; a thread that ended before it could be
  // opened has no handle and is left out.
  std::vector<TWorker> Made;
  Made.push_back(CreateWorker(Handle, true));
  std::vector<win::HANDLE> Have;
  {
    std::lock_guard Lock(FHandleMeasureWorkersLock);
    for (const auto& [H, W] : FHandleMeasureWorkers) Have.push_back(H);
  }
  for (const auto& T : Process->GetThreads()) {
    const win::HANDLE TH = T->GetHandle();
    // Leaves out threads that have a worker already and handles met earlier in this loop.
    if (!TH || std::find(Have.begin(), Have.end(), TH) != Have.end()) continue;
    Have.push_back(TH);
    Made.push_back(CreateWorker(TH, false));
  }
  {
    std::lock_guard Lock(FHandleMeasureWorkersLock);
    // Checked again, because the lock was released while the workers were made and another worker
    // for the handle may have been added.
    for (auto& W : Made)
      if (!FHandleMeasureWorkers.count(W->GetItemHandle())) AddWorkerLocked(std::move(W));
  }
  FThreadEvent.SetEvent();
}

void TOvCPUMeasure::Detach() {
  if (FMeasureProcessTimer) FMeasureProcessTimer->SetEnabled(false);
  if (FThread) FThread->SetCanMeasure(false);
  // Must come before FProcess is released, since the reference is needed to leave the process.
  // With nothing attached this step is skipped.
  if (FProcessHandle && FProcess) FProcess->RemoveListener(this);
  FProcess.Reset();
  FProcessHandle = nullptr;
  std::vector<TWorker> Removed;  // freed outside the lock
  {
    std::lock_guard Lock(FHandleMeasureWorkersLock);
    // The handles are copied first because RemoveWorkerLocked erases from the map being walked.
    std::vector<win::HANDLE> Handles;
    for (const auto& [H, W] : FHandleMeasureWorkers) Handles.push_back(H);
    for (win::HANDLE H : Handles) Removed.push_back(RemoveWorkerLocked(H));
  }
}

void TOvCPUMeasure::CurrentProcessChanged(IOvProcess* Process) {
  Detach();
  FProcessHandle = nullptr;
  FProcess = rtl::IPtr<IOvProcess>(Process);
  // Attaching is left to the timer. Without a process its next tick switches the timer off again.
  if (FMeasureProcessTimer) FMeasureProcessTimer->SetEnabled(true);
}

void TOvCPUMeasure::StateChanged(hostapi::THSAProcessState NewState) {
  using PS = hostapi::THSAProcessState;
  // States other than these three leave measuring as it is, and the listeners hear nothing.
  if (NewState != PS::psRunning && NewState != PS::psStopped && NewState != PS::psTerminated) return;
  FThread->SetCanMeasure(NewState == PS::psRunning);
  if (NewState == PS::psRunning) {
    // Catches a process that got its handle since the last tick, before the event wakes the
    // sampling thread.
    TryAttach();
    FThreadEvent.SetEvent();
  } else if (NewState == PS::psTerminated) {
    Detach();
  }
  NotifyMeasuringChanged();
}

void TOvCPUMeasure::NotifyMeasuringChanged() {
  // The listeners are copied under the lock and called without it, so a listener may register or
  // unregister from within the call. They are called directly here, not queued.
  std::vector<rtl::IPtr<ICPUListener>> Listeners;
  {
    std::lock_guard Lock(FListenersLock);
    for (const auto& [Handle, List] : FListeners) Listeners.insert(Listeners.end(), List.begin(), List.end());
  }
  const bool Measuring = GetMeasuring();
  for (const auto& L : Listeners) L->MeasuringChanged(Measuring);
}

void TOvCPUMeasure::ThreadCreated(IOvThread* Thread) {
  const TOvCPUMeasureStatus Status = GetStatus();
  if (Status == TOvCPUMeasureStatus::csNotMeasureable || Status == TOvCPUMeasureStatus::csNoProcess) return;
  TryAttach();
  // A thread that ended before it could be opened has no handle: nothing to measure.
  const win::HANDLE Handle = Thread->GetHandle();
  if (!Handle) return;
  {
    std::lock_guard Lock(FHandleMeasureWorkersLock);
    // TryAttach may just have attached the process and made a worker for this thread along with
    // the others.
    if (FHandleMeasureWorkers.count(Handle)) return;
  }
  TWorker Worker = CreateWorker(Handle, false);
  std::lock_guard Lock(FHandleMeasureWorkersLock);
  // Tested a second time because the worker was made, and its first reading taken, outside the
  // lock.
  if (!FHandleMeasureWorkers.count(Handle)) AddWorkerLocked(std::move(Worker));
}

void TOvCPUMeasure::ThreadDestroyed(IOvThread* Thread) {
  const win::HANDLE Handle = Thread->GetHandle();
  if (!Handle) return;
  // Declared before the lock, so it is destroyed after the lock is released. The thread's history
  // stays behind among the retired items.
  TWorker Removed;  // freed outside the lock
  std::lock_guard Lock(FHandleMeasureWorkersLock);
  Removed = RemoveWorkerLocked(Handle);
  // The handle may be handed out again to a thread nobody froze.
  FFrozenHandles.erase(std::remove(FFrozenHandles.begin(), FFrozenHandles.end(), Handle), FFrozenHandles.end());
}

}  // namespace loomwatch
