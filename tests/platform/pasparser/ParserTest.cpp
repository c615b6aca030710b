// The lexer's literals and directives, the tree's shape where callers rely on it, and malformed input
// that must raise with a line and column (never crash or hang).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pasparser/Lexer.h"
#include "pasparser/SyntaxTreeBuilder.h"

namespace pasparser {
namespace {

// The pool is the caller's, so it is still alive when the caller reads the returned tokens.
// Defines are either plain names or name=value pairs such as "CompilerVersion=35"; with none
// given, no symbol is added for the source.
std::vector<TToken> Lex(std::string_view Source, TStringPool& Pool, std::vector<std::string> Defines = {}) {
  TDefines D;
  for (const auto& Name : Defines) D.Add(Name);
  TPasLexer Lexer(Source, D, Pool);
  return Lexer.Tokenize();
}

// Parses with a fixed set of symbols, so conditional code in the sources below takes the 32-bit
// Windows branches, and comparisons with RTLVersion or CompilerVersion see 35.
TSyntaxTree Build(const std::string& Source) {
  TPasSyntaxTreeBuilder Builder;
  for (const char* D : {"MSWINDOWS", "WIN32", "CPUX86", "UNICODE", "RTLVersion=35", "CompilerVersion=35"})
    Builder.AddDefine(D);
  return Builder.Run(Source);
}

TEST(PasLexer, LiteralsDecodeToOneTokenEach) {
  struct Case {
    const char* Source;
    TTokenKind Kind;
    std::string Text;
  };
  // Strings are decoded, while numbers keep their spelling, prefix and underscores included.
  // Quoted parts and # codes that touch form one literal: #$41#66 is 65 and 66, so "AB", and
  // #$20AC becomes three UTF-8 bytes. An ampersand before digits starts a number, but before a
  // letter it escapes a reserved word and is left out of the text, so &begin is the identifier
  // "begin".
  const Case Cases[] = {
      {"'It''s'", TTokenKind::tkString, "It's"},
      {"''''", TTokenKind::tkString, "'"},
      {"'a'#13#10'b'", TTokenKind::tkString, "a\r\nb"},
      {"#$41#66", TTokenKind::tkString, "AB"},
      {"#$20AC", TTokenKind::tkString, "\xE2\x82\xAC"},
      {"''", TTokenKind::tkString, ""},
      {"$FF_00", TTokenKind::tkNumber, "$FF_00"},
      {"&755", TTokenKind::tkNumber, "&755"},
      {"%1011", TTokenKind::tkNumber, "%1011"},
      {"1_000_000", TTokenKind::tkNumber, "1_000_000"},
      {"2.5e-3", TTokenKind::tkNumber, "2.5e-3"},
      {"&begin", TTokenKind::tkIdentifier, "begin"},
      {"Ärger", TTokenKind::tkIdentifier, "Ärger"},
  };
  for (const Case& C : Cases) {
    TStringPool Pool;
    auto Tokens = Lex(C.Source, Pool);
    // The literal and the end-of-file token. A larger count would mean that the literal was split.
    ASSERT_EQ(Tokens.size(), 2u) << C.Source;
    EXPECT_EQ(Tokens[0].Kind, C.Kind) << C.Source;
    EXPECT_EQ(Tokens[0].Text, C.Text) << C.Source;
  }
}

TEST(PasLexer, RangesKeywordsAndPositions) {
  TStringPool Pool;
  // "1..9" is a range, not a real; "(." and ".)" are brackets; reserved words ignore case; columns
  // count code points.
  auto Tokens = Lex("A[1..9] (.x.) BEGIN\n  'ä'+Ü", Pool);
  std::vector<std::string> Texts;
  for (const auto& T : Tokens) Texts.emplace_back(T.Text);
  // The "(." and ".)" come out as "[" and "]", so later code has one spelling to check. The last,
  // empty text is the end-of-file token.
  EXPECT_EQ(Texts, (std::vector<std::string>{"A", "[", "1", "..", "9", "]", "[", "x", "]", "BEGIN", "ä", "+", "Ü", ""}));
  // BEGIN keeps its own spelling in the text, yet matches the keyword.
  EXPECT_TRUE(Tokens[9].Is(TKeyword::kwBegin));
  EXPECT_EQ(Tokens[12].Line, 2);
  // Two blanks, then 'ä' in columns 3 to 5 and + in 6 put Ü in column 7. Counted in bytes it would
  // be 8, as ä takes two.
  EXPECT_EQ(Tokens[12].Col, 7);
}

TEST(PasLexer, CommentsOfBothKindsHoldEachOther) {
  TStringPool Pool;
  // A comment ends only at its own kind of closer. The "(*" inside the braces does not open a
  // second comment, so "b" is read, and the "{" in the next comment is plain text too. The line
  // comment swallows its "}" and stops at the line break.
  auto Tokens = Lex("a { (* } b (* { *) c // d } \n e", Pool);
  std::vector<std::string> Texts;
  for (const auto& T : Tokens) Texts.emplace_back(T.Text);
  EXPECT_EQ(Texts, (std::vector<std::string>{"a", "b", "c", "e", ""}));
}

TEST(PasLexer, AsmBlocksAreLooseTokensUpToTheirEnd) {
  TStringPool Pool;
  // The block has text that is no Pascal, such as the @@L label and the double quotes, and must
  // still pass the lexer without an error.
  auto Tokens = Lex("asm @@L: MOV EAX, [EDX+$10] ; db \"x\" end; y", Pool);
  ASSERT_GE(Tokens.size(), 3u);
  size_t End = 0;
  while (!Tokens[End].Is(TKeyword::kwEnd)) ++End;
  // From "end" on the normal rules apply again, so the semicolon and the identifier after it are
  // lexed as usual.
  EXPECT_TRUE(Tokens[End + 1].Is(";"));
  EXPECT_EQ(Tokens[End + 2].Text, "y");
  EXPECT_EQ(Tokens[End + 2].Kind, TTokenKind::tkIdentifier);
}

TEST(PasLexer, ConditionalDirectives) {
  struct Case {
    const char* Source;
    std::vector<std::string> Defines;
    std::string Kept;  // the identifiers left, joined by blanks
  };
  // In the nested case A is not defined, so the inner $IFDEF B stays inactive although B is
  // defined, and its $ELSE must not be taken for the outer one. A $DEFINE in skipped text has no
  // effect. Of a chain only the first true branch is kept: with CompilerVersion 35, ">= 36" fails
  // and ">= 30" gives y, while in the case before it x is kept and the also true ">= 30" is passed
  // over. SizeOf(Pointer) is 4 even with no symbols given, and $IFOPT R+ counts as off.
  const Case Cases[] = {
      {"{$IFDEF A} x {$ELSE} y {$ENDIF}", {"A"}, "x"},
      {"{$IFDEF a} x {$ELSE} y {$ENDIF}", {"A"}, "x"},
      {"{$IFNDEF A} x {$ELSE} y {$ENDIF}", {"A"}, "y"},
      {"{$IFDEF A} {$IFDEF B} x {$ELSE} y {$ENDIF} {$ELSE} z {$ENDIF}", {"B"}, "z"},
      {"{$DEFINE C} {$IFDEF C} x {$ENDIF} {$UNDEF C} {$IFDEF C} y {$ENDIF}", {}, "x"},
      {"{$IFDEF A} {$DEFINE C} {$ENDIF} {$IFDEF C} y {$ENDIF} z", {}, "z"},
      {"{$IF CompilerVersion >= 35} x {$ELSEIF CompilerVersion >= 30} y {$ELSE} z {$IFEND}", {"CompilerVersion=35"}, "x"},
      {"{$IF CompilerVersion >= 36} x {$ELSEIF CompilerVersion >= 30} y {$ELSE} z {$IFEND}", {"CompilerVersion=35"}, "y"},
      {"{$IF Defined(A) and not Defined(B)} x {$ENDIF} w", {"A", "B"}, "w"},
      {"{$IF Defined(A) or (SizeOf(Pointer) = 4)} x {$IFEND}", {}, "x"},
      {"{$IF RTLVersion + 1 = 36} x {$IFEND}", {"RTLVersion=35"}, "x"},
      {"{$IFOPT R+} x {$ELSE} y {$ENDIF}", {}, "y"},
      // Inactive text is skipped, strings and comments there only guard their braces.
      {"{$IFDEF A} 'a { b' {$ELSE} x {$ENDIF}", {}, "x"},
      {"(*$IFDEF A*) x (*$ENDIF*) y", {}, "y"},
  };
  for (const Case& C : Cases) {
    TStringPool Pool;
    std::string Kept;
    for (const auto& T : Lex(C.Source, Pool, C.Defines)) {
      // Skips the end-of-file token and anything else that is not a name, so Kept shows just which
      // branches survived.
      if (T.Kind != TTokenKind::tkIdentifier) continue;
      if (!Kept.empty()) Kept += ' ';
      Kept += T.Text;
    }
    EXPECT_EQ(Kept, C.Kept) << C.Source;
  }
}

// --- the tree ----------------------------------------------------------------------------------------

TEST(PasSyntaxTree, DeclarationsCarryWhatTheSectionWalkReads) {
  auto Root = Build(
      "unit U;\n"
      "interface\n"
      "type\n"
      "  TBox<T: class> = class(TObject)\n"
      "  private\n"
      "    FItem: T;\n"
      "  public\n"
      "    property Item: T read FItem write SetItem;\n"
      "  end;\n"
      "const\n"
      "  A = 'x''y';\n"
      "  B: Integer = A * 2;\n"
      "implementation\n"
      "class function TBox<T>.Make: TBox<T>;\n"
      "begin\n"
      "end;\n"
      "end.\n");
  ASSERT_EQ(Root->GetTyp(), TSyntaxNodeType::ntUnit);
  TSyntaxNode* Intf = Root->FindNode(TSyntaxNodeType::ntInterface);
  ASSERT_TRUE(Intf);
  TSyntaxNode* Decl = Intf->FindNode(TSyntaxNodeType::ntTypeSection)->FindNode(TSyntaxNodeType::ntTypeDecl);
  EXPECT_EQ(Decl->GetAttribute(TAttributeName::anName), "TBox");
  // Lines count from 1, and the declaration's line is that of its name, not of the "type" keyword
  // above it.
  EXPECT_EQ(Decl->GetLine(), 4);
  // The declared name is "TBox" without its parameters. These sit in nodes of their own, each with
  // its name on a nested ntType.
  TSyntaxNode* Param = Decl->FindNode(TSyntaxNodeType::ntTypeParams)->FindNode(TSyntaxNodeType::ntTypeParam);
  EXPECT_EQ(Param->FindNode(TSyntaxNodeType::ntType)->GetAttribute(TAttributeName::anName), "T");
  TSyntaxNode* Type = Decl->FindNode(TSyntaxNodeType::ntType);
  EXPECT_EQ(Type->GetAttribute(TAttributeName::anType), "class");
  TSyntaxNode* Field = Type->FindNode(TSyntaxNodeType::ntPrivate)->FindNode(TSyntaxNodeType::ntField);
  // Members hang under the node of their visibility section, and a field's name is the value of an
  // ntName child, unlike the type's name, which is an attribute.
  EXPECT_EQ(Field->FindNode(TSyntaxNodeType::ntName)->GetValue(), "FItem");
  TSyntaxNode* Prop = Type->FindNode(TSyntaxNodeType::ntPublic)->FindNode(TSyntaxNodeType::ntProperty);
  EXPECT_EQ(Prop->FindNode(TSyntaxNodeType::ntRead)->FindNode(TSyntaxNodeType::ntIdentifier)->GetAttribute(TAttributeName::anName), "FItem");
  EXPECT_EQ(Prop->FindNode(TSyntaxNodeType::ntWrite)->FindNode(TSyntaxNodeType::ntIdentifier)->GetAttribute(TAttributeName::anName), "SetItem");

  // A literal constant holds its literal directly under the expression; an expression does not.
  TSyntaxNode* Consts = Intf->FindNode(TSyntaxNodeType::ntConstants);
  // Both constants must be there before the code below indexes the children: 0 is A and 1 is the
  // typed B, whose value is found by the same path.
  ASSERT_EQ(Consts->ChildNodes().size(), 2u);
  TSyntaxNode* ExprA = Consts->ChildNodes()[0]->FindNode(TSyntaxNodeType::ntValue)->FindNode(TSyntaxNodeType::ntExpression);
  ASSERT_TRUE(ExprA->FindNode(TSyntaxNodeType::ntLiteral));
  EXPECT_EQ(ExprA->FindNode(TSyntaxNodeType::ntLiteral)->GetValue(), "x'y");
  TSyntaxNode* ExprB = Consts->ChildNodes()[1]->FindNode(TSyntaxNodeType::ntValue)->FindNode(TSyntaxNodeType::ntExpression);
  // In A * 2 the literal 2 belongs to the multiplication, so a caller that looks for a literal
  // under the expression finds none and cannot mistake 2 for the value of B.
  EXPECT_FALSE(ExprB->FindNode(TSyntaxNodeType::ntLiteral));
  EXPECT_TRUE(ExprB->FindNode(TSyntaxNodeType::ntMul));

  TSyntaxNode* Method = Root->FindNode(TSyntaxNodeType::ntImplementation)->FindNode(TSyntaxNodeType::ntMethod);
  // A method's name keeps the type parameters as written, while the declaration and the return
  // type are named plain "TBox". Code that matches methods to their type has to allow for this.
  EXPECT_EQ(Method->GetAttribute(TAttributeName::anName), "TBox<T>.Make");
  EXPECT_EQ(Method->GetAttribute(TAttributeName::anKind), "function");
  EXPECT_EQ(Method->GetAttribute(TAttributeName::anClass), "true");
  // The node is there even for an empty body.
  EXPECT_TRUE(Method->FindNode(TSyntaxNodeType::ntStatements));
  EXPECT_EQ(Method->FindNode(TSyntaxNodeType::ntReturnType)->FindNode(TSyntaxNodeType::ntType)->GetAttribute(TAttributeName::anName), "TBox");
}

TEST(PasSyntaxTree, CallerPoolHoldsTheTexts) {
  // Declared before the builder and the trees, so it is destroyed after them. The names in both
  // trees point into it.
  TStringPool Pool;
  TPasSyntaxTreeBuilder Builder;
  Builder.SetStringPool(&Pool);
  auto First = Builder.Run("unit Alpha; interface implementation end.");
  size_t Count = Pool.Count();
  auto Second = Builder.Run("unit Alpha; interface implementation end.");
  EXPECT_GT(Count, 0u);
  EXPECT_EQ(Pool.Count(), Count);  // the same texts are interned once
  // Compares addresses, not characters: both trees share the one stored copy of "Alpha".
  EXPECT_EQ(First->GetAttribute(TAttributeName::anName).data(), Second->GetAttribute(TAttributeName::anName).data());
}

TEST(PasSyntaxTree, InterfaceOnlyStopsAtTheImplementation) {
  TPasSyntaxTreeBuilder Builder;
  Builder.SetInterfaceOnly(true);
  // The words after "implementation" are no valid Pascal and there is no final "end.", so this
  // would raise if the parser went on. The implementation node still exists, but empty.
  auto Root = Builder.Run("unit U; interface procedure P; implementation this is not read");
  ASSERT_TRUE(Root->FindNode(TSyntaxNodeType::ntImplementation));
  EXPECT_FALSE(Root->FindNode(TSyntaxNodeType::ntImplementation)->HasChildren());
}

// --- malformed input ---------------------------------------------------------------------------------

TEST(PasSyntaxTree, MalformedInputRaisesWithItsPosition) {
  struct Case {
    std::string Source;
    bool TreeError;  // ESyntaxTreeException rather than EParserException
    // For tree errors Col is a filler 0 and is not compared.
    int32_t Line, Col;
    const char* Message;
  };
  const std::string Head = "unit U;\ninterface\nimplementation\n";
  // Unclosed strings, comments and conditionals are reported where they open, not where the text
  // ends: the quote in "const S = 'abc;" is at column 11. A missing token is reported at the token
  // found instead, or just past the end, as in column 37 after 36 characters. For 12abc the
  // position is that of the letter, 13, not of the number. The case with the zero byte passes its
  // length of 8, since a plain literal would stop before that byte.
  const std::vector<Case> Cases = {
      {"", false, 1, 1, "'UNIT', 'PROGRAM', 'LIBRARY' or 'PACKAGE' expected but end of file found"},
      {"unit U; interface implementation end", false, 1, 37, "'.' expected but end of file found"},
      {Head + "const S = 'abc;\nend.", false, 4, 11, "Unterminated string"},
      {Head + "{ never closed\nend.", false, 4, 1, "Unterminated comment"},
      {Head + "(* never closed }\nend.", false, 4, 1, "Unterminated comment"},
      {"unit U; {$IFDEF X}\ninterface implementation end.", false, 1, 9, "Unterminated conditional directive"},
      {"{$ENDIF} unit U;", false, 1, 1, "$ENDIF without $IF"},
      {"{$IFDEF A}{$ELSE}{$ELSE}{$ENDIF}", false, 1, 18, "Second $ELSE"},
      {"{$IF Foo >}{$ENDIF}", false, 1, 1, "Invalid $IF expression: unexpected end of expression"},
      {"{$IF (1 > 0}{$ENDIF}", false, 1, 1, "Invalid $IF expression: ')' expected"},
      {"{$IF $E11111111111111111111 = 4}{$ENDIF}", false, 1, 1,
       "Invalid $IF expression: bad hex number '$E11111111111111111111'"},
      {"{$IFDEF}{$ENDIF}", false, 1, 1, "Identifier expected in $ifdef"},
      {Head + "const X = $;\nend.", false, 4, 11, "Invalid hexadecimal number"},
      {Head + "const X = 1e;\nend.", false, 4, 11, "Invalid real number"},
      {Head + "const X = #;\nend.", false, 4, 11, "Invalid character code"},
      {Head + "const X = #$110000;\nend.", false, 4, 11, "Character code out of range"},
      {Head + "const X = 12abc;\nend.", false, 4, 13, "Invalid character in number"},
      {Head + "const X = 1 ~ 2;\nend.", false, 4, 13, "Illegal character $7E"},
      {std::string("unit U;\0", 8), false, 1, 8, "Illegal character $00"},
      {"unit U; interface type T = class procedure P; implementation end.", false, 1, 47,
       "'END' expected but 'implementation' found"},
      {Head + "procedure P;\nvar X: Integer;\nend.", false, 6, 1, "'BEGIN' expected but 'end' found"},
      {Head + "procedure P; begin X := ; end;\nend.", false, 4, 25, "Expression expected but ';' found"},
      {Head + "procedure P; begin if X Y; end;\nend.", false, 4, 25, "'THEN' expected but 'Y' found"},
      {Head + "procedure P; asm mov eax, 1", false, 4, 28, "'END' expected but end of file found"},
      {Head + "type T = record case Integer of 0: (A: Integer; end;\nend.", false, 4, 49, "Identifier expected"},
      {Head + "procedure P; begin X := " + std::string(5000, '(') + "1" + std::string(5000, ')') + "; end;\nend.",
       true, 4, 0, "Nesting too deep"},
      {Head + "procedure P; " + std::string(3000, ' ') + [] {
         // Blocks nested 3000 deep. Together with the parentheses above and the arrays below, this
         // takes the depth limit through statements, expressions and types in turn. Input nested
         // that deeply must end in an error instead of using up the stack.
         std::string S;
         for (int I = 0; I < 3000; ++I) S += "begin ";
         return S;
       }(),
       true, 4, 0, "Nesting too deep"},
      {Head + "type T = " + [] {
         // Each "array of" holds the next as its element type, so the nesting is in the type
         // alone.
         std::string S;
         for (int I = 0; I < 3000; ++I) S += "array of ";
         return S + "Integer;";
       }(),
       true, 4, 0, "Nesting too deep"},
  };
  for (const Case& C : Cases) {
    // Cut to 120 characters because the nested sources run to thousands.
    SCOPED_TRACE(C.Source.substr(0, 120));
    try {
      // Only the exception matters here; a source that parses is a failure.
      Build(C.Source);
      ADD_FAILURE() << "no error raised";
    } catch (const EParserException& E) {
      // The flag checks which of the two exception types arrived, since the handlers accept either
      // one.
      EXPECT_FALSE(C.TreeError) << E.what();
      EXPECT_EQ(E.Line(), C.Line) << E.what();
      EXPECT_EQ(E.Col(), C.Col) << E.what();
      // The message is searched for within what(), so text around it does not matter.
      EXPECT_NE(std::string(E.what()).find(C.Message), std::string::npos) << E.what();
    } catch (const ESyntaxTreeException& E) {
      EXPECT_TRUE(C.TreeError) << E.what();
      EXPECT_EQ(E.Line(), C.Line) << E.what();
      EXPECT_NE(std::string(E.what()).find(C.Message), std::string::npos) << E.what();
    }
  }
}

// --- real code the language allows -------------------------------------------------------------------

// Each case is a unit that must be read whole. Present and Absent are texts of the tree's dump that
// must (and must not) be there, so a parse that skipped or misread the construct does not pass.
TEST(PasSyntaxTree, ReadsConstructsOfRealCode) {
  struct Case {
    const char* Name;
    // Texts placed after "interface" and after "implementation". Either may be empty, and a case
    // leaves out the unit's frame.
    std::string Interface, Implementation;
    std::vector<std::string> Present, Absent;
  };
  // The chain has 400 conditions, 0 to 399, and a last else. Finding "399" and the negation of the
  // final -1 in the dump shows that it was read to its end, and that a long else-if chain does not
  // run into the depth limit.
  std::string LongChain = "procedure P(X: Integer);\nbegin\n  if X = 0 then Y := 0\n";
  for (int I = 1; I < 400; ++I) LongChain += "  else if X = " + std::to_string(I) + " then Y := " + std::to_string(I) + "\n";
  LongChain += "  else Y := -1;\nend;\n";
  // Many cases end with a plain declaration such as R, whose presence shows that the parser found
  // its way out of the construct before it. A caret character is the letter's code less 64: ^M is
  // 77 - 64 = 13, ^[ is 27, and ^a equals ^A. In a type, ^M is still a pointer. In $IF, a
  // comparison with an unknown name is not merely false, since "not (BarLevel > 2)" drops its
  // branch too; but "Defined(MSWINDOWS) or" an unknown is true.
  const std::vector<Case> Cases = {
      {"else-if chain of 400 branches", "", LongChain, {"value=\"399\"", "ntNegate"}, {}},
      {"procedural variable with a calling convention",
       "var\n  P: procedure(A: Integer); stdcall;\n  Q: function: Integer; cdecl;\n  R: Integer;\n", "",
       {"value=\"Q\"", "value=\"R\""}, {}},
      {"procedural variable with a calling convention and a value",
       "var\n  P: procedure(A: Integer); stdcall = nil;\n  Q: function(const S: string): Boolean; cdecl = nil;\n"
       "  R: Integer;\n", "", {"value=\"Q\"", "ntNil", "value=\"R\""}, {}},
      {"procedural variable with two directives and a value",
       "var\n  P: procedure(A: Integer); cdecl; varargs = nil;\n  R: Integer;\n", "", {"ntNil", "value=\"R\""}, {}},
      {"procedural fields with a calling convention",
       "type\n  TRec = record\n    P: procedure(A: Integer); stdcall;\n    Q: function: Integer; stdcall;\n"
       "    R: Integer;\n  end;\n  TLast = record\n    Q: function: Integer; stdcall;\n  end;\n", "",
       {"value=\"R\"", "name=\"TLast\""}, {}},
      {"method pointer field with a calling convention",
       "type\n  TObj = class\n    FOnEvent: procedure(Sender: TObject) of object; stdcall;\n  public\n"
       "    procedure Run;\n  end;\n", "", {"value=\"FOnEvent\"", "name=\"Run\""}, {}},
      {"calling convention chosen by a directive",
       "type\n  TCallback = procedure(A: Integer); {$IFDEF MSWINDOWS} stdcall; {$ELSE} cdecl; {$ENDIF}\n"
       "var\n  P: procedure(A: Integer) {$IFDEF MSWINDOWS} stdcall {$ENDIF};\n  R: Integer;\n", "",
       {"name=\"TCallback\"", "value=\"R\""}, {}},
      {"procedural variable typed through a directive",
       "var\n  P: {$IFDEF UNICODE} procedure(A: PWideChar) {$ELSE} procedure(A: PAnsiChar) {$ENDIF}; stdcall = nil;\n"
       "  R: Integer;\n", "", {"name=\"PWideChar\"", "value=\"R\""}, {"PAnsiChar"}},
      {"caret control characters",
       "const\n  CR = ^M;\n  CRLF = ^M^J;\n  Mixed = 'a'^I'b'#13^J;\n  Joined = ^M'x'^J;\n  Esc = ^[;\n  Fs = ^\\;\n  Low = ^a;\n",
       "procedure P;\nbegin\n  S := S + ^M + ^J;\n  case C of\n    ^C, ^Z: Exit;\n  end;\n  if C in [^A..^Z] then S := ^G;\nend;\n",
       {"value=\"\r\"", "value=\"\r\n\"", "value=\"a\tb\r\n\"", "value=\"\rx\n\"", "value=\"\x1b\"",
        "value=\"\x1c\"", "value=\"\x01\"", "value=\"\x07\""},
       {"ntDeref"}},
      {"pointer types and dereferences stay what they are", "type\n  PT = ^T;\n  PM = ^M;\n",
       "procedure P;\nbegin\n  Q := P^;\n  X := Q^^.M;\n  Y := A[0]^;\nend;\n",
       {"type=\"pointer\"", "ntDeref"}, {"type=\"string\""}},
      {"constant expressions that open with a parenthesis, before a hint",
       "const\n  A = (1 + 2) * 3 experimental;\n  B = (A) > (2) library;\n  C = (A) + 1 platform;\n  D = 4;\n", "",
       {"value=\"D\"", "ntGreater"}, {"ntArrayConstant"}},
      {"$IF over identifiers the parser does not know",
       "{$IF FooVersion >= 3}\nprocedure New;\n{$ELSEIF FooVersion >= 2}\nprocedure Mid;\n{$ELSE}\nprocedure Old;\n{$IFEND}\n"
       "{$IF Defined(MSWINDOWS) or (BarLevel > 2)}\nprocedure Both;\n{$IFEND}\n"
       "{$IF Defined(NOPE) and (BarLevel > 2)}\nprocedure Neither;\n{$IFEND}\n"
       "{$IF not (BarLevel > 2)}\nprocedure Negated;\n{$IFEND}\n"
       "{$IF SizeOf(TMyRecord) = 8}\nprocedure Sized;\n{$IFEND}\n",
       "", {"name=\"Old\"", "name=\"Both\""}, {"name=\"New\"", "name=\"Mid\"", "name=\"Neither\"", "Negated", "Sized"}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Every text ends with a line break or is empty, so the keywords that follow start on a line
    // of their own.
    std::string Source = "unit U;\ninterface\n" + C.Interface + "implementation\n" + C.Implementation + "end.\n";
    try {
      auto Root = Build(Source);
      ASSERT_TRUE(Root);
      // The dump is one text of the whole tree, so a search finds a node at whatever depth it
      // sits, but does not say where.
      const std::string Dump = DumpTree(*Root);
      for (const std::string& Text : C.Present) EXPECT_NE(Dump.find(Text), std::string::npos) << Text;
      for (const std::string& Text : C.Absent) EXPECT_EQ(Dump.find(Text), std::string::npos) << Text;
    } catch (const std::exception& E) {
      // A case that raises is recorded under its name and the remaining cases still run.
      ADD_FAILURE() << E.what();
    }
  }
}

}  // namespace
}  // namespace pasparser
