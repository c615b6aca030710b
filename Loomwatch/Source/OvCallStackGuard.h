#pragma once
// Which threads may have their call stacks read while the feature level allows only selected ones,
// and whether a modal form of the IDE is up (no call stack is read then).
//
// The thread list window keeps the grants (by OS thread id) and registers itself as the holder; the
// call-stack code and the process model ask through the functions below. While no holder is
// registered no thread is granted access and grants are not kept.
#include <cstdint>

#include "Loomwatch/Source/OvProcessThreadIntf.h"

namespace loomwatch {

class TCallStackAccessHolder {
public:
  virtual bool AllowedCallStackAccess(uint32_t ThreadID) = 0;
  // UpdateUI: the thread's view reads its call stack anew.
  virtual void SetAllowedCallStackAccess(uint32_t ThreadID, bool UpdateUI) = 0;
  virtual void RemoveAllowedCallStackAccess(uint32_t ThreadID, bool UpdateUI) = 0;

protected:
  ~TCallStackAccessHolder() = default;
};

// The holder in force (nil: none); the holder unregisters itself before it goes.
void SetCallStackAccessHolder(TCallStackAccessHolder* Holder);
TCallStackAccessHolder* CallStackAccessHolder();

// False for a nil thread or without a holder.
bool CallStackAccessAllowed(IOvThread* Thread);
void SetCallStackAccessAllowed(IOvThread* Thread, bool UpdateUI);
void RemoveCallStackAccessAllowed(IOvThread* Thread, bool UpdateUI);
// The screen's active form is shown modally.
bool IsActiveFormModal();

}  // namespace loomwatch
