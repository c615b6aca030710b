#pragma once
// The debugger plug-in's model of the debugged processes and their threads, as the windows, the CPU
// measurer and the editor decorations see it: IOvProcess and IOvThread with their listeners.
//
// Host values are the host's numbers (hostapi/HostDebugger.h): process states 0 to 8 ("paused" is 3,
// 4, 5 or 7), thread states (0 stopped, 1 running, 3 and 4 without a usable call stack), platforms.
//
// IOvThread lists, in slot order, the thread's identity, colour, editor tags, execution point, call
// stack, state, freezing and current-thread operations. Call stacks (ICallStack) are made by OvCallStackIDE; the process maps lines through
// edits (OvFileDiffList).
#include <cstdint>
#include <string>
#include <vector>

#include "Penmark/OvPluginAPICommon.h"
#include "hostapi/HostDebugger.h"
#include "rtl/Interface.h"
#include "vcl/Graphics.h"
#include "win/Modules.h"

namespace vcl {
class TWinControl;
}

namespace loomwatch {

// The IDE personality of the project being launched.
enum class TPersonality : int32_t { psUnknown = 0, psOstrel = 1, psCpp = 2 };

enum class TExpectedState { esPaused, esRunning };
enum class TStateCheckResult { scOk, scInconsistent, scError };

struct IOvThread;
struct IOvProcess;
struct ICallStack;

// One entry of a thread's call stack. Index is its position in the list that holds it,
// OriginalHSAIndex its 0-based position in the host's call stack (the host numbers from 1).
struct ICallStackEntry : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{F462951D-0C83-4BBD-8CF1-1DF527049EC9}");
  virtual int32_t GetIndex() = 0;
  virtual int32_t GetOriginalHSAIndex() = 0;
  virtual std::string GetFilename() = 0;  // "" without source
  virtual int32_t GetLine() = 0;          // -1 without source
  virtual std::string GetDescription() = 0;
  virtual rtl::IPtr<ICallStack> GetChildCallStack() = 0;  // nil but for a merged run
  virtual bool IsDebuggableSource() = 0;
  virtual void GoToLocation() = 0;
};

struct ICallStackEntryWriteable : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{868BDFC2-DBA8-48B4-B0CB-584CDE8F3D1D}");
  virtual void SetIndex(int32_t AIndex) = 0;
  virtual void SetOriginalHSAIndex(int32_t AIndex) = 0;
};

// A thread's call stack, read between StartAccess and EndAccess (0 accessible, 1 failed, 2 not
// available yet: try again later).
struct ICallStack : penmark::IOvAPIEnumerable<ICallStackEntry> {
  static constexpr rtl::TGUID IID = OV_GUID("{732E31BB-5C9D-49B6-BA63-A8BBE9DC0CE6}");
  virtual hostapi::THSACallStackState StartAccess() = 0;
  virtual void EndAccess() = 0;
  // Drops what was read; the next StartAccess reads again.
  virtual void Reset() = 0;
  // The top entry with source stands at another place (the execution point was moved).
  virtual void ReplaceTopItem(const std::string& NewFilename, int32_t NewLineNum) = 0;
  virtual rtl::IPtr<ICallStackEntry> TopSourceDebuggableEntry() = 0;
  virtual int32_t GetCount() = 0;
  virtual rtl::IPtr<ICallStackEntry> GetItem(int32_t Index) = 0;
};

struct IProcessListener : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{D2FC939A-B9EA-45F8-B380-94B6715B26CF}");
  virtual void StateChanged(hostapi::THSAProcessState NewState) = 0;
  virtual void ThreadCreated(IOvThread* Thread) = 0;
  virtual void ThreadDestroyed(IOvThread* Thread) = 0;
  virtual void CurrentThreadChanged(IOvThread* Current) = 0;  // nil allowed
};

struct IThreadListener : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{A1C7EE1C-9575-414E-BDC0-389784D9DFF0}");
  // Reason: the host's thread-notification reason (1 runs, 2 stopped).
  virtual void ThreadStateChanged(IOvThread* Thread, int32_t Reason) = 0;
  virtual void ThreadUIDetailsChanged(IOvThread* Thread) = 0;
};

struct IOvThread : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{3671B074-2664-4907-8FAB-CD6C28D7D533}");
  // Assertion failure "Thread listener already attached" for a listener attached already.
  virtual void AddListener(IThreadListener* Listener) = 0;
  virtual void RemoveListener(IThreadListener* Listener) = 0;  // nothing when absent
  // The host thread is gone: its notifier is removed and the host thread dropped.
  virtual void ThreadDestroyed() = 0;
  virtual rtl::IPtr<hostapi::IHSAThread> GetHSAThread() = 0;
  // The next thread colour becomes the thread's; its listeners hear ThreadUIDetailsChanged.
  virtual void ReInitColor() = 0;
  // Takes every own tag and marker out of the editor's tag lists.
  virtual void ClearAllTags() = 0;
  // While the thread stands still (state 0) and has no tags yet: builds them on every editor, once
  // its call stack can be read (tried every 25 ms).
  virtual void UpdateTags() = 0;
  // Builds the tags on Editor anew; LinesAddedDeleted repaints the editor.
  virtual void UpdateTagsForEditor(vcl::TWinControl* Editor, bool LinesAddedDeleted) = 0;
  // Puts Editor's cursor on column 1 of LineNum and focuses the editor; whether the host's "Set Next
  // Statement" (in the editor's local menu) can move the execution point there. False for an editor
  // the editor library knows no view of.
  virtual bool CanSetCurrentExecutionPoint(vcl::TWinControl* Editor, const std::string& Filename, int32_t LineNum) = 0;
  // The same; when it can, the host moves the execution point there, and a call stack already read
  // shows its top source entry at the new place.
  virtual void SetCurrentExecutionPoint(vcl::TWinControl* Editor, const std::string& Filename, int32_t LineNum) = 0;
  // Made on first use, kept until the thread goes; what it read is dropped first while the thread
  // has no host thread or stands in a state without a usable call stack (3, 4).
  virtual rtl::IPtr<ICallStack> CallStack() = 0;
  virtual void ResetCallStack() = 0;  // nothing before the first use
  // When the setting CallStackNavigateToTopSourceEntry is on and the call stack can be read, the
  // editor shows its top entry with debuggable source.
  virtual void NavigateToTopSourceEntryInCallstack() = 0;
  virtual hostapi::THSAThreadState State() = 0;  // tsNone (3) once the host thread is gone
  virtual std::string GetName() = 0;             // trimmed; "" once gone
  // The name, or "Main thread" / "Unnamed thread", then " (<OS id>)"; "" once gone.
  virtual std::string GetUIDisplayName() = 0;
  virtual vcl::TColor GetUIColor() = 0;
  virtual bool GetIsCurrentThread() = 0;
  virtual void SetIsCurrentThread(bool Value) = 0;
  virtual uint32_t GetThreadID() = 0;
  virtual rtl::IPtr<IOvProcess> GetProcess() = 0;  // through the process list; nil when none
  // OpenThread with suspend-resume and query rights on first use; 0 while the id is 0.
  virtual win::HANDLE GetHandle() = 0;
  virtual bool GetFrozen() = 0;
  virtual void SetFrozen(bool Value) = 0;
  virtual bool GetIsMainThread() = 0;
  virtual uint64_t GetCreatedTickCount() = 0;
};

struct IOvProcess : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{F09C88C1-8E45-4616-A550-BC87AE77359F}");
  virtual void AddListener(IProcessListener* Listener) = 0;
  virtual void RemoveListener(IProcessListener* Listener) = 0;
  virtual void ProcessDestroyed() = 0;
  virtual void StateChanged() = 0;
  virtual rtl::IPtr<hostapi::IHSAProcess> GetHSAProcess() = 0;
  virtual rtl::IPtr<IOvThread> GetCurrentThread() = 0;
  virtual void SetCurrentThread(IOvThread* Value) = 0;
  virtual uint32_t GetCurrentThreadId() = 0;
  virtual std::vector<rtl::IPtr<IOvThread>> GetThreads() = 0;  // a copy taken at the call
  virtual win::HANDLE GetHandle() = 0;
  virtual uint32_t GetProcessIdOS() = 0;
  virtual rtl::IPtr<IOvThread> GetThreadById(uint32_t ID) = 0;
  virtual rtl::IPtr<IOvThread> GetThreadByName(const std::string& Name) = 0;
  virtual rtl::IPtr<IOvThread> GetThreadOfInterest() = 0;
  virtual void SetThreadOfInterest(IOvThread* Value) = 0;
  virtual rtl::IPtr<IOvThread> GetMainThread() = 0;
  virtual int32_t GetPlatform() = 0;
  virtual TPersonality GetPersonality() = 0;
  // The line that Line of the file as it stood when debugging began has now (-1: the line is gone).
  virtual int32_t NewLineNumberForOrigLine(const std::string& Filename, int32_t Line) = 0;
  virtual bool CanSetCurrentThread() = 0;
  virtual TStateCheckResult ProcessAndThreadsInConsistentState(TExpectedState ExpectedState) = 0;
  // The thread colours start again at the first, then every thread takes the next, in list order.
  virtual void RecolorThreads() = 0;
  virtual void Run() = 0;
  virtual void StepInto() = 0;
  virtual void StepOver() = 0;
  virtual void RunUntilReturn() = 0;
  virtual void Pause() = 0;
  virtual void Terminate() = 0;
  virtual void FreezeAllThreads(IOvThread* ExceptThread) = 0;
  virtual void UnFreezeAllThreads(IOvThread* ExceptThread) = 0;
  virtual void SnapshotFrozenThreadsForNextPause() = 0;
  virtual void InvalidateCallStacks() = 0;  // every thread reads its call stack anew
};

// Whether a host process state is one of the pauses (3, 4, 5, 7).
bool IsPausedState(hostapi::THSAProcessState State);

rtl::IPtr<IOvProcess> CreateOvProcess(hostapi::IHSAProcess* HSAProcess, TPersonality Personality);
rtl::IPtr<IOvThread> CreateOvThread(hostapi::IHSAThread* HSAThread);
// The next thread colour is the first again: hue ThreadColorFirst / 100 (the settings' defaults
// while there are no settings).
void ResetThreadColors();

}  // namespace loomwatch
