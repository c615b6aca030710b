#pragma once
// Opening XML text and files as documents, two conveniences over them, and the escaping that the
// stored formats (bundle text and object XML) use when they write text into XML.
#include <string>
#include <string_view>

#include "rtl/XMLDoc.h"

namespace wardling {

// Parse a file or a text into a document and hand out its document node (the node above the root
// element). A text that is not well-formed raises rtl::EDOMParseError; a file that cannot be read
// raises rtl::EFOpenError.
void OpenXMLFromFile(const std::string& AFileName, rtl::IPtr<rtl::IXMLDocument>& ADocument,
                     rtl::IPtr<rtl::IXMLNode>& ANode);
void OpenXMLFromString(const std::string& AText, rtl::IPtr<rtl::IXMLDocument>& ADocument,
                       rtl::IPtr<rtl::IXMLNode>& ANode);

// The text of the first child of the first top-level node named AName (ASCII case ignored); "" when
// there is none.
std::string GetValueFromXMLRootChildNode(const std::string& AXML, const std::string& AName);

// FormatXML indents texts nested as deep as the object reader accepts (each of its nested objects
// takes an object element, a property element and at most an item), and refuses deeper ones: their
// indentation alone grows with the square of the depth (a million levels asked for terabytes).
inline constexpr int MaxFormatXMLDepth = 3 * 256 + 2;

// The same document re-indented for reading, one element per line. rtl::EDOMParseError for a text
// that is not well-formed or nests deeper than MaxFormatXMLDepth.
std::string FormatXML(const std::string& AXML);

// Text for XML character data: "&", "<" and ">" as entity references, CR as a character reference so
// that it survives the parser's line-end normalisation. Characters that XML 1.0 cannot carry at all
// (U+0000 to U+001F except tab, LF and CR, and U+FFFE, U+FFFF) are left out: writing them would make
// the whole document unreadable.
std::string EscapeXMLText(std::string_view AText);
// Text for an attribute value in double quotes: "&", "<" and the double quote as entity references,
// tab, LF and CR as character references (a parser turns raw ones into blanks); forbidden
// characters left out as above.
std::string EscapeXMLAttribute(std::string_view AText);

}  // namespace wardling
