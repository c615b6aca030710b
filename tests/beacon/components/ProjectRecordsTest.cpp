// The project record's queries over small hand-built projects: beacon binding by kind, nearest beacon
// and map, ordering, points of interest, routes across maps and arrival.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.Types.h"
#include "rtl/ClassBuilder.h"
#include "rtl/Exceptions.h"

namespace wardling {
namespace {

using bluetooth::TKindofBeacon;
using bluetooth::TReportedBeacon;

// The design beacons and the reports built by Reported share this one identifier, so a match or a
// miss comes down to major and minor. Only the Eddystone case goes by namespace and instance
// instead.
const rtl::TGUID Uuid = OV_GUID("{A1B2C3D4-0000-1111-2222-333344445555}");

// A design beacon whose answers are plain public fields. Its kind is fixed at iBAltBeacons, and
// the binding test expects iBeacon, AltBeacon and even Eddystone reports to find such an entry, so
// the reported beacon's kind decides which identifiers are compared.
class TFakeBeacon : public rtl::TInterfacedObject, public IDesignBeacon {
  OV_CLASS(TFakeBeacon, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, IDesignBeacon)
public:
  rtl::TGUID FGUID = Uuid;
  int32_t FMajor = 0, FMinor = 0;
  std::string FNamespace, FInstance, FName;
  rtl::TPointF FCenter;
  rtl::TGUID GetGUID() override { return FGUID; }
  int32_t GetMajor() override { return FMajor; }
  int32_t GetMinor() override { return FMinor; }
  std::string GetManufacturerID() override { return "-1"; }
  int32_t GetMID() override { return -1; }
  TKindofBeacon GetKindofBeacon() override { return TKindofBeacon::iBAltBeacons; }
  std::string GetEddyNamespace() override { return FNamespace; }
  std::string GetEddyInstance() override { return FInstance; }
  std::string GetInformationItems() override { return ":"; }
  void SetSignalDistance(float) override {}
  float GetSignalDistance() override { return 0; }
  // Both position getters return FCenter, so a test places a beacon with a single value whichever
  // of the two the queries read.
  rtl::TPointF GetDisplacement() override { return FCenter; }
  rtl::TPointF GetCenterInGlobalSpace() override { return FCenter; }
  std::string GetName() override { return FName; }
  rtl::TRectF GetGlobalRect() override { return {FCenter.X - 0.5f, FCenter.Y - 0.5f, FCenter.X + 0.5f, FCenter.Y + 0.5f}; }
  bool GetUseToPositioning() override { return true; }
  void SetUseToPositioning(bool) override {}
};
OV_DEFINE_CLASS(TFakeBeacon, "ProjectRecordsTest") {}

class TFakeZone : public rtl::TInterfacedObject, public IDesignZone {
  OV_CLASS(TFakeZone, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, IDesignZone)
public:
  std::string FName;
  rtl::TRectF FRect;
  rtl::TPointF GetCenterInGlobalSpace() override { return FRect.CenterPoint(); }
  std::string GetName() override { return FName; }
  // Left and top edges belong to the zone, right and bottom edges do not: {0, 0, 10, 10} contains
  // (0, 0) but not (10, 5). Two zones that share an edge therefore never both claim a point on it.
  bool IsUnderGlobalPoint(const rtl::TPointF& P) override {
    return P.X >= FRect.Left && P.X < FRect.Right && P.Y >= FRect.Top && P.Y < FRect.Bottom;
  }
  rtl::TRectF GetGlobalRect() override { return FRect; }
  std::string GetInformationItems() override { return ":"; }
};
OV_DEFINE_CLASS(TFakeZone, "ProjectRecordsTest") {}

class TFakeMap : public rtl::TInterfacedObject, public IDesignMap {
  OV_CLASS(TFakeMap, rtl::TInterfacedObject)
  OV_INTERFACES(rtl::TInterfacedObject, IDesignMap)
public:
  // Holds the path of the latest call only. FCalls is kept beside it because an empty path can
  // mean either a cleared highlight or a map that was never called.
  std::vector<int32_t> FHighlit;
  int FCalls = 0;
  std::string GetName() override { return "map"; }
  rtl::TRectF GetGlobalRect() override { return {0, 0, 100, 100}; }
  void HighLitCustomPath(const std::vector<TPathNodeInfo>&, const std::vector<int32_t>& Path) override {
    FHighlit = Path;
    ++FCalls;
  }
};
OV_DEFINE_CLASS(TFakeMap, "ProjectRecordsTest") {}

rtl::IPtr<TFakeBeacon> DesignBeacon(int32_t Major, int32_t Minor, rtl::TPointF Center = {}) {
  auto B = rtl::New<TFakeBeacon>();
  B->FMajor = Major;
  B->FMinor = Minor;
  B->FCenter = Center;
  return B;
}

// Major and minor are 16 bits wide here, while the design side takes 32, which is what the case
// with major 70000 depends on. A distance of -1 stands for unknown.
rtl::IPtr<TReportedBeacon> Reported(TKindofBeacon Kind, uint16_t Major, uint16_t Minor, double Distance = -1) {
  auto B = rtl::New<TReportedBeacon>(Kind, Uuid, Major, Minor);
  B->SetDistance(Distance);
  return B;
}

// Entries start with no reported beacon and a zero time stamp, in the order given. The tests
// address entries by that order, so reordering a list changes what their indexes mean.
TWardlingMap MapWith(std::vector<rtl::IPtr<TFakeBeacon>> Beacons) {
  TWardlingMap M;
  M.Map = rtl::New<TFakeMap>();
  for (auto& B : Beacons) M.BeaconList.push_back({nullptr, B, 0});
  return M;
}

TEST(ProjectRecords, ReportedBeaconsBindToTheirEntryByKind) {
  // Major and minor stay 0 because this entry is to be found by its Eddystone fields alone. The
  // instance is in upper case here and in lower case in the report below, and the two must still
  // match.
  auto Eddy = DesignBeacon(0, 0);
  Eddy->FNamespace = "00112233445566778899";
  Eddy->FInstance = "AABBCCDDEEFF";
  TWardlingProject P;
  P.Maps.push_back(MapWith({DesignBeacon(1, 2), DesignBeacon(3, 4)}));
  P.Maps.push_back(MapWith({DesignBeacon(7, 8), Eddy, DesignBeacon(70000, 1)}));

  bluetooth::TEddystoneUID UID;
  ASSERT_TRUE(UID.SetNamespace("00112233445566778899"));
  ASSERT_TRUE(UID.SetInstance("aabbccddeeff"));
  struct Case {
    const char* What;
    rtl::IPtr<bluetooth::IBeacon> Beacon;
    int32_t Map;
    int32_t Entry;
  };
  const Case Cases[] = {
      {"iBeacon", Reported(TKindofBeacon::iBeacons, 1, 2), 0, 0},
      {"AltBeacon", Reported(TKindofBeacon::AltBeacons, 7, 8), 1, 0},
      {"either format", Reported(TKindofBeacon::iBAltBeacons, 3, 4), 0, 1},
      {"Eddystone", rtl::New<TReportedBeacon>(UID), 1, 1},
      {"unknown minor", Reported(TKindofBeacon::iBeacons, 1, 3), -1, -1},
      // The design's 32-bit major 70000 matches no 16-bit major, not even its low bits (4464).
      {"major beyond 16 bits", Reported(TKindofBeacon::iBeacons, 4464, 1), -1, -1},
  };
  // All cases run against the same project, so bindings made by earlier cases are still there for
  // later ones. Each case that matches names a different entry, which keeps them independent of
  // one another.
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    // Starts at a value no case expects, so a miss passes only if the query itself writes -1.
    int32_t MapIndex = 99;
    TWardlingBeacon Found;
    EXPECT_EQ(P.BeaconBelognsToProject(C.Beacon.Get(), MapIndex, Found, false), C.Map >= 0);
    EXPECT_EQ(MapIndex, C.Map);
    if (C.Map < 0) continue;
    EXPECT_TRUE(rtl::SameObject(Found.DesignBeacon, P.Maps[C.Map].BeaconList[C.Entry].DesignBeacon));
    // Found is a separate record handed back to the caller. This line checks that the binding was
    // also stored in the project's own entry, where later queries look for it.
    EXPECT_TRUE(rtl::SameObject(P.Maps[C.Map].BeaconList[C.Entry].BTBeacon, C.Beacon));
  }
}

TEST(ProjectRecords, ABeaconReportedTwiceBindsOnceAndStampsOnRequest) {
  TWardlingProject P;
  P.Maps.push_back(MapWith({DesignBeacon(1, 1), DesignBeacon(1, 2)}));
  auto First = Reported(TKindofBeacon::iBeacons, 1, 2);
  // Binding alone does not stamp: the entry keeps the zero that MapWith gave it until a query is
  // made with the last argument true.
  TWardlingBeacon A = P.AddBeaconInfo(First.Get());
  EXPECT_TRUE(rtl::SameObject(A.BTBeacon, First));
  EXPECT_EQ(A.TimeStasmp, 0);
  // The same beacon again, as a new report object: found through the bound beacon, same entry.
  int32_t MapIndex;
  TWardlingBeacon B;
  ASSERT_TRUE(P.BeaconBelognsToProject(Reported(TKindofBeacon::iBeacons, 1, 2).Get(), MapIndex, B, true));
  EXPECT_TRUE(rtl::SameObject(B.DesignBeacon, A.DesignBeacon));
  EXPECT_GT(P.Maps[0].BeaconList[1].TimeStasmp, 40000.0);  // a date after 2009
  // The neighbouring entry differs only in its minor and must stay unbound.
  EXPECT_FALSE(P.Maps[0].BeaconList[0].BTBeacon);

  // The record handed back has its reported beacon cleared while the project's entry does not, so
  // a caller must not take an empty BTBeacon here as proof that the entry was released.
  TWardlingBeacon Removed = P.RemoveBeaconInfo(First.Get());
  EXPECT_FALSE(Removed.BTBeacon);
  EXPECT_TRUE(P.Maps[0].BeaconList[1].BTBeacon);  // the entry keeps its binding
  // A beacon the project does not know gives back a record without a design beacon, which is how a
  // caller recognises the miss.
  EXPECT_FALSE(P.RemoveBeaconInfo(Reported(TKindofBeacon::iBeacons, 5, 5).Get()).DesignBeacon);

  // The identifier form stamps and writes back, leaving the platform beacon as it was.
  TWardlingBeacon C;
  // Entry 0 was never reported, so C has no BTBeacon, yet its stamp must appear in the project's
  // list and not just in C.
  ASSERT_TRUE(P.BeaconBelognsToProject(Uuid, 1, 1, MapIndex, C, true));
  EXPECT_FALSE(C.BTBeacon);
  EXPECT_GT(P.Maps[0].BeaconList[0].TimeStasmp, 0);
  // No entry has minor 9. MapIndex held a valid index from the call before and must be overwritten
  // with -1.
  EXPECT_FALSE(P.BeaconBelognsToProject(Uuid, 1, 9, MapIndex, C, true));
  EXPECT_EQ(MapIndex, -1);
}

TEST(ProjectRecords, NearestBeaconMapAndOrdering) {
  TWardlingProject P;
  TWardlingBeacon Nearest;
  EXPECT_EQ(P.NearestMap(Nearest), -1);
  P.Maps.push_back(MapWith({DesignBeacon(1, 1, {0, 0}), DesignBeacon(1, 2, {1, 0}), DesignBeacon(1, 3, {5, 0})}));
  P.Maps.push_back(MapWith({DesignBeacon(2, 1, {0, 0})}));
  EXPECT_EQ(P.NearestMap(Nearest), 1);  // nothing reported: the last map
  EXPECT_FALSE(Nearest.BTBeacon);

  // On map 0 the walk starts with 4.0, passes over -1 although it is the smaller number, and
  // settles on 1.0. Map 1 offers 1.0 as well, which sets up the tie below.
  auto Far = Reported(TKindofBeacon::iBeacons, 1, 1, 4.0);
  auto Unknown = Reported(TKindofBeacon::iBeacons, 1, 2, -1.0);
  auto Near = Reported(TKindofBeacon::iBeacons, 1, 3, 1.0);
  auto Other = Reported(TKindofBeacon::iBeacons, 2, 1, 1.0);
  for (auto* B : {Far.Get(), Unknown.Get(), Near.Get(), Other.Get()}) P.AddBeaconInfo(B);
  // The first reported entry wins whatever its distance; later ones must be strictly nearer and known.
  EXPECT_TRUE(rtl::SameObject(P.Maps[0].NearestBeacon().BTBeacon, Near));
  EXPECT_EQ(P.NearestMap(Nearest), 0);  // a tie at 1.0 keeps the earlier map
  // The project's entry is bound to this very object, so changing the distance here is enough; the
  // beacon need not be added again. Now 0.5 is strictly less than 1.0 and map 1 wins.
  Other->SetDistance(0.5);
  EXPECT_EQ(P.NearestMap(Nearest), 1);
  // The beacon at unknown distance counts as active too. What lowers the count is SetAlive(false),
  // not a missing distance.
  EXPECT_EQ(P.Maps[0].GetActiveBeaconsCount(), 3);
  Far->SetAlive(false);
  EXPECT_EQ(P.Maps[0].GetActiveBeaconsCount(), 2);

  // Ordered by reported distance (the unknown -1 first), unreported last.
  P.Maps[0].BeaconList.push_back({nullptr, DesignBeacon(1, 4, {2, 0}), 0});
  auto Ordered = P.Maps[0].OrderedBeaconList();
  ASSERT_EQ(Ordered.size(), 4u);
  EXPECT_TRUE(rtl::SameObject(Ordered[0].BTBeacon, Unknown));
  EXPECT_TRUE(rtl::SameObject(Ordered[1].BTBeacon, Near));
  EXPECT_TRUE(rtl::SameObject(Ordered[2].BTBeacon, Far));
  EXPECT_FALSE(Ordered[3].BTBeacon);
  // Ordered by the design position's distance from a point given in hundredths of a scene unit.
  auto ToPoint = P.Maps[0].OrderedBeaconListTo({450, 0});
  ASSERT_EQ(ToPoint.size(), 4u);
  EXPECT_TRUE(rtl::SameObject(ToPoint[0].BTBeacon, Near));  // (5, 0) is 50 away
  EXPECT_TRUE(rtl::SameObject(ToPoint[1].BTBeacon, Unknown));
  EXPECT_TRUE(rtl::SameObject(ToPoint[2].BTBeacon, Far));
  EXPECT_FALSE(ToPoint[3].BTBeacon);
  // The point (0, 0) gives an empty list even though three entries are reported and one of them
  // lies exactly there.
  EXPECT_TRUE(P.Maps[0].OrderedBeaconListTo({0, 0}).empty());
}

TEST(ProjectRecords, ZonesAndPointsOfInterest) {
  TWardlingMap M;
  auto A = rtl::New<TFakeZone>();
  A->FName = "a";
  A->FRect = {0, 0, 10, 10};
  auto B = rtl::New<TFakeZone>();
  B->FName = "b";
  B->FRect = {5, 5, 15, 15};
  M.Zones = {A, B};
  // (6, 6) lies in both zones, and the single-zone query answers with the first in list order,
  // while GetZonesOverPoint returns both. (12, 12) lies in the second zone only.
  EXPECT_TRUE(rtl::SameObject(M.PointBelongsZone({6, 6}), A));
  EXPECT_EQ(M.GetZonesOverPoint({6, 6}).size(), 2u);
  EXPECT_TRUE(rtl::SameObject(M.PointBelongsZone({12, 12}), B));
  EXPECT_FALSE(M.PointBelongsZone({20, 20}));
  EXPECT_TRUE(M.GetZonesOverPoint({20, 20}).empty());

  TBeaconWardlingPOIList L;
  // The two names differ only in case, which makes the lookups below tell whether case matters. A
  // miss in FindPOI gives back an entry with an empty name.
  L.AddPOI({"Desk", {1, 1}, {{"floor", "one"}, {"floorplan", "x"}}, 0, TPOIType::poiPathNode});
  L.AddPOI({"desk", {2, 2}, {{"Room", "floor two"}}, 0, TPOIType::poiZone});
  EXPECT_EQ(L.FindPOI("desk").Position, rtl::TPointF(2, 2));
  EXPECT_TRUE(L.FindPOI("DESK").Name.empty());
  EXPECT_EQ(L.FindPOIByKey("floor").size(), 1u);  // two matching pairs, listed once
  EXPECT_TRUE(L.FindPOIByKey("Floor").empty());
  EXPECT_TRUE(L.FindPOIByKey("nowhere").empty());
  // Only values are searched here: "floor two" contains the text, while the first entry has it
  // only in its keys. A part of the value is enough for a match.
  ASSERT_EQ(L.FindPOIByValue("floor").size(), 1u);
  EXPECT_EQ(L.FindPOIByValue("floor")[0].Name, "desk");
}

TEST(ProjectRecords, CurrentMapIndexIsValidated) {
  TWardlingProject P;
  // With no maps, 0 is just as invalid as -1, because the upper bound is the number of maps.
  for (int32_t Bad : {-1, 0}) {
    try {
      P.SetCurrentMapIndex(Bad);
      ADD_FAILURE();
    } catch (const rtl::EComponentError& E) {
      EXPECT_EQ(E.Message(), std::to_string(Bad) + " is not a valid map index");
    }
  }
  P.Maps.resize(2);
  P.SetCurrentMapIndex(1);
  // With two maps, 2 is the first index past the end. The check has to come before the assignment,
  // since the index must still be 1 after the refusal.
  EXPECT_THROW(P.SetCurrentMapIndex(2), rtl::EComponentError);
  EXPECT_EQ(P.CurrentMapIndex, 1);
}

// Two maps: map 0 has the path 0-1-2 along y = 0 and map 1 the path 3-4; the link 2-3 joins them.
// Point 5 on map 1 is reachable from nowhere.
TWardlingProject TwoMapProject() {
  TWardlingProject P;
  P.Maps.push_back(MapWith({}));
  P.Maps.push_back(MapWith({}));
  // Each point is a position and its map's index, and the edges name points by their place in this
  // list. Inserting a point in the middle would shift the edges and the routes the tests expect.
  P.Graph.Initialize({{{0, 0}, 0}, {{10, 0}, 0}, {{20, 0}, 0}, {{0, 50}, 1}, {{0, 60}, 1}, {{90, 90}, 1}},
                     {{0, 1}, {1, 2}, {2, 3}, {3, 4}});
  // RouteTo and IsCloseToPoi take a place in this list, so "end" is 0 and "island" is 1. "end"
  // lies one unit beyond point 4, not on it, so a route has to pick the nearest path point.
  P.PoiList.AddPOI({"end", {0, 61}, {}, 1, TPOIType::poiPathNode});
  P.PoiList.AddPOI({"island", {90, 90}, {}, 1, TPOIType::poiPathNode});
  return P;
}

// The cast holds only because MapWith puts a TFakeMap into every map. The pointer is borrowed from
// the project, which must outlive it.
TFakeMap* FakeMap(TWardlingProject& P, int I) { return static_cast<TFakeMap*>(P.Maps[I].Map.Get()); }

TEST(ProjectRecords, RoutesAcrossMapsHighlightEachMap) {
  TWardlingProject P = TwoMapProject();
  // (1, 1) is nearest to point 0 and "end" at (0, 61) to point 4, so the route is 0-1-2-3-4. It is
  // split by map, and each map receives only its own points.
  ASSERT_TRUE(P.RouteTo(0, rtl::TPointF(1, 1)));
  EXPECT_EQ(FakeMap(P, 0)->FHighlit, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(FakeMap(P, 1)->FHighlit, (std::vector<int32_t>{3, 4}));
  // (15, 0.5) is half a unit from the segment between points 1 and 2 and counts as on the route;
  // (15, 3) is three units off and does not.
  EXPECT_TRUE(P.IsPointInLastRoute({15, 0.5f}));
  EXPECT_TRUE(P.IsPointInLastRoute({0, 55}));
  EXPECT_FALSE(P.IsPointInLastRoute({15, 3}));
  EXPECT_FALSE(P.IsPointInLastRoute({10, 25}));  // the link between the maps is no segment to walk

  // Clearing hands each map an empty path but does not forget the route itself, so questions about
  // the last route still get an answer.
  P.ClearRoute();
  EXPECT_TRUE(FakeMap(P, 0)->FHighlit.empty());
  EXPECT_TRUE(P.IsPointInLastRoute({15, 0.5f}));  // the last route stays

  // An unreachable target is no route: nothing is highlighted.
  const int Calls = FakeMap(P, 1)->FCalls;
  EXPECT_FALSE(P.RouteTo(1, rtl::TPointF(1, 1)));
  EXPECT_EQ(FakeMap(P, 1)->FCalls, Calls);
  EXPECT_FALSE(P.IsPointInLastRoute({90, 90}));  // a one-element route has no segment

  // Without path points there can be no route, but arrival at a beacon still works from its own
  // position: (1, 2) is one unit from (1, 1).
  TWardlingProject NoPaths;
  NoPaths.Maps.push_back(MapWith({}));
  NoPaths.PoiList.AddPOI({"p", {1, 1}, {}, 0, TPOIType::poiBeacon});
  EXPECT_FALSE(NoPaths.RouteTo(0, rtl::TPointF(0, 0)));
  EXPECT_TRUE(NoPaths.IsCloseToPoi({1, 2}, 0));
  EXPECT_TRUE(NoPaths.GetPathSegmentsForMap(0).empty());
}

TEST(ProjectRecords, PathSegmentsOfOneMap) {
  TWardlingProject P = TwoMapProject();
  // Added directly to the edge list after Initialize. Point 4 exists and lies on map 1, but there
  // are only six points, so 40 must be checked before it is used as an index.
  P.Graph.FPathEdges.push_back({4, 40});  // an edge naming no point is skipped
  // Only edges with both ends on the asked map count: 3-4 for map 1, and 0-1 and 1-2 for map 0.
  // The link 2-3 belongs to neither.
  const TPathSegments S = P.GetPathSegmentsForMap(1);
  ASSERT_EQ(S.size(), 1u);
  EXPECT_EQ(S[0].P1, rtl::TPointF(0, 50));
  EXPECT_EQ(S[0].P2, rtl::TPointF(0, 60));
  EXPECT_EQ(P.GetPathSegmentsForMap(0).size(), 2u);
}

TEST(ProjectRecords, ArrivalAtPointsOfInterest) {
  TWardlingProject P = TwoMapProject();
  // A zone point of interest finds its zone by name, so "hall" has one and "other", at the same
  // position, has none. The indexes in the trailing comments start at 2 because TwoMapProject
  // already added two entries.
  auto Zone = rtl::New<TFakeZone>();
  Zone->FName = "hall";
  Zone->FRect = {30, 30, 50, 40};  // 20 x 10
  P.Maps[0].Zones = {Zone};
  P.PoiList.AddPOI({"node", {10, 0}, {}, 0, TPOIType::poiPathNode});      // 2
  P.PoiList.AddPOI({"beacon", {10, 5}, {}, 0, TPOIType::poiBeacon});      // 3: nearest path point (10, 0)
  P.PoiList.AddPOI({"hall", {40, 35}, {}, 0, TPOIType::poiZone});         // 4: nearest path point (20, 0)
  P.PoiList.AddPOI({"other", {40, 35}, {}, 0, TPOIType::poiZone});        // 5: the zone has another name
  struct Case {
    int Poi;
    rtl::TPointF At;
    bool Close;
  };
  // Near a path point the limit is strict: 11.49 is 1.49 from (10, 0) and passes, 11.5 is exactly
  // 1.5 away and fails. For the beacon, (11, 6) is about 1.41 from (10, 5), and (13, 5) is 3 away.
  // In the zone, half the longer side less 1 gives 9 and half the shorter gives 4.
  const Case Cases[] = {
      {0, {0, 61}, false},          // another map, even at distance 0
      {2, {11.49f, 0}, true},
      {2, {11.5f, 0}, false},
      {2, {NAN, 0}, true},          // a distance that is not a number counts as close
      {3, {10, 1.4f}, true},        // near the path point
      {3, {11, 6}, true},           // within 2 of the beacon
      {3, {13, 5}, false},
      {4, {21, 0}, true},           // near the path point
      {4, {48, 35}, true},          // 8 < 20 / 2 - 1
      {4, {49.5f, 35}, false},      // 9.5: neither 9 nor 4
      {4, {60, 35}, false},         // outside the zone
      {5, {40, 35}, false},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(P.IsCloseToPoi(C.At, C.Poi), C.Close) << "poi " << C.Poi << " at " << C.At.X << "," << C.At.Y;
}

}  // namespace
}  // namespace wardling
