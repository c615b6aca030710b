// The creation tools driven as the editor form drives them, on the tools' map: zones by a drag,
// polygonal zones and paths point by point, beacons by clicks; each creation one undo step that
// undoes and redoes to the same stored form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "BeaconToolsFixture.h"

namespace wardling::editor::test {

namespace {

class CreationToolsTest : public BeaconToolsTest {
protected:
  rtl::IPtr<IEditionAction> ZoneTool(bool Rectangular) {
    return Push(rtl::New<TCreateZoneAction>(Rectangular, Editor, Root, Stack, Camera, "ZonesL", Selection));
  }
  rtl::IPtr<IEditionAction> PolygonTool() {
    return Push(rtl::New<TCreatePathZoneAction>(Editor, Root, Stack, Camera, "ZonesL", Selection));
  }
  rtl::IPtr<IEditionAction> BeaconTool() {
    return Push(rtl::New<TCreateBeaconAction>(Editor, Camera, Root, "BeaconsL", "Floor", Stack, 100.0f));
  }
  void Clicks(const std::vector<rtl::TPointF>& Points) {
    for (const rtl::TPointF& P : Points) Click(At(P.X, P.Y));
  }
};

struct TZoneCase {
  const char* Name;
  bool Rectangular;
  rtl::TPointF From, To;  // scene units
  rtl::TRectF Rect;
  rtl::TPointF Displacement;
};

// A drag in any direction gives a zone of the dragged size at the local origin, placed at the corner
// the drag spans from; the preview (and a circle's frame) leave the scene.
TEST_F(CreationToolsTest, ADragMakesAZoneOfItsSizeInOneUndoableStep) {
  const TZoneCase Cases[] = {
      {"rectangle down-right", true, {10, 10}, {22, 15}, {0, 0, 12, 5}, {10, 10}},
      {"rectangle up-left", true, {20, 15}, {10, 10}, {0, 0, 10, 5}, {10, 10}},
      {"circle up-right", false, {10, 20}, {16, 12}, {0, 0, 6, 8}, {10, 12}},
  };
  for (const TZoneCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Before = Stored();
    const int32_t Children = SceneChildCount();
    ZoneTool(C.Rectangular);
    Drag(At(C.From.X, C.From.Y), {At((C.From.X + C.To.X) / 2, C.From.Y), At(C.To.X, C.To.Y)});
    EXPECT_FALSE(Actions->GetCurrentAction());
    const auto Zone = Design("Zone0");
    ASSERT_TRUE(Zone);
    EXPECT_EQ(ParentOf("Zone0"), "ZonesL");
    EXPECT_EQ(Zone->GetEditingObject()->ClassType(),
              C.Rectangular ? TZone::StaticClass() : TCircularZone::StaticClass());
    EXPECT_EQ(R3(Zone->GetRect()), C.Rect);
    EXPECT_EQ(R3(Zone->GetDisplacement()), C.Displacement);
    EXPECT_EQ(SceneChildCount(), Children);
    EXPECT_EQ(Count(), 1);
    const std::string After = Stored();
    ExpectStoredUndoRedo(Before, After);
    ASSERT_TRUE(Stack->Undo());
    Stack = TCommandStack::Create();
  }
}

// In a turned view the zone is drawn square to the view, and the two corners of the drag are two
// opposite corners of the zone, whichever way it went.
TEST_F(CreationToolsTest, InATurnedViewTheDraggedCornersAreTheZonesCorners) {
  CameraNode->SetRotation(0.5f);
  const rtl::TPointF From = At(25, 20), To = At(12, 14);
  const rtl::TPointF GlobalFrom = Root->ViewportSpaceToGlobalSpace(From), GlobalTo = Root->ViewportSpaceToGlobalSpace(To);
  ZoneTool(true);
  Drag(From, {To});
  const auto Zone = Node<ISceneNode>("Zone0");
  ASSERT_TRUE(Zone);
  EXPECT_FLOAT_EQ(Design("Zone0")->GetRotationAngle(), 0.5f);
  const TCorners Corners = Zone->GetGlobalCorners();
  for (const rtl::TPointF& P : {GlobalFrom, GlobalTo})
    EXPECT_TRUE(std::any_of(Corners.Points.begin(), Corners.Points.end(),
                            [&](const rtl::TPointF& C) { return C.Distance(P) < 1e-3f; }))
        << P.X << ", " << P.Y;
}

// A drag of 0.1 or less either way makes no zone: it only clears the selection. Escape during a drag
// of a circle leaves neither the preview nor its frame.
TEST_F(CreationToolsTest, ATinyOrAbortedDragMakesNoZone) {
  ASSERT_TRUE(TEd::SetObjectSelection(Editor, Selection, Stack, {"Hall"}, true));
  const std::string Before = Stored();
  ZoneTool(true);
  Drag(At(10, 10), {At(20, 10.01f)});
  EXPECT_FALSE(Obj("Zone0"));
  EXPECT_TRUE(Selected().empty());
  EXPECT_EQ(Count(), 2);

  const int32_t Children = SceneChildCount();
  ZoneTool(false);
  const rtl::IPtr<IEditionAction> Tool = Actions->GetCurrentAction();
  ASSERT_TRUE(Tool->BeginAction(At(10, 10), Keys()));
  Tool->UpdateAction(At(15, 15), true);
  EXPECT_EQ(SceneChildCount(), Children + 2);  // preview and frame
  Actions->FinishActions();
  EXPECT_EQ(SceneChildCount(), Children);
  EXPECT_FALSE(Obj("Zone0"));
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(Stored(), Before);
}

// A polygonal zone is kept when it has three corners, filled and closed, as one step; with two it is
// dropped and leaves no step at all.
TEST_F(CreationToolsTest, APolygonalZoneNeedsThreeCorners) {
  const std::string Before = Stored();
  PolygonTool();
  Clicks({{10, 10}, {20, 10}});
  Actions->TryFinishCurrentAction();
  EXPECT_FALSE(Obj("Zone0"));
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(Stored(), Before);

  PolygonTool();
  Clicks({{10, 10}, {20, 10}, {20, 20}});
  EXPECT_TRUE(Actions->TryFinishCurrentAction());
  const auto Zone = Design("Zone0");
  ASSERT_TRUE(Zone);
  EXPECT_EQ(Zone->GetEditingObject()->ClassType(), TPathZone::StaticClass());
  EXPECT_EQ(R3(Points("Zone0")), (std::vector<rtl::TPointF>{{10, 10}, {20, 10}, {20, 20}}));
  EXPECT_TRUE(Zone->GetEnableFill());
  EXPECT_TRUE(Zone->GetCloseContour());
  EXPECT_EQ(Count(), 1);
  const std::string After = Stored();
  ExpectStoredUndoRedo(Before, After);
}

// Undo while drawing takes the last corner away and brings the rubber band back to the corner before;
// redo puts both back.
TEST_F(CreationToolsTest, UndoWhileDrawingStepsThroughTheCorners) {
  PolygonTool();
  Clicks({{10, 10}, {20, 10}, {20, 20}});
  const rtl::IPtr<IEditionAction> Tool = Actions->GetCurrentAction();
  Tool->UpdateAction(At(30, 25), false);
  const auto Band = rtl::Supports<ISegment>(SceneChild(SceneChildCount() - 1));
  ASSERT_TRUE(Band);
  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(R3(Points("Zone0")), (std::vector<rtl::TPointF>{{10, 10}, {20, 10}}));
  EXPECT_EQ(R3(Band->GetControlPointAt(0)), rtl::TPointF(20, 10));
  ASSERT_TRUE(Stack->Redo());
  EXPECT_EQ(Points("Zone0").size(), 3u);
  EXPECT_EQ(R3(Band->GetControlPointAt(0)), rtl::TPointF(20, 20));
  Actions->FinishActions();
  EXPECT_EQ(Count(), 1);
}

// An edit from outside the tool (a rename here) finishes the drawing first: the drawing and the edit
// are steps of their own, and a dropped polygon does not take the edit with it.
TEST_F(CreationToolsTest, AnEditFromOutsideTheToolFinishesTheDrawingFirst) {
  const std::string Before = Stored();
  PolygonTool();
  Clicks({{10, 10}, {20, 10}});
  EXPECT_TRUE(FinishDrawingBeforeEdit(Actions));
  ASSERT_TRUE(TEd::ChangeName(Editor, nullptr, Stack, "Hall", "Lobby"));
  EXPECT_FALSE(Obj("Zone0"));
  EXPECT_TRUE(Obj("Lobby"));
  EXPECT_EQ(Count(), 1);

  PolygonTool();
  Clicks({{10, 10}, {20, 10}, {20, 20}});
  EXPECT_TRUE(FinishDrawingBeforeEdit(Actions));
  EXPECT_FALSE(FinishDrawingBeforeEdit(Actions));
  ASSERT_TRUE(TEd::ChangeName(Editor, nullptr, Stack, "Lobby", "Foyer"));
  EXPECT_EQ(Count(), 3);
  ASSERT_TRUE(Stack->Undo());
  EXPECT_TRUE(Obj("Lobby"));
  EXPECT_TRUE(Obj("Zone0"));
  ASSERT_TRUE(Stack->Undo());
  EXPECT_FALSE(Obj("Zone0"));
  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(Stored(), Before);
}

// A map path drawn point by point: each new point joins the current one and its node is named; a
// Ctrl-click picks the closest point to branch from and adds nothing.
TEST_F(CreationToolsTest, AMapPathBranchesFromTheClosestPointOnCtrlClick) {
  const std::string Before = Stored();
  Push(rtl::New<TCreateMapPathAction>(Editor, Root, Stack, Camera, "PathsL", Selection));
  Clicks({{5, 5}, {10, 5}, {15, 5}});
  Click(At(5.2f, 5.3f), Keys(true));
  EXPECT_EQ(Points("Path0").size(), 3u);
  Click(At(5, 10));
  Actions->FinishActions();
  const auto Path = Node<IConnectedControlPointsShape>("Path0");
  ASSERT_TRUE(Path);
  EXPECT_EQ(Path->GetConnections(), (std::vector<TIntegerPair>{{0, 1}, {1, 2}, {0, 3}}));
  for (int32_t I = 0; I < 4; ++I) EXPECT_EQ(Path->GetControlPointNode(I)->GetName(), "Node " + std::to_string(I));
  EXPECT_EQ(Count(), 1);
  const std::string After = Stored();
  ExpectStoredUndoRedo(Before, After);
}

// Beacons go where the clicks are, in the beacons layer, one step each; a right click keeps the tool;
// B and Z toggle the overlay's guides; finishing the tools takes preview and overlay away.
TEST_F(CreationToolsTest, BeaconsArePlacedOnePerClick) {
  const std::string Before = Stored();
  const int32_t Children = SceneChildCount();
  BeaconTool();
  const rtl::IPtr<IEditionAction> Tool = Actions->GetCurrentAction();
  Tool->UpdateAction(At(12, 8), false);
  Click(At(12, 8));
  Click(At(14, 25));
  EXPECT_FALSE(Actions->TryFinishCurrentAction());
  EXPECT_EQ(ParentOf("Beacon0"), "BeaconsL");
  EXPECT_EQ(R3(Design("Beacon0")->GetDisplacement()), rtl::TPointF(12, 8));
  EXPECT_EQ(R3(Design("Beacon1")->GetDisplacement()), rtl::TPointF(14, 25));
  EXPECT_EQ(Count(), 2);

  const auto Overlay = rtl::Supports<IParentRelativeLocationVisualization>(SceneChild(SceneChildCount() - 1));
  ASSERT_TRUE(Overlay);
  Tool->UpdateActionFoKey(VK_BeaconDistances);
  EXPECT_EQ(Overlay->GetDistanceNodes().size(), 4u);  // B0, B1 and the two new beacons
  Tool->UpdateActionFoKey(VK_BeaconDistances);
  EXPECT_TRUE(Overlay->GetDistanceNodes().empty());
  Tool->UpdateAction(At(38, 28), false);  // outside every zone: the map's edges stay
  Tool->UpdateActionFoKey(VK_BeaconZones);
  EXPECT_TRUE(Overlay->GetInsideShapes().empty());
  EXPECT_TRUE(Overlay->GetParentSceneNode());
  Tool->UpdateAction(At(5, 5), false);  // inside Hall
  Tool->UpdateActionFoKey(VK_BeaconZones);
  Tool->UpdateActionFoKey(VK_BeaconZones);
  Tool->UpdateActionFoKey(VK_BeaconZones);
  ASSERT_EQ(Overlay->GetInsideShapes().size(), 1u);
  EXPECT_EQ(Overlay->GetInsideShapes()[0]->GetName(), "Hall");
  EXPECT_FALSE(Overlay->GetParentSceneNode());

  Actions->FinishActions();
  EXPECT_EQ(SceneChildCount(), Children);
  const std::string After = Stored();
  ExpectStoredUndoRedo(Before, After);
}

}  // namespace

}  // namespace wardling::editor::test
