// The kind of a stored beacon: written with the platform's identifiers, older names read as aliases,
// an unknown one refused; and the per-map index triples of the path network.
#include <gtest/gtest.h>

#include "BeaconUnitsTest.h"
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/components/System.Beacon.Wardling.Serializer.h"
#include "rtl/Exceptions.h"

namespace wardling {
namespace {

using bluetooth::TKindofBeacon;

class StoredKinds : public test::BeaconUnitsTest {
protected:
  // Reads a beacon whose text sets nothing but its kind. AKind goes into the XML unescaped, so it
  // must not contain markup. Errors of the reader pass through to the caller, and an object of
  // another class gives null.
  static rtl::IPtr<TBeacon> Read(const std::string& AKind) {
    rtl::TObject* Object = nullptr;
    rtl::IPtr<rtl::IInterface> Keep;
    UnserializeFromXMLString(Object, Keep,
                             "<object class = \"TBeacon\" qualified_class = \"System.Beacon.Wardling.Scene.Beacons.TBeacon\">"
                             "<KindofBeacon>" + AKind + "</KindofBeacon></object>",
                             {GetDefaultClassLoader()});
    return rtl::IPtr<TBeacon>(dynamic_cast<TBeacon*>(Object));
  }
};

TEST_F(StoredKinds, PlatformIdentifiersAreWrittenOldOnesReadAndUnknownRefused) {
  // The first four rows are the identifiers in use and the last four are aliases, each giving the
  // same value as one of the first.
  const struct {
    const char* Stored;
    TKindofBeacon Kind;
  } Cases[] = {{"iBeacons", TKindofBeacon::iBeacons},         {"AltBeacons", TKindofBeacon::AltBeacons},
               {"Eddystones", TKindofBeacon::Eddystones},     {"iBAltBeacons", TKindofBeacon::iBAltBeacons},
               {"iBeacon", TKindofBeacon::iBeacons},          {"AltBeacon", TKindofBeacon::AltBeacons},
               {"Eddystone", TKindofBeacon::Eddystones},      {"iBeaconAltBeacon", TKindofBeacon::iBAltBeacons}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Stored);
    const auto B = Read(Case.Stored);
    ASSERT_TRUE(B);
    EXPECT_EQ(B->GetKindofBeacon(), Case.Kind);
    // Written back with the platform's identifier.
    const std::string Text = SerializeToXML(B.Get(), {"RefCount", "Parent"});
    // The expected name comes from the enumeration's type information because Case.Stored is wrong
    // for the alias rows: what was read as "iBeacon" is not written back as "iBeacon".
    const std::string Written = rtl::TypeInfoOf<TKindofBeacon>()->GetEnumName(static_cast<int64_t>(Case.Kind));
    EXPECT_NE(Text.find("<KindofBeacon>" + Written + "</KindofBeacon>"), std::string::npos);
  }
  try {
    Read("Bluetooth");
    // Reached only if nothing was thrown; an exception of another type is not caught here and
    // fails the test too.
    FAIL() << "an unknown kind was taken";
  } catch (const rtl::EReadError& E) {
    EXPECT_EQ(E.Message(), "\"Bluetooth\" is not a valid TKindofBeacon value");
  }
}

TEST_F(StoredKinds, FilterPositionsGivesMapPathAndNodeIndices) {
  std::vector<TPathNodeInfo> Nodes(2);
  Nodes[0].MapIndex = 0, Nodes[0].PathIndex = 1, Nodes[0].NodeIndex = 2;
  Nodes[1].MapIndex = 3, Nodes[1].PathIndex = 0, Nodes[1].NodeIndex = 5;
  // The list starts with a stale triple to show that the result replaces the contents and is not
  // appended to them.
  std::vector<TIndexTriple> Triples{{9, 9, 9}};
  FilterPositions(Nodes, Triples);
  EXPECT_EQ(Triples, (std::vector<TIndexTriple>{{0, 1, 2}, {3, 0, 5}}));
}

TEST(RouteFinder, InitializingAgainForgetsTheLastRoute) {
  TRouteCalculator G;
  // The connections are 0-1 and 1-2 only, so the way from 0 to 2 must pass point 1 and has three
  // entries.
  G.Initialize({{{0, 0}, 0}, {{10, 0}, 0}, {{20, 0}, 0}}, {{0, 1}, {1, 2}});
  G.CalculateMinimalPath(0, 2);
  ASSERT_EQ(G.LastCalculatedPath.size(), 3u);
  G.Initialize({{{0, 0}, 0}}, {});
  EXPECT_TRUE(G.LastCalculatedPath.empty());
  // The only point left belongs to map 0, so a search on map 1 finds nothing and answers -1.
  EXPECT_EQ(G.ClosestPointIndexOnMap({5, 5}, 1), -1);
}

}  // namespace
}  // namespace wardling
