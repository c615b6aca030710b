#pragma once
// TMethod<Sig>: an event handler ("procedure of object"): an object and one of its member functions.
// Two handlers are equal when they name the same object and the same member function; an unset
// handler is skipped by Invoke-style callers (see operator bool).
#include <cstring>
#include <type_traits>
#include <utility>

namespace rtl {

class TObject;

template <class Sig>
class TMethod;

template <class R, class... A>
class TMethod<R(A...)> {
public:
  TMethod() = default;
  TMethod(std::nullptr_t) {}

  template <class T, class M>
  static TMethod Make(T* Obj, M Member) {
    static_assert(sizeof(M) <= sizeof(CodeBytes), "member function pointer too large");
    TMethod E;
    E.FData = Obj;
    std::memcpy(E.FCode, &Member, sizeof(M));
    E.FThunk = [](void* D, const unsigned char* C, A... Args) -> R {
      M Fn;
      std::memcpy(&Fn, C, sizeof(M));
      return (static_cast<T*>(D)->*Fn)(std::forward<A>(Args)...);
    };
    return E;
  }

  explicit operator bool() const { return FThunk != nullptr; }
  bool Assigned() const { return FThunk != nullptr; }
  void Clear() { *this = TMethod(); }
  // The object the handler belongs to (the method's Data).
  void* Data() const { return FData; }

  R operator()(A... Args) const { return FThunk(FData, FCode, std::forward<A>(Args)...); }

  // The thunk is not compared: each module has its own copy, and a handler made in one module must
  // equal the same handler made in another.
  friend bool operator==(const TMethod& X, const TMethod& Y) {
    return X.FData == Y.FData && (X.FThunk == nullptr) == (Y.FThunk == nullptr) &&
           std::memcmp(X.FCode, Y.FCode, sizeof X.FCode) == 0;
  }
  friend bool operator==(const TMethod& X, std::nullptr_t) { return !X.FThunk; }

private:
  using CodeBytes = unsigned char[2 * sizeof(void*)];
  void* FData = nullptr;
  alignas(void*) unsigned char FCode[2 * sizeof(void*)] = {};
  R (*FThunk)(void*, const unsigned char*, A...) = nullptr;
};

namespace detail {
template <class M>
struct TMemberSig;
template <class T, class R, class... A>
struct TMemberSig<R (T::*)(A...)> {
  using Sig = R(A...);
};
template <class T, class R, class... A>
struct TMemberSig<R (T::*)(A...) const> {
  using Sig = R(A...);
};
}  // namespace detail

// MakeMethod(this, &TMyClass::Handler) -> TMethod with Handler's signature.
template <class T, class M>
auto MakeMethod(T* Obj, M Member) {
  using Sig = typename detail::TMemberSig<M>::Sig;
  return TMethod<Sig>::template Make<T>(Obj, Member);
}

using TNotifyEvent = TMethod<void(TObject* Sender)>;

}  // namespace rtl
