#pragma once
// The host's debugger: the debugger services' model, the debugged processes and threads (each process
// runs one simulated debuggee, host/Debuggee.h), source breakpoints and projects.
//
// Launching (Launch): every debugger notifier hears BeforeProgramLaunch with the project (any false
// cancels); the process is created with the threads that start at once, the notifiers hear
// ProcessCreated, the process becomes the current one (CurrentProcessChanged) and runs.
//
// A running process advances with the host's clock (a 10 ms timer of the main loop; the time since the
// last advance is handed to the debuggee). When it stops, in order: the thread that stopped it becomes
// the current thread (the process notifiers hear CurrentThreadChanged), every thread's notifiers hear
// ThreadNotify(2), and the process state becomes 3 (the debugger notifiers hear ProcessStateChanged).
// Running again: ThreadNotify(1) to every thread, state 1. Pause: state 2, then 4 (paused by the user),
// each notified. A thread that starts is announced with ThreadCreated to the process notifiers; one that
// ends with ThreadDestroyed, after which its own notifiers get Destroyed. When the main thread ends or
// the process is terminated: the remaining threads end as above, the state becomes 6 (notified), the
// debugger notifiers hear ProcessDestroyed, the process's own notifiers get Destroyed, and when it was
// the current process the next one (or none) becomes current (CurrentProcessChanged).
//
// The editor's "Set Next Statement" moves the current thread of the current process at once when the
// process is paused and the line is a statement of the routine it stands in.
//
// Host objects handed out stay valid after their process or thread has gone: they answer nothing then.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/Debuggee.h"
#include "host/NotifierList.h"
#include "hostapi/HostDebugger.h"
#include "rtl/InterfacedObject.h"

namespace vcl {
class TTimer;
}

namespace host {

class THost;
class THostDebugger;
class THostProcess;
class TService;

// The personality identifiers of the IDE.
inline constexpr char PascalPersonality[] = "Ostrel.Personality";
inline constexpr char CppPersonality[] = "Tresmont.Personality";

// The project a program is launched from.
class THostProject : public rtl::TInterfacedObject, public hostapi::IHSAProject {
  OV_CLASS(THostProject, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, hostapi::IHSAModule, hostapi::IHSAProject)
public:
  THostProject(std::string AFileName, std::string APersonality);
  std::string GetFileName() override { return FFileName; }
  int32_t GetModuleFileCount() override { return 0; }
  rtl::IPtr<hostapi::IHSAEditor> GetModuleFileEditor(int32_t) override { return nullptr; }
  void ShowFilename(const std::string&) override {}
  int32_t AddNotifier(hostapi::IHSAModuleNotifier* Notifier) override { return FNotifiers.Add(Notifier); }
  void RemoveNotifier(int32_t Index) override { FNotifiers.Remove(Index); }
  std::string GetPersonality() override { return FPersonality; }

private:
  std::string FFileName;
  std::string FPersonality;
  TNotifierList<hostapi::IHSAModuleNotifier> FNotifiers;
};

class THostThread : public rtl::TInterfacedObject,
                    public hostapi::IHSAThread,
                    public hostapi::IHSACallStackViewServices {
  OV_CLASS(THostThread, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, hostapi::IHSAThread, hostapi::IHSACallStackViewServices)
public:
  THostThread(THostProcess* AProcess, int32_t AIndex);

  hostapi::THSAThreadState GetState() override;
  std::string GetStateText() override;
  uint32_t GetOSThreadID() override { return FId; }
  std::string GetThreadName() override;
  bool GetFrozen() override;
  std::string GetCurrentFile() override;
  int32_t GetCurrentLine() override;
  rtl::IPtr<hostapi::IHSAProcess> GetOwningProcess() override;
  hostapi::THSACallStackState StartCallStackAccess() override;
  void EndCallStackAccess() override { FAccessing = false; }
  int32_t GetCallCount() override;
  std::string GetCallHeader(int32_t Index) override;
  void GetCallPos(int32_t Index, std::string& FileName, int32_t& LineNum) override;
  int32_t AddNotifier(hostapi::IHSAThreadNotifier* Notifier) override { return FNotifiers.Add(Notifier); }
  void RemoveNotifier(int32_t Index) override { FNotifiers.Remove(Index); }
  void ShowCallStackEntry(int32_t Index, int32_t Flags) override;

  THostProcess* Process() const { return FProcess; }
  int32_t Index() const { return FIndex; }  // in the debuggee
  bool Attached() const { return FProcess != nullptr; }
  TNotifierList<hostapi::IHSAThreadNotifier>& Notifiers() { return FNotifiers; }
  // The thread ended: its notifiers get Destroyed and it answers nothing from now on.
  void Detach();

private:
  const TDebuggeeFrame* Frame(int32_t Index) const;  // 1-based from the top; nullptr outside

  THostProcess* FProcess;
  int32_t FIndex;
  uint32_t FId;
  bool FAccessing = false;
  TNotifierList<hostapi::IHSAThreadNotifier> FNotifiers;
};

class THostProcess : public rtl::TInterfacedObject, public hostapi::IHSAProcess {
  OV_CLASS(THostProcess, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, hostapi::IHSAProcess)
public:
  THostProcess(THostDebugger* ADebugger, TDebuggeeProgram Program);
  ~THostProcess() override;

  hostapi::THSAProcessState GetProcessState() override { return FState; }
  uint32_t GetOSProcessID() override { return FDebuggee ? FDebuggee->ProcessId() : 0; }
  int32_t GetProcessType() override { return FPlatform; }
  int32_t GetThreadCount() override { return static_cast<int32_t>(FThreads.size()); }
  rtl::IPtr<hostapi::IHSAThread> GetThread(int32_t Index) override;
  rtl::IPtr<hostapi::IHSAThread> GetCurrentThread() override;
  void SetCurrentThread(hostapi::IHSAThread* Thread) override;
  void Run(hostapi::THSARunMode Mode) override;
  void Pause() override;
  void Terminate() override;
  int32_t AddNotifier(hostapi::IHSAProcessNotifier* Notifier) override { return FNotifiers.Add(Notifier); }
  void RemoveNotifier(int32_t Index) override { FNotifiers.Remove(Index); }
  std::string GetExeName() override { return FExeName; }

  const std::string& Name() const { return FName; }
  bool Attached() const { return FDebugger != nullptr; }
  bool Running() const { return FState == hostapi::THSAProcessState::psRunning; }
  bool Paused() const;
  TDebuggee* Debuggee() const { return FDebuggee.get(); }
  THostThread* Threads(int32_t Index) const { return FThreads.at(static_cast<size_t>(Index)).Get(); }
  THostThread* CurrentThread() const { return FCurrent.Get(); }
  // The thread of the process with that OS id, or with that name (without regard to case); nil for none.
  THostThread* FindThread(const std::string& NameOrId) const;
  // The thread that stopped the process at a breakpoint (nil when it stopped otherwise or runs).
  THostThread* BreakpointThread() const { return FBreakpointThread.Get(); }
  // The thread that raised the exception (state 7) or faulted (state 5) the process stands at.
  THostThread* RaisingThread() const { return FRaisingThread.Get(); }
  TNotifierList<hostapi::IHSAProcessNotifier>& Notifiers() { return FNotifiers; }

  // Moves the process on by Ms of simulated time (the timer does this with the clock's time).
  void Advance(uint64_t Ms);
  // The clock's time since the last advance is handed on (only while running).
  void Tick();
  // The current thread moves to (FileName, Line); false when it cannot.
  bool SetNextStatement(const std::string& FileName, int32_t Line);

private:
  friend class THostDebugger;
  friend class THostThread;
  void ThreadStarted(int32_t Index);
  void ThreadEnded(int32_t Index);
  void SetState(hostapi::THSAProcessState Value);
  void MakeCurrent(THostThread* Thread);
  // The run ended at a breakpoint, a step's end (State 3), an exception (7) or a fault (5).
  void Stopped(THostThread* Culprit, bool AtBreakpoint, hostapi::THSAProcessState State = hostapi::THSAProcessState::psStopped);
  void Ended();
  void Detach();

  THostDebugger* FDebugger;
  std::unique_ptr<TDebuggee> FDebuggee;
  std::string FName;
  std::string FExeName;
  int32_t FPlatform;
  hostapi::THSAProcessState FState = hostapi::THSAProcessState::psNothing;
  std::vector<rtl::IPtr<THostThread>> FThreads;  // threads that run now, in the order they started
  rtl::IPtr<THostThread> FCurrent;
  rtl::IPtr<THostThread> FBreakpointThread;
  rtl::IPtr<THostThread> FRaisingThread;
  TNotifierList<hostapi::IHSAProcessNotifier> FNotifiers;
  uint64_t FLastTick = 0;
};

class THostBreakpoint : public rtl::TInterfacedObject, public hostapi::IHSABreakpoint {
  OV_CLASS(THostBreakpoint, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, hostapi::IHSABreakpoint)
public:
  THostBreakpoint(THostDebugger* ADebugger, std::string AFileName, int32_t ALine);
  std::string GetFileName() override { return FFileName; }
  int32_t GetLineNumber() override { return FLine; }
  bool GetEnabled() override { return FEnabled; }
  void SetEnabled(bool Value) override;
  bool GetValidInCurrentProcess() override;
  std::string GetThreadCondition() override { return FThreadCondition; }
  void SetThreadCondition(const std::string& Value) override;
  bool EditProperties() override;

  // Whether the thread (name, OS id) stops here when it arrives.
  bool Matches(const std::string& FileName, int32_t Line, const std::string& ThreadName, uint32_t ThreadId) const;
  void Detach() { FDebugger = nullptr; }

private:
  void Changed();

  THostDebugger* FDebugger;
  std::string FFileName;
  int32_t FLine;
  bool FEnabled = true;
  std::string FThreadCondition;
};

class THostDebugger {
public:
  explicit THostDebugger(THost* AHost);
  ~THostDebugger();
  THostDebugger(const THostDebugger&) = delete;
  THostDebugger& operator=(const THostDebugger&) = delete;

  THost* Host() const { return FHost; }
  TNotifierList<hostapi::IHSADebuggerNotifier>& Notifiers() { return FNotifiers; }

  // Launches the program (see above); nil when a notifier cancelled the launch.
  THostProcess* Launch(TDebuggeeProgram Program, hostapi::IHSAProject* Project);
  // Launches the program file from a project beside it (the file's name with ".dproj") of that
  // personality (ActiveProject.cpp); EDebuggeeFormatError for a program that cannot be read.
  THostProcess* LaunchFile(const std::string& ProgramFile, const std::string& Personality);
  int32_t ProcessCount() const { return static_cast<int32_t>(FProcesses.size()); }
  THostProcess* Processes(int32_t Index) const { return FProcesses.at(static_cast<size_t>(Index)).Get(); }
  THostProcess* CurrentProcess() const { return FCurrent.Get(); }
  // Makes Process (one of the debugger's, or nil) current; CurrentProcessChanged when it changes.
  void SetCurrentProcess(THostProcess* Process);

  int32_t BreakpointCount() const { return static_cast<int32_t>(FBreakpoints.size()); }
  THostBreakpoint* Breakpoints(int32_t Index) const { return FBreakpoints.at(static_cast<size_t>(Index)).Get(); }
  // A new enabled breakpoint (the file name made absolute); BreakpointAdded.
  THostBreakpoint* AddBreakpoint(const std::string& FileName, int32_t Line);
  // BreakpointDeleted; false for a breakpoint the debugger does not hold.
  bool RemoveBreakpoint(hostapi::IHSABreakpoint* Breakpoint);
  THostBreakpoint* FindBreakpoint(const std::string& FileName, int32_t Line) const;
  void BreakpointChanged(THostBreakpoint* Breakpoint);
  // Whether any enabled breakpoint stops this thread at (FileName, Line).
  bool StopsAt(const std::string& FileName, int32_t Line, const std::string& ThreadName, uint32_t ThreadId) const;
  // Answers of the breakpoint properties dialog (true: confirmed); each dialog opened counts.
  void SetPropertiesDialogAnswer(bool Value) { FPropertiesAnswer = Value; }
  int32_t PropertiesDialogsShown() const { return FPropertiesShown; }
  bool ShowPropertiesDialog();

  // The call-stack entries shown through a thread's call-stack view: (thread id, 1-based index).
  const std::vector<std::pair<uint32_t, int32_t>>& ShownCallStackEntries() const { return FShownEntries; }
  void CallStackEntryShown(uint32_t ThreadId, int32_t Index) { FShownEntries.emplace_back(ThreadId, Index); }

  // The host stops: every process is terminated. Then the notifiers get Destroyed (CloseNotifiers).
  void TerminateAll();
  void CloseNotifiers();
  // The editor's "Set Next Statement".
  void NextStatementSet(const std::string& FileName, int32_t Line);

private:
  friend class THostProcess;
  void ProcessStateChanged(THostProcess* Process);
  void ProcessEnded(THostProcess* Process);
  void UpdateTimer();
  void TimerTick(rtl::TObject* Sender);

  THost* FHost;
  TNotifierList<hostapi::IHSADebuggerNotifier> FNotifiers;
  std::vector<rtl::IPtr<THostProcess>> FProcesses;
  rtl::IPtr<THostProcess> FCurrent;
  std::vector<rtl::IPtr<THostBreakpoint>> FBreakpoints;
  std::vector<std::pair<uint32_t, int32_t>> FShownEntries;
  vcl::TTimer* FTimer = nullptr;
  bool FPropertiesAnswer = false;
  int32_t FPropertiesShown = 0;
};

// The debugger services object the services answer IHSADebuggerServices with.
TService* CreateDebuggerServices(THost* Host);

}  // namespace host
