#pragma once
// The recursive-descent parser behind TPasSyntaxTreeBuilder (internal). Declarations, types, and
// statements with expressions live in three sources.
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pasparser/Lexer.h"
#include "pasparser/SyntaxTree.h"

namespace pasparser {

// Nodes live in the tree's arena; a node made and then dropped stays there until the tree goes.
using TNodePtr = TSyntaxNode*;
using NT = TSyntaxNodeType;
using KW = TKeyword;
using AN = TAttributeName;

class TParser {
public:
  TParser(TPasLexer& Lexer, TStringPool& Pool, TSyntaxArena& Arena, bool InterfaceOnly, int MaxNesting);
  TNodePtr ParseFile();

private:
  // --- tokens ---
  const TToken& Tok() { return Ahead(0); }
  const TToken& Ahead(size_t N);
  void Next();
  // A place to come back to: the tokens from there on are kept while the mark lives.
  class TMark {
  public:
    explicit TMark(TParser& P) : FP(P), FIndex(P.FIndex) { ++P.FMarks; }
    ~TMark() { --FP.FMarks; }
    TMark(const TMark&) = delete;
    TMark& operator=(const TMark&) = delete;
    void Restore() { FP.FIndex = FIndex; }

  private:
    TParser& FP;
    size_t FIndex;
  };
  bool IsSym(std::string_view S) { return Tok().Is(S); }
  bool IsKw(KW K) { return Tok().Is(K); }
  bool IsWord(std::string_view W) { return Tok().IsWord(W); }
  bool IsIdent() { return Tok().Kind == TTokenKind::tkIdentifier; }
  bool AcceptSym(std::string_view S);
  bool AcceptKw(KW K);
  void ExpectSym(std::string_view S);
  void ExpectKw(KW K);
  // An identifier; after a dot, reserved words count as names too.
  std::string_view ExpectIdent(bool AllowKeyword = false);
  std::string_view QualifiedName();
  [[noreturn]] void Expected(std::string_view What);
  std::string_view Intern(std::string_view S) { return FPool.Intern(S); }
  TNodePtr NewNode(NT Typ) { return FArena.NewNode(Typ, Tok().Line, Tok().Col); }
  TSyntaxNode* Add(TSyntaxNode* Parent, NT Typ) { return Parent->AddChild(NewNode(Typ)); }
  // Gives each of Items what Holder holds: copies to all but the last, which takes the originals.
  void Distribute(TSyntaxNode* Holder, const std::vector<TSyntaxNode*>& Items);

  struct TDepth {
    TParser& P;
    explicit TDepth(TParser& AP);
    ~TDepth() { --P.FDepth; }
  };

  // --- declarations (ParserDecls.cpp) ---
  void ParseUnit(TSyntaxNode* Root);
  void ParseProgram(TSyntaxNode* Root);
  void ParsePackage(TSyntaxNode* Root);
  void ParseUses(TSyntaxNode* Parent, KW Keyword);
  // Declarations of a part or a block; returns at a token none of them starts with.
  void ParseDeclarations(TSyntaxNode* Parent, bool InInterface, bool InRoutine);
  void ParseConstSection(TSyntaxNode* Parent, bool InType);
  bool ParseConstant(TSyntaxNode* Parent, bool InType);
  void ParseResourceStrings(TSyntaxNode* Parent);
  void ParseVarSection(TSyntaxNode* Parent, bool ClassVar, bool InType);
  void ParseVariable(TSyntaxNode* Parent, NT Typ, bool AllowValue);
  void ParseLabels(TSyntaxNode* Parent);
  void ParseExports(TSyntaxNode* Parent);
  void ParseAttributes(TSyntaxNode* Parent);
  // A method heading, its directives and, when the heading calls for one, its body.
  void ParseMethod(TSyntaxNode* Parent, bool IsClass, bool InType, bool AllowBody);
  void ParseMethodHeadingRest(TSyntaxNode* Method);
  void ParseParameters(TSyntaxNode* Parent, std::string_view Close);
  void ParseDirectives(TSyntaxNode* Method, bool& NoBody);
  void ParseRoutineBody(TSyntaxNode* Method);
  void SkipHints();
  static bool IsDirectiveWord(const TToken& T);

  // --- types (ParserTypes.cpp) ---
  void ParseTypeSection(TSyntaxNode* Parent, bool InType);
  void ParseTypeDecl(TSyntaxNode* Section);
  void ParseTypeParams(TSyntaxNode* Parent);
  TSyntaxNode* ParseType(TSyntaxNode* Parent);
  void ParseNamedType(TSyntaxNode* Type);
  void ParseTypeArgs(TSyntaxNode* Parent);
  void ParseStructure(TSyntaxNode* Type, std::string_view Kind);
  void ParseMembers(TSyntaxNode* Type, bool IsRecord, bool IsInterface);
  void ParseFields(TSyntaxNode* Parent);
  void ParseVariantSection(TSyntaxNode* Parent);
  void ParseProperty(TSyntaxNode* Parent, bool IsClass);
  void ParseProcedureType(TSyntaxNode* Type, KW Keyword);
  bool StartsTypeDecl();
  void SkipCallingConventions(const TSyntaxNode* Type, bool ValueMayFollow);

  // --- statements and expressions (ParserCode.cpp) ---
  void ParseBlock(TSyntaxNode* Parent);  // begin ... end, or asm ... end, as ntStatements
  void ParseStatementList(TSyntaxNode* Parent);
  void ParseStatement(TSyntaxNode* Parent);
  void ParseAsm(TSyntaxNode* Parent);
  TNodePtr ParseExpression();  // an ntExpression node
  TNodePtr ParseOperand(int MinPrecedence);
  TNodePtr ParseUnary();
  TNodePtr ParsePrimary();
  TNodePtr ParsePostfix(TNodePtr Base);
  bool CaretCharacterAhead(char& Code);
  TNodePtr ParseCaretString();  // nullptr when the caret does not start a control character
  TNodePtr ParseSetConstructor();
  TNodePtr ParseAnonymousMethod();
  void ParseArguments(TSyntaxNode* Call, std::string_view Close);
  bool GenericArgsAhead();
  TNodePtr ParseConstValue();
  static int Precedence(const TToken& T, NT& Op);

  TPasLexer& FLexer;
  TStringPool& FPool;
  TSyntaxArena& FArena;
  // The tokens read ahead and those a mark may come back to; FBase is the index of the first one.
  std::deque<TToken> FTokens;
  size_t FBase = 0;
  size_t FIndex = 0;
  int FMarks = 0;
  bool FInterfaceOnly;
  int FMaxNesting;
  int FDepth = 0;
};

}  // namespace pasparser
