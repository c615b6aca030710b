// Statements and expressions.
#include "Parser.h"

namespace pasparser {

// --- statements ----------------------------------------------------------------------------------------

void TParser::ParseBlock(TSyntaxNode* Parent) {
  TSyntaxNode* Statements = Add(Parent, NT::ntStatements);
  if (IsKw(KW::kwAsm)) {
    // ParseAsm consumes the closing "end" itself, so this path has to return before the ExpectKw
    // at the bottom, which would demand a second one.
    ParseAsm(Statements);
    return;
  }
  ExpectKw(KW::kwBegin);
  ParseStatementList(Statements);
  ExpectKw(KW::kwEnd);
}

void TParser::ParseAsm(TSyntaxNode* Parent) {
  // The node is made while "asm" is still the current token, because NewNode takes line and column
  // from there. The tokens of the block are passed over without being stored, so the node marks
  // only that assembler code stood here.
  Add(Parent, NT::ntAsm);
  Next();  // asm
  // The lexer hands out loose tokens until the "end" that closes the block.
  while (!IsKw(KW::kwEnd)) {
    if (Tok().Kind == TTokenKind::tkEof) Expected("'END'");
    Next();
  }
  Next();
}

// Reads statements up to a closing token and leaves that token for the caller, which knows whether
// it wants "end", "until", "except" or "finally". Empty statements (";;") add no node. A statement
// without a ";" after it ends the list, so a forgotten semicolon surfaces as the caller's failed
// expectation of its closing word.
void TParser::ParseStatementList(TSyntaxNode* Parent) {
  for (;;) {
    if (IsKw(KW::kwEnd) || IsKw(KW::kwUntil) || IsKw(KW::kwExcept) || IsKw(KW::kwFinally) ||
        IsKw(KW::kwFinalization) || Tok().Kind == TTokenKind::tkEof)
      return;
    if (AcceptSym(";")) continue;
    ParseStatement(Parent);
    if (!AcceptSym(";")) return;
  }
}

void TParser::ParseStatement(TSyntaxNode* Parent) {
  // Held for the whole call, so nested statements each count as one level more. The destructor
  // gives the level back on every return and also when an exception unwinds, which ParseConstValue
  // relies on when it catches one and carries on.
  TDepth Guard(*this);
  // A label: "Done:" or "10:".
  if ((IsIdent() || Tok().Kind == TTokenKind::tkNumber) && Ahead(1).Is(":")) {
    // The label is a node of its own and the statement it marks follows as a sibling: "Done: X :=
    // 1" gives ntLabel and then ntAssign under the same parent. After a label directly before a
    // closing word or ";" there is no statement to read, hence the early return below.
    Add(Parent, NT::ntLabel)->SetAttribute(AN::anName, Intern(Tok().Text));
    Next();
    Next();
    if (IsKw(KW::kwEnd) || IsSym(";") || IsKw(KW::kwUntil) || IsKw(KW::kwExcept) || IsKw(KW::kwFinally)) return;
  }
  const TToken& T = Tok();
  switch (T.Kind == TTokenKind::tkKeyword ? T.Keyword : KW::kwNone) {
    case KW::kwBegin: {
      TSyntaxNode* Block = Add(Parent, NT::ntStatements);
      Next();
      ParseStatementList(Block);
      ExpectKw(KW::kwEnd);
      return;
    }
    case KW::kwAsm:
      ParseAsm(Parent);
      return;
    case KW::kwIf: {
      // "else if" chains run to hundreds of branches in real code: each "if" of the chain is read
      // here, in a loop, into the else of the one before, so the chain costs no nesting.
      TSyntaxNode* Holder = Parent;
      for (;;) {
        // The loop saves parser recursion only. In the tree each further "if" still sits inside
        // the ntElse of the previous one, so code that walks a long chain recursively goes as deep
        // as the chain is long.
        TSyntaxNode* If = Add(Holder, NT::ntIf);
        Next();
        If->AddChild(ParseExpression());
        ExpectKw(KW::kwThen);
        TSyntaxNode* Then = Add(If, NT::ntThen);
        // An "else" belongs to the nearest "if": in "if A then if B then X else Y" this call reads
        // the inner "if" and takes the "else" with it, so the outer one finds none. An empty
        // branch leaves ntThen without children.
        if (!IsKw(KW::kwElse) && !IsSym(";") && !IsKw(KW::kwEnd)) ParseStatement(Then);
        if (!AcceptKw(KW::kwElse)) return;
        TSyntaxNode* Else = Add(If, NT::ntElse);
        if (IsKw(KW::kwIf)) {
          Holder = Else;
          continue;
        }
        if (!IsSym(";") && !IsKw(KW::kwEnd) && !IsKw(KW::kwElse)) ParseStatement(Else);
        return;
      }
    }
    case KW::kwCase: {
      TSyntaxNode* Case = Add(Parent, NT::ntCase);
      Next();
      Case->AddChild(ParseExpression());
      ExpectKw(KW::kwOf);
      while (!IsKw(KW::kwEnd) && !IsKw(KW::kwElse) && !IsWord("otherwise")) {
        if (AcceptSym(";")) continue;
        TSyntaxNode* Selector = Add(Case, NT::ntCaseSelector);
        TSyntaxNode* Labels = Add(Selector, NT::ntCaseLabels);
        do {
          // Whether this is a single label or the lower bound of a range shows only after the
          // expression has been read. It therefore stays unattached until the next token is known:
          // "1, 3..5" gives one ntExpression and one ntRange holding two under ntCaseLabels.
          TNodePtr Low = ParseExpression();
          if (IsSym("..")) {
            TSyntaxNode* Range = Add(Labels, NT::ntRange);
            Next();
            Range->AddChild(Low);
            Range->AddChild(ParseExpression());
          } else {
            Labels->AddChild(Low);
          }
        } while (AcceptSym(","));
        ExpectSym(":");
        if (!IsSym(";") && !IsKw(KW::kwEnd)) ParseStatement(Selector);
        // Without a ";" after a branch, only the else part or "end" may follow, so the loop stops.
        // With one, the loop condition decides whether another selector comes.
        if (!AcceptSym(";")) break;
      }
      if (IsKw(KW::kwElse) || IsWord("otherwise")) {
        Next();
        ParseStatementList(Add(Case, NT::ntCaseElse));
      }
      ExpectKw(KW::kwEnd);
      return;
    }
    case KW::kwFor: {
      TSyntaxNode* For = Add(Parent, NT::ntFor);
      Next();
      if (AcceptKw(KW::kwVar)) {  // inline loop variable
        TSyntaxNode* Var = Add(For, NT::ntInlineVariable);
        Add(Var, NT::ntName)->SetValue(ExpectIdent());
        if (AcceptSym(":")) ParseType(Var);
      } else {
        // The loop variable: "in" must not be read as the set operator here.
        TSyntaxNode* Var = Add(For, NT::ntExpression);
        // "in" has precedence 1, so a minimum of 2 stops in front of it. With ParseExpression,
        // "for X in List do" would become one ntIn node, and the AcceptKw below would find no "in"
        // left.
        Var->AddChild(ParseOperand(2));
      }
      if (AcceptKw(KW::kwIn)) {
        Add(For, NT::ntForIn)->AddChild(ParseExpression());
      } else {
        ExpectSym(":=");
        // The children's order carries the meaning: "for I := 1 to 9 do X" gives the variable, the
        // start value, an empty ntTo or ntDownTo as a marker, the end value and then the body.
        // With an empty body the last child is missing.
        For->AddChild(ParseExpression());
        if (IsKw(KW::kwTo))
          Add(For, NT::ntTo);
        else if (IsKw(KW::kwDownto))
          Add(For, NT::ntDownTo);
        else
          Expected("'TO' or 'DOWNTO'");
        Next();
        For->AddChild(ParseExpression());
      }
      ExpectKw(KW::kwDo);
      if (!IsSym(";") && !IsKw(KW::kwEnd)) ParseStatement(For);
      return;
    }
    case KW::kwWhile: {
      TSyntaxNode* While = Add(Parent, NT::ntWhile);
      Next();
      While->AddChild(ParseExpression());
      ExpectKw(KW::kwDo);
      if (!IsSym(";") && !IsKw(KW::kwEnd)) ParseStatement(While);
      return;
    }
    case KW::kwRepeat: {
      TSyntaxNode* Repeat = Add(Parent, NT::ntRepeat);
      Next();
      ParseStatementList(Add(Repeat, NT::ntStatements));
      ExpectKw(KW::kwUntil);
      Repeat->AddChild(ParseExpression());
      return;
    }
    case KW::kwWith: {
      TSyntaxNode* With = Add(Parent, NT::ntWith);
      Next();
      // The expressions are direct children, followed by the body if there is one. Their number is
      // not recorded, so a reader of the tree has to tell them from the body by node type: each is
      // an ntExpression.
      do With->AddChild(ParseExpression());
      while (AcceptSym(","));
      ExpectKw(KW::kwDo);
      if (!IsSym(";") && !IsKw(KW::kwEnd)) ParseStatement(With);
      return;
    }
    case KW::kwTry: {
      TSyntaxNode* Try = Add(Parent, NT::ntTry);
      Next();
      ParseStatementList(Add(Try, NT::ntStatements));
      if (AcceptKw(KW::kwFinally)) {
        ParseStatementList(Add(Try, NT::ntFinally));
      } else if (AcceptKw(KW::kwExcept)) {
        TSyntaxNode* Except = Add(Try, NT::ntExcept);
        // The first word after "except" settles the form: with "on" come handlers and an optional
        // else part, otherwise the section is a plain statement list placed directly under
        // ntExcept.
        if (IsWord("on")) {
          while (IsWord("on")) {
            TSyntaxNode* Handler = Add(Except, NT::ntExceptionHandler);
            Next();
            // Two tokens are needed to tell "on E: Exception do" from "on Exception do". In the
            // second form the handler gets no name attribute and the identifier is read as the
            // type.
            if (IsIdent() && Ahead(1).Is(":")) {
              Handler->SetAttribute(AN::anName, ExpectIdent());
              Next();
            }
            ParseNamedType(Add(Handler, NT::ntType));
            ExpectKw(KW::kwDo);
            if (!IsSym(";") && !IsKw(KW::kwEnd) && !IsKw(KW::kwElse)) ParseStatement(Handler);
            AcceptSym(";");
          }
          if (AcceptKw(KW::kwElse)) ParseStatementList(Add(Except, NT::ntExceptElse));
        } else {
          ParseStatementList(Except);
        }
      } else {
        Expected("'EXCEPT' or 'FINALLY'");
      }
      ExpectKw(KW::kwEnd);
      return;
    }
    case KW::kwRaise: {
      TSyntaxNode* Raise = Add(Parent, NT::ntRaise);
      Next();
      // A bare "raise" is legal and leaves the node without children. The tokens tested here are
      // those that can follow it directly; trying to read an expression at one of them would fail.
      if (!IsSym(";") && !IsKw(KW::kwEnd) && !IsKw(KW::kwElse) && !IsKw(KW::kwUntil)) {
        Raise->AddChild(ParseExpression());
        if (IsWord("at")) {
          Next();
          Add(Raise, NT::ntAt)->AddChild(ParseExpression());
        }
      }
      return;
    }
    case KW::kwGoto: {
      TSyntaxNode* Goto = Add(Parent, NT::ntGoto);
      Next();
      if (!IsIdent() && Tok().Kind != TTokenKind::tkNumber) Expected("Label");
      Goto->SetAttribute(AN::anName, Intern(Tok().Text));
      Next();
      return;
    }
    case KW::kwVar: {  // inline variables: var X: Integer := 1; var A, B: string; var Y := F;
      Next();
      std::vector<TSyntaxNode*> Vars;
      do {
        TSyntaxNode* Var = Add(Parent, NT::ntInlineVariable);
        Add(Var, NT::ntName)->SetValue(ExpectIdent());
        Vars.push_back(Var);
      } while (AcceptSym(","));
      // Type and value are written once but apply to all the names before them. They are collected
      // under a temporary node that never joins the tree, then handed out by Distribute: in "var
      // A, B: string" A gets a copy and B the original. If the holder is still empty, as in "var
      // X;", the declaration is rejected.
      TNodePtr Holder = NewNode(NT::ntUnknown);
      if (AcceptSym(":")) ParseType(Holder);
      if (AcceptSym(":=")) {
        Add(Holder, NT::ntValue)->AddChild(ParseExpression());
      } else if (Holder->ChildNodes().empty()) {
        Expected("':' or ':='");
      }
      Distribute(Holder, Vars);
      return;
    }
    case KW::kwConst: {  // inline constant: const C = 1; const D: Integer = 2;
      Next();
      TSyntaxNode* Const = Add(Parent, NT::ntInlineConstant);
      Add(Const, NT::ntName)->SetValue(ExpectIdent());
      if (AcceptSym(":")) ParseType(Const);
      if (!AcceptSym("=")) ExpectSym(":=");
      Add(Const, NT::ntValue)->AddChild(ParseExpression());
      return;
    }
    default:
      break;
  }
  // Assignment or call.
  TNodePtr Target = ParseExpression();
  if (IsSym(":=")) {
    TSyntaxNode* Assign = Add(Parent, NT::ntAssign);
    Next();
    Assign->AddChild(Target);
    Assign->AddChild(ParseExpression());
    return;
  }
  TSyntaxNode* Call = Add(Parent, NT::ntCall);
  Call->AddChild(Target);
}

// --- expressions -------------------------------------------------------------------------------------

int TParser::Precedence(const TToken& T, NT& Op) {
  // Gives the binding strength of a binary operator: 1 for comparisons, "in" and "is", 2 for the
  // additive group, 3 for the multiplicative group and "as". The result 0 means no binary
  // operator, and Op is then left untouched. In the returns the comma operator sets Op first and
  // yields the number after it.
  if (T.Kind == TTokenKind::tkSymbol) {
    std::string_view S = T.Text;
    if (S == "=") return Op = NT::ntEqual, 1;
    if (S == "<>") return Op = NT::ntNotEqual, 1;
    if (S == "<") return Op = NT::ntLower, 1;
    if (S == "<=") return Op = NT::ntLowerEqual, 1;
    if (S == ">") return Op = NT::ntGreater, 1;
    if (S == ">=") return Op = NT::ntGreaterEqual, 1;
    if (S == "+") return Op = NT::ntAdd, 2;
    if (S == "-") return Op = NT::ntSub, 2;
    if (S == "*") return Op = NT::ntMul, 3;
    if (S == "/") return Op = NT::ntFDiv, 3;
    return 0;
  }
  if (T.Kind != TTokenKind::tkKeyword) return 0;
  switch (T.Keyword) {
    case KW::kwIn: return Op = NT::ntIn, 1;
    case KW::kwIs: return Op = NT::ntIs, 1;
    case KW::kwOr: return Op = NT::ntOr, 2;
    case KW::kwXor: return Op = NT::ntXor, 2;
    case KW::kwAnd: return Op = NT::ntAnd, 3;
    case KW::kwDiv: return Op = NT::ntDiv, 3;
    case KW::kwMod: return Op = NT::ntMod, 3;
    case KW::kwShl: return Op = NT::ntShl, 3;
    case KW::kwShr: return Op = NT::ntShr, 3;
    case KW::kwAs: return Op = NT::ntAs, 3;
    default: return 0;
  }
}

TNodePtr TParser::ParseExpression() {
  TNodePtr Expr = NewNode(NT::ntExpression);
  // A minimum of 1 admits all binary operators. The ntExpression wrapper marks the root of a whole
  // expression; operands inside it, including parenthesized ones, come without it.
  Expr->AddChild(ParseOperand(1));
  return Expr;
}

// Precedence climbing: reads one operand, then keeps folding operators of at least MinPrecedence
// into Left, and leaves the first weaker operator or other token to the caller.
TNodePtr TParser::ParseOperand(int MinPrecedence) {
  TDepth Guard(*this);
  TNodePtr Left = ParseUnary();
  for (;;) {
    NT Op = NT::ntUnknown;
    int Prec = Precedence(Tok(), Op);
    if (Prec == 0 || Prec < MinPrecedence) return Left;
    // Made before Next so that the node carries the position of the operator rather than that of
    // the right operand.
    TNodePtr Node = NewNode(Op);
    Next();
    // "not in" is not Pascal; "is not" neither. Operands bind left to right within a level.
    TNodePtr Right = ParseOperand(Prec + 1);
    Node->AddChild(Left);
    Node->AddChild(Right);
    Left = Node;
  }
}

TNodePtr TParser::ParseUnary() {
  TDepth Guard(*this);
  NT Op = NT::ntUnknown;
  if (IsKw(KW::kwNot))
    Op = NT::ntNot;
  else if (IsSym("-"))
    Op = NT::ntNegate;
  else if (IsSym("+"))
    Op = NT::ntPositive;
  else if (IsSym("@"))
    Op = NT::ntAddr;
  if (Op != NT::ntUnknown) {
    TNodePtr Node = NewNode(Op);
    Next();
    // Recursing here rather than into ParseOperand makes a prefix operator bind tighter than the
    // binary ones: "not A = B" is (not A) = B. Suffixes bind tighter still, so "-A.B" negates the
    // member. Prefixes may be stacked, as in "not not A".
    Node->AddChild(ParseUnary());
    return Node;
  }
  return ParsePostfix(ParsePrimary());
}

TNodePtr TParser::ParsePrimary() {
  // T refers to the current token, so each branch reads its text before calling Next. It is still
  // good after ParseCaretString returns nullptr, since that path takes no token.
  const TToken& T = Tok();
  switch (T.Kind) {
    case TTokenKind::tkNumber:
    case TTokenKind::tkString: {
      TNodePtr Lit = NewNode(NT::ntLiteral);
      Lit->SetAttribute(AN::anType, T.Kind == TTokenKind::tkNumber ? "numeric" : "string");
      Lit->SetValue(Intern(T.Text));
      Next();
      return Lit;
    }
    case TTokenKind::tkIdentifier: {
      TNodePtr Id = NewNode(NT::ntIdentifier);
      Id->SetAttribute(AN::anName, Intern(T.Text));
      Next();
      return Id;
    }
    case TTokenKind::tkKeyword:
      switch (T.Keyword) {
        case KW::kwNil: {
          TNodePtr Nil = NewNode(NT::ntNil);
          Next();
          return Nil;
        }
        case KW::kwInherited: {
          TNodePtr Inh = NewNode(NT::ntInherited);
          Next();
          // The name is taken here so that suffixes wrap the whole: "inherited Foo(1)" becomes a
          // call whose base is ntInherited holding Foo. A bare "inherited" has no child.
          if (IsIdent()) {
            TNodePtr Id = NewNode(NT::ntIdentifier);
            Id->SetAttribute(AN::anName, Intern(Tok().Text));
            Next();
            Inh->AddChild(Id);
          }
          return Inh;
        }
        case KW::kwString:
        case KW::kwFile: {  // casts: string(P)
          TNodePtr Id = NewNode(NT::ntIdentifier);
          Id->SetAttribute(AN::anName, Intern(T.Text));
          Next();
          return Id;
        }
        case KW::kwProcedure:
        case KW::kwFunction:
          return ParseAnonymousMethod();
        default:
          break;
      }
      break;
    case TTokenKind::tkSymbol:
      if (T.Text == "^")
        if (TNodePtr Caret = ParseCaretString()) return Caret;
      if (T.Text == "(") {
        Next();
        // Parentheses get no node; the shape of the tree keeps the grouping, so "(A + B) * C" is
        // ntMul over ntAdd. The result goes back through ParsePostfix, which lets "(A as B).C"
        // work.
        TNodePtr Inner = ParseOperand(1);
        ExpectSym(")");
        return Inner;
      }
      if (T.Text == "[") return ParseSetConstructor();
      break;
    default:
      break;
  }
  Expected("Expression");
}

bool TParser::CaretCharacterAhead(char& Code) {
  // "^" and the character right after it, on the same line: ^M, ^[, ^\ and the like.
  const TToken& Caret = Tok();
  const TToken& Char = Ahead(1);
  // The character must touch the caret, and its token must be one character long: "^M" passes, "^
  // M" and "^Max" do not. This only looks ahead and consumes nothing.
  if (!Caret.Is("^") || Char.Line != Caret.Line || Char.Col != Caret.Col + 1 || Char.Text.size() != 1) return false;
  if (Char.Kind != TTokenKind::tkIdentifier && Char.Kind != TTokenKind::tkSymbol) return false;
  return CaretCharacter(Char.Text[0], '\0', Code);
}

TNodePtr TParser::ParseCaretString() {
  // In an operand a caret cannot be a dereference, so ^M is the control character #13; what follows
  // without a blank (^M^J, ^M'text', ^M#10) belongs to the same string.
  char Code;
  if (!CaretCharacterAhead(Code)) return nullptr;
  TNodePtr Lit = NewNode(NT::ntLiteral);
  std::string Value;
  for (;;) {
    Value += Code;
    // Both are copied before the two calls of Next move past the pair. With a caret at column 5
    // and its character at 6, EndCol is 7: a token at column 7 of that line continues the string,
    // one at 8 ends it.
    const int32_t Line = Ahead(1).Line, EndCol = Ahead(1).Col + 1;
    Next();
    Next();
    if (Tok().Line != Line || Tok().Col != EndCol) break;
    if (Tok().Kind == TTokenKind::tkString) {
      Value += Tok().Text;
      Next();
      break;
    }
    if (!CaretCharacterAhead(Code)) break;
  }
  Lit->SetAttribute(AN::anType, "string");
  Lit->SetValue(Intern(Value));
  return Lit;
}

// Each suffix wraps what has been read so far, so the last one ends up outermost: "A.B(1)^"
// becomes ntDeref over ntCall over ntDot. "F()" gives an ntCall with the base as its sole child,
// whereas "[" needs at least one index.
TNodePtr TParser::ParsePostfix(TNodePtr Base) {
  for (;;) {
    if (IsSym(".")) {
      TNodePtr Dot = NewNode(NT::ntDot);
      Next();
      TNodePtr Member = NewNode(NT::ntIdentifier);
      Member->SetAttribute(AN::anName, ExpectIdent(true));
      Dot->AddChild(Base);
      Dot->AddChild(Member);
      Base = Dot;
    } else if (IsSym("(")) {
      TNodePtr Call = NewNode(NT::ntCall);
      Next();
      Call->AddChild(Base);
      if (!IsSym(")")) ParseArguments(Call, ")");
      ExpectSym(")");
      Base = Call;
    } else if (IsSym("[")) {
      TNodePtr Index = NewNode(NT::ntIndexed);
      Next();
      Index->AddChild(Base);
      ParseArguments(Index, "]");
      ExpectSym("]");
      Base = Index;
    } else if (IsSym("^")) {
      TNodePtr Deref = NewNode(NT::ntDeref);
      Next();
      Deref->AddChild(Base);
      Base = Deref;
    } else if (IsSym("<") && (Base->GetTyp() == NT::ntIdentifier || Base->GetTyp() == NT::ntDot) &&
               GenericArgsAhead()) {
      // Type arguments go into the existing node instead of a new one, so Base stays the same and
      // the loop goes on with what follows, such as the ".Create" in "TList<Integer>.Create".
      ParseTypeArgs(Base);
    } else {
      return Base;
    }
  }
}

void TParser::ParseArguments(TSyntaxNode* Call, std::string_view Close) {
  do {
    TNodePtr Arg = ParseExpression();
    // Write(X:10:2): field width and precision.
    while (Close == ")" && IsSym(":")) {
      Next();
      // The formats hang on the argument they belong to: "X:10:2" is one ntExpression with X and
      // two ntFormat children, so the number of arguments stays right.
      Add(Arg, NT::ntFormat)->AddChild(ParseExpression());
    }
    Call->AddChild(Arg);
  } while (AcceptSym(","));
}

bool TParser::GenericArgsAhead() {
  // "<" opens type arguments when what follows is a list of (qualified, generic) type names closed by
  // ">" and then by a token that cannot continue a comparison.
  int Depth = 0;
  // Only looks ahead, starting at the "<" itself, and stops at the first token that cannot be part
  // of a type list: "A < 1" fails at the number. Depth finds the ">" that matches the first "<";
  // the token after it decides, so "A < B > C" stays a comparison. The limit bounds the scan, and
  // a list not closed within it counts as a comparison.
  for (size_t N = 0; N < 256; ++N) {
    const TToken& T = Ahead(N);
    if (T.Is("<")) {
      ++Depth;
    } else if (T.Is(">")) {
      if (--Depth == 0) {
        const TToken& After = Ahead(N + 1);
        return After.Is("(") || After.Is(".") || After.Is(")") || After.Is(";") || After.Is(",") ||
               After.Is("]") || After.Is(":=") || After.Is("^") || After.Is("[") || After.Is(KW::kwThen) ||
               After.Is(KW::kwDo) || After.Is(KW::kwElse) || After.Is(KW::kwEnd) || After.Is(KW::kwOf);
      }
    } else if (!(T.Kind == TTokenKind::tkIdentifier || T.Is(".") || T.Is(",") || T.Is(KW::kwString) ||
                 T.Is(KW::kwArray) || T.Is(KW::kwOf) || T.Is("^"))) {
      return false;
    }
  }
  return false;
}

TNodePtr TParser::ParseSetConstructor() {
  TNodePtr Set = NewNode(NT::ntSet);
  ExpectSym("[");
  if (!IsSym("]")) {
    do {
      TNodePtr Low = ParseExpression();
      if (IsSym("..")) {
        TNodePtr Range = NewNode(NT::ntRange);
        Next();
        Range->AddChild(Low);
        Range->AddChild(ParseExpression());
        Set->AddChild(Range);
      } else {
        // Single members are wrapped in ntElement, unlike plain case labels: "[1, 3..5]" gives
        // ntElement and ntRange. "[]" gives an ntSet without children.
        TNodePtr Element = NewNode(NT::ntElement);
        Element->AddChild(Low);
        Set->AddChild(Element);
      }
    } while (AcceptSym(","));
  }
  ExpectSym("]");
  return Set;
}

TNodePtr TParser::ParseAnonymousMethod() {
  TNodePtr Method = NewNode(NT::ntAnonymousMethod);
  Method->SetAttribute(AN::anKind, IsKw(KW::kwFunction) ? "function" : "procedure");
  Next();
  // There is no name to read, so parsing resumes directly at the part of a heading that follows
  // one. Local declarations and a mandatory body come after it, as in a named routine's
  // implementation.
  ParseMethodHeadingRest(Method);
  ParseDeclarations(Method, false, true);
  ParseBlock(Method);
  return Method;
}

TNodePtr TParser::ParseConstValue() {
  TDepth Guard(*this);
  if (!IsSym("(")) return ParseExpression();
  // A record constant: (X: 1; Y: 2).
  {
    // An identifier followed by ":" right after "(" cannot begin an expression, so these two
    // tokens settle it without a trial. Field values recurse, so they may be records or arrays
    // themselves, and a ";" before the ")" is accepted.
    if (Ahead(1).Kind == TTokenKind::tkIdentifier && Ahead(2).Is(":")) {
      TNodePtr Rec = NewNode(NT::ntRecordConstant);
      Next();
      while (!IsSym(")")) {
        TSyntaxNode* Field = Add(Rec, NT::ntRecordConstantField);
        Field->SetAttribute(AN::anName, ExpectIdent());
        ExpectSym(":");
        Field->AddChild(ParseConstValue());
        if (!AcceptSym(";")) break;
      }
      ExpectSym(")");
      return Rec;
    }
  }
  // A parenthesized expression, or else an array constant: (1, 2, 3).
  {
    // The expression is tried first. "(1 + 2) * 3" succeeds and returns with the tokens consumed;
    // "(1, 2, 3)" fails at the first comma, and Restore goes back to the "(" to read it as an
    // array. "(1)" therefore counts as an expression, not as an array of one. The mark must live
    // until Restore, as it keeps the tokens, and nodes from a failed try stay unused in the arena.
    TMark Start(*this);
    try {
      TNodePtr Expr = ParseExpression();
      // What may follow a constant's value: the end of it, or a hint directive.
      if (IsSym(";") || IsSym(")") || IsSym(",") || IsSym("]") || IsWord("deprecated") || IsWord("platform") ||
          IsWord("experimental") || IsKw(KW::kwLibrary))
        return Expr;
    } catch (const EParserException&) {
    }
    Start.Restore();
  }
  TNodePtr Array = NewNode(NT::ntArrayConstant);
  ExpectSym("(");
  // Elements go through ParseConstValue again, so "((1, 2), (3, 4))" becomes an array constant
  // holding two array constants. An error in here is not caught at this level, so it is the one
  // reported rather than that of the failed try.
  do Array->AddChild(ParseConstValue());
  while (AcceptSym(","));
  ExpectSym(")");
  return Array;
}

}  // namespace pasparser
