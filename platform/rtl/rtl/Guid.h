#pragma once
// TGUID: a 128-bit identifier, written in code as its "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" text and
// parsed at compile time, so interface identities are constants.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace rtl {

struct TGUID {
  uint32_t D1 = 0;
  uint16_t D2 = 0;
  uint16_t D3 = 0;
  uint8_t D4[8] = {0, 0, 0, 0, 0, 0, 0, 0};

  // Parses "{...}" text; a malformed text is a compile error in a constant expression and
  // std::invalid_argument at run time.
  static constexpr TGUID Parse(std::string_view S);
  static TGUID FromString(const std::string& S);  // raises EConvertError on bad text
  static TGUID NewGuid();                          // random (version 4)
  static constexpr TGUID Empty() { return TGUID{}; }

  std::string ToString() const;  // upper-case, with braces
  constexpr bool IsEmpty() const { return *this == TGUID{}; }

  friend constexpr bool operator==(const TGUID& A, const TGUID& B) {
    if (A.D1 != B.D1 || A.D2 != B.D2 || A.D3 != B.D3) return false;
    for (int I = 0; I < 8; ++I)
      if (A.D4[I] != B.D4[I]) return false;
    return true;
  }
  friend constexpr bool operator<(const TGUID& A, const TGUID& B) {
    if (A.D1 != B.D1) return A.D1 < B.D1;
    if (A.D2 != B.D2) return A.D2 < B.D2;
    if (A.D3 != B.D3) return A.D3 < B.D3;
    for (int I = 0; I < 8; ++I)
      if (A.D4[I] != B.D4[I]) return A.D4[I] < B.D4[I];
    return false;
  }
};

namespace guid_detail {
constexpr int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  throw std::invalid_argument("bad GUID digit");
}
constexpr uint64_t Hex(std::string_view S, size_t Pos, size_t Count) {
  uint64_t V = 0;
  for (size_t I = 0; I < Count; ++I) V = V * 16 + static_cast<uint64_t>(HexDigit(S[Pos + I]));
  return V;
}
}  // namespace guid_detail

constexpr TGUID TGUID::Parse(std::string_view S) {
  using guid_detail::Hex;
  if (S.size() != 38 || S[0] != '{' || S[37] != '}' || S[9] != '-' || S[14] != '-' || S[19] != '-' ||
      S[24] != '-')
    throw std::invalid_argument("bad GUID text");
  TGUID G;
  G.D1 = static_cast<uint32_t>(Hex(S, 1, 8));
  G.D2 = static_cast<uint16_t>(Hex(S, 10, 4));
  G.D3 = static_cast<uint16_t>(Hex(S, 15, 4));
  G.D4[0] = static_cast<uint8_t>(Hex(S, 20, 2));
  G.D4[1] = static_cast<uint8_t>(Hex(S, 22, 2));
  for (int I = 0; I < 6; ++I) G.D4[2 + I] = static_cast<uint8_t>(Hex(S, 25 + 2 * I, 2));
  return G;
}

}  // namespace rtl

// A GUID constant from its text, checked by the compiler.
#define OV_GUID(Text) (::rtl::TGUID::Parse(Text))
