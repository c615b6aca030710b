// Files, parts and the declarations in them.
#include "Parser.h"

namespace pasparser {

namespace {

// Turns a token into wording for the "but ... found" half of an error message. End of file and
// string constants are named by kind alone, so a long literal is not copied into the message.
std::string Describe(const TToken& T) {
  switch (T.Kind) {
    case TTokenKind::tkEof: return "end of file";
    case TTokenKind::tkString: return "string constant";
    case TTokenKind::tkNumber: return "number " + std::string(T.Text);
    default: return "'" + std::string(T.Text) + "'";
  }
}

}  // namespace

TParser::TParser(TPasLexer& Lexer, TStringPool& Pool, TSyntaxArena& Arena, bool InterfaceOnly, int MaxNesting)
    : FLexer(Lexer), FPool(Pool), FArena(Arena), FInterfaceOnly(InterfaceOnly), FMaxNesting(MaxNesting) {}

TParser::TDepth::TDepth(TParser& AP) : P(AP) {
  // The count is taken back before the throw because a constructor that throws never has its
  // destructor run. With FMaxNesting at 2, a third live guard throws and FDepth is left at 2.
  if (++P.FDepth > P.FMaxNesting) {
    --P.FDepth;
    throw ESyntaxTreeException(P.Tok().Line, P.Tok().Col, "Nesting too deep");
  }
}

// Looks N tokens past the current one without consuming anything, lexing on demand. FIndex and
// FBase count tokens from the start of the text, and FTokens[0] is token FBase. With FBase 1024,
// FIndex 1030 and N 2, the loop fills the window up to token 1032 and returns slot 8.
const TToken& TParser::Ahead(size_t N) {
  while (FBase + FTokens.size() <= FIndex + N) {
    // The lexer is not asked again after the end token. A lookahead that runs past the end gets
    // that token, so callers may use Ahead(2) without checking how much text is left.
    if (!FTokens.empty() && FTokens.back().Kind == TTokenKind::tkEof) return FTokens.back();
    FTokens.push_back(FLexer.Next());
  }
  return FTokens[FIndex + N - FBase];
}

void TParser::Next() {
  // The end token is never consumed, so loops that call Next must stop on what they see, not on
  // running out of tokens.
  if (Tok().Kind == TTokenKind::tkEof) return;
  ++FIndex;
  // Tokens behind the current one are dropped in batches once no mark may come back to them, so
  // the parse holds a window of the text's tokens rather than all of them.
  constexpr size_t Batch = 1024;
  if (FMarks == 0 && FIndex - FBase >= Batch) {
    // FIndex is left alone because it is absolute; just the window moves. With FBase 0 and FIndex
    // 1024, tokens 0 to 1023 go, FBase becomes 1024 and the current token sits in slot 0.
    FTokens.erase(FTokens.begin(), FTokens.begin() + static_cast<std::ptrdiff_t>(FIndex - FBase));
    FBase = FIndex;
  }
}

bool TParser::AcceptSym(std::string_view S) {
  if (!IsSym(S)) return false;
  Next();
  return true;
}

bool TParser::AcceptKw(KW K) {
  if (!IsKw(K)) return false;
  Next();
  return true;
}

// Throws and so does not return. Callers rely on that: ParseFile would go on with RootType unset,
// and ExpectIdent would run off its end without a value.
void TParser::Expected(std::string_view What) {
  throw EParserException(Tok().Line, Tok().Col, std::string(What) + " expected but " + Describe(Tok()) + " found");
}

void TParser::ExpectSym(std::string_view S) {
  if (!AcceptSym(S)) Expected("'" + std::string(S) + "'");
}

void TParser::ExpectKw(KW K) {
  if (IsKw(K)) {
    Next();
    return;
  }
  // Indexed by the numeric value of K, so the order must match the KW enum. A keyword added or
  // moved in one has to be added or moved in the other, or messages name the wrong word.
  static constexpr const char* Names[] = {"", "AND", "ARRAY", "AS", "ASM", "BEGIN", "CASE", "CLASS", "CONST",
      "CONSTRUCTOR", "DESTRUCTOR", "DISPINTERFACE", "DIV", "DO", "DOWNTO", "ELSE", "END", "EXCEPT", "EXPORTS",
      "FILE", "FINALIZATION", "FINALLY", "FOR", "FUNCTION", "GOTO", "IF", "IMPLEMENTATION", "IN", "INHERITED",
      "INITIALIZATION", "INLINE", "INTERFACE", "IS", "LABEL", "LIBRARY", "MOD", "NIL", "NOT", "OBJECT", "OF",
      "OR", "PACKED", "PROCEDURE", "PROGRAM", "PROPERTY", "RAISE", "RECORD", "REPEAT", "RESOURCESTRING", "SET",
      "SHL", "SHR", "STRING", "THEN", "THREADVAR", "TO", "TRY", "TYPE", "UNIT", "UNTIL", "USES", "VAR", "WHILE",
      "WITH", "XOR"};
  Expected(std::string("'") + Names[static_cast<int>(K)] + "'");
}

// AllowKeyword also lets a reserved word pass as a name, which QualifiedName and ParseMethod use
// after a dot. The text is interned before Next, since Next may drop the token from the window.
std::string_view TParser::ExpectIdent(bool AllowKeyword) {
  if (IsIdent() || (AllowKeyword && Tok().Kind == TTokenKind::tkKeyword)) {
    std::string_view Name = Intern(Tok().Text);
    Next();
    return Name;
  }
  Expected("Identifier");
}

// Reads a dotted name and joins its parts without any spacing the source had. Reserved words pass
// after a dot but not in front: Foo.Type is a name, Type.Foo is an error. The result is interned
// because the returned view would otherwise point into the local string.
std::string_view TParser::QualifiedName() {
  std::string Name(ExpectIdent());
  while (IsSym(".")) {
    Next();
    Name += '.';
    Name += ExpectIdent(true);
  }
  return Intern(Name);
}

// Shares what was parsed once for a group of names. For "A, B: Integer" the type node sits in
// Holder; A gets a clone and B, the last, takes the original. The clones have to be made first,
// while Holder still owns its children. A single name costs no clone.
void TParser::Distribute(TSyntaxNode* Holder, const std::vector<TSyntaxNode*>& Items) {
  if (Items.empty()) return;
  for (size_t I = 0; I + 1 < Items.size(); ++I)
    for (TSyntaxNode* Child : Holder->ChildNodes()) Items[I]->AddChild(FArena.Clone(*Child));
  Items.back()->TakeChildren(*Holder);
}

// Reads past hint directives in any number and order, leaving no trace in the tree. The closing
// semicolon is left to the caller. The message after "deprecated" is optional.
void TParser::SkipHints() {
  for (;;) {
    if (IsWord("platform") || IsWord("experimental") || IsKw(KW::kwLibrary)) {
      Next();
    } else if (IsWord("deprecated")) {
      Next();
      if (Tok().Kind == TTokenKind::tkString) Next();
    } else {
      return;
    }
  }
}

// --- files -------------------------------------------------------------------------------------------

TNodePtr TParser::ParseFile() {
  NT RootType;
  if (IsKw(KW::kwUnit))
    RootType = NT::ntUnit;
  else if (IsKw(KW::kwProgram))
    RootType = NT::ntProgram;
  else if (IsKw(KW::kwLibrary))
    RootType = NT::ntLibrary;
  else if (IsWord("package"))
    RootType = NT::ntPackage;
  else
    Expected("'UNIT', 'PROGRAM', 'LIBRARY' or 'PACKAGE'");
  TNodePtr Root = NewNode(RootType);
  Next();
  Root->SetAttribute(AN::anName, QualifiedName());
  // The file list of "program Foo(Input, Output);" is checked and dropped. For the other kinds of
  // file a "(" here fails at the semicolon check.
  if (RootType == NT::ntProgram && AcceptSym("(")) {
    do ExpectIdent();
    while (AcceptSym(","));
    ExpectSym(")");
  }
  SkipHints();
  ExpectSym(";");
  if (RootType == NT::ntUnit)
    ParseUnit(Root);
  else if (RootType == NT::ntPackage)
    ParsePackage(Root);
  else
    ParseProgram(Root);
  return Root;
}

void TParser::ParseUnit(TSyntaxNode* Root) {
  TSyntaxNode* Intf = Add(Root, NT::ntInterface);
  ExpectKw(KW::kwInterface);
  ParseDeclarations(Intf, true, false);
  TSyntaxNode* Impl = Add(Root, NT::ntImplementation);
  ExpectKw(KW::kwImplementation);
  // The implementation keyword has been required and its node added by now, so an interface-only
  // tree still has an empty ntImplementation. Errors further down the unit go unreported in this
  // mode.
  if (FInterfaceOnly) return;
  ParseDeclarations(Impl, false, false);
  // A unit may open its start-up code with "begin" instead of "initialization"; both give the same
  // node. Finalization is tested separately below, so it is accepted without an initialization
  // part.
  if (IsKw(KW::kwInitialization) || IsKw(KW::kwBegin)) {
    TSyntaxNode* Init = Add(Root, NT::ntInitialization);
    Next();
    ParseStatementList(Add(Init, NT::ntStatements));
  }
  if (IsKw(KW::kwFinalization)) {
    TSyntaxNode* Fin = Add(Root, NT::ntFinalization);
    Next();
    ParseStatementList(Add(Fin, NT::ntStatements));
  }
  ExpectKw(KW::kwEnd);
  ExpectSym(".");
}

// Declarations hang directly from the root. ParseDeclarations stops at the first token that starts
// none, which leaves the main block for ParseBlock.
void TParser::ParseProgram(TSyntaxNode* Root) {
  ParseDeclarations(Root, false, false);
  ParseBlock(Root);
  ExpectSym(".");
}

// The two clauses may come in any order and may repeat. Both words are plain identifiers, so
// kwNone is passed and ParseUses looks at the word itself.
void TParser::ParsePackage(TSyntaxNode* Root) {
  for (;;) {
    if (IsWord("requires")) {
      ParseUses(Root, KW::kwNone);
    } else if (IsWord("contains")) {
      ParseUses(Root, KW::kwNone);
    } else {
      break;
    }
  }
  ExpectKw(KW::kwEnd);
  ExpectSym(".");
}

// The clause word must still be the current token, as the node type is read from it before Next.
// With kwNone, any word but "requires" gives ntContains, so the caller has to test the word
// beforehand.
void TParser::ParseUses(TSyntaxNode* Parent, KW Keyword) {
  NT Typ = Keyword == KW::kwUses ? NT::ntUses : (IsWord("requires") ? NT::ntRequires : NT::ntContains);
  TSyntaxNode* Uses = Add(Parent, Typ);
  Next();
  do {
    TSyntaxNode* Used = Add(Uses, NT::ntUsedUnit);
    Used->SetAttribute(AN::anName, QualifiedName());
    if (AcceptKw(KW::kwIn)) {
      if (Tok().Kind != TTokenKind::tkString) Expected("String constant");
      Used->SetAttribute(AN::anPath, Tok().Text);
      Next();
    }
  } while (AcceptSym(","));
  ExpectSym(";");
}

// --- declarations ------------------------------------------------------------------------------------

void TParser::ParseDeclarations(TSyntaxNode* Parent, bool InInterface, bool InRoutine) {
  for (;;) {
    switch (Tok().Kind == TTokenKind::tkKeyword ? Tok().Keyword : KW::kwNone) {
      case KW::kwUses:
        // A routine has no uses clause of its own. Returning here makes ParseRoutineBody report
        // that 'BEGIN' was expected.
        if (InRoutine) return;
        ParseUses(Parent, KW::kwUses);
        continue;
      case KW::kwType:
        ParseTypeSection(Parent, false);
        continue;
      case KW::kwConst:
        ParseConstSection(Parent, false);
        continue;
      case KW::kwResourcestring:
        ParseResourceStrings(Parent);
        continue;
      case KW::kwVar:
      case KW::kwThreadvar:
        ParseVarSection(Parent, false, false);
        continue;
      case KW::kwLabel:
        ParseLabels(Parent);
        continue;
      case KW::kwExports:
        ParseExports(Parent);
        continue;
      case KW::kwProcedure:
      case KW::kwFunction:
      case KW::kwConstructor:
      case KW::kwDestructor:
        ParseMethod(Parent, false, false, !InInterface);
        continue;
      case KW::kwClass:
        // "class" is consumed here and handed on as a flag, because ParseMethod expects to start
        // on the word that gives the routine's kind.
        Next();
        ParseMethod(Parent, true, false, !InInterface);
        continue;
      default:
        break;
    }
    if (IsSym("[")) {
      // The attributes become a sibling node in front of the declaration they precede, not a child
      // of it.
      ParseAttributes(Parent);
      continue;
    }
    if (IsWord("operator") && !InInterface) {  // the body of a class operator written without "class"
      ParseMethod(Parent, false, false, true);
      continue;
    }
    return;
  }
}

void TParser::ParseAttributes(TSyntaxNode* Parent) {
  TSyntaxNode* Attrs = Add(Parent, NT::ntAttributes);
  ExpectSym("[");
  do {
    TSyntaxNode* Attr = Add(Attrs, NT::ntAttribute);
    // The colon after the first name is what tells a target from an attribute name. The target is
    // skipped and not recorded.
    if (IsIdent() && Ahead(1).Is(":")) {  // a target: [Result: Weak], [assembly: ...]
      Next();
      Next();
    }
    Attr->SetAttribute(AN::anName, QualifiedName());
    if (IsSym("(")) {
      Next();
      // Empty parentheses are handled here, so [Foo()] and [Foo] give the same tree.
      if (!IsSym(")")) ParseArguments(Attr, ")");
      ExpectSym(")");
    }
  } while (AcceptSym(","));
  ExpectSym("]");
}

void TParser::ParseConstSection(TSyntaxNode* Parent, bool InType) {
  TSyntaxNode* Block = Add(Parent, NT::ntConstants);
  Next();
  while (ParseConstant(Block, InType)) {
  }
  // Outside a type, "const" must be followed by at least one entry. Inside a type the block may be
  // empty, since ParseConstant declines whatever belongs to the next member.
  if (!Block->HasChildren() && !InType) Expected("Identifier");
}

// Returns true after reading an entry or an attribute group, and false with the position unchanged
// when the current token starts neither.
bool TParser::ParseConstant(TSyntaxNode* Parent, bool InType) {
  if (IsSym("[")) {
    ParseAttributes(Parent);
    return true;
  }
  // The second token decides. In a class, "public" followed by a field name has neither "=" nor
  // ":" after it, so the block ends there.
  if (!IsIdent() || !(Ahead(1).Is("=") || Ahead(1).Is(":"))) return false;
  // Attached to Parent after the value is read, so a name that turns out to be a field leaves
  // nothing in the block.
  TNodePtr Constant = NewNode(NT::ntConstant);
  {
    // Covers just the name and type. In a class, "const A = 1; B: Integer;" reads B up to its
    // semicolon, then goes back to B and ends the block. The mark's scope closes before the value,
    // because Next drops no tokens while a mark is open and a value can be long.
    TMark Start(*this);
    TSyntaxNode* Name = Add(Constant, NT::ntName);
    Name->SetValue(ExpectIdent());
    if (AcceptSym(":")) {
      ParseType(Constant);
      if (!IsSym("=")) {
        if (InType) {  // "Name: Type;" after a const block of a type is the next field
          Start.Restore();
          return false;
        }
        Expected("'='");
      }
    }
  }
  ExpectSym("=");
  TSyntaxNode* Value = Add(Constant, NT::ntValue);
  Value->AddChild(ParseConstValue());
  SkipHints();
  Parent->AddChild(Constant);
  ExpectSym(";");
  return true;
}

// Needs at least one entry and goes on while an identifier follows. The value is a full
// expression, so literals joined with "+" are accepted.
void TParser::ParseResourceStrings(TSyntaxNode* Parent) {
  TSyntaxNode* Block = Add(Parent, NT::ntResourceStrings);
  Next();
  do {
    TSyntaxNode* Item = Add(Block, NT::ntResourceString);
    Add(Item, NT::ntName)->SetValue(ExpectIdent());
    ExpectSym("=");
    Add(Item, NT::ntValue)->AddChild(ParseExpression());
    SkipHints();
    ExpectSym(";");
  } while (IsIdent());
}

// "var" and "threadvar" give the same ntVariables node. An empty section is accepted and leaves an
// empty node.
void TParser::ParseVarSection(TSyntaxNode* Parent, bool ClassVar, bool InType) {
  TSyntaxNode* Block = Add(Parent, NT::ntVariables);
  if (ClassVar) Block->SetAttribute(AN::anClass, "true");
  Next();
  while (IsIdent() || IsSym("[")) {
    if (IsSym("[")) {
      ParseAttributes(Block);
      continue;
    }
    // In a type a visibility word ends the block.
    if (InType && !(Ahead(1).Is(":") || Ahead(1).Is(","))) break;
    ParseVariable(Block, NT::ntVariable, !InType);
    SkipHints();
    ExpectSym(";");
  }
}

// Parses one group such as "A, B: Integer" and leaves the semicolon to the caller. When AllowValue
// is false, as for fields, an "=" is not consumed and the caller's semicolon check rejects it.
void TParser::ParseVariable(TSyntaxNode* Parent, NT Typ, bool AllowValue) {
  std::vector<TSyntaxNode*> Items;
  do {
    TSyntaxNode* Item = Add(Parent, Typ);
    Add(Item, NT::ntName)->SetValue(ExpectIdent());
    Items.push_back(Item);
  } while (AcceptSym(","));
  ExpectSym(":");
  // Type, absolute address and initial value are collected once in a holder without a place in the
  // tree, then handed to every name of the group.
  TNodePtr Holder = NewNode(NT::ntUnknown);
  SkipCallingConventions(ParseType(Holder), AllowValue);
  if (IsWord("absolute")) {
    Next();
    Add(Holder, NT::ntAbsolute)->AddChild(ParseExpression());
  } else if (AllowValue && IsSym("=")) {
    Next();
    Add(Holder, NT::ntValue)->AddChild(ParseConstValue());
  }
  SkipHints();
  Distribute(Holder, Items);
}

void TParser::ParseLabels(TSyntaxNode* Parent) {
  TSyntaxNode* Block = Add(Parent, NT::ntLabels);
  Next();
  do {
    TSyntaxNode* Label = Add(Block, NT::ntLabel);
    // Labels may be numbers as well as names, as in "label 10, Done;", so ExpectIdent would be too
    // strict.
    if (Tok().Kind == TTokenKind::tkNumber || IsIdent()) {
      Label->SetAttribute(AN::anName, Intern(Tok().Text));
      Next();
    } else {
      Expected("Label");
    }
  } while (AcceptSym(","));
  ExpectSym(";");
}

void TParser::ParseExports(TSyntaxNode* Parent) {
  TSyntaxNode* Block = Add(Parent, NT::ntExports);
  Next();
  do {
    TSyntaxNode* Item = Add(Block, NT::ntExportedItem);
    Item->SetAttribute(AN::anName, QualifiedName());
    if (IsSym("(")) {
      Next();
      ParseParameters(Item, ")");
    }
    for (;;) {
      if (IsWord("name") || IsWord("index")) {
        Next();
        // Parsed to get past it; the result is dropped, and the exported item keeps its name and
        // parameters.
        ParseExpression();
      } else if (IsWord("resident")) {
        Next();
      } else {
        break;
      }
    }
  } while (AcceptSym(","));
  ExpectSym(";");
}

// --- methods -----------------------------------------------------------------------------------------

bool TParser::IsDirectiveWord(const TToken& T) {
  static constexpr std::string_view Words[] = {
      "abstract", "assembler", "cdecl",   "delayed", "deprecated", "dispid",   "dynamic",     "experimental",
      "export",   "external",  "far",     "final",   "forward",    "local",    "message",     "near",
      "overload", "override",  "pascal",  "platform", "register",  "reintroduce", "safecall", "static",
      "stdcall",  "unsafe",    "varargs", "virtual", "winapi"};
  if (T.Is(KW::kwInline) || T.Is(KW::kwLibrary)) return true;
  if (T.Kind != TTokenKind::tkIdentifier) return false;
  for (std::string_view W : Words)
    if (T.IsWord(W)) return true;
  return false;
}

void TParser::ParseMethod(TSyntaxNode* Parent, bool IsClass, bool InType, bool AllowBody) {
  // Routines nest through ParseRoutineBody and ParseDeclarations back into this method, so the
  // guard bounds the recursion on deeply nested source.
  TDepth Guard(*this);
  TSyntaxNode* Method = Add(Parent, NT::ntMethod);
  std::string_view Kind;
  if (IsKw(KW::kwProcedure))
    Kind = "procedure";
  else if (IsKw(KW::kwFunction))
    Kind = "function";
  else if (IsKw(KW::kwConstructor))
    Kind = "constructor";
  else if (IsKw(KW::kwDestructor))
    Kind = "destructor";
  else if (IsWord("operator"))
    Kind = "operator";
  else
    Expected("'PROCEDURE' or 'FUNCTION'");
  Next();
  Method->SetAttribute(AN::anKind, Kind);
  if (IsClass) Method->SetAttribute(AN::anClass, "true");

  // The name, with the type parameters of each qualifying part written into it.
  std::string Name(ExpectIdent());
  for (;;) {
    if (IsSym("<")) {
      TNodePtr Params = NewNode(NT::ntTypeParams);
      ParseTypeParams(Params);
      // A dot after the closing bracket means the parameters belong to a qualifier and go into the
      // name; otherwise they are the method's own and become a child node. "TFoo<T>.Bar<U>" gives
      // the name "TFoo<T>.Bar" and a ntTypeParams node for U. Parameters are rejoined with ", "
      // whatever the source spacing, so "<K,V>" becomes "<K, V>".
      if (IsSym(".")) {
        std::string Text = "<";
        bool First = true;
        for (const auto& P : Params->ChildNodes()) {
          if (!First) Text += ", ";
          First = false;
          if (TSyntaxNode* T = P->FindNode(NT::ntType)) Text += T->GetAttribute(AN::anName);
        }
        Name += Text + ">";
      } else {
        Method->AddChild(Params);
        continue;
      }
    }
    if (!IsSym(".")) break;
    Next();
    Name += '.';
    Name += ExpectIdent(true);
  }
  Method->SetAttribute(AN::anName, Intern(Name));

  if (IsSym("=")) {  // method resolution clause: procedure IFoo.Bar = Baz;
    Next();
    Add(Method, NT::ntResolution)->SetAttribute(AN::anName, QualifiedName());
    ExpectSym(";");
    // A resolution clause is complete at its semicolon and has neither directives nor a body.
    return;
  }
  ParseMethodHeadingRest(Method);
  // Passed by reference: ParseDirectives sets it on "forward" or "external" and never clears it,
  // so the test for a body has to come after that call.
  bool NoBody = !AllowBody || InType;
  ParseDirectives(Method, NoBody);
  if (!NoBody) ParseRoutineBody(Method);
}

// Both parts are optional for every kind of routine, since an implementation heading may leave out
// what the declaration already gave.
void TParser::ParseMethodHeadingRest(TSyntaxNode* Method) {
  if (IsSym("(")) {
    Next();
    ParseParameters(Method, ")");
  }
  if (AcceptSym(":")) {
    TSyntaxNode* Result = Add(Method, NT::ntReturnType);
    ParseType(Result);
  }
}

// The caller has consumed the opening bracket; the closing one, given by Close, is consumed here.
// An empty list still leaves an empty ntParameters node.
void TParser::ParseParameters(TSyntaxNode* Parent, std::string_view Close) {
  TSyntaxNode* Params = Add(Parent, NT::ntParameters);
  while (!IsSym(Close)) {
    TNodePtr Attrs = nullptr;
    if (IsSym("[")) {
      Attrs = NewNode(NT::ntUnknown);
      ParseAttributes(Attrs);
    }
    std::string_view Kind;
    if (IsKw(KW::kwConst) || IsKw(KW::kwVar) || IsWord("out") || IsWord("constref")) {
      Kind = Intern(Tok().Text);
      Next();
    }
    if (IsSym("[")) {
      if (!Attrs) Attrs = NewNode(NT::ntUnknown);
      ParseAttributes(Attrs);
    }
    std::vector<TSyntaxNode*> Items;
    do {
      TSyntaxNode* P = Add(Params, NT::ntParameter);
      if (!Kind.empty()) P->SetAttribute(AN::anKind, Kind);
      P->SetAttribute(AN::anName, ExpectIdent());
      Items.push_back(P);
    } while (AcceptSym(","));
    TNodePtr Holder = NewNode(NT::ntUnknown);
    if (AcceptSym(":")) {
      // "array of const" is built by hand, as "const" is no type name. It takes three tokens to
      // tell it from "array of Integer". The result is an ArrayOf type holding a type named
      // "const".
      if (IsKw(KW::kwArray) && Ahead(1).Is(KW::kwOf) && Ahead(2).Is(KW::kwConst)) {
        TSyntaxNode* T = Add(Holder, NT::ntType);
        T->SetAttribute(AN::anType, "ArrayOf");
        Next();
        Next();
        Add(T, NT::ntType)->SetAttribute(AN::anName, "const");
        Next();
      } else {
        ParseType(Holder);
      }
      // The default goes into the holder too, so names sharing one type share it. An untyped
      // parameter such as "const Buf" skips this and leaves the holder empty.
      if (AcceptSym("=")) Add(Holder, NT::ntValue)->AddChild(ParseConstValue());
    }
    Distribute(Holder, Items);
    if (!AcceptSym(";")) break;
  }
  ExpectSym(Close);
}

void TParser::ParseDirectives(TSyntaxNode* Method, bool& NoBody) {
  if (!IsSym(";")) {
    // "procedure Foo stdcall;" is rare but legal: a directive straight after the heading.
    if (!IsDirectiveWord(Tok())) Expected("';'");
  } else {
    Next();
  }
  TSyntaxNode* Directives = nullptr;
  // A directive word followed by ":", "," or "=" is a name. In a class, "procedure Foo; Message:
  // string;" must end the directives at Message and leave it to be read as a field.
  while (IsDirectiveWord(Tok()) && !Ahead(1).Is(":") && !Ahead(1).Is(",") && !Ahead(1).Is("=")) {
    if (!Directives) Directives = Add(Method, NT::ntDirectives);
    TSyntaxNode* D = Add(Directives, NT::ntDirective);
    D->SetAttribute(AN::anName, Intern(Tok().Text));
    // These tests look at the current word, so they have to run before Next moves past it.
    bool IsExternal = IsWord("external");
    if (IsExternal || IsWord("forward")) NoBody = true;
    bool TakesValue = IsWord("message") || IsWord("dispid") || IsWord("deprecated");
    Next();
    if (TakesValue && !IsSym(";")) {
      D->AddChild(ParseExpression());
    } else if (IsExternal) {
      // The library is optional: "external;" and "external name 'foo'" are both accepted.
      // Expressions are added in source order, so "external 'lib' name 'foo'" gives the directive
      // two children, 'lib' and then 'foo'.
      if (!IsSym(";") && !IsWord("name") && !IsWord("index") && !IsWord("delayed")) D->AddChild(ParseExpression());
      for (;;) {
        if (IsWord("name") || IsWord("index")) {
          Next();
          D->AddChild(ParseExpression());
        } else if (IsWord("delayed")) {
          Next();
        } else {
          break;
        }
      }
    }
    if (!AcceptSym(";")) {
      // The semicolon between directives may be missing, as in "cdecl varargs;", provided another
      // directive word follows.
      if (!IsDirectiveWord(Tok())) Expected("';'");
    }
  }
}

// Local declarations, nested routines included, become children of the method node ahead of its
// block. The block may start with "begin" or "asm", though the message mentions just the first.
void TParser::ParseRoutineBody(TSyntaxNode* Method) {
  ParseDeclarations(Method, false, true);
  if (!IsKw(KW::kwBegin) && !IsKw(KW::kwAsm)) Expected("'BEGIN'");
  ParseBlock(Method);
  ExpectSym(";");
}

}  // namespace pasparser
