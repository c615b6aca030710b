#pragma once
// The plug-in's view of one debugged process: its threads as the host reports them, the host's current
// thread, the reaction to every state change (choosing the thread of interest at a stop, restoring the
// frozen threads after a single-thread command) and the run, step, pause and freeze commands.
//
// Run, StepInto, StepOver and RunUntilReturn thaw every thread first, except while a frozen-threads
// snapshot is pending: a single-thread command takes the snapshot, freezes the other threads and then
// runs or steps, and those freezes (and the ones the user made before) hold until the next pause
// restores the snapshot.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Loomwatch/Source/OvFileDiffList.h"
#include "Loomwatch/Source/OvListenerList.h"
#include "Loomwatch/Source/OvProcessThreadIntf.h"
#include "hostapi/HostDebugger.h"
#include "rtl/InterfacedObject.h"

namespace loomwatch {

class TProcessNotifier;

class TOvProcess : public rtl::TInterfacedObject, public IOvProcess, public IThreadListener {
  OV_CLASS(TOvProcess, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, IOvProcess, IThreadListener)
public:
  TOvProcess(hostapi::IHSAProcess* AHSAProcess, TPersonality APersonality);
  ~TOvProcess() override;
  void AfterConstruction() override;

  // IOvProcess
  void AddListener(IProcessListener* Listener) override;
  void RemoveListener(IProcessListener* Listener) override;
  void ProcessDestroyed() override;
  void StateChanged() override;
  rtl::IPtr<hostapi::IHSAProcess> GetHSAProcess() override { return FHSAProcess; }
  rtl::IPtr<IOvThread> GetCurrentThread() override { return FCurrentThread; }
  void SetCurrentThread(IOvThread* Value) override;
  uint32_t GetCurrentThreadId() override { return FCurrentThread ? FCurrentThread->GetThreadID() : 0; }
  std::vector<rtl::IPtr<IOvThread>> GetThreads() override { return FThreads; }
  win::HANDLE GetHandle() override;
  uint32_t GetProcessIdOS() override;
  rtl::IPtr<IOvThread> GetThreadById(uint32_t ID) override;
  rtl::IPtr<IOvThread> GetThreadByName(const std::string& Name) override;
  rtl::IPtr<IOvThread> GetThreadOfInterest() override;
  void SetThreadOfInterest(IOvThread* Value) override;
  rtl::IPtr<IOvThread> GetMainThread() override;
  int32_t GetPlatform() override { return FHSAProcess ? FHSAProcess->GetProcessType() : -1; }
  TPersonality GetPersonality() override { return FPersonality; }
  int32_t NewLineNumberForOrigLine(const std::string& Filename, int32_t Line) override;
  bool CanSetCurrentThread() override;
  TStateCheckResult ProcessAndThreadsInConsistentState(TExpectedState ExpectedState) override;
  void RecolorThreads() override;
  void Run() override { RunWith(hostapi::THSARunMode::rmRun); }
  void StepInto() override { RunWith(hostapi::THSARunMode::rmStepInto); }
  void StepOver() override { RunWith(hostapi::THSARunMode::rmStepOver); }
  void RunUntilReturn() override { RunWith(hostapi::THSARunMode::rmUntilReturn); }
  void Pause() override;
  void Terminate() override;
  void FreezeAllThreads(IOvThread* ExceptThread) override;
  void UnFreezeAllThreads(IOvThread* ExceptThread) override;
  void SnapshotFrozenThreadsForNextPause() override;
  void InvalidateCallStacks() override;

  // IThreadListener
  void ThreadStateChanged(IOvThread* Thread, int32_t Reason) override;
  void ThreadUIDetailsChanged(IOvThread* Thread) override;

  // The process notifier's events.
  void AddThread(hostapi::IHSAThread* HSAThread);
  void RemoveThread(hostapi::IHSAThread* HSAThread);
  // Follows the host's current thread; every thread's tags are built anew.
  void SelectCurrentThread(hostapi::IHSAThread* HSAThread);
  void RebuildThreadTags();
  void ClearAllThreadTags();
  // The watcher's event: every thread builds its tags anew on each editor of the file.
  void FileDiffChanged(const std::string& Filename, bool LinesAddedDeleted);

  hostapi::THSAProcessState State() const;
  IFileDiffWatcher* GetFileDiffWatcher() const { return FFileDiffWatcher.Get(); }
  bool HasFrozenThreadsSnapshot() const { return FFrozenThreadsSnapshot != nullptr; }

private:
  rtl::IPtr<IOvThread> FindThread(hostapi::IHSAThread* HSAThread) const;
  void RunWith(hostapi::THSARunMode Mode);
  void ApplyStateChange();
  void RestoreFrozenThreadsSnapshot();
  rtl::IPtr<IOvThread> FindThreadAtBreakpoint();
  void RemoveHostNotifier();
  std::vector<rtl::IPtr<IProcessListener>> ListenersCopy() const { return FListeners.Copy(); }

  rtl::IPtr<hostapi::IHSAProcess> FHSAProcess;
  TPersonality FPersonality;
  hostapi::THSAProcessState FPreviousState;
  std::vector<rtl::IPtr<IOvThread>> FThreads;
  rtl::IPtr<IOvThread> FCurrentThread;
  int32_t FNotifierIndex = -1;
  rtl::IPtr<TProcessNotifier> FNotifier;
  TListenerList<IProcessListener> FListeners;
  rtl::IPtr<IFileDiffWatcher> FFileDiffWatcher;
  win::HANDLE FHandle = nullptr;
  uint32_t FProcessId = 0;
  std::unique_ptr<std::map<uint32_t, bool>> FFrozenThreadsSnapshot;
  uint32_t FThreadOfInterestId = 0;
  uint32_t FMainThreadId = 0;
};

// The host process notifier of a TOvProcess.
class TProcessNotifier : public hostapi::TNotifierObjectFor<hostapi::IHSAProcessNotifier90> {
  OV_CLASS(TProcessNotifier, hostapi::TNotifierObject)
  OV_INTERFACES(hostapi::TNotifierObjectFor<hostapi::IHSAProcessNotifier90>, hostapi::IHSAProcessNotifier)
public:
  explicit TProcessNotifier(TOvProcess* AProcess) : FProcess(AProcess) {}
  static int32_t AddNotifier(TOvProcess* Process, rtl::IPtr<TProcessNotifier>& Made);
  static void RemoveNotifier(TOvProcess* Process, int32_t NotifIndex);
  void Detach() { FProcess = nullptr; }

  void Destroyed() override { FProcess = nullptr; }
  void ThreadCreated(hostapi::IHSAThread* Thread) override;
  void ThreadDestroyed(hostapi::IHSAThread* Thread) override;
  void ProcessModuleCreated() override {}
  void ProcessModuleDestroyed() override {}
  void CurrentThreadChanged(hostapi::IHSAThread* Thread) override;
  void ThreadListChanged() override {}

private:
  TOvProcess* FProcess;
};

}  // namespace loomwatch
