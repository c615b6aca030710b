#include "rtl/StringListMemory.h"

#include <sys/mman.h>

#include <cstdint>

namespace rtl {

namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20;
// From this size on an array is mapped on its own (at most half of the mapping then goes unused).
constexpr std::size_t Bulk = HugePage / 2;

std::size_t MappedSize(std::size_t Bytes) { return (Bytes + HugePage - 1) & ~(HugePage - 1); }

}  // namespace

void* AllocateBulk(std::size_t Bytes) {
  if (Bytes < Bulk) return ::operator new(Bytes);
  // A mapping of whole huge pages at a huge page boundary: one more than needed is mapped, and what
  // lies before the boundary and after the end is given back.
  const std::size_t Size = MappedSize(Bytes);
  if (Size < Bytes || Size + HugePage < Size) throw std::bad_alloc();
  void* Mapped = mmap(nullptr, Size + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (Mapped == MAP_FAILED) throw std::bad_alloc();
  const auto Begin = reinterpret_cast<std::uintptr_t>(Mapped);
  const std::uintptr_t Start = (Begin + HugePage - 1) & ~(HugePage - 1);
  if (Start > Begin) munmap(Mapped, Start - Begin);
  if (const std::uintptr_t Tail = Begin + Size + HugePage - (Start + Size)) munmap(reinterpret_cast<void*>(Start + Size), Tail);
#ifdef MADV_HUGEPAGE
  madvise(reinterpret_cast<void*>(Start), Size, MADV_HUGEPAGE);  // a hint: small pages if refused
#endif
  return reinterpret_cast<void*>(Start);
}

void FreeBulk(void* P, std::size_t Bytes) noexcept {
  if (!P) return;
  if (Bytes < Bulk) {
    ::operator delete(P);
    return;
  }
  munmap(P, MappedSize(Bytes));
}

}  // namespace rtl
