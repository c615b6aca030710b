// Sections, results and the walk over the syntax tree. The service and its worker live in
// OvPasFileSectionParserThread.cpp.
#include "Penmark/OvPasFileSectionParser.h"

#include <exception>
#include <unordered_map>

#include "pasparser/SyntaxTreeBuilder.h"
#include "rtl/ClassBuilder.h"
#include "rtl/SysUtils.h"

namespace penmark {

// Turns Pascal source text into a flat list of sections, one for each heading, type, member,
// constant, variable or method it recognises, which can then be looked up by line.
// ParsePascalFileSections builds a syntax tree and hands it to a TSectionWalker, which goes
// through the tree from the top and appends sections to the results as it meets them. Later steps
// depend on that order: line lookup stops at the first section that lies too far down, and a
// property finds its getter and setter by searching backwards through what was already added. The
// sections hold their own copies of all texts, so they outlive the tree.
OV_DEFINE_CLASS(TPasFileSection, "OvPasFileSectionParser") {}
OV_DEFINE_CLASS(TPasFileSectionMethodBase, "OvPasFileSectionParser") {}
OV_DEFINE_CLASS(TPasFileSectionMethod, "OvPasFileSectionParser") {}
OV_DEFINE_CLASS(TPasFileSectionMethodDecl, "OvPasFileSectionParser") {}
OV_DEFINE_CLASS(TPasFileSectionTypeDecl, "OvPasFileSectionParser") {}
OV_DEFINE_CLASS(TPasFileSectionPropertyDecl, "OvPasFileSectionParser") {}
OV_DEFINE_CLASS(TPasFileSectionField, "OvPasFileSectionParser") {}
OV_DEFINE_CLASS(TPasFileSectionConstant, "OvPasFileSectionParser") {}
OV_DEFINE_CLASS(TPasFileSectionVariable, "OvPasFileSectionParser") {}
OV_DEFINE_CLASS(TSectionParseResults, "OvPasFileSectionParser") {}

using pasparser::TSyntaxNode;
using NT = pasparser::TSyntaxNodeType;
using AN = pasparser::TAttributeName;

// --- sections ----------------------------------------------------------------------------------------

TPasFileSection::TPasFileSection()
    : FLine(-1), FLocation(TInterfaceImplementation::iiUnknown), FKind(TOvPasFileSectionKind::fsNone) {}

TPasFileSection::TPasFileSection(int32_t NodeLine, TInterfaceImplementation Location, TOvPasFileSectionKind Kind,
                                 IOvPasFileSection* Parent)
    : FLine(NodeLine + 1), FLocation(Location), FKind(Kind), FParent(Parent) {}

// MethodName, TypeName and ResultType are neighbours of the same type, so swapped arguments still
// compile. TypeName is empty for a routine outside any type.
TPasFileSectionMethodBase::TPasFileSectionMethodBase(int32_t NodeLine, TInterfaceImplementation Location,
                                                     TOvPasFileSectionKind Kind, TOvMethodKind MethodKind,
                                                     std::string MethodName, std::string TypeName,
                                                     std::string ResultType, bool IsClassMethod)
    : TPasFileSection(NodeLine, Location, Kind),
      FMethodKind(MethodKind),
      FMethodName(std::move(MethodName)),
      FTypeName(std::move(TypeName)),
      FResultType(std::move(ResultType)),
      FIsClassMethod(IsClassMethod) {}

TPasFileSectionTypeDecl::TPasFileSectionTypeDecl(int32_t NodeLine, std::string TypeName, std::string TypeKind,
                                                 TInterfaceImplementation Location)
    : TPasFileSection(NodeLine, Location, TOvPasFileSectionKind::fsTypeDecl),
      FTypeKind(std::move(TypeKind)),
      FTypeName(std::move(TypeName)) {}

// Setter comes before Getter here, and both have the same pointer type, so the compiler does not
// notice a swap. Either may be null when the property has no such clause or its accessor was not
// found.
TPasFileSectionPropertyDecl::TPasFileSectionPropertyDecl(int32_t NodeLine, IOvPasFileSection* Setter,
                                                         IOvPasFileSection* Getter, std::string OwnerTypeName,
                                                         std::string ResultType, std::string PropertyName,
                                                         TInterfaceImplementation Location)
    : TPasFileSection(NodeLine, Location, TOvPasFileSectionKind::fsPropertyDecl),
      FPropertyName(std::move(PropertyName)),
      FOwnerTypeName(std::move(OwnerTypeName)),
      FResultType(std::move(ResultType)),
      FSetter(Setter),
      FGetter(Getter) {}

TPasFileSectionField::TPasFileSectionField(int32_t NodeLine, std::string FieldName, std::string FieldType,
                                           std::string OwnerType, TInterfaceImplementation Location)
    : TPasFileSection(NodeLine, Location, TOvPasFileSectionKind::fsField),
      FFieldName(std::move(FieldName)),
      FFieldType(std::move(FieldType)),
      FOwnerType(std::move(OwnerType)) {}

// The texts come in the order value, type, name, the reverse of the order in which the members are
// set below. Parent is null for a constant at unit level, otherwise it is the enclosing type or
// method.
TPasFileSectionConstant::TPasFileSectionConstant(int32_t NodeLine, IOvPasFileSection* Parent, std::string Value,
                                                 std::string Type, std::string Name, TInterfaceImplementation Location)
    : TPasFileSection(NodeLine, Location, TOvPasFileSectionKind::fsConstant, Parent),
      FConstName(std::move(Name)),
      FConstType(std::move(Type)),
      FConstValue(std::move(Value)) {}

// As with constants, the type comes before the name in the arguments.
TPasFileSectionVariable::TPasFileSectionVariable(int32_t NodeLine, IOvPasFileSection* Parent, std::string Type,
                                                 std::string Name, TInterfaceImplementation Location)
    : TPasFileSection(NodeLine, Location, TOvPasFileSectionKind::fsVariable, Parent),
      FVarName(std::move(Name)),
      FVarType(std::move(Type)) {}

// --- results -----------------------------------------------------------------------------------------

rtl::IPtr<IOvPasFileParseResults> TSectionParseResults::Filter(const TOvPasFileParseResultsFilter& Predicate) {
  // The new list shares the section objects with this one and keeps their order, so line lookup
  // works on it too. An empty predicate selects nothing, not everything.
  auto Result = rtl::New<TSectionParseResults>(FFilename);
  for (const auto& Section : FData)
    if (Predicate && Predicate(Section.Get())) Result->FData.push_back(Section);
  return rtl::IPtr<IOvPasFileParseResults>(Result.Get());
}

rtl::IPtr<IOvPasFileSection> TSectionParseResults::GetSectionAtOrAboveLine(int32_t LineNum) {
  // Stored lines are one more than the 1-based line; the last section started at or above it wins.
  rtl::IPtr<IOvPasFileSection> Found;
  // The early exit relies on ascending line numbers. A section inserted out of order would hide
  // those after it.
  for (const auto& Section : FData) {
    if (Section->GetLineNumber() > static_cast<int64_t>(LineNum) + 1) break;
    Found = Section;
  }
  // Above the first section, or in an empty list, the caller gets a blank section of kind fsNone
  // with line -1, so the result is never null.
  if (!Found) return rtl::NewAs<IOvPasFileSection, TPasFileSection>();
  return Found;
}

// Unlike the line lookup, this answers an index out of range with null.
rtl::IPtr<IOvPasFileSection> TSectionParseResults::GetItem(int32_t Index) {
  if (Index < 0 || Index >= GetCount()) return nullptr;
  return FData[static_cast<size_t>(Index)];
}

void TSectionParseResults::AddSection(IOvPasFileSection* Section) { FData.emplace_back(Section); }

// The index is clamped rather than refused: with five sections, -3 inserts at the front and 99
// appends. Keeping the lines ascending is up to the caller.
void TSectionParseResults::InsertSection(int32_t AtIndex, IOvPasFileSection* Section) {
  if (AtIndex < 0) AtIndex = 0;
  if (AtIndex > GetCount()) AtIndex = GetCount();
  FData.insert(FData.begin() + AtIndex, rtl::IPtr<IOvPasFileSection>(Section));
}

// --- the walk ----------------------------------------------------------------------------------------

namespace {

// Makes an owned copy. Sections are kept after the tree is gone, so they must not hold views of
// its texts.
std::string Text(std::string_view S) { return std::string(S); }

// Kind-specific sections reach IOvPasFileSection along two paths; this one is the section's own.
IOvPasFileSection* AsSection(TPasFileSection* Section) { return Section; }

std::string NameOf(const TSyntaxNode* Node) {
  return Node ? Text(Node->GetAttribute(AN::anName)) : std::string();
}

// The node's name with its type arguments (else type parameters): "TFoo<T, U>".
std::string NameWithTypeArgs(const TSyntaxNode* Node) {
  // A name that already contains '>' carries its arguments, and adding them again would give
  // "TFoo<T><T>".
  std::string Name = NameOf(Node);
  if (!Node || Name.find('>') != std::string::npos) return Name;
  const TSyntaxNode* Args = Node->FindNode(NT::ntTypeArgs);
  if (!Args) Args = Node->FindNode(NT::ntTypeParams);
  if (!Args) return Name;
  std::string Collected;
  int Count = 0;
  for (const auto& Child : Args->ChildNodes()) {
    // An argument list holds the types directly, while a parameter list wraps each one in a type
    // parameter node. Children of other kinds, and parameters without a type node, are passed
    // over.
    const TSyntaxNode* Type = nullptr;
    if (Child->GetTyp() == NT::ntType)
      Type = Child;
    else if (Child->GetTyp() == NT::ntTypeParam)
      Type = Child->FindNode(NT::ntType);
    if (!Type) continue;
    if (Count++ > 0) Collected += ", ";
    Collected += NameOf(Type);
  }
  // Count holds the types really found, so a list without any gives the bare name and not
  // "TFoo<>".
  return Count > 0 ? Name + "<" + Collected + ">" : Name;
}

// The type text of a node: its type attribute, else its type child's, else that child's name.
std::string TypeText(const TSyntaxNode* Node) {
  // Node must not be null here, unlike in NameOf; callers check optional nodes such as the return
  // type first.
  if (Node->HasAttribute(AN::anType)) return Text(Node->GetAttribute(AN::anType));
  const TSyntaxNode* Type = Node->FindNode(NT::ntType);
  if (!Type) return {};
  if (Type->HasAttribute(AN::anType)) return Text(Type->GetAttribute(AN::anType));
  return NameWithTypeArgs(Type);
}

// Class, record and interface come back in the spelling they were given, so "CLASS" stays "CLASS";
// the other known kinds are replaced by fixed words. Anything else, such as the name of an aliased
// type, gives an empty text.
std::string TypeKindText(const std::string& Raw) {
  for (const char* Kept : {"class", "record", "interface"})
    if (rtl::SameText(Raw, Kept)) return Raw;
  if (rtl::SameText(Raw, "enum")) return "enumeration";
  if (rtl::SameText(Raw, "SetOf")) return "set";
  if (rtl::SameText(Raw, "ArrayOf")) return "array";
  return {};
}

// One walker serves one tree and one result list. It does not own the results, which must outlive
// it, and its member map is keyed by the addresses of sections that the results keep alive.
class TSectionWalker {
public:
  explicit TSectionWalker(IOvPasFileParseResultsInternal* Results) : FResults(Results) {}

  void Walk(const TSyntaxNode& Root) {
    // Only interface and implementation nodes directly under the root are entered; a tree with
    // neither adds no sections. Each heading is added before its contents to keep the list in
    // source order.
    for (const auto& Child : Root.ChildNodes()) {
      if (Child->GetTyp() == NT::ntInterface) {
        AddPlain(*Child, TOvPasFileSectionKind::fsInterface, TInterfaceImplementation::iiInterface);
        WalkPart(*Child, TInterfaceImplementation::iiInterface);
      } else if (Child->GetTyp() == NT::ntImplementation) {
        AddPlain(*Child, TOvPasFileSectionKind::fsImplementation, TInterfaceImplementation::iiImplementation);
        WalkPart(*Child, TInterfaceImplementation::iiImplementation);
      }
    }
    if (FResults->GetCount() > 0 && FResults->GetItem(0)->GetLineNumber() > 1)
      FResults->InsertSection(0, rtl::NewAs<IOvPasFileSection, TPasFileSection>(
                                     1, TInterfaceImplementation::iiUnit, TOvPasFileSectionKind::fsUnit)
                                     .Get());
  }

private:
  using TLoc = TInterfaceImplementation;

  // Creates a section and appends it at once, so the order of Add calls is the order of the list.
  // The results hold a reference of their own, which keeps the raw pointers used as parents and
  // map keys valid after the returned one is released.
  template <class T, class... A>
  rtl::IPtr<T> Add(A&&... Args) {
    auto Section = rtl::New<T>(std::forward<A>(Args)...);
    FResults->AddSection(AsSection(Section.Get()));
    return Section;
  }

  void AddPlain(const TSyntaxNode& Node, TOvPasFileSectionKind Kind, TLoc L) {
    Add<TPasFileSection>(Node.GetLine(), L, Kind);
  }

  // An empty type name and a null parent mark unit level. The null parent also makes constant and
  // variable blocks add a heading section of their own.
  void WalkPart(const TSyntaxNode& Part, TLoc L) {
    for (const auto& Child : Part.ChildNodes()) {
      switch (Child->GetTyp()) {
        case NT::ntTypeSection: WalkTypeSection(*Child, "", L); break;
        case NT::ntUses: AddPlain(*Child, TOvPasFileSectionKind::fsUses, L); break;
        case NT::ntVariables: WalkVariables(*Child, nullptr, L); break;
        case NT::ntConstants: WalkConstants(*Child, nullptr, L); break;
        case NT::ntMethod: WalkMethod(*Child, "", L); break;
        default: break;
      }
    }
  }

  // Prefix is the full name of the enclosing type, empty at unit level. A type TInner nested in
  // TOuter becomes "TOuter.TInner", and deeper nesting extends the name in the same way.
  void WalkTypeSection(const TSyntaxNode& Section, const std::string& Prefix, TLoc L) {
    AddPlain(Section, TOvPasFileSectionKind::fsType, L);
    for (const auto& Decl : Section.ChildNodes()) {
      if (Decl->GetTyp() != NT::ntTypeDecl || !Decl->HasAttribute(AN::anName)) continue;
      const TSyntaxNode* TypeChild = Decl->FindNode(NT::ntType);
      if (!Decl->HasAttribute(AN::anType) && !TypeChild) continue;
      std::string TypeName = NameWithTypeArgs(Decl);
      if (!Prefix.empty()) TypeName = Prefix + "." + TypeName;
      // The declaration has to be added before its members: FindAccessor takes it as the upper end
      // of the type when it searches backwards.
      auto Owner = Add<TPasFileSectionTypeDecl>(Decl->GetLine(), TypeName, TypeKindText(TypeText(Decl)), L);
      if (TypeChild) WalkTypeBody(*TypeChild, AsSection(Owner.Get()), TypeName, *Decl, L);
    }
  }

  // Visibility nodes are only containers, so the walk goes into them with the same owner and type
  // name, and their members count as direct members of the type. Constants and variables receive
  // the owner as parent and therefore get no heading section.
  void WalkTypeBody(const TSyntaxNode& Body, IOvPasFileSection* Owner, const std::string& TypeName,
                    const TSyntaxNode& OwnerNode, TLoc L) {
    for (const auto& Child : Body.ChildNodes()) {
      switch (Child->GetTyp()) {
        case NT::ntField: WalkField(*Child, TypeName, OwnerNode, L); break;
        case NT::ntMethod: WalkMethod(*Child, TypeName, L); break;
        case NT::ntPrivate:
        case NT::ntProtected:
        case NT::ntPublic:
        case NT::ntPublished:
        case NT::ntStrictPrivate:
        case NT::ntStrictProtected: WalkTypeBody(*Child, Owner, TypeName, OwnerNode, L); break;
        case NT::ntProperty: WalkProperty(*Child, TypeName, L); break;
        case NT::ntTypeSection: WalkTypeSection(*Child, TypeName, L); break;
        case NT::ntConstants:
        case NT::ntConstant: WalkConstants(*Child, Owner, L); break;
        case NT::ntVariables: WalkVariables(*Child, Owner, L); break;
        default: break;
      }
    }
  }

  void WalkField(const TSyntaxNode& Field, const std::string& TypeName, const TSyntaxNode& OwnerNode, TLoc L) {
    const TSyntaxNode* Name = Field.FindNode(NT::ntName);
    if (!Name || !Name->IsValued()) return;
    // The section takes the line of the field's name. Its owner text is the plain name of the
    // declaration, such as "TInner", while the map below keeps the full one, such as
    // "TOuter.TInner<T>", which tells apart types with the same short name.
    auto Section = Add<TPasFileSectionField>(Name->GetLine(), Text(Name->GetValue()), NameOf(Field.FindNode(NT::ntType)),
                                             NameOf(&OwnerNode), L);
    FMemberOwners.emplace(AsSection(Section.Get()), TypeName);
  }

  // The field or method declaration named Accessor among the members of the type TypeName declared
  // above: the search runs backwards and stops at that type's own declaration. Members of other types
  // (nested ones among them) never answer.
  IOvPasFileSection* FindAccessor(const std::string& Accessor, const std::string& TypeName) {
    if (Accessor.empty()) return nullptr;
    // Take a type TFoo with a field FCount, then a nested type TBar, then a property that reads
    // FCount. Going backwards, the members of TBar fail the owner test, TBar's declaration is
    // skipped because its name differs, and FCount is found before TFoo's own declaration ends the
    // search. A member declared after the property is not in the list yet and gives null.
    for (int32_t I = FResults->GetCount() - 1; I >= 0; --I) {
      rtl::IPtr<IOvPasFileSection> Section = FResults->GetItem(I);
      if (auto Decl = rtl::Supports<IOvPasFileSectionTypeDecl>(Section)) {
        if (rtl::SameText(Decl->GetTypeName(), TypeName)) return nullptr;
        continue;
      }
      auto Owner = FMemberOwners.find(Section.Get());
      // Headings, constants, variables and method bodies are not in the map and drop out here. The
      // exact comparison is enough because both names are the same string built in
      // WalkTypeSection, whereas identifiers from the source are compared without regard to case.
      if (Owner == FMemberOwners.end() || Owner->second != TypeName) continue;
      if (auto Method = rtl::Supports<IOvPasFileSectionMethod>(Section)) {
        if (Section->GetKind() == TOvPasFileSectionKind::fsMethodDecl && rtl::SameText(Method->GetNameOfMethod(), Accessor))
          return Section.Get();
      } else if (auto Field = rtl::Supports<IOvPasFileSectionField>(Section)) {
        if (rtl::SameText(Field->GetFieldName(), Accessor)) return Section.Get();
      }
    }
    return nullptr;
  }

  // A missing clause or one without an identifier gives an empty name, which FindAccessor answers
  // with null.
  static std::string AccessorName(const TSyntaxNode& Property, NT Clause) {
    const TSyntaxNode* Node = Property.FindNode(Clause);
    return Node ? NameOf(Node->FindNode(NT::ntIdentifier)) : std::string();
  }

  void WalkProperty(const TSyntaxNode& Property, const std::string& TypeName, TLoc L) {
    if (!Property.HasAttribute(AN::anName)) return;
    // Stays empty for a property that states no type of its own.
    std::string ResultType = NameOf(Property.FindNode(NT::ntType));
    IOvPasFileSection* Getter = FindAccessor(AccessorName(Property, NT::ntRead), TypeName);
    IOvPasFileSection* Setter = FindAccessor(AccessorName(Property, NT::ntWrite), TypeName);
    Add<TPasFileSectionPropertyDecl>(Property.GetLine(), Setter, Getter, TypeName, ResultType, NameOf(&Property), L);
  }

  // Only constants whose value expression has a literal get a section; the others are left out
  // without an error. The check of the node type lets WalkConstants pass in any node.
  void WalkConstant(const TSyntaxNode& Constant, IOvPasFileSection* Parent, TLoc L) {
    if (Constant.GetTyp() != NT::ntConstant) return;
    const TSyntaxNode* Name = Constant.FindNode(NT::ntName);
    const TSyntaxNode* Value = Constant.FindNode(NT::ntValue);
    if (!Name || !Name->IsValued() || !Value) return;
    const TSyntaxNode* Expression = Value->FindNode(NT::ntExpression);
    const TSyntaxNode* Literal = Expression ? Expression->FindNode(NT::ntLiteral) : nullptr;
    if (!Literal || !Literal->IsValued()) return;
    Add<TPasFileSectionConstant>(Constant.GetLine(), Parent, Text(Literal->GetValue()),
                                 NameOf(Constant.FindNode(NT::ntType)), Text(Name->GetValue()), L);
  }

  void WalkConstants(const TSyntaxNode& Node, IOvPasFileSection* Parent, TLoc L) {
    if (Node.GetTyp() == NT::ntConstants && !Parent) AddPlain(Node, TOvPasFileSectionKind::fsConst, L);
    // This call serves a node that is itself a single constant, as a type body can contain; for a
    // block it returns at once. In the loop below it is the other way round, since the parts of a
    // single constant are not constants and are rejected.
    WalkConstant(Node, Parent, L);
    for (const auto& Child : Node.ChildNodes()) WalkConstant(*Child, Parent, L);
  }

  void WalkVariables(const TSyntaxNode& Block, IOvPasFileSection* Parent, TLoc L) {
    if (!Parent) AddPlain(Block, TOvPasFileSectionKind::fsVar, L);
    for (const auto& Var : Block.ChildNodes()) {
      if (Var->GetTyp() != NT::ntVariable) continue;
      const TSyntaxNode* Name = Var->FindNode(NT::ntName);
      std::string TypeName = NameOf(Var->FindNode(NT::ntType));
      // A variable whose type node has no name is left out as well as one without a name.
      if (!Name || !Name->IsValued() || TypeName.empty()) continue;
      Add<TPasFileSectionVariable>(Var->GetLine(), Parent, TypeName, Text(Name->GetValue()), L);
    }
  }

  void WalkMethod(const TSyntaxNode& Method, const std::string& TypeName, TLoc L) {
    if (!Method.HasAttribute(AN::anName)) return;
    const TSyntaxNode* ReturnType = Method.FindNode(NT::ntReturnType);
    // Without a kind attribute, a return type decides between function and procedure. Kinds other
    // than the four below stay mkUnknown and get no result type, even if the node has one.
    std::string KindText = Method.HasAttribute(AN::anKind) ? Text(Method.GetAttribute(AN::anKind))
                                                           : (ReturnType ? "function" : "procedure");
    TOvMethodKind Kind = TOvMethodKind::mkUnknown;
    if (KindText == "procedure") Kind = TOvMethodKind::mkProcedure;
    else if (KindText == "function") Kind = TOvMethodKind::mkFunction;
    else if (KindText == "constructor") Kind = TOvMethodKind::mkConstructor;
    else if (KindText == "destructor") Kind = TOvMethodKind::mkDestructor;
    bool IsClass = rtl::SameText(Method.GetAttribute(AN::anClass), "true");
    std::string ResultType = Kind == TOvMethodKind::mkFunction && ReturnType ? TypeText(ReturnType) : std::string();
    std::string Name = NameOf(&Method);
    rtl::IPtr<IOvPasFileSection> Section;
    // A method without a statement block is a declaration, whether in a type or at unit level; one
    // with a block is an implementation. Only declarations enter the owner map, so a property
    // refers to the declaration and not to the body.
    if (!Method.FindNode(NT::ntStatements)) {
      auto Decl = Add<TPasFileSectionMethodDecl>(Method.GetLine(), L, Kind, Name, TypeName, ResultType, IsClass);
      Section = AsSection(Decl.Get());
      FMemberOwners.emplace(Section.Get(), TypeName);
    } else {
      // An implementation names its type itself, so the TypeName argument is not used here:
      // "TFoo.Run" gives owner "TFoo" and name "Run", a plain "Run" gives an empty owner.
      size_t Dot = Name.find('.');
      std::string Owner = Dot == std::string::npos ? std::string() : Name.substr(0, Dot);
      std::string Own = Dot == std::string::npos ? Name : Name.substr(Dot + 1);
      auto Body = Add<TPasFileSectionMethod>(Method.GetLine(), L, Kind, Own, Owner, ResultType, IsClass);
      Section = AsSection(Body.Get());
    }
    // Local constants and variables follow their method in the list with it as parent. Other
    // children, local routines among them, are not entered.
    for (const auto& Child : Method.ChildNodes()) {
      if (Child->GetTyp() == NT::ntConstants)
        WalkConstants(*Child, Section.Get(), L);
      else if (Child->GetTyp() == NT::ntVariables)
        WalkVariables(*Child, Section.Get(), L);
    }
  }

  IOvPasFileParseResultsInternal* FResults;
  // The full name of the type each field and method declaration belongs to ("" outside types).
  std::unordered_map<IOvPasFileSection*, std::string> FMemberOwners;
};

}  // namespace

// Built on first use and kept until the program ends, so callers may hold the reference. Every
// parse gets these symbols, and a change here can alter which conditional parts of a source yield
// sections.
const std::vector<std::string>& PascalParseDefines() {
  static const std::vector<std::string> Defines = {"MSWINDOWS", "WIN32", "CPUX86", "UNICODE",
                                                   "RTLVersion=35", "CompilerVersion=35"};
  return Defines;
}

// False means the text was too large, the parser or the walk threw, or the tree came out empty.
// Results is not cleared on failure, so sections added before an exception in the walk remain in
// it. True does not promise sections, since only the children of the root are checked. The
// parameter Text hides the helper function of that name in this body.
bool ParsePascalFileSections(const std::string& Text, IOvPasFileParseResultsInternal* Results,
                             pasparser::TStringPool* Pool) {
  if (Text.size() > MaxPascalSourceBytes) return false;
  try {
    pasparser::TPasSyntaxTreeBuilder Builder;
    for (const std::string& D : PascalParseDefines()) Builder.AddDefine(D);
    // The implementation part has to be parsed too, as method bodies and their local declarations
    // come from there.
    Builder.SetInterfaceOnly(false);
    Builder.SetStringPool(Pool);
    pasparser::TSyntaxTree Root = Builder.Run(Text);
    TSectionWalker(Results).Walk(*Root);
    return Root->HasChildren();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace penmark
