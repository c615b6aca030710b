#pragma once
// The plug-in's view of one thread of the debugged process: its identity and display name, its state,
// its freezing through the operating system and whether it is the host's current thread. Its listeners
// hear state changes (from the host's thread notifications) and look changes (freezing).
//
// Colours: each thread takes the next of a sequence of hues (HSP colours at saturation 1 and perceived
// brightness 0.5) when it is made and when it is recoloured; the hue starts at ThreadColorFirst percent
// and moves on by ThreadColorIncrement percent, wrapping round once past 1.
//
// The call stack is the thread's own; it knows the thread without counting it.
//
// Editor tags: a thread that stands still puts a call-stack tag on every line of every editor where
// it has a frame with source (lines mapped through the edits made since debugging began), and, when
// it is the current thread, the execution-point marker at its top frame. Builds are queued per
// editor and run on a 25 ms timer that all threads share (one repaint for all builds that are due),
// again while the call stack is not available yet.
//
// Freezing goes through the operating system (SuspendThread, ResumeThread on the thread's handle) only
// for a Pascal process on platform 0 or 2; otherwise only the state is recorded. A failed suspend or
// resume leaves the recorded state as it was; the listeners are told in every case. Frozen means the
// plug-in's own freeze or a hold of somebody else (the host's flag); a thread held by somebody else
// is never thawed by the plug-in: it resumes only suspend counts it took itself, and gives back those
// still taken when it goes.
#include <cstdint>
#include <memory>
#include <vector>

#include "Loomwatch/Source/OvLineTags.h"
#include "Loomwatch/Source/OvListenerList.h"
#include "Loomwatch/Source/OvProcessThreadIntf.h"
#include "hostapi/HostDebugger.h"
#include "rtl/InterfacedObject.h"
#include "vcl/ExtCtrls.h"

namespace loomwatch {

class TThreadNotifier;

// How often a waiting tag build tries again to read the call stack.
inline constexpr uint32_t TagBuildIntervalMs = 25;
class TOvThread;
// The tag builds' timer, shared by the threads: Thread's build runs at the next tick.
void WantTagBuild(TOvThread* Thread);
void DropTagBuild(TOvThread* Thread);
bool TagBuildWaiting(const TOvThread* Thread);

class TOvThread : public rtl::TInterfacedObject, public IOvThread, public penmark::IOvEditorEditViewEvents {
  OV_CLASS(TOvThread, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, IOvThread, penmark::IOvEditorEditViewEvents)
public:
  enum class TFrozenState { fsUnknown, fsFrozen, fsThawed };

  explicit TOvThread(hostapi::IHSAThread* AHSAThread);
  ~TOvThread() override;
  void AfterConstruction() override;

  void AddListener(IThreadListener* Listener) override;
  void RemoveListener(IThreadListener* Listener) override;
  void ThreadDestroyed() override;
  rtl::IPtr<hostapi::IHSAThread> GetHSAThread() override { return FHSAThread; }
  void ReInitColor() override;
  void ClearAllTags() override;
  void UpdateTags() override;
  void UpdateTagsForEditor(vcl::TWinControl* Editor, bool LinesAddedDeleted) override;
  bool CanSetCurrentExecutionPoint(vcl::TWinControl* Editor, const std::string& Filename, int32_t LineNum) override;
  void SetCurrentExecutionPoint(vcl::TWinControl* Editor, const std::string& Filename, int32_t LineNum) override;
  rtl::IPtr<ICallStack> CallStack() override;
  void ResetCallStack() override;
  void NavigateToTopSourceEntryInCallstack() override;
  hostapi::THSAThreadState State() override;
  std::string GetName() override;
  std::string GetUIDisplayName() override;
  vcl::TColor GetUIColor() override { return FUIColor; }
  bool GetIsCurrentThread() override { return FIsCurrentThread; }
  // On a change only the current thread has a marker: the tags are built anew.
  void SetIsCurrentThread(bool Value) override;
  uint32_t GetThreadID() override;
  rtl::IPtr<IOvProcess> GetProcess() override;
  win::HANDLE GetHandle() override;
  bool GetFrozen() override;
  void SetFrozen(bool Value) override;
  bool GetIsMainThread() override;
  uint64_t GetCreatedTickCount() override { return FCreatedTickCount; }

  // From the host (reasons 1 and 2 only): the call stack is dropped unless the thread stopped and
  // stands still (state 0); then the listeners hear ThreadStateChanged.
  void OnThreadNotify(int32_t Reason);
  TFrozenState GetFrozenState() const { return FFrozenState; }

  // IOvEditorEditViewEvents: a view shown in an editor gets this thread's tags.
  void SetEditView(vcl::TWinControl* Editor, hostapi::IHSAEditView* View) override;
  void EditorResized(vcl::TWinControl*) override {}

  // The tag build waiting on its 25 ms timer: the editors queued (nil: every editor of the file).
  const std::vector<vcl::TWinControl*>& QueuedTagEditors() const { return FAddTagTimerEditors; }
  bool TagTimerEnabled() const;
  // This thread's part of a tick of the tag timer.
  void AddTagTimerTick(rtl::TObject* Sender);
  size_t TagCount() const { return FLocationTags.size(); }
  size_t MarkerCount() const { return FMarkers.size(); }

private:
  void RemoveHostNotifier();
  void QueueTagEditor(vcl::TWinControl* Editor);
  // Whether the editor is done with (false: the call stack is not available yet, try again).
  bool TryBuildTags(vcl::TWinControl* Editor);
  void BuildTags(vcl::TWinControl* Editor);
  void ClearTagsForEditor(vcl::TWinControl* Editor);
  bool HasTagOn(vcl::TWinControl* Editor, int32_t Line) const;
  void GiveBackOwnSuspends();
  void UnsubscribeEditViews();
  // Editor's cursor on column 1 of LineNum, the editor focused; false without a view for it.
  bool PlaceCursorForExecutionPoint(vcl::TWinControl* Editor, int32_t LineNum);
  void NotifyUIDetailsChanged();

  rtl::IPtr<hostapi::IHSAThread> FHSAThread;
  int32_t FNotifierIndex = -1;
  rtl::IPtr<TThreadNotifier> FNotifier;
  TListenerList<IThreadListener> FListeners;
  vcl::TColor FUIColor = vcl::clNone;
  bool FIsCurrentThread = false;
  win::HANDLE FHandle = nullptr;
  rtl::IPtr<ICallStack> FCallStack;
  uint64_t FCreatedTickCount;
  TFrozenState FFrozenState = TFrozenState::fsUnknown;
  int32_t FOwnSuspendCount = 0;  // suspends through the operating system not given back yet
  std::vector<rtl::IPtr<ITagBase>> FLocationTags;
  std::vector<rtl::IPtr<IMarker>> FMarkers;
  std::vector<vcl::TWinControl*> FAddTagTimerEditors;
  bool FSetNextStatement = false;
  bool FEditViewSubscribed = false;
};

// The host thread notifier of a TOvThread.
class TThreadNotifier : public hostapi::TNotifierObjectFor<hostapi::IHSAThreadNotifier160> {
  OV_CLASS(TThreadNotifier, hostapi::TNotifierObject)
  OV_INTERFACES(hostapi::TNotifierObjectFor<hostapi::IHSAThreadNotifier160>, hostapi::IHSAThreadNotifier)
public:
  explicit TThreadNotifier(TOvThread* AThread) : FThread(AThread) {}
  static int32_t AddNotifier(TOvThread* Thread, rtl::IPtr<TThreadNotifier>& Made);
  static void RemoveNotifier(TOvThread* Thread, int32_t NotifIndex);
  void Detach() { FThread = nullptr; }

  void ThreadNotify(int32_t Reason) override;
  void Destroyed() override { FThread = nullptr; }
  void EvaluteComplete(const std::string&, const std::string&, bool, uint32_t, uint32_t, int32_t) override {}
  void ModifyComplete(const std::string&, const std::string&, int32_t) override {}
  void EvaluateComplete(const std::string&, const std::string&, bool, uint64_t, uint32_t, int32_t) override {}

private:
  TOvThread* FThread;
};

}  // namespace loomwatch
