// A stored project of two linked maps (beacons, zones, paths, points of interest) written as object
// XML, read back through the default class loader and queried as the run-time side queries it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BeaconUnitsTest.h"
#include "MapProjectSupport.h"
#include "beacon/components/System.Beacon.Wardling.Scene.Beacons.h"
#include "beacon/components/System.Beacon.Wardling.Serializer.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Helpers.h"
#include "rtl/Exceptions.h"

namespace wardling {
namespace {

const std::vector<std::string> Exclusions = {"RefCount", "Parent"};
const rtl::TGUID Uuid = OV_GUID("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}");

template <class T>
rtl::IPtr<INode> AsNode(const rtl::IPtr<T>& P) {
  return rtl::IPtr<INode>(static_cast<INode*>(P.Get()));
}

class ProjectFixture : public test::BeaconUnitsTest {
protected:
  // The scene [links, map A, map B]: A holds a path a0-a1-a2 along y = 0, a beacon at (5, 5) and the
  // zone "Hall"; B, placed at (100, 0), holds the path b0-b1; the link a2-b0 joins the maps.
  static rtl::IPtr<TScene> MakeScene() {
    const auto Scene = rtl::New<TScene>();
    const auto Links = rtl::New<TConnectingNodes>();
    Scene->AddChild(AsNode(Links));
    const auto A = rtl::New<TMap>();
    A->SetName("MapA");
    A->SetRect({0, 0, 50, 50});
    Scene->AddChild(AsNode(A));
    const auto B = rtl::New<TMap>();
    B->SetName("MapB");
    B->SetDisplacement({100, 0});
    Scene->AddChild(AsNode(B));
    test::AddPath(A, {{0, 0}, {10, 0}, {20, 0}}, "a");
    test::AddPath(B, {{0, 0}, {0, 10}}, "b");
    const auto Beacons = rtl::New<TBeaconsLayer>();
    A->AddChild(AsNode(Beacons));
    const auto Beacon = rtl::New<TBeacon>();
    Beacon->SetName("Door");
    Beacon->SetGUID(Uuid);
    Beacon->SetMajor(1);
    Beacon->SetMinor(2);
    Beacon->SetDisplacement({5, 5});
    Beacons->AddChild(AsNode(Beacon));
    const auto Zones = rtl::New<TZonesLayer>();
    A->AddChild(AsNode(Zones));
    const auto Hall = rtl::New<TZone>();
    Hall->SetName("Hall");
    Hall->SetRect({0, -5, 20, 5});
    Hall->SetInformationItems(DescriptionListToString({{"floor", "ground"}}));
    Zones->AddChild(AsNode(Hall));
    Links->AddConnection("a2", "b0");
    Links->AddConnection("B0", "A2");  // the same link
    return Scene;
  }

  // The project record as the run-time side builds it from a scene: maps with their beacons and
  // zones, the path graph, and a point of interest for the path node b1.
  static TWardlingProject MakeProject(const rtl::IPtr<INode>& ARoot) {
    TWardlingProject P;
    for (const auto& M : TNodeHelper::GetNodesWithSupport<IMap>(ARoot)) {
      TWardlingMap Map;
      Map.Map = rtl::Supports<IDesignMap>(M);
      for (const auto& B : TNodeHelper::GetNodesWithSupport<IDesignBeacon>(rtl::Supports<INode>(M)))
        Map.BeaconList.push_back({nullptr, B, 0});
      Map.Zones = TNodeHelper::GetNodesWithSupport<IDesignZone>(rtl::Supports<INode>(M));
      P.Maps.push_back(Map);
    }
    GetAllPaths(rtl::Supports<IScene>(ARoot), P.GlobalPath, P.Graph.FPathEdges);
    std::vector<TPathPoint> Points;
    for (const auto& N : P.GlobalPath) Points.push_back({N.GlobalPosition, N.MapIndex});
    P.Graph.Initialize(Points, P.Graph.FPathEdges);
    for (const auto& N : P.GlobalPath)
      if (N.Node && N.Node->GetName() == "b1") P.PoiList.AddPOI({"b1", N.GlobalPosition, {}, N.MapIndex, TPOIType::poiPathNode});
    return P;
  }
};

TEST_F(ProjectFixture, RoundTripAndQueries) {
  const auto Scene = MakeScene();
  const std::string Text = SerializeToXML(Scene.Get(), Exclusions);
  rtl::TObject* Read = nullptr;
  rtl::IPtr<rtl::IInterface> Keep;
  ASSERT_TRUE(UnserializeFromXMLString(Read, Keep, Text, {GetDefaultClassLoader()}));
  auto* Copy = dynamic_cast<TScene*>(Read);
  ASSERT_TRUE(Copy);
  EXPECT_EQ(SerializeToXML(Copy, Exclusions), Text);
  const rtl::IPtr<INode> Root(static_cast<INode*>(Copy));

  const auto Links = TNodeHelper::GetNodesWithSupport<IConnectingNodes>(Root);
  ASSERT_EQ(Links.size(), 1u);
  EXPECT_EQ(Links[0]->GetConnectionCount(), 1);
  EXPECT_FALSE(rtl::Supports<ISceneNode>(Links[0])->GetMode().Contains(TMode::Visible));

  TWardlingProject P = MakeProject(Root);
  ASSERT_EQ(P.Maps.size(), 2u);
  // Five path nodes; two plus one path connections and the link. The links object stands before the
  // maps in the scene, yet the map indices count maps: they index the project's map list.
  ASSERT_EQ(P.GlobalPath.size(), 5u);
  EXPECT_EQ(P.Graph.FPathEdges.size(), 4u);
  EXPECT_EQ(P.GlobalPath[0].MapIndex, 0);
  EXPECT_EQ(P.GlobalPath[3].MapIndex, 1);
  EXPECT_EQ(P.GlobalPath[3].GlobalPosition, rtl::TPointF(100, 0));
  EXPECT_DOUBLE_EQ(P.Graph.GetEdgeCost(2, 3), 1000.0);

  // The beacon reported by the radio binds to the map's design beacon.
  const auto Reported = rtl::New<bluetooth::TReportedBeacon>(bluetooth::TKindofBeacon::iBeacons, Uuid, 1, 2);
  Reported->SetDistance(2.5);
  const TWardlingBeacon Bound = P.AddBeaconInfo(Reported.Get());
  ASSERT_TRUE(Bound.DesignBeacon);
  EXPECT_EQ(Bound.DesignBeacon->GetName(), "Door");
  TWardlingBeacon Nearest;
  EXPECT_EQ(P.NearestMap(Nearest), 0);

  // Zones over a point.
  const auto Over = P.Maps[0].GetZonesOverPoint({10, 0});
  ASSERT_EQ(Over.size(), 1u);
  EXPECT_EQ(Over[0]->GetName(), "Hall");
  EXPECT_EQ(StringToDescriptionList(Over[0]->GetInformationItems()), (TDescriptionList{{"floor", "ground"}}));

  // A route across the link, highlighted on both maps.
  ASSERT_TRUE(P.RouteTo(0, rtl::TPointF(1, 0)));
  std::vector<int32_t> Route;
  for (const auto& E : P.Graph.LastCalculatedPath) Route.push_back(E.first);
  EXPECT_EQ(Route, (std::vector<int32_t>{0, 1, 2, 3, 4}));
  auto* MapA = dynamic_cast<TMap*>(rtl::GetObjectOf(P.Maps[0].Map.Get()));
  auto* MapB = dynamic_cast<TMap*>(rtl::GetObjectOf(P.Maps[1].Map.Get()));
  ASSERT_TRUE(MapA && MapB);
  EXPECT_EQ(MapA->GetHighLitPaths(), (std::vector<std::vector<int32_t>>{{0, 1, 2}}));
  EXPECT_EQ(MapB->GetHighLitPoints(), (std::vector<rtl::TPointF>{{100, 0}, {100, 10}}));
  EXPECT_TRUE(P.IsPointInLastRoute({15, 0}));

  // Arrival at the point of interest on map B.
  EXPECT_FALSE(P.IsCloseToPoi({100, 10}, 0));  // still on map A
  P.SetCurrentMapIndex(1);
  EXPECT_TRUE(P.IsCloseToPoi({100.5f, 10}, 0));
  EXPECT_FALSE(P.IsCloseToPoi({100, 5}, 0));
}

TEST_F(ProjectFixture, LinksFollowTheNodesTheyName) {
  const auto Scene = MakeScene();
  const auto Links = rtl::Supports<IConnectingNodes>(Scene->GetChildAt(0));
  auto* L = dynamic_cast<TConnectingNodes*>(rtl::GetObjectOf(Links.Get()));
  ASSERT_TRUE(L);
  L->CorrectConnections();
  EXPECT_EQ(L->GetResolvedCount(), 1);
  EXPECT_EQ(L->GetRect(), rtl::TRectF(20, 0, 100, 0));  // from a2 to b0, in global coordinates
  const rtl::IPtr<INode> A2 = TNodeHelper::FindNodeWithName(rtl::IPtr<INode>(static_cast<INode*>(Scene.Get())), "a2", true, false);
  ASSERT_TRUE(A2);
  A2->SetName("Gate");
  EXPECT_TRUE(Links->ContainsNode("gate"));
  EXPECT_FALSE(Links->ContainsNode("a2"));
  L->CorrectConnections();
  EXPECT_EQ(L->GetResolvedCount(), 1);
  // A link naming a node that is not there cannot be resolved.
  Links->AddConnection("Gate", "nowhere");
  EXPECT_THROW(L->CorrectConnections(), rtl::EComponentError);
}

TEST_F(ProjectFixture, PathNodesFollowTheirControlPoints) {
  const auto Path = rtl::New<TMapPath>();
  for (const rtl::TPointF& P : {rtl::TPointF(0, 0), rtl::TPointF(1, 0), rtl::TPointF(2, 0)}) Path->AddControlPoint(P);
  ASSERT_EQ(Path->GetChildren().size(), 3u);
  for (int32_t I = 0; I < 3; ++I) EXPECT_EQ(Path->GetControlPointNode(I)->GetControlPointIndex(), I);
  const rtl::IPtr<IPathNode> Middle = Path->GetControlPointNode(1);
  ASSERT_TRUE(Path->RemoveControlPoint(1));
  EXPECT_EQ(Path->GetChildren().size(), 2u);
  EXPECT_EQ(Middle->GetControlPointIndex(), -1);
  EXPECT_FALSE(Middle->GetParent());
  EXPECT_EQ(Path->GetControlPointNode(1)->GetControlPointIndex(), 1);
  // Dragging a node moves its point.
  rtl::Supports<IShape>(Path->GetControlPointNode(1))->SetDisplacement({5, 3});
  EXPECT_EQ(Path->GetControlPointAt(1), rtl::TPointF(5, 3));
  EXPECT_EQ(Path->GetControlPointNode(1)->GetDisplacement(), rtl::TPointF(5, 3));
  // Inserting a point in front shifts the nodes.
  ASSERT_TRUE(Path->AddControlPointAtIndex(0, {-1, 0}));
  EXPECT_EQ(Path->GetControlPointNodes().size(), 3u);
  for (int32_t I = 0; I < 3; ++I) EXPECT_EQ(Path->GetControlPointNode(I)->GetControlPointIndex(), I);
  // Points replaced as a whole: the nodes are matched again, the one without a point leaves.
  Path->SetControlPoints({{0, 0}, {4, 4}});
  EXPECT_EQ(Path->GetControlPointNodes().size(), 2u);
  EXPECT_EQ(Path->GetChildren().size(), 2u);
  EXPECT_EQ(Path->GetControlPointNode(1)->GetDisplacement(), rtl::TPointF(4, 4));

  const auto Links = rtl::New<TConnectingNodes>();
  Links->AddConnection("x", "y");
  Links->AddConnection("Y", "X");
  EXPECT_EQ(Links->GetConnectionCount(), 1);
  Links->UpdateNode("X", "z");
  EXPECT_TRUE(Links->ContainsNode("Z"));
  Links->HighLitPath({{0, 0}, {1, 1}});
  EXPECT_TRUE(Links->GetMode().Contains(TMode::Visible));
  Links->HighLitPath({});
  EXPECT_FALSE(Links->GetMode().Contains(TMode::Active));
  Links->RemoveNode("y");
  EXPECT_EQ(Links->GetConnectionCount(), 0);
}

}  // namespace
}  // namespace wardling
