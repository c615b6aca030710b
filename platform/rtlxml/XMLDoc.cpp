/*
 * Turns XML text into a pugixml tree and serves it through reference-counted interfaces. Text from
 * a string or a file goes through one path: conversion from UTF-16 where a byte-order mark calls
 * for it, a scan for forbidden characters, the pugixml parse, then a check for a single root
 * element. The resulting tree lives in a storage object shared by the document and the node
 * wrappers it hands out, so a wrapper stays usable after the document loads something else.
 * Re-indenting takes the same path with a temporary tree and more node kinds kept.
 */
#include "rtl/XMLDoc.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include <pugixml.hpp>

#include "rtl/InterfacedObject.h"
#include "rtl/SysUtils.h"

namespace rtl {

namespace {

// Comments, processing instructions, the declaration and the doctype are not asked for, so a
// loaded document has no nodes for them. FormatXMLData adds the first three on top of this set.
constexpr unsigned ParseOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_wconv_attribute |
                                  pugi::parse_eol | pugi::parse_ws_pcdata_single;

std::string LineAndColumn(const char* Text, size_t Size, ptrdiff_t Offset) {
  // An offset outside the text is clamped to its start or end, so the loop stays inside the
  // buffer.
  size_t End = Offset < 0 ? 0 : std::min(static_cast<size_t>(Offset), Size);
  int Line = 1, Column = 1;
  for (size_t I = 0; I < End; ++I) {
    if (Text[I] == '\n') {
      ++Line;
      Column = 1;
    } else {
      ++Column;
    }
  }
  return "line " + std::to_string(Line) + ", column " + std::to_string(Column);
}

// pugixml accepts a document with several root elements; XML 1.0 does not.
void CheckTopLevel(pugi::xml_document& Doc) {
  // Only elements count: comments and processing instructions, which FormatXMLData keeps, may
  // stand beside the root.
  int Elements = 0;
  for (pugi::xml_node N = Doc.first_child(); N; N = N.next_sibling())
    if (N.type() == pugi::node_element) ++Elements;
  if (Elements == 0) throw EDOMParseError("XML parse error: no document element");
  if (Elements > 1) throw EDOMParseError("XML parse error: only one top level element is allowed in a document");
}

// Surrogates D800 to DFFF are included because a numeric reference can spell one out.
bool ForbiddenCodePoint(uint32_t C) {
  return (C < 0x20 && C != '\t' && C != '\n' && C != '\r') || (C >= 0xD800 && C <= 0xDFFF) || C == 0xFFFE ||
         C == 0xFFFF || C > 0x10FFFF;
}

// XML 1.0 does not allow C0 controls but tab, LF and CR, nor U+FFFE and U+FFFF, raw or as character
// references; the parser lets them through (and a reference to U+0000 would cut a value short).
// A CDATA section holding the text of such a reference is refused too; no writer of the system
// writes CDATA.
void CheckCharacters(const std::string& Text) {
  const auto* P = reinterpret_cast<const unsigned char*>(Text.data());
  const size_t N = Text.size();
  for (size_t I = 0; I < N; ++I) {
    bool Bad = false;
    if (P[I] < 0x20) {
      Bad = ForbiddenCodePoint(P[I]);
    } else if (P[I] == 0xEF && I + 2 < N && P[I + 1] == 0xBF && (P[I + 2] & 0xFE) == 0xBE) {
      Bad = true;
    } else if (P[I] == '&' && I + 1 < N && P[I + 1] == '#') {
      // Reads the number of a character reference. "&#x1F;" gives 1 * 16 + 15 = 31, a control
      // character, and is refused. "&#" with no digit after it leaves V at 0 and is refused as
      // well.
      size_t J = I + 2;
      const bool Hex = J < N && P[J] == 'x';
      if (Hex) ++J;
      uint64_t V = 0;
      // A decimal reference stops at the first letter; only the hexadecimal form takes a to f.
      for (; J < N && std::isxdigit(P[J]) && (Hex || std::isdigit(P[J])); ++J) {
        V = V * (Hex ? 16 : 10) + static_cast<uint64_t>(std::isdigit(P[J]) ? P[J] - '0' : (P[J] | 0x20) - 'a' + 10);
        // Stopping at the first value past the Unicode range keeps a long run of digits from
        // overflowing V.
        if (V > 0x10FFFF) break;
      }
      // 0x110000 is the first value above the range, so a clamped number is still forbidden.
      Bad = ForbiddenCodePoint(static_cast<uint32_t>(std::min<uint64_t>(V, 0x110000)));
    }
    if (Bad)
      throw EDOMParseError("XML parse error: a character that XML does not allow (" +
                           LineAndColumn(Text.data(), N, static_cast<ptrdiff_t>(I)) + ")");
  }
}

// A text with a UTF-16 byte-order mark as UTF-8; other texts as they are.
std::string AsUtf8(const std::string& Text) {
  // Fewer than two bytes cannot hold a byte-order mark.
  if (Text.size() < 2) return Text;
  const auto B0 = static_cast<unsigned char>(Text[0]), B1 = static_cast<unsigned char>(Text[1]);
  const bool LE = B0 == 0xFF && B1 == 0xFE, BE = B0 == 0xFE && B1 == 0xFF;
  if (!LE && !BE) return Text;
  std::u16string Units;
  // Starts after the mark, so it does not reach the result. The condition needs a whole pair, so a
  // single byte left at the end is not read.
  for (size_t I = 2; I + 1 < Text.size(); I += 2) {
    // Little-endian 41 00 and big-endian 00 41 both give Lo = 0x41 and Hi = 0, the letter A.
    const auto Lo = static_cast<unsigned char>(Text[I + (LE ? 0 : 1)]), Hi = static_cast<unsigned char>(Text[I + (LE ? 1 : 0)]);
    Units += static_cast<char16_t>(Lo | (Hi << 8));
  }
  return Utf16ToUtf8(Units);
}

// The character scan must come first, since parsing replaces references with what they stand for;
// the root check needs the finished tree. When this throws, Doc may already hold nodes, so callers
// pass a document they can discard.
void Parse(pugi::xml_document& Doc, const std::string& Source, unsigned Options) {
  const std::string Text = AsUtf8(Source);
  CheckCharacters(Text);
  // load_buffer copies the text, so the tree does not depend on the local string.
  pugi::xml_parse_result R = Doc.load_buffer(Text.data(), Text.size(), Options, pugi::encoding_auto);
  if (!R)
    throw EDOMParseError(std::string("XML parse error: ") + R.description() + " (" +
                         LineAndColumn(Text.data(), Text.size(), R.offset) + ")");
  CheckTopLevel(Doc);
}

std::string ReadWholeFile(const std::string& FileName) {
  // Binary mode keeps the bytes as stored, which UTF-16 text needs. The unique_ptr closes the file
  // on the error path too.
  std::unique_ptr<FILE, int (*)(FILE*)> F(std::fopen(FileName.c_str(), "rb"), &std::fclose);
  if (!F) throw EFOpenError("Cannot open file \"" + FileName + "\". " + std::strerror(errno));
  std::string Out;
  char Buffer[65536];
  size_t N;
  while ((N = std::fread(Buffer, 1, sizeof Buffer, F.get())) > 0) Out.append(Buffer, N);
  // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
  if (std::ferror(F.get())) throw EFOpenError("Cannot read file \"" + FileName + "\". " + std::strerror(errno));
  return Out;
}

// Collects output in a string; pugixml may call write many times for one document, so each piece
// is appended.
struct TStringWriter : pugi::xml_writer {
  std::string Out;
  void write(const void* Data, size_t Size) override { Out.append(static_cast<const char*>(Data), Size); }
};

class TXMLDocument;

// A thin wrapper: FNode is only a handle into the tree, valid while FOwner holds the storage.
// Wrappers made for children and parents get the same FOwner, so each can outlive the one it came
// from.
class TXMLNode : public TInterfacedObject, public IXMLNode {
  OV_INTERFACES(TInterfacedObject, IXMLNode)
public:
  TXMLNode(IPtr<IInterface> AnOwner, pugi::xml_node ANode) : FOwner(std::move(AnOwner)), FNode(ANode) {}

  std::string GetNodeName() override {
    switch (FNode.type()) {
      case pugi::node_element: return FNode.name();
      case pugi::node_pcdata: return "#text";
      case pugi::node_cdata: return "#cdata-section";
      case pugi::node_document: return "#document";
      case pugi::node_comment: return "#comment";
      default: return FNode.name();
    }
  }
  TNodeType GetNodeType() override {
    switch (FNode.type()) {
      case pugi::node_element: return TNodeType::ntElement;
      case pugi::node_pcdata: return TNodeType::ntText;
      case pugi::node_cdata: return TNodeType::ntCData;
      case pugi::node_document: return TNodeType::ntDocument;
      case pugi::node_comment: return TNodeType::ntComment;
      // TNodeType has no member of its own for the XML declaration, so it is reported as a
      // processing instruction.
      case pugi::node_pi:
      case pugi::node_declaration: return TNodeType::ntProcessingInstr;
      case pugi::node_doctype: return TNodeType::ntDocType;
      default: return TNodeType::ntReserved;
    }
  }
  std::string GetNodeValue() override { return IsText(FNode) ? FNode.value() : ""; }
  // Looks at direct children only and stops at the first text: "<a>x<b/>y</a>" gives "x", and
  // "<a><b>t</b></a>" gives "" for a.
  std::string GetText() override {
    if (IsText(FNode)) return FNode.value();
    for (pugi::xml_node C = FNode.first_child(); C; C = C.next_sibling())
      if (IsText(C)) return C.value();
    return "";
  }
  bool HasChildNodes() override { return bool(FNode.first_child()); }
  int32_t GetChildCount() override { return static_cast<int32_t>(Children().size()); }
  IPtr<IXMLNode> GetChildNode(int32_t Index) override {
    const auto& C = Children();
    // The negative test comes first because the cast would turn -1 into a huge index.
    if (Index < 0 || static_cast<size_t>(Index) >= C.size())
      throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return NewAs<IXMLNode, TXMLNode>(FOwner, C[static_cast<size_t>(Index)]);
  }
  bool HasAttribute(const std::string& AName) override { return bool(FNode.attribute(AName.c_str())); }
  // An empty value and a missing attribute both give ""; HasAttribute tells them apart.
  std::string GetAttribute(const std::string& AName) override { return FNode.attribute(AName.c_str()).value(); }
  IPtr<IXMLNode> GetParentNode() override {
    pugi::xml_node P = FNode.parent();
    return P ? NewAs<IXMLNode, TXMLNode>(FOwner, P) : nullptr;
  }
  std::string GetXML() override {
    TStringWriter W;
    FNode.print(W, "", pugi::format_raw | pugi::format_no_declaration);
    return W.Out;
  }

private:
  static bool IsText(pugi::xml_node N) { return N.type() == pugi::node_pcdata || N.type() == pugi::node_cdata; }
  // Children are listed once, so reading them by index stays linear.
  const std::vector<pugi::xml_node>& Children() {
    if (!FListed) {
      // The list is filled once and not refreshed, which relies on the tree staying unchanged
      // after Parse.
      for (pugi::xml_node C = FNode.first_child(); C; C = C.next_sibling()) FChildren.push_back(C);
      FListed = true;
    }
    return FChildren;
  }

  IPtr<IInterface> FOwner;  // keeps the document's storage alive
  pugi::xml_node FNode;
  std::vector<pugi::xml_node> FChildren;
  bool FListed = false;
};

// The parsed storage; nodes hold it, so it outlives the document object when they do.
class TXMLStorage : public TInterfacedObject {
public:
  pugi::xml_document Doc;
};

// Holds the current storage and replaces it as a whole on each load; the tree inside a storage is
// not parsed into twice.
class TXMLDocument : public TInterfacedObject, public IXMLDocument {
  OV_INTERFACES(TInterfacedObject, IXMLDocument)
public:
  // Starting with an empty storage means FStorage is set from the beginning, so the getters work
  // before the first load.
  TXMLDocument() : FStorage(New<TXMLStorage>()) {}

  void LoadFromXML(const std::string& AXML) override { Load(AXML); }
  void LoadFromFile(const std::string& AFileName) override { Load(ReadWholeFile(AFileName)); }
  IPtr<IXMLNode> GetNode() override {
    // The node gets a reference to the storage, not to this document.
    return NewAs<IXMLNode, TXMLNode>(IPtr<IInterface>(static_cast<IInterface*>(FStorage.Get())), FStorage->Doc);
  }
  IPtr<IXMLNode> GetDocumentElement() override {
    pugi::xml_node E = FStorage->Doc.document_element();
    return E ? NewAs<IXMLNode, TXMLNode>(IPtr<IInterface>(static_cast<IInterface*>(FStorage.Get())), E) : nullptr;
  }
  std::string GetXML() override {
    TStringWriter W;
    FStorage->Doc.save(W, "", pugi::format_raw | pugi::format_no_declaration);
    return W.Out;
  }

private:
  void Load(const std::string& Text) {
    // Nodes handed out earlier keep the old storage; a failed parse leaves this document unchanged.
    IPtr<TXMLStorage> Fresh = New<TXMLStorage>();
    Parse(Fresh->Doc, Text, ParseOptions);
    FStorage = Fresh;
  }
  IPtr<TXMLStorage> FStorage;
};

}  // namespace

IPtr<IXMLDocument> NewXMLDocument() { return NewAs<IXMLDocument, TXMLDocument>(); }

namespace {
// The depth of the deepest node below ANode (its children are at depth 1), walked without recursion.
int NestingDepth(pugi::xml_node ANode) {
  // At the top of the loop Depth is the depth of N's parent. For "<a><b/><c/></a>" it goes to 1 at
  // a, 2 at b, back to 1, then 2 at c, and the result is 2. Text nodes count too, so "<a>x</a>" is
  // 2 deep.
  int Depth = 0, Deepest = 0;
  for (pugi::xml_node N = ANode.first_child(); N;) {
    Deepest = std::max(Deepest, ++Depth);
    if (N.first_child()) {
      N = N.first_child();
      continue;
    }
    --Depth;
    // Climbs until a node has a next sibling. Reaching ANode ends the walk, so its own siblings
    // are not visited.
    while (N && !N.next_sibling()) {
      N = N.parent();
      --Depth;
      if (N == ANode) return Deepest;
    }
    if (N) N = N.next_sibling();
  }
  return Deepest;
}
}  // namespace

// "<a><b>x</b></a>" becomes a on the first line, b with its text indented by two blanks on the
// second, and the closing tag on the third.
std::string FormatXMLData(const std::string& AXML, int AMaxDepth) {
  pugi::xml_document Doc;
  Parse(Doc, AXML, ParseOptions | pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration);
  // Checked before writing: the indentation grows with the square of the depth.
  if (AMaxDepth > 0 && NestingDepth(Doc) > AMaxDepth)
    throw EDOMParseError("XML parse error: elements nest deeper than " + std::to_string(AMaxDepth));
  TStringWriter W;
  // The flag only stops pugixml from adding a default declaration; one that was in the input is a
  // node of the tree and is written.
  Doc.save(W, "  ", pugi::format_indent | pugi::format_no_declaration);
  while (!W.Out.empty() && W.Out.back() == '\n') W.Out.pop_back();
  return W.Out;
}

}  // namespace rtl
