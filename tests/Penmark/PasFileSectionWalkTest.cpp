// The section walk over real units, against hand-written expectations, and the results' queries.
#include <gtest/gtest.h>

#include <string>

#include "Penmark/OvPasFileSectionParser.h"

namespace penmark {
namespace {

// The letters stand for unit, interface and implementation and keep each dump line short. A
// location outside these three prints "?", so it shows up as a mismatch in the compared text.
const char* LocationName(TInterfaceImplementation L) {
  switch (L) {
    case TInterfaceImplementation::iiUnit: return "U";
    case TInterfaceImplementation::iiInterface: return "I";
    case TInterfaceImplementation::iiImplementation: return "M";
    default: return "?";
  }
}

// Writes a link to another section as "@" plus that section's stored line, or "nil" when there is
// none. Sections that start on the same source line give the same text: X and Y of TPoint would
// both be "@26".
std::string Ref(const rtl::IPtr<IOvPasFileSection>& S) {
  return S ? "@" + std::to_string(S->GetLineNumber()) : std::string("nil");
}

// One line per section: kind, stored line (1-based line + 1), location and the kind's own texts.
std::string Describe(IOvPasFileSection* S) {
  // Filled only by the method branch; the other branches return their text directly.
  std::string Out;
  // The result is used without a null check, so each section passed in must also support
  // IOvPasFileSection2. The parent itself may be nil, as it is for unit-level constants and
  // variables.
  auto Parent = rtl::Supports<IOvPasFileSection2>(S)->GetParent();
  std::string Head = std::to_string(S->GetLineNumber()) + " " + LocationName(S->GetLocation());
  // The kind of section is found by asking for one interface after another, and the first match
  // returns. A plain alias has an empty type kind, so TCount prints as "[]".
  if (auto T = rtl::Supports<IOvPasFileSectionTypeDecl>(S)) return "type " + Head + " " + T->GetTypeName() + " [" + T->GetTypeKind() + "]";
  if (auto F = rtl::Supports<IOvPasFileSectionField>(S))
    return "field " + Head + " " + F->GetOwnerType() + "." + F->GetFieldName() + ": " + F->GetFieldType();
  // The accessors are printed as resolved sections and not as the names in the source. A name that
  // finds no member of the type therefore reads "nil", as FItem does for TInner.Count.
  if (auto P = rtl::Supports<IOvPasFileSectionPropertyDecl>(S))
    return "property " + Head + " " + P->GetOwnerTypeName() + "." + P->GetPropertyName() + ": " + P->GetResultType() +
           " get " + Ref(P->GetGetter()) + " set " + Ref(P->GetSetter());
  // The type appears only for typed constants: "Typed: Integer = $10" against "Limit = 10". The
  // value is the text the section holds, so the literal 'b''s' comes out as b's while $10 stays as
  // written.
  if (auto C = rtl::Supports<IOvPasFileSectionConstant>(S))
    return "const " + Head + " " + C->GetConstantName() + (C->GetIsTypedConstant() ? ": " + C->GetConstantType() : "") +
           " = " + C->GetConstantValue() + " in " + Ref(Parent);
  if (auto V = rtl::Supports<IOvPasFileSectionVariable>(S))
    return "var " + Head + " " + V->GetVariableName() + ": " + V->GetVariableType() + " in " + Ref(Parent);
  // Declarations and bodies share this interface; only the section kind tells them apart, with
  // fsMethod for a body. Routines outside a type have an empty type name, and then the " :: " part
  // is left out.
  if (auto M = rtl::Supports<IOvPasFileSectionMethod2>(S)) {
    // Indexed by the numeric value of the method kind, with no range check. The words must stay in
    // the order of that enum, and a new kind needs its word here.
    static const char* Kinds[] = {"unknown", "constructor", "destructor", "procedure", "function"};
    Out = (S->GetKind() == TOvPasFileSectionKind::fsMethod ? "body " : "decl ") + Head + " " +
          (M->GetIsClassMethod() ? "class " : "") + Kinds[static_cast<int>(M->GetMethodKind())] + " " +
          (M->GetTypeName().empty() ? "" : M->GetTypeName() + " :: ") + M->GetNameOfMethod();
    if (!M->GetResultType().empty()) Out += ": " + M->GetResultType();
    return Out;
  }
  // Reached by sections that matched none of the interfaces above. The words follow the numeric
  // order of the first eight section kinds, and a higher kind prints "?".
  static const char* Plain[] = {"none", "unit", "interface", "implementation", "uses", "types", "consts", "vars"};
  int K = static_cast<int>(S->GetKind());
  return std::string(K < 8 ? Plain[K] : "?") + " " + Head;
}

// Keeps the results alive beside their dump, so a test can compare the text and then query the
// same sections.
struct TParsed {
  bool Success;
  rtl::IPtr<IOvPasFileParseResultsInternal> Results;
  std::string Dump;
};

// The results object is created first and the parser fills it through a plain pointer, while
// P.Results holds the reference. The dump is built after a failed parse too, from whatever
// sections are left. The fixed name "u.pas" is what the filter test expects back.
TParsed Parse(const std::string& Text) {
  TParsed P;
  P.Results = rtl::NewAs<IOvPasFileParseResultsInternal, TSectionParseResults>("u.pas");
  P.Success = ParsePascalFileSections(Text, P.Results.Get());
  for (int32_t I = 0; I < P.Results->GetCount(); ++I) P.Dump += Describe(P.Results->GetItem(I).Get()) + "\n";
  return P;
}

// Line numbers in the comments are the 1-based source lines; sections report one more.
const char* const ContainerUnit =
    "unit Containers;\n"                                            // 1
    "interface\n"                                                   // 2
    "uses SysUtils;\n"                                              // 3
    "type\n"                                                        // 4
    "  TBox<T> = class(TObject)\n"                                  // 5
    "  private\n"                                                   // 6
    "    FItem: T;\n"                                               // 7
    "    procedure SetItem(const Value: T);\n"                      // 8
    "  public\n"                                                    // 9
    "    type\n"                                                    // 10
    "      TInner = class\n"                                        // 11
    "        FCount: Integer;\n"                                    // 12
    "        property Count: Integer read FCount write FItem;\n"    // 13
    "      end;\n"                                                  // 14
    "    const Limit = 10;\n"                                       // 15
    "    class var Shared: string;\n"                               // 16
    "    property Item: T read FItem write SetItem;\n"              // 17
    "    property Late: T read GetLate;\n"                          // 18
    "    function GetLate: T;\n"                                    // 19
    "  end;\n"                                                      // 20
    "  TColor = (Red, Green);\n"                                    // 21
    "  TColors = set of TColor;\n"                                  // 22
    "  TNames = array of string;\n"                                 // 23
    "  TCount = Integer;\n"                                         // 24
    "  TPoint = record X, Y: Integer; end;\n"                       // 25
    "const\n"                                                       // 26
    "  Base = 'b''s';\n"                                            // 27
    "  Twice = Base + Base;\n"                                      // 28
    "  Typed: Integer = $10;\n"                                     // 29
    "var\n"                                                         // 30
    "  Counter: Integer;\n"                                         // 31
    "  Table: array of Byte;\n"                                     // 32
    "function Make<T>: TBox<T>;\n"                                  // 33
    "implementation\n"                                              // 34
    "procedure TBox<T>.SetItem(const Value: T);\n"                  // 35
    "const\n"                                                       // 36
    "  Local = 1.5;\n"                                              // 37
    "var\n"                                                         // 38
    "  Old: T;\n"                                                   // 39
    "begin\n"                                                       // 40
    "  Old := FItem;\n"                                             // 41
    "  FItem := Value;\n"                                           // 42
    "end;\n"                                                        // 43
    "function TBox<T>.TInner.Twice(A: Integer): TArray<Integer>;\n" // 44
    "begin\n"                                                       // 45
    "end;\n"                                                        // 46
    "class constructor TBox<T>.Create;\n"                           // 47
    "begin\n"                                                       // 48
    "end;\n"                                                        // 49
    "function Make<T>: TBox<T>;\n"                                  // 50
    "begin\n"                                                       // 51
    "  Result := TBox<T>.Create;\n"                                 // 52
    "end;\n"                                                        // 53
    "end.\n";                                                       // 54

// Comparing the whole dump as one string checks the order and number of sections as well as their
// texts, so an extra or lost section fails too. Constants and variables inside a class or a method
// body get no "consts" or "vars" line of their own, unlike those at unit level; they name their
// owner instead, @6 for TBox and @36 for the body of SetItem.
TEST(PasFileSectionWalk, ContainerUnitMatchesItsHandWrittenSections) {
  TParsed P = Parse(ContainerUnit);
  EXPECT_TRUE(P.Success);
  EXPECT_EQ(P.Dump,
            "unit 2 U\n"
            "interface 3 I\n"
            "uses 4 I\n"
            "types 5 I\n"
            "type 6 I TBox<T> [class]\n"
            "field 8 I TBox.FItem: T\n"
            "decl 9 I procedure TBox<T> :: SetItem\n"
            "types 11 I\n"
            "type 12 I TBox<T>.TInner [class]\n"
            "field 13 I TInner.FCount: Integer\n"
            // The inner type's own field; FItem belongs to the outer type and is not the setter.
            "property 14 I TBox<T>.TInner.Count: Integer get @13 set nil\n"
            "const 16 I Limit = 10 in @6\n"
            "var 17 I Shared: string in @6\n"
            "property 18 I TBox<T>.Item: T get @8 set @9\n"
            // Declared below the property: not found.
            "property 19 I TBox<T>.Late: T get nil set nil\n"
            "decl 20 I function TBox<T> :: GetLate: T\n"
            "type 22 I TColor [enumeration]\n"
            "type 23 I TColors [set]\n"
            "type 24 I TNames [array]\n"
            "type 25 I TCount []\n"
            "type 26 I TPoint [record]\n"
            "field 26 I TPoint.X: Integer\n"
            "field 26 I TPoint.Y: Integer\n"
            "consts 27 I\n"
            "const 28 I Base = b's in nil\n"
            // Twice is an expression over Base: no section.
            "const 30 I Typed: Integer = $10 in nil\n"
            "vars 31 I\n"
            "var 32 I Counter: Integer in nil\n"
            // Table's type has no name: no section.
            "decl 34 I function Make: TBox<T>\n"
            "implementation 35 M\n"
            "body 36 M procedure TBox<T> :: SetItem\n"
            "const 38 M Local = 1.5 in @36\n"
            "var 40 M Old: T in @36\n"
            "body 45 M function TBox<T> :: TInner.Twice: TArray<Integer>\n"
            "body 48 M class constructor TBox<T> :: Create\n"
            "body 51 M function Make: TBox<T>\n");
}

TEST(PasFileSectionWalk, PropertyAccessorsSearchOnlyTheirOwnType) {
  // Two types with the same member names: each property finds its own type's members, never the ones
  // of the type declared before it.
  TParsed P = Parse(
      "unit Pair;\n"
      "interface\n"
      "type\n"
      "  TFirst = class\n"
      "    FValue: Integer;\n"
      "    procedure SetValue(V: Integer);\n"
      "  end;\n"
      "  TSecond<T> = class\n"
      "    property Value: Integer read FValue write SetValue;\n"
      "    FValue: Integer;\n"
      "  end;\n"
      "  TThird = record\n"
      "    FValue: Integer;\n"
      "    property Value: Integer read FVALUE;\n"
      "  end;\n"
      "implementation\n"
      "end.\n");
  ASSERT_TRUE(P.Success);
  // TSecond has its own FValue, but one line below the property, so the getter is nil. SetValue
  // exists only in TFirst.
  EXPECT_NE(P.Dump.find("property 10 I TSecond<T>.Value: Integer get nil set nil\n"), std::string::npos) << P.Dump;
  EXPECT_NE(P.Dump.find("property 15 I TThird.Value: Integer get @14 set nil\n"), std::string::npos) << P.Dump;
}

TEST(PasFileSectionWalk, ProgramsAndBrokenUnits) {
  // A program has no interface or implementation part: it parses, with no sections.
  TParsed Program = Parse("program P;\nbegin\nend.\n");
  EXPECT_TRUE(Program.Success);
  EXPECT_EQ(Program.Results->GetCount(), 0);
  // An empty text and a broken unit fail and never raise.
  EXPECT_FALSE(Parse("").Success);
  // The text ends inside the class, after the unit, interface and type parts have begun. The count
  // of 0 below shows that a failed parse leaves none of those sections behind.
  TParsed Broken = Parse("unit B;\ninterface\ntype T = class\n");
  EXPECT_FALSE(Broken.Success);
  EXPECT_EQ(Broken.Results->GetCount(), 0);
}

TEST(PasFileSectionWalk, ASourceLargerThanTheBoundIsNotParsed) {
  // A unit padded with blanks to the bound reads; one byte more is refused, with no sections.
  const std::string Unit = "unit U;\ninterface\nprocedure P;\nimplementation\nend.\n";
  // The padding is the bound minus the unit's own length, so Text is exactly MaxPascalSourceBytes
  // long.
  std::string Text = Unit + std::string(MaxPascalSourceBytes - Unit.size(), ' ');
  TParsed AtBound = Parse(Text);
  EXPECT_TRUE(AtBound.Success);
  // The four are the unit, the interface, the declaration of P and the implementation; the
  // trailing blanks add nothing.
  EXPECT_EQ(AtBound.Results->GetCount(), 4);
  Text += ' ';
  TParsed Over = Parse(Text);
  EXPECT_FALSE(Over.Success);
  EXPECT_EQ(Over.Results->GetCount(), 0);
}

TEST(PasFileSectionWalk, SectionAtOrAboveLineFindsTheLatestStartedSection) {
  TParsed P = Parse(ContainerUnit);
  struct Case {
    int32_t Line;  // 1-based
    int32_t ExpectedStored;
  };
  for (const Case& C : {Case{1, 2}, Case{35, 36}, Case{42, 40}, Case{44, 45}, Case{100, 51}}) {
    auto S = P.Results->GetSectionAtOrAboveLine(C.Line);
    ASSERT_TRUE(S);
    EXPECT_EQ(S->GetLineNumber(), C.ExpectedStored) << C.Line;
  }
  auto Method = rtl::Supports<IOvPasFileSectionMethod>(P.Results->GetSectionAtOrAboveLine(35));
  ASSERT_TRUE(Method);
  EXPECT_EQ(Method->GetNameOfMethod(), "SetItem");

  // With no sections to choose from, the query still returns an object. Callers have to ask
  // Valid() here, as a null test would not notice that nothing was found.
  auto Empty = rtl::NewAs<IOvPasFileParseResults, TSectionParseResults>("e.pas");
  auto None = Empty->GetSectionAtOrAboveLine(10);
  ASSERT_TRUE(None);
  EXPECT_FALSE(None->Valid());
  EXPECT_EQ(None->GetLineNumber(), -1);
  EXPECT_EQ(None->GetKind(), TOvPasFileSectionKind::fsNone);
}

TEST(PasFileSectionWalk, FilterKeepsTheSameSectionsInOrder) {
  TParsed P = Parse(ContainerUnit);
  // Selects bodies only, since declarations have another kind: SetItem, Twice, Create and Make, in
  // source order.
  auto Methods = P.Results->Filter([](IOvPasFileSection* S) { return S->GetKind() == TOvPasFileSectionKind::fsMethod; });
  ASSERT_EQ(Methods->GetCount(), 4);
  EXPECT_EQ(Methods->GetFilename(), "u.pas");
  EXPECT_EQ(Methods->GetItem(0)->GetLineNumber(), 36);
  EXPECT_EQ(Methods->GetItem(3)->GetLineNumber(), 51);
  // The filtered list refers to the same section objects as the full results and holds no copies.
  EXPECT_TRUE(rtl::SameObject(Methods->GetItem(0).Get(), P.Results->GetSectionAtOrAboveLine(35).Get()));
  // Index 4 is one past the last item and gives a null reference, unlike the line query, which
  // answers with an invalid section.
  EXPECT_FALSE(Methods->GetItem(4));
}

}  // namespace
}  // namespace penmark
