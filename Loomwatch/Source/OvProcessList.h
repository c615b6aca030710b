#pragma once
// The root of the debugger model: one process list per load of the plug-in mirrors the host
// debugger's processes as IOvProcess objects, knows the current one and tells its listeners when that
// changes. It learns of processes through TDebuggerNotifier, registered with the host's debugger
// services.
#include <cstdint>
#include <vector>

#include "Loomwatch/Source/OvListenerList.h"
#include "Loomwatch/Source/OvProcessThreadIntf.h"
#include "hostapi/HostDebugger.h"
#include "rtl/Object.h"

namespace loomwatch {

struct IProcessListListener : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{12C1E1AD-3EF0-4DC8-9AD0-452BABE2D13F}");
  virtual void CurrentProcessChanged(IOvProcess* Process) = 0;  // nil: none any more
};

class TDebuggerNotifier;

class TProcessList : public rtl::TObject {
  OV_CLASS(TProcessList, rtl::TObject)
public:
  // Registers a debugger notifier (none without host services or debugger services: index -1).
  TProcessList();
  // Unregisters the notifier, then releases the lists and the current process.
  ~TProcessList() override;

  // Assertion failure "Process list listener already attached" for one attached already.
  void AddListener(IProcessListListener* Listener);
  void RemoveListener(IProcessListListener* Listener);
  // The process whose host process is HSAProcess (by identity); nil for none.
  rtl::IPtr<IOvProcess> Find(hostapi::IHSAProcess* HSAProcess) const;
  // Assertion failure "Process already exists" for a known host process.
  void ProcessCreated(hostapi::IHSAProcess* HSAProcess);
  void ProcessDestroyed(hostapi::IHSAProcess* HSAProcess);
  // ProcessDestroyed for every process, then an empty list.
  void Clear();
  void SetCurrentProcess(IOvProcess* Process);
  // RecolorThreads on every process, in list order.
  void RecolorThreads();
  // The host's breakpoints changed: the gutter handler reads them again and the execution-point
  // markers look at their lines' breakpoints again.
  void BreakpointsChanged();

  IOvProcess* GetCurrentProcess() const { return FCurrentProcess.Get(); }
  const std::vector<rtl::IPtr<IOvProcess>>& Processes() const { return FProcesses; }
  int32_t GetNotifierIndex() const { return FNotifierIndex; }
  TPersonality GetPersonalityAboutToLaunch() const { return FPersonalityAboutToLaunch; }
  void SetPersonalityAboutToLaunch(TPersonality Value) { FPersonalityAboutToLaunch = Value; }

private:
  std::vector<rtl::IPtr<IOvProcess>> FProcesses;
  rtl::IPtr<IOvProcess> FCurrentProcess;
  TListenerList<IProcessListListener> FListeners;
  int32_t FNotifierIndex = -1;
  TPersonality FPersonalityAboutToLaunch = TPersonality::psUnknown;
  rtl::IPtr<TDebuggerNotifier> FNotifier;
};

// The host debugger notifier of a process list.
class TDebuggerNotifier : public hostapi::TNotifierObjectFor<hostapi::IHSADebuggerNotifier90> {
  OV_CLASS(TDebuggerNotifier, hostapi::TNotifierObject)
  OV_INTERFACES(hostapi::TNotifierObjectFor<hostapi::IHSADebuggerNotifier90>, hostapi::IHSADebuggerNotifier)
public:
  explicit TDebuggerNotifier(TProcessList* AProcessList) : FProcessList(AProcessList) {}

  // -1 and nothing made without the host's services or debugger services.
  static int32_t AddNotifier(TProcessList* Callback, rtl::IPtr<TDebuggerNotifier>* Made = nullptr);
  static void RemoveNotifier(int32_t NotifIndex);

  bool Valid() const { return FProcessList != nullptr; }
  // The list goes away: nothing reaches it any more.
  void Detach() { FProcessList = nullptr; }

  void Destroyed() override;
  void ProcessCreated(hostapi::IHSAProcess* Process) override;
  void ProcessDestroyed(hostapi::IHSAProcess* Process) override;
  // Each is BreakpointsChanged; the breakpoint itself is not looked at.
  void BreakpointAdded(hostapi::IHSABreakpoint*) override;
  void BreakpointDeleted(hostapi::IHSABreakpoint*) override;
  void BreakpointChanged(hostapi::IHSABreakpoint*) override;
  void CurrentProcessChanged(hostapi::IHSAProcess* Process) override;
  void ProcessStateChanged(hostapi::IHSAProcess* Process) override;
  bool BeforeProgramLaunch(hostapi::IHSAProject* Project) override;
  void ProcessMemoryChanged() override {}

  // The personality of a project, by its identifier.
  static TPersonality PersonalityOf(hostapi::IHSAProject* Project);

private:
  TProcessList* FProcessList;
};

// The plug-in's process list (nil while the wizard does not exist).
TProcessList* ProcessList();
// Made and freed by the wizard; a second one is an assertion failure.
TProcessList* CreateProcessList();
void FreeProcessList();
// The unit's initialization clears the global; its finalization frees a list still there (errors
// swallowed).
void InitializeOvProcessList();
void FinalizeOvProcessList();

}  // namespace loomwatch
