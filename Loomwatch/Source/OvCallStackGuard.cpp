/*
 * Keeps one pointer to the registered holder, without owning it, and passes questions and changes
 * about call-stack grants on to it under the thread's OS id.
 */
#include "Loomwatch/Source/OvCallStackGuard.h"

#include "vcl/Forms.h"

namespace loomwatch {
namespace {

TCallStackAccessHolder* GHolder = nullptr;

}  // namespace

void SetCallStackAccessHolder(TCallStackAccessHolder* Holder) { GHolder = Holder; }
TCallStackAccessHolder* CallStackAccessHolder() { return GHolder; }

bool CallStackAccessAllowed(IOvThread* Thread) { return Thread && GHolder && GHolder->AllowedCallStackAccess(Thread->GetThreadID()); }

void SetCallStackAccessAllowed(IOvThread* Thread, bool UpdateUI) {
  if (Thread && GHolder) GHolder->SetAllowedCallStackAccess(Thread->GetThreadID(), UpdateUI);
}

void RemoveCallStackAccessAllowed(IOvThread* Thread, bool UpdateUI) {
  if (Thread && GHolder) GHolder->RemoveAllowedCallStackAccess(Thread->GetThreadID(), UpdateUI);
}

// A missing Screen object or no active form counts as not modal, so the answer is false.
bool IsActiveFormModal() {
  vcl::TForm* Active = vcl::Screen ? vcl::Screen->GetActiveForm() : nullptr;
  return Active && Active->IsModal();
}

}  // namespace loomwatch
