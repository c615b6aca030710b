#pragma once
// Interception of an object's property setters: the stand-in for the class library's virtual-method
// interceptor. A setter is interceptable when it is reached through type information (the property
// pane, name-based writes); the handler decides when the setter itself runs.
#include <cstdint>
#include <functional>

#include "rtl/TypeInfo.h"
#include "rtl/Value.h"

namespace rtl {

// Called instead of the setter; Proceed runs the setter with Arg (or, with several handlers on the
// object, the next handler).
using TSetterHandler =
    std::function<void(TObject* Instance, const TPropInfo& Prop, const TValue& Arg, const std::function<void()>& Proceed)>;

// Names one registration; 0 is never handed out.
using TInterceptionToken = uint64_t;

// An object can have several handlers; each hears of every setter call. They nest: the one registered
// last is called first, and the setter runs once, inside the innermost handler's Proceed.
TInterceptionToken InterceptSetters(TObject* Instance, TSetterHandler Handler);
// Removes only the registration Token names; the object's other handlers stay.
void StopInterceptingSetters(TObject* Instance, TInterceptionToken Token);

// Called by every object as it dies: drops all its handlers, so a later object at the same address is
// not intercepted.
void ForgetInterceptedObject(TObject* Instance);

namespace detail {
// Runs the setter through the object's handlers when it has any. False when the object is not
// intercepted (the caller then runs the setter itself).
bool RunInterceptedSetter(TObject* Instance, const TPropInfo& Prop, const TValue& Arg);
}  // namespace detail

}  // namespace rtl
