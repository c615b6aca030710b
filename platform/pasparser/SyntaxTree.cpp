#include "pasparser/SyntaxTree.h"

namespace pasparser {

namespace {

constexpr std::string_view NodeTypeNames[] = {
#define OV_PAS_NODE_NAME(N) #N,
    OV_PAS_NODE_TYPES(OV_PAS_NODE_NAME)
#undef OV_PAS_NODE_NAME
};

constexpr std::string_view AttributeNames[] = {"name",   "type",   "kind", "class",     "forwarded",
                                               "abstract", "packed", "path", "visibility"};

std::string Located(int32_t Line, int32_t Col, const std::string& Msg) {
  return Msg + " at line " + std::to_string(Line) + ", column " + std::to_string(Col);
}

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
  for (const auto& Child : Node.ChildNodes()) Dump(*Child, Depth + 1, Out);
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
  auto It = FStrings.find(Text);
  if (It == FStrings.end()) It = FStrings.emplace(Text).first;
  return *It;
}

TSyntaxNode* TSyntaxNode::FindNode(TSyntaxNodeType Typ) const {
  for (const auto& Child : FChildren)
    if (Child->FTyp == Typ) return Child.get();
  return nullptr;
}

bool TSyntaxNode::HasAttribute(TAttributeName Name) const {
  for (uint8_t I = 0; I < FAttributeCount; ++I)
    if (FAttributes[I].first == Name) return true;
  for (const auto& [Key, Value] : FMoreAttributes)
    if (Key == Name) return true;
  return false;
}

std::string_view TSyntaxNode::GetAttribute(TAttributeName Name) const {
  for (uint8_t I = 0; I < FAttributeCount; ++I)
    if (FAttributes[I].first == Name) return FAttributes[I].second;
  for (const auto& [Key, Value] : FMoreAttributes)
    if (Key == Name) return Value;
  return {};
}

void TSyntaxNode::SetAttribute(TAttributeName Name, std::string_view Value) {
  for (uint8_t I = 0; I < FAttributeCount; ++I)
    if (FAttributes[I].first == Name) {
      FAttributes[I].second = Value;
      return;
    }
  for (auto& [Key, Old] : FMoreAttributes)
    if (Key == Name) {
      Old = Value;
      return;
    }
  if (FAttributeCount < InlineAttributes)
    FAttributes[FAttributeCount++] = {Name, Value};
  else
    FMoreAttributes.emplace_back(Name, Value);
}

TSyntaxNode* TSyntaxNode::AddChild(std::unique_ptr<TSyntaxNode> Child) {
  Child->FParent = this;
  FChildren.push_back(std::move(Child));
  return FChildren.back().get();
}

std::unique_ptr<TSyntaxNode> TSyntaxNode::ExtractLastChild() {
  if (FChildren.empty()) return nullptr;
  std::unique_ptr<TSyntaxNode> Child = std::move(FChildren.back());
  FChildren.pop_back();
  Child->FParent = nullptr;
  return Child;
}

std::string DumpTree(const TSyntaxNode& Node) {
  std::string Out;
  Dump(Node, 0, Out);
  return Out;
}

}  // namespace pasparser
