#pragma once
// XML documents: the class library's DOM interfaces (a document and its nodes) over one conforming
// XML 1.0 parser. There is one DOM implementation, so there is no vendor to select.
//
// Parsing keeps element, text and CDATA nodes. White space between elements is dropped, but a text
// that is only white space is kept when it is the only content of its element (a string value of
// blanks survives). No DTD is processed and no entity beyond the predefined ones and character
// references is expanded, so a document cannot reach outside itself. Line ends are normalised to LF.
#include <cstdint>
#include <string>

#include "rtl/Exceptions.h"
#include "rtl/Interface.h"

namespace rtl {

// A document that is not well-formed: the reason with its line and column.
OV_EXCEPTION_CLASS(EDOMParseError, Exception);

enum class TNodeType : uint8_t {
  ntReserved,
  ntElement,
  ntAttribute,
  ntText,
  ntCData,
  ntEntityRef,
  ntEntity,
  ntProcessingInstr,
  ntComment,
  ntDocument,
  ntDocType,
  ntDocFragment,
  ntNotation
};

struct IXMLNode : IInterface {
  static constexpr TGUID IID = OV_GUID("{5E4F6B2A-8C1D-4F3E-9A70-2B6C8D1E0F43}");
  // The element's name; "#text", "#cdata-section", "#document" for the other kinds.
  virtual std::string GetNodeName() = 0;
  virtual TNodeType GetNodeType() = 0;
  // A text or CDATA node's text; "" for other kinds.
  virtual std::string GetNodeValue() = 0;
  // A text or CDATA node's text; for an element the text of its first text or CDATA child ("" when
  // it has none).
  virtual std::string GetText() = 0;
  virtual bool HasChildNodes() = 0;
  virtual int32_t GetChildCount() = 0;
  // EListError "List index out of bounds (N)" outside 0..count-1.
  virtual IPtr<IXMLNode> GetChildNode(int32_t Index) = 0;
  // Attribute names compare exactly; "" when the attribute is missing.
  virtual bool HasAttribute(const std::string& AName) = 0;
  virtual std::string GetAttribute(const std::string& AName) = 0;
  // nil for the document node.
  virtual IPtr<IXMLNode> GetParentNode() = 0;
  // The node and its content as text.
  virtual std::string GetXML() = 0;
};

struct IXMLDocument : IInterface {
  static constexpr TGUID IID = OV_GUID("{7A1C3E95-0B2D-4C6F-8E14-9D3F5A7B2C60}");
  // Replace the document's content. EDOMParseError when the text is not well-formed (no root element,
  // more than one, a broken or unclosed tag); EFOpenError when the file cannot be read. A failed load
  // leaves the document as it was. Text outside the root element is ignored.
  virtual void LoadFromXML(const std::string& AXML) = 0;
  virtual void LoadFromFile(const std::string& AFileName) = 0;
  // The document node: the node above the root element, whose children are the top-level nodes.
  virtual IPtr<IXMLNode> GetNode() = 0;
  // The root element; nil before anything was loaded.
  virtual IPtr<IXMLNode> GetDocumentElement() = 0;
  virtual std::string GetXML() = 0;
};

// A new, empty document.
IPtr<IXMLDocument> NewXMLDocument();
// The same document re-indented for reading: one element per line, nested elements indented by two
// blanks, lines separated by LF, no final line break. EDOMParseError on a document that is not
// well-formed, or whose nodes nest deeper than AMaxDepth when that is above 0 (the root element is at
// depth 1).
std::string FormatXMLData(const std::string& AXML, int AMaxDepth = 0);

}  // namespace rtl
