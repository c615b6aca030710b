#pragma once
// Memory for the text and the lines of a string list. A text of some megabytes loaded into fresh
// memory costs a page fault per 4 KiB page, which is most of the time it takes to load it; arrays of
// 1 MiB and more are therefore mapped on their own, in whole huge pages where the system offers them.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace rtl {

// Bytes of memory (raises std::bad_alloc), and its release with the same size.
void* AllocateBulk(std::size_t Bytes);
void FreeBulk(void* P, std::size_t Bytes) noexcept;

// An allocator on AllocateBulk, for large arrays of plain values.
template <class T>
struct TBulkAllocator {
  using value_type = T;
  TBulkAllocator() = default;
  template <class U>
  TBulkAllocator(const TBulkAllocator<U>&) noexcept {}
  T* allocate(std::size_t N) {
    if (N > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocateBulk(N * sizeof(T)));
  }
  void deallocate(T* P, std::size_t N) noexcept { FreeBulk(P, N * sizeof(T)); }
  friend bool operator==(const TBulkAllocator&, const TBulkAllocator&) { return true; }
};

template <class T>
using TBulkVector = std::vector<T, TBulkAllocator<T>>;

// TBulkAllocator leaving elements made without a value uninitialised: resizing a byte buffer that a
// read fills next does not zero it first.
template <class T>
struct TRawBulkAllocator : TBulkAllocator<T> {
  template <class U>
  struct rebind {
    using other = TRawBulkAllocator<U>;
  };
  TRawBulkAllocator() = default;
  template <class U>
  TRawBulkAllocator(const TRawBulkAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* P) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(P)) U;
  }
  template <class U, class... A>
  void construct(U* P, A&&... Args) {
    ::new (static_cast<void*>(P)) U(std::forward<A>(Args)...);
  }
};

// A text's bytes.
using TTextBlock = std::vector<char, TRawBulkAllocator<char>>;

}  // namespace rtl
