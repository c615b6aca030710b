/*
 * Stores syntax trees as linked nodes in an arena and prints them as text. Nodes and their
 * attributes are cut from the same growing blocks and released together, so a node taken out of a
 * tree keeps its memory until the arena goes. Texts are held as views, which is why the string
 * pool must live as long as the nodes. Children form a singly linked list with a pointer to its
 * last entry: appending is immediate, while indexing and removing the last child walk the list.
 */
#include "pasparser/SyntaxTree.h"

#include <algorithm>
#include <new>
#include <type_traits>

namespace pasparser {

namespace {

// Built from the same macro list as the enum, so a type's ordinal is its index here.
constexpr std::string_view NodeTypeNames[] = {
#define OV_PAS_NODE_NAME(N) #N,
    OV_PAS_NODE_TYPES(OV_PAS_NODE_NAME)
#undef OV_PAS_NODE_NAME
};

// Must follow the order of TAttributeName, as Dump uses the enum value as index: anPath is 7 and
// finds "path".
constexpr std::string_view AttributeNames[] = {"name",   "type",   "kind", "class",     "forwarded",
                                               "abstract", "packed", "path", "visibility"};

std::string Located(int32_t Line, int32_t Col, const std::string& Msg) {
  return Msg + " at line " + std::to_string(Line) + ", column " + std::to_string(Col);
}

// Goes through the attributes in enum order, not in stored order, so a clone prints like its
// original although its list is reversed.
void Dump(const TSyntaxNode& Node, int Depth, std::string& Out) {
  Out.append(static_cast<size_t>(Depth) * 2, ' ');
  Out += SyntaxNodeTypeName(Node.GetTyp());
  Out += " @" + std::to_string(Node.GetLine());
  for (int A = 0; A <= static_cast<int>(TAttributeName::anVisibility); ++A) {
    auto Name = static_cast<TAttributeName>(A);
    if (Node.HasAttribute(Name)) {
      Out += ' ';
      Out += AttributeNames[A];
      Out += "=\"";
      Out += Node.GetAttribute(Name);
      Out += '"';
    }
  }
  if (Node.IsValued()) {
    Out += " value=\"";
    Out += Node.GetValue();
    Out += '"';
  }
  Out += '\n';
  for (TSyntaxNode* Child : Node.ChildNodes()) Dump(*Child, Depth + 1, Out);
}

}  // namespace

std::string_view SyntaxNodeTypeName(TSyntaxNodeType Typ) {
  auto Index = static_cast<size_t>(Typ);
  return Index < std::size(NodeTypeNames) ? NodeTypeNames[Index] : std::string_view("nt?");
}

EParserException::EParserException(int32_t Line, int32_t Col, const std::string& Msg)
    : rtl::Exception(Located(Line, Col, Msg)), FLine(Line), FCol(Col) {}

ESyntaxTreeException::ESyntaxTreeException(int32_t Line, int32_t Col, const std::string& Msg)
    : rtl::Exception(Located(Line, Col, Msg)), FLine(Line), FCol(Col) {}

std::string_view TStringPool::Intern(std::string_view Text) {
  // The transparent hash allows a lookup without building a string. Elements of an unordered_set
  // do not move on a rehash, so returned views hold until Clear or the pool's end.
  auto It = FStrings.find(Text);
  if (It == FStrings.end()) It = FStrings.emplace(Text).first;
  return *It;
}

// --- the arena ---------------------------------------------------------------------------------------

void* TSyntaxArena::Allocate(size_t Size) {
  // Nodes and attributes hold pointers and 32-bit numbers only.
  constexpr size_t Align = alignof(void*);
  static_assert(alignof(TSyntaxNode) <= Align);
  // Rounds up to a multiple of the alignment, which keeps FNext aligned: with 8, a size of 13
  // becomes 16 and 24 stays 24.
  Size = (Size + Align - 1) & ~(Align - 1);
  if (Size > FLeft) {
    // Small trees (a fuzz input, a short unit) stay small; large ones take few, large blocks.
    constexpr size_t FirstBlock = 4 * 1024, LargestBlock = 1024 * 1024;
    // Each new block is twice everything reserved so far: 4, 8, 24, then 72 KiB, up to 1 MiB. What
    // is left of the previous block is not used again.
    size_t Block = FBlocks.empty() ? FirstBlock : std::min(LargestBlock, 2 * FReserved);
    Block = std::max(Block, Size);
    FBlocks.push_back(std::make_unique<std::byte[]>(Block));
    FNext = FBlocks.back().get();
    FLeft = Block;
    FReserved += Block;
  }
  void* P = FNext;
  FNext += Size;
  FLeft -= Size;
  return P;
}

TSyntaxNode* TSyntaxArena::NewNode(TSyntaxNodeType Typ, int32_t Line, int32_t Col) {
  static_assert(std::is_trivially_destructible_v<TSyntaxNode>, "the arena frees nodes without destroying them");
  return new (Allocate(sizeof(TSyntaxNode))) TSyntaxNode(*this, Typ, Line, Col);
}

// The copy has no parent and can go straight to AddChild. Its attributes point at the same texts
// as the original's.
TSyntaxNode* TSyntaxArena::Clone(const TSyntaxNode& Node) {
  // Iterative, as trees may be deep: each copied node is paired with the original whose children it
  // still has to get.
  TSyntaxNode* Root = nullptr;
  std::vector<std::pair<const TSyntaxNode*, TSyntaxNode*>> Pending{{&Node, nullptr}};
  while (!Pending.empty()) {
    auto [From, Parent] = Pending.back();
    Pending.pop_back();
    TSyntaxNode* Copy = NewNode(From->FTyp, From->FLine, From->FCol);
    // Attributes are prepended as they are stored, so copying them in list order reverses them;
    // order does not matter to lookups.
    for (const TSyntaxNode::TAttribute* A = From->FAttributes; A; A = A->Next)
      Copy->Store(A->Name, std::string_view(A->Data, A->Size));
    if (Parent)
      Parent->AddChild(Copy);
    else
      Root = Copy;
    // Children are pushed back to front so that they are copied, and appended, front to back.
    size_t Mark = Pending.size();
    for (TSyntaxNode* Child = From->FFirstChild; Child; Child = Child->FNextSibling) Pending.emplace_back(Child, Copy);
    // Only the entries pushed in this turn are reversed; those below Mark are waiting for other
    // parents.
    std::reverse(Pending.begin() + static_cast<std::ptrdiff_t>(Mark), Pending.end());
  }
  return Root;
}

// --- nodes -------------------------------------------------------------------------------------------

TSyntaxNodeRange::iterator& TSyntaxNodeRange::iterator::operator++() {
  FNode = FNode->NextSibling();
  return *this;
}

size_t TSyntaxNodeRange::size() const {
  size_t N = 0;
  for (TSyntaxNode* Node = FFirst; Node; Node = Node->NextSibling()) ++N;
  return N;
}

// Gives nullptr past the end. Each call walks from the first child, so iterate over the range in
// loops.
TSyntaxNode* TSyntaxNodeRange::operator[](size_t Index) const {
  TSyntaxNode* Node = FFirst;
  while (Node && Index-- > 0) Node = Node->NextSibling();
  return Node;
}

TSyntaxNode* TSyntaxNode::FindNode(TSyntaxNodeType Typ) const {
  for (TSyntaxNode* Child = FFirstChild; Child; Child = Child->FNextSibling)
    if (Child->FTyp == Typ) return Child;
  return nullptr;
}

const TSyntaxNode::TAttribute* TSyntaxNode::FindAttribute(uint8_t Name) const {
  for (const TAttribute* A = FAttributes; A; A = A->Next)
    if (A->Name == Name) return A;
  return nullptr;
}

// Overwrites an attribute that is already there, so a name occurs at most once in the list.
void TSyntaxNode::Store(uint8_t Name, std::string_view Value) {
  auto* A = const_cast<TAttribute*>(FindAttribute(Name));
  if (!A) {
    A = new (FArena->Allocate(sizeof(TAttribute))) TAttribute{FAttributes, nullptr, 0, Name};
    FAttributes = A;
  }
  A->Data = Value.data();
  A->Size = static_cast<uint32_t>(Value.size());
}

// Clears the child's sibling link. A child still listed under another parent would cut that list
// short, so extract it first.
TSyntaxNode* TSyntaxNode::AddChild(TSyntaxNode* Child) {
  Child->FParent = this;
  Child->FNextSibling = nullptr;
  if (FLastChild)
    FLastChild->FNextSibling = Child;
  else
    FFirstChild = Child;
  FLastChild = Child;
  return Child;
}

TSyntaxNode* TSyntaxNode::ExtractLastChild() {
  TSyntaxNode* Last = FLastChild;
  if (!Last) return nullptr;
  if (FFirstChild == Last) {
    FFirstChild = FLastChild = nullptr;
  } else {
    // There is no link backwards, so the new last child has to be searched from the front.
    TSyntaxNode* Before = FFirstChild;
    while (Before->FNextSibling != Last) Before = Before->FNextSibling;
    Before->FNextSibling = nullptr;
    FLastChild = Before;
  }
  Last->FParent = nullptr;
  return Last;
}

void TSyntaxNode::TakeChildren(TSyntaxNode& Other) {
  for (TSyntaxNode* Child = Other.FFirstChild; Child; Child = Child->FNextSibling) Child->FParent = this;
  // Without this return an empty Other would set FLastChild to null while this node still has
  // children.
  if (!Other.FFirstChild) return;
  if (FLastChild)
    FLastChild->FNextSibling = Other.FFirstChild;
  else
    FFirstChild = Other.FFirstChild;
  FLastChild = Other.FLastChild;
  Other.FFirstChild = Other.FLastChild = nullptr;
}

std::string DumpTree(const TSyntaxNode& Node) {
  std::string Out;
  Dump(Node, 0, Out);
  return Out;
}

}  // namespace pasparser
