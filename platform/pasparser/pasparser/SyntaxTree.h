#pragma once
// The syntax tree of a Pascal source file.
//
// Every node has a type, the 1-based line and column where it starts, its parent and its children in
// source order, and a few named attributes (a declaration's name, a type's kind, a method's kind ...).
// Names and literals are valued nodes: they carry the text they stand for. Attribute and value texts
// are views into a string pool (the builder's own, or one the caller hands in); the tree keeps its own
// pool alive, a caller's pool must outlive the trees built with it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "rtl/Exceptions.h"

namespace pasparser {

// Every node type, in ordinal order.
#define OV_PAS_NODE_TYPES(X) \
  X(ntUnknown) X(ntUnit) X(ntProgram) X(ntLibrary) X(ntPackage) X(ntInterface) X(ntImplementation) \
  X(ntInitialization) X(ntFinalization) X(ntUses) X(ntUsedUnit) X(ntRequires) X(ntContains) X(ntExports) \
  X(ntExportedItem) X(ntTypeSection) X(ntTypeDecl) X(ntType) X(ntTypeArgs) X(ntTypeParams) X(ntTypeParam) \
  X(ntConstraints) X(ntConstraint) X(ntHeritage) X(ntHelperFor) X(ntGuid) X(ntEnumElement) X(ntBounds) \
  X(ntDimension) X(ntField) X(ntName) X(ntMethod) X(ntParameters) X(ntParameter) X(ntReturnType) X(ntDirectives) \
  X(ntDirective) X(ntExternal) X(ntResolution) X(ntPrivate) X(ntProtected) X(ntPublic) X(ntPublished) \
  X(ntAutomated) X(ntStrictPrivate) X(ntStrictProtected) X(ntProperty) X(ntRead) X(ntWrite) X(ntStored) \
  X(ntDefault) X(ntIndex) X(ntImplements) X(ntConstants) X(ntConstant) X(ntResourceStrings) X(ntResourceString) \
  X(ntValue) X(ntVariables) X(ntVariable) X(ntAbsolute) X(ntLabels) X(ntAttributes) X(ntAttribute) \
  X(ntVariantSection) X(ntVariant) X(ntCaseLabels) X(ntRecordConstant) X(ntRecordConstantField) X(ntArrayConstant) \
  X(ntStatements) X(ntAsm) X(ntAssign) X(ntCall) X(ntIf) X(ntThen) X(ntElse) X(ntCase) X(ntCaseSelector) \
  X(ntCaseLabel) X(ntCaseElse) X(ntFor) X(ntForIn) X(ntTo) X(ntDownTo) X(ntWhile) X(ntRepeat) X(ntWith) \
  X(ntTry) X(ntExcept) X(ntFinally) X(ntExceptionHandler) X(ntExceptElse) X(ntRaise) X(ntAt) X(ntGoto) \
  X(ntLabel) X(ntInlineVariable) X(ntInlineConstant) X(ntEmptyStatement) X(ntExpression) X(ntLiteral) \
  X(ntIdentifier) X(ntNil) X(ntInherited) X(ntAnonymousMethod) X(ntDot) X(ntIndexed) X(ntDeref) X(ntAddr) \
  X(ntSet) X(ntElement) X(ntRange) X(ntArguments) X(ntFormat) X(ntAdd) X(ntSub) X(ntMul) X(ntFDiv) \
  X(ntDiv) X(ntMod) X(ntAnd) X(ntOr) X(ntXor) X(ntShl) X(ntShr) X(ntNot) X(ntNegate) X(ntPositive) \
  X(ntEqual) X(ntNotEqual) X(ntLower) X(ntLowerEqual) X(ntGreater) X(ntGreaterEqual) X(ntIn) X(ntIs) \
  X(ntAs)

enum class TSyntaxNodeType {
#define OV_PAS_NODE_ENUM(N) N,
  OV_PAS_NODE_TYPES(OV_PAS_NODE_ENUM)
#undef OV_PAS_NODE_ENUM
};

// The node type's name ("ntTypeDecl"), for messages and dumps.
std::string_view SyntaxNodeTypeName(TSyntaxNodeType Typ);

enum class TAttributeName {
  anName,      // declarations, identifiers, types that are named
  anType,      // a type's kind ("class", "record", "enum" ...); a literal's kind
  anKind,      // a method's kind ("procedure", "function", "constructor", "destructor", "operator")
  anClass,     // "true" on class methods, class properties and class variables
  anForwarded, // "true" on forward class declarations
  anAbstract,  // "true" on abstract and sealed classes ("abstract" or "sealed" as the value)
  anPacked,    // "true" on packed types
  anPath,      // the file of a used unit ("in 'Path'")
  anVisibility // "strict" on strict visibility blocks
};

// The parser's error: a fault in the text (a token that cannot stand where it is, an unterminated
// string or comment, a broken directive), at a 1-based line and column.
class EParserException : public rtl::Exception {
public:
  EParserException(int32_t Line, int32_t Col, const std::string& Msg);
  int32_t Line() const { return FLine; }
  int32_t Col() const { return FCol; }
  const char* ClassName() const noexcept override { return "EParserException"; }

private:
  int32_t FLine, FCol;
};

// The tree builder's error: the tokens were fine but they do not form the declaration the builder
// expected (a method body without a heading, a nesting too deep to build).
class ESyntaxTreeException : public rtl::Exception {
public:
  ESyntaxTreeException(int32_t Line, int32_t Col, const std::string& Msg);
  int32_t Line() const { return FLine; }
  int32_t Col() const { return FCol; }
  const char* ClassName() const noexcept override { return "ESyntaxTreeException"; }

private:
  int32_t FLine, FCol;
};

// Interned strings: each distinct text is kept once, at a stable address.
class TStringPool {
public:
  std::string_view Intern(std::string_view Text);
  size_t Count() const { return FStrings.size(); }
  void Clear() { FStrings.clear(); }

private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view S) const noexcept { return std::hash<std::string_view>{}(S); }
  };
  std::unordered_set<std::string, Hash, std::equal_to<>> FStrings;
};

class TSyntaxNode {
public:
  TSyntaxNode(TSyntaxNodeType Typ, int32_t Line, int32_t Col) : FTyp(Typ), FLine(Line), FCol(Col) {}
  TSyntaxNode(const TSyntaxNode&) = delete;
  TSyntaxNode& operator=(const TSyntaxNode&) = delete;

  TSyntaxNodeType GetTyp() const { return FTyp; }
  int32_t GetLine() const { return FLine; }
  int32_t GetCol() const { return FCol; }
  TSyntaxNode* GetParentNode() const { return FParent; }

  const std::vector<std::unique_ptr<TSyntaxNode>>& ChildNodes() const { return FChildren; }
  bool HasChildren() const { return !FChildren.empty(); }
  // The first direct child of that type, or nullptr.
  TSyntaxNode* FindNode(TSyntaxNodeType Typ) const;

  bool HasAttribute(TAttributeName Name) const;
  // The attribute's text; empty when the node has none.
  std::string_view GetAttribute(TAttributeName Name) const;
  void SetAttribute(TAttributeName Name, std::string_view Value);

  // Names and literals carry a value.
  bool IsValued() const { return FValued; }
  std::string_view GetValue() const { return FValue; }
  void SetValue(std::string_view Value) {
    FValue = Value;
    FValued = true;
  }

  TSyntaxNode* AddChild(std::unique_ptr<TSyntaxNode> Child);
  TSyntaxNode* AddChild(TSyntaxNodeType Typ, int32_t Line, int32_t Col) {
    return AddChild(std::make_unique<TSyntaxNode>(Typ, Line, Col));
  }
  // Takes the last child out (the builder re-parents an operand under the operator that follows it).
  std::unique_ptr<TSyntaxNode> ExtractLastChild();

  // Keeps the pool the tree's texts live in (set on the root by the builder).
  void KeepPool(std::shared_ptr<TStringPool> Pool) { FPool = std::move(Pool); }

private:
  TSyntaxNodeType FTyp;
  int32_t FLine, FCol;
  TSyntaxNode* FParent = nullptr;
  bool FValued = false;
  std::string_view FValue;
  // Most nodes carry at most three attributes: those are kept in the node, more in FMoreAttributes.
  static constexpr size_t InlineAttributes = 3;
  std::pair<TAttributeName, std::string_view> FAttributes[InlineAttributes];
  uint8_t FAttributeCount = 0;
  std::vector<std::pair<TAttributeName, std::string_view>> FMoreAttributes;
  std::vector<std::unique_ptr<TSyntaxNode>> FChildren;
  std::shared_ptr<TStringPool> FPool;
};

// An indented text form of a tree (type, line, attributes, value), for tests and diagnostics.
std::string DumpTree(const TSyntaxNode& Node);

}  // namespace pasparser
