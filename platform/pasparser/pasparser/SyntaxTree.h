#pragma once
// The syntax tree of a Pascal source file.
//
// Every node has a type, the 1-based line and column where it starts, its parent and its children in
// source order, and a few named attributes (a declaration's name, a type's kind, a method's kind ...).
// Names and literals are valued nodes: they carry the text they stand for. Attribute and value texts
// are views into a string pool (the builder's own, or one the caller hands in); the tree keeps its own
// pool alive, a caller's pool must outlive the trees built with it. Nodes live in their tree's arena
// (a node is about 70 bytes with its links and one attribute) and go with the tree.
#include <cstddef>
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

enum class TSyntaxNodeType : uint8_t {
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

class TSyntaxNode;

// Where a tree's nodes live: blocks taken from the heap one after the other (each twice the last, up
// to 1 MiB), handed out front to back and freed all at once with the tree. Nodes hold nothing that
// needs a destructor.
class TSyntaxArena {
public:
  TSyntaxArena() = default;
  TSyntaxArena(const TSyntaxArena&) = delete;
  TSyntaxArena& operator=(const TSyntaxArena&) = delete;

  TSyntaxNode* NewNode(TSyntaxNodeType Typ, int32_t Line, int32_t Col);
  // A copy of Node and everything below it, in this arena.
  TSyntaxNode* Clone(const TSyntaxNode& Node);
  // The bytes taken from the heap so far.
  size_t Reserved() const { return FReserved; }

private:
  friend class TSyntaxNode;
  void* Allocate(size_t Size);

  std::vector<std::unique_ptr<std::byte[]>> FBlocks;
  std::byte* FNext = nullptr;
  size_t FLeft = 0;
  size_t FReserved = 0;
};

// The children of a node, front to back (a forward range of TSyntaxNode*).
class TSyntaxNodeRange {
public:
  class iterator {
  public:
    using value_type = TSyntaxNode*;
    using difference_type = std::ptrdiff_t;
    iterator() = default;
    explicit iterator(TSyntaxNode* Node) : FNode(Node) {}
    TSyntaxNode* operator*() const { return FNode; }
    iterator& operator++();
    iterator operator++(int) {
      iterator Old = *this;
      ++*this;
      return Old;
    }
    bool operator==(const iterator& Other) const { return FNode == Other.FNode; }

  private:
    TSyntaxNode* FNode = nullptr;
  };
  explicit TSyntaxNodeRange(TSyntaxNode* First) : FFirst(First) {}
  iterator begin() const { return iterator(FFirst); }
  iterator end() const { return iterator(); }
  bool empty() const { return FFirst == nullptr; }
  // Counted and reached by walking (for tests and small lists).
  size_t size() const;
  TSyntaxNode* operator[](size_t Index) const;

private:
  TSyntaxNode* FFirst;
};

class TSyntaxNode {
public:
  TSyntaxNode(const TSyntaxNode&) = delete;
  TSyntaxNode& operator=(const TSyntaxNode&) = delete;

  TSyntaxNodeType GetTyp() const { return FTyp; }
  int32_t GetLine() const { return FLine; }
  int32_t GetCol() const { return FCol; }
  TSyntaxNode* GetParentNode() const { return FParent; }

  TSyntaxNodeRange ChildNodes() const { return TSyntaxNodeRange(FFirstChild); }
  bool HasChildren() const { return FFirstChild != nullptr; }
  TSyntaxNode* FirstChild() const { return FFirstChild; }
  TSyntaxNode* NextSibling() const { return FNextSibling; }
  // The first direct child of that type, or nullptr.
  TSyntaxNode* FindNode(TSyntaxNodeType Typ) const;

  bool HasAttribute(TAttributeName Name) const { return FindAttribute(static_cast<uint8_t>(Name)) != nullptr; }
  // The attribute's text; empty when the node has none.
  std::string_view GetAttribute(TAttributeName Name) const { return TextOf(FindAttribute(static_cast<uint8_t>(Name))); }
  // The text must outlive the tree (the builder interns it into the tree's pool).
  void SetAttribute(TAttributeName Name, std::string_view Value) { Store(static_cast<uint8_t>(Name), Value); }

  // Names and literals carry a value.
  bool IsValued() const { return FindAttribute(ValueSlot) != nullptr; }
  std::string_view GetValue() const { return TextOf(FindAttribute(ValueSlot)); }
  void SetValue(std::string_view Value) { Store(ValueSlot, Value); }

  // Appends Child, a node of the same arena without a parent.
  TSyntaxNode* AddChild(TSyntaxNode* Child);
  // Takes the last child out (the builder re-parents an operand under the operator that follows it).
  TSyntaxNode* ExtractLastChild();
  // Moves every child of Other to the end of this node's children.
  void TakeChildren(TSyntaxNode& Other);

private:
  friend class TSyntaxArena;
  struct TAttribute {
    TAttribute* Next;
    const char* Data;
    uint32_t Size;
    uint8_t Name;
  };
  static constexpr uint8_t ValueSlot = 0xFF;

  TSyntaxNode(TSyntaxArena& Arena, TSyntaxNodeType Typ, int32_t Line, int32_t Col)
      : FTyp(Typ), FLine(Line), FCol(Col), FArena(&Arena) {}
  const TAttribute* FindAttribute(uint8_t Name) const;
  static std::string_view TextOf(const TAttribute* A) { return A ? std::string_view(A->Data, A->Size) : std::string_view(); }
  void Store(uint8_t Name, std::string_view Value);

  TSyntaxNodeType FTyp;
  int32_t FLine, FCol;
  TSyntaxArena* FArena;
  TSyntaxNode* FParent = nullptr;
  TSyntaxNode* FFirstChild = nullptr;
  TSyntaxNode* FLastChild = nullptr;
  TSyntaxNode* FNextSibling = nullptr;
  TAttribute* FAttributes = nullptr;
};

// A built tree: its root, the arena its nodes live in and, when the builder made one, the pool its
// texts live in. Move-only; the nodes go with it.
class TSyntaxTree {
public:
  TSyntaxTree() = default;
  TSyntaxTree(std::unique_ptr<TSyntaxArena> Arena, TSyntaxNode* Root, std::shared_ptr<TStringPool> Pool)
      : FArena(std::move(Arena)), FRoot(Root), FPool(std::move(Pool)) {}
  // A tree moved from is empty.
  TSyntaxTree(TSyntaxTree&& Other) noexcept
      : FArena(std::move(Other.FArena)), FRoot(std::exchange(Other.FRoot, nullptr)), FPool(std::move(Other.FPool)) {}
  TSyntaxTree& operator=(TSyntaxTree&& Other) noexcept {
    FRoot = std::exchange(Other.FRoot, nullptr);
    FArena = std::move(Other.FArena);
    FPool = std::move(Other.FPool);
    return *this;
  }

  TSyntaxNode* Root() const { return FRoot; }
  TSyntaxNode* operator->() const { return FRoot; }
  TSyntaxNode& operator*() const { return *FRoot; }
  explicit operator bool() const { return FRoot != nullptr; }
  // The bytes the tree's nodes took from the heap.
  size_t ArenaBytes() const { return FArena ? FArena->Reserved() : 0; }

private:
  std::unique_ptr<TSyntaxArena> FArena;
  TSyntaxNode* FRoot = nullptr;
  std::shared_ptr<TStringPool> FPool;
};

// An indented text form of a tree (type, line, attributes, value), for tests and diagnostics.
std::string DumpTree(const TSyntaxNode& Node);

}  // namespace pasparser
