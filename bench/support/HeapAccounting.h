#pragma once
// Heap accounting for a benchmark program: replaces the global operator new and delete with ones that
// count the bytes in use and their peak (as malloc hands them out). Include it in one source of the
// program only.
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace ovbench {

inline std::atomic<long long> HeapInUse{0}, HeapPeak{0};

inline void NoteHeap(long long Delta) {
  const long long Now = HeapInUse.fetch_add(Delta) + Delta;
  long long P = HeapPeak.load();
  while (Now > P && !HeapPeak.compare_exchange_weak(P, Now)) {
  }
}

// Starts a new peak from what is in use now; the peak above that is HeapPeak - the value returned.
inline long long ResetHeapPeak() {
  const long long Now = HeapInUse.load();
  HeapPeak.store(Now);
  return Now;
}

}  // namespace ovbench

void* operator new(std::size_t N) {
  void* P = std::malloc(N ? N : 1);
  if (!P) throw std::bad_alloc();
  ovbench::NoteHeap(static_cast<long long>(malloc_usable_size(P)));
  return P;
}
void* operator new[](std::size_t N) { return operator new(N); }
void operator delete(void* P) noexcept {
  if (!P) return;
  ovbench::NoteHeap(-static_cast<long long>(malloc_usable_size(P)));
  std::free(P);
}
void operator delete[](void* P) noexcept { operator delete(P); }
void operator delete(void* P, std::size_t) noexcept { operator delete(P); }
void operator delete[](void* P, std::size_t) noexcept { operator delete(P); }
