#include "Loomwatch/Source/OvThread.h"

#include <algorithm>

#include "Loomwatch/Source/OvCPUMeasure.h"
#include "Loomwatch/Source/OvCallStackIDE.h"
#include "Loomwatch/Source/OvLineTagList.h"
#include "Loomwatch/Source/OvPenmarkLoader.h"
#include "Loomwatch/Source/OvProcessList.h"
#include "Loomwatch/Source/OvThreadDebugSettings.h"
#include "Shared/OvColorUtils.h"
#include "Shared/OvHSAPIUtils.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Clock.h"
#include "rtl/Exceptions.h"
#include "rtl/Method.h"
#include "rtl/SysUtils.h"
#include "vcl/Controls.h"
#include "win/Threads.h"

namespace loomwatch {

using namespace hostapi;

OV_DEFINE_CLASS(TOvThread, "OvThread") {}
OV_DEFINE_CLASS(TThreadNotifier, "OvThread") {}

namespace {

// The hue of the next thread colour, 0 .. 1; a plain number, so nothing runs at load or unload.
double GNextHue = -1;

// The hue settings in force: the global ones, or the defaults while there are none. (Nothing is
// allocated for the defaults: memory kept for the process would be lost when the plug-in unloads.)
int32_t ColorFirst() { return DebuggerSettings() ? DebuggerSettings()->GetThreadColorFirst() : TDebuggerSettings().GetThreadColorFirst(); }
int32_t ColorIncrement() {
  return DebuggerSettings() ? DebuggerSettings()->GetThreadColorIncrement() : TDebuggerSettings().GetThreadColorIncrement();
}

vcl::TColor NextThreadColor() {
  if (GNextHue < 0) GNextHue = ColorFirst() / 100.0;
  const vcl::TColor Color = penmark::HSPToColor(GNextHue, 1.0, 0.5);
  GNextHue += ColorIncrement() / 100.0;
  if (GNextHue > 1) GNextHue -= 1;
  OV_ASSERT(GNextHue >= 0 && GNextHue <= 1);
  return Color;
}

}  // namespace

namespace {

// The 25 ms timer of the tag builds, one for every thread: the builds that are due run in one
// tick, so the editor repaints once for all of them (a timer per thread had the editor painted
// after each thread's build). Created on the first build asked for, freed when a thread leaves it
// empty (not from inside its own tick).
class TTagBuildTimer {
public:
  TTagBuildTimer() {
    FTimer.SetEnabled(false);
    FTimer.SetInterval(TagBuildIntervalMs);
    FTimer.SetOnTimer(rtl::MakeMethod(this, &TTagBuildTimer::Tick));
  }
  void Want(TOvThread* T) {
    if (std::find(FWaiting.begin(), FWaiting.end(), T) == FWaiting.end()) FWaiting.push_back(T);
    FTimer.SetEnabled(true);
  }
  void Drop(TOvThread* T) { std::erase(FWaiting, T); }
  bool Waiting(const TOvThread* T) const { return std::find(FWaiting.begin(), FWaiting.end(), T) != FWaiting.end(); }
  bool Empty() const { return FWaiting.empty(); }
  bool Ticking() const { return FTicking; }

private:
  void Tick(rtl::TObject*);
  vcl::TTimer FTimer;
  std::vector<TOvThread*> FWaiting;
  bool FTicking = false;
};

TTagBuildTimer* GTagBuildTimer = nullptr;

void TTagBuildTimer::Tick(rtl::TObject*) {
  FTimer.SetEnabled(false);
  // A thread leaves the list before it goes, so every one is alive; each is held for its build.
  std::vector<rtl::IPtr<IOvThread>> Due;
  for (TOvThread* T : FWaiting) Due.emplace_back(static_cast<IOvThread*>(T));
  FWaiting.clear();
  FTicking = true;
  struct TDone {
    bool& Flag;
    ~TDone() { Flag = false; }
  } Done{FTicking};
  for (const auto& T : Due) static_cast<TOvThread*>(rtl::GetObjectOf(T.Get()))->AddTagTimerTick(nullptr);
}

}  // namespace

void WantTagBuild(TOvThread* T) {
  if (!GTagBuildTimer) GTagBuildTimer = new TTagBuildTimer();
  GTagBuildTimer->Want(T);
}

void DropTagBuild(TOvThread* T) {
  if (!GTagBuildTimer) return;
  GTagBuildTimer->Drop(T);
  if (GTagBuildTimer->Empty() && !GTagBuildTimer->Ticking()) {
    TTagBuildTimer* Timer = GTagBuildTimer;
    GTagBuildTimer = nullptr;
    delete Timer;
  }
}

bool TagBuildWaiting(const TOvThread* T) { return GTagBuildTimer && GTagBuildTimer->Waiting(T); }

void ResetThreadColors() { GNextHue = ColorFirst() / 100.0; }

rtl::IPtr<IOvThread> CreateOvThread(IHSAThread* HSAThread) { return rtl::IPtr<IOvThread>(rtl::New<TOvThread>(HSAThread).Get()); }

// --- TThreadNotifier -----------------------------------------------------------------------------

int32_t TThreadNotifier::AddNotifier(TOvThread* Thread, rtl::IPtr<TThreadNotifier>& Made) {
  rtl::IPtr<IHSAThread> Host = Thread->GetHSAThread();
  if (!Host) return -1;
  Made = rtl::New<TThreadNotifier>(Thread);
  return Host->AddNotifier(Made.Get());
}

void TThreadNotifier::RemoveNotifier(TOvThread* Thread, int32_t NotifIndex) {
  if (rtl::IPtr<IHSAThread> Host = Thread->GetHSAThread()) Host->RemoveNotifier(NotifIndex);
}

void TThreadNotifier::ThreadNotify(int32_t Reason) {
  if ((Reason == ThreadNotifyRunning || Reason == ThreadNotifyStopped) && FThread) FThread->OnThreadNotify(Reason);
}

// --- TOvThread -----------------------------------------------------------------------------------

TOvThread::TOvThread(IHSAThread* AHSAThread)
    : FHSAThread(AHSAThread), FUIColor(NextThreadColor()), FCreatedTickCount(rtl::GetTickCount64()) {}

void TOvThread::ReInitColor() {
  FUIColor = NextThreadColor();
  NotifyUIDetailsChanged();
}

void TOvThread::AfterConstruction() {
  rtl::TInterfacedObject::AfterConstruction();
  FNotifierIndex = TThreadNotifier::AddNotifier(this, FNotifier);
  if (rtl::IPtr<penmark::IOvEditorNotifier> Notifier = BoundEditorNotifier()) {
    Notifier->GetOnEditView()->Add(rtl::IPtr<penmark::IOvEditorEditViewEvents>(static_cast<penmark::IOvEditorEditViewEvents*>(this)));
    FEditViewSubscribed = true;
  }
}

void TOvThread::UnsubscribeEditViews() {
  // The library's list counts this thread: it leaves the list when its host thread goes, or the
  // list would keep it alive. A library no longer bound is not asked.
  if (!FEditViewSubscribed) return;
  FEditViewSubscribed = false;
  try {
    if (rtl::IPtr<penmark::IOvEditorNotifier> Notifier = BoundEditorNotifier())
      Notifier->GetOnEditView()->Remove(
          rtl::IPtr<penmark::IOvEditorEditViewEvents>(static_cast<penmark::IOvEditorEditViewEvents*>(this)));
  } catch (const std::exception&) {
  }
}

TOvThread::~TOvThread() {
  UnsubscribeEditViews();
  DropTagBuild(this);
  FAddTagTimerEditors.clear();
  ClearAllTags();
  GiveBackOwnSuspends();
  FListeners.Clear();
  FCallStack.Reset();
  RemoveHostNotifier();
  if (FHandle) win::CloseHandle(FHandle);
  FHandle = nullptr;
  FHSAThread.Reset();
}

void TOvThread::RemoveHostNotifier() {
  TThreadNotifier::RemoveNotifier(this, FNotifierIndex);
  FNotifierIndex = -1;
  // A host that still holds the notifier cannot reach this thread through it any more.
  if (FNotifier) FNotifier->Detach();
  FNotifier.Reset();
}

void TOvThread::AddListener(IThreadListener* Listener) { FListeners.Add(Listener, "Thread listener already attached"); }

void TOvThread::RemoveListener(IThreadListener* Listener) { FListeners.Remove(Listener); }

void TOvThread::GiveBackOwnSuspends() {
  // Counts the plug-in took must not outlive its model of the thread (the wizard released or the
  // plug-in unloaded while the program is debugged): the thread would stay held with nobody left to
  // thaw it. For a thread that has ended the resume just fails.
  if (FHSAThread)
    for (; FOwnSuspendCount > 0; --FOwnSuspendCount) win::ResumeThread(GetHandle());
  FOwnSuspendCount = 0;
}

void TOvThread::ThreadDestroyed() {
  ClearAllTags();
  DropTagBuild(this);
  FAddTagTimerEditors.clear();
  UnsubscribeEditViews();
  GiveBackOwnSuspends();
  // Off the host thread before it is dropped, so that the host never calls a notifier whose thread
  // has gone.
  RemoveHostNotifier();
  FHSAThread.Reset();
}

THSAThreadState TOvThread::State() { return FHSAThread ? FHSAThread->GetState() : THSAThreadState::tsNone; }

std::string TOvThread::GetName() { return FHSAThread ? rtl::Trim(FHSAThread->GetThreadName()) : std::string(); }

std::string TOvThread::GetUIDisplayName() {
  if (!FHSAThread) return "";
  std::string Name = GetName();
  if (Name.empty()) Name = GetIsMainThread() ? "Main thread" : "Unnamed thread";
  return Name + " (" + std::to_string(GetThreadID()) + ")";
}

uint32_t TOvThread::GetThreadID() { return FHSAThread ? FHSAThread->GetOSThreadID() : 0; }

rtl::IPtr<IOvProcess> TOvThread::GetProcess() {
  if (!FHSAThread || !ProcessList()) return nullptr;
  rtl::IPtr<IHSAProcess> Host = FHSAThread->GetOwningProcess();
  return Host ? ProcessList()->Find(Host.Get()) : nullptr;
}

win::HANDLE TOvThread::GetHandle() {
  if (!FHandle && GetThreadID() != 0)
    FHandle = win::OpenThread(win::THREAD_SUSPEND_RESUME | win::THREAD_QUERY_INFORMATION, 0, GetThreadID());
  return FHandle;
}

bool TOvThread::GetFrozen() {
  if (!FHSAThread) return false;
  // The plug-in's own freeze, or a hold of the host or another tool (the host's flag: once the
  // plug-in has given its count back, whatever count is left is somebody else's).
  return FFrozenState == TFrozenState::fsFrozen || FHSAThread->GetFrozen();
}

void TOvThread::SetFrozen(bool Value) {
  if (!FHSAThread || Value == GetFrozen()) return;
  rtl::IPtr<IOvProcess> Process = GetProcess();
  const bool ThroughOS = Process && (Process->GetPlatform() == 0 || Process->GetPlatform() == 2) &&
                         Process->GetPersonality() == TPersonality::psOstrel;
  if (!Value && FFrozenState != TFrozenState::fsFrozen) {
    // Frozen, but not by the plug-in: the host (or another tool) holds the thread, and the suspend
    // count is theirs to give back. GetFrozen keeps following the host.
  } else if (!ThroughOS) {
    FFrozenState = Value ? TFrozenState::fsFrozen : TFrozenState::fsThawed;
  } else if (Value) {
    if (win::SuspendThread(GetHandle()) != win::SUSPEND_FAILED) {
      FFrozenState = TFrozenState::fsFrozen;
      ++FOwnSuspendCount;
    }
  } else {
    if (win::ResumeThread(GetHandle()) != win::SUSPEND_FAILED) {
      FFrozenState = TFrozenState::fsThawed;
      --FOwnSuspendCount;
    }
  }
  NotifyUIDetailsChanged();
  if (TOvCPUMeasure* Measure = CPUMeasure()) Measure->ThreadFrozenOrThawed(GetHandle(), GetFrozen());
}

// --- the execution point ------------------------------------------------------------------------

namespace {
// Where the host's editor offers "Set Next Statement": its local menu, group, item.
constexpr char EditorLocalMenu[] = "EditorLocalMenu";
constexpr char DebugAction[] = "DebugAction";
constexpr char SetNextStatement[] = "ecSetNextStatement";
}  // namespace

bool TOvThread::PlaceCursorForExecutionPoint(vcl::TWinControl* Editor, int32_t LineNum) {
  rtl::IPtr<penmark::IOvEditorNotifier> Notifier = BoundEditorNotifier();
  rtl::IPtr<IHSAEditView> View = Notifier && Editor ? Notifier->GetViewForEditor(Editor) : nullptr;
  if (!View) return false;
  View->SetCursorPos(penmark::MakeEditPos(1, LineNum));
  if (Editor->CanFocus()) Editor->SetFocus();
  return true;
}

bool TOvThread::CanSetCurrentExecutionPoint(vcl::TWinControl* Editor, const std::string&, int32_t LineNum) {
  return PlaceCursorForExecutionPoint(Editor, LineNum) &&
         penmark::PopupMenuItemEnabled(Editor, EditorLocalMenu, DebugAction, SetNextStatement);
}

void TOvThread::SetCurrentExecutionPoint(vcl::TWinControl* Editor, const std::string& Filename, int32_t LineNum) {
  if (!CanSetCurrentExecutionPoint(Editor, Filename, LineNum)) return;
  penmark::ClickPopupMenuItem(Editor, EditorLocalMenu, DebugAction, SetNextStatement);
  // The next tag build places the top entry at the host's new line.
  FSetNextStatement = true;
  // Entries read before the move still show the old place. A stack not read yet (or read empty)
  // has no top entry to replace: its next reading asks the host, which knows the new place.
  rtl::IPtr<ICallStack> Stack = CallStack();
  if (Stack->GetCount() > 0) Stack->ReplaceTopItem(Filename, LineNum);
}

// --- the call stack ------------------------------------------------------------------------------

rtl::IPtr<ICallStack> TOvThread::CallStack() {
  const THSAThreadState S = State();
  if (FCallStack && (S == THSAThreadState::tsNone || S == THSAThreadState::tsOther)) FCallStack->Reset();
  if (!FCallStack) FCallStack = CreateCallStackIDE(this);
  return FCallStack;
}

void TOvThread::ResetCallStack() {
  if (FCallStack) FCallStack->Reset();
}

void TOvThread::NavigateToTopSourceEntryInCallstack() {
  const bool Wanted = DebuggerSettings() ? DebuggerSettings()->GetCallStackNavigateToTopSourceEntry()
                                         : TDebuggerSettings().GetCallStackNavigateToTopSourceEntry();
  if (!Wanted) return;
  rtl::IPtr<ICallStack> Stack = CallStack();
  struct TEnd {
    ICallStack* S;
    ~TEnd() { S->EndAccess(); }
  } End{Stack.Get()};
  if (Stack->StartAccess() != THSACallStackState::csAccessible) return;
  if (rtl::IPtr<ICallStackEntry> Top = Stack->TopSourceDebuggableEntry()) Top->GoToLocation();
}

bool TOvThread::GetIsMainThread() {
  rtl::IPtr<IOvProcess> Process = GetProcess();
  rtl::IPtr<IOvThread> Main = Process ? Process->GetMainThread() : nullptr;
  return Main && rtl::SameObject(Main.Get(), static_cast<IOvThread*>(this));
}

void TOvThread::NotifyUIDetailsChanged() {
  for (const auto& L : FListeners.Copy()) L->ThreadUIDetailsChanged(this);
}

void TOvThread::OnThreadNotify(int32_t Reason) {
  // A frozen thread stands where it stood while the others run: its call stack still holds.
  if (!(Reason == ThreadNotifyStopped && State() == THSAThreadState::tsStopped) && !GetFrozen()) ResetCallStack();
  for (const auto& L : FListeners.Copy()) L->ThreadStateChanged(this, Reason);
}

// --- the editor tags -----------------------------------------------------------------------------

void TOvThread::SetIsCurrentThread(bool Value) {
  if (Value == FIsCurrentThread) return;
  FIsCurrentThread = Value;
  ClearAllTags();
  UpdateTags();
}

void TOvThread::ClearAllTags() {
  // Off the own lists first: removing a tag repaints its line, and that paint must not meet it.
  const std::vector<rtl::IPtr<ITagBase>> Tags = std::move(FLocationTags);
  const std::vector<rtl::IPtr<IMarker>> Markers = std::move(FMarkers);
  FLocationTags.clear();
  FMarkers.clear();
  if (TCallStackTagList* List = CallStackTagList()) List->RemoveTags(Tags);
  if (TMarkerList* List = MarkerList()) List->RemoveTags(TTagVector(Markers.begin(), Markers.end()));
}

void TOvThread::UpdateTags() {
  if (State() == THSAThreadState::tsStopped && FLocationTags.empty() && FMarkers.empty()) QueueTagEditor(nullptr);
}

void TOvThread::UpdateTagsForEditor(vcl::TWinControl* Editor, bool LinesAddedDeleted) {
  ClearTagsForEditor(Editor);
  QueueTagEditor(Editor);
  if (LinesAddedDeleted)
    if (rtl::IPtr<penmark::IOvEditorPainter> Painter = BoundEditorPainter()) Painter->RepaintEditor(Editor);
}

void TOvThread::SetEditView(vcl::TWinControl* Editor, IHSAEditView* View) {
  ClearTagsForEditor(Editor);
  if (View && View->GetBuffer()) QueueTagEditor(Editor);
}

bool TOvThread::TagTimerEnabled() const { return TagBuildWaiting(this); }

void TOvThread::QueueTagEditor(vcl::TWinControl* Editor) {
  if (std::find(FAddTagTimerEditors.begin(), FAddTagTimerEditors.end(), Editor) == FAddTagTimerEditors.end())
    FAddTagTimerEditors.push_back(Editor);
  WantTagBuild(this);
}

void TOvThread::AddTagTimerTick(rtl::TObject*) {
  // A tag build may run the host's code and free the last reference elsewhere.
  const rtl::IPtr<IOvThread> Keep(static_cast<IOvThread*>(this));
  DropTagBuild(this);
  for (size_t K = FAddTagTimerEditors.size(); K-- > 0;) {
    if (K >= FAddTagTimerEditors.size()) continue;  // the queue was emptied meanwhile
    vcl::TWinControl* Editor = FAddTagTimerEditors[K];
    if (TryBuildTags(Editor)) {
      auto It = std::find(FAddTagTimerEditors.begin(), FAddTagTimerEditors.end(), Editor);
      if (It != FAddTagTimerEditors.end()) FAddTagTimerEditors.erase(It);
    }
    if (FAddTagTimerEditors.empty()) break;
  }
}

bool TOvThread::TryBuildTags(vcl::TWinControl* Editor) {
  if (!FHSAThread || State() == THSAThreadState::tsOther) return true;
  rtl::IPtr<ICallStack> Stack = CallStack();
  struct TEnd {
    ICallStack* S;
    ~TEnd() { S->EndAccess(); }
  } End{Stack.Get()};
  switch (Stack->StartAccess()) {
    case THSACallStackState::csAccessible:
      BuildTags(Editor);
      return true;
    case THSACallStackState::csFailed:
      // Nothing to build until the next rebuild request.
      DropTagBuild(this);
      FAddTagTimerEditors.clear();
      return false;
    case THSACallStackState::csWait:
      QueueTagEditor(Editor);
      return false;
  }
  return true;
}

bool TOvThread::HasTagOn(vcl::TWinControl* Editor, int32_t Line) const {
  return std::any_of(FLocationTags.begin(), FLocationTags.end(),
                     [&](const rtl::IPtr<ITagBase>& T) { return T->IsOnEditor(Editor) && T->GetLine() == Line; });
}

void TOvThread::BuildTags(vcl::TWinControl* Editor) {
  rtl::IPtr<penmark::IOvEditorNotifier> Notifier = BoundEditorNotifier();
  TCallStackTagList* Tags = CallStackTagList();
  TMarkerList* Markers = MarkerList();
  if (!Notifier || !Tags || !Markers || !FCallStack) return;
  rtl::IPtr<IOvProcess> Process = GetProcess();
  const std::string Text = GetUIDisplayName();
  const uint32_t Id = GetThreadID();
  std::vector<vcl::TWinControl*> Touched;
  bool Top = true;
  for (int32_t K = 0; K < FCallStack->GetCount(); ++K) {
    rtl::IPtr<ICallStackEntry> Entry = FCallStack->GetItem(K);
    if (!Entry || !Entry->IsDebuggableSource()) continue;
    const bool IsTop = Top;
    Top = false;
    const std::string File = Entry->GetFilename();
    int32_t Line = Entry->GetLine();
    if (FSetNextStatement) {
      FSetNextStatement = false;
      Line = FHSAThread->GetCurrentLine();
    }
    if (Process) Line = Process->NewLineNumberForOrigLine(File, Line);
    if (Line < 0) continue;
    rtl::IPtr<penmark::IOvAPIReadOnlyList<vcl::TWinControl>> Editors = Notifier->GetEditorsForFilename(File);
    for (int32_t E = 0; Editors && E < Editors->GetCount(); ++E) {
      vcl::TWinControl* On = Editors->GetItem(E);
      if ((Editor && On != Editor) || HasTagOn(On, Line)) continue;
      rtl::IPtr<ITagBase> Tag;
      CreateCallStackTag(On, Line, FUIColor, Tag, Id, FIsCurrentThread, IsTop, Text);
      Tag->SetOwnerID(Id);
      Tags->AddTag(Tag.Get());
      FLocationTags.push_back(Tag);
      if (IsTop && FIsCurrentThread) {
        rtl::IPtr<IMarker> Marker;
        CreateMarker(On, Line, FUIColor, Marker, Id);
        Marker->SetOwnerID(Id);
        FMarkers.push_back(Marker);
        Markers->AddTag(Marker.Get());
      }
      if (std::find(Touched.begin(), Touched.end(), On) == Touched.end()) Touched.push_back(On);
    }
  }
  if (rtl::IPtr<penmark::IOvEditorPainter> Painter = BoundEditorPainter())
    for (vcl::TWinControl* On : Touched) Painter->RepaintEditor(On);
}

void TOvThread::ClearTagsForEditor(vcl::TWinControl* Editor) {
  TCallStackTagList* Tags = CallStackTagList();
  TMarkerList* Markers = MarkerList();
  for (size_t K = FLocationTags.size(); K-- > 0;) {
    if (!FLocationTags[K]->IsOnEditor(Editor)) continue;
    const rtl::IPtr<ITagBase> T = FLocationTags[K];
    FLocationTags.erase(FLocationTags.begin() + static_cast<std::ptrdiff_t>(K));
    if (Tags) Tags->RemoveTag(T.Get());
  }
  for (size_t K = FMarkers.size(); K-- > 0;) {
    if (!FMarkers[K]->IsOnEditor(Editor)) continue;
    const rtl::IPtr<IMarker> M = FMarkers[K];
    FMarkers.erase(FMarkers.begin() + static_cast<std::ptrdiff_t>(K));
    if (Markers) Markers->RemoveTag(M.Get());
  }
  // Whatever the lists still hold of this thread there (kept past an earlier build) goes too.
  if (Tags) Tags->ClearEditor(Editor, GetThreadID());
  if (Markers) Markers->ClearEditor(Editor, GetThreadID());
}

}  // namespace loomwatch
