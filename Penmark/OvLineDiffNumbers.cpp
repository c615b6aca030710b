#include "Penmark/OvLineDiffNumbers.h"

#include <algorithm>
#include <cstring>

namespace penmark {

namespace {

constexpr uint64_t Ones = 0x0101010101010101ull;
constexpr uint64_t HighBits = 0x8080808080808080ull;

// Each ASCII lower-case letter of the eight bytes made upper-case, every other byte left as it is.
uint64_t FoldWord(uint64_t X) {
  const uint64_t Low7 = X & ~HighBits;
  const uint64_t AtLeastA = Low7 + (0x80 - 'a') * Ones;   // high bit set where the 7 bits are >= 'a'
  const uint64_t AboveZ = Low7 + (0x80 - 'z' - 1) * Ones;  // ... where they are > 'z'
  const uint64_t Lower = AtLeastA & ~AboveZ & ~X & HighBits;
  return X ^ (Lower >> 2);  // 0x80 >> 2 is the case bit 0x20
}

// Eight bytes from P as one word.
uint64_t LoadWord(const char* P) {
  uint64_t W;
  std::memcpy(&W, P, 8);
  return W;
}

// The last N (below eight) bytes from P as one word, missing bytes zero.
uint64_t LoadTail(const char* P, size_t N) {
  uint64_t W = 0;
  std::memcpy(&W, P, N);
  return W;
}

uint64_t Mix(uint64_t H) {
  H ^= H >> 33;
  H *= 0xff51afd7ed558ccdull;
  H ^= H >> 33;
  H *= 0xc4ceb9fe1a85ec53ull;
  H ^= H >> 33;
  return H;
}

}  // namespace

std::string_view ComparedPart(std::string_view Line, TStringEqualitySet Equality) {
  if (!Equality.Contains(TStringEquality::seIgnoreWhitespace)) return Line;
  size_t B = 0, E = Line.size();
  while (B < E && static_cast<unsigned char>(Line[B]) <= ' ') ++B;
  while (E > B && static_cast<unsigned char>(Line[E - 1]) <= ' ') --E;
  return Line.substr(B, E - B);
}

bool SameComparedParts(std::string_view A, std::string_view B, bool Fold) {
  if (A.size() != B.size()) return false;
  if (std::memcmp(A.data(), B.data(), A.size()) == 0) return true;
  if (!Fold) return false;
  size_t K = 0;
  for (; K + 8 <= A.size(); K += 8)
    if (FoldWord(LoadWord(A.data() + K)) != FoldWord(LoadWord(B.data() + K))) return false;
  const size_t N = A.size() - K;
  return N == 0 || FoldWord(LoadTail(A.data() + K, N)) == FoldWord(LoadTail(B.data() + K, N));
}

bool LinesEqual(std::string_view A, std::string_view B, TStringEqualitySet Equality) {
  return SameComparedParts(ComparedPart(A, Equality), ComparedPart(B, Equality),
                           Equality.Contains(TStringEquality::seIgnoreCase));
}

// --- TLineNumbering --------------------------------------------------------------------------------

TLineNumbering::TLineNumbering(TStringEqualitySet Equality)
    : FEquality(Equality), FFold(Equality.Contains(TStringEquality::seIgnoreCase)) {}

uint64_t TLineNumbering::Hash(std::string_view Part) const {
  uint64_t H = 0x9e3779b97f4a7c15ull ^ Part.size();
  const auto Add = [&](uint64_t W) {
    if (FFold) W = FoldWord(W);
    H = (H ^ W) * 0x100000001b3ull;
    H ^= H >> 29;
  };
  size_t K = 0;
  for (; K + 8 <= Part.size(); K += 8) Add(LoadWord(Part.data() + K));
  if (K < Part.size()) Add(LoadTail(Part.data() + K, Part.size() - K));
  return Mix(H);
}

void TLineNumbering::Reserve(size_t Lines) {
  size_t Want = 16;
  while (Want < 2 * Lines) Want *= 2;
  if (Want <= FSlots.size()) return;
  FParts.reserve(Lines);
  FSlots.assign(Want, 0);
  FMask = Want - 1;
  // The numbers handed out so far go into the larger table, their hashes computed again.
  for (size_t Id = 0; Id < FParts.size(); ++Id) {
    const uint64_t H = Hash(FParts[Id]);
    size_t I = H & FMask;
    while (FSlots[I] != 0) I = (I + 1) & FMask;
    FSlots[I] = (H & 0xffffffff00000000ull) | (Id + 1);
  }
}

void TLineNumbering::Grow() { Reserve(FSlots.empty() ? 8 : FSlots.size()); }

int32_t TLineNumbering::Number(std::string_view Line) {
  if (2 * (FParts.size() + 1) > FSlots.size()) Grow();
  const std::string_view Part = ComparedPart(Line, FEquality);
  return Find(Part, Hash(Part));
}

void TLineNumbering::NumberAll(std::span<const std::string_view> Lines, int32_t* Out) {
  // A few lines at a time: their hashes first and the slots where they go fetched ahead, so the
  // table's cache misses overlap rather than come one after the other. The numbers are those of
  // Number, line after line.
  constexpr size_t Batch = 16;
  std::string_view Parts[Batch];
  uint64_t Hashes[Batch];
  for (size_t From = 0; From < Lines.size(); From += Batch) {
    const size_t Count = std::min(Batch, Lines.size() - From);
    while (2 * (FParts.size() + Count) > FSlots.size()) Grow();
    for (size_t K = 0; K < Count; ++K) {
      Parts[K] = ComparedPart(Lines[From + K], FEquality);
      Hashes[K] = Hash(Parts[K]);
      __builtin_prefetch(&FSlots[Hashes[K] & FMask]);
    }
    for (size_t K = 0; K < Count; ++K) Out[From + K] = Find(Parts[K], Hashes[K]);
  }
}

int32_t TLineNumbering::Find(std::string_view Part, uint64_t H) {
  const uint64_t Tag = H & 0xffffffff00000000ull;
  for (size_t I = H & FMask;; I = (I + 1) & FMask) {
    const uint64_t Slot = FSlots[I];
    if (Slot == 0) {
      const int32_t Id = Count();
      FParts.push_back(Part);
      FSlots[I] = Tag | static_cast<uint64_t>(Id + 1);
      return Id;
    }
    if ((Slot & 0xffffffff00000000ull) == Tag) {
      const int32_t Id = static_cast<int32_t>(Slot & 0xffffffffu) - 1;
      // Equal hashes are verified: numbers are equal only for lines that are.
      if (SameComparedParts(FParts[Id], Part, FFold)) return Id;
    }
  }
}

void TLineNumbering::Clear() {
  std::fill(FSlots.begin(), FSlots.end(), 0);
  FParts.clear();
}

}  // namespace penmark
