/*
 * Loads XML from a file or a text into a document, looks up one top-level value, re-indents XML
 * and escapes strings for text or attribute positions. Both open functions go through one template
 * that differs only in the load call, and the value lookup builds on the text variant. The two
 * escape functions share one loop, with a flag choosing between the two rule sets.
 */
#include "beacon/components/System.Beacon.Wardling.XML.h"

#include "rtl/SysUtils.h"

namespace wardling {

namespace {
template <class Load>
void Open(Load ALoad, rtl::IPtr<rtl::IXMLDocument>& ADocument, rtl::IPtr<rtl::IXMLNode>& ANode) {
  // Both results are cleared before loading and set only after it, so a load that throws leaves
  // the caller with null pointers instead of an earlier document.
  ADocument = nullptr;
  ANode = nullptr;
  rtl::IPtr<rtl::IXMLDocument> Doc = rtl::NewXMLDocument();
  ALoad(Doc);
  ADocument = Doc;
  ANode = Doc->GetNode();
}
}  // namespace

void OpenXMLFromFile(const std::string& AFileName, rtl::IPtr<rtl::IXMLDocument>& ADocument,
                     rtl::IPtr<rtl::IXMLNode>& ANode) {
  Open([&](const rtl::IPtr<rtl::IXMLDocument>& D) { D->LoadFromFile(AFileName); }, ADocument, ANode);
}

void OpenXMLFromString(const std::string& AText, rtl::IPtr<rtl::IXMLDocument>& ADocument,
                       rtl::IPtr<rtl::IXMLNode>& ANode) {
  Open([&](const rtl::IPtr<rtl::IXMLDocument>& D) { D->LoadFromXML(AText); }, ADocument, ANode);
}

std::string GetValueFromXMLRootChildNode(const std::string& AXML, const std::string& AName) {
  rtl::IPtr<rtl::IXMLDocument> Doc;
  rtl::IPtr<rtl::IXMLNode> Node;
  OpenXMLFromString(AXML, Doc, Node);
  // Node is the document node, so the loop sees top-level nodes: for <a>x</a> the name "A" gives
  // "x". The first match ends the search, even when it has no child and yields "".
  for (int32_t I = 0, N = Node->GetChildCount(); I < N; ++I) {
    rtl::IPtr<rtl::IXMLNode> Child = Node->GetChildNode(I);
    if (rtl::CompareText(Child->GetNodeName(), AName) != 0) continue;
    return Child->HasChildNodes() ? Child->GetChildNode(0)->GetText() : "";
  }
  return "";
}

std::string FormatXML(const std::string& AXML) { return rtl::FormatXMLData(AXML, MaxFormatXMLDepth); }

namespace {
// Appends S escaped; Attribute selects the attribute rules.
std::string Escape(std::string_view S, bool Attribute) {
  std::string Out;
  Out.reserve(S.size() + S.size() / 8);
  for (size_t I = 0; I < S.size(); ++I) {
    unsigned char C = static_cast<unsigned char>(S[I]);
    // In this switch "continue" moves on to the next character, while "break" leads to the append
    // below, which copies the byte unchanged.
    switch (C) {
      case '&': Out += "&amp;"; continue;
      case '<': Out += "&lt;"; continue;
      case '>':
        if (Attribute) break;
        Out += "&gt;";
        continue;
      case '"':
        if (!Attribute) break;
        Out += "&quot;";
        continue;
      case '\r': Out += "&#13;"; continue;
      case '\n':
        if (!Attribute) break;
        Out += "&#10;";
        continue;
      case '\t':
        if (!Attribute) break;
        Out += "&#9;";
        continue;
      default:
        // Tab, LF and CR have cases of their own, so only the forbidden control characters reach
        // this test.
        if (C < 0x20) continue;
        // U+FFFE and U+FFFF: EF BF BE, EF BF BF.
        if (C == 0xEF && I + 2 < S.size() && static_cast<unsigned char>(S[I + 1]) == 0xBF &&
            (static_cast<unsigned char>(S[I + 2]) & 0xFE) == 0xBE) {
          // Together with the loop's own step this skips all three bytes of the character.
          I += 2;
          continue;
        }
        break;
    }
    Out += static_cast<char>(C);
  }
  return Out;
}
}  // namespace

std::string EscapeXMLText(std::string_view AText) { return Escape(AText, false); }
std::string EscapeXMLAttribute(std::string_view AText) { return Escape(AText, true); }

}  // namespace wardling
