#pragma once
// Inside the class library: a component's reference to another component that it must hear of when
// that one is freed (the field is cleared in Notification).
#include "rtl/Classes.h"

namespace vcl {

// Points Field at Value, moving the free notification from the old to the new one; false when it
// pointed there already.
template <class T>
bool ReplaceReference(rtl::TComponent* Self, T*& Field, T* Value) {
  if (Field == Value) return false;
  if (Field) Field->RemoveFreeNotification(Self);
  Field = Value;
  if (Field) Field->FreeNotification(Self);
  return true;
}

}  // namespace vcl
