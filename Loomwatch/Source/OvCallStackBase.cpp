/*
 * Loads a paused thread's call stack on demand, keeps it, and can fold runs of entries without
 * source into single placeholder entries. StartAccess is the gate: it loads and merges the list,
 * and GetItem and the enumerator assert unless a list is loaded or access is open. Reset drops the
 * list, so the next StartAccess reads the thread again. A placeholder holds the entries it
 * replaced in a child call stack, which is filled by Append and needs no loading.
 */
#include "Loomwatch/Source/OvCallStackBase.h"

#include <exception>

#include "Loomwatch/Source/OvCallStackGuard.h"
#include "Loomwatch/Source/OvCallStackIDE.h"
#include "Loomwatch/Source/OvThreadDebugSettings.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"

namespace loomwatch {

using hostapi::THSACallStackState;

OV_DEFINE_CLASS(TCallStackBase, "OvCallStackBase") {}
OV_DEFINE_CLASS(TCallStackNonDebuggableChildItems, "OvCallStackBase") {}
OV_DEFINE_CLASS(TCallStackEnumerator, "OvCallStackBase") {}
OV_DEFINE_CLASS(TCallStackIDEEntryBase, "OvCallStackBase") {}
OV_DEFINE_CLASS(TCallStackNonDebuggableReplacement, "OvCallStackBase") {}

namespace {

// Off while the debugger settings object does not exist.
bool MergeSettingOn() { return DebuggerSettings() && DebuggerSettings()->GetCallStackMergeEntriesWithoutSource(); }

}  // namespace

// --- TCallStackBase ------------------------------------------------------------------------------

TCallStackBase::TCallStackBase() : FOwnerCell(std::make_shared<TCallStackBase*>(this)) {}

// Entries hold the shared cell, not a plain pointer to the stack, so clearing it here lets an
// entry that outlives the stack find its owner gone.
TCallStackBase::~TCallStackBase() {
  // Going while a reader still has access would be a reader's fault, but raising from the last
  // release cannot be caught: the access simply ends with the stack.
  FAccessing = false;
  *FOwnerCell = nullptr;
}

// Answers csWait where a later try may succeed (process not consistently paused, a modal form
// active, nothing loaded yet) and csFailed when there is no process, the state check fails or
// loading throws.
THSACallStackState TCallStackBase::StartAccess() {
  // A loaded list is reused without checking the process again, so it stays as it was until Reset.
  // This also keeps a merged list from being merged twice.
  if (FItems) {
    FAccessing = true;
    return THSACallStackState::csAccessible;
  }
  rtl::IPtr<IOvThread> Thread = GetThread();
  rtl::IPtr<IOvProcess> Process = Thread ? Thread->GetProcess() : nullptr;
  if (!Process) return THSACallStackState::csFailed;
  switch (Process->ProcessAndThreadsInConsistentState(TExpectedState::esPaused)) {
    case TStateCheckResult::scInconsistent: return THSACallStackState::csWait;
    case TStateCheckResult::scError: return THSACallStackState::csFailed;
    case TStateCheckResult::scOk: break;
  }
  if (IsActiveFormModal()) return THSACallStackState::csWait;
  THSACallStackState Result;
  try {
    Result = LoadItems();
  } catch (const std::exception&) {
    // Drops whatever was loaded before the exception; otherwise the next access would take a
    // partial list as complete.
    FItems.reset();
    FAccessing = false;
    return THSACallStackState::csFailed;
  }
  if (Result == THSACallStackState::csAccessible && (!FItems || (FItems->empty() && MayLoadItems()))) {
    // Nothing to show yet: the next access reads again rather than taking the empty list as the
    // thread's call stack.
    FItems.reset();
    Result = THSACallStackState::csWait;
  }
  FAccessing = Result == THSACallStackState::csAccessible;
  if (FItems && !FItems->empty() && MergeSettingOn()) MergeEntriesWithoutSource();
  return Result;
}

// The override goes with the list, because its index means a position in that list only.
void TCallStackBase::Reset() {
  FItems.reset();
  FOverrideTopItem.Reset();
  FOverrideTopIndex = -1;
}

rtl::IPtr<ICallStackEntry> TCallStackBase::GetItem(int32_t Index) {
  OV_ASSERT(FItems != nullptr);
  // The replacement is given out here only; FItems keeps the original entry.
  if (Index == FOverrideTopIndex && FOverrideTopItem) return FOverrideTopItem;
  OV_ASSERT(Index >= 0 && Index < GetCount());
  return (*FItems)[static_cast<size_t>(Index)];
}

rtl::IPtr<penmark::IOvAPIEnumerator<ICallStackEntry>> TCallStackBase::GetEnumerator() {
  OV_ASSERT(FAccessing);
  return rtl::IPtr<penmark::IOvAPIEnumerator<ICallStackEntry>>(rtl::New<TCallStackEnumerator>(this).Get());
}

rtl::IPtr<ICallStackEntry> TCallStackBase::TopSourceDebuggableEntry() {
  if (!FItems) return nullptr;
  for (const auto& E : *FItems)
    if (E->IsDebuggableSource()) return E;
  return nullptr;
}

// The entry replaced is the first with debuggable source, not always index 0. When there is none,
// nothing changes.
void TCallStackBase::ReplaceTopItem(const std::string& NewFilename, int32_t NewLineNum) {
  OV_ASSERT(FItems && !FItems->empty());
  for (size_t K = 0; K < FItems->size(); ++K) {
    ICallStackEntry* E = (*FItems)[K].Get();
    if (!E->IsDebuggableSource()) continue;
    FOverrideTopItem = rtl::New<TCallStackReplacementEntry>(this, E, NewFilename, NewLineNum);
    FOverrideTopIndex = static_cast<int32_t>(K);
    return;
  }
}

// Builds a new list in which each unbroken run without source becomes one entry. With S for source
// and N for none, S N N S becomes S, placeholder, S: indexes 0, 1, 2 and original indexes 0, 1, 3.
void TCallStackBase::MergeEntriesWithoutSource() {
  OV_ASSERT(MergeSettingOn());
  OV_ASSERT(FItems && !FItems->empty());
  auto Merged = std::make_unique<TItems>();
  rtl::IPtr<TCallStackNonDebuggableReplacement> Run;
  for (size_t Old = 0; Old < FItems->size(); ++Old) {
    const rtl::IPtr<ICallStackEntry>& E = (*FItems)[Old];
    if (E->IsDebuggableSource()) {
      if (auto W = rtl::Supports<ICallStackEntryWriteable>(E.Get())) {
        W->SetIndex(static_cast<int32_t>(Merged->size()));
        W->SetOriginalHSAIndex(static_cast<int32_t>(Old));
      }
      Merged->push_back(E);
      // Ends the run, so the next entry without source starts a new placeholder.
      Run.Reset();
    } else if (Run) {
      Run->Append(E.Get());
    } else {
      Run = rtl::New<TCallStackNonDebuggableReplacement>(this, E.Get());
      // The constructor only takes the first entry's index, so the entry itself must still be
      // appended.
      Run->Append(E.Get());
      Run->SetIndex(static_cast<int32_t>(Merged->size()));
      Run->SetOriginalHSAIndex(static_cast<int32_t>(Old));
      Merged->emplace_back(static_cast<ICallStackEntry*>(Run.Get()));
    }
  }
  FItems = std::move(Merged);
}

// --- TCallStackNonDebuggableChildItems -----------------------------------------------------------

THSACallStackState TCallStackNonDebuggableChildItems::StartAccess() {
  FAccessing = true;
  return THSACallStackState::csAccessible;
}

// --- TCallStackEnumerator ------------------------------------------------------------------------

TCallStackEnumerator::TCallStackEnumerator(TCallStackBase* AOwner)
    : FOwner(AOwner), FKeepOwner(static_cast<ICallStack*>(AOwner)), FCount(AOwner->GetCount()) {}

// The count was taken when the enumerator was made. At the end the index stays on the last entry,
// so further calls keep answering false.
bool TCallStackEnumerator::MoveNext() {
  OV_ASSERT(FOwner->GetAccessing());
  if (FCurrentIndex + 1 >= FCount) return false;
  ++FCurrentIndex;
  return true;
}

rtl::IPtr<ICallStackEntry> TCallStackEnumerator::GetCurrent() {
  OV_ASSERT(FOwner->GetAccessing());
  return FOwner->GetItem(FCurrentIndex);
}

// --- entries -------------------------------------------------------------------------------------

TCallStackIDEEntryBase::TCallStackIDEEntryBase(TCallStackBase* Owner, int32_t Index, std::string Desc, bool AIsDebuggableSource)
    : FOwner(Owner ? Owner->OwnerCell() : nullptr), FIndex(Index), FOriginalHSAIndex(Index), FDesc(std::move(Desc)),
      FIsDebuggableSource(AIsDebuggableSource) {}

TCallStackIDEEntryBase::TCallStackIDEEntryBase(TCallStackBase* Owner, int32_t Index, bool AIsDebuggableSource)
    : TCallStackIDEEntryBase(Owner, Index, "(unknown)", AIsDebuggableSource) {}

TCallStackNonDebuggableReplacement::TCallStackNonDebuggableReplacement(TCallStackBase* Owner, ICallStackEntry* First)
    : TCallStackIDEEntryBase(Owner, First->GetIndex(), "(Entries without source omitted)", false),
      FCallStack(rtl::New<TCallStackNonDebuggableChildItems>()) {}

void TCallStackNonDebuggableReplacement::Append(ICallStackEntry* Entry) {
  // The entry's index becomes its position in the child stack, so it must be set before the append
  // raises the count.
  if (auto W = rtl::Supports<ICallStackEntryWriteable>(Entry)) W->SetIndex(FCallStack->GetCount());
  FCallStack->Append(Entry);
}

// Built on each call, since entries are still appended after construction.
std::string TCallStackNonDebuggableReplacement::GetDescription() {
  const int32_t N = FCallStack->GetCount();
  if (N == 1) return "(1 entry without source omitted)";
  return "(" + std::to_string(N) + " entries without source omitted)";
}

rtl::IPtr<ICallStack> TCallStackNonDebuggableReplacement::GetChildCallStack() {
  return rtl::IPtr<ICallStack>(static_cast<ICallStack*>(FCallStack.Get()));
}

// Goes to the first omitted entry, the one nearest the start of the list.
void TCallStackNonDebuggableReplacement::GoToLocation() {
  if (FCallStack->GetCount() > 0) FCallStack->GetItem(0)->GoToLocation();
}

}  // namespace loomwatch
