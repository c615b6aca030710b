#pragma once
// Reference-counted objects: TInterfacedObject, New<T>, the OV_INTERFACES table and TWeak<I>.
#include <atomic>
#include <memory>
#include <mutex>

#include "rtl/Object.h"

namespace rtl {

namespace detail {
// Answers IID from the listed interfaces, in order; a hit is counted.
template <class Self, class... Is>
bool QueryList(Self* S, const TGUID& IID, void** Obj) {
  bool Found = false;
  ((!Found && IID == Is::IID ? (Found = true, *Obj = static_cast<Is*>(S), static_cast<Is*>(S)->AddRef(), 0)
                             : 0),
   ...);
  return Found;
}
}  // namespace detail

// Counts references atomically. Created through New<T>: the count is held at 1 while
// AfterConstruction runs, so the object may hand out and drop references to itself there. The final
// Release runs BeforeDestruction, then deletes; from then on AddRef and Release change nothing, so an
// object can hand itself out while it dies and is still freed exactly once.
class TInterfacedObject : public TObject, public IInterface {
  OV_CLASS(TInterfacedObject, TObject)
public:
  HRESULT QueryInterface(const TGUID& IID, void** Obj) override;
  int32_t AddRef() override;
  int32_t Release() override;
  bool GetInterface(const TGUID& IID, void** Obj) override;

  int32_t RefCount() const { return FRefCount.load(); }

  // The count is 1 from construction on (a constructor may hand out and drop references to itself),
  // through AfterConstruction, and Create<T> gives it back at the end. Counted objects are therefore
  // made with New<T> or Create<T>, never with plain new.
  void BeginConstruction() {}
  void EndConstruction() { FRefCount.fetch_sub(1); }
  // Takes a reference only while the object is not dying (for weak references).
  bool TryAddRef();
  // Gives back a reference without ever freeing: for lookups that must leave the count as it was.
  void DropReferenceUncounted() { FRefCount.fetch_sub(1); }

private:
  std::atomic<int32_t> FRefCount{1};
  std::atomic<bool> FDestroying{false};
};

// Creates a counted object (constructor, then AfterConstruction with the count held at 1) and returns
// the first reference to it.
template <class T, class... A>
IPtr<T> New(A&&... Args) {
  return IPtr<T>(Create<T>(std::forward<A>(Args)...));
}

// Creates a counted object and returns it as interface I.
template <class I, class T, class... A>
IPtr<I> NewAs(A&&... Args) {
  return IPtr<I>(New<T>(std::forward<A>(Args)...).Get());
}

// Looks IID up in Obj's interface table and leaves no reference behind, so an object whose count is
// 0 (not yet handed to any IPtr) survives the query. False for nil or an interface the class does not
// list.
bool GetInterfaceUncounted(TObject* Obj, const TGUID& IID, void** Out);

namespace detail {
// Shared by an object and its weak references. The object clears Alive under Lock before it is
// deleted, so a reference taken under Lock is taken from a live object.
struct TWeakAnchor {
  std::mutex Lock;
  bool Alive = true;
  TObject* Obj = nullptr;
};
std::shared_ptr<TWeakAnchor> WeakAnchorOf(TObject* Obj);
bool IsAnchorAlive(TWeakAnchor& A);
// A counted reference when the object is alive (none when a counted object's count already reached 0).
bool LockAnchor(TWeakAnchor& A);
}  // namespace detail

// A non-counting reference that reads as nil once its object has started to die.
template <class I>
class TWeak {
public:
  TWeak() = default;
  TWeak(I* P) { Assign(P); }
  TWeak(const IPtr<I>& P) { Assign(P.Get()); }
  TWeak& operator=(I* P) {
    Assign(P);
    return *this;
  }
  TWeak& operator=(const IPtr<I>& P) {
    Assign(P.Get());
    return *this;
  }
  // The referenced interface, counted, or nil.
  IPtr<I> Lock() const {
    if (!FPtr || !FAnchor || !detail::LockAnchor(*FAnchor)) return nullptr;
    return IPtr<I>::Adopt(FPtr);
  }
  // The raw pointer without counting, or nil.
  I* Get() const { return Alive() ? FPtr : nullptr; }
  explicit operator bool() const { return Alive(); }

private:
  bool Alive() const { return FPtr && FAnchor && detail::IsAnchorAlive(*FAnchor); }
  void Assign(I* P) {
    FPtr = P;
    FAnchor = P ? detail::WeakAnchorOf(GetObjectOf(P)) : nullptr;
  }
  I* FPtr = nullptr;
  std::shared_ptr<detail::TWeakAnchor> FAnchor;
};

}  // namespace rtl

// In a class body: the interfaces the class adds to its base's table. Routes IInterface of every
// listed interface to the base's implementation.
#define OV_INTERFACES(Base, ...)                                                                   \
public:                                                                                            \
  ::rtl::HRESULT QueryInterface(const ::rtl::TGUID& IID, void** Obj) override {                    \
    return Base::QueryInterface(IID, Obj);                                                         \
  }                                                                                                \
  int32_t AddRef() override { return Base::AddRef(); }                                             \
  int32_t Release() override { return Base::Release(); }                                           \
  bool GetInterface(const ::rtl::TGUID& IID, void** Obj) override {                                \
    return ::rtl::detail::QueryList<std::remove_pointer_t<decltype(this)>, __VA_ARGS__>(this, IID, \
                                                                                        Obj) ||    \
           Base::GetInterface(IID, Obj);                                                           \
  }                                                                                                \
                                                                                                   \
private:
