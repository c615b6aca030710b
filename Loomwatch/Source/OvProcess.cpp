/*
 * Mirrors one debugged host process: it keeps a wrapper for each host thread, tells listeners of
 * changes and carries out run, pause, freeze and thread-switch commands. AfterConstruction wraps
 * the threads already there; from then on a TProcessNotifier feeds host events into AddThread,
 * RemoveThread and SelectCurrentThread. StateChanged selects the current thread, lets
 * ApplyStateChange settle frozen flags, call stacks and the thread of interest, and only then
 * informs the listeners. Loops that call listeners run over copies, since a call may change the
 * list. Once ProcessDestroyed has dropped the host, State answers psNothing and Run, Pause and
 * Terminate requests do nothing.
 */
#include "Loomwatch/Source/OvProcess.h"

#include <algorithm>
#include <exception>

#include "Loomwatch/Source/OvBreakpoint.h"
#include "Loomwatch/Source/OvCallStackGuard.h"
#include "Loomwatch/Source/OvPenmarkLoader.h"
#include "Shared/OvHSAPIUtils.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"
#include "vcl/Forms.h"
#include "win/Threads.h"

namespace loomwatch {

using namespace hostapi;
using PS = THSAProcessState;

OV_DEFINE_CLASS(TOvProcess, "OvProcess") {}
OV_DEFINE_CLASS(TProcessNotifier, "OvProcess") {}

// These four states restore frozen flags and reset call stacks in ApplyStateChange; only psStopped
// among them also moves the current thread there.
bool IsPausedState(THSAProcessState S) {
  return S == PS::psStopped || S == PS::psPaused || S == PS::psFault || S == PS::psException;
}

rtl::IPtr<IOvProcess> CreateOvProcess(IHSAProcess* HSAProcess, TPersonality Personality) {
  return rtl::IPtr<IOvProcess>(rtl::New<TOvProcess>(HSAProcess, Personality).Get());
}

namespace {

// Compares object identity, since one object may be reached through different interface pointers.
// Two nulls count as the same, a null and a thread do not.
bool Same(IOvThread* A, IOvThread* B) { return A == B || (A && B && rtl::SameObject(A, B)); }

// Brings the code editor forward: the first edit window that can take the focus.
void FocusEditWindow() {
  if (!vcl::Screen) return;
  for (int K = 0; K < vcl::Screen->CustomFormCount(); ++K) {
    vcl::TCustomForm* F = vcl::Screen->CustomForms(K);
    if (F->ClassName() != "TEditWindow" || !F->CanFocus()) continue;
    F->SetFocus();
    // An edit window docked inside the main form must also become that form's active control.
    vcl::TCustomForm* Main = vcl::Application ? vcl::Application->GetMainForm() : nullptr;
    if (Main && Main->ContainsControl(F)) Main->SetActiveControl(F);
    return;
  }
}

}  // namespace

// --- TProcessNotifier ----------------------------------------------------------------------------

int32_t TProcessNotifier::AddNotifier(TOvProcess* Process, rtl::IPtr<TProcessNotifier>& Made) {
  rtl::IPtr<IHSAProcess> Host = Process->GetHSAProcess();
  // Without a host process nothing is registered: Made is left as it was and -1 is the index.
  if (!Host) return -1;
  Made = rtl::New<TProcessNotifier>(Process);
  return Host->AddNotifier(Made.Get());
}

void TProcessNotifier::RemoveNotifier(TOvProcess* Process, int32_t NotifIndex) {
  if (rtl::IPtr<IHSAProcess> Host = Process->GetHSAProcess()) Host->RemoveNotifier(NotifIndex);
}

void TProcessNotifier::ThreadCreated(IHSAThread* Thread) {
  // Each handler tests FProcess, so an event that arrives when the notifier has no process is
  // dropped.
  if (FProcess) FProcess->AddThread(Thread);
}

void TProcessNotifier::ThreadDestroyed(IHSAThread* Thread) {
  if (FProcess) FProcess->RemoveThread(Thread);
}

void TProcessNotifier::CurrentThreadChanged(IHSAThread* Thread) {
  if (FProcess) FProcess->SelectCurrentThread(Thread);
}

// --- TOvProcess: life ----------------------------------------------------------------------------

TOvProcess::TOvProcess(IHSAProcess* AHSAProcess, TPersonality APersonality)
    : FHSAProcess(AHSAProcess), FPersonality(APersonality),
      FPreviousState(AHSAProcess ? AHSAProcess->GetProcessState() : PS::psNothing) {}

void TOvProcess::AfterConstruction() {
  rtl::TInterfacedObject::AfterConstruction();
  FFileDiffWatcher = CreateFileDiffWatcher();
  FFileDiffWatcher->SetOnFileChanged([this](const std::string& Filename, bool LinesAddedDeleted) {
    FileDiffChanged(Filename, LinesAddedDeleted);
  });
  // The existing threads are wrapped before the notifier is registered. A thread reported by the
  // notifier first and then met by this loop would trip the "Thread already exists" assertion.
  if (FHSAProcess)
    for (int32_t K = 0; K < FHSAProcess->GetThreadCount(); ++K) AddThread(FHSAProcess->GetThread(K).Get());
  FNotifierIndex = TProcessNotifier::AddNotifier(this, FNotifier);
}

TOvProcess::~TOvProcess() {
  RemoveHostNotifier();
  ProcessDestroyed();
  if (FFileDiffWatcher) {
    // The callback holds a bare pointer to this object, so it is taken away before the watcher is
    // released; a watcher that lives longer can then no longer call here.
    FFileDiffWatcher->SetOnFileChanged(nullptr);
    FFileDiffWatcher->StopWatching();
  }
  FFileDiffWatcher.Reset();
  FListeners.Clear();
  FFrozenThreadsSnapshot.reset();
  FCurrentThread.Reset();
  for (const auto& T : FThreads) T->RemoveListener(this);
  FThreads.clear();
  if (FHandle) win::CloseHandle(FHandle);
  FHandle = nullptr;
}

// Needs FHSAProcess to be still set, because the host is reached through it; without it only the
// local side is cleared. The notifier is detached as well as released, since the host may still
// hold a reference to it.
void TOvProcess::RemoveHostNotifier() {
  TProcessNotifier::RemoveNotifier(this, FNotifierIndex);
  FNotifierIndex = -1;
  if (FNotifier) FNotifier->Detach();
  FNotifier.Reset();
}

void TOvProcess::ProcessDestroyed() {
  // Off the host process before it is dropped: a notifier left registered would point at this
  // object after it has gone. The threads go with their process: they leave their host threads,
  // and this process leaves their listener lists (which would otherwise keep it alive).
  RemoveHostNotifier();
  const std::vector<rtl::IPtr<IOvThread>> Threads = FThreads;
  for (const auto& T : Threads) {
    T->RemoveListener(this);
    T->ThreadDestroyed();
  }
  // The next process's threads start again at the first colour.
  if (FHSAProcess) ResetThreadColors();
  // From here on a second call skips the colour reset above. The wrappers stay in FThreads until
  // the destructor clears the list.
  FHSAProcess.Reset();
}

void TOvProcess::RecolorThreads() {
  // The reset comes before the loop, so the threads take their colours afresh in list order.
  ResetThreadColors();
  const std::vector<rtl::IPtr<IOvThread>> Threads = FThreads;
  for (const auto& T : Threads) T->ReInitColor();
}

THSAProcessState TOvProcess::State() const { return FHSAProcess ? FHSAProcess->GetProcessState() : PS::psNothing; }

// --- listeners and threads -----------------------------------------------------------------------

void TOvProcess::AddListener(IProcessListener* Listener) { FListeners.Add(Listener, "Process listener already attached"); }

void TOvProcess::RemoveListener(IProcessListener* Listener) {
  // The removal stands outside the assertion, so it does not depend on the macro evaluating its
  // argument.
  const bool Removed = FListeners.Remove(Listener);
  OV_ASSERT(Removed, "Process listener removed when not attached");
}

// Matches on the host thread's identity, not its ID. Null gives null, which SelectCurrentThread
// relies on to mean "no current thread".
rtl::IPtr<IOvThread> TOvProcess::FindThread(IHSAThread* HSAThread) const {
  if (!HSAThread) return nullptr;
  for (const auto& T : FThreads)
    if (rtl::SameObject(T->GetHSAThread().Get(), HSAThread)) return T;
  return nullptr;
}

void TOvProcess::AddThread(IHSAThread* HSAThread) {
  OV_ASSERT(!FindThread(HSAThread), "Thread already exists");
  rtl::IPtr<IOvThread> T = CreateOvThread(HSAThread);
  // The thread is in the list before listeners hear of it, so they can already look it up.
  FThreads.push_back(T);
  T->AddListener(this);
  // The first thread added counts as the main thread, with 0 meaning none yet. The ID stays after
  // that thread has ended, and GetMainThread then finds nothing unless a listed thread has the
  // same ID.
  if (FMainThreadId == 0) FMainThreadId = T->GetThreadID();
  for (const auto& L : ListenersCopy()) L->ThreadCreated(T.Get());
  // With no current thread, the new one is selected, so listeners get ThreadCreated before
  // CurrentThreadChanged.
  if (!FCurrentThread) SelectCurrentThread(HSAThread);
}

void TOvProcess::RemoveThread(IHSAThread* HSAThread) {
  rtl::IPtr<IOvThread> T = FindThread(HSAThread);
  // An unknown thread is ignored here, while AddThread asserts on a duplicate.
  if (!T) return;
  // The thread's listener list may hold the last reference to this process: keep it for the call.
  const rtl::IPtr<IOvProcess> Keep(this);
  // Listeners are told while the thread is still listed and attached to its host thread, so they
  // can still query it.
  for (const auto& L : ListenersCopy()) L->ThreadDestroyed(T.Get());
  T->RemoveListener(this);
  T->ThreadDestroyed();
  auto It = std::find_if(FThreads.begin(), FThreads.end(), [&](const auto& X) { return X.Get() == T.Get(); });
  if (It != FThreads.end()) FThreads.erase(It);
  // Comes last, when the thread has left the list, so the selection change and the tag rebuild no
  // longer include it.
  if (Same(FCurrentThread.Get(), T.Get())) SelectCurrentThread(nullptr);
}

void TOvProcess::SelectCurrentThread(IHSAThread* HSAThread) {
  rtl::IPtr<IOvThread> T = FindThread(HSAThread);
  if (!Same(T.Get(), FCurrentThread.Get())) {
    // Set before the listeners are called, so they read the new value. They hear of the change
    // before the threads' own current flags are updated.
    FCurrentThread = T;
    for (const auto& L : ListenersCopy()) L->CurrentThreadChanged(T.Get());
    const std::vector<rtl::IPtr<IOvThread>> Threads = FThreads;
    for (const auto& X : Threads) X->SetIsCurrentThread(Same(X.Get(), T.Get()));
  }
  // Runs even when the selection stayed the same, because the current thread may have stopped at
  // another place.
  RebuildThreadTags();
}

void TOvProcess::RebuildThreadTags() {
  const std::vector<rtl::IPtr<IOvThread>> Threads = FThreads;
  for (const auto& X : Threads) {
    X->ClearAllTags();
    X->UpdateTags();
  }
}

void TOvProcess::ClearAllThreadTags() {
  const std::vector<rtl::IPtr<IOvThread>> Threads = FThreads;
  for (const auto& X : Threads) X->ClearAllTags();
}

void TOvProcess::FileDiffChanged(const std::string& Filename, bool LinesAddedDeleted) {
  rtl::IPtr<penmark::IOvEditorNotifier> Notifier = BoundEditorNotifier();
  rtl::IPtr<penmark::IOvAPIReadOnlyList<vcl::TWinControl>> Editors = Notifier ? Notifier->GetEditorsForFilename(Filename) : nullptr;
  // The loop below does nothing when the library is unbound or has no editors for the file, as
  // Editors is then null.
  const std::vector<rtl::IPtr<IOvThread>> Threads = FThreads;
  for (int32_t K = 0; Editors && K < Editors->GetCount(); ++K)
    for (const auto& X : Threads) X->UpdateTagsForEditor(Editors->GetItem(K), LinesAddedDeleted);
}

rtl::IPtr<IOvThread> TOvProcess::GetThreadById(uint32_t ID) {
  for (const auto& T : FThreads)
    if (T->GetThreadID() == ID) return T;
  return nullptr;
}

rtl::IPtr<IOvThread> TOvProcess::GetThreadByName(const std::string& Name) {
  // Both names are trimmed and compared without regard to case, so " Worker " finds "worker". With
  // equal names the first in the list wins.
  const std::string Wanted = rtl::Trim(Name);
  for (const auto& T : FThreads)
    if (rtl::SameText(rtl::Trim(T->GetName()), Wanted)) return T;
  return nullptr;
}

rtl::IPtr<IOvThread> TOvProcess::GetMainThread() { return FMainThreadId ? GetThreadById(FMainThreadId) : nullptr; }

rtl::IPtr<IOvThread> TOvProcess::GetThreadOfInterest() {
  // Only the ID is kept, so a thread of interest that has ended is not held alive; the lookup then
  // fails and the main thread takes its place.
  if (FThreadOfInterestId != 0)
    if (rtl::IPtr<IOvThread> T = GetThreadById(FThreadOfInterestId)) return T;
  return GetMainThread();
}

void TOvProcess::SetThreadOfInterest(IOvThread* Value) {
  // Null stores 0, which makes GetThreadOfInterest fall back to the main thread.
  FThreadOfInterestId = Value ? Value->GetThreadID() : 0;
  SetCallStackAccessAllowed(Value, false);
}

int32_t TOvProcess::NewLineNumberForOrigLine(const std::string& Filename, int32_t Line) {
  rtl::IPtr<IFileDiffList> List = FFileDiffWatcher ? FFileDiffWatcher->DiffListForFile(Filename) : nullptr;
  // A file without a diff list keeps its line numbers.
  return List ? List->NewLineNumberForOrigLine(Line) : Line;
}

// --- the host process ----------------------------------------------------------------------------

win::HANDLE TOvProcess::GetHandle() {
  // Opened on first use and then kept; a failed attempt is repeated on the next call. The
  // destructor closes the handle, so callers must not.
  if (!FHandle && FHSAProcess && GetProcessIdOS() != 0)
    FHandle = win::OpenProcess(win::PROCESS_QUERY_INFORMATION, 0, GetProcessIdOS());
  return FHandle;
}

uint32_t TOvProcess::GetProcessIdOS() {
  // The host is asked only when its first thread has a definite state and the process is neither
  // starting from nothing nor ending; until then the answer is 0. Once read, the ID is kept, even
  // after the process has ended.
  if (FProcessId == 0 && FHSAProcess && FHSAProcess->GetThreadCount() > 0) {
    const THSAThreadState First = FHSAProcess->GetThread(0)->GetState();
    const PS S = FHSAProcess->GetProcessState();
    if (First != THSAThreadState::tsNone && First != THSAThreadState::tsOther && S != PS::psNothing &&
        S != PS::psStopping && S != PS::psTerminated && S != PS::psNoProcess)
      FProcessId = FHSAProcess->GetOSProcessID();
  }
  return FProcessId;
}

bool TOvProcess::CanSetCurrentThread() {
  if (!FHSAProcess) return false;
  const PS S = FHSAProcess->GetProcessState();
  // A list of refusals: other states, such as psStopped, psPaused or psException, allow the
  // change.
  return S != PS::psNothing && S != PS::psRunning && S != PS::psTerminated && S != PS::psNoProcess;
}

// scError means no usable process or a thread state that fits neither expectation; scInconsistent
// means the states do not yet agree with ExpectedState.
TStateCheckResult TOvProcess::ProcessAndThreadsInConsistentState(TExpectedState ExpectedState) {
  const PS S = State();
  if (!FHSAProcess || S == PS::psNothing || S == PS::psTerminated || S == PS::psNoProcess) return TStateCheckResult::scError;
  if (ExpectedState == TExpectedState::esPaused) {
    if (!IsPausedState(S)) return TStateCheckResult::scInconsistent;
    // The first thread that is not stopped decides: tsRunning or tsBlocked gives scInconsistent,
    // another state scError. A paused process without threads is scOk.
    for (const auto& T : FThreads) {
      const THSAThreadState TS = T->State();
      if (TS == THSAThreadState::tsStopped) continue;
      return TS == THSAThreadState::tsRunning || TS == THSAThreadState::tsBlocked ? TStateCheckResult::scInconsistent
                                                                                  : TStateCheckResult::scError;
    }
    return TStateCheckResult::scOk;
  }
  if (S != PS::psRunning) return TStateCheckResult::scInconsistent;
  // In a running process a stopped thread is accepted only when frozen, and at least one thread
  // must run. One running and one stopped frozen thread give scOk; a frozen one alone leaves
  // AnyRunning false and gives scInconsistent.
  bool AnyRunning = false;
  for (const auto& T : FThreads) {
    const THSAThreadState TS = T->State();
    if (TS == THSAThreadState::tsRunning) {
      OV_ASSERT(!T->GetFrozen());
      AnyRunning = true;
    } else if (TS == THSAThreadState::tsStopped) {
      if (!T->GetFrozen()) return TStateCheckResult::scInconsistent;
    } else {
      return TStateCheckResult::scError;
    }
  }
  return AnyRunning ? TStateCheckResult::scOk : TStateCheckResult::scInconsistent;
}

void TOvProcess::SetCurrentThread(IOvThread* Value) {
  OV_ASSERT(Value);
  OV_ASSERT(CanSetCurrentThread());
  if (!Value || !FHSAProcess) return;
  // The host tells of the change during the call; SelectCurrentThread follows it.
  FHSAProcess->SetCurrentThread(Value->GetHSAThread().Get());
  Value->NavigateToTopSourceEntryInCallstack();
  SetThreadOfInterest(Value);
  // FCurrentThread is not set in this method. The assertion holds only if the host's notification
  // has already gone through SelectCurrentThread.
  OV_ASSERT(Same(FCurrentThread.Get(), Value));
}

// --- commands ------------------------------------------------------------------------------------

void TOvProcess::RunWith(THSARunMode Mode) {
  if (!FHSAProcess) return;
  // A pending snapshot means a single-thread command froze the other threads for this run.
  if (!FFrozenThreadsSnapshot) UnFreezeAllThreads(nullptr);
  // When a snapshot is pending, the frozen flags stay as they are for this run and
  // ApplyStateChange puts them back at the next pause.
  FHSAProcess->Run(Mode);
}

void TOvProcess::Pause() {
  if (!FHSAProcess) return;
  // A host that refuses to pause is ignored, whereas errors from Terminate reach the caller.
  try {
    FHSAProcess->Pause();
  } catch (const std::exception&) {
  }
}

void TOvProcess::Terminate() {
  if (FHSAProcess) FHSAProcess->Terminate();
}

void TOvProcess::FreezeAllThreads(IOvThread* ExceptThread) {
  // A null ExceptThread matches no listed thread, so all of them are frozen.
  const std::vector<rtl::IPtr<IOvThread>> Threads = FThreads;
  for (const auto& T : Threads)
    if (!Same(T.Get(), ExceptThread)) T->SetFrozen(true);
}

void TOvProcess::UnFreezeAllThreads(IOvThread* ExceptThread) {
  const std::vector<rtl::IPtr<IOvThread>> Threads = FThreads;
  for (const auto& T : Threads)
    if (!Same(T.Get(), ExceptThread)) T->SetFrozen(false);
}

// Must be called before the other threads are frozen for a single-thread run, and only while no
// snapshot is pending. Example: B is frozen and C is not; both are then frozen for a step of A,
// and at the next pause C is released while B stays frozen.
void TOvProcess::SnapshotFrozenThreadsForNextPause() {
  OV_ASSERT(!FFrozenThreadsSnapshot);
  FFrozenThreadsSnapshot = std::make_unique<std::map<uint32_t, bool>>();
  for (const auto& T : FThreads) (*FFrozenThreadsSnapshot)[T->GetThreadID()] = T->GetFrozen();
}

void TOvProcess::RestoreFrozenThreadsSnapshot() {
  OV_ASSERT(FFrozenThreadsSnapshot != nullptr);
  // Moved out of the member first, so the snapshot is spent even if a SetFrozen call throws.
  // Threads that have ended since are skipped, and threads created since keep their flag.
  const std::unique_ptr<std::map<uint32_t, bool>> Snapshot = std::move(FFrozenThreadsSnapshot);
  for (const auto& [Id, Frozen] : *Snapshot)
    if (rtl::IPtr<IOvThread> T = GetThreadById(Id))
      if (T->GetFrozen() != Frozen) T->SetFrozen(Frozen);
}

// --- state changes -------------------------------------------------------------------------------

void TOvProcess::StateChanged() {
  const PS S = State();
  // A change from psStopping to psRunning is only recorded: selection, tags and listeners are left
  // alone.
  if (!(FPreviousState == PS::psStopping && S == PS::psRunning)) {
    if (S == PS::psRunning) {
      SelectCurrentThread(nullptr);
    } else {
      SelectCurrentThread(FHSAProcess ? FHSAProcess->GetCurrentThread().Get() : nullptr);
      FocusEditWindow();
    }
    ApplyStateChange();
    // Read again, because ApplyStateChange calls into the host and the state may have moved on.
    // Listeners run after it, so they see restored flags and the final current thread.
    const PS Now = State();
    for (const auto& L : ListenersCopy()) L->StateChanged(Now);
  }
  FPreviousState = State();
}

void TOvProcess::InvalidateCallStacks() {
  // Resets frozen threads too, unlike the pause handling in ApplyStateChange.
  const std::vector<rtl::IPtr<IOvThread>> Threads = FThreads;
  for (const auto& T : Threads) T->ResetCallStack();
}

void TOvProcess::ApplyStateChange() {
  const PS S = State();
  // Collected before the snapshot is restored, because restoring changes the flags. If A was
  // stepped while B was frozen just for that step, B is unfrozen below but is still listed here,
  // so only A's call stack is reset.
  std::vector<uint32_t> FrozenIds;
  for (const auto& T : FThreads)
    if (T->GetFrozen()) FrozenIds.push_back(T->GetThreadID());
  if (FFrozenThreadsSnapshot && IsPausedState(S)) RestoreFrozenThreadsSnapshot();
  if (S == PS::psRunning) ClearAllThreadTags();
  if (IsPausedState(S)) {
    // Threads that stayed frozen stand where they stood: their call stacks still hold.
    const std::vector<rtl::IPtr<IOvThread>> Threads = FThreads;
    for (const auto& T : Threads)
      if (std::find(FrozenIds.begin(), FrozenIds.end(), T->GetThreadID()) == FrozenIds.end()) T->ResetCallStack();
  }
  // A pause, fault or exception leaves the current thread as the host chose it; only psStopped
  // goes on to the thread of interest.
  if (S != PS::psStopped) return;
  // A thread at a breakpoint becomes the new thread of interest. Otherwise the earlier one, or the
  // main thread, is made current again, which keeps the user on the same thread while stepping.
  rtl::IPtr<IOvThread> T = FindThreadAtBreakpoint();
  if (T)
    SetThreadOfInterest(T.Get());
  else
    T = GetThreadOfInterest();
  // Tested here because SetCurrentThread asserts the same condition.
  if (T && CanSetCurrentThread()) {
    SetCurrentThread(T.Get());
    T->NavigateToTopSourceEntryInCallstack();
  }
}

namespace {

// Whether the thread's top call-stack entry stands on an enabled source breakpoint.
bool TopEntryOnBreakpoint(IOvThread* Thread) {
  const rtl::IPtr<ICallStack> Stack = Thread->CallStack();
  // The guard is in place before StartAccess, so EndAccess runs on each way out, including refused
  // access, an empty stack and an exception.
  struct TEnd {
    ICallStack* S;
    ~TEnd() { S->EndAccess(); }
  } End{Stack.Get()};
  if (Stack->StartAccess() != THSACallStackState::csAccessible || Stack->GetCount() == 0) return false;
  const rtl::IPtr<ICallStackEntry> Top = Stack->GetItem(0);
  return SourceBreakpointExistsAt(Top->GetFilename(), Top->GetLine());
}

}  // namespace

rtl::IPtr<IOvThread> TOvProcess::FindThreadAtBreakpoint() {
  // Only the current thread is examined; null means that it is not at a breakpoint or that there
  // is none.
  const rtl::IPtr<IOvThread> T = FCurrentThread;
  if (!T) return nullptr;
  // The check may read the stack of a thread the user has not opened: for this check only.
  const bool Grant = !CallStackAccessAllowed(T.Get());
  // Access is granted only if the thread lacked it and is withdrawn on the normal and the
  // exception path alike, so a thread that had access before keeps it.
  if (Grant) SetCallStackAccessAllowed(T.Get(), false);
  bool AtBreakpoint;
  try {
    AtBreakpoint = TopEntryOnBreakpoint(T.Get());
  } catch (...) {
    if (Grant) RemoveCallStackAccessAllowed(T.Get(), false);
    throw;
  }
  if (Grant) RemoveCallStackAccessAllowed(T.Get(), false);
  if (AtBreakpoint) return T;
  // Second chance when no enabled source breakpoint matches the top entry's line: the host's own
  // state text, compared without regard to case.
  rtl::IPtr<IHSAThread> Host = T->GetHSAThread();
  if (Host && rtl::SameText(Host->GetStateText(), "Breakpoint")) return T;
  return nullptr;
}

void TOvProcess::ThreadStateChanged(IOvThread*, int32_t Reason) {
  // One thread's change affects the tags of all threads: they are cleared when it runs and rebuilt
  // for other reasons.
  if (Reason == ThreadNotifyRunning)
    ClearAllThreadTags();
  else
    RebuildThreadTags();
  if (rtl::IPtr<penmark::IOvEditorPainter> Painter = BoundEditorPainter()) Painter->RepaintTopEditor();
}

void TOvProcess::ThreadUIDetailsChanged(IOvThread*) {
  rtl::IPtr<penmark::IOvEditorNotifier> Notifier = BoundEditorNotifier();
  if (!Notifier) return;
  rtl::IPtr<IHSAEditView> View;
  try {
    View = penmark::GetTopEditView();
  } catch (const std::exception&) {
    return;  // no editor services
  }
  if (!View) return;
  // Only the editor of the top view is redrawn; a view for which the library knows no editor is
  // skipped.
  if (vcl::TWinControl* Editor = Notifier->GetEditorForView(View.Get())) Editor->Invalidate();
}

}  // namespace loomwatch
