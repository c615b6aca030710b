#pragma once
// A fingerprint of a line diff's output: every field of every entry, in order. The benchmarks compare
// it with committed values, so a change of speed can not quietly change an entry.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Penmark/OvLineDiff.h"

namespace linediffbench {

inline std::string Fingerprint(const std::vector<penmark::TLineDifference>& Entries) {
  uint64_t H = 14695981039346656037ull;
  const auto Mix = [&H](const void* Data, size_t Size) {
    for (size_t K = 0; K < Size; ++K) {
      H ^= static_cast<const unsigned char*>(Data)[K];
      H *= 1099511628211ull;
    }
  };
  for (const penmark::TLineDifference& E : Entries) {
    const int32_t Fields[] = {static_cast<int32_t>(E.FStatus), E.FOriginalLineNumber, E.FNewLineNumber,
                              static_cast<int32_t>(E.FData.size())};
    Mix(Fields, sizeof Fields);
    Mix(E.FData.data(), E.FData.size());
  }
  char Text[32];
  std::snprintf(Text, sizeof Text, "%zu:%016llx", Entries.size(), static_cast<unsigned long long>(H));
  return Text;
}

}  // namespace linediffbench
