#pragma once
// The class library's comparer interfaces for generic collections, and adaptors that let standard
// containers use them.
#include <cstddef>
#include <cstdint>

#include "rtl/Interface.h"

namespace rtl {

// One GUID for every type argument, as generic interfaces share theirs.
template <class T>
struct IEqualityComparer : IInterface {
  static constexpr TGUID IID = OV_GUID("{7C4E2A19-5B3D-4F80-9E61-2A8D4C7B0F35}");
  virtual bool Equals(const T& Left, const T& Right) = 0;
  virtual int32_t GetHashCode(const T& Value) = 0;
};

// std::unordered_map<K, V, TComparerHash<K>, TComparerEqual<K>> keyed through a comparer.
template <class T>
struct TComparerHash {
  IPtr<IEqualityComparer<T>> Comparer;
  size_t operator()(const T& V) const { return static_cast<size_t>(static_cast<uint32_t>(Comparer->GetHashCode(V))); }
};
template <class T>
struct TComparerEqual {
  IPtr<IEqualityComparer<T>> Comparer;
  bool operator()(const T& A, const T& B) const { return Comparer->Equals(A, B); }
};

}  // namespace rtl
