/*
 * Keeps a whole set in one 64-bit word, so union, difference, intersection and comparison are
 * single bitwise operations, and copying a set copies just that word.
 */
#pragma once
// TSet<E>: a set of an enumeration, bit n standing for ordinal n (ordinals 0 to 63).
#include <cstdint>
#include <initializer_list>

namespace rtl {

template <class E>
class TSet {
public:
  constexpr TSet() = default;
  // An item listed twice sets the same bit again, so duplicates collapse.
  constexpr TSet(std::initializer_list<E> Items) {
    for (E I : Items) FBits |= Bit(I);
  }
  // Takes the mask unchecked: bits that match no enumerator stay set and count in IsEmpty and ==.
  static constexpr TSet FromBits(uint64_t Bits) {
    TSet S;
    S.FBits = Bits;
    return S;
  }
  constexpr uint64_t Bits() const { return FBits; }

  constexpr bool Contains(E I) const { return (FBits & Bit(I)) != 0; }
  constexpr bool IsEmpty() const { return FBits == 0; }
  constexpr TSet& Include(E I) {
    FBits |= Bit(I);
    return *this;
  }
  constexpr TSet& Exclude(E I) {
    FBits &= ~Bit(I);
    return *this;
  }
  // Subset test: every member of this is in Other.
  constexpr bool IsSubsetOf(TSet Other) const { return (FBits & ~Other.FBits) == 0; }

  friend constexpr TSet operator+(TSet A, TSet B) { return FromBits(A.FBits | B.FBits); }
  // Members found only in B have no effect: 0b0110 - 0b0011 gives 0b0100.
  friend constexpr TSet operator-(TSet A, TSet B) { return FromBits(A.FBits & ~B.FBits); }
  friend constexpr TSet operator*(TSet A, TSet B) { return FromBits(A.FBits & B.FBits); }
  friend constexpr TSet operator+(TSet A, E I) { return A + TSet{I}; }
  friend constexpr TSet operator-(TSet A, E I) { return A - TSet{I}; }
  constexpr TSet& operator+=(TSet B) { return *this = *this + B; }
  constexpr TSet& operator-=(TSet B) { return *this = *this - B; }
  constexpr TSet& operator*=(TSet B) { return *this = *this * B; }
  constexpr TSet& operator+=(E I) { return Include(I); }
  constexpr TSet& operator-=(E I) { return Exclude(I); }
  friend constexpr bool operator==(TSet A, TSet B) { return A.FBits == B.FBits; }

private:
  // The 64-bit one matters, as shifting a plain int would fail for high ordinals. Ordinal 3 gives
  // 8; an ordinal of 64 or more is undefined behaviour.
  static constexpr uint64_t Bit(E I) { return uint64_t{1} << static_cast<unsigned>(I); }
  uint64_t FBits = 0;
};

}  // namespace rtl
