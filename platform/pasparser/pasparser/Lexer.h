#pragma once
// The Pascal lexer: tokens of a UTF-8 source text with the conditional directives applied.
//
// Comments of both kinds may hold each other ("{ (* *) }", "(* { } *)"); a brace comment ends at the
// first "}", a parenthesis comment at the first "*)". Strings join quoted parts, character codes
// and caret control characters ('It''s'#13#10, 'a'^M^J) into one token whose text is the decoded
// value; a caret character that opens an operand (^M) is the parser's to read, since "^" there may
// as well be a pointer type. Numbers are decimal, real, $hex, &octal and %binary, with "_" between
// digits. "&name" is an identifier even when name is a reserved word. Text between "asm" and its
// "end" is cut into loose tokens, as assembler is not Pascal.
//
// Conditional directives ($IFDEF, $IFNDEF, $IF, $ELSEIF, $ELSE, $ENDIF, $IFEND, $IFOPT) drop the
// inactive text; $DEFINE and $UNDEF change the defines from there on. $IF understands numbers,
// strings, the defines that carry a value ("CompilerVersion=35"), True and False, Defined(),
// Declared() and SizeOf() of the basic types, arithmetic, comparisons and and/or/xor/not; an
// identifier it does not know (a constant of the source) has no value, and a condition that depends
// on one is not met, so its $ELSEIF or $ELSE branch is read. Include directives are not followed.
// Errors raise EParserException with the line and column.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pasparser/SyntaxTree.h"

namespace pasparser {

enum class TTokenKind { tkEof, tkIdentifier, tkKeyword, tkNumber, tkString, tkSymbol };

// The reserved words, in alphabetical order after kwNone.
enum class TKeyword {
  kwNone, kwAnd, kwArray, kwAs, kwAsm, kwBegin, kwCase, kwClass, kwConst, kwConstructor,
  kwDestructor, kwDispinterface, kwDiv, kwDo, kwDownto, kwElse, kwEnd, kwExcept, kwExports, kwFile,
  kwFinalization, kwFinally, kwFor, kwFunction, kwGoto, kwIf, kwImplementation, kwIn, kwInherited,
  kwInitialization, kwInline, kwInterface, kwIs, kwLabel, kwLibrary, kwMod, kwNil, kwNot, kwObject,
  kwOf, kwOr, kwPacked, kwProcedure, kwProgram, kwProperty, kwRaise, kwRecord, kwRepeat,
  kwResourcestring, kwSet, kwShl, kwShr, kwString, kwThen, kwThreadvar, kwTo, kwTry, kwType, kwUnit,
  kwUntil, kwUses, kwVar, kwWhile, kwWith, kwXor
};

struct TToken {
  TTokenKind Kind = TTokenKind::tkEof;
  TKeyword Keyword = TKeyword::kwNone;
  // Identifiers: the name (without "&"); numbers and symbols: the source text; strings: the value.
  std::string_view Text;
  int32_t Line = 0;
  int32_t Col = 0;

  bool Is(std::string_view Symbol) const { return Kind == TTokenKind::tkSymbol && Text == Symbol; }
  bool Is(TKeyword K) const { return Kind == TTokenKind::tkKeyword && Keyword == K; }
  // An identifier (not a reserved word) spelled Word, ignoring ASCII case.
  bool IsWord(std::string_view Word) const;
};

// Conditional defines, names without regard to case; a define may carry a value ("CompilerVersion=35").
class TDefines {
public:
  // "NAME" or "NAME=VALUE".
  void Add(std::string_view Define);
  void Remove(std::string_view Name);
  bool IsDefined(std::string_view Name) const;
  // The value of a define that has one.
  std::optional<std::string> ValueOf(std::string_view Name) const;

private:
  std::map<std::string, std::optional<std::string>> FItems;  // lower-cased names
};

// The control character a caret stands for when C follows it ("^M" is #13): true and the code for
// @, A to Z (either case), [, \, ], ^ and _, where a letter is not followed by another identifier
// character (Following).
bool CaretCharacter(char C, char Following, char& Code);

class TPasLexer {
public:
  // Source must outlive the tokens (identifier texts point into it); decoded strings go to Pool.
  TPasLexer(std::string_view Source, TDefines& Defines, TStringPool& Pool);

  // The next token; tkEof at the end (and from then on). Raises EParserException.
  TToken Next();
  // Every token up to and including tkEof.
  std::vector<TToken> Tokenize();

private:
  struct TCondition {
    bool ParentActive;
    bool Active;
    bool Taken;
    bool ElseSeen;
    int32_t Line, Col;
  };

  bool Active() const { return FConditions.empty() || FConditions.back().Active; }
  char Peek(size_t Ahead = 0) const { return FPos + Ahead < FSource.size() ? FSource[FPos + Ahead] : '\0'; }
  bool AtEnd() const { return FPos >= FSource.size(); }
  int32_t ColumnAt(size_t Pos);
  void Advance();  // one byte, keeping the line count
  [[noreturn]] void Fail(size_t Pos, const std::string& Msg);
  // Skips blanks and comments and runs directives; returns with an active token start or at the end.
  void SkipToToken();
  void SkipComment(size_t Start, bool Brace);
  void Directive(size_t Start, std::string_view Body);
  bool EvaluateIf(size_t Start, std::string_view Expression);
  void SkipInactiveString();
  TToken Identifier(size_t Start, bool Escaped);
  TToken Number(size_t Start);
  TToken String(size_t Start);
  TToken Symbol(size_t Start);
  TToken AsmToken(size_t Start);
  TToken Make(TTokenKind Kind, size_t Start, std::string_view Text);

  std::string_view FSource;
  TDefines& FDefines;
  TStringPool& FPool;
  size_t FPos = 0;
  int32_t FLine = 1;
  size_t FLineStart = 0;
  size_t FColPos = 0;  // column cache: the column of FColPos on the current line
  int32_t FColValue = 1;
  std::vector<TCondition> FConditions;
  bool FInAsm = false;
  std::string FScratch;
};

}  // namespace pasparser
