#pragma once
// The class library's string, number and file-name helpers. Strings are UTF-8; where a helper counts
// characters it counts code points. Case-insensitive comparisons named Ansi* and SameText/StartsText/
// EndsText/ContainsText follow Unicode case mapping; LowerCase/UpperCase/CompareText/SameStr/CompareStr
// look at ASCII only (and are the cheap choice for identifiers).
//
// Declarations only, apart from the small Format template: this header is included almost everywhere.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace rtl {

inline constexpr char PathDelim = '/';
inline constexpr char LineBreak[] = "\n";

// --- case and comparison -------------------------------------------------------------------------

std::string LowerCase(std::string_view S);  // ASCII letters only
std::string UpperCase(std::string_view S);
int CompareText(std::string_view A, std::string_view B);  // ASCII case-insensitive, <0 / 0 / >0
bool SameStr(std::string_view A, std::string_view B);
int CompareStr(std::string_view A, std::string_view B);  // by code point (byte order of UTF-8)

std::string AnsiLowerCase(std::string_view S);  // Unicode; invalid UTF-8 bytes are kept as they are
std::string AnsiUpperCase(std::string_view S);
int AnsiCompareText(std::string_view A, std::string_view B);  // by case-folded code point
bool AnsiSameText(std::string_view A, std::string_view B);
bool SameText(std::string_view A, std::string_view B);  // Unicode, same as AnsiSameText
int AnsiCompareStr(std::string_view A, std::string_view B);

// Note the argument orders: the sub-text comes first, except for ContainsText.
bool StartsStr(std::string_view SubText, std::string_view Text);
bool EndsStr(std::string_view SubText, std::string_view Text);
bool StartsText(std::string_view SubText, std::string_view Text);
bool EndsText(std::string_view SubText, std::string_view Text);
bool ContainsStr(std::string_view Text, std::string_view SubText);
bool ContainsText(std::string_view Text, std::string_view SubText);

// --- searching, trimming, replacing --------------------------------------------------------------

// 1-based byte position of SubStr in S at or after byte position Offset, 0 when absent. Byte positions
// pair with std::string::substr; use Utf8Length for character counts.
std::size_t Pos(std::string_view SubStr, std::string_view S, std::size_t Offset = 1);

std::string Trim(std::string_view S);  // removes bytes <= ' ' at both ends
std::string TrimLeft(std::string_view S);
std::string TrimRight(std::string_view S);

enum TReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
using TReplaceFlags = unsigned;  // rfReplaceAll | rfIgnoreCase
std::string StringReplace(std::string_view S, std::string_view OldPattern, std::string_view NewPattern,
                          TReplaceFlags Flags);

std::string QuotedStr(std::string_view S);  // 'it''s'
std::string AnsiQuotedStr(std::string_view S, char Quote);
// Strips Quote from both ends and halves doubled quotes; S unchanged when it does not start with Quote.
std::string AnsiDequotedStr(std::string_view S, char Quote);

// Splits at every character of Delimiters; empty items are kept, an empty S gives no items.
std::vector<std::string> SplitString(std::string_view S, std::string_view Delimiters);

// --- UTF-8 ----------------------------------------------------------------------------------------

std::size_t Utf8Length(std::string_view S);  // code points; every invalid byte counts as one
// Invalid input (bad UTF-8 bytes, unpaired surrogates) becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view S);
std::string Utf16ToUtf8(std::u16string_view S);

// --- integers and Booleans -----------------------------------------------------------------------

std::string IntToStr(int Value);
std::string IntToStr(unsigned Value);
std::string IntToStr(long Value);
std::string IntToStr(unsigned long Value);
std::string IntToStr(long long Value);
std::string IntToStr(unsigned long long Value);
// Upper-case hex with at least Digits digits; negative values show their two's complement at the
// width of their type.
std::string IntToHex(int Value, int Digits);
std::string IntToHex(unsigned Value, int Digits);
std::string IntToHex(long Value, int Digits);
std::string IntToHex(unsigned long Value, int Digits);
std::string IntToHex(long long Value, int Digits);
std::string IntToHex(unsigned long long Value, int Digits);

// Decimal with an optional sign, or hex after "$" or "0x" (a hex value may use the full unsigned
// width: "$FFFFFFFF" is -1). No blanks. Failures raise EConvertError "'<s>' is not a valid integer value".
int32_t StrToInt(std::string_view S);
int64_t StrToInt64(std::string_view S);
bool TryStrToInt(std::string_view S, int32_t& Value);
bool TryStrToInt64(std::string_view S, int64_t& Value);
int32_t StrToIntDef(std::string_view S, int32_t Default);
int64_t StrToInt64Def(std::string_view S, int64_t Default);

// "True"/"False" in any case, or a number (0 is false). Failures raise "'<s>' is not a valid boolean value".
bool StrToBool(std::string_view S);
bool TryStrToBool(std::string_view S, bool& Value);
bool StrToBoolDef(std::string_view S, bool Default);
std::string BoolToStr(bool B, bool UseBoolStrs = false);  // "-1"/"0", or "True"/"False"

// --- floating point -------------------------------------------------------------------------------

struct TFormatSettings {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
  char ListSeparator = ',';
  static TFormatSettings Invariant() { return {}; }
};

// The process-wide settings used by the overloads without settings (invariant by default).
TFormatSettings& FormatSettings();
void SetFormatSettings(const TFormatSettings& Settings);

// General format, 15 significant digits: "0.1", "100", "1E20", "1.5E-7", "NAN", "INF", "-INF".
std::string FloatToStr(double Value);
std::string FloatToStr(double Value, const TFormatSettings& Settings);
std::string FloatToStrInvariant(double Value);
// The shortest text that reads back to the same bits, always with '.'.
std::string FloatToStrExact(double Value);
std::string FloatToStrExact(float Value);

// [blanks] [sign] digits [separator digits] [E [sign] digits] [blanks], or INF / NAN. Never depends on
// the C locale. Failures raise EConvertError "'<s>' is not a valid floating point value".
double StrToFloat(std::string_view S);
double StrToFloat(std::string_view S, const TFormatSettings& Settings);
bool TryStrToFloat(std::string_view S, double& Value);
bool TryStrToFloat(std::string_view S, double& Value, const TFormatSettings& Settings);
double StrToFloatDef(std::string_view S, double Default);
double StrToFloatInvariant(std::string_view S);

// --- Format -----------------------------------------------------------------------------------------

// One argument of Format, held without copying (strings must outlive the call, as they do).
struct TFormatArg {
  enum class TKind : uint8_t { Signed, Unsigned, Float, String, Pointer };
  TKind Kind;
  uint8_t Size = 8;  // bytes of an integer argument
  union {
    int64_t I;
    uint64_t U;
    double D;
    const void* P;
  };
  const char* Str = nullptr;
  std::size_t Len = 0;

  template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, char>, int> = 0>
  TFormatArg(T V) : Size(sizeof(T)) {
    if constexpr (std::is_signed_v<T>) {
      Kind = TKind::Signed;
      I = V;
    } else {
      Kind = TKind::Unsigned;
      U = V;
    }
  }
  template <class T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
  TFormatArg(T V) : TFormatArg(static_cast<std::underlying_type_t<T>>(V)) {}
  TFormatArg(float V) : Kind(TKind::Float), D(V) {}
  TFormatArg(double V) : Kind(TKind::Float), D(V) {}
  TFormatArg(long double V) : Kind(TKind::Float), D(static_cast<double>(V)) {}
  TFormatArg(char, const char* Self) : Kind(TKind::String), I(0), Str(Self), Len(1) {}
  TFormatArg(const char* S) : Kind(TKind::String), I(0), Str(S ? S : ""), Len(S ? std::char_traits<char>::length(S) : 0) {}
  TFormatArg(std::string_view S) : Kind(TKind::String), I(0), Str(S.data()), Len(S.size()) {}
  TFormatArg(const std::string& S) : Kind(TKind::String), I(0), Str(S.data()), Len(S.size()) {}
  TFormatArg(const void* V) : Kind(TKind::Pointer), P(V) {}
  TFormatArg(std::nullptr_t) : Kind(TKind::Pointer), P(nullptr) {}
};

namespace detail {
template <class T>
TFormatArg MakeFormatArg(const T& V) {
  if constexpr (std::is_same_v<T, char>)
    return TFormatArg(V, &V);  // a character is a one-character string
  else if constexpr (std::is_pointer_v<T> && !std::is_same_v<std::remove_cv_t<std::remove_pointer_t<T>>, char>)
    return TFormatArg(static_cast<const void*>(V));
  else
    return TFormatArg(V);
}
}  // namespace detail

// The class library's Format: "%" [index ":"] ["-"] [width] ["." precision] type, with width and
// precision also given as "*". Types: d u (precision = minimum digits), x (upper-case hex), e f g n
// (f and n default to 2 decimals, e and g to 15 digits), p, s (precision = maximum characters), and
// "%%". A "0" flag pads numbers with zeros. A missing or mismatched argument raises EConvertError.
std::string FormatArgs(std::string_view Fmt, const TFormatArg* Args, std::size_t Count);
std::string FormatArgs(std::string_view Fmt, const TFormatArg* Args, std::size_t Count,
                       const TFormatSettings& Settings);

template <class... A>
std::string Format(std::string_view Fmt, const A&... Args) {
  if constexpr (sizeof...(A) == 0) {
    return FormatArgs(Fmt, nullptr, 0);
  } else {
    const TFormatArg List[] = {detail::MakeFormatArg(Args)...};
    return FormatArgs(Fmt, List, sizeof...(A));
  }
}

// --- file names and files -----------------------------------------------------------------------

std::string ExtractFileName(std::string_view FileName);  // after the last '/'
std::string ExtractFilePath(std::string_view FileName);  // up to and including the last '/'
std::string ExtractFileDir(std::string_view FileName);   // the path without its trailing '/'
std::string ExtractFileExt(std::string_view FileName);   // ".txt", or empty
std::string ChangeFileExt(std::string_view FileName, std::string_view Extension);
std::string IncludeTrailingPathDelimiter(std::string_view S);
std::string ExcludeTrailingPathDelimiter(std::string_view S);
bool IsPathDelimiter(std::string_view S, std::size_t Index);  // 1-based

bool FileExists(const std::string& FileName);  // a file (not a directory), following links
bool DirectoryExists(const std::string& Directory);
bool ForceDirectories(const std::string& Directory);  // true when the directory exists afterwards
bool DeleteFile(const std::string& FileName);
bool RenameFile(const std::string& OldName, const std::string& NewName);
std::string GetCurrentDir();
// Absolute and with "." and ".." resolved; the file need not exist.
std::string ExpandFileName(const std::string& FileName);

}  // namespace rtl
