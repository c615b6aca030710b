#pragma once
// The IDE host's debugger interfaces: the debugger services with their notifier, debugged processes
// and threads with theirs, source breakpoints, and the about-box and splash-screen services. All are
// reached from VantrellIDEServices by interface query (threads also answer the call-stack view,
// IHSACallStackViewServices in HostAPI.h).
//
// Host values are plain numbers, as the host's enumerations give them:
// - process states (THSAProcessState) 0 to 8; "paused" is 3, 4, 5 or 7;
// - thread states (THSAThreadState): 0 stopped, 1 running, 2 blocked (waiting), 3 and 4 without a
//   usable call stack (4: the thread that faulted);
// - run modes (THSARunMode) 0 run, 4 step into, 5 step over, 10 run until the routine returns;
// - thread-notification reasons: 1 the thread runs, 2 it stopped;
// - call-stack access (THSACallStackState): 0 accessible, 1 failed, 2 not available yet;
// - platforms (GetProcessType) 0 to 7, as PlatformDisplayName names them.
//
// Call-stack entries are numbered from 1 (the top) and read between StartCallStackAccess and
// EndCallStackAccess. As elsewhere in HostAPI.h, interface parameters are not counted and results are.
#include <cstdint>
#include <string>

#include "hostapi/HostAPI.h"

namespace vcl {
class TBitmap;
}

namespace hostapi {

struct IHSAProcess;
struct IHSAThread;
struct IHSABreakpoint;

enum class THSAProcessState : int32_t {
  psNothing = 0,
  psRunning = 1,
  psStopping = 2,
  psStopped = 3,  // the ordinary pause: a breakpoint, the end of a step
  psPaused = 4,   // paused by the user
  psFault = 5,
  psTerminated = 6,
  psException = 7,
  psNoProcess = 8
};

enum class THSAThreadState : int32_t { tsStopped = 0, tsRunning = 1, tsBlocked = 2, tsNone = 3, tsOther = 4 };

enum class THSARunMode : int32_t { rmRun = 0, rmStepInto = 4, rmStepOver = 5, rmUntilReturn = 10 };

enum class THSACallStackState : int32_t { csAccessible = 0, csFailed = 1, csWait = 2 };

inline constexpr int32_t ThreadNotifyRunning = 1;
inline constexpr int32_t ThreadNotifyStopped = 2;

// ------------------------------------------------------------------------------------------------
// Notifiers

// Registered with a thread.
struct IHSAThreadNotifier : IHSANotifier {
  static constexpr rtl::TGUID IID = OV_GUID("{86D5B04D-8AC3-4B18-AC9D-DDE985ABAD25}");
  virtual void ThreadNotify(int32_t Reason) = 0;
  // Results of evaluations and modifications the notifier asked for (the system asks for none).
  virtual void EvaluteComplete(const std::string& ExprStr, const std::string& ResultStr, bool CanModify,
                               uint32_t ResultAddress, uint32_t ResultSize, int32_t ReturnCode) = 0;
  virtual void ModifyComplete(const std::string& ExprStr, const std::string& ResultStr, int32_t ReturnCode) = 0;
};

// The thread notifier with 64-bit result addresses.
struct IHSAThreadNotifier160 : IHSAThreadNotifier {
  static constexpr rtl::TGUID IID = OV_GUID("{AFA5D156-7260-4B33-9AF9-7C28149396BB}");
  virtual void EvaluateComplete(const std::string& ExprStr, const std::string& ResultStr, bool CanModify,
                                uint64_t ResultAddress, uint32_t ResultSize, int32_t ReturnCode) = 0;
};

// Registered with a process.
struct IHSAProcessNotifier : IHSANotifier {
  static constexpr rtl::TGUID IID = OV_GUID("{201D0B18-32EF-46E7-B329-582B4673D765}");
  virtual void ThreadCreated(IHSAThread* Thread) = 0;
  virtual void ThreadDestroyed(IHSAThread* Thread) = 0;
  virtual void ProcessModuleCreated() = 0;
  virtual void ProcessModuleDestroyed() = 0;
};

struct IHSAProcessNotifier90 : IHSAProcessNotifier {
  static constexpr rtl::TGUID IID = OV_GUID("{6287430F-B4F6-4D2E-B178-F2084968CE90}");
  // The process's current thread changed (nil: none).
  virtual void CurrentThreadChanged(IHSAThread* Thread) = 0;
  virtual void ThreadListChanged() = 0;
};

// Registered with the debugger services.
struct IHSADebuggerNotifier : IHSANotifier {
  static constexpr rtl::TGUID IID = OV_GUID("{7CCD3D4B-E253-46B3-B23A-F1E2758AF7B6}");
  virtual void ProcessCreated(IHSAProcess* Process) = 0;
  virtual void ProcessDestroyed(IHSAProcess* Process) = 0;
  virtual void BreakpointAdded(IHSABreakpoint* Breakpoint) = 0;
  virtual void BreakpointDeleted(IHSABreakpoint* Breakpoint) = 0;
};

struct IHSADebuggerNotifier90 : IHSADebuggerNotifier {
  static constexpr rtl::TGUID IID = OV_GUID("{6D95ADDC-5B1F-43C2-ABEA-10E2616AFAD0}");
  virtual void BreakpointChanged(IHSABreakpoint* Breakpoint) = 0;
  virtual void CurrentProcessChanged(IHSAProcess* Process) = 0;  // nil: none
  virtual void ProcessStateChanged(IHSAProcess* Process) = 0;
  // A program of Project is about to be launched; false cancels the launch.
  virtual bool BeforeProgramLaunch(IHSAProject* Project) = 0;
  virtual void ProcessMemoryChanged() = 0;
};

// ------------------------------------------------------------------------------------------------
// Debugger objects

struct IHSAThread : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{55DC7B18-1C90-4939-91D1-FE51C0F5731E}");
  virtual THSAThreadState GetState() = 0;
  // What the host's thread view shows as the state: "Breakpoint", "Stopped", "Running", "Suspended".
  virtual std::string GetStateText() = 0;
  virtual uint32_t GetOSThreadID() = 0;
  virtual std::string GetThreadName() = 0;  // "" for an unnamed thread
  // Whether the thread is suspended through the operating system (by anybody).
  virtual bool GetFrozen() = 0;
  // The source position the thread stands at (its top entry with source): "" and 0 when none.
  virtual std::string GetCurrentFile() = 0;
  virtual int32_t GetCurrentLine() = 0;
  virtual rtl::IPtr<IHSAProcess> GetOwningProcess() = 0;  // nil once the thread is gone
  virtual THSACallStackState StartCallStackAccess() = 0;
  virtual void EndCallStackAccess() = 0;
  virtual int32_t GetCallCount() = 0;
  // The description of entry Index (1-based): a routine with source reads "Unit.Routine()", one
  // without source ":<address> <module>.<routine> + $<offset>".
  virtual std::string GetCallHeader(int32_t Index) = 0;
  // The source position of entry Index; "" and 0 for an entry without source.
  virtual void GetCallPos(int32_t Index, std::string& FileName, int32_t& LineNum) = 0;
  virtual int32_t AddNotifier(IHSAThreadNotifier* Notifier) = 0;
  virtual void RemoveNotifier(int32_t Index) = 0;
};

struct IHSAProcess : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{8FE25C7F-8D5C-421B-90C1-BFDDBAA99ABE}");
  virtual THSAProcessState GetProcessState() = 0;
  virtual uint32_t GetOSProcessID() = 0;
  virtual int32_t GetProcessType() = 0;  // the platform
  virtual int32_t GetThreadCount() = 0;
  virtual rtl::IPtr<IHSAThread> GetThread(int32_t Index) = 0;
  virtual rtl::IPtr<IHSAThread> GetCurrentThread() = 0;
  // Makes Thread the current thread; the process notifiers hear CurrentThreadChanged during the call.
  // Only while the process is paused; otherwise nothing changes.
  virtual void SetCurrentThread(IHSAThread* Thread) = 0;
  // Runs or steps the process (steps act on the current thread); only while it is paused.
  virtual void Run(THSARunMode Mode) = 0;
  virtual void Pause() = 0;
  virtual void Terminate() = 0;
  virtual int32_t AddNotifier(IHSAProcessNotifier* Notifier) = 0;
  virtual void RemoveNotifier(int32_t Index) = 0;
  // The full file name of the executable the process runs ("" when the host cannot tell).
  virtual std::string GetExeName() = 0;
};

// A source breakpoint.
struct IHSABreakpoint : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{E3B61A02-1EFD-4977-A678-4321F906336C}");
  virtual std::string GetFileName() = 0;
  virtual int32_t GetLineNumber() = 0;
  virtual bool GetEnabled() = 0;
  virtual void SetEnabled(bool Value) = 0;
  // Whether the current process has code at the breakpoint's line (true while there is no process).
  virtual bool GetValidInCurrentProcess() = 0;
  // Only a thread of this name (without regard to case) or decimal id stops here; "" any thread.
  virtual std::string GetThreadCondition() = 0;
  virtual void SetThreadCondition(const std::string& Value) = 0;
  // Opens the breakpoint's properties dialog; whether the user confirmed it.
  virtual bool EditProperties() = 0;
};

// ------------------------------------------------------------------------------------------------
// Services

struct IHSADebuggerServices : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{DCA31647-346B-496A-9C14-BB0F517EA08F}");
  virtual int32_t AddNotifier(IHSADebuggerNotifier* Notifier) = 0;
  virtual void RemoveNotifier(int32_t Index) = 0;
  virtual int32_t GetProcessCount() = 0;
  virtual rtl::IPtr<IHSAProcess> GetProcess(int32_t Index) = 0;
  virtual rtl::IPtr<IHSAProcess> GetCurrentProcess() = 0;
  virtual void SetCurrentProcess(IHSAProcess* Process) = 0;
  virtual int32_t GetSourceBkptCount() = 0;
  virtual rtl::IPtr<IHSABreakpoint> GetSourceBkpt(int32_t Index) = 0;
  // A new, enabled source breakpoint (Process may be nil); the notifiers hear BreakpointAdded.
  virtual rtl::IPtr<IHSABreakpoint> NewSourceBreakpoint(const std::string& FileName, int32_t LineNumber,
                                                        IHSAProcess* Process) = 0;
  // The notifiers hear BreakpointDeleted; nothing for a breakpoint the services do not hold.
  virtual void RemoveBreakpoint(IHSABreakpoint* Breakpoint) = 0;
};

// The IDE's about box: one entry per plug-in. The host copies the image.
struct IHSAAboutBoxServices : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{165F8181-2CE1-407C-80F9-3F5F0F04ACC9}");
  virtual int32_t AddPluginInfo(const std::string& Title, const std::string& Description, vcl::TBitmap* Image,
                                bool IsUnregistered = false, const std::string& LicenseStatus = "",
                                const std::string& SKUName = "") = 0;
  // Nothing for an index that names no entry (any more).
  virtual void RemovePluginInfo(int32_t Index) = 0;
};

// The IDE's splash screen: one line per plug-in. The host copies the image.
struct IHSASplashScreenServices : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{4FF3CA0B-FEF4-4ED0-B471-6F0A91AA5271}");
  virtual void AddPluginBitmap(const std::string& Caption, vcl::TBitmap* Image, bool IsUnregistered = false,
                               const std::string& LicenseStatus = "", const std::string& SKUName = "") = 0;
};

}  // namespace hostapi
