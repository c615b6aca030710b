/*
 * Runs debuggee programs on a clock timer and reports their processes, threads, stops and
 * breakpoints to notifiers. Launch creates a process, announces it and sets it running; timer
 * ticks then pass elapsed time to its debuggee, and the result either leaves it running, stops it
 * or ends it. State changes go through SetState to the debugger, which tells its notifiers and
 * then switches the timer and the host's stopped flag to match. Notifiers may call back into this
 * code, so lists are copied before threads or processes are walked for them, and state is tested
 * again afterwards. Ended objects are detached from their owner, because clients may still hold
 * references to them.
 */
#include "host/Debugger.h"

#include <algorithm>

#include "host/Host.h"
#include "host/Services.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Clock.h"
#include "rtl/SysUtils.h"
#include "vcl/ExtCtrls.h"
#include "win/Threads.h"

namespace host {

using namespace hostapi;

namespace {

// How often a running process advances, in milliseconds of the clock.
constexpr uint32_t AdvanceInterval = 10;

// psStopping is not in the set: while Pause is still announcing itself, the process can't yet be
// resumed or have its call stack read.
bool IsPausedState(THSAProcessState S) {
  return S == THSAProcessState::psStopped || S == THSAProcessState::psPaused || S == THSAProcessState::psFault ||
         S == THSAProcessState::psException;
}

}  // namespace

OV_DEFINE_CLASS(THostProject, "HostDebugger") {}
OV_DEFINE_CLASS(THostThread, "HostDebugger") {}
OV_DEFINE_CLASS(THostProcess, "HostDebugger") {}
OV_DEFINE_CLASS(THostBreakpoint, "HostDebugger") {}

// --- THostProject --------------------------------------------------------------------------------

THostProject::THostProject(std::string AFileName, std::string APersonality)
    : FFileName(std::move(AFileName)), FPersonality(std::move(APersonality)) {}

// --- THostThread ---------------------------------------------------------------------------------

THostThread::THostThread(THostProcess* AProcess, int32_t AIndex)
    : FProcess(AProcess), FIndex(AIndex), FId(AProcess->Debuggee()->Thread(AIndex).Id) {}

// Clears the raw back pointer, so that a client still holding this thread gets tsNone, an empty
// name or zero frames instead of reaching a process that may be gone.
void THostThread::Detach() {
  FProcess = nullptr;
  FAccessing = false;
  FNotifiers.Close();
}

// The order of the tests decides the answer. A faulting thread reports tsOther before anything
// else, and a thread whose next action is Wait reports tsBlocked even while the whole process is
// paused. Only then does the process state count.
THSAThreadState THostThread::GetState() {
  if (!FProcess) return THSAThreadState::tsNone;
  if (FProcess->GetProcessState() == THSAProcessState::psFault && FProcess->RaisingThread() == this)
    return THSAThreadState::tsOther;
  if (FProcess->Debuggee()->ActionAt(FIndex) == TDebuggeeAction::Wait) return THSAThreadState::tsBlocked;
  switch (FProcess->GetProcessState()) {
    case THSAProcessState::psRunning:
    case THSAProcessState::psStopping:
      // A suspended thread counts as stopped although its process runs on.
      return GetFrozen() ? THSAThreadState::tsStopped : THSAThreadState::tsRunning;
    case THSAProcessState::psStopped:
    case THSAProcessState::psPaused:
    case THSAProcessState::psFault:
    case THSAProcessState::psException:
      return THSAThreadState::tsStopped;
    default:
      return THSAThreadState::tsNone;
  }
}

// FProcess is used unchecked under tsStopped because GetState returns tsNone for a detached
// thread, which lands in the default case.
std::string THostThread::GetStateText() {
  switch (GetState()) {
    case THSAThreadState::tsRunning: return "Running";
    case THSAThreadState::tsBlocked: return "Blocked";
    case THSAThreadState::tsOther: return "Fault";
    case THSAThreadState::tsStopped:
      // In a running process tsStopped can only come from a suspend count, so this test must come
      // before the reasons for a process-wide stop.
      if (FProcess->Running()) return "Suspended";
      if (FProcess->RaisingThread() == this) return "Exception";
      return FProcess->BreakpointThread() == this ? "Breakpoint" : "Stopped";
    default: return "";
  }
}

std::string THostThread::GetThreadName() { return FProcess ? FProcess->Debuggee()->Spec(FIndex).Name : std::string(); }

// Read afresh from the suspend count on each call, so a suspend or resume shows up without any
// event reaching this object.
bool THostThread::GetFrozen() { return FProcess && win::GetSimulatedThreadSuspendCount(FId) > 0; }

std::string THostThread::GetCurrentFile() {
  const TDebuggeeFrame* F = FProcess ? FProcess->Debuggee()->TopSourceFrame(FIndex) : nullptr;
  return F ? FProcess->Debuggee()->RoutineOf(*F).FileName : std::string();
}

int32_t THostThread::GetCurrentLine() {
  const TDebuggeeFrame* F = FProcess ? FProcess->Debuggee()->TopSourceFrame(FIndex) : nullptr;
  return F ? FProcess->Debuggee()->LineOf(*F) : 0;
}

rtl::IPtr<IHSAProcess> THostThread::GetOwningProcess() { return rtl::IPtr<IHSAProcess>(FProcess); }

// Frames may be read only while the process is held. The flag set here opens Frame and
// GetCallCount, which otherwise answer null and 0.
THSACallStackState THostThread::StartCallStackAccess() {
  if (!FProcess || !FProcess->Paused()) return THSACallStackState::csFailed;
  FAccessing = true;
  return THSACallStackState::csAccessible;
}

// Callers count frames from 1, starting at the end of the stored vector. With three frames, index
// 1 gives Frames[2] and index 3 gives Frames[0]; 0 and 4 give null. The result points into the
// vector, so it must not be kept once the debuggee moves on.
const TDebuggeeFrame* THostThread::Frame(int32_t Index) const {
  if (!FProcess || !FAccessing) return nullptr;
  const auto& Frames = FProcess->Debuggee()->Thread(FIndex).Frames;
  if (Index < 1 || Index > static_cast<int32_t>(Frames.size())) return nullptr;
  return &Frames[Frames.size() - static_cast<size_t>(Index)];
}

int32_t THostThread::GetCallCount() {
  if (!FProcess || !FAccessing) return 0;
  return static_cast<int32_t>(FProcess->Debuggee()->Thread(FIndex).Frames.size());
}

std::string THostThread::GetCallHeader(int32_t Index) {
  const TDebuggeeFrame* F = Frame(Index);
  if (!F) return "";
  const TDebuggeeRoutine& R = FProcess->Debuggee()->RoutineOf(*F);
  if (R.HasSource()) return R.Name + "()";
  // Without source the entry shows an address built from the statement position. With Pc 3 and a
  // routine at $00401000 the offset is 3 * 4 + 1 = 13, which gives ":0040100D Name + $D".
  const uint32_t Offset = static_cast<uint32_t>(F->Pc) * 4 + 1;
  return ":" + rtl::IntToHex(R.Address + Offset, 8) + " " + R.Name + " + $" + rtl::IntToHex(Offset, 1);
}

void THostThread::GetCallPos(int32_t Index, std::string& FileName, int32_t& LineNum) {
  FileName.clear();
  LineNum = 0;
  const TDebuggeeFrame* F = Frame(Index);
  if (!F) return;
  const TDebuggeeRoutine& R = FProcess->Debuggee()->RoutineOf(*F);
  if (!R.HasSource()) return;
  FileName = R.FileName;
  LineNum = FProcess->Debuggee()->LineOf(*F);
}

void THostThread::ShowCallStackEntry(int32_t Index, int32_t) {
  if (FProcess && FProcess->FDebugger) FProcess->FDebugger->CallStackEntryShown(FId, Index);
}

// --- THostProcess --------------------------------------------------------------------------------

THostProcess::THostProcess(THostDebugger* ADebugger, TDebuggeeProgram Program)
    : FDebugger(ADebugger), FName(Program.Name), FExeName(Program.ExeName), FPlatform(Program.Platform) {
  // The initialisers have already copied the name, executable name and platform, so Program can be
  // moved from here.
  FDebuggee = std::make_unique<TDebuggee>(std::move(Program));
  // Threads that have not started get their object later, in ThreadStarted. K is the debuggee's
  // thread index, which is not the position in FThreads once threads are skipped or end.
  for (int32_t K = 0; K < FDebuggee->ThreadCount(); ++K)
    if (FDebuggee->Thread(K).Started) FThreads.push_back(rtl::New<THostThread>(this, K));
  FCurrent = FThreads.empty() ? nullptr : FThreads.front();
  FDebuggee->OnThreadStarted = [this](int32_t K) { ThreadStarted(K); };
  FDebuggee->OnThreadEnded = [this](int32_t K) { ThreadEnded(K); };
  // The debuggee asks this whether to stop at a line. The thread's name comes from its entry in
  // the program, its id from the live thread. After Detach there is no debugger and the answer is
  // no.
  FDebuggee->BreakpointTest = [this](const std::string& File, int32_t Line, const TDebuggee::TThread& T) {
    return FDebugger && FDebugger->StopsAt(File, Line, FDebuggee->Program().Threads[static_cast<size_t>(T.Spec)].Name, T.Id);
  };
}

THostProcess::~THostProcess() = default;

// False for a detached process whatever its last state, which also turns Run, SetCurrentThread and
// SetNextStatement into no-ops.
bool THostProcess::Paused() const { return FDebugger && IsPausedState(FState); }

rtl::IPtr<IHSAThread> THostProcess::GetThread(int32_t Index) {
  if (Index < 0 || Index >= GetThreadCount()) return nullptr;
  return rtl::IPtr<IHSAThread>(FThreads[static_cast<size_t>(Index)].Get());
}

rtl::IPtr<IHSAThread> THostProcess::GetCurrentThread() { return rtl::IPtr<IHSAThread>(FCurrent.Get()); }

// Ids are tried across the whole list before names, so a thread named "12" can't hide the one
// whose id is 12. Names match without regard to case, and unnamed threads can be found by id only.
THostThread* THostProcess::FindThread(const std::string& NameOrId) const {
  for (const auto& T : FThreads)
    if (std::to_string(T->GetOSThreadID()) == NameOrId) return T.Get();
  for (const auto& T : FThreads)
    if (!T->GetThreadName().empty() && rtl::SameText(T->GetThreadName(), NameOrId)) return T.Get();
  return nullptr;
}

// FCurrent changes before the event goes out, so a listener that reads it back sees the new
// thread. Null is valid and means that no thread is left.
void THostProcess::MakeCurrent(THostThread* Thread) {
  if (FCurrent.Get() == Thread) return;
  FCurrent = rtl::IPtr<THostThread>(Thread);
  FNotifiers.ForEach([&](IHSAProcessNotifier* N) {
    if (auto N90 = rtl::Supports<IHSAProcessNotifier90>(N)) N90->CurrentThreadChanged(Thread);
  });
}

// The thread is looked up by object identity among this process's own, so a thread of another
// process is ignored.
void THostProcess::SetCurrentThread(IHSAThread* Thread) {
  if (!Paused() || !Thread) return;
  for (const auto& T : FThreads)
    if (rtl::SameObject(T.Get(), Thread)) return MakeCurrent(T.Get());
}

void THostProcess::SetState(THSAProcessState Value) {
  FState = Value;
  if (FDebugger) FDebugger->ProcessStateChanged(this);
}

// The mode is translated before anything is changed, so an unknown mode throws with the process
// still paused.
void THostProcess::Run(THSARunMode Mode) {
  if (!Paused()) return;
  TDebuggeeStepKind Step;
  switch (Mode) {
    case THSARunMode::rmRun: Step = TDebuggeeStepKind::None; break;
    case THSARunMode::rmStepInto: Step = TDebuggeeStepKind::Into; break;
    case THSARunMode::rmStepOver: Step = TDebuggeeStepKind::Over; break;
    case THSARunMode::rmUntilReturn: Step = TDebuggeeStepKind::UntilReturn; break;
    default: throw EHostError("The debugger has no run mode " + std::to_string(static_cast<int32_t>(Mode)));
  }
  FDebuggee->SetStep(Step, FCurrent ? FCurrent->Index() : -1);
  FBreakpointThread.Reset();
  FRaisingThread.Reset();
  // Restarts the time base so that time spent paused is not played back. Paused at 1000 and
  // resumed at 6000, a tick at 6010 advances the debuggee by 10 ms, not 5010.
  FLastTick = rtl::GetTickCount64();
  // A notifier may cause threads to start or end, which changes FThreads; the copy keeps the loop
  // valid and its threads alive.
  std::vector<rtl::IPtr<THostThread>> Threads = FThreads;
  for (const auto& T : Threads) T->Notifiers().ForEach([](IHSAThreadNotifier* N) { N->ThreadNotify(ThreadNotifyRunning); });
  SetState(THSAProcessState::psRunning);
}

// Goes through psStopping, then tells the threads, then reports psPaused. Run has cleared the
// breakpoint and raising threads and they stay clear here, so the threads read as "Stopped" and
// not as "Breakpoint".
void THostProcess::Pause() {
  if (!Running()) return;
  SetState(THSAProcessState::psStopping);
  if (!FDebugger || FState != THSAProcessState::psStopping) return;  // a notifier acted meanwhile
  std::vector<rtl::IPtr<THostThread>> Threads = FThreads;
  for (const auto& T : Threads) T->Notifiers().ForEach([](IHSAThreadNotifier* N) { N->ThreadNotify(ThreadNotifyStopped); });
  SetState(THSAProcessState::psPaused);
}

void THostProcess::Terminate() {
  if (!FDebugger || FDebuggee->Exited()) return;
  FDebuggee->Terminate();  // the threads end, each announced
  Ended();
}

// Records why the process stopped, picks the current thread, then tells the threads and last of
// all the debugger. The culprit may be null.
void THostProcess::Stopped(THostThread* Culprit, bool AtBreakpoint, THSAProcessState State) {
  FBreakpointThread = AtBreakpoint ? rtl::IPtr<THostThread>(Culprit) : nullptr;
  // Only a fault or an exception has a raising thread; a stop in psStopped clears it.
  FRaisingThread = State == THSAProcessState::psStopped ? nullptr : rtl::IPtr<THostThread>(Culprit);
  FState = State;  // reported once the threads have heard it
  if (Culprit) MakeCurrent(Culprit);
  // The current thread may be missing, for example when the process began without started threads,
  // since ThreadStarted does not choose one.
  if (!FCurrent && !FThreads.empty()) MakeCurrent(FThreads.front().Get());
  std::vector<rtl::IPtr<THostThread>> Threads = FThreads;
  for (const auto& T : Threads) T->Notifiers().ForEach([](IHSAThreadNotifier* N) { N->ThreadNotify(ThreadNotifyStopped); });
  // A thread notifier may already have called Run, which works because FState is set above. The
  // state then differs, and reporting this stop would put the process back into it.
  if (FDebugger && FState == State) SetState(State);
}

// Can be reached twice: a notifier called during Advance may terminate the process, after which
// Advance finds the debuggee exited and comes here again. Detach has cleared FDebugger by then, so
// the second call does nothing.
void THostProcess::Ended() {
  if (!FDebugger) return;
  SetState(THSAProcessState::psTerminated);
  if (FDebugger) FDebugger->ProcessEnded(this);
}

void THostProcess::Advance(uint64_t Ms) {
  if (!Running()) return;
  // Threads start and end inside this call and their events go out from it, hence the fresh checks
  // below.
  const TDebuggee::TStop Stop = FDebuggee->Advance(Ms);
  if (FDebuggee->Exited()) return Ended();
  if (!Running()) return;  // a notifier paused or ended it meanwhile
  // Matched by debuggee index; stays null if that thread is no longer listed.
  THostThread* Culprit = nullptr;
  for (const auto& T : FThreads)
    if (T->Index() == Stop.Thread) Culprit = T.Get();
  // Stop is a local copy, so at most one of these tests succeeds even if a notifier resumes the
  // process. With another reason it simply keeps running.
  if (Stop.Reason == TDebuggee::TStopReason::Breakpoint) Stopped(Culprit, true);
  if (Stop.Reason == TDebuggee::TStopReason::StepDone) Stopped(Culprit, false);
  if (Stop.Reason == TDebuggee::TStopReason::Exception) Stopped(Culprit, false, THSAProcessState::psException);
  if (Stop.Reason == TDebuggee::TStopReason::Fault) Stopped(Culprit, false, THSAProcessState::psFault);
}

void THostProcess::Tick() {
  if (!Running()) return;
  const uint64_t Now = rtl::GetTickCount64();
  // Uses the time that really passed, not the timer interval, so a late tick catches up.
  const uint64_t Elapsed = Now - FLastTick;
  // Stored before Advance because a notifier inside it may call Run, which sets a newer time that
  // must not be overwritten.
  FLastTick = Now;
  Advance(Elapsed);
}

bool THostProcess::SetNextStatement(const std::string& FileName, int32_t Line) {
  return Paused() && FCurrent && FDebuggee->SetNextStatement(FCurrent->Index(), FileName, Line);
}

void THostProcess::ThreadStarted(int32_t Index) {
  auto T = rtl::New<THostThread>(this, Index);
  // Listed before the event, so listeners can already find the new thread in the process.
  FThreads.push_back(T);
  FNotifiers.ForEach([&](IHSAProcessNotifier* N) { N->ThreadCreated(T.Get()); });
}

// The thread leaves the list first, but is detached last, so ThreadDestroyed listeners can still
// read its name and process. The local reference keeps it alive until then. If it was current, the
// first remaining thread takes over, or null.
void THostProcess::ThreadEnded(int32_t Index) {
  auto It = std::find_if(FThreads.begin(), FThreads.end(), [&](const auto& T) { return T->Index() == Index; });
  if (It == FThreads.end()) return;
  rtl::IPtr<THostThread> T = *It;
  FThreads.erase(It);
  FNotifiers.ForEach([&](IHSAProcessNotifier* N) { N->ThreadDestroyed(T.Get()); });
  if (FBreakpointThread.Get() == T.Get()) FBreakpointThread.Reset();
  if (FRaisingThread.Get() == T.Get()) FRaisingThread.Reset();
  if (FCurrent.Get() == T.Get()) MakeCurrent(FThreads.empty() ? nullptr : FThreads.front().Get());
  T->Detach();
}

// Cuts the process off from its debugger for good. The threads are detached before the list is
// dropped, because they hold a raw pointer to this process and may outlive it in a client's hands.
// No thread events are sent from here.
void THostProcess::Detach() {
  FDebugger = nullptr;
  FCurrent.Reset();
  FBreakpointThread.Reset();
  FRaisingThread.Reset();
  for (const auto& T : FThreads) T->Detach();
  FThreads.clear();
  FNotifiers.Close();
}

// --- THostBreakpoint -----------------------------------------------------------------------------

THostBreakpoint::THostBreakpoint(THostDebugger* ADebugger, std::string AFileName, int32_t ALine)
    : FDebugger(ADebugger), FFileName(std::move(AFileName)), FLine(ALine) {}

void THostBreakpoint::Changed() {
  if (FDebugger) FDebugger->BreakpointChanged(this);
}

// Setting the value it already has sends no event.
void THostBreakpoint::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  Changed();
}

void THostBreakpoint::SetThreadCondition(const std::string& Value) {
  if (FThreadCondition == Value) return;
  FThreadCondition = Value;
  Changed();
}

bool THostBreakpoint::EditProperties() { return FDebugger && FDebugger->ShowPropertiesDialog(); }

// With no current process there is nothing to check against, so the breakpoint counts as valid.
// Otherwise a statement must sit on exactly this line: with statements on 10 and 12, a breakpoint
// on 11 is not valid.
bool THostBreakpoint::GetValidInCurrentProcess() {
  THostProcess* P = FDebugger ? FDebugger->CurrentProcess() : nullptr;
  if (!P || !P->Debuggee()) return true;
  for (const TDebuggeeRoutine& R : P->Debuggee()->Program().Routines)
    if (R.FileName == FFileName)
      for (const TDebuggeeStatement& S : R.Statements)
        if (S.Line == FLine) return true;
  return false;
}

// A blank condition accepts every thread. Otherwise it must be the decimal thread id or the name,
// ignoring case and outer spaces: " worker " matches a thread named "Worker". File names are
// compared exactly.
bool THostBreakpoint::Matches(const std::string& FileName, int32_t Line, const std::string& ThreadName,
                              uint32_t ThreadId) const {
  if (!FEnabled || Line != FLine || FileName != FFileName) return false;
  const std::string Condition = rtl::Trim(FThreadCondition);
  return Condition.empty() || Condition == std::to_string(ThreadId) ||
         (!ThreadName.empty() && rtl::SameText(Condition, ThreadName));
}

// --- THostDebugger -------------------------------------------------------------------------------

THostDebugger::THostDebugger(THost* AHost) : FHost(AHost) {
  FTimer = rtl::Create<vcl::TTimer>(nullptr);
  // Stays off until UpdateTimer finds a running process.
  FTimer->SetEnabled(false);
  FTimer->SetInterval(AdvanceInterval);
  FTimer->SetOnTimer(rtl::MakeMethod(this, &THostDebugger::TimerTick));
}

// Processes go first, because ending them notifies listeners and updates the timer and the host,
// which must all still exist. Breakpoints are detached since clients may keep them.
THostDebugger::~THostDebugger() {
  TerminateAll();
  for (const auto& B : FBreakpoints) B->Detach();
  rtl::FreeAndNil(FTimer);
}

THostProcess* THostDebugger::Launch(TDebuggeeProgram Program, IHSAProject* Project) {
  bool Go = true;
  // Every notifier that supports the newer interface is asked, even after one has refused; a
  // single refusal cancels the launch before a process exists.
  FNotifiers.ForEach([&](IHSADebuggerNotifier* N) {
    if (auto N90 = rtl::Supports<IHSADebuggerNotifier90>(N))
      if (!N90->BeforeProgramLaunch(Project)) Go = false;
  });
  if (!Go) return nullptr;
  auto P = rtl::New<THostProcess>(this, std::move(Program));
  FProcesses.push_back(P);
  // Set directly so that no state event precedes ProcessCreated. It also makes Paused true,
  // without which the Run below would do nothing.
  P->FState = THSAProcessState::psStopped;  // created, not yet running
  FNotifiers.ForEach([&](IHSADebuggerNotifier* N) { N->ProcessCreated(P.Get()); });
  SetCurrentProcess(P.Get());
  P->Run(THSARunMode::rmRun);
  return P.Get();
}

void THostDebugger::SetCurrentProcess(THostProcess* Process) {
  if (FCurrent.Get() == Process) return;
  FCurrent = rtl::IPtr<THostProcess>(Process);
  FNotifiers.ForEach([&](IHSADebuggerNotifier* N) {
    if (auto N90 = rtl::Supports<IHSADebuggerNotifier90>(N)) N90->CurrentProcessChanged(Process);
  });
  // The host's stopped flag follows the current process, so it must be worked out again after a
  // switch.
  UpdateTimer();
}

void THostDebugger::ProcessStateChanged(THostProcess* Process) {
  FNotifiers.ForEach([&](IHSADebuggerNotifier* N) {
    if (auto N90 = rtl::Supports<IHSADebuggerNotifier90>(N)) N90->ProcessStateChanged(Process);
  });
  UpdateTimer();
}

// The process leaves the list before ProcessDestroyed goes out, so a repeated call finds nothing
// and returns. Keep holds it through the events and Detach, as the list may have had the last
// reference.
void THostDebugger::ProcessEnded(THostProcess* Process) {
  rtl::IPtr<THostProcess> Keep(Process);
  auto It = std::find_if(FProcesses.begin(), FProcesses.end(), [&](const auto& P) { return P.Get() == Process; });
  if (It == FProcesses.end()) return;
  FProcesses.erase(It);
  FNotifiers.ForEach([&](IHSADebuggerNotifier* N) { N->ProcessDestroyed(Process); });
  Process->Detach();
  if (FCurrent.Get() == Process) SetCurrentProcess(FProcesses.empty() ? nullptr : FProcesses.front().Get());
  UpdateTimer();
}

// The timer depends on all processes, the host flag on the current one only. If the current
// process is stopped while another runs, the timer stays on and the flag is set.
void THostDebugger::UpdateTimer() {
  const bool AnyRunning = std::any_of(FProcesses.begin(), FProcesses.end(), [](const auto& P) { return P->Running(); });
  if (FTimer) FTimer->SetEnabled(AnyRunning);
  if (FHost) FHost->SetProcessStopped(FCurrent && FCurrent->Paused());
}

void THostDebugger::TimerTick(rtl::TObject*) {
  // A process can end during its own tick and leave FProcesses; the copy keeps the loop valid and
  // the process alive until Tick returns.
  std::vector<rtl::IPtr<THostProcess>> Processes = FProcesses;
  for (const auto& P : Processes) P->Tick();
}

// The name is stored in expanded form, the form FindBreakpoint looks for and Matches compares with
// the debuggee's file names. Duplicates are not merged: adding the same line twice gives two
// breakpoints, and FindBreakpoint returns the older.
THostBreakpoint* THostDebugger::AddBreakpoint(const std::string& FileName, int32_t Line) {
  auto B = rtl::New<THostBreakpoint>(this, rtl::ExpandFileName(FileName), Line);
  FBreakpoints.push_back(B);
  FNotifiers.ForEach([&](IHSADebuggerNotifier* N) { N->BreakpointAdded(B.Get()); });
  return B.Get();
}

// Finds the breakpoint by identity and returns false if it is not listed. Detaching comes after
// the event; from then on, changes to a breakpoint someone still holds are no longer announced.
bool THostDebugger::RemoveBreakpoint(IHSABreakpoint* Breakpoint) {
  auto It = std::find_if(FBreakpoints.begin(), FBreakpoints.end(),
                         [&](const auto& B) { return rtl::SameObject(B.Get(), Breakpoint); });
  if (It == FBreakpoints.end()) return false;
  rtl::IPtr<THostBreakpoint> B = *It;
  FBreakpoints.erase(It);
  FNotifiers.ForEach([&](IHSADebuggerNotifier* N) { N->BreakpointDeleted(B.Get()); });
  B->Detach();
  return true;
}

THostBreakpoint* THostDebugger::FindBreakpoint(const std::string& FileName, int32_t Line) const {
  const std::string Name = rtl::ExpandFileName(FileName);
  for (const auto& B : FBreakpoints)
    if (B->GetFileName() == Name && B->GetLineNumber() == Line) return B.Get();
  return nullptr;
}

void THostDebugger::BreakpointChanged(THostBreakpoint* Breakpoint) {
  FNotifiers.ForEach([&](IHSADebuggerNotifier* N) {
    if (auto N90 = rtl::Supports<IHSADebuggerNotifier90>(N)) N90->BreakpointChanged(Breakpoint);
  });
}

bool THostDebugger::StopsAt(const std::string& FileName, int32_t Line, const std::string& ThreadName,
                            uint32_t ThreadId) const {
  return std::any_of(FBreakpoints.begin(), FBreakpoints.end(),
                     [&](const auto& B) { return B->Matches(FileName, Line, ThreadName, ThreadId); });
}

// Opens no window: it counts the request and returns the answer held in FPropertiesAnswer.
bool THostDebugger::ShowPropertiesDialog() {
  ++FPropertiesShown;
  return FPropertiesAnswer;
}

void THostDebugger::TerminateAll() {
  // Takes the front again on each pass, because ending one process changes the list and its
  // notifiers may end others.
  while (!FProcesses.empty()) {
    rtl::IPtr<THostProcess> P = FProcesses.front();
    P->Terminate();
    // A process whose debuggee had already exited but was not yet dropped goes now.
    if (!FProcesses.empty() && FProcesses.front().Get() == P.Get()) ProcessEnded(P.Get());
  }
}

void THostDebugger::CloseNotifiers() { FNotifiers.Close(); }

// Has an effect only while the current process is paused and has a current thread.
void THostDebugger::NextStatementSet(const std::string& FileName, int32_t Line) {
  if (FCurrent) FCurrent->SetNextStatement(FileName, Line);
}

// --- the debugger services -----------------------------------------------------------------------

namespace {

// Exposes the debugger to clients through the service interface. The debugger is fetched from the
// host on each call, and without one the methods fall back to -1, 0, null or doing nothing.
class TDebuggerServices : public TService, public IHSADebuggerServices {
  OV_INTERFACES(TService, IHSADebuggerServices)
public:
  using TService::TService;
  int32_t AddNotifier(IHSADebuggerNotifier* Notifier) override { return D() ? D()->Notifiers().Add(Notifier) : -1; }
  void RemoveNotifier(int32_t Index) override {
    if (D()) D()->Notifiers().Remove(Index);
  }
  int32_t GetProcessCount() override { return D() ? D()->ProcessCount() : 0; }
  rtl::IPtr<IHSAProcess> GetProcess(int32_t Index) override {
    if (!D() || Index < 0 || Index >= D()->ProcessCount()) return nullptr;
    return rtl::IPtr<IHSAProcess>(D()->Processes(Index));
  }
  rtl::IPtr<IHSAProcess> GetCurrentProcess() override { return rtl::IPtr<IHSAProcess>(D() ? D()->CurrentProcess() : nullptr); }
  void SetCurrentProcess(IHSAProcess* Process) override {
    if (!D()) return;
    // Looks the process up by identity, so one that has already ended and left the list can't
    // become current again.
    for (int32_t K = 0; K < D()->ProcessCount(); ++K)
      if (rtl::SameObject(D()->Processes(K), Process)) return D()->SetCurrentProcess(D()->Processes(K));
  }
  int32_t GetSourceBkptCount() override { return D() ? D()->BreakpointCount() : 0; }
  rtl::IPtr<IHSABreakpoint> GetSourceBkpt(int32_t Index) override {
    if (!D() || Index < 0 || Index >= D()->BreakpointCount()) return nullptr;
    return rtl::IPtr<IHSABreakpoint>(D()->Breakpoints(Index));
  }
  // Refuses an empty file name or a line below 1. The process argument is ignored: a breakpoint
  // applies to all processes of the debugger.
  rtl::IPtr<IHSABreakpoint> NewSourceBreakpoint(const std::string& FileName, int32_t LineNumber, IHSAProcess*) override {
    if (!D() || FileName.empty() || LineNumber < 1) return nullptr;
    return rtl::IPtr<IHSABreakpoint>(D()->AddBreakpoint(FileName, LineNumber));
  }
  void RemoveBreakpoint(IHSABreakpoint* Breakpoint) override {
    if (D()) D()->RemoveBreakpoint(Breakpoint);
  }

private:
  THostDebugger* D() const { return FHost ? FHost->GetDebugger() : nullptr; }
};

}  // namespace

TService* CreateDebuggerServices(THost* Host) { return rtl::Create<TDebuggerServices>(Host); }

}  // namespace host
