#pragma once
// Interception of the host's hookable routines.
//
// The host never calls a hookable routine directly: it calls through a patchable slot, a
// function-pointer variable that it owns and that starts out holding its own routine. It registers each
// slot here under the address that routine is exported at (what GetProcAddress answers for the
// routine's name) and, for a method of one of its interfaces, under the interface's IID and the
// method's name (compared without regard to ASCII case, as the host's language compares names).
//
// Intercepting points the slot at a new routine and answers a trampoline of the same type: calling it
// runs whatever the slot called before the interception, in the end the host's own routine. Several
// interceptions of one slot form a chain; the newest runs first and its trampoline reaches the one
// before. Removing an interception takes exactly that one out of the chain, in any order: the
// trampoline of the interception above it is re-routed past it, and removing the last one puts the
// host's own routine back into the slot. A removed routine is never called through the slot again.
//
// A trampoline is a small routine of the interceptor's own type that jumps to where its cell says,
// which is what lets an inner interception be removed while an outer one stays. Each module that
// intercepts has a pool of TTrampolineCount trampolines per routine type; a trampoline is given back to
// the pool when its interception is removed.
//
// Failures: intercepting an unknown target (an address or method that no slot is registered under), a
// routine of another type than the slot's, a missing new routine, or with the pool used up answers
// nullptr; the caller reports the error. Removing what is not an active trampoline answers false.
// Registration is thread-safe; interception and removal are meant for the main thread, which is also
// the thread that calls through the slots.
#include <atomic>
#include <cstddef>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "rtl/Guid.h"
#include "rtl/Interface.h"

namespace detours {

// A plain function pointer type, the only kind of routine a slot can hold.
template <class F>
concept Routine = std::is_pointer_v<F> && std::is_function_v<std::remove_pointer_t<F>>;

inline constexpr size_t TTrampolineCount = 32;

namespace detail {

// How the registry reads and writes one slot without knowing its type.
struct TSlotAccess {
  void* Slot = nullptr;
  const char* TypeName = nullptr;
  void* (*Read)(void* Slot) = nullptr;
  void (*Write)(void* Slot, void* Routine) = nullptr;
};

// The trampolines of one routine type in one module. InUse is changed only under the registry's lock.
struct TTrampolinePool {
  const char* TypeName = nullptr;
  size_t Size = 0;
  void* const* Codes = nullptr;
  std::atomic<void*>* Targets = nullptr;
  bool* InUse = nullptr;
};

void RegisterRoutineSlot(const void* ExportedAddress, const TSlotAccess& Access);
void RegisterMethodSlot(const rtl::TGUID& IID, const std::string& MethodName, const TSlotAccess& Access);
void UnregisterSlot(void* Slot);
void* InterceptCreate(const void* TargetAddress, void* NewRoutine, TTrampolinePool& Pool);
void* InterceptCreate(const rtl::TGUID& IID, const std::string& MethodName, void* NewRoutine,
                      TTrampolinePool& Pool);
bool InterceptRemove(const void* Trampoline);

template <Routine F>
TSlotAccess AccessOf(F& Slot) {
  TSlotAccess A;
  A.Slot = &Slot;
  A.TypeName = typeid(F).name();
  A.Read = [](void* S) { return reinterpret_cast<void*>(*static_cast<F*>(S)); };
  A.Write = [](void* S, void* R) { *static_cast<F*>(S) = reinterpret_cast<F>(R); };
  return A;
}

template <class F>
class TTrampolines;

template <class R, class... A>
class TTrampolines<R (*)(A...)> {
  using F = R (*)(A...);

public:
  static TTrampolinePool& Pool() {
    static TTrampolinePool P = Make(std::make_index_sequence<TTrampolineCount>());
    return P;
  }

private:
  static inline std::atomic<void*> Targets[TTrampolineCount] = {};
  static inline bool InUse[TTrampolineCount] = {};

  template <size_t K>
  static R Jump(A... Args) {
    F To = reinterpret_cast<F>(Targets[K].load(std::memory_order_acquire));
    return To(std::forward<A>(Args)...);
  }

  template <size_t... K>
  static TTrampolinePool Make(std::index_sequence<K...>) {
    static void* const Codes[] = {reinterpret_cast<void*>(&Jump<K>)...};
    TTrampolinePool P;
    P.TypeName = typeid(F).name();
    P.Size = TTrampolineCount;
    P.Codes = Codes;
    P.Targets = Targets;
    P.InUse = InUse;
    return P;
  }
};

}  // namespace detail

// --- the host's side ----------------------------------------------------------------------------

// Registers Slot, which holds the host's own routine, under the address that routine is exported at.
// A slot may be registered under several keys; a key that already names another slot, a nil address
// and an empty slot raise EArgumentException.
template <Routine F>
void RegisterRoutineSlot(const void* ExportedAddress, F& Slot) {
  detail::RegisterRoutineSlot(ExportedAddress, detail::AccessOf(Slot));
}

// Registers Slot as the method MethodName of the interface IID.
template <Routine F>
void RegisterMethodSlot(const rtl::TGUID& IID, const std::string& MethodName, F& Slot) {
  detail::RegisterMethodSlot(IID, MethodName, detail::AccessOf(Slot));
}

// Forgets the slot and every key it was registered under, and puts the host's own routine back into it.
// Interceptions still active on it end; their trampolines go back to their pools.
template <Routine F>
void UnregisterSlot(F& Slot) {
  detail::UnregisterSlot(&Slot);
}

// --- the interceptor's side ---------------------------------------------------------------------

// Intercepts the routine exported at TargetAddress: the slot registered under that address now calls
// NewRoutine. Answers the trampoline, or nullptr.
template <Routine F>
F InterceptCreate(const void* TargetAddress, F NewRoutine) {
  return reinterpret_cast<F>(detail::InterceptCreate(TargetAddress, reinterpret_cast<void*>(NewRoutine),
                                                     detail::TTrampolines<F>::Pool()));
}
template <Routine F>
F InterceptCreate(F TargetAddress, F NewRoutine) {
  return InterceptCreate(reinterpret_cast<const void*>(TargetAddress), NewRoutine);
}

// Intercepts the method MethodName of the interface IID. Answers the trampoline, or nullptr.
template <Routine F>
F InterceptCreate(const rtl::TGUID& IID, const std::string& MethodName, F NewRoutine) {
  return reinterpret_cast<F>(detail::InterceptCreate(IID, MethodName, reinterpret_cast<void*>(NewRoutine),
                                                     detail::TTrampolines<F>::Pool()));
}

// The same for the interface that Intf is a reference of. The slot serves every object that implements
// the interface, so Intf only names the interface; nil answers nullptr.
template <class I, Routine F>
F InterceptCreate(I* Intf, const std::string& MethodName, F NewRoutine) {
  if (!Intf) return nullptr;
  return InterceptCreate(I::IID, MethodName, NewRoutine);
}
template <class I, Routine F>
F InterceptCreate(const rtl::IPtr<I>& Intf, const std::string& MethodName, F NewRoutine) {
  return InterceptCreate(Intf.Get(), MethodName, NewRoutine);
}

// Removes the interception that Trampoline belongs to. False when it is no active trampoline.
inline bool InterceptRemove(const void* Trampoline) { return detail::InterceptRemove(Trampoline); }
template <Routine F>
bool InterceptRemove(F Trampoline) {
  return detail::InterceptRemove(reinterpret_cast<const void*>(Trampoline));
}

}  // namespace detours
