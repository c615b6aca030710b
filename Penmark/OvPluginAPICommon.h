#pragma once
// The generic list interfaces that the editor library hands out across its boundary, and
// IReleaseReferences. A generic interface has one GUID for every type argument: a query cannot tell
// IOvAPIReadOnlyList<A> from IOvAPIReadOnlyList<B>; the caller knows T from the accessor it called.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "rtl/Interface.h"
#include "rtl/Object.h"

namespace penmark {

// How a list holds an item of type T: an interface as a counted reference; an object (a TObject
// descendant such as an editor control) as a plain pointer, neither counted nor owned.
template <class T>
using TOvItem = std::conditional_t<std::is_base_of_v<rtl::TObject, T>, T*, rtl::IPtr<T>>;

template <class T>
struct IOvAPIEnumerator : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{95916880-151B-47FA-AEC3-2D640BCB82AE}");
  virtual TOvItem<T> GetCurrent() = 0;
  virtual bool MoveNext() = 0;
  virtual void Reset() = 0;
};

template <class T>
struct IOvAPIEnumerable : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{3CB240AD-FAA3-49D3-BBC0-2B14228F97D8}");
  virtual rtl::IPtr<IOvAPIEnumerator<T>> GetEnumerator() = 0;
};

template <class T>
struct IOvAPIReadOnlyList : IOvAPIEnumerable<T> {
  static constexpr rtl::TGUID IID = OV_GUID("{195978C7-83AA-45FB-B2CC-6CF00BDD8308}");
  virtual TOvItem<T> GetItem(int32_t Index) = 0;
  virtual int32_t GetCount() = 0;
};

// A listener list as subscribers see it.
template <class T>
struct IOvAPIMulticastInterfaceList : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{77B67572-2400-4AF3-80F3-3DEC8491EFF6}");
  virtual void Add(const TOvItem<T>& Item) = 0;
  virtual void AddAtStart(const TOvItem<T>& Item) = 0;
  virtual void Remove(const TOvItem<T>& Item) = 0;
};

// Whether the interfaces I... all have different identities (used by compile-time checks).
template <class... I>
constexpr bool InterfaceIDsDistinct() {
  const rtl::TGUID Ids[] = {I::IID...};
  for (size_t A = 0; A < sizeof...(I); ++A)
    for (size_t B = A + 1; B < sizeof...(I); ++B)
      if (Ids[A] == Ids[B]) return false;
  return true;
}

struct IReleaseReferences : rtl::IInterface {
  static constexpr rtl::TGUID IID = OV_GUID("{5BF10701-BC59-4B5C-95C7-2D514383A86A}");
  // Drops every interface reference the object holds to its owner, to break reference cycles
  // before the owner is freed.
  virtual void ReleaseReferences() = 0;
};

}  // namespace penmark
