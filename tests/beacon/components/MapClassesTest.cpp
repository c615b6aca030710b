// The project's map scene classes: description lists, beacon identifiers and their validation,
// painting, route highlights, the class loader and the stored form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BeaconUnitsTest.h"
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/components/System.Beacon.Wardling.Serializer.h"
#include "beacon/support/RecordingCanvas.h"
#include "rtl/Exceptions.h"
#include "rtl/Value.h"

namespace wardling {
namespace {

class MapClasses : public test::BeaconUnitsTest {};

// Every key and value is written in Base64 and closed by a colon, after one leading colon. "a" and
// "b" become YQ== and Yg==, and the empty value of "c" adds nothing but its own colon, hence the
// two at the end. An empty list is therefore the leading colon alone.
TEST_F(MapClasses, DescriptionListText) {
  const std::vector<TDescriptionPair> List = {{"a", "b"}, {"c", ""}};
  EXPECT_EQ(DescriptionListToString(List), ":YQ==:Yg==:Yw==::");
  EXPECT_EQ(StringToDescriptionList(":YQ==:Yg==:Yw==::"), List);
  EXPECT_EQ(DescriptionListToString({}), ":");
  EXPECT_TRUE(StringToDescriptionList(":").empty());
  EXPECT_TRUE(StringToDescriptionList("").empty());
  // Text, not only ASCII, survives; a text cut before its last value keeps the complete pairs.
  const std::vector<TDescriptionPair> Unicode = {{"Raum", "Küche"}};
  EXPECT_EQ(StringToDescriptionList(DescriptionListToString(Unicode)), Unicode);
  // The key "c" has no closing colon and no value here, so the reader drops it instead of
  // inventing a pair with an empty value.
  EXPECT_EQ(StringToDescriptionList(":YQ==:Yg==:Yw=="), (std::vector<TDescriptionPair>{{"a", "b"}}));
}

TEST_F(MapClasses, ManufacturerIdAndEddystoneIdentifiers) {
  const rtl::IPtr<TBeacon> B = rtl::New<TBeacon>();
  EXPECT_EQ(B->GetMID(), -1);
  struct Case {
    const char* Text;
    bool Accepted;
    int32_t MID;
  };
  // One to four hex digits are read as a number, so "a" is 10 and "FFFF" is 65535, the largest
  // that fits. "-1" is the one negative text accepted, while five digits, an empty text and other
  // letters are refused.
  const Case Cases[] = {{"00FF", true, 255}, {"a", true, 10}, {"-1", true, -1}, {"FFFF", true, 65535},
                        {"12345", false, 0}, {"", false, 0},   {"XYZ", false, 0}, {"-2", false, 0}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Text);
    // A known value is stored before each case, so that the catch branch can show that a refused
    // text leaves the former one in place.
    B->SetManufacturerID("0001");
    try {
      B->SetManufacturerID(C.Text);
      EXPECT_TRUE(C.Accepted);
      EXPECT_EQ(B->GetMID(), C.MID);
    } catch (const rtl::EComponentError& E) {
      EXPECT_FALSE(C.Accepted);
      EXPECT_EQ(E.Message(), "Manufacturer ID should be -1 or a four digits hex value");
      EXPECT_EQ(B->GetManufacturerID(), "0001");
    }
  }
  // The namespace takes 20 hex digits (10 bytes) and the instance 12 (6 bytes). Lower case input
  // is stored in upper case, and a wrong length or a letter beyond F throws before the stored
  // value is touched, as the last two checks show.
  B->SetEddyNamespace("00112233445566778899");
  B->SetEddyInstance("aabbccddeeff");
  EXPECT_EQ(B->GetEddyInstance(), "AABBCCDDEEFF");
  EXPECT_THROW(B->SetEddyNamespace("0011"), rtl::EComponentError);
  EXPECT_THROW(B->SetEddyInstance("GGBBCCDDEEFF"), rtl::EComponentError);
  EXPECT_EQ(B->GetEddyNamespace(), "00112233445566778899");
  EXPECT_EQ(B->GetEddyInstance(), "AABBCCDDEEFF");
}

TEST_F(MapClasses, ANewBeaconPaintsACircleAndThreeRings) {
  const rtl::IPtr<TBeacon> B = rtl::New<TBeacon>();
  EXPECT_EQ(B->GetRect(), rtl::TRectF(-0.5f, -0.5f, 0.5f, 0.5f));
  EXPECT_FLOAT_EQ(B->GetOpacity(), 0.9f);
  EXPECT_EQ(B->GetFillColor(), 0xFFFFFFFFu);
  EXPECT_EQ(B->GetKindofBeacon(), bluetooth::TKindofBeacon::iBAltBeacons);
  EXPECT_FALSE(B->GetAllowRectModification());
  const auto Canvas = rtl::New<test::TRecordingCanvas>();
  B->Paint(rtl::IPtr<ICanvas>(Canvas.Get()), rtl::TMatrix::Identity());
  EXPECT_EQ(Canvas->CallsStartingWith("DrawEllipse"), (std::vector<std::string>{"DrawEllipse (-0.5,-0.5,0.5,0.5)"}));
  const auto Rings = Canvas->CallsStartingWith("StrokeEllipse");
  ASSERT_EQ(Rings.size(), 3u);
  // Searching backwards from position 0 finds a match only at the very start, so this is a prefix
  // test. It ignores the later digits of 0.1, which a float cannot hold exactly.
  EXPECT_EQ(Rings[0].rfind("StrokeEllipse (-0.1000", 0), 0u) << Rings[0];  // diameters 0.2, 1 and 3
  EXPECT_EQ(Rings[1], "StrokeEllipse (-0.5,-0.5,0.5,0.5)");
  EXPECT_EQ(Rings[2], "StrokeEllipse (-1.5,-1.5,1.5,1.5)");
  Canvas->ClearCalls();
  // The mode is a set, and this replaces the default one: the filled circle and the three rings
  // give way to one ring. The signal distance is its radius, so 4 gives a rectangle from -4 to 4.
  B->SetVisualizationMode({TBeaconVisualizationMode::SignalDistance});
  B->SetSignalDistance(4);
  B->Paint(rtl::IPtr<ICanvas>(Canvas.Get()), rtl::TMatrix::Identity());
  EXPECT_TRUE(Canvas->CallsStartingWith("DrawEllipse").empty());
  EXPECT_EQ(Canvas->CallsStartingWith("StrokeEllipse"), (std::vector<std::string>{"StrokeEllipse (-4,-4,4,4)"}));
  EXPECT_EQ(Canvas->CallsStartingWith("SetStrokeColor $FFFF0000").size(), 1u);

  // Names in lower and upper case are refused like those in mixed case, so the comparison does not
  // depend on the case of the letters.
  for (const char* Refused : {"Width", "height", "EnableFill", "ROTATION", "ClipChildren", "myclipping"})
    EXPECT_FALSE(B->AllowDesignProperty(Refused)) << Refused;
  EXPECT_TRUE(B->AllowDesignProperty("Major"));
}

// Turns each change event into one line, "Name old -> new", so that a test can compare the order
// and the values together. An empty old value leaves two spaces before the arrow.
struct PropertyChanges {
  std::vector<std::string> Seen;
  void Changed(const rtl::IPtr<INode>&, const std::string& AName, const rtl::TValue& AnOld, const rtl::TValue& ANew) {
    Seen.push_back(AName + " " + AnOld.ToString() + " -> " + ANew.ToString());
  }
};

TEST_F(MapClasses, MapPropertiesAndEvents) {
  const rtl::IPtr<TMap> M = rtl::New<TMap>();
  EXPECT_EQ(M->GetRect(), rtl::TRectF(0, 0, 10, 10));
  EXPECT_EQ(M->GetFillColor(), 0xFFAA99BBu);
  PropertyChanges Changes;
  M->ConnectPropertyChange(rtl::MakeMethod(&Changes, &PropertyChanges::Changed));
  M->SetMeasureUnits(TMeasureUnits::Meters);
  // Setting the value it already has raises no event, which is why MeasureUnits appears once in
  // the expected list.
  M->SetMeasureUnits(TMeasureUnits::Meters);
  // The items are set through InformationItems but announced under the name DescriptionList, with
  // the encoded text as the value.
  M->SetInformationItems(":YQ==:Yg==:");
  EXPECT_EQ(Changes.Seen, (std::vector<std::string>{"MeasureUnits Centimeters -> Meters", "DescriptionList  -> :YQ==:Yg==:"}));
  EXPECT_EQ(rtl::New<TBeaconsLayer>()->GetAlias(), "Beacons");
  EXPECT_EQ(rtl::New<TZonesLayer>()->GetAlias(), "Zones");
  EXPECT_EQ(rtl::New<TPathsLayer>()->GetAlias(), "Paths");
  const rtl::IPtr<TCircularZone> Z = rtl::New<TCircularZone>();
  EXPECT_TRUE(Z->GetFitIntoRect());
  EXPECT_FLOAT_EQ(Z->GetOpacity(), 0.5f);
  EXPECT_EQ(Z->GetFillColor(), 0xFFAA1122u);
}

TEST_F(MapClasses, RouteHighlightKeepsOneRunPerVisit) {
  const rtl::IPtr<TMap> A = rtl::New<TMap>();
  const rtl::IPtr<TMap> B = rtl::New<TMap>();
  std::vector<TPathNodeInfo> Points;
  for (int I = 0; I < 6; ++I) {
    TPathNodeInfo P;
    P.GlobalPosition = rtl::TPointF(static_cast<float>(I), 0);
    // Points 0, 1 and 4 lie on A, and points 2, 3 and 5 on B.
    P.Map = I < 2 || I == 4 ? rtl::IPtr<IDesignMap>(A.Get()) : rtl::IPtr<IDesignMap>(B.Get());
    Points.push_back(P);
  }
  // A A B B A B: A is visited twice (two points, then one).
  A->HighLitCustomPath(Points, {0, 1, 2, 3, 4, 5});
  // The runs hold positions in A's own list of highlighted points, not the route indices passed
  // in. Route point 4 is the third point kept for A, so the second run is {2}.
  EXPECT_EQ(A->GetHighLitPaths(), (std::vector<std::vector<int32_t>>{{0, 1}, {2}}));
  EXPECT_EQ(A->GetHighLitPoints(), (std::vector<rtl::TPointF>{{0, 0}, {1, 0}, {4, 0}}));
  const auto Canvas = rtl::New<test::TRecordingCanvas>();
  A->Paint(rtl::IPtr<ICanvas>(Canvas.Get()), rtl::TMatrix::Identity());
  EXPECT_EQ(Canvas->CallsStartingWith("MoveTo"), (std::vector<std::string>{"MoveTo (0,0)"}));  // the one-point run is not drawn
  // The run of two points gives one segment. Joining the runs would add a second line, across the
  // stretch where the route is on B.
  EXPECT_EQ(Canvas->CallsStartingWith("LineTo").size(), 1u);
  // An empty route clears the highlight left by the call before.
  A->HighLitCustomPath(Points, {});
  EXPECT_TRUE(A->GetHighLitPaths().empty());
}

TEST_F(MapClasses, ClassLoaderAndStoredForm) {
  const TCreator Loader = GetDefaultClassLoader();
  TLoadedResource Resource = [](rtl::TObject*) {};
  // The class name is given in lower case and still finds TMap. The loader also empties the
  // Resource variable passed to it, which the check two lines below relies on.
  rtl::TObject* Made = Loader("system.beacon.wardling.scene.beacons.tmap", Resource);
  EXPECT_TRUE(dynamic_cast<TMap*>(Made));
  EXPECT_FALSE(Resource);
  // The loader hands back a bare pointer, so a counted reference is taken here to release the map
  // at the end of the test.
  const rtl::IPtr<TMap> Keep(dynamic_cast<TMap*>(Made));
  // An unknown class name answers null and does not throw.
  EXPECT_EQ(Loader("System.Beacon.Wardling.Scene.Beacons.TNothing", Resource), nullptr);

  const rtl::IPtr<TMap> M = rtl::New<TMap>();
  M->SetName("Floor1");
  M->SetRepresentationDisplacement({2, 3});
  M->SetMeasureUnits(TMeasureUnits::Meters);
  const rtl::IPtr<TBeaconsLayer> L = rtl::New<TBeaconsLayer>();
  M->AddChild(rtl::IPtr<INode>(static_cast<INode*>(L.Get())));
  const rtl::IPtr<TBeacon> B = rtl::New<TBeacon>();
  B->SetName("B1");
  B->SetMajor(7);
  B->SetManufacturerID("004C");
  B->SetEddyNamespace("00112233445566778899");
  B->SetInformationItems(DescriptionListToString({{"room", "12"}}));
  L->AddChild(rtl::IPtr<INode>(static_cast<INode*>(B.Get())));
  // Both texts must be written with the same exclusions, because they are compared character by
  // character below.
  const std::vector<std::string> Exclusions = {"RefCount", "Parent"};
  const std::string Text = SerializeToXML(M.Get(), Exclusions);
  // Own properties first, then the shape's, then the scene node's.
  EXPECT_LT(Text.find("<RepresentationDisplacement"), Text.find("<DescriptionList"));
  EXPECT_LT(Text.find("<MeasureUnits"), Text.find("<FillColor"));
  rtl::TObject* Read = nullptr;
  // Holds a counted reference to the object read, so that the plain pointers Read and Copy stay
  // valid until the test ends.
  rtl::IPtr<rtl::IInterface> ReadKeep;
  ASSERT_TRUE(UnserializeFromXMLString(Read, ReadKeep, Text, {GetDefaultClassLoader()}));
  auto* Copy = dynamic_cast<TMap*>(Read);
  ASSERT_TRUE(Copy);
  // Writing the copy again and comparing the texts checks the map, its layer and the beacon in one
  // step, without a check for every property.
  EXPECT_EQ(SerializeToXML(Copy, Exclusions), Text);
  EXPECT_EQ(Copy->GetMeasureUnits(), TMeasureUnits::Meters);
}

}  // namespace
}  // namespace wardling
