// The pieces every stored text is made of: Base64, real numbers, XML escaping and the XML helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "beacon/components/System.Beacon.Wardling.Serializer.h"
#include "beacon/components/System.Beacon.Wardling.XML.h"
#include "rtl/NetEncoding.h"

#include <unistd.h>

namespace wardling {
namespace {

TEST(StoredText, Base64OfUtf8TextInLinesOf76BrokenByCrLf) {
  EXPECT_EQ(EncodeToBase64(""), "");
  // One byte left over gives two characters and "==", two bytes give three and "=", and three
  // bytes need no padding.
  EXPECT_EQ(EncodeToBase64("a"), "YQ==");
  EXPECT_EQ(EncodeToBase64("ab"), "YWI=");
  EXPECT_EQ(EncodeToBase64("abc"), "YWJj");
  EXPECT_EQ(EncodeToBase64("\xC3\xA9t\xC3\xA9"), "w6l0w6k=");  // "été" as UTF-8
  // 57 bytes fill one line exactly; the 58th starts a second one.
  std::string Line;
  // "AAA" encodes to "QUFB", so 19 groups are 57 bytes in and 76 characters out.
  for (int I = 0; I < 19; ++I) Line += "QUFB";
  EXPECT_EQ(EncodeToBase64(std::string(57, 'A')), Line);
  const std::string Two = EncodeToBase64(std::string(58, 'A'));
  // A full line, the CR LF, and the four characters of the one remaining byte; no line break
  // follows the last line.
  ASSERT_EQ(Two.size(), 76u + 2 + 4);
  EXPECT_EQ(Two.substr(76, 2), "\r\n");
  EXPECT_EQ(Two.substr(0, 76), Line);
  EXPECT_EQ(Two.substr(78), "QQ==");
  // The second text is built with its length because it starts with a zero byte, where a plain C
  // string would end.
  for (const std::string& Text : {std::string(1000, 'x'), std::string("\0\x01\xFF", 3)})
    EXPECT_EQ(DecodeFromBase64(EncodeToBase64(Text)), Text);
}

TEST(StoredText, Base64ReadersIgnoreLineBreaksAndRefuseWhatNoEncoderWrites) {
  // Line breaks may fall inside a group of four and even between the two padding signs; what
  // remains is "YWJjYQ==".
  EXPECT_EQ(DecodeFromBase64("YW\r\nJj\nYQ\r=\n="), "abca");
  EXPECT_EQ(DecodeFromBase64("YWI"), "ab");  // missing padding is tolerated
  EXPECT_EQ(DecodeFromBase64(""), "");
  // A single character carries six bits, too few for a byte. Padding may be missing altogether but
  // not in part or in excess, nothing may follow it, and characters outside the alphabet are
  // refused.
  for (const char* Bad : {"Y", "YQ=", "YQ===", "Y=Q=", "YQ==YQ==", "YW*j", "YWJj=", "=", "\xC3\xA9"})
    EXPECT_THROW(DecodeFromBase64(Bad), rtl::EEncodingError) << Bad;
}

TEST(StoredText, RealNumbersInTheGeneralFormatWith15Digits) {
  // Exponents carry neither a plus sign nor leading zeros, and negative zero loses its sign. 0.15f
  // shows the widening: as a double it is about 0.15000000596046448, cut to 15 significant digits.
  const struct {
    double Value;
    const char* Text;
  } Cases[] = {
      {0.5f, "0.5"},
      {0.15f, "0.150000005960464"},  // a Single is widened before formatting
      {-2, "-2"},
      {0, "0"},
      {-0.0, "0"},
      {1.5, "1.5"},
      {0.1, "0.1"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {123456.789, "123456.789"},
      {0.00001, "0.00001"},  // the smallest magnitude in fixed notation
      {0.0000099, "9.9E-6"},
      {1.5e-7, "1.5E-7"},
      {-1.25e-300, "-1.25E-300"},
      {999999999999999, "999999999999999"},  // 15 integer digits
      {1e15, "1E15"},
      {1.5e20, "1.5E20"},
      {9999999999999999.0, "1E16"},  // rounds up to 16 integer digits
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
  };
  for (const auto& C : Cases) EXPECT_EQ(FormatStoredReal(C.Value), C.Text) << C.Text;
}

TEST(StoredText, EscapingKeepsEveryCharacterXmlCanCarry) {
  // A parser turns a literal CR into LF, so CR is written as a reference in text and in
  // attributes. In attributes it also turns tabs and line feeds into spaces, so those become
  // references there as well.
  EXPECT_EQ(EscapeXMLText("a&b<c>d\"e'\tf\ng\rh"), "a&amp;b&lt;c&gt;d\"e'\tf\ng&#13;h");
  EXPECT_EQ(EscapeXMLAttribute("a&b<c>d\"e\tf\ng\rh"), "a&amp;b&lt;c>d&quot;e&#9;f&#10;g&#13;h");
  // Characters XML 1.0 forbids are dropped, so the document stays readable.
  EXPECT_EQ(EscapeXMLText(std::string("x\0y\x01\x1Fz\xEF\xBF\xBE\xEF\xBF\xBF\xEF\xBF\xBD", 15)), "xyz\xEF\xBF\xBD");
  // What the writers produce, a parser gives back unchanged.
  const std::string Text = "a&b<c>d\"e\tf\ng\rh\r\n i";
  rtl::IPtr<rtl::IXMLDocument> Doc;
  rtl::IPtr<rtl::IXMLNode> Node;
  // The same text is used as attribute and as content. Its "\r\n" would come back as a single LF
  // if the CR were not escaped.
  OpenXMLFromString("<r a = \"" + EscapeXMLAttribute(Text) + "\">" + EscapeXMLText(Text) + "</r>", Doc, Node);
  rtl::IPtr<rtl::IXMLNode> Root = Node->GetChildNode(0);
  EXPECT_EQ(Root->GetAttribute("a"), Text);
  EXPECT_EQ(Root->GetChildNode(0)->GetText(), Text);
}

TEST(StoredText, DocumentsKeepBlankValuesButNotIndentation) {
  rtl::IPtr<rtl::IXMLDocument> Doc;
  rtl::IPtr<rtl::IXMLNode> Node;
  OpenXMLFromString("\n<r>\n  <a>   </a>\n  <b> x </b>\n  <c/>\n</r>\n", Doc, Node);
  // Node stands for the document itself, so the root element is its only child; the line breaks
  // around the root are not counted.
  ASSERT_EQ(Node->GetChildCount(), 1);
  rtl::IPtr<rtl::IXMLNode> Root = Node->GetChildNode(0);
  EXPECT_EQ(Root->GetNodeName(), "r");
  ASSERT_EQ(Root->GetChildCount(), 3);
  // Blanks that are the whole content of an element are a value and stay, while the blanks between
  // <a>, <b> and <c> are dropped.
  EXPECT_EQ(Root->GetChildNode(0)->GetChildNode(0)->GetText(), "   ");
  EXPECT_EQ(Root->GetChildNode(1)->GetText(), " x ");
  EXPECT_FALSE(Root->GetChildNode(2)->HasChildNodes());
  EXPECT_THROW(Root->GetChildNode(3), rtl::EListError);
  EXPECT_EQ(Doc->GetDocumentElement()->GetNodeName(), "r");
}

TEST(StoredText, TextsThatAreNotOneWellFormedDocumentRaise) {
  // The list covers a missing root, two roots, bad nesting, an unquoted attribute, and forbidden
  // characters both raw and as references such as &#6;.
  for (const char* Bad : {"", "   ", "text", "<a>", "<a></b>", "<a/><b/>", "<a b=c/>", "<a><b></a>",
                          "<a>\x06</a>", "<a b=\"&#6;\"/>", "<a><b>&#0;</b></a>", "<a>&#xFFFF;</a>"})
    EXPECT_THROW(GetValueFromXMLRootChildNode(Bad, "a"), rtl::EDOMParseError) << Bad;
  // A failed load leaves the document as it was.
  rtl::IPtr<rtl::IXMLDocument> Doc = rtl::NewXMLDocument();
  Doc->LoadFromXML("<kept/>");
  EXPECT_THROW(Doc->LoadFromXML("<broken>"), rtl::EDOMParseError);
  EXPECT_EQ(Doc->GetDocumentElement()->GetNodeName(), "kept");
}

TEST(StoredText, ValueOfTheFirstMatchingTopLevelNode) {
  // The node name is matched without regard to case.
  EXPECT_EQ(GetValueFromXMLRootChildNode("<Project>name</Project>", "project"), "name");
  EXPECT_EQ(GetValueFromXMLRootChildNode("<Project><x>1</x></Project>", "Project"), "1");
  // An empty node and a missing one both give an empty string, so a caller cannot tell them apart.
  EXPECT_EQ(GetValueFromXMLRootChildNode("<Project/>", "Project"), "");
  EXPECT_EQ(GetValueFromXMLRootChildNode("<Other>v</Other>", "Project"), "");
}

TEST(StoredText, FormatXmlIndentsOneElementPerLine) {
  // An element with only text stays on one line, since a break inside it would change its value.
  // The spaces around "=" go, and escaped characters stay escaped.
  EXPECT_EQ(FormatXML("<object class = \"T\"><Name>a &amp; b</Name><Children count = \"1\"><object class = \"U\"/>"
                      "</Children><Text>  </Text></object>"),
            "<object class=\"T\">\n"
            "  <Name>a &amp; b</Name>\n"
            "  <Children count=\"1\">\n"
            "    <object class=\"U\" />\n"
            "  </Children>\n"
            "  <Text>  </Text>\n"
            "</object>");
  EXPECT_THROW(FormatXML("<a>"), rtl::EDOMParseError);
}

// Wraps one object in ADepth others, so ADepth + 1 objects are nested. Each wrapper adds two XML
// levels, the object and its Children.
std::string NestedObjects(int ADepth) {
  std::string Open, Close;
  for (int I = 0; I < ADepth; ++I) {
    Open += "<object><Children count = \"1\">";
    Close += "</Children></object>";
  }
  return Open + "<object><Grid count = \"1\"><item><array count = \"0\"/></item></Grid></object>" + Close;
}

TEST(StoredText, FormatXmlIndentsWhatTheReaderTakesAndRefusesDeeperNesting) {
  // As deep as the object reader goes, with a nested array at the bottom.
  const std::string Deepest = FormatXML(NestedObjects(MaxObjectNesting - 1));
  // Counting from level 0, the wrappers end at level 2 * Max - 3. The innermost object, Grid, item
  // and array follow, so the array is at level 2 * Max + 1, indented by two spaces per level.
  EXPECT_NE(Deepest.find(std::string(2 * (2 * MaxObjectNesting + 1), ' ') + "<array count=\"0\" />"), std::string::npos);
  // One level beyond the limit, and then far beyond it; both must end in an exception that names
  // the limit.
  for (const int Depth : {MaxFormatXMLDepth + 1, 20000}) {
    try {
      std::string Chain;
      for (int I = 0; I < Depth; ++I) Chain += "<a>";
      for (int I = 0; I < Depth; ++I) Chain += "</a>";
      FormatXML(Chain);
      ADD_FAILURE() << Depth << " levels were indented";
    } catch (const rtl::EDOMParseError& E) {
      EXPECT_NE(std::string(E.what()).find(std::to_string(MaxFormatXMLDepth)), std::string::npos) << E.what();
    }
  }
  // Long texts that stay shallow are not refused.
  std::string Wide = "<a>";
  // The limit concerns depth and not size: this makes 40001 elements, but only three levels.
  for (int I = 0; I < 20000; ++I) Wide += "<b><c/></b>";
  EXPECT_NO_THROW(FormatXML(Wide + "</a>"));
}

TEST(StoredText, TextFilesAreLinesEachEndedByALineBreak) {
  // The process id keeps test runs going on at the same time from sharing a file.
  const std::string Name = (std::filesystem::temp_directory_path() / ("store-text-" + std::to_string(::getpid()))).string();
  SaveStringToPath("first\r\nsecond\nthird", Name);
  std::stringstream Saved;
  // Read in binary mode, so that the bytes on disk are compared and not a translated form of them.
  Saved << std::ifstream(Name, std::ios::binary).rdbuf();
  EXPECT_EQ(Saved.str(), "first\nsecond\nthird\n");
  EXPECT_EQ(LoadStringFromPath(Name), "first\nsecond\nthird\n");
  // A byte-order mark selects the encoding of a file written elsewhere.
  std::ofstream(Name, std::ios::binary) << std::string("\xFF\xFEo\0k\0\r\0\n\0", 10);
  // FF FE marks little-endian UTF-16. The ten bytes are the mark and the four units of "ok\r\n",
  // whose line break comes back as a plain LF.
  EXPECT_EQ(LoadStringFromPath(Name), "ok\n");
  std::remove(Name.c_str());
}

}  // namespace
}  // namespace wardling
