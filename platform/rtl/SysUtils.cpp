#include "rtl/SysUtils.h"

#include <fmt/format.h>
#include <locale.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cwctype>
#include <filesystem>
#include <limits>
#include <system_error>

#include "rtl/Exceptions.h"

namespace rtl {

namespace {

// --- UTF-8 decoding ---------------------------------------------------------------------------------

constexpr char32_t InvalidCP = 0xFFFFFFFFu;

// Decodes one code point at P (N bytes left). Returns the bytes consumed; an invalid sequence
// (bad lead, bad continuation, overlong form, surrogate, beyond U+10FFFF) consumes one byte and gives
// InvalidCP.
std::size_t DecodeUtf8(const unsigned char* P, std::size_t N, char32_t& CP) {
  unsigned char B = P[0];
  if (B < 0x80) {
    CP = B;
    return 1;
  }
  std::size_t Len;
  char32_t Min;
  if ((B & 0xE0) == 0xC0) {
    Len = 2, CP = B & 0x1F, Min = 0x80;
  } else if ((B & 0xF0) == 0xE0) {
    Len = 3, CP = B & 0x0F, Min = 0x800;
  } else if ((B & 0xF8) == 0xF0) {
    Len = 4, CP = B & 0x07, Min = 0x10000;
  } else {
    CP = InvalidCP;
    return 1;
  }
  if (N < Len) {
    CP = InvalidCP;
    return 1;
  }
  for (std::size_t K = 1; K < Len; ++K) {
    if ((P[K] & 0xC0) != 0x80) {
      CP = InvalidCP;
      return 1;
    }
    CP = (CP << 6) | (P[K] & 0x3F);
  }
  if (CP < Min || CP > 0x10FFFF || (CP >= 0xD800 && CP <= 0xDFFF)) {
    CP = InvalidCP;
    return 1;
  }
  return Len;
}

void AppendUtf8(std::string& Out, char32_t CP) {
  if (CP < 0x80) {
    Out += static_cast<char>(CP);
  } else if (CP < 0x800) {
    Out += static_cast<char>(0xC0 | (CP >> 6));
    Out += static_cast<char>(0x80 | (CP & 0x3F));
  } else if (CP < 0x10000) {
    Out += static_cast<char>(0xE0 | (CP >> 12));
    Out += static_cast<char>(0x80 | ((CP >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (CP & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (CP >> 18));
    Out += static_cast<char>(0x80 | ((CP >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((CP >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (CP & 0x3F));
  }
}

// --- case mapping -------------------------------------------------------------------------------------

// A fixed UTF-8 locale so that case mapping never depends on the process locale; (locale_t)0 when the
// system has none, and then only ASCII letters change case.
locale_t CaseLocale() {
  static const locale_t L = [] {
    locale_t R = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!R) R = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(nullptr));
    return R;
  }();
  return L;
}

char AsciiLower(char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C + ('a' - 'A')) : C; }
char AsciiUpper(char C) { return (C >= 'a' && C <= 'z') ? static_cast<char>(C - ('a' - 'A')) : C; }

char32_t ToLowerCP(char32_t CP) {
  if (CP < 0x80) return static_cast<char32_t>(AsciiLower(static_cast<char>(CP)));
  locale_t L = CaseLocale();
  return L ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(CP), L)) : CP;
}

char32_t ToUpperCP(char32_t CP) {
  if (CP < 0x80) return static_cast<char32_t>(AsciiUpper(static_cast<char>(CP)));
  locale_t L = CaseLocale();
  return L ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(CP), L)) : CP;
}

// Case folding for comparisons: upper then lower, so that variants such as the final sigma meet.
char32_t FoldCP(char32_t CP) {
  if (CP < 0x80) return static_cast<char32_t>(AsciiLower(static_cast<char>(CP)));
  return ToLowerCP(ToUpperCP(CP));
}

// Folded code points of S with the byte offset each one starts at (plus a final entry for the end).
// An invalid byte becomes a value above Unicode, so it matches only itself.
struct TFolded {
  std::u32string Chars;
  std::vector<std::size_t> Offsets;
};

TFolded FoldString(std::string_view S, bool WithOffsets) {
  TFolded R;
  R.Chars.reserve(S.size());
  const auto* P = reinterpret_cast<const unsigned char*>(S.data());
  std::size_t I = 0;
  while (I < S.size()) {
    char32_t CP;
    std::size_t N = DecodeUtf8(P + I, S.size() - I, CP);
    R.Chars += CP == InvalidCP ? static_cast<char32_t>(0x110000 + P[I]) : FoldCP(CP);
    if (WithOffsets) R.Offsets.push_back(I);
    I += N;
  }
  if (WithOffsets) R.Offsets.push_back(S.size());
  return R;
}

bool IsAscii(std::string_view S) {
  for (char C : S)
    if (static_cast<unsigned char>(C) >= 0x80) return false;
  return true;
}

template <class F>
std::string MapCase(std::string_view S, F Map) {
  std::string R;
  R.reserve(S.size());
  const auto* P = reinterpret_cast<const unsigned char*>(S.data());
  std::size_t I = 0;
  while (I < S.size()) {
    char32_t CP;
    std::size_t N = DecodeUtf8(P + I, S.size() - I, CP);
    if (CP == InvalidCP)
      R += static_cast<char>(P[I]);  // kept as it is: lower-casing must not lose bytes
    else
      AppendUtf8(R, Map(CP));
    I += N;
  }
  return R;
}

int Sign(long long V) { return V < 0 ? -1 : (V > 0 ? 1 : 0); }

}  // namespace

// --- case and comparison ---------------------------------------------------------------------------

std::string LowerCase(std::string_view S) {
  std::string R(S);
  for (char& C : R) C = AsciiLower(C);
  return R;
}

std::string UpperCase(std::string_view S) {
  std::string R(S);
  for (char& C : R) C = AsciiUpper(C);
  return R;
}

int CompareText(std::string_view A, std::string_view B) {
  std::size_t N = std::min(A.size(), B.size());
  for (std::size_t I = 0; I < N; ++I) {
    auto X = static_cast<unsigned char>(AsciiLower(A[I]));
    auto Y = static_cast<unsigned char>(AsciiLower(B[I]));
    if (X != Y) return X < Y ? -1 : 1;
  }
  return Sign(static_cast<long long>(A.size()) - static_cast<long long>(B.size()));
}

bool SameStr(std::string_view A, std::string_view B) { return A == B; }

int CompareStr(std::string_view A, std::string_view B) { return Sign(A.compare(B)); }

int AnsiCompareStr(std::string_view A, std::string_view B) { return CompareStr(A, B); }

std::string AnsiLowerCase(std::string_view S) {
  if (IsAscii(S)) return LowerCase(S);
  return MapCase(S, ToLowerCP);
}

std::string AnsiUpperCase(std::string_view S) {
  if (IsAscii(S)) return UpperCase(S);
  return MapCase(S, ToUpperCP);
}

int AnsiCompareText(std::string_view A, std::string_view B) {
  if (IsAscii(A) && IsAscii(B)) return CompareText(A, B);
  TFolded X = FoldString(A, false), Y = FoldString(B, false);
  return Sign(X.Chars.compare(Y.Chars));
}

bool AnsiSameText(std::string_view A, std::string_view B) {
  if (IsAscii(A) && IsAscii(B)) return A.size() == B.size() && CompareText(A, B) == 0;
  return AnsiCompareText(A, B) == 0;
}

bool SameText(std::string_view A, std::string_view B) { return AnsiSameText(A, B); }

bool StartsStr(std::string_view SubText, std::string_view Text) {
  return Text.substr(0, SubText.size()) == SubText;
}

bool EndsStr(std::string_view SubText, std::string_view Text) {
  return Text.size() >= SubText.size() && Text.substr(Text.size() - SubText.size()) == SubText;
}

bool StartsText(std::string_view SubText, std::string_view Text) {
  TFolded Sub = FoldString(SubText, false), T = FoldString(Text, false);
  return T.Chars.compare(0, Sub.Chars.size(), Sub.Chars) == 0 && T.Chars.size() >= Sub.Chars.size();
}

bool EndsText(std::string_view SubText, std::string_view Text) {
  TFolded Sub = FoldString(SubText, false), T = FoldString(Text, false);
  return T.Chars.size() >= Sub.Chars.size() &&
         T.Chars.compare(T.Chars.size() - Sub.Chars.size(), Sub.Chars.size(), Sub.Chars) == 0;
}

bool ContainsStr(std::string_view Text, std::string_view SubText) {
  return Text.find(SubText) != std::string_view::npos;
}

bool ContainsText(std::string_view Text, std::string_view SubText) {
  TFolded Sub = FoldString(SubText, false), T = FoldString(Text, false);
  return T.Chars.find(Sub.Chars) != std::u32string::npos;
}

// --- searching, trimming, replacing --------------------------------------------------------------

std::size_t Pos(std::string_view SubStr, std::string_view S, std::size_t Offset) {
  if (SubStr.empty() || Offset < 1 || Offset > S.size()) return 0;
  std::size_t P = S.find(SubStr, Offset - 1);
  return P == std::string_view::npos ? 0 : P + 1;
}

namespace {
bool IsBlank(char C) { return static_cast<unsigned char>(C) <= ' '; }
}  // namespace

std::string Trim(std::string_view S) {
  std::size_t B = 0, E = S.size();
  while (B < E && IsBlank(S[B])) ++B;
  while (E > B && IsBlank(S[E - 1])) --E;
  return std::string(S.substr(B, E - B));
}

std::string TrimLeft(std::string_view S) {
  std::size_t B = 0;
  while (B < S.size() && IsBlank(S[B])) ++B;
  return std::string(S.substr(B));
}

std::string TrimRight(std::string_view S) {
  std::size_t E = S.size();
  while (E > 0 && IsBlank(S[E - 1])) --E;
  return std::string(S.substr(0, E));
}

std::string StringReplace(std::string_view S, std::string_view OldPattern, std::string_view NewPattern,
                          TReplaceFlags Flags) {
  if (OldPattern.empty()) return std::string(S);
  const bool All = (Flags & rfReplaceAll) != 0;
  std::string R;
  R.reserve(S.size());
  if (!(Flags & rfIgnoreCase)) {
    std::size_t From = 0;
    while (true) {
      std::size_t P = S.find(OldPattern, From);
      if (P == std::string_view::npos) break;
      R.append(S.substr(From, P - From)).append(NewPattern);
      From = P + OldPattern.size();
      if (!All) break;
    }
    R.append(S.substr(From));
    return R;
  }
  // Matching happens on folded code points; the text copied around the matches is the original.
  TFolded T = FoldString(S, true);
  TFolded Pat = FoldString(OldPattern, false);
  std::size_t From = 0;  // in code points
  while (true) {
    std::size_t P = T.Chars.find(Pat.Chars, From);
    if (P == std::u32string::npos) break;
    R.append(S.substr(T.Offsets[From], T.Offsets[P] - T.Offsets[From])).append(NewPattern);
    From = P + Pat.Chars.size();
    if (!All) break;
  }
  R.append(S.substr(T.Offsets[From]));
  return R;
}

std::string QuotedStr(std::string_view S) { return AnsiQuotedStr(S, '\''); }

std::string AnsiQuotedStr(std::string_view S, char Quote) {
  std::string R;
  R.reserve(S.size() + 2);
  R += Quote;
  for (char C : S) {
    R += C;
    if (C == Quote) R += Quote;
  }
  R += Quote;
  return R;
}

std::string AnsiDequotedStr(std::string_view S, char Quote) {
  if (S.empty() || S[0] != Quote) return std::string(S);
  std::string R;
  std::size_t I = 1;
  while (I < S.size()) {
    if (S[I] == Quote) {
      if (I + 1 < S.size() && S[I + 1] == Quote) {
        R += Quote;
        I += 2;
        continue;
      }
      break;  // the closing quote; anything after it is dropped
    }
    R += S[I++];
  }
  return R;
}

std::vector<std::string> SplitString(std::string_view S, std::string_view Delimiters) {
  std::vector<std::string> R;
  if (S.empty()) return R;
  // Each delimiter is one code point; a UTF-8 sequence can only match at a code point boundary.
  std::vector<std::string_view> Delims;
  const auto* D = reinterpret_cast<const unsigned char*>(Delimiters.data());
  for (std::size_t I = 0; I < Delimiters.size();) {
    char32_t CP;
    std::size_t N = DecodeUtf8(D + I, Delimiters.size() - I, CP);
    Delims.push_back(Delimiters.substr(I, N));
    I += N;
  }
  std::size_t Start = 0, I = 0;
  while (I < S.size()) {
    std::size_t Hit = 0;
    for (std::string_view Delim : Delims)
      if (S.substr(I, Delim.size()) == Delim) {
        Hit = Delim.size();
        break;
      }
    if (Hit) {
      R.emplace_back(S.substr(Start, I - Start));
      I += Hit;
      Start = I;
    } else {
      ++I;
    }
  }
  R.emplace_back(S.substr(Start));
  return R;
}

// --- UTF-8 ----------------------------------------------------------------------------------------

std::size_t Utf8Length(std::string_view S) {
  std::size_t Count = 0;
  const auto* P = reinterpret_cast<const unsigned char*>(S.data());
  for (std::size_t I = 0; I < S.size(); ++Count) {
    if (P[I] < 0x80) {
      ++I;
      continue;
    }
    char32_t CP;
    I += DecodeUtf8(P + I, S.size() - I, CP);
  }
  return Count;
}

std::u16string Utf8ToUtf16(std::string_view S) {
  std::u16string R;
  R.reserve(S.size());
  const auto* P = reinterpret_cast<const unsigned char*>(S.data());
  std::size_t I = 0;
  while (I < S.size()) {
    char32_t CP;
    I += DecodeUtf8(P + I, S.size() - I, CP);
    if (CP == InvalidCP) CP = 0xFFFD;
    if (CP < 0x10000) {
      R += static_cast<char16_t>(CP);
    } else {
      CP -= 0x10000;
      R += static_cast<char16_t>(0xD800 + (CP >> 10));
      R += static_cast<char16_t>(0xDC00 + (CP & 0x3FF));
    }
  }
  return R;
}

std::string Utf16ToUtf8(std::u16string_view S) {
  std::string R;
  R.reserve(S.size());
  for (std::size_t I = 0; I < S.size(); ++I) {
    char32_t CP = S[I];
    if (CP >= 0xD800 && CP <= 0xDBFF && I + 1 < S.size() && S[I + 1] >= 0xDC00 && S[I + 1] <= 0xDFFF) {
      CP = 0x10000 + ((CP - 0xD800) << 10) + (S[I + 1] - 0xDC00);
      ++I;
    } else if (CP >= 0xD800 && CP <= 0xDFFF) {
      CP = 0xFFFD;  // unpaired surrogate
    }
    AppendUtf8(R, CP);
  }
  return R;
}

// --- integers and Booleans -----------------------------------------------------------------------

std::string IntToStr(int Value) { return fmt::format("{}", Value); }
std::string IntToStr(unsigned Value) { return fmt::format("{}", Value); }
std::string IntToStr(long Value) { return fmt::format("{}", Value); }
std::string IntToStr(unsigned long Value) { return fmt::format("{}", Value); }
std::string IntToStr(long long Value) { return fmt::format("{}", Value); }
std::string IntToStr(unsigned long long Value) { return fmt::format("{}", Value); }

namespace {
std::string HexDigits(uint64_t V, int Digits) {
  std::string R = fmt::format("{:X}", V);
  if (Digits > 0 && R.size() < static_cast<std::size_t>(Digits)) R.insert(0, Digits - R.size(), '0');
  return R;
}
}  // namespace

std::string IntToHex(int Value, int Digits) { return HexDigits(static_cast<uint32_t>(Value), Digits); }
std::string IntToHex(unsigned Value, int Digits) { return HexDigits(Value, Digits); }
std::string IntToHex(long Value, int Digits) {
  return HexDigits(static_cast<std::make_unsigned_t<long>>(Value), Digits);
}
std::string IntToHex(unsigned long Value, int Digits) { return HexDigits(Value, Digits); }
std::string IntToHex(long long Value, int Digits) { return HexDigits(static_cast<unsigned long long>(Value), Digits); }
std::string IntToHex(unsigned long long Value, int Digits) { return HexDigits(Value, Digits); }

namespace {

// Parses an integer of Bits (32 or 64) bits: [+|-] (decimal | "$" hex | "0x" hex), nothing else.
bool ParseInteger(std::string_view S, int Bits, int64_t& Out) {
  std::size_t I = 0;
  bool Negative = false;
  if (I < S.size() && (S[I] == '+' || S[I] == '-')) Negative = S[I++] == '-';
  bool Hex = false;
  if (I < S.size() && S[I] == '$') {
    Hex = true;
    ++I;
  } else if (I + 1 < S.size() && S[I] == '0' && (S[I + 1] == 'x' || S[I + 1] == 'X')) {
    Hex = true;
    I += 2;
  }
  if (I >= S.size()) return false;
  const uint64_t WidthMask = Bits == 32 ? 0xFFFFFFFFull : ~0ull;
  uint64_t V = 0;
  for (; I < S.size(); ++I) {
    char C = S[I];
    unsigned D;
    if (C >= '0' && C <= '9')
      D = C - '0';
    else if (Hex && C >= 'a' && C <= 'f')
      D = C - 'a' + 10;
    else if (Hex && C >= 'A' && C <= 'F')
      D = C - 'A' + 10;
    else
      return false;
    const unsigned Base = Hex ? 16 : 10;
    if (V > (WidthMask - D) / Base) return false;  // beyond the width even as a bit pattern
    V = V * Base + D;
  }
  if (Hex) {
    // A hex value is the bit pattern of the number; a sign negates it at the same width.
    if (Negative) V = (0 - V) & WidthMask;
    Out = Bits == 32 ? static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(V)))
                     : static_cast<int64_t>(V);
    return true;
  }
  const uint64_t Limit = (uint64_t{1} << (Bits - 1)) - (Negative ? 0 : 1);
  if (V > Limit) return false;
  Out = Negative ? static_cast<int64_t>(0 - V) : static_cast<int64_t>(V);
  return true;
}

[[noreturn]] void RaiseNotInteger(std::string_view S) {
  throw EConvertError("'" + std::string(S) + "' is not a valid integer value");
}

}  // namespace

bool TryStrToInt(std::string_view S, int32_t& Value) {
  int64_t V;
  if (!ParseInteger(S, 32, V)) return false;
  Value = static_cast<int32_t>(V);
  return true;
}

bool TryStrToInt64(std::string_view S, int64_t& Value) { return ParseInteger(S, 64, Value); }

int32_t StrToInt(std::string_view S) {
  int32_t V;
  if (!TryStrToInt(S, V)) RaiseNotInteger(S);
  return V;
}

int64_t StrToInt64(std::string_view S) {
  int64_t V;
  if (!TryStrToInt64(S, V)) RaiseNotInteger(S);
  return V;
}

int32_t StrToIntDef(std::string_view S, int32_t Default) {
  int32_t V;
  return TryStrToInt(S, V) ? V : Default;
}

int64_t StrToInt64Def(std::string_view S, int64_t Default) {
  int64_t V;
  return TryStrToInt64(S, V) ? V : Default;
}

bool TryStrToBool(std::string_view S, bool& Value) {
  if (CompareText(S, "True") == 0) {
    Value = true;
    return true;
  }
  if (CompareText(S, "False") == 0) {
    Value = false;
    return true;
  }
  int64_t I;
  if (TryStrToInt64(S, I)) {
    Value = I != 0;
    return true;
  }
  double D;
  if (TryStrToFloat(S, D)) {
    Value = D != 0;
    return true;
  }
  return false;
}

bool StrToBool(std::string_view S) {
  bool B;
  if (!TryStrToBool(S, B)) throw EConvertError("'" + std::string(S) + "' is not a valid boolean value");
  return B;
}

bool StrToBoolDef(std::string_view S, bool Default) {
  bool B;
  return TryStrToBool(S, B) ? B : Default;
}

std::string BoolToStr(bool B, bool UseBoolStrs) {
  if (UseBoolStrs) return B ? "True" : "False";
  return B ? "-1" : "0";
}

// --- floating point -------------------------------------------------------------------------------

namespace {
TFormatSettings GFormatSettings;  // constant-initialized

// The decimal digits of a finite value: V = d1.d2d3... * 10^Exponent. Empty digits stand for zero.
struct TDecimal {
  bool Negative = false;
  std::string Digits;
  int Exponent = 0;
};

// Forty significant digits: enough that rounding them once more, half away from zero as the class
// library does, gives the result of rounding the exact binary value (fmt would round ties to even).
TDecimal ExactDigits(double V) {
  TDecimal R;
  R.Negative = std::signbit(V);
  if (V == 0) return R;
  std::string E = fmt::format("{:.39e}", std::fabs(V));  // d.ddd...e[+-]xx
  std::size_t EPos = E.find('e');
  R.Digits.reserve(40);
  for (std::size_t I = 0; I < EPos; ++I)
    if (E[I] != '.') R.Digits += E[I];
  R.Exponent = std::stoi(E.substr(EPos + 1));
  return R;
}

// Keeps Count significant digits, rounding half away from zero; a carry out of the first digit raises
// the exponent. Count <= 0 may round the value to zero or to one unit of the next power of ten.
void RoundDigits(TDecimal& D, int Count) {
  if (D.Digits.empty() || Count >= static_cast<int>(D.Digits.size())) return;
  if (Count < 0) {
    D.Digits.clear();
    return;
  }
  const bool Up = D.Digits[static_cast<std::size_t>(Count)] >= '5';
  D.Digits.resize(static_cast<std::size_t>(Count));
  if (Up) {
    int I = Count - 1;
    for (; I >= 0 && D.Digits[static_cast<std::size_t>(I)] == '9'; --I) D.Digits[static_cast<std::size_t>(I)] = '0';
    if (I >= 0) {
      ++D.Digits[static_cast<std::size_t>(I)];
    } else {
      D.Digits.insert(0, 1, '1');
      D.Digits.pop_back();
      if (D.Digits.empty()) D.Digits = "1";
      ++D.Exponent;
    }
  }
  if (D.Digits.find_first_not_of('0') == std::string::npos) D.Digits.clear();
}

void StripTrailingZeros(TDecimal& D) {
  while (!D.Digits.empty() && D.Digits.back() == '0') D.Digits.pop_back();
}

std::string NonFinite(double V) {
  if (std::isnan(V)) return "NAN";
  return V < 0 ? "-INF" : "INF";
}

// The class library's general format: fixed notation unless the exponent is below -4 or reaches the
// precision; the exponent then has no '+' and at least ExpDigits digits.
std::string FormatGeneral(double V, int Precision, char DecSep, int ExpDigits) {
  if (!std::isfinite(V)) return NonFinite(V);
  TDecimal D = ExactDigits(V);
  RoundDigits(D, Precision);
  StripTrailingZeros(D);
  if (D.Digits.empty()) return "0";
  std::string R = D.Negative ? "-" : "";
  const int X = D.Exponent;
  if (X >= Precision || X < -4) {
    R += D.Digits[0];
    if (D.Digits.size() > 1) {
      R += DecSep;
      R.append(D.Digits, 1);
    }
    R += 'E';
    if (X < 0) R += '-';
    std::string Exp = std::to_string(std::abs(X));
    if (static_cast<int>(Exp.size()) < ExpDigits) Exp.insert(0, ExpDigits - Exp.size(), '0');
    R += Exp;
  } else if (X < 0) {
    R += '0';
    R += DecSep;
    R.append(static_cast<std::size_t>(-X - 1), '0');
    R += D.Digits;
  } else {
    const std::size_t IntDigits = static_cast<std::size_t>(X) + 1;
    if (D.Digits.size() <= IntDigits) {
      R += D.Digits;
      R.append(IntDigits - D.Digits.size(), '0');
    } else {
      R.append(D.Digits, 0, IntDigits);
      R += DecSep;
      R.append(D.Digits, IntDigits);
    }
  }
  return R;
}

// The class library's exponent format: Precision digits, then "E", sign and at least three digits.
std::string FormatExponent(double V, int Precision, char DecSep) {
  if (!std::isfinite(V)) return NonFinite(V);
  Precision = std::max(Precision, 1);
  TDecimal D = ExactDigits(V);
  RoundDigits(D, Precision);
  if (D.Digits.empty()) D.Exponent = 0;
  D.Digits.resize(static_cast<std::size_t>(Precision), '0');
  std::string R = D.Negative && D.Digits.find_first_not_of('0') != std::string::npos ? "-" : "";
  R += D.Digits[0];
  if (Precision > 1) {
    R += DecSep;
    R.append(D.Digits, 1);
  }
  R += D.Exponent < 0 ? "E-" : "E+";
  R += fmt::format("{:03}", std::abs(D.Exponent));
  return R;
}

// Fixed notation with Decimals digits after the separator, rounded half away from zero; a value that
// rounds to zero has no sign. ThousandSep '\0' groups nothing.
std::string FormatFixed(double V, int Decimals, char DecSep, char ThousandSep) {
  if (!std::isfinite(V)) return NonFinite(V);
  Decimals = std::max(Decimals, 0);
  TDecimal D = ExactDigits(V);
  RoundDigits(D, D.Exponent + 1 + Decimals);
  // The digit for 10^P, or '0' where there is none.
  auto DigitAt = [&](int P) {
    int Idx = D.Exponent - P;
    return Idx >= 0 && Idx < static_cast<int>(D.Digits.size()) ? D.Digits[static_cast<std::size_t>(Idx)] : '0';
  };
  std::string Int;
  for (int P = std::max(D.Exponent, 0); P >= 0; --P) Int += DigitAt(P);
  if (ThousandSep)
    for (std::size_t I = Int.size(); I > 3; I -= 3) Int.insert(I - 3, 1, ThousandSep);
  std::string R = D.Negative && !D.Digits.empty() ? "-" : "";
  R += Int;
  if (Decimals > 0) {
    R += DecSep;
    for (int P = -1; P >= -Decimals; --P) R += DigitAt(P);
  }
  return R;
}

bool SameAsciiNoCase(std::string_view A, std::string_view B) {
  return A.size() == B.size() && CompareText(A, B) == 0;
}

}  // namespace

TFormatSettings& FormatSettings() { return GFormatSettings; }
void SetFormatSettings(const TFormatSettings& Settings) { GFormatSettings = Settings; }

std::string FloatToStr(double Value) { return FloatToStr(Value, GFormatSettings); }

std::string FloatToStr(double Value, const TFormatSettings& Settings) {
  return FormatGeneral(Value, 15, Settings.DecimalSeparator, 0);
}

std::string FloatToStrInvariant(double Value) { return FloatToStr(Value, TFormatSettings::Invariant()); }

std::string FloatToStrExact(double Value) { return fmt::format("{}", Value); }
std::string FloatToStrExact(float Value) { return fmt::format("{}", Value); }

bool TryStrToFloat(std::string_view S, double& Value, const TFormatSettings& Settings) {
  std::size_t B = 0, E = S.size();
  while (B < E && IsBlank(S[B])) ++B;
  while (E > B && IsBlank(S[E - 1])) --E;
  std::string_view T = S.substr(B, E - B);
  std::size_t I = 0;
  bool Negative = false;
  if (I < T.size() && (T[I] == '+' || T[I] == '-')) Negative = T[I++] == '-';
  std::string_view Rest = T.substr(I);
  if (SameAsciiNoCase(Rest, "INF") || SameAsciiNoCase(Rest, "INFINITY")) {
    Value = Negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
  }
  if (SameAsciiNoCase(Rest, "NAN")) {
    Value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  // Rebuild the number in the invariant form that from_chars reads.
  std::string N;
  N.reserve(T.size() + 1);
  if (Negative) N += '-';
  int Magnitude = 0;  // rough decimal exponent of the value, to tell overflow from underflow
  bool SeenNonZero = false;
  std::size_t Digits = 0;
  for (; I < T.size() && T[I] >= '0' && T[I] <= '9'; ++I, ++Digits) {
    N += T[I];
    if (T[I] != '0') SeenNonZero = true;
    if (SeenNonZero) ++Magnitude;
  }
  if (I < T.size() && T[I] == Settings.DecimalSeparator) {
    N += '.';
    for (++I; I < T.size() && T[I] >= '0' && T[I] <= '9'; ++I, ++Digits) {
      N += T[I];
      if (T[I] != '0') SeenNonZero = true;
      if (!SeenNonZero) --Magnitude;
    }
  }
  if (Digits == 0) return false;
  if (I < T.size() && (T[I] == 'e' || T[I] == 'E')) {
    N += 'e';
    ++I;
    bool ExpNegative = false;
    if (I < T.size() && (T[I] == '+' || T[I] == '-')) ExpNegative = T[I++] == '-';
    if (ExpNegative) N += '-';
    std::size_t ExpStart = I;
    long Exp = 0;
    for (; I < T.size() && T[I] >= '0' && T[I] <= '9'; ++I) {
      N += T[I];
      if (Exp < 100000) Exp = Exp * 10 + (T[I] - '0');
    }
    if (I == ExpStart) return false;
    Magnitude += static_cast<int>(ExpNegative ? -Exp : Exp);
  }
  if (I != T.size()) return false;

  double D = 0;
  auto Res = std::from_chars(N.data(), N.data() + N.size(), D);
  if (Res.ec == std::errc::result_out_of_range) {
    if (Magnitude > 0) return false;  // overflow
    // Underflow: a subnormal result is still representable, read it at the wider precision.
    long double L = 0;
    auto LRes = std::from_chars(N.data(), N.data() + N.size(), L);
    D = LRes.ec == std::errc() ? static_cast<double>(L) : 0.0;
    if (Negative && D == 0) D = -0.0;
  } else if (Res.ec != std::errc() || Res.ptr != N.data() + N.size()) {
    return false;
  }
  Value = D;
  return true;
}

bool TryStrToFloat(std::string_view S, double& Value) { return TryStrToFloat(S, Value, GFormatSettings); }

double StrToFloat(std::string_view S, const TFormatSettings& Settings) {
  double D;
  if (!TryStrToFloat(S, D, Settings))
    throw EConvertError("'" + std::string(S) + "' is not a valid floating point value");
  return D;
}

double StrToFloat(std::string_view S) { return StrToFloat(S, GFormatSettings); }

double StrToFloatDef(std::string_view S, double Default) {
  double D;
  return TryStrToFloat(S, D) ? D : Default;
}

double StrToFloatInvariant(std::string_view S) { return StrToFloat(S, TFormatSettings::Invariant()); }

// --- Format -----------------------------------------------------------------------------------------

namespace {

[[noreturn]] void RaiseInvalidFormat(std::string_view Fmt) {
  throw EConvertError("Format '" + std::string(Fmt) + "' invalid or incompatible with argument");
}

[[noreturn]] void RaiseArgumentMissing(std::string_view Fmt) {
  throw EConvertError("No argument for format '" + std::string(Fmt) + "'");
}

// The unsigned bit pattern of an integer argument at its own width.
uint64_t BitPattern(const TFormatArg& A) {
  if (A.Kind == TFormatArg::TKind::Unsigned || A.Size >= 8) return A.U;
  return A.U & ((uint64_t{1} << (A.Size * 8)) - 1);
}

// Pads Body to Width characters (code points): spaces on the left, or on the right when left-justified;
// zeros go between the sign and the digits.
void AppendPadded(std::string& Out, std::string Body, int Width, bool LeftJustify, bool ZeroPad) {
  const std::size_t Len = Utf8Length(Body);
  if (Width > 0 && Len < static_cast<std::size_t>(Width)) {
    const std::size_t Fill = Width - Len;
    if (LeftJustify)
      Body.append(Fill, ' ');
    else if (ZeroPad)
      Body.insert(!Body.empty() && Body[0] == '-' ? 1 : 0, Fill, '0');
    else
      Body.insert(0, Fill, ' ');
  }
  Out += Body;
}

// The first N code points of S.
std::string_view Utf8Prefix(std::string_view S, std::size_t N) {
  const auto* P = reinterpret_cast<const unsigned char*>(S.data());
  std::size_t I = 0;
  for (; I < S.size() && N > 0; --N) {
    char32_t CP;
    I += DecodeUtf8(P + I, S.size() - I, CP);
  }
  return S.substr(0, I);
}

}  // namespace

std::string FormatArgs(std::string_view Fmt, const TFormatArg* Args, std::size_t Count) {
  return FormatArgs(Fmt, Args, Count, GFormatSettings);
}

std::string FormatArgs(std::string_view Fmt, const TFormatArg* Args, std::size_t Count,
                       const TFormatSettings& Settings) {
  using K = TFormatArg::TKind;
  std::string Out;
  Out.reserve(Fmt.size() + 16 * Count);
  std::size_t Next = 0;  // the next argument
  auto IsInt = [](const TFormatArg& A) { return A.Kind == K::Signed || A.Kind == K::Unsigned; };
  auto TakeArg = [&]() -> const TFormatArg& {
    if (Next >= Count) RaiseArgumentMissing(Fmt);
    return Args[Next++];
  };
  // A number in the specifier, or '*' for one taken from the arguments; -1 when absent.
  auto ReadNumber = [&](std::size_t& I) -> long long {
    if (I < Fmt.size() && Fmt[I] == '*') {
      ++I;
      const TFormatArg& A = TakeArg();
      if (!IsInt(A)) RaiseInvalidFormat(Fmt);
      return A.Kind == K::Signed ? A.I : static_cast<long long>(std::min<uint64_t>(A.U, 1u << 30));
    }
    if (I >= Fmt.size() || Fmt[I] < '0' || Fmt[I] > '9') return -1;
    long long N = 0;
    for (; I < Fmt.size() && Fmt[I] >= '0' && Fmt[I] <= '9'; ++I)
      if (N < (1 << 30)) N = N * 10 + (Fmt[I] - '0');
    return N;
  };

  std::size_t I = 0;
  while (I < Fmt.size()) {
    char C = Fmt[I];
    if (C != '%') {
      std::size_t P = Fmt.find('%', I);
      if (P == std::string_view::npos) P = Fmt.size();
      Out.append(Fmt.substr(I, P - I));
      I = P;
      continue;
    }
    ++I;
    if (I < Fmt.size() && Fmt[I] == '%') {
      Out += '%';
      ++I;
      continue;
    }
    // [index ":"]
    std::size_t Save = I;
    if (I < Fmt.size() && Fmt[I] >= '0' && Fmt[I] <= '9') {
      long long N = ReadNumber(I);
      if (I < Fmt.size() && Fmt[I] == ':') {
        Next = static_cast<std::size_t>(N);
        ++I;
      } else {
        I = Save;
      }
    }
    bool LeftJustify = false, ZeroPad = false;
    for (; I < Fmt.size() && (Fmt[I] == '-' || Fmt[I] == '0'); ++I) (Fmt[I] == '-' ? LeftJustify : ZeroPad) = true;
    long long Width = ReadNumber(I);
    if (Width < 0 && Width != -1) {  // a negative '*' width justifies left
      LeftJustify = true;
      Width = -Width;
    }
    long long Precision = -1;
    if (I < Fmt.size() && Fmt[I] == '.') {
      ++I;
      Precision = ReadNumber(I);
      if (Precision < 0) Precision = 0;
    }
    // Length modifiers from C habits carry no meaning here: every argument knows its type.
    while (I < Fmt.size() && std::string_view("hlLqjzt").find(Fmt[I]) != std::string_view::npos) ++I;
    if (I >= Fmt.size()) RaiseInvalidFormat(Fmt);
    const char Type = AsciiLower(Fmt[I++]);
    const TFormatArg& A = TakeArg();
    if (LeftJustify) ZeroPad = false;
    std::string Body;
    switch (Type) {
      case 'd':
      case 'u':
      case 'x': {
        if (!IsInt(A)) RaiseInvalidFormat(Fmt);
        bool Negative = false;
        uint64_t Mag;
        if (Type == 'd' && A.Kind == K::Signed && A.I < 0) {
          Negative = true;
          Mag = 0 - A.U;
        } else {
          Mag = Type == 'd' ? A.U : BitPattern(A);
        }
        Body = Type == 'x' ? fmt::format("{:X}", Mag) : fmt::format("{}", Mag);
        if (Precision > 0 && Body.size() < static_cast<std::size_t>(Precision))
          Body.insert(0, Precision - Body.size(), '0');
        if (Negative) Body.insert(0, 1, '-');
        break;
      }
      case 'e':
      case 'f':
      case 'g':
      case 'n': {
        if (A.Kind != K::Float) RaiseInvalidFormat(Fmt);
        if (Type == 'e')
          Body = FormatExponent(A.D, Precision < 0 ? 15 : static_cast<int>(std::min(Precision, 18LL)),
                                Settings.DecimalSeparator);
        else if (Type == 'g')
          Body = FormatGeneral(A.D, Precision <= 0 ? 15 : static_cast<int>(std::min(Precision, 18LL)),
                               Settings.DecimalSeparator, 0);
        else
          Body = FormatFixed(A.D, Precision < 0 ? 2 : static_cast<int>(std::min(Precision, 18LL)),
                             Settings.DecimalSeparator, Type == 'n' ? Settings.ThousandSeparator : '\0');
        break;
      }
      case 's': {
        if (A.Kind != K::String) RaiseInvalidFormat(Fmt);
        std::string_view S(A.Str, A.Len);
        if (Precision >= 0) S = Utf8Prefix(S, static_cast<std::size_t>(Precision));
        Body = std::string(S);
        ZeroPad = false;
        break;
      }
      case 'p': {
        const void* P;
        if (A.Kind == K::Pointer)
          P = A.P;
        else if (A.Kind == K::String)
          P = A.Str;
        else
          RaiseInvalidFormat(Fmt);
        Body = fmt::format("{:0{}X}", reinterpret_cast<uintptr_t>(P), sizeof(void*) * 2);
        break;
      }
      default:
        RaiseInvalidFormat(Fmt);
    }
    AppendPadded(Out, std::move(Body), static_cast<int>(std::min(Width, 1LL << 20)), LeftJustify, ZeroPad);
  }
  return Out;
}

// --- file names and files -----------------------------------------------------------------------

namespace {
std::size_t LastDelim(std::string_view S) { return S.rfind(PathDelim); }  // npos when none
}  // namespace

std::string ExtractFileName(std::string_view FileName) {
  std::size_t P = LastDelim(FileName);
  return std::string(P == std::string_view::npos ? FileName : FileName.substr(P + 1));
}

std::string ExtractFilePath(std::string_view FileName) {
  std::size_t P = LastDelim(FileName);
  return P == std::string_view::npos ? std::string() : std::string(FileName.substr(0, P + 1));
}

std::string ExtractFileDir(std::string_view FileName) {
  std::size_t P = LastDelim(FileName);
  if (P == std::string_view::npos) return {};
  // Keep the delimiter when it is the root, or when it follows another delimiter.
  if (P > 0 && FileName[P - 1] != PathDelim) return std::string(FileName.substr(0, P));
  return std::string(FileName.substr(0, P + 1));
}

std::string ExtractFileExt(std::string_view FileName) {
  std::size_t P = FileName.find_last_of("./");
  if (P == std::string_view::npos || FileName[P] != '.') return {};
  return std::string(FileName.substr(P));
}

std::string ChangeFileExt(std::string_view FileName, std::string_view Extension) {
  std::size_t P = FileName.find_last_of("./");
  std::string_view Base = (P != std::string_view::npos && FileName[P] == '.') ? FileName.substr(0, P) : FileName;
  return std::string(Base) + std::string(Extension);
}

std::string IncludeTrailingPathDelimiter(std::string_view S) {
  std::string R(S);
  if (R.empty() || R.back() != PathDelim) R += PathDelim;
  return R;
}

std::string ExcludeTrailingPathDelimiter(std::string_view S) {
  if (!S.empty() && S.back() == PathDelim) S.remove_suffix(1);
  return std::string(S);
}

bool IsPathDelimiter(std::string_view S, std::size_t Index) {
  return Index >= 1 && Index <= S.size() && S[Index - 1] == PathDelim;
}

bool FileExists(const std::string& FileName) {
  std::error_code Ec;
  auto St = std::filesystem::status(FileName, Ec);
  return !Ec && std::filesystem::exists(St) && !std::filesystem::is_directory(St);
}

bool DirectoryExists(const std::string& Directory) {
  std::error_code Ec;
  return std::filesystem::is_directory(Directory, Ec);
}

bool ForceDirectories(const std::string& Directory) {
  std::string Dir = ExcludeTrailingPathDelimiter(Directory);
  if (Dir.empty()) return Directory == "/";
  std::error_code Ec;
  std::filesystem::create_directories(Dir, Ec);
  return DirectoryExists(Dir);
}

bool DeleteFile(const std::string& FileName) { return ::unlink(FileName.c_str()) == 0; }

bool RenameFile(const std::string& OldName, const std::string& NewName) {
  return std::rename(OldName.c_str(), NewName.c_str()) == 0;
}

std::string GetCurrentDir() {
  std::error_code Ec;
  std::filesystem::path P = std::filesystem::current_path(Ec);
  return Ec ? std::string() : P.string();
}

std::string ExpandFileName(const std::string& FileName) {
  if (FileName.empty()) return {};
  std::error_code Ec;
  std::filesystem::path P = std::filesystem::absolute(FileName, Ec);
  if (Ec) return FileName;
  std::string R = P.lexically_normal().string();
  // ".." at the end leaves a delimiter behind that the name did not have.
  if (R.size() > 1 && R.back() == PathDelim && FileName.back() != PathDelim) R.pop_back();
  return R;
}

}  // namespace rtl
