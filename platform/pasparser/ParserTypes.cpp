// Type sections, type definitions and the members of structured types.
#include "Parser.h"

namespace pasparser {

// Looks two tokens ahead and consumes nothing. "TFoo =" and "TList<" start a declaration, "FX:
// Integer" does not, which is how a nested type section ends in front of the next field.
bool TParser::StartsTypeDecl() {
  if (!IsIdent()) return false;
  return Ahead(1).Is("=") || Ahead(1).Is("<");
}

// ParseMembers passes InType as true, and a "type" without a declaration is then accepted;
// otherwise at least one must follow. Attributes alone do not count.
void TParser::ParseTypeSection(TSyntaxNode* Parent, bool InType) {
  TSyntaxNode* Section = Add(Parent, NT::ntTypeSection);
  ExpectKw(KW::kwType);
  bool Any = false;
  for (;;) {
    if (IsSym("[")) {
      ParseAttributes(Section);
      continue;
    }
    if (!StartsTypeDecl()) break;
    ParseTypeDecl(Section);
    Any = true;
  }
  if (!Any && !InType) Expected("Identifier");
}

void TParser::ParseTypeDecl(TSyntaxNode* Section) {
  TSyntaxNode* Decl = Add(Section, NT::ntTypeDecl);
  Decl->SetAttribute(AN::anName, ExpectIdent());
  if (IsSym("<")) ParseTypeParams(Add(Decl, NT::ntTypeParams));
  ExpectSym("=");
  // The word leaves no mark in the tree: "type Integer" and plain "Integer" give the same nodes.
  if (AcceptKw(KW::kwType)) {  // a distinct type: TName = type Integer
  }
  SkipCallingConventions(ParseType(Decl), false);
  SkipHints();
  ExpectSym(";");
}

// Stops in front of the last ";" so that the caller can still demand it. In "procedure(X:
// Integer); stdcall;" the first ";" and "stdcall" are dropped and the second ";" stays; further
// directives go the same way, one pair per turn. Types of any other kind return at once.
void TParser::SkipCallingConventions(const TSyntaxNode* Type, bool ValueMayFollow) {
  std::string_view Kind = Type->GetAttribute(AN::anType);
  if (Kind != "procedure" && Kind != "function") return;
  // Calling conventions may follow a procedural type after a semicolon: "procedure(X: Integer); stdcall;".
  // A directive word followed by ":" or "," starts the next field or variable, by "=" or "<" the next
  // type, except where the declaration may take a value: "P: procedure; stdcall = nil;".
  for (;;) {
    if (!IsSym(";") || !IsDirectiveWord(Ahead(1))) return;
    const TToken& After = Ahead(2);
    if (After.Is(":") || After.Is(",") || After.Is("<") || (After.Is("=") && !ValueMayFollow)) return;
    Next();
    Next();
  }
}

// Names that share a constraint still get a node each: "<K, V: class; T>" makes three ntTypeParam
// nodes, K and V each with a "class" constraint and T with none. The name sits on an ntType child,
// not on the parameter itself.
void TParser::ParseTypeParams(TSyntaxNode* Params) {
  ExpectSym("<");
  do {
    std::vector<TSyntaxNode*> Group;
    do {
      TSyntaxNode* P = Add(Params, NT::ntTypeParam);
      Add(P, NT::ntType)->SetAttribute(AN::anName, ExpectIdent());
      Group.push_back(P);
    } while (AcceptSym(","));
    if (AcceptSym(":")) {
      TNodePtr Constraints = NewNode(NT::ntConstraints);
      do {
        TSyntaxNode* C = Add(Constraints, NT::ntConstraint);
        if (IsKw(KW::kwClass) || IsKw(KW::kwRecord) || IsWord("constructor") || IsKw(KW::kwConstructor)) {
          C->SetAttribute(AN::anType, Intern(Tok().Text));
          Next();
        } else {
          ParseType(C);
        }
      } while (AcceptSym(","));
      // A node has one parent and one sibling link, so it cannot hang under several parameters:
      // all but the last get a clone, the last takes the original. Group has at least one entry
      // here, so back() is valid.
      for (size_t I = 0; I + 1 < Group.size(); ++I) Group[I]->AddChild(FArena.Clone(*Constraints));
      Group.back()->AddChild(Constraints);
    }
  } while (AcceptSym(";"));
  ExpectSym(">");
}

void TParser::ParseTypeArgs(TSyntaxNode* Parent) {
  TSyntaxNode* Args = Add(Parent, NT::ntTypeArgs);
  ExpectSym("<");
  do ParseType(Args);
  while (AcceptSym(","));
  ExpectSym(">");
}

// Type arguments become children and stay out of the name: "TFoo<Integer>.TBar" is named
// "TFoo.TBar" and has one ntTypeArgs child.
void TParser::ParseNamedType(TSyntaxNode* Type) {
  std::string Name;
  for (;;) {
    Name += ExpectIdent(!Name.empty());
    if (IsSym("<")) ParseTypeArgs(Type);
    if (!IsSym(".")) break;
    Next();
    Name += '.';
  }
  // Attributes keep a view of the text, not a copy, so the local string has to be interned before
  // it goes away.
  Type->SetAttribute(AN::anName, Intern(Name));
}

// Adds one ntType under Parent and fills it according to the first token; what no earlier case
// claims is read as a subrange. Element, pointer and argument types come back through here, so the
// recursion is as deep as the source nests. Callers should use the returned node, as the first one
// added may have been replaced.
TSyntaxNode* TParser::ParseType(TSyntaxNode* Parent) {
  TDepth Guard(*this);
  TSyntaxNode* Type = Add(Parent, NT::ntType);
  if (AcceptKw(KW::kwPacked)) Type->SetAttribute(AN::anPacked, "true");
  const TToken& T = Tok();
  switch (T.Kind == TTokenKind::tkKeyword ? T.Keyword : KW::kwNone) {
    case KW::kwClass:
      // "class of TBase" is a class reference and has no body or "end", so it must be told apart
      // before ParseStructure takes over.
      if (Ahead(1).Is(KW::kwOf)) {
        Type->SetAttribute(AN::anType, "classof");
        Next();
        Next();
        ParseNamedType(Add(Type, NT::ntType));
        return Type;
      }
      ParseStructure(Type, "class");
      return Type;
    case KW::kwRecord:
      ParseStructure(Type, "record");
      return Type;
    case KW::kwObject:
      ParseStructure(Type, "object");
      return Type;
    case KW::kwInterface:
      ParseStructure(Type, "interface");
      return Type;
    case KW::kwDispinterface:
      ParseStructure(Type, "dispinterface");
      return Type;
    case KW::kwSet:
      Next();
      ExpectKw(KW::kwOf);
      Type->SetAttribute(AN::anType, "SetOf");
      ParseType(Type);
      return Type;
    case KW::kwArray:
      Next();
      Type->SetAttribute(AN::anType, "ArrayOf");
      // "array[0..9, 0..4] of Byte" gives one ntBounds with two ntDimension children, followed by
      // the element type. Without brackets there is no ntBounds node.
      if (AcceptSym("[")) {
        TSyntaxNode* Bounds = Add(Type, NT::ntBounds);
        do {
          TSyntaxNode* Dim = Add(Bounds, NT::ntDimension);
          ParseType(Dim);  // an ordinal type or a range
        } while (AcceptSym(","));
        ExpectSym("]");
      }
      ExpectKw(KW::kwOf);
      // "const" is a reserved word and no type, so ParseType could not read it; "array of const"
      // gets an element type named "const" instead.
      if (IsKw(KW::kwConst)) {
        Add(Type, NT::ntType)->SetAttribute(AN::anName, "const");
        Next();
      } else {
        ParseType(Type);
      }
      return Type;
    case KW::kwFile:
      Next();
      Type->SetAttribute(AN::anType, "file");
      if (AcceptKw(KW::kwOf)) ParseType(Type);
      return Type;
    case KW::kwString:
      Next();
      Type->SetAttribute(AN::anName, "string");
      // The length in "string[80]" hangs directly under ntBounds, without the ntDimension that
      // arrays have.
      if (AcceptSym("[")) {
        Add(Type, NT::ntBounds)->AddChild(ParseExpression());
        ExpectSym("]");
      }
      return Type;
    case KW::kwProcedure:
    case KW::kwFunction:
      ParseProcedureType(Type, T.Keyword);
      return Type;
    default:
      break;
  }
  if (IsSym("^")) {
    Next();
    Type->SetAttribute(AN::anType, "pointer");
    ParseType(Type);
    return Type;
  }
  if (IsSym("(")) {
    Next();
    Type->SetAttribute(AN::anType, "enum");
    do {
      TSyntaxNode* E = Add(Type, NT::ntEnumElement);
      E->SetAttribute(AN::anName, ExpectIdent());
      // Elements with an explicit value get it as a child: in "(A, B = 5)" B has one and A has
      // none.
      if (AcceptSym("=")) E->AddChild(ParseExpression());
    } while (AcceptSym(","));
    ExpectSym(")");
    return Type;
  }
  // "reference" is not reserved, so the "to" behind it decides; a type that is merely called
  // "reference" goes on to the named case below.
  if (IsWord("reference") && Ahead(1).Is(KW::kwTo)) {
    Next();
    Next();
    Type->SetAttribute(AN::anType, "reference");
    // Checked here because ParseProcedureType skips its first token without looking at it.
    if (!IsKw(KW::kwProcedure) && !IsKw(KW::kwFunction)) Expected("'PROCEDURE' or 'FUNCTION'");
    TSyntaxNode* Inner = Add(Type, NT::ntType);
    ParseProcedureType(Inner, Tok().Keyword);
    return Type;
  }
  if (IsIdent()) {
    // A name may be a whole type or the start of a constant, as in "cMin + 1..cMax". It is read as
    // a type first, and the mark allows a second reading as an expression.
    TMark Start(*this);
    ParseNamedType(Type);
    // A name followed by an operator or ".." starts a subrange of constant expressions.
    if (!IsSym("..") && !IsSym("(") && !IsSym("+") && !IsSym("-") && !IsSym("*") && !IsKw(KW::kwDiv) &&
        !IsKw(KW::kwMod) && !IsKw(KW::kwShl) && !IsKw(KW::kwShr))
      return Type;
    // Restoring rewinds the tokens but not the tree. The node that already carries the name is
    // still Parent's last child, so it is taken out and a fresh one put in its place.
    Start.Restore();
    Parent->ExtractLastChild();
    Type = Add(Parent, NT::ntType);
  }
  // A subrange: Low..High of constant expressions.
  Type->SetAttribute(AN::anType, "subrange");
  // The low bound is the first child and the high bound the second; nothing else tells them apart.
  Type->AddChild(ParseExpression());
  ExpectSym("..");
  Type->AddChild(ParseExpression());
  return Type;
}

// Expects to stand on the "procedure" or "function" word itself. "of object" is read but not
// recorded, so method pointers and plain procedural types look alike in the tree.
void TParser::ParseProcedureType(TSyntaxNode* Type, KW Keyword) {
  Type->SetAttribute(AN::anType, Keyword == KW::kwFunction ? "function" : "procedure");
  Next();
  if (IsSym("(")) {
    Next();
    ParseParameters(Type, ")");
  }
  if (Keyword == KW::kwFunction) {
    ExpectSym(":");
    ParseType(Add(Type, NT::ntReturnType));
  }
  if (IsKw(KW::kwOf)) {
    Next();
    ExpectKw(KW::kwObject);
  }
  // Takes directives written without a semicolon, as in "procedure stdcall". Hint words are left
  // for the caller's SkipHints; "library" is tested as a keyword because it is reserved.
  while (IsDirectiveWord(Tok()) && !IsWord("deprecated") && !IsWord("platform") && !IsWord("experimental") &&
         !IsKw(KW::kwLibrary))
    Next();
}

// Kind is stored as a view, so it must outlive the tree; the callers pass literals. A closing ";"
// is left to the caller on every path.
void TParser::ParseStructure(TSyntaxNode* Type, std::string_view Kind) {
  Type->SetAttribute(AN::anType, Kind);
  Next();
  bool IsClass = Kind == "class" || Kind == "object";
  bool IsInterface = Kind == "interface" || Kind == "dispinterface";
  bool IsRecord = Kind == "record";
  // Has to come before the heritage is read: "class;" is a forward declaration, whereas
  // "class(TBase);" is a complete class without members and must not be marked.
  if (IsClass && IsSym(";")) {  // forward declaration
    Type->SetAttribute(AN::anForwarded, "true");
    return;
  }
  if (IsInterface && IsSym(";")) {
    Type->SetAttribute(AN::anForwarded, "true");
    return;
  }
  if (IsClass && (IsWord("abstract") || IsWord("sealed"))) {
    // The value keeps the spelling of the source, so compare it without regard to case.
    Type->SetAttribute(AN::anAbstract, Intern(Tok().Text));
    Next();
  }
  bool Helper = false;
  if ((IsClass || IsRecord) && IsWord("helper")) {
    Helper = true;
    Next();
  }
  // A plain record has no heritage; a record helper may name an ancestor.
  if ((IsClass || IsInterface || Helper) && IsSym("(")) {
    Next();
    TSyntaxNode* Heritage = Add(Type, NT::ntHeritage);
    do ParseNamedType(Add(Heritage, NT::ntType));
    while (AcceptSym(","));
    ExpectSym(")");
  }
  if (Helper) {
    if (!IsKw(KW::kwFor)) Expected("'FOR'");
    Next();
    ParseNamedType(Add(Add(Type, NT::ntHelperFor), NT::ntType));
  }
  // "class(TBase);" and "class;" have no body.
  if (IsClass && IsSym(";")) return;
  // A string behind the bracket means a GUID. Any other "[" is left for ParseMembers to read as
  // attributes.
  if (IsInterface && IsSym("[") && Ahead(1).Kind == TTokenKind::tkString) {
    Next();
    Add(Type, NT::ntGuid)->SetValue(Tok().Text);
    Next();
    ExpectSym("]");
  }
  // ParseMembers returns in front of "end" and also at the end of the text; in the latter case the
  // ExpectKw below reports the missing "end".
  ParseMembers(Type, IsRecord, IsInterface);
  ExpectKw(KW::kwEnd);
}

// Container is where new members go: the type itself until a visibility word appears, then the
// latest block. A repeated "private" opens a second block rather than reopening the first.
void TParser::ParseMembers(TSyntaxNode* Type, bool IsRecord, bool IsInterface) {
  TSyntaxNode* Container = Type;
  for (;;) {
    if (IsKw(KW::kwEnd) || Tok().Kind == TTokenKind::tkEof) return;
    if (IsSym(";")) {
      Next();
      continue;
    }
    if (IsSym("[")) {
      ParseAttributes(Container);
      continue;
    }
    // Visibility blocks, "strict private" and "strict protected" among them.
    if (IsWord("strict") && (Ahead(1).IsWord("private") || Ahead(1).IsWord("protected"))) {
      Next();
      Container = Add(Type, IsWord("private") ? NT::ntStrictPrivate : NT::ntStrictProtected);
      Container->SetAttribute(AN::anVisibility, "strict");
      Next();
      continue;
    }
    // Visibility words are not reserved. In "Public: Integer" or "Public, X: Integer" the next
    // token shows that the word is a field name.
    if (IsIdent() && !Ahead(1).Is(":") && !Ahead(1).Is(",")) {
      NT Vis = NT::ntUnknown;
      if (IsWord("private")) Vis = NT::ntPrivate;
      else if (IsWord("protected")) Vis = NT::ntProtected;
      else if (IsWord("public")) Vis = NT::ntPublic;
      else if (IsWord("published")) Vis = NT::ntPublished;
      else if (IsWord("automated")) Vis = NT::ntAutomated;
      if (Vis != NT::ntUnknown) {
        Container = Add(Type, Vis);
        Next();
        continue;
      }
    }
    bool IsClass = false;
    // The prefix is consumed before the member's kind is known, so IsClass carries it to the
    // branches below.
    if (IsKw(KW::kwClass)) {
      IsClass = true;
      Next();
      if (IsKw(KW::kwVar)) {
        ParseVarSection(Container, true, true);
        continue;
      }
    }
    switch (Tok().Kind == TTokenKind::tkKeyword ? Tok().Keyword : KW::kwNone) {
      case KW::kwProcedure:
      case KW::kwFunction:
      case KW::kwConstructor:
      case KW::kwDestructor:
        ParseMethod(Container, IsClass, true, false);
        continue;
      case KW::kwProperty:
        ParseProperty(Container, IsClass);
        continue;
      case KW::kwType:
        ParseTypeSection(Container, true);
        continue;
      case KW::kwConst:
        ParseConstSection(Container, true);
        continue;
      case KW::kwVar:
        ParseVarSection(Container, false, true);
        continue;
      case KW::kwCase:
        if (IsRecord) {
          ParseVariantSection(Container);
          continue;
        }
        break;
      default:
        break;
    }
    // Must be tested before the fields, since "operator" is an ordinary identifier and would be
    // taken for a field name.
    if (IsWord("operator")) {
      ParseMethod(Container, IsClass, true, false);
      continue;
    }
    if (IsClass) Expected("'PROCEDURE', 'FUNCTION', 'PROPERTY' or 'VAR'");
    if (IsIdent() && !IsInterface) {
      ParseFields(Container);
      continue;
    }
    // Nothing has been consumed on this path, so the loop relies on Expected not returning.
    Expected("'END'");
  }
}

// "X, Y: Integer" makes two ntField nodes. The type is parsed once, under a holder outside the
// tree, and Distribute then hands it to the whole list.
void TParser::ParseFields(TSyntaxNode* Parent) {
  std::vector<TSyntaxNode*> Fields;
  do {
    TSyntaxNode* Field = Add(Parent, NT::ntField);
    Add(Field, NT::ntName)->SetValue(ExpectIdent());
    Fields.push_back(Field);
  } while (AcceptSym(","));
  ExpectSym(":");
  TNodePtr Holder = NewNode(NT::ntUnknown);
  SkipCallingConventions(ParseType(Holder), false);
  SkipHints();
  Distribute(Holder, Fields);
  // The last field before "end" or before the ")" of a variant may go without its semicolon.
  if (!IsKw(KW::kwEnd) && !IsSym(")")) ExpectSym(";");
}

void TParser::ParseVariantSection(TSyntaxNode* Parent) {
  TDepth Guard(*this);
  TSyntaxNode* Section = Add(Parent, NT::ntVariantSection);
  Next();  // case
  // The colon separates "case Tag: Integer of" from "case Integer of". The tag's name is an
  // attribute of its ntField, unlike in ParseFields, which adds an ntName child.
  if (IsIdent() && Ahead(1).Is(":")) {
    Add(Section, NT::ntField)->SetAttribute(AN::anName, ExpectIdent());
    Next();
  }
  ParseType(Section);
  ExpectKw(KW::kwOf);
  // The closing "end" or ")" is not consumed: it belongs to the record or, for a nested section,
  // to the enclosing variant.
  while (!IsKw(KW::kwEnd) && !IsSym(")") && Tok().Kind != TTokenKind::tkEof) {
    TSyntaxNode* Variant = Add(Section, NT::ntVariant);
    TSyntaxNode* Labels = Add(Variant, NT::ntCaseLabels);
    do {
      Labels->AddChild(ParseExpression());
      if (AcceptSym("..")) Labels->AddChild(ParseExpression());
    } while (AcceptSym(","));
    ExpectSym(":");
    ExpectSym("(");
    while (!IsSym(")")) {
      if (IsKw(KW::kwCase)) {
        ParseVariantSection(Variant);
        continue;
      }
      ParseFields(Variant);
    }
    ExpectSym(")");
    if (!AcceptSym(";")) break;
  }
}

void TParser::ParseProperty(TSyntaxNode* Parent, bool IsClass) {
  TSyntaxNode* Prop = Add(Parent, NT::ntProperty);
  Next();
  if (IsClass) Prop->SetAttribute(AN::anClass, "true");
  Prop->SetAttribute(AN::anName, ExpectIdent());
  if (IsSym("[")) {
    Next();
    ParseParameters(Prop, "]");
  }
  // The type is optional, as "property Caption;" may just redeclare an inherited property.
  if (AcceptSym(":")) ParseType(Prop);
  // Flattens the whole accessor path into one name: "read FPos.X" gives "FPos.X" and "read
  // FItems[0]" gives "FItems[0]". The brackets may hold a single token.
  auto Accessor = [&](NT Typ) {
    Next();
    TSyntaxNode* Node = Add(Prop, Typ);
    TSyntaxNode* Ident = Add(Node, NT::ntIdentifier);
    std::string Name(ExpectIdent());
    for (;;) {
      if (IsSym(".")) {
        Next();
        Name += '.';
        Name += ExpectIdent(true);
      } else if (IsSym("[")) {  // read FItems[0]
        Next();
        Name += '[';
        Name += Tok().Text;
        Next();
        ExpectSym("]");
        Name += ']';
      } else {
        break;
      }
    }
    Ident->SetAttribute(AN::anName, Intern(Name));
  };
  // Specifiers are accepted in any order. Some, such as "nodefault" and the number after "dispid",
  // are read past and leave no node.
  for (;;) {
    if (IsWord("read")) {
      Accessor(NT::ntRead);
    } else if (IsWord("write")) {
      Accessor(NT::ntWrite);
    } else if (IsWord("stored")) {
      Next();
      Add(Prop, NT::ntStored)->AddChild(ParseExpression());
    } else if (IsWord("index")) {
      Next();
      Add(Prop, NT::ntIndex)->AddChild(ParseExpression());
    } else if (IsWord("default") && !Ahead(1).Is(";")) {
      Next();
      Add(Prop, NT::ntDefault)->AddChild(ParseExpression());
    } else if (IsWord("nodefault") || IsWord("readonly") || IsWord("writeonly")) {
      Next();
    } else if (IsWord("dispid")) {
      Next();
      ParseExpression();
    } else if (IsWord("implements")) {
      Next();
      TSyntaxNode* Impl = Add(Prop, NT::ntImplements);
      do Add(Impl, NT::ntIdentifier)->SetAttribute(AN::anName, QualifiedName());
      while (AcceptSym(","));
    } else {
      break;
    }
  }
  SkipHints();
  if (IsKw(KW::kwEnd)) return;
  ExpectSym(";");
  // An ntDefault without children marks the default array property, one with a child holds a
  // default value. The ";" is checked because "Default: Integer" may be the next field.
  if (IsWord("default") && Ahead(1).Is(";")) {  // the default array property
    Add(Prop, NT::ntDefault);
    Next();
    Next();
  }
}

}  // namespace pasparser
