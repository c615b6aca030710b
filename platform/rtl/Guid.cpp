/*
 * Parses, generates and prints GUIDs, reporting bad text as EConvertError.
 */
#include "rtl/Guid.h"

#include <cstdio>
#include <random>

#include "rtl/Exceptions.h"

namespace rtl {

TGUID TGUID::FromString(const std::string& S) {
  try {
    return Parse(S);
  } catch (const std::invalid_argument&) {
    throw EConvertError("'" + S + "' is not a valid GUID value");
  }
}

TGUID TGUID::NewGuid() {
  thread_local std::mt19937_64 Gen{std::random_device{}()};
  uint64_t A = Gen(), B = Gen();
  TGUID G;
  G.D1 = static_cast<uint32_t>(A >> 32);
  G.D2 = static_cast<uint16_t>(A >> 16);
  // Keeps 12 random bits and sets the version digit to 4, so 0xABCD becomes 0x4BCD.
  G.D3 = static_cast<uint16_t>((A & 0x0FFF) | 0x4000);
  for (int I = 0; I < 8; ++I) G.D4[I] = static_cast<uint8_t>(B >> (8 * I));
  // Forces the top two bits to 10, the standard variant: 0xFF becomes 0xBF.
  G.D4[0] = static_cast<uint8_t>((G.D4[0] & 0x3F) | 0x80);
  return G;
}

std::string TGUID::ToString() const {
  // 32 hex digits, 4 dashes, 2 braces and the terminating zero.
  char Buf[39];
  std::snprintf(Buf, sizeof Buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", D1, D2, D3, D4[0],
                D4[1], D4[2], D4[3], D4[4], D4[5], D4[6], D4[7]);
  return Buf;
}

}  // namespace rtl
