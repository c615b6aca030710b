#pragma once
// Interception of an object's property setters: the stand-in for the class library's virtual-method
// interceptor. A setter is interceptable when it is reached through type information (the property
// pane, name-based writes); the handler decides when the setter itself runs.
#include <functional>

#include "rtl/TypeInfo.h"
#include "rtl/Value.h"

namespace rtl {

// Called instead of the setter; Proceed runs the setter with Arg.
using TSetterHandler =
    std::function<void(TObject* Instance, const TPropInfo& Prop, const TValue& Arg, const std::function<void()>& Proceed)>;

// One handler per object; a second call replaces the first.
void InterceptSetters(TObject* Instance, TSetterHandler Handler);
void StopInterceptingSetters(TObject* Instance);

// Called by every object as it dies, so a later object at the same address is not intercepted.
void ForgetInterceptedObject(TObject* Instance);

namespace detail {
// Runs the setter through the object's handler when it has one. False when the object is not
// intercepted (the caller then runs the setter itself).
bool RunInterceptedSetter(TObject* Instance, const TPropInfo& Prop, const TValue& Arg);
}  // namespace detail

}  // namespace rtl
