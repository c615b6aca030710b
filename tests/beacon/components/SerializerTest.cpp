// Object XML: the exact text, round trips, the reader's rules and malformed input.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "StoreClasses.h"
#include "beacon/components/System.Beacon.Wardling.Serializer.h"
#include "rtl/NetEncoding.h"

namespace wardling {
namespace {

using storetest::TLeaf;
using storetest::TProbe;
using storetest::TUnits;

// MakeProbe assigns these identifiers and Golden spells them out again, so a change here has to be
// made there as well.
constexpr char LeafId[] = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";
constexpr char RootId[] = "{11111111-2222-3333-4444-555555555555}";

// The reader finds classes by their registered names, so registration must come before any
// reading. SetUp runs before each test of this fixture, which means the registration is called
// repeatedly in one process.
class ObjectXml : public ::testing::Test {
protected:
  void SetUp() override { storetest::RegisterStoreClasses(); }
};

// Builds the tree that Golden describes, with a value for nearly every kind of property the format
// writes. The values are picked for their edge cases, so a change here changes Golden and the
// checks made after reading it.
rtl::IPtr<TProbe> MakeProbe() {
  rtl::IPtr<TProbe> P = rtl::New<TProbe>();
  P->FPoint = rtl::TPointF(1.5f, -2);
  // A colour is written as red, green, blue and alpha in decimal, so 8A, 2B, E2 and the leading FF
  // become 138|43|226|255. FPlain holds the same bits as an ordinary integer and comes out as
  // -7722014, which shows that the property's type chooses the form, not its value.
  P->FColor = 0xFF8A2BE2;
  P->FPlain = static_cast<int32_t>(0xFF8A2BE2);
  P->FNames = {"a", "b"};
  P->FLink = {3, 7};
  // 0.15 has no exact single-precision form; the nearest float, written with 15 significant
  // digits, is 0.150000005960464. Reading that text must give the same float back.
  P->FRect = rtl::TRectF(0, 0.15f, 10, 20);
  P->FFlag = true;
  P->FCount = 42;
  P->FGuid = rtl::TGUID::FromString("{01234567-89AB-CDEF-0123-456789ABCDEF}");
  P->FRatio = 0.15f;
  // Holds the characters that markup would swallow, and a carriage return. XML parsers turn a bare
  // carriage return into a line feed, so it has to be written as a character reference to survive.
  P->FText = "a&b<c>d\r";
  P->FUnits = TUnits::Meters;
  // The constructor leaves an item in this list, so it is emptied explicitly to get the count of 0
  // in Golden.
  P->FItems = {};
  // One filled and one empty inner list, so that the nested form is covered in both states.
  P->FGrid = {{1, 2}, {}};
  P->FWords = {"x", ""};
  // Above 127, so treating the byte as signed would give a negative number.
  P->FSmall = 200;
  P->SetName("root");
  P->SetId(rtl::TGUID::FromString(RootId));
  rtl::IPtr<TLeaf> Leaf = rtl::New<TLeaf>();
  Leaf->SetName("leaf");
  Leaf->SetId(rtl::TGUID::FromString(LeafId));
  P->AddChild(rtl::IPtr<INode>(Leaf.Get()));
  return P;
}

// The text is compared byte for byte, so property order, the blanks around the equals signs and
// the lack of line breaks are all part of the format. String pairs are Base64 with a colon before
// each part ("a" becomes :YQ==), lists carry their count, and an inner list sits in an array
// element within its item. Children are written as whole objects without an item around them.
// ReadOnlyValue is written although reading cannot assign it.
const std::string Golden =
    "<object class = \"TProbe\" qualified_class = \"Wardling.StoreTest.TProbe\">"
    "<Point>1.5|-2</Point>"
    "<Color>138|43|226|255</Color>"
    "<Plain>-7722014</Plain>"
    "<Names>:YQ==|:Yg==</Names>"
    "<Link>3|7</Link>"
    "<Rect>0|0.150000005960464|10|20</Rect>"
    "<Flag>True</Flag>"
    "<Count>42</Count>"
    "<Guid>{01234567-89AB-CDEF-0123-456789ABCDEF}</Guid>"
    "<Ratio>0.150000005960464</Ratio>"
    "<Text>a&amp;b&lt;c&gt;d&#13;</Text>"
    "<Units>Meters</Units>"
    "<Items count = \"0\"></Items>"
    "<Grid count = \"2\"><item><array count = \"2\"><item>1</item><item>2</item></array></item>"
    "<item><array count = \"0\"></array></item></Grid>"
    "<Words count = \"2\"><item>x</item><item></item></Words>"
    "<Small>200</Small>"
    "<Limited>0</Limited>"
    "<ReadOnlyValue>5</ReadOnlyValue>"
    "<Name>root</Name>"
    "<Children count = \"1\">"
    "<object class = \"TLeaf\" qualified_class = \"Wardling.StoreTest.TLeaf\">"
    "<Name>leaf</Name><Children count = \"0\"></Children><Id>{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}</Id></object>"
    "</Children>"
    "<Id>{11111111-2222-3333-4444-555555555555}</Id>"
    "</object>";

// Object is a bare pointer and Intf holds the reference that keeps it alive, so the returned
// pointer must take its own before Intf goes out of scope. The result is null when the object is
// not a TProbe, which is why callers assert it first.
rtl::IPtr<TProbe> Read(const std::string& Text, const std::vector<TCreator>& Creators = {}) {
  rtl::TObject* Object = nullptr;
  rtl::IPtr<rtl::IInterface> Intf;
  EXPECT_TRUE(UnserializeFromXMLString(Object, Intf, Text, Creators));
  EXPECT_TRUE(Intf);
  return rtl::IPtr<TProbe>(dynamic_cast<TProbe*>(Object));
}

TEST_F(ObjectXml, GoldenText) { EXPECT_EQ(SerializeToXML(MakeProbe().Get()), Golden); }

TEST_F(ObjectXml, ReadingGivesTheObjectsBackAndWritesTheSameText) {
  rtl::IPtr<TProbe> P = Read(Golden);
  ASSERT_TRUE(P);
  EXPECT_EQ(P->FPoint, rtl::TPointF(1.5f, -2));
  EXPECT_EQ(P->FColor, 0xFF8A2BE2u);
  EXPECT_EQ(P->FPlain, static_cast<int32_t>(0xFF8A2BE2));
  EXPECT_EQ(P->FNames, (TStringPair{"a", "b"}));
  EXPECT_EQ(P->FLink, (TIntegerPair{3, 7}));
  EXPECT_EQ(P->FRect, rtl::TRectF(0, 0.15f, 10, 20));
  EXPECT_TRUE(P->FFlag);
  EXPECT_EQ(P->FCount, 42);
  EXPECT_EQ(P->FGuid.ToString(), "{01234567-89AB-CDEF-0123-456789ABCDEF}");
  EXPECT_EQ(P->FRatio, 0.15f);
  EXPECT_EQ(P->FText, "a&b<c>d\r");
  EXPECT_EQ(P->FUnits, TUnits::Meters);
  EXPECT_TRUE(P->FItems.empty());
  EXPECT_EQ(P->FGrid, (std::vector<std::vector<int32_t>>{{1, 2}, {}}));
  EXPECT_EQ(P->FWords, (std::vector<std::string>{"x", ""}));
  EXPECT_EQ(P->FSmall, 200);
  EXPECT_EQ(P->GetName(), "root");
  ASSERT_EQ(P->GetChildren().size(), 1u);
  EXPECT_EQ(P->GetChildren()[0]->GetName(), "leaf");
  // The text holds no parent element, so this link has to be rebuilt when the child is added to
  // its parent.
  EXPECT_TRUE(rtl::SameObject(P->GetChildren()[0]->GetParent(), rtl::IPtr<INode>(P.Get())));
  EXPECT_EQ(SerializeToXML(P.Get()), Golden);

  // Other values make the same trip: blanks, markup, empty pairs, extremes.
  P->FText = "   ";
  // Two empty strings come out as :|: because the colon is written even when nothing follows it.
  P->FNames = {"", ""};
  // One very small value and one close to the largest a float can hold, so the number format has
  // to cope with exponents in both directions.
  P->FPoint = rtl::TPointF(1e-7f, 3.4e38f);
  // An alpha of 0 must still be written as the fourth part, since the reader refuses a colour with
  // only three.
  P->FColor = 0x00FFFFFF;
  // A lone blank, pure markup, a two-byte UTF-8 character and a long string, each of which must
  // return unchanged as a list item.
  P->FWords = {" ", "<&>", "\xC3\xA9", std::string(100, 'w')};
  const std::string Text = SerializeToXML(P.Get());
  EXPECT_NE(Text.find("<Names>:|:</Names>"), std::string::npos);
  EXPECT_NE(Text.find("<Color>255|255|255|0</Color>"), std::string::npos);
  rtl::IPtr<TProbe> Q = Read(Text);
  ASSERT_TRUE(Q);
  EXPECT_EQ(Q->FText, "   ");
  EXPECT_EQ(Q->FNames, (TStringPair{"", ""}));
  EXPECT_EQ(Q->FPoint, rtl::TPointF(1e-7f, 3.4e38f));
  EXPECT_EQ(Q->FWords, P->FWords);
  EXPECT_EQ(SerializeToXML(Q.Get()), Text);
}

TEST_F(ObjectXml, ExcludedPropertiesAreLeftOutAtEveryDepth) {
  rtl::IPtr<TProbe> Root = MakeProbe();
  // A second probe below the root has the same properties, so the searches over the whole text
  // also catch an exclusion that is applied only to the top object.
  rtl::IPtr<TProbe> Child = rtl::New<TProbe>();
  Child->FCount = 77;
  Root->AddChild(rtl::IPtr<INode>(Child.Get()));
  // The names differ in case from the properties Count and Text, so the match has to ignore case.
  const std::string Text = SerializeToXML(Root.Get(), {"COUNT", "text"});
  EXPECT_EQ(Text.find("<Count>"), std::string::npos);
  EXPECT_EQ(Text.find("<Text>"), std::string::npos);
  // "COUNT" removes the property of that name and must leave the count attribute of lists alone.
  EXPECT_NE(Text.find("<Words count"), std::string::npos);
  rtl::IPtr<TProbe> Back = Read(Text);
  ASSERT_TRUE(Back);
  EXPECT_EQ(Back->FCount, 9);  // as constructed
  EXPECT_EQ(Back->FText, "preset");
}

TEST_F(ObjectXml, ReaderSkipsWhatItCannotAssign) {
  // Element names and the class name are matched without regard to case. An unknown element and
  // the read-only property are passed over without an error, and the elements after them must
  // still be read.
  rtl::IPtr<TProbe> P = Read(
      "<object class = \"TProbe\" qualified_class = \"wardling.storetest.tprobe\">"
      "<text></text><Nothing>1</Nothing><ReadOnlyValue>99</ReadOnlyValue><units>inches</units>"
      "<Words count = \"0\"/><Items/><Ratio>2.5</Ratio><FLAG>1</FLAG><Count>$10</Count>"
      "<Guid>{01234567-89ab-cdef-0123-456789abcdef}</Guid><Small>7</Small></object>");
  ASSERT_TRUE(P);
  EXPECT_EQ(P->FText, "preset");  // an empty element leaves the constructed value
  EXPECT_EQ(P->FUnits, TUnits::Inches);
  // The element has neither a count nor items, so the list keeps the item it was constructed with.
  EXPECT_EQ(P->FItems, std::vector<int32_t>{4});
  EXPECT_EQ(P->FRatio, 2.5f);
  EXPECT_TRUE(P->FFlag);
  // A dollar sign marks a hexadecimal number, so $10 is 16.
  EXPECT_EQ(P->FCount, 16);
  EXPECT_EQ(P->FGuid.ToString(), "{01234567-89AB-CDEF-0123-456789ABCDEF}");
  EXPECT_EQ(P->FSmall, 7);
  // An identifier that names no value leaves the property as it was.
  P = Read("<object qualified_class = \"Wardling.StoreTest.TProbe\"><Units>Furlongs</Units></object>");
  ASSERT_TRUE(P);
  // Centimeters is the constructed value, since Read makes a new object each time. The text also
  // leaves out the class attribute, so qualified_class alone is enough to find the class.
  EXPECT_EQ(P->FUnits, TUnits::Centimeters);
}

TEST_F(ObjectXml, OnlyRegisteredStoredClassesOrCreatorsMakeObjects) {
  rtl::TObject* Object = nullptr;
  rtl::IPtr<rtl::IInterface> Intf;
  // Another root element: nothing to read.
  EXPECT_TRUE(UnserializeFromXMLString(Object, Intf, "<bundle/>", {}));
  // The call returned true without making anything, so a caller has to look at Object and not only
  // at the result.
  EXPECT_FALSE(Object);
  // A bare class name is not a registered name; a class that is not stored is never made.
  EXPECT_FALSE(UnserializeFromXMLString(Object, Intf, "<object class = \"TProbe\"/>", {}));
  EXPECT_FALSE(UnserializeFromXMLString(
      Object, Intf, "<object class = \"TNotStored\" qualified_class = \"Wardling.StoreTest.TNotStored\"/>", {}));
  // The class must be refused before it is constructed, not constructed and then thrown away; the
  // counter shows the difference.
  EXPECT_EQ(storetest::TNotStored::Made(), 0);
  EXPECT_FALSE(Object);
  EXPECT_FALSE(Intf);

  // Creators are asked in order with the qualified name; the resource runs once the object is read.
  std::vector<std::string> Log;
  // The first creator declines by returning null, the second makes the object, and the third must
  // then not be asked, so "third" never appears in the log.
  std::vector<TCreator> Creators = {
      [&](const std::string& Name, TLoadedResource&) -> rtl::TObject* {
        Log.push_back("first " + Name);
        return nullptr;
      },
      [&](const std::string& Name, TLoadedResource& Loaded) -> rtl::TObject* {
        Log.push_back("second " + Name);
        // Logs the object's name, which comes from the Name element. "loaded made" can only appear
        // if this runs after the properties have been read, not right after construction.
        Loaded = [&](rtl::TObject* O) { Log.push_back("loaded " + dynamic_cast<TProbe*>(O)->GetName()); };
        return rtl::Create<TProbe>();
      },
      [&](const std::string&, TLoadedResource&) -> rtl::TObject* {
        Log.push_back("third");
        return nullptr;
      }};
  rtl::IPtr<TProbe> P =
      Read("<object class = \"TProbe\" qualified_class = \"Old.Unit.TProbe\"><Name>made</Name></object>", Creators);
  ASSERT_TRUE(P);
  EXPECT_EQ(Log, (std::vector<std::string>{"first Old.Unit.TProbe", "second Old.Unit.TProbe", "loaded made"}));

  // Inside an array, an element that no one can make refuses the whole text, naming the class: it
  // would otherwise be lost with everything below it, and a save would drop it for good.
  Object = nullptr;
  // The second child is of a known class, so skipping the first would give a list that looks valid
  // but is one short. The error has to be raised even though reading could go on.
  try {
    UnserializeFromXMLString(Object, Intf,
                             "<object qualified_class = \"Wardling.StoreTest.TProbe\"><Children count = \"2\">"
                             "<object qualified_class = \"Gone.TThing\"/><object qualified_class = "
                             "\"Wardling.StoreTest.TLeaf\"/></Children></object>",
                             {});
    ADD_FAILURE() << "a list element of an unknown class was read";
  } catch (const rtl::EClassNotFound& E) {
    EXPECT_EQ(std::string(E.what()), std::string(SUnknownStoredClass) + " \"Gone.TThing\"");
  }
  EXPECT_FALSE(Object);
  EXPECT_FALSE(Intf);
}

// A stored tree whose class names are each damaged by one byte, at seeded random places: every such
// text is refused with the damaged name, never read with a part of the tree missing.
TEST_F(ObjectXml, AClassNameDamagedByOneByteRefusesTheText) {
  rtl::IPtr<TProbe> Root = MakeProbe();
  for (int32_t I = 0; I < 10; ++I) {
    rtl::IPtr<TLeaf> Zone = rtl::New<TLeaf>();
    // Each added leaf holds another leaf, so the damage can hit a name at either depth.
    Zone->AddChild(rtl::IPtr<INode>(rtl::New<TLeaf>().Get()));
    Root->AddChild(rtl::IPtr<INode>(Zone.Get()));
  }
  const std::string Text = SerializeToXML(Root.Get());
  const std::string Marker = "qualified_class = \"Wardling.StoreTest.TLeaf\"";
  std::vector<size_t> Names;
  // Stores the offset of the first character of each class name, just past the opening quote. The
  // search resumes one character after the last hit, which finds every occurrence.
  for (size_t At = Text.find(Marker); At != std::string::npos; At = Text.find(Marker, At + 1))
    Names.push_back(At + Marker.find('"') + 1);
  // One leaf from MakeProbe and ten pairs added above. If the count is off, the damage below would
  // not cover the whole tree.
  ASSERT_EQ(Names.size(), 21u);
  // The seed is fixed and the generator's sequence is defined by the C++ standard, so a failing
  // round can be repeated.
  std::mt19937 Random(29);
  for (int Round = 0; Round < 40; ++Round) {
    std::string Damaged = Text;
    const size_t At = Names[Random() % Names.size()] + Random() % std::string("Wardling.StoreTest.TLeaf").size();
    // Writes x, or y where an x already stands, so the byte always changes. The name contains no x
    // in either case, so the result differs even for a reader that ignores case.
    Damaged[At] = Damaged[At] == 'x' ? 'y' : 'x';
    // Cuts out the whole damaged name between the quotes around the changed byte, because the
    // error has to quote it in full.
    const size_t Start = Damaged.rfind('"', At) + 1;
    const std::string Name = Damaged.substr(Start, Damaged.find('"', At) - Start);
    rtl::TObject* Object = nullptr;
    rtl::IPtr<rtl::IInterface> Intf;
    try {
      UnserializeFromXMLString(Object, Intf, Damaged, {});
      ADD_FAILURE() << "read with the class " << Name;
    } catch (const rtl::EClassNotFound& E) {
      EXPECT_NE(std::string(E.what()).find("\"" + Name + "\""), std::string::npos) << E.what();
    }
    EXPECT_FALSE(Intf);
  }
}

TEST_F(ObjectXml, NilReferencesAndUnsupportedKinds) {
  rtl::IPtr<storetest::TOddities> O = rtl::New<storetest::TOddities>();
  // A null element in a list is left out and the count is that of the elements written, so two
  // entries give a count of 1. A null single reference is written as an empty element instead.
  O->FOthers = {nullptr, rtl::IPtr<INode>(rtl::New<TLeaf>().Get())};
  O->SetName("odd");
  O->SetId(rtl::TGUID::FromString(RootId));
  // Leaving out the inherited properties lets the start of the text be compared exactly up to the
  // list.
  const std::string Text = SerializeToXML(O.Get(), {"Children", "Id", "Name"});
  EXPECT_EQ(Text.substr(0, Text.find("<Others")),
            "<object class = \"TOddities\" qualified_class = \"Wardling.StoreTest.TOddities\"><Single></Single>");
  EXPECT_NE(Text.find("<Others count = \"1\"><object class = \"TLeaf\""), std::string::npos);
  // Integers beyond Integer stay exact.
  O->FBig = -(int64_t{1} << 62) - 3;
  rtl::TObject* Object = nullptr;
  rtl::IPtr<rtl::IInterface> Intf;
  ASSERT_TRUE(UnserializeFromXMLString(Object, Intf, SerializeToXML(O.Get()), {}));
  // The value needs more than the 53 bits a double can hold, so a detour through floating point
  // would lose the final 3.
  EXPECT_EQ(dynamic_cast<storetest::TOddities*>(Object)->FBig, -(int64_t{1} << 62) - 3);
  EXPECT_EQ(dynamic_cast<storetest::TOddities*>(Object)->FOthers.size(), 1u);
  EXPECT_THROW(SerializeToXML(nullptr), rtl::EArgumentNilException);

  // This class has a property of a record type the format does not support. Writing must fail with
  // that error and not leave the property out silently.
  rtl::IPtr<storetest::TCornered> C = rtl::New<storetest::TCornered>();
  try {
    SerializeToXML(C.Get());
    ADD_FAILURE() << "a record of another type was written";
  } catch (const rtl::Exception& E) {
    EXPECT_STREQ(E.what(), SUnsuportedSerializedProp.Text);
  }
}

// Wraps a leaf in Depth further leaves, so the text holds Depth + 1 objects: Nested(2) gives
// three. The closing tags are collected separately and appended once, after the innermost object.
std::string Nested(int Depth) {
  std::string Open, Close;
  for (int I = 0; I < Depth; ++I) {
    Open += "<object qualified_class = \"Wardling.StoreTest.TLeaf\"><Children count = \"1\">";
    Close += "</Children></object>";
  }
  return Open + "<object qualified_class = \"Wardling.StoreTest.TLeaf\"/>" + Close;
}

TEST_F(ObjectXml, MalformedInputRaisesAndKeepsNothing) {
  // Left open on purpose: each case appends its bad part and the closing tags. By the time the bad
  // part is reached the probe exists and has its name, so the failure has to undo a half-read
  // object.
  const std::string Probe = "<object qualified_class = \"Wardling.StoreTest.TProbe\"><Name>n</Name>";
  // The range cases sit one past the limit: 2147483648 for a 32-bit integer and 256 for a byte. A
  // list whose count exceeds its items, or is negative, must fail and not be cut down to fit. A
  // real number takes a point, so 1,5 is refused.
  const struct {
    const char* Name;
    std::string Text;
    const char* Message;  // the start of the error's text
  } Cases[] = {
      {"not XML", "<object class", "XML parse error"},
      {"no root element", "", "XML parse error"},
      {"two roots", Probe + "</object><object/>", "XML parse error"},
      {"integer", Probe + "<Count>12x</Count></object>", "'12x'"},
      {"integer out of range", Probe + "<Count>2147483648</Count></object>", "'2147483648'"},
      {"byte out of range", Probe + "<Small>256</Small></object>", "'256'"},
      {"GUID", Probe + "<Guid>{bad}</Guid></object>", ""},
      {"Boolean", Probe + "<Flag>maybe</Flag></object>", "'maybe'"},
      {"real", Probe + "<Ratio>1,5</Ratio></object>", "'1,5'"},
      {"point with one part", Probe + "<Point>1.5</Point></object>", "'1.5'"},
      {"colour with three parts", Probe + "<Color>1|2|3</Color></object>", "'1|2|3'"},
      {"pair of bad Base64", Probe + "<Names>:*|:Yg==</Names></object>", "Invalid Base64"},
      {"count beyond the items", Probe + "<Items count = \"5\"><item>1</item></Items></object>", "List index"},
      {"huge count", Probe + "<Items count = \"2147483647\"><item>1</item></Items></object>", "List index"},
      {"negative count", Probe + "<Items count = \"-1\"><item>1</item></Items></object>", "List index"},
      {"count not a number", Probe + "<Items count = \"x\"><item>1</item></Items></object>", "'x'"},
      {"nested array without its array", Probe + "<Grid count = \"1\"><item>1</item></Grid></object>", "''"},
      {"setter refuses the value", Probe + "<Limited>-1</Limited></object>", "Limited must not"},
      {"an entity that is not a node among the children",
       Probe + "<Children count = \"1\"><object qualified_class = \"Wardling.StoreTest.TPlainEntity\"/></Children>"
               "</object>",
       "Invalid class typecast"},
      {"a type the format cannot read",
       "<object qualified_class = \"Wardling.StoreTest.TCornered\"><Corners>1</Corners></object>",
       SPropertyTypeIsInvalid.Text},
      {"a failure deep in the tree",
       Probe + "<Children count = \"1\">" + Probe + "<Children count = \"1\">" + Probe +
           "<Count>z</Count></object></Children></object></Children></object>",
       "'z'"},
      {"nesting beyond the limit", Nested(MaxObjectNesting + 1), SObjectNestingTooDeep.Text},
  };
  for (const auto& C : Cases) {
    // Taken before each read, so the comparison at the end of the loop shows whether any probe
    // made along the way was left alive, including those nested in one another.
    const int Live = TProbe::Live();
    // Both results start out filled, Object with a dummy address that is never followed and Intf
    // with a live leaf. The checks for empty results then pass only if the reader clears them
    // itself.
    rtl::TObject* Object = reinterpret_cast<rtl::TObject*>(1);
    rtl::IPtr<rtl::IInterface> Intf = rtl::Supports<rtl::IInterface>(rtl::IPtr<INode>(rtl::New<TLeaf>().Get()));
    try {
      UnserializeFromXMLString(Object, Intf, C.Text, {});
      ADD_FAILURE() << C.Name << ": no error";
    } catch (const rtl::Exception& E) {
      // Searching backwards from position 0 can only match at the very start, so this compares the
      // beginning of the message and leaves the rest open.
      EXPECT_EQ(std::string(E.what()).rfind(C.Message, 0), 0u) << C.Name << ": " << E.what();
    }
    EXPECT_FALSE(Object) << C.Name;
    EXPECT_FALSE(Intf) << C.Name;
    EXPECT_EQ(TProbe::Live(), Live) << C.Name;
  }
  // The deepest nesting allowed still reads.
  rtl::TObject* Object = nullptr;
  rtl::IPtr<rtl::IInterface> Intf;
  // This text holds exactly MaxObjectNesting objects, the innermost leaf included.
  EXPECT_TRUE(UnserializeFromXMLString(Object, Intf, Nested(MaxObjectNesting - 1), {}));
}

}  // namespace
}  // namespace wardling

namespace wardling {
namespace {

TEST(ObjectXmlScene, ASceneWithLayersMakesTheRoundTrip) {
  // The scene classes have their own registration, separate from the fixture's, and the reader
  // needs it to find TScene and TLayer by name. The call at the end of the test is its
  // counterpart.
  InitializeSystemBeaconWardlingSceneClasses();
  rtl::IPtr<TScene> Scene = rtl::New<TScene>();
  for (const char* Name : {"Zones", "Beacons"}) {
    rtl::IPtr<TLayer> Layer = rtl::New<TLayer>();
    Layer->SetName(Name);
    // 0.25 is exact in binary, so rounding plays no part when the two texts are compared.
    Layer->SetOpacity(0.25f);
    Scene->AddChild(rtl::IPtr<INode>(static_cast<INode*>(Layer.Get())));
  }
  // The same exclusions are used again for the second text below; the comparison only makes sense
  // if both leave out the same properties.
  const std::string Text = SerializeToXML(Scene.Get(), {"RefCount", "Parent"});
  EXPECT_EQ(Text.rfind("<object class = \"TScene\" qualified_class = \"System.Beacon.Wardling.Scene.Classes.TScene\">", 0),
            0u);
  rtl::TObject* Object = nullptr;
  rtl::IPtr<rtl::IInterface> Intf;
  ASSERT_TRUE(UnserializeFromXMLString(Object, Intf, Text, {}));
  // Read is a bare pointer into the object that Intf keeps alive, so it is valid only while Intf
  // holds it.
  auto* Read = dynamic_cast<TScene*>(Object);
  ASSERT_TRUE(Read);
  ASSERT_EQ(Read->GetChildren().size(), 2u);
  // Beacons was added second and must come back second, as the order of the children is part of
  // what is stored.
  EXPECT_EQ(Read->GetChildren()[1]->GetName(), "Beacons");
  EXPECT_EQ(SerializeToXML(Object, {"RefCount", "Parent"}), Text);
  FinalizeSystemBeaconWardlingSceneClasses();
}

}  // namespace
}  // namespace wardling
