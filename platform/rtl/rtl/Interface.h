#pragma once
// COM-style interfaces: IInterface, the counted reference IPtr<I>, Supports and identity tests.
#include <cstdint>
#include <type_traits>
#include <utility>

#include "rtl/Guid.h"

namespace rtl {

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);

struct IInterface {
  static constexpr TGUID IID = OV_GUID("{00000000-0000-0000-C000-000000000046}");
  virtual HRESULT QueryInterface(const TGUID& IID, void** Obj) = 0;
  virtual int32_t AddRef() = 0;
  virtual int32_t Release() = 0;

protected:
  ~IInterface() = default;
};

// A counted reference: AddRef on copy, Release on reset and destruction. Works for interfaces and for
// classes that have AddRef/Release.
template <class I>
class IPtr {
public:
  IPtr() noexcept = default;
  IPtr(std::nullptr_t) noexcept {}
  IPtr(I* P) noexcept : FPtr(P) {
    if (FPtr) FPtr->AddRef();
  }
  IPtr(const IPtr& O) noexcept : IPtr(O.FPtr) {}
  IPtr(IPtr&& O) noexcept : FPtr(std::exchange(O.FPtr, nullptr)) {}
  template <class J, class = std::enable_if_t<std::is_convertible_v<J*, I*>>>
  IPtr(const IPtr<J>& O) noexcept : IPtr(static_cast<I*>(O.Get())) {}
  template <class J, class = std::enable_if_t<std::is_convertible_v<J*, I*>>>
  IPtr(IPtr<J>&& O) noexcept : FPtr(static_cast<I*>(O.Detach())) {}
  ~IPtr() { Reset(); }

  IPtr& operator=(IPtr O) noexcept {
    std::swap(FPtr, O.FPtr);
    return *this;
  }

  // Takes over a reference that was already counted (an out parameter filled by a callee).
  static IPtr Adopt(I* P) noexcept {
    IPtr R;
    R.FPtr = P;
    return R;
  }
  I* Detach() noexcept { return std::exchange(FPtr, nullptr); }
  void Reset() noexcept {
    if (I* P = std::exchange(FPtr, nullptr)) P->Release();
  }
  // Releases what is held and gives the slot to a callee that stores a counted reference in it.
  I** PutRef() noexcept {
    Reset();
    return &FPtr;
  }

  I* Get() const noexcept { return FPtr; }
  I* operator->() const noexcept { return FPtr; }
  I& operator*() const noexcept { return *FPtr; }
  explicit operator bool() const noexcept { return FPtr != nullptr; }
  operator I*() const noexcept { return FPtr; }

  friend bool operator==(const IPtr& A, std::nullptr_t) noexcept { return A.FPtr == nullptr; }

private:
  I* FPtr = nullptr;
};

// Queries P for interface I; an empty reference when P is nil or does not answer I.
template <class I, class J>
IPtr<I> Supports(J* P) {
  if (!P) return nullptr;
  I* Out = nullptr;
  if (P->QueryInterface(I::IID, reinterpret_cast<void**>(&Out)) != S_OK) return nullptr;
  return IPtr<I>::Adopt(Out);
}
template <class I, class J>
IPtr<I> Supports(const IPtr<J>& P) {
  return Supports<I>(P.Get());
}
template <class I, class J>
bool Supports(J* P, IPtr<I>& Out) {
  Out = Supports<I>(P);
  return bool(Out);
}
template <class I, class J>
bool Supports(const IPtr<J>& P, IPtr<I>& Out) {
  Out = Supports<I>(P.Get());
  return bool(Out);
}

// The canonical IInterface of whatever implements P; two references are the same object exactly when
// their canonical IInterface pointers are equal.
template <class J>
IPtr<IInterface> IdentityOf(J* P) {
  return Supports<IInterface>(P);
}
template <class A, class B>
bool SameObject(A* X, B* Y) {
  if (!X || !Y) return static_cast<const void*>(X) == static_cast<const void*>(Y);
  return IdentityOf(X).Get() == IdentityOf(Y).Get();
}
template <class A, class B>
bool SameObject(const IPtr<A>& X, const IPtr<B>& Y) {
  return SameObject(X.Get(), Y.Get());
}

}  // namespace rtl
