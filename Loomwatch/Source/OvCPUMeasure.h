#pragma once
// CPU measurement of the debugged process and its threads. A worker thread of the measurer samples, every
// interval (250 ms), the processor time the followed process and each of its threads used, keeps the
// samples, and tells the listeners (the CPU charts) on the main thread, through queued calls, that new
// samples are there. The measurer follows the process list's current process and that process's threads
// and states; frozen threads are not sampled.
//
// Samples belong to the item they measure (a process or thread by its id and start time), not to the
// handle value: handles are tokens that can be handed out again once closed, and a new thread must not
// inherit a dead one's history. A handle names the item whose worker was last made for it. Each item
// keeps its last CPUMeasurementsKept samples; the items no longer measured keep theirs until
// CPURetiredItemsKept newer ones have retired, so memory stays bounded however long the session runs.
// Counts stay those of every sample taken, so a chart that asks for the samples after the count it has
// gets exactly the new ones.
//
// Threads and locks: everything but the sampling runs on the main thread. The workers, the samples and
// the frozen handles are guarded by one lock, the listeners by another; the sampling thread takes the
// first to sample and then the second to queue its notifications, the main thread never holds both.
// An exception while one worker samples is reported on the main thread (Application->HandleException)
// and that worker is dropped; the others go on being sampled.
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Loomwatch/Source/OvProcessList.h"
#include "Loomwatch/Source/OvProcessThreadIntf.h"
#include "Shared/OvRefcountedObjects.h"
#include "rtl/Interface.h"
#include "rtl/SyncObjs.h"
#include "rtl/Threads.h"
#include "win/Threads.h"

namespace vcl {
class TTimer;
}

namespace loomwatch {

// An item's kernel and user time in a sampling interval, as shares of the whole system's kernel plus
// user time in that interval (0..1; the system's time includes idle time, so these are shares of all
// processors).
struct TProcessCPUMeasurement {
  float FKernel = 0;
  float FUser = 0;
  static TProcessCPUMeasurement Create(float Kernel, float User) { return {Kernel, User}; }
};
using TProcessCPUMeasurementArray = std::vector<TProcessCPUMeasurement>;

// GetProcessTimes or GetThreadTimes.
using TGetItemTimes = win::BOOL (*)(win::HANDLE, win::FILETIME*, win::FILETIME*, win::FILETIME*, win::FILETIME*);

enum class TOvCPUMeasureStatus { csUnknown, csOk, csNotMeasureable, csNoHandle, csNoProcess };

struct ICPUListener : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{DA8729C0-CD0F-4FAF-90F0-70E45594A0F6}");
  // New samples exist for that handle (0 for listeners registered for all handles).
  virtual void NewMeasurementNotification(uintptr_t ItemHandle) = 0;
  virtual void MeasuringChanged(bool NewMeasuring) = 0;
};

// What a worker measures: a process or a thread, by its id and the time it was created (ids and handles
// alone can come back for another object).
struct TCPUItemKey {
  bool FIsProcess = false;
  win::DWORD FId = 0;
  uint64_t FCreationTime = 0;
  auto operator<=>(const TCPUItemKey&) const = default;
};

// Samples one process or thread handle: each MeasureNow gives its times since the last one as shares
// of the system's. The concrete workers take their first reading when they are made; assertion
// failure "Assertion failure" when the handle is 0 or that reading fails. A worker is used by one
// thread at a time.
class TOvCPUMeasureWorkerAbstract {
public:
  virtual ~TOvCPUMeasureWorkerAbstract() = default;
  TOvCPUMeasureWorkerAbstract(const TOvCPUMeasureWorkerAbstract&) = delete;
  TOvCPUMeasureWorkerAbstract& operator=(const TOvCPUMeasureWorkerAbstract&) = delete;

  win::HANDLE GetItemHandle() const { return FItemHandle; }
  bool GetInitialized() const { return FInitialized; }
  // The item measured, as the first reading found it.
  const TCPUItemKey& GetItemKey() const { return FItemKey; }
  // One sample; (0, 0) when a reading fails (the last values stay), when the handle now reads another
  // item than the first reading did, or when no system time passed.
  TProcessCPUMeasurement MeasureNow();

protected:
  explicit TOvCPUMeasureWorkerAbstract(win::HANDLE ItemHandle) : FItemHandle(ItemHandle) {}
  virtual TGetItemTimes GetItemTimesMethod() const = 0;
  virtual bool IsProcessWorker() const = 0;
  // The first reading; assertion failure when the handle is 0, there is no times function, the
  // worker is initialized already, or a reading fails.
  void Initialize();

private:
  bool ReadTimes(uint64_t& SysKernel, uint64_t& SysUser, uint64_t& ItemKernel, uint64_t& ItemUser,
                 uint64_t& Creation) const;

  win::HANDLE FItemHandle;
  TCPUItemKey FItemKey;
  uint64_t FLastSysKernel = 0, FLastSysUser = 0, FLastItemKernel = 0, FLastItemUser = 0;
  bool FInitialized = false;
};

class TOvProcessCPUMeasureWorker final : public TOvCPUMeasureWorkerAbstract {
public:
  explicit TOvProcessCPUMeasureWorker(win::HANDLE ProcessHandle);

protected:
  TGetItemTimes GetItemTimesMethod() const override { return &win::GetProcessTimes; }
  bool IsProcessWorker() const override { return true; }
};

class TOvThreadCPUMeasureWorker final : public TOvCPUMeasureWorkerAbstract {
public:
  explicit TOvThreadCPUMeasureWorker(win::HANDLE ThreadHandle);

protected:
  TGetItemTimes GetItemTimesMethod() const override { return &win::GetThreadTimes; }
  bool IsProcessWorker() const override { return false; }
};

// The samples kept per item: a minute at the default interval, more than a chart shows (its last 20 by
// default), so a chart that starts listening late still fills at once.
inline constexpr size_t CPUMeasurementsKept = 240;
// Items no longer measured (their thread ended, or the process was detached) whose samples are kept, in
// case the item is measured again; past this the longest retired go.
inline constexpr size_t CPURetiredItemsKept = 64;

class TOvCPUMeasure;

// The sampling thread: waits the interval (or for the measurer's event), then samples while CanMeasure.
class TCPUMeasureThread : public rtl::TThread {
  OV_CLASS(TCPUMeasureThread, rtl::TThread)
public:
  explicit TCPUMeasureThread(TOvCPUMeasure* AOwner) : rtl::TThread(false), FOwnerCPUMeasure(AOwner) {}
  bool GetCanMeasure() const { return FCanMeasure.load(); }
  void SetCanMeasure(bool Value) { FCanMeasure.store(Value); }

protected:
  void Execute() override;
  void TerminatedSet() override;  // wakes the thread, so it ends at once

private:
  TOvCPUMeasure* FOwnerCPUMeasure;
  std::atomic<bool> FCanMeasure{false};
};

class TOvCPUMeasure : public penmark::TNonRefcountedObject, public IProcessListListener, public IProcessListener {
  OV_CLASS(TOvCPUMeasure, penmark::TNonRefcountedObject)
  OV_INTERFACES(penmark::TNonRefcountedObject, IProcessListListener, IProcessListener)
public:
  // Made with rtl::Create and freed with Free. AfterConstruction starts the sampling thread, follows
  // the process list (assertion failure without one) and attaches to its current process when it can;
  // until then the 100 ms timer retries. BeforeDestruction leaves the process list and the process,
  // runs the notifications queued so far and stops the sampling thread.
  TOvCPUMeasure();
  ~TOvCPUMeasure() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;

  // Assertion failure for a nil listener. Key 0 hears of every sampling pass; a listener may be
  // registered more than once and then hears as often.
  void RegisterListener(uintptr_t ItemHandle, ICPUListener* Listener);
  // Assertion failure when the listener is not registered for that handle; removes it once.
  void UnregisterListener(uintptr_t ItemHandle, ICPUListener* Listener);
  // A frozen thread's handle is not sampled until it is thawed.
  void ThreadFrozenOrThawed(win::HANDLE ThreadHandle, bool Frozen);
  // Results := the handle's item's samples after the first LastCount (only the kept ones, oldest
  // first; none when LastCount is not below the count); answers how many samples were taken of it
  // (0 for a handle never measured).
  uint64_t GetMeasurements(uintptr_t ItemHandle, uint64_t LastCount, TProcessCPUMeasurementArray& Results);
  TOvCPUMeasureStatus GetStatus();

  uint32_t GetIntervalMs() const { return FIntervalMs.load(); }
  // Wakes the sampling thread, whose next wait uses the new interval; 0 stops sampling.
  void SetIntervalMs(uint32_t Value);
  // Samples per second (0 while the interval is 0).
  uint32_t GetSampleRate() const;
  bool GetMeasuring() const { return FThread && FThread->GetCanMeasure(); }

  // IProcessListListener
  void CurrentProcessChanged(IOvProcess* Process) override;
  // IProcessListener
  void StateChanged(hostapi::THSAProcessState NewState) override;
  void ThreadCreated(IOvThread* Thread) override;
  void ThreadDestroyed(IOvThread* Thread) override;
  void CurrentThreadChanged(IOvThread*) override {}

  // One sampling pass now, on the calling thread (the sampling thread makes one every interval while
  // CanMeasure): every worker not frozen takes a sample, then the listeners' notifications are queued.
  void MeasureAll();

protected:
  using TWorker = std::unique_ptr<TOvCPUMeasureWorkerAbstract>;
  // A worker for a process or thread handle (assertion failure when it cannot take its first reading).
  virtual TWorker CreateWorker(win::HANDLE Handle, bool IsProcess);

private:
  friend class TCPUMeasureThread;
  struct THistory {
    std::deque<TProcessCPUMeasurement> FSamples;  // the last ones, oldest first
    uint64_t FCount = 0;                          // every sample taken
    win::HANDLE FHandle = nullptr;                // the handle that names the item now
  };

  void TryAttach();
  void StopThread();
  void Attach(IOvProcess* Process);
  void Detach();
  void TimerTick(rtl::TObject* Sender);
  void NotifyMeasuringChanged();

  // With FHandleMeasureWorkersLock held.
  void AddWorkerLocked(TWorker Worker);
  TWorker RemoveWorkerLocked(win::HANDLE Handle);
  void EraseHistoryLocked(TCPUItemKey Key);  // a copy: callers pass keys held by the maps it erases from

  std::mutex FHandleMeasureWorkersLock;
  std::map<win::HANDLE, TWorker> FHandleMeasureWorkers;
  std::map<TCPUItemKey, THistory> FMeasurements;
  std::map<win::HANDLE, TCPUItemKey> FHandleItems;
  std::deque<TCPUItemKey> FRetiredItems;  // oldest first
  std::vector<win::HANDLE> FFrozenHandles;

  std::mutex FListenersLock;
  std::map<uintptr_t, std::vector<rtl::IPtr<ICPUListener>>> FListeners;

  rtl::TEvent FThreadEvent{false, false};
  rtl::IPtr<IOvProcess> FProcess;
  win::HANDLE FProcessHandle = nullptr;
  std::atomic<uint32_t> FIntervalMs{250};
  TCPUMeasureThread* FThread = nullptr;
  vcl::TTimer* FMeasureProcessTimer = nullptr;
};

// The plug-in's CPU measurer (nil while the wizard does not exist).
TOvCPUMeasure* CPUMeasure();
// Made and freed by the wizard; a second one is an assertion failure.
TOvCPUMeasure* CreateCPUMeasure();
void FreeCPUMeasure();

}  // namespace loomwatch
