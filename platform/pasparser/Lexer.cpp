/*
 * Turns Pascal source text into tokens, with comments dropped and conditional directives already
 * applied, so a caller sees just the active branches. Tokenize repeats Next until the end-of-file
 * token; Next first lets SkipToToken pass blanks, comments and inactive text, then picks a scanner
 * by the first character. Directives are found while comments are skipped: they change the defines
 * and the stack of open conditions, which in turn decides what is skipped next. $IF expressions go
 * to a small evaluator that reports errors as strings, which the lexer turns into positioned
 * exceptions. An "asm" keyword switches to looser token rules until "end".
 */
#include "pasparser/Lexer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

#include "rtl/SysUtils.h"

namespace pasparser {

namespace {

// FindKeyword searches this table by halves and turns the position into the TKeyword value, so the
// words must stay sorted in lower case and in step with that enumeration: "and" at index 0 gives
// value 1.
constexpr std::array<std::string_view, 65> KeywordTexts = {
    "and",        "array",     "as",       "asm",            "begin",       "case",
    "class",      "const",     "constructor", "destructor",  "dispinterface", "div",
    "do",         "downto",    "else",     "end",            "except",      "exports",
    "file",       "finalization", "finally", "for",          "function",    "goto",
    "if",         "implementation", "in",  "inherited",      "initialization", "inline",
    "interface",  "is",        "label",    "library",        "mod",         "nil",
    "not",        "object",    "of",       "or",             "packed",      "procedure",
    "program",    "property",  "raise",    "record",         "repeat",      "resourcestring",
    "set",        "shl",       "shr",      "string",         "then",        "threadvar",
    "to",         "try",       "type",     "unit",           "until",       "uses",
    "var",        "while",     "with",     "xor",            ""};

char Lower(char C) { return (C >= 'A' && C <= 'Z') ? static_cast<char>(C - 'A' + 'a') : C; }

// Bytes from 0x80 up count as letters, so a UTF-8 name stays in one piece without being decoded.
bool IsIdentStart(char C) {
  return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_' || static_cast<unsigned char>(C) >= 0x80;
}
bool IsIdentChar(char C) { return IsIdentStart(C) || (C >= '0' && C <= '9'); }
bool IsDigit(char C) { return C >= '0' && C <= '9'; }
bool IsHex(char C) { return IsDigit(C) || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F'); }
bool IsBlank(char C) { return C == ' ' || C == '\t' || C == '\r' || C == '\n' || C == '\f' || C == '\v'; }

bool SameAscii(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I)
    if (Lower(A[I]) != Lower(B[I])) return false;
  return true;
}

std::string LowerAscii(std::string_view S) {
  std::string R(S);
  for (char& C : R) C = Lower(C);
  return R;
}

TKeyword FindKeyword(std::string_view Text) {
  // The shortest keywords have 2 characters and the longest, such as "implementation", have 14.
  // The test also keeps the copy below inside Buffer, so a longer keyword needs both sizes raised.
  if (Text.size() < 2 || Text.size() > 14) return TKeyword::kwNone;
  char Buffer[16];
  for (size_t I = 0; I < Text.size(); ++I) Buffer[I] = Lower(Text[I]);
  std::string_view Key(Buffer, Text.size());
  // The last table entry is left out of the search. The result is index + 1, because 0 is not a
  // keyword's value here: kwNone is returned separately.
  auto Begin = KeywordTexts.begin(), End = KeywordTexts.end() - 1;
  auto It = std::lower_bound(Begin, End, Key);
  if (It != End && *It == Key) return static_cast<TKeyword>(It - Begin + 1);
  return TKeyword::kwNone;
}

void AppendCodePoint(std::string& Out, uint32_t Code) {
  std::u16string Units;
  if (Code < 0x10000) {
    Units += static_cast<char16_t>(Code);
  } else {
    // Codes above 0xFFFF become a surrogate pair. For 0x1F600 the remainder is 0xF600, whose upper
    // bits 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00. The callers refuse codes
    // above 0x10FFFF, which keeps the first half at or below 0xDBFF.
    Code -= 0x10000;
    Units += static_cast<char16_t>(0xD800 + (Code >> 10));
    Units += static_cast<char16_t>(0xDC00 + (Code & 0x3FF));
  }
  Out += rtl::Utf16ToUtf8(Units);
}

// --- the $IF expression ------------------------------------------------------------------------

// A value of a $IF expression. An identifier the lexer does not know (a constant of the source or
// of another unit) has an unknown value; so has what is computed from it, except where the other
// operand decides ("False and X", "True or X"). A condition whose value stays unknown is not met.
struct TIfValue {
  bool IsString = false;
  bool Unknown = false;
  double Number = 0;
  std::string Text;
  bool Truth() const { return !Unknown && (IsString ? !Text.empty() : Number != 0); }
  static TIfValue Unknowable() {
    TIfValue V;
    V.Unknown = true;
    return V;
  }
};

// Parses and computes in one pass with a single token of lookahead: FKind, FToken and FNumber
// describe the current token, and each parsing method leaves the first token it did not use there.
// Text and defines are held by view and reference, so both must outlive the evaluator.
class TIfEvaluator {
public:
  TIfEvaluator(std::string_view Text, const TDefines& Defines) : FText(Text), FDefines(Defines) {}

  // Throws std::string with the reason.
  bool Evaluate() {
    Scan();
    TIfValue V = Expression(0);
    // A complete expression may still be followed by something, as in "1 )"; without this test the
    // rest would be ignored silently.
    if (FKind != End) throw std::string("unexpected '" + FToken + "'");
    return V.Truth();
  }

private:
  enum TKind { End, Ident, NumTok, Str, Sym };

  void Scan() {
    while (FPos < FText.size() && IsBlank(FText[FPos])) ++FPos;
    FToken.clear();
    if (FPos >= FText.size()) {
      FKind = End;
      return;
    }
    char C = FText[FPos];
    if (IsIdentStart(C)) {
      while (FPos < FText.size() && IsIdentChar(FText[FPos])) FToken += FText[FPos++];
      FKind = Ident;
    } else if (IsDigit(C) || C == '$') {
      if (C == '$') {
        ++FPos;
        std::string Hex;
        while (FPos < FText.size() && IsHex(FText[FPos])) Hex += FText[FPos++];
        if (Hex.empty()) throw std::string("bad hex number");
        try {
          FNumber = static_cast<double>(std::stoull(Hex, nullptr, 16));
        } catch (const std::out_of_range&) {
          throw std::string("bad hex number '$" + Hex + "'");  // wider than 64 bits
        }
      } else {
        std::string Digits;
        while (FPos < FText.size() && (IsDigit(FText[FPos]) || FText[FPos] == '.')) {
          // Two dots end the number, so "1..2" scans as 1 and leaves the dots for the next token.
          if (FText[FPos] == '.' && FPos + 1 < FText.size() && FText[FPos + 1] == '.') break;
          Digits += FText[FPos++];
        }
        try {
          FNumber = std::stod(Digits);
        } catch (...) {
          throw std::string("bad number '" + Digits + "'");
        }
      }
      FKind = NumTok;
    } else if (C == '\'') {
      ++FPos;
      for (;;) {
        if (FPos >= FText.size()) throw std::string("unterminated string");
        if (FText[FPos] == '\'') {
          // A doubled quote stands for one quote inside the string: 'it''s' gives it's.
          if (FPos + 1 < FText.size() && FText[FPos + 1] == '\'') {
            FToken += '\'';
            FPos += 2;
            continue;
          }
          ++FPos;
          break;
        }
        FToken += FText[FPos++];
      }
      FKind = Str;
    } else {
      FToken = C;
      ++FPos;
      if (FPos < FText.size()) {
        char N = FText[FPos];
        // Of the symbols, just "<=", "<>" and ">=" take a second character.
        if ((C == '<' && (N == '=' || N == '>')) || (C == '>' && N == '=')) {
          FToken += N;
          ++FPos;
        }
      }
      FKind = Sym;
    }
  }

  bool IsWordToken(std::string_view W) const { return FKind == Ident && SameAscii(FToken, W); }

  // A higher number binds tighter, and 0 means that the token is no binary operator and ends the
  // operand list. As in Pascal, "and" ranks with "*" and "or" with "+", both above comparisons, so
  // "A = 1 and B = 2" needs parentheses to compare twice.
  static int Precedence(const std::string& Op, bool Word) {
    if (!Word) {
      if (Op == "=" || Op == "<>" || Op == "<" || Op == ">" || Op == "<=" || Op == ">=") return 1;
      if (Op == "+" || Op == "-") return 2;
      if (Op == "*" || Op == "/") return 3;
      return 0;
    }
    std::string L = LowerAscii(Op);
    if (L == "or" || L == "xor") return 2;
    if (L == "and" || L == "div" || L == "mod" || L == "shl" || L == "shr") return 3;
    return 0;
  }

  TIfValue Expression(int Depth) {
    // Depth grows with each parenthesis, sign and "not" on the way down. A parenthesis that would
    // start at depth 65 is refused, which bounds the recursion through nested parentheses.
    if (Depth > 64) throw std::string("expression nested too deeply");
    return Binary(1, Depth);
  }

  // Precedence climbing: takes operators of at least MinPrec and leaves weaker ones to the caller.
  // In "1 + 2 * 3" the "+" asks for a right side of at least 3, which takes "2 * 3" first, giving
  // 7.
  TIfValue Binary(int MinPrec, int Depth) {
    TIfValue Left = Unary(Depth);
    for (;;) {
      if (FKind != Sym && FKind != Ident) return Left;
      int Prec = Precedence(FToken, FKind == Ident);
      if (Prec == 0 || Prec < MinPrec) return Left;
      std::string Op = LowerAscii(FToken);
      Scan();
      // Prec + 1 makes equal operators group to the left: "10 - 2 - 3" is 8 - 3, not 10 - (-1).
      // The right side is computed whatever the left side is, so an error in it, such as a
      // division by zero, is raised even after "False and".
      TIfValue Right = Binary(Prec + 1, Depth);
      Left = Apply(Op, Left, Right);
    }
  }

  static TIfValue Num(double N) {
    TIfValue V;
    V.Number = N;
    return V;
  }

  static TIfValue Apply(const std::string& Op, const TIfValue& L, const TIfValue& R) {
    if (L.Unknown || R.Unknown) {
      // When both sides are unknown, Known refers to an unknown value too and the test below
      // fails. A comparison with an unknown name therefore stays unknown, and neither "X = 1" nor
      // "X <> 1" is met.
      const TIfValue& Known = L.Unknown ? R : L;
      if (!Known.Unknown && !Known.IsString) {
        if (Op == "and" && Known.Number == 0) return Num(0);
        if (Op == "or" && Known.Number != 0) return Num(1);
      }
      return TIfValue::Unknowable();
    }
    if (L.IsString || R.IsString) {
      // Strings compare by their bytes, so case matters, unlike in names. A mix of string and
      // number is an error rather than a conversion.
      if (!(L.IsString && R.IsString)) throw std::string("cannot compare a string with a number");
      if (Op == "=") return Num(L.Text == R.Text);
      if (Op == "<>") return Num(L.Text != R.Text);
      if (Op == "<") return Num(L.Text < R.Text);
      if (Op == ">") return Num(L.Text > R.Text);
      if (Op == "<=") return Num(L.Text <= R.Text);
      if (Op == ">=") return Num(L.Text >= R.Text);
      if (Op == "+") {
        TIfValue V;
        V.IsString = true;
        V.Text = L.Text + R.Text;
        return V;
      }
      throw std::string("operator '" + Op + "' does not apply to strings");
    }
    double A = L.Number, B = R.Number;
    // Integer operators work on values cut towards zero, so "7.9 div 2" is 3, while "/" keeps the
    // fraction.
    auto I = [](double X) { return static_cast<long long>(X); };
    if (Op == "=") return Num(A == B);
    if (Op == "<>") return Num(A != B);
    if (Op == "<") return Num(A < B);
    if (Op == ">") return Num(A > B);
    if (Op == "<=") return Num(A <= B);
    if (Op == ">=") return Num(A >= B);
    if (Op == "+") return Num(A + B);
    if (Op == "-") return Num(A - B);
    if (Op == "*") return Num(A * B);
    if (Op == "/") {
      if (B == 0) throw std::string("division by zero");
      return Num(A / B);
    }
    if (Op == "div" || Op == "mod") {
      // The cut divisor is tested, not B itself: 0.5 becomes 0 and would otherwise reach an
      // integer division by zero.
      if (I(B) == 0) throw std::string("division by zero");
      return Num(static_cast<double>(Op == "div" ? I(A) / I(B) : I(A) % I(B)));
    }
    // These three work on bits. For the truth values 0 and 1 that equals logic, but "4 and 1" is 0
    // although both sides are nonzero.
    if (Op == "and") return Num(static_cast<double>(I(A) & I(B)));
    if (Op == "or") return Num(static_cast<double>(I(A) | I(B)));
    if (Op == "xor") return Num(static_cast<double>(I(A) ^ I(B)));
    if (Op == "shl" || Op == "shr") {
      long long S = I(B);
      // With 62 as the limit, "1 shl 62" still fits a signed 64-bit number and the shift count
      // stays valid.
      if (S < 0 || S > 62) throw std::string("shift out of range");
      return Num(static_cast<double>(Op == "shl" ? (I(A) << S) : (I(A) >> S)));
    }
    throw std::string("unknown operator '" + Op + "'");
  }

  // Reads the parenthesized name after Defined, Declared or SizeOf. On entry the current token
  // must be the one after the function's name; on return it is the one after ")". The parentheses
  // are required, and a dotted name comes back joined, as "System.Integer".
  std::string ArgumentName() {
    if (FKind != Sym || FToken != "(") throw std::string("'(' expected");
    Scan();
    if (FKind != Ident) throw std::string("identifier expected");
    std::string Name = FToken;
    Scan();
    while (FKind == Sym && FToken == ".") {  // unit-qualified names
      Scan();
      if (FKind != Ident) throw std::string("identifier expected");
      Name += "." + FToken;
      Scan();
    }
    if (FKind != Sym || FToken != ")") throw std::string("')' expected");
    Scan();
    return Name;
  }

  TIfValue Unary(int Depth) {
    if (IsWordToken("not")) {
      Scan();
      // The operand is another unary term and not a whole expression, so "not Defined(A) and B"
      // negates just the first part.
      TIfValue V = Unary(Depth + 1);
      if (V.Unknown) return V;
      if (V.IsString) throw std::string("'not' does not apply to a string");
      // Booleans are 0 and 1 here, so "not" of a truth value flips it.
      return Num(V.Number == 0 || V.Number == 1 ? (V.Number == 0) : static_cast<double>(~static_cast<long long>(V.Number)));
    }
    if (FKind == Sym && (FToken == "-" || FToken == "+")) {
      bool Minus = FToken == "-";
      Scan();
      TIfValue V = Unary(Depth + 1);
      if (V.Unknown) return V;
      if (V.IsString) throw std::string("sign before a string");
      if (Minus) V.Number = -V.Number;
      return V;
    }
    if (FKind == Sym && FToken == "(") {
      Scan();
      TIfValue V = Expression(Depth + 1);
      if (FKind != Sym || FToken != ")") throw std::string("')' expected");
      Scan();
      return V;
    }
    if (FKind == NumTok) {
      TIfValue V = Num(FNumber);
      Scan();
      return V;
    }
    if (FKind == Str) {
      TIfValue V;
      V.IsString = true;
      V.Text = FToken;
      Scan();
      return V;
    }
    if (FKind == Ident) {
      // The name is copied because the next Scan clears FToken. The built-in words are tested
      // before the defines, so a define called "True" cannot change their meaning.
      std::string Name = FToken;
      Scan();
      if (SameAscii(Name, "true")) return Num(1);
      if (SameAscii(Name, "false")) return Num(0);
      if (SameAscii(Name, "defined")) return Num(FDefines.IsDefined(ArgumentName()));
      // Declarations are not tracked; only the defines that carry a value count as declared.
      if (SameAscii(Name, "declared")) return Num(FDefines.ValueOf(ArgumentName()).has_value());
      if (SameAscii(Name, "sizeof")) {
        double Size = SizeOfType(ArgumentName());
        // A type outside the table makes the value unknown instead of an error, so a condition on
        // its size is simply not met unless another operand decides it.
        return Size > 0 ? Num(Size) : TIfValue::Unknowable();
      }
      // A define without a value gives nothing here and falls through to unknown: "$IF DEBUG" is
      // not met by a plain DEBUG define, for which Defined(DEBUG) is the test.
      if (auto Value = FDefines.ValueOf(Name)) {
        TIfValue V;
        try {
          size_t Used = 0;
          V.Number = std::stod(*Value, &Used);
          // The whole text must be a number. "35.0" is one, but "1a" is read only up to the "a",
          // so it is thrown into the handler below and becomes a string.
          if (Used != Value->size()) throw 0;
        } catch (...) {
          V.IsString = true;
          V.Text = *Value;
        }
        return V;
      }
      return TIfValue::Unknowable();
    }
    if (FKind == End) throw std::string("unexpected end of expression");
    throw std::string("unexpected '" + FToken + "'");
  }

  // The sizes of the 32-bit target the fixed defines describe; 0 for a type not listed.
  static double SizeOfType(const std::string& Name) {
    static const std::pair<const char*, int> Sizes[] = {
        {"pointer", 4}, {"nativeint", 4}, {"nativeuint", 4}, {"integer", 4}, {"cardinal", 4},
        {"longint", 4}, {"longword", 4}, {"int64", 8},      {"uint64", 8},  {"double", 8},
        {"extended", 10}, {"single", 4}, {"char", 2},       {"widechar", 2}, {"ansichar", 1},
        {"byte", 1},    {"shortint", 1}, {"word", 2},       {"smallint", 2}, {"boolean", 1}};
    std::string L = LowerAscii(Name);
    for (const auto& [Type, Size] : Sizes)
      if (L == Type) return Size;
    return 0;
  }

  std::string_view FText;
  const TDefines& FDefines;
  size_t FPos = 0;
  TKind FKind = End;
  std::string FToken;
  double FNumber = 0;
};

}  // namespace

bool CaretCharacter(char C, char Following, char& Code) {
  // ^@ to ^_ are #0 to #31, letters in either case; a letter must stand alone (^Ab is no character).
  if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
  // After the shift to upper case, "M" (77) minus "@" (64) gives 13, the carriage return. Code is
  // written only when the answer is true.
  if (C < '@' || C > '_') return false;
  if (IsIdentChar(C) && IsIdentChar(Following)) return false;
  Code = static_cast<char>(C - '@');
  return true;
}

// A keyword token never matches, whatever its text. An escaped name does: "&begin" is an
// identifier with the text "begin".
bool TToken::IsWord(std::string_view Word) const { return Kind == TTokenKind::tkIdentifier && SameAscii(Text, Word); }

// --- TDefines --------------------------------------------------------------------------------------

void TDefines::Add(std::string_view Define) {
  // "LEVEL=3" stores the value "3" under "level", and "LEVEL=" stores an empty value, which is not
  // the same as no value. Adding a name again replaces what it had.
  size_t Eq = Define.find('=');
  if (Eq == std::string_view::npos)
    FItems[LowerAscii(Define)] = std::nullopt;
  else
    FItems[LowerAscii(Define.substr(0, Eq))] = std::string(Define.substr(Eq + 1));
}

void TDefines::Remove(std::string_view Name) { FItems.erase(LowerAscii(Name)); }

bool TDefines::IsDefined(std::string_view Name) const { return FItems.count(LowerAscii(Name)) != 0; }

// Nothing is returned both for an undefined name and for one defined without a value; IsDefined
// tells them apart.
std::optional<std::string> TDefines::ValueOf(std::string_view Name) const {
  auto It = FItems.find(LowerAscii(Name));
  if (It == FItems.end()) return std::nullopt;
  return It->second;
}

// --- TPasLexer -------------------------------------------------------------------------------------

TPasLexer::TPasLexer(std::string_view Source, TDefines& Defines, TStringPool& Pool)
    : FSource(Source), FDefines(Defines), FPool(Pool) {
  // A byte-order mark is not text.
  if (FSource.size() >= 3 && std::memcmp(FSource.data(), "\xEF\xBB\xBF", 3) == 0) {
    // The line start moves along with the position, so the first character after the mark has
    // column 1.
    FPos = FLineStart = FColPos = 3;
  }
}

// Columns start at 1 and count characters, not bytes: UTF-8 continuation bytes (10xxxxxx) add
// nothing, so "é" is one column. The last position and its column are kept, and counting goes on
// from there, which saves rescanning a long line for each token.
int32_t TPasLexer::ColumnAt(size_t Pos) {
  // A directive that spans lines began before the current line; it gets column 1 of the line it
  // ends on.
  if (Pos < FLineStart) Pos = FLineStart;
  // The kept position is of no use when it lies on an earlier line or past the wanted one, so
  // counting restarts at the line's beginning.
  if (FColPos < FLineStart || FColPos > Pos) {
    FColPos = FLineStart;
    FColValue = 1;
  }
  for (; FColPos < Pos; ++FColPos)
    if ((static_cast<unsigned char>(FSource[FColPos]) & 0xC0) != 0x80) ++FColValue;
  return FColValue;
}

// Must be used for any character that may be a line break, since it alone keeps the line number
// and line start in step. Code that moves FPos directly has to know that it passes none. The
// position must not be at the end.
void TPasLexer::Advance() {
  if (FSource[FPos] == '\n') {
    ++FLine;
    FLineStart = FPos + 1;
  }
  ++FPos;
}

// Never returns. Callers rely on this and have no code for going on after it.
void TPasLexer::Fail(size_t Pos, const std::string& Msg) {
  // Pos is on the current line or on an earlier one that Fail's callers remembered.
  int32_t Line = FLine;
  size_t LineStart = FLineStart;
  // Starts of earlier lines are not kept, so the lines are recounted from the beginning. This
  // happens, for instance, for an unterminated comment, which is reported where it was opened.
  if (Pos < FLineStart) {
    Line = 1;
    LineStart = 0;
    for (size_t I = 0; I < Pos; ++I)
      if (FSource[I] == '\n') {
        ++Line;
        LineStart = I + 1;
      }
  }
  int32_t Col = 1;
  for (size_t I = LineStart; I < Pos && I < FSource.size(); ++I)
    if ((static_cast<unsigned char>(FSource[I]) & 0xC0) != 0x80) ++Col;
  throw EParserException(Line, Col, Msg);
}

// Called once the token's characters are consumed, yet it uses the current line, so a token must
// not contain a line break.
TToken TPasLexer::Make(TTokenKind Kind, size_t Start, std::string_view Text) {
  TToken T;
  T.Kind = Kind;
  T.Text = Text;
  T.Line = FLine;
  T.Col = ColumnAt(Start);
  return T;
}

void TPasLexer::SkipComment(size_t Start, bool Brace) {
  // FPos is just after the opening "{" or "(*".
  size_t BodyStart = FPos;
  for (;;) {
    if (AtEnd()) Fail(Start, "Unterminated comment");
    // Comments do not nest and each kind ends just at its own closer: "{ (* }" is complete.
    if (Brace ? Peek() == '}' : (Peek() == '*' && Peek(1) == ')')) break;
    Advance();
  }
  std::string_view Body = FSource.substr(BodyStart, FPos - BodyStart);
  FPos += Brace ? 1 : 2;
  // The closer is already passed here, so scanning resumes after the comment whatever the
  // directive does. A "$" counts only directly after the opener; "{ $IFDEF X}" is an ordinary
  // comment.
  if (!Body.empty() && Body[0] == '$') Directive(Start, Body.substr(1));
}

void TPasLexer::Directive(size_t Start, std::string_view Body) {
  size_t N = 0;
  while (N < Body.size() && IsIdentChar(Body[N])) ++N;
  std::string Name = LowerAscii(Body.substr(0, N));
  std::string_view Arg = Body.substr(N);
  while (!Arg.empty() && IsBlank(Arg.front())) Arg.remove_prefix(1);
  while (!Arg.empty() && IsBlank(Arg.back())) Arg.remove_suffix(1);
  // Takes the leading word and ignores the rest, so "{$IFDEF DEBUG for tests}" asks for DEBUG. An
  // "=" ends the word too, hence a $DEFINE in the source never gives a name a value.
  auto FirstWord = [&]() {
    size_t E = 0;
    while (E < Arg.size() && (IsIdentChar(Arg[E]) || Arg[E] == '.')) ++E;
    if (E == 0) Fail(Start, "Identifier expected in $" + Name);
    return Arg.substr(0, E);
  };
  // Read before the directive changes the stack: whether the text around it is active.
  bool Outer = Active();
  if (Name == "ifdef" || Name == "ifndef" || Name == "if" || Name == "ifopt") {
    TCondition C{Outer, false, false, false, FLine, ColumnAt(Start)};
    // Inside inactive text the condition is not evaluated, so errors in it go unnoticed, but it is
    // still pushed so that its own $ENDIF does not close the outer one.
    if (Outer) {
      bool Value;
      if (Name == "ifdef")
        Value = FDefines.IsDefined(FirstWord());
      else if (Name == "ifndef")
        Value = !FDefines.IsDefined(FirstWord());
      else if (Name == "if")
        Value = EvaluateIf(Start, Arg);
      else
        Value = false;  // compiler switches are not tracked
      // Active is about the current branch; Taken remembers that some branch was chosen and bars
      // the later ones.
      C.Active = C.Taken = Value;
    }
    FConditions.push_back(C);
  } else if (Name == "elseif") {
    if (FConditions.empty()) Fail(Start, "$ELSEIF without $IF");
    TCondition& C = FConditions.back();
    if (C.ElseSeen) Fail(Start, "$ELSEIF after $ELSE");
    C.Active = false;
    // After "$IF False", a first "$ELSEIF True" becomes active and a second one does not. Once a
    // branch is taken, later expressions are not even evaluated.
    if (C.ParentActive && !C.Taken) C.Active = C.Taken = EvaluateIf(Start, Arg);
  } else if (Name == "else") {
    if (FConditions.empty()) Fail(Start, "$ELSE without $IF");
    TCondition& C = FConditions.back();
    if (C.ElseSeen) Fail(Start, "Second $ELSE");
    C.ElseSeen = true;
    C.Active = C.ParentActive && !C.Taken;
    C.Taken = true;
  } else if (Name == "endif" || Name == "ifend") {
    if (FConditions.empty()) Fail(Start, "$" + std::string(Name == "endif" ? "ENDIF" : "IFEND") + " without $IF");
    // Either closing word ends whichever kind of condition is innermost.
    FConditions.pop_back();
  } else if (!Outer) {
    // This test must follow the conditional directives, which count in inactive text as well, and
    // precede $DEFINE and $UNDEF, which must have no effect there.
    return;
  } else if (Name == "define") {
    FDefines.Add(FirstWord());
  } else if (Name == "undef") {
    FDefines.Remove(FirstWord());
  }
  // Every other directive (switches, includes, resources, messages) has no effect on the tokens.
}

bool TPasLexer::EvaluateIf(size_t Start, std::string_view Expression) {
  try {
    return TIfEvaluator(Expression, FDefines).Evaluate();
  } catch (const std::string& Reason) {
    // Start is the opening of the directive's comment, so errors are reported there and not at the
    // place inside the expression.
    Fail(Start, "Invalid $IF expression: " + Reason);
  }
}

void TPasLexer::SkipInactiveString() {
  // Inactive text is not Pascal; a quote only keeps a "{" inside it from starting a comment.
  ++FPos;
  while (!AtEnd() && Peek() != '\'' && Peek() != '\n') ++FPos;
  // At a line break nothing is consumed, so an apostrophe in inactive prose affects one line at
  // most and Advance still counts the break.
  if (!AtEnd() && Peek() == '\'') ++FPos;
}

// Stops at the first character of an active token or at the end. Blanks and comments are tested
// before Active(), because a directive in inactive text may be the one that ends it; the state is
// asked again on each round for the same reason.
void TPasLexer::SkipToToken() {
  for (;;) {
    if (AtEnd()) return;
    char C = Peek();
    size_t Start = FPos;
    if (IsBlank(C)) {
      Advance();
    } else if (C == '{') {
      ++FPos;
      SkipComment(Start, true);
    } else if (C == '(' && Peek(1) == '*') {
      FPos += 2;
      SkipComment(Start, false);
    } else if (C == '/' && Peek(1) == '/') {
      while (!AtEnd() && Peek() != '\n') ++FPos;
    } else if (!Active()) {
      if (C == '\'')
        SkipInactiveString();
      else
        Advance();
    } else {
      return;
    }
  }
}

TToken TPasLexer::Next() {
  SkipToToken();
  if (AtEnd()) {
    if (!FConditions.empty()) {
      // The innermost open condition is reported, at the position saved when it was pushed.
      const TCondition& C = FConditions.back();
      throw EParserException(C.Line, C.Col, "Unterminated conditional directive");
    }
    TToken T = Make(TTokenKind::tkEof, FPos, {});
    return T;
  }
  size_t Start = FPos;
  char C = Peek();
  // This comes before the Pascal rules, since assembler text holds labels and numbers they would
  // split or refuse.
  if (FInAsm) return AsmToken(Start);
  if (IsIdentStart(C)) return Identifier(Start, false);
  // "&" before a letter escapes a name, while before a digit it starts an octal number, as in
  // "&17".
  if (C == '&' && IsIdentStart(Peek(1))) {
    ++FPos;
    return Identifier(Start, true);
  }
  if (IsDigit(C) || C == '$' || (C == '&' && IsDigit(Peek(1))) || (C == '%' && (Peek(1) == '0' || Peek(1) == '1')))
    return Number(Start);
  // A caret does not start a string, because it is also the pointer sign; it joins one only after
  // a quoted or "#" part.
  if (C == '\'' || C == '#') return String(Start);
  return Symbol(Start);
}

TToken TPasLexer::Identifier(size_t Start, bool Escaped) {
  size_t NameStart = FPos;
  while (!AtEnd() && IsIdentChar(Peek())) ++FPos;
  std::string_view Text = FSource.substr(NameStart, FPos - NameStart);
  // The position is that of the "&" when there is one, but the text leaves it out.
  TToken T = Make(TTokenKind::tkIdentifier, Start, Text);
  if (!Escaped) {
    T.Keyword = FindKeyword(Text);
    if (T.Keyword != TKeyword::kwNone) {
      T.Kind = TTokenKind::tkKeyword;
      // Set as soon as the keyword is read, so the very next token follows the assembler rules. An
      // escaped "&asm" does not get here.
      if (T.Keyword == TKeyword::kwAsm) FInAsm = true;
    }
  }
  return T;
}

TToken TPasLexer::Number(size_t Start) {
  // Takes at least one digit. An underscore passes only between two digits: "1_000" is one number,
  // while "1_" stops before the underscore and is refused by the check at the end.
  auto Digits = [&](auto Accept, const char* What) {
    size_t From = FPos;
    while (!AtEnd() && (Accept(Peek()) || (Peek() == '_' && FPos > From && Accept(Peek(1))))) ++FPos;
    if (FPos == From) Fail(Start, std::string("Invalid ") + What + " number");
  };
  char C = Peek();
  if (C == '$') {
    ++FPos;
    Digits(IsHex, "hexadecimal");
  } else if (C == '&') {
    ++FPos;
    Digits([](char D) { return D >= '0' && D <= '7'; }, "octal");
  } else if (C == '%') {
    ++FPos;
    Digits([](char D) { return D == '0' || D == '1'; }, "binary");
  } else {
    Digits(IsDigit, "decimal");
    // A digit must follow the point, so "1..5" leaves the range dots alone and "1" ends there.
    if (Peek() == '.' && IsDigit(Peek(1))) {
      ++FPos;
      Digits(IsDigit, "real");
    }
    if (Peek() == 'e' || Peek() == 'E') {
      size_t Save = FPos;
      ++FPos;
      if (Peek() == '+' || Peek() == '-') ++FPos;
      if (!IsDigit(Peek())) {
        // "1e" followed by a letter cannot be anything but a broken exponent.
        if (IsIdentChar(Peek()) || AtEnd() || IsBlank(Peek()) || Peek() == ';') Fail(Start, "Invalid real number");
        // Back at the "e", which the check below then reports as an invalid character at its own
        // position.
        FPos = Save;
      } else {
        Digits(IsDigit, "real");
      }
    }
  }
  if (!AtEnd() && IsIdentChar(Peek())) Fail(FPos, "Invalid character in number");
  // The text is kept as written, with prefix and underscores; its value is not computed here.
  return Make(TTokenKind::tkNumber, Start, FSource.substr(Start, FPos - Start));
}

// Joins adjacent parts into one token: 'a'#13#10'b' is a single string of four characters. Next
// calls it at a quote or "#", so at least one part is read; a blank between parts ends the token.
TToken TPasLexer::String(size_t Start) {
  FScratch.clear();
  for (;;) {
    char C = Peek();
    if (C == '\'') {
      size_t QuoteStart = FPos;
      ++FPos;
      for (;;) {
        if (AtEnd() || Peek() == '\n' || Peek() == '\r') Fail(QuoteStart, "Unterminated string");
        if (Peek() == '\'') {
          if (Peek(1) == '\'') {
            FScratch += '\'';
            FPos += 2;
            continue;
          }
          ++FPos;
          break;
        }
        FScratch += Peek();
        ++FPos;
      }
    } else if (C == '#') {
      size_t CodeStart = FPos;
      ++FPos;
      uint64_t Code = 0;
      size_t From = FPos;
      if (Peek() == '$') {
        ++FPos;
        From = FPos;
        while (!AtEnd() && IsHex(Peek())) {
          char D = Lower(Peek());
          Code = Code * 16 + static_cast<uint64_t>(IsDigit(D) ? D - '0' : D - 'a' + 10);
          // Testing after each digit, not at the end, keeps a long run of digits from overflowing
          // Code.
          if (Code > 0x10FFFF) Fail(CodeStart, "Character code out of range");
          ++FPos;
        }
      } else {
        while (!AtEnd() && IsDigit(Peek())) {
          Code = Code * 10 + static_cast<uint64_t>(Peek() - '0');
          if (Code > 0x10FFFF) Fail(CodeStart, "Character code out of range");
          ++FPos;
        }
      }
      if (FPos == From) Fail(CodeStart, "Invalid character code");
      AppendCodePoint(FScratch, static_cast<uint32_t>(Code));
    } else if (char Code; C == '^' && CaretCharacter(Peek(1), Peek(2), Code)) {
      // 'a'^M^J: control characters written with a caret join the string like #13#10.
      FScratch += Code;
      FPos += 2;
    } else {
      break;
    }
  }
  // FScratch is cleared for the next string, so the text has to move into the pool.
  return Make(TTokenKind::tkString, Start, FPool.Intern(FScratch));
}

TToken TPasLexer::Symbol(size_t Start) {
  char C = Peek();
  char N = Peek(1);
  size_t Len = 0;
  static constexpr const char* Pairs[] = {":=", "<=", ">=", "<>", "..", "(.", ".)"};
  for (const char* P : Pairs)
    if (C == P[0] && N == P[1]) Len = 2;
  if (Len == 2) {
    FPos += 2;
    std::string_view Text = FSource.substr(Start, 2);
    // The digraphs "(." and ".)" come out as brackets, so later code meets one spelling; the
    // position is still that of the source characters.
    if (Text == "(.") Text = "[";
    if (Text == ".)") Text = "]";
    return Make(TTokenKind::tkSymbol, Start, Text);
  }
  // "\" is a token only as the character of a caret control character (^\).
  bool CaretBackslash = C == '\\' && Start > 0 && FSource[Start - 1] == '^';
  // strchr also finds the terminating zero of its list, so a zero byte needs its own test to be
  // refused.
  if ((std::strchr("+-*/=<>()[],;:.^@", C) == nullptr || C == '\0') && !CaretBackslash) {
    unsigned char U = static_cast<unsigned char>(C);
    char Hex[8];
    std::snprintf(Hex, sizeof Hex, "%02X", U);
    Fail(Start, std::string("Illegal character $") + Hex);
  }
  ++FPos;
  return Make(TTokenKind::tkSymbol, Start, FSource.substr(Start, 1));
}

TToken TPasLexer::AsmToken(size_t Start) {
  char C = Peek();
  // "@" belongs to names here, so a label such as "@@loop" is one token.
  if (IsIdentStart(C) || C == '@') {
    while (!AtEnd() && (IsIdentChar(Peek()) || Peek() == '@')) ++FPos;
    std::string_view Text = FSource.substr(Start, FPos - Start);
    TToken T = Make(TTokenKind::tkIdentifier, Start, Text);
    // The whole word must match, so a label "@@end" does not close the block. Other Pascal
    // keywords, such as "and" or "shl", stay plain identifiers because they are instructions here.
    if (SameAscii(Text, "end")) {
      T.Kind = TTokenKind::tkKeyword;
      T.Keyword = TKeyword::kwEnd;
      FInAsm = false;
    }
    return T;
  }
  if (IsDigit(C) || C == '$') {
    ++FPos;
    while (!AtEnd() && IsIdentChar(Peek())) ++FPos;
    return Make(TTokenKind::tkNumber, Start, FSource.substr(Start, FPos - Start));
  }
  if (C == '\'' || C == '"') {
    ++FPos;
    while (!AtEnd() && Peek() != C && Peek() != '\n') ++FPos;
    if (AtEnd() || Peek() != C) Fail(Start, "Unterminated string");
    ++FPos;
    // The text is the part between the quotes: for 'ab' at position 0, FPos is 4 and two
    // characters from position 1 remain. Doubled quotes are not joined, so 'a''b' gives two
    // tokens.
    return Make(TTokenKind::tkString, Start, FSource.substr(Start + 1, FPos - Start - 2));
  }
  // Any other character is accepted as a symbol; the list of legal characters applies to Pascal
  // text only.
  Advance();
  return Make(TTokenKind::tkSymbol, Start, FSource.substr(Start, 1));
}

std::vector<TToken> TPasLexer::Tokenize() {
  std::vector<TToken> Tokens;
  // A guess of one token per four bytes, to save regrowing the vector; a wrong guess costs only
  // time or memory.
  Tokens.reserve(FSource.size() / 4 + 16);
  for (;;) {
    Tokens.push_back(Next());
    // The result always ends with the end-of-file token, even for empty source. An error leaves as
    // an exception, without a partial list.
    if (Tokens.back().Kind == TTokenKind::tkEof) return Tokens;
  }
}

}  // namespace pasparser
