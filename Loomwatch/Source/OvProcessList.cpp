/*
 * Turns the host debugger's notifications into changes of the process list and passes them on.
 * TDebuggerNotifier receives each host event and, while it still has a list, forwards it; Find
 * translates the host's process into the plug-in's object. Changes of the current process go
 * through SetCurrentProcess, which tells the listeners. The personality noted in
 * BeforeProgramLaunch waits in the list until the next ProcessCreated uses it up. On destruction
 * the notifier is cut off first, so that no host event meets a half-released list.
 */
#include "Loomwatch/Source/OvProcessList.h"

#include <algorithm>
#include <exception>

#include "Loomwatch/Source/OvDebugGutterHandler.h"
#include "Loomwatch/Source/OvLineTagList.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"
#include "rtl/SysUtils.h"

namespace loomwatch {

using namespace hostapi;

OV_DEFINE_CLASS(TProcessList, "OvProcessList") {}
OV_DEFINE_CLASS(TDebuggerNotifier, "OvProcessList") {}

namespace {

TProcessList* GProcessList = nullptr;

rtl::IPtr<IHSADebuggerServices> DebuggerServices() {
  return VantrellIDEServices() ? rtl::Supports<IHSADebuggerServices>(VantrellIDEServices()) : nullptr;
}

}  // namespace

TProcessList* ProcessList() { return GProcessList; }

TProcessList* CreateProcessList() {
  OV_ASSERT(!GProcessList);
  // The global is set only after the constructor has returned, so ProcessList() still answers null
  // while the notifier is being registered.
  GProcessList = new TProcessList;
  return GProcessList;
}

void FreeProcessList() {
  TProcessList* L = GProcessList;
  // Cleared before the delete, so code that runs during the teardown and asks ProcessList() gets
  // null instead of a list being destroyed.
  GProcessList = nullptr;
  delete L;
}

void InitializeOvProcessList() { GProcessList = nullptr; }

void FinalizeOvProcessList() {
  try {
    FreeProcessList();
  } catch (const std::exception&) {
  }
}

// --- TProcessList --------------------------------------------------------------------------------

TProcessList::TProcessList() { FNotifierIndex = TDebuggerNotifier::AddNotifier(this, &FNotifier); }

TProcessList::~TProcessList() {
  TDebuggerNotifier::RemoveNotifier(FNotifierIndex);
  FNotifierIndex = -1;
  // A host that still holds the notifier (during a walk) cannot reach the freed list.
  if (FNotifier) FNotifier->Detach();
  FNotifier.Reset();
  try {
    // The listeners go before the processes, so none of them hears of the teardown. For the same
    // reason FCurrentProcess is reset directly at the end and not through SetCurrentProcess.
    FListeners.Clear();
    std::vector<rtl::IPtr<IOvProcess>> Processes = std::move(FProcesses);
    FProcesses.clear();
    // Processes still debugged leave their host objects now: nothing of the plug-in may stay
    // registered with the host once the list is gone.
    for (const auto& P : Processes) P->ProcessDestroyed();
  } catch (const std::exception&) {
  }
  FCurrentProcess.Reset();
}

void TProcessList::AddListener(IProcessListListener* Listener) {
  FListeners.Add(Listener, "Process list listener already attached");
}

void TProcessList::RemoveListener(IProcessListListener* Listener) { FListeners.Remove(Listener); }

rtl::IPtr<IOvProcess> TProcessList::Find(IHSAProcess* HSAProcess) const {
  if (!HSAProcess) return nullptr;
  for (const auto& P : FProcesses)
    if (rtl::SameObject(P->GetHSAProcess().Get(), HSAProcess)) return P;
  return nullptr;
}

void TProcessList::ProcessCreated(IHSAProcess* HSAProcess) {
  OV_ASSERT(!Find(HSAProcess), "Process already exists");
  // The noted personality serves one process only. After a launch noted as psCpp the first process
  // gets psCpp; a second one created without another BeforeProgramLaunch gets psUnknown.
  rtl::IPtr<IOvProcess> P = CreateOvProcess(HSAProcess, FPersonalityAboutToLaunch);
  FProcesses.push_back(P);
  FPersonalityAboutToLaunch = TPersonality::psUnknown;
  // The first process becomes current at once; later ones wait for the host's
  // CurrentProcessChanged.
  if (!FCurrentProcess) SetCurrentProcess(P.Get());
}

void TProcessList::ProcessDestroyed(IHSAProcess* HSAProcess) {
  // This reference keeps the process alive after it is erased from the list, until the comparison
  // with the current one is done.
  rtl::IPtr<IOvProcess> P = Find(HSAProcess);
  if (!P) return;
  P->ProcessDestroyed();
  // Looked up after ProcessDestroyed has returned, so an iterator is not held across a call that
  // may reach other code.
  auto It = std::find_if(FProcesses.begin(), FProcesses.end(), [&](const auto& X) { return X.Get() == P.Get(); });
  if (It != FProcesses.end()) FProcesses.erase(It);
  // No other process is chosen in its place: the current one is null until the host names another
  // or a new process is created.
  if (FCurrentProcess.Get() == P.Get()) SetCurrentProcess(nullptr);
}

void TProcessList::Clear() {
  // Over a copy: each ProcessDestroyed takes its process out of the list being walked.
  const std::vector<rtl::IPtr<IOvProcess>> Processes = FProcesses;
  for (const auto& P : Processes) {
    rtl::IPtr<IHSAProcess> Host = P->GetHSAProcess();
    if (Host) {
      ProcessDestroyed(Host.Get());
    } else {
      // Find matches by host process, so an entry without one cannot go through the list's
      // ProcessDestroyed. It is told directly, and leaves the list in the final clear.
      P->ProcessDestroyed();
      if (FCurrentProcess.Get() == P.Get()) SetCurrentProcess(nullptr);
    }
  }
  FProcesses.clear();
}

void TProcessList::RecolorThreads() {
  const std::vector<rtl::IPtr<IOvProcess>> Processes = FProcesses;
  for (const auto& P : Processes) P->RecolorThreads();
}

void TProcessList::BreakpointsChanged() {
  if (DebugGutterHandler()) DebugGutterHandler()->UpdateBreakpoints();
  if (!MarkerList()) return;
  // The list holds other kinds of tags too; those that do not support IMarker are skipped.
  const TTagVector Tags = MarkerList()->Tags();
  for (const rtl::IPtr<ITagBase>& T : Tags)
    if (rtl::IPtr<IMarker> M = rtl::Supports<IMarker>(T.Get())) M->UpdateBreakpoints();
}

void TProcessList::SetCurrentProcess(IOvProcess* Process) {
  IOvProcess* Current = FCurrentProcess.Get();
  // The plain comparison also covers null against null; SameObject is asked only when both are
  // set, for two interface pointers to one object.
  if (Current == Process || (Current && Process && rtl::SameObject(Current, Process))) return;
  // Stored before the listeners are called, so one that asks GetCurrentProcess already gets the
  // new process. The loop runs over a copy, which lets a listener remove itself during the call.
  FCurrentProcess = rtl::IPtr<IOvProcess>(Process);
  for (const auto& L : FListeners.Copy()) L->CurrentProcessChanged(Process);
}

// --- TDebuggerNotifier ---------------------------------------------------------------------------

int32_t TDebuggerNotifier::AddNotifier(TProcessList* Callback, rtl::IPtr<TDebuggerNotifier>* Made) {
  rtl::IPtr<IHSADebuggerServices> Services = DebuggerServices();
  if (!Services) return -1;
  auto N = rtl::New<TDebuggerNotifier>(Callback);
  if (Callback) Callback->SetPersonalityAboutToLaunch(TPersonality::psUnknown);
  // Handed out before the registration, so the list already holds the notifier if the host calls
  // it during AddNotifier.
  if (Made) *Made = N;
  return Services->AddNotifier(N.Get());
}

void TDebuggerNotifier::RemoveNotifier(int32_t NotifIndex) {
  if (NotifIndex == -1) return;
  if (rtl::IPtr<IHSADebuggerServices> Services = DebuggerServices()) Services->RemoveNotifier(NotifIndex);
}

void TDebuggerNotifier::Destroyed() {
  // The list is emptied while the pointer is still set; afterwards Valid() is false and later
  // events are dropped.
  if (Valid()) FProcessList->Clear();
  FProcessList = nullptr;
}

void TDebuggerNotifier::ProcessCreated(IHSAProcess* Process) {
  if (Valid()) FProcessList->ProcessCreated(Process);
}

void TDebuggerNotifier::BreakpointAdded(IHSABreakpoint*) {
  if (Valid()) FProcessList->BreakpointsChanged();
}

void TDebuggerNotifier::BreakpointDeleted(IHSABreakpoint*) {
  if (Valid()) FProcessList->BreakpointsChanged();
}

void TDebuggerNotifier::BreakpointChanged(IHSABreakpoint*) {
  if (Valid()) FProcessList->BreakpointsChanged();
}

void TDebuggerNotifier::ProcessDestroyed(IHSAProcess* Process) {
  if (Valid()) FProcessList->ProcessDestroyed(Process);
}

void TDebuggerNotifier::CurrentProcessChanged(IHSAProcess* Process) {
  // A host process that is not in the list, or null, makes the current process null. The reference
  // from Find lasts until the call ends, and SetCurrentProcess takes its own.
  if (Valid()) FProcessList->SetCurrentProcess(FProcessList->Find(Process).Get());
}

void TDebuggerNotifier::ProcessStateChanged(IHSAProcess* Process) {
  if (!Valid()) return;
  // A state change of a process that is not in the list is ignored.
  if (rtl::IPtr<IOvProcess> P = FProcessList->Find(Process)) P->StateChanged();
}

bool TDebuggerNotifier::BeforeProgramLaunch(IHSAProject* Project) {
  if (FProcessList) FProcessList->SetPersonalityAboutToLaunch(PersonalityOf(Project));
  // True whatever the project: this method only notes the personality.
  return true;
}

TPersonality TDebuggerNotifier::PersonalityOf(IHSAProject* Project) {
  if (!Project) return TPersonality::psUnknown;
  // SameText ignores case, so "ostrel.personality" gives psOstrel as well. Any other identifier,
  // like a null project, gives psUnknown.
  if (rtl::SameText(Project->GetPersonality(), "Ostrel.Personality")) return TPersonality::psOstrel;
  if (rtl::SameText(Project->GetPersonality(), "Tresmont.Personality")) return TPersonality::psCpp;
  return TPersonality::psUnknown;
}

}  // namespace loomwatch
