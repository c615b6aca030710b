// The resize, control-point, camera and rotation tools driven on the fixture's map as the form drives
// them, each change undone and redone back to the same stored text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "ActionsFixture.h"

namespace wardling::editor::test {
namespace {

void ExpectNear(const rtl::TPointF& Actual, const rtl::TPointF& Expected, const std::string& What) {
  EXPECT_NEAR(Actual.X, Expected.X, 2e-3f) << What;
  EXPECT_NEAR(Actual.Y, Expected.Y, 2e-3f) << What;
}

void ExpectSameCorners(const TCorners& Actual, const TCorners& Expected, const std::string& What) {
  for (size_t I = 0; I < 4; ++I) ExpectNear(Actual.Points[I], Expected.Points[I], What + " corner " + std::to_string(I));
}

class MouseToolsTest : public ActionsTest {
protected:
  // A resize of AName by the selection frame: the tool is made as the form makes it, the frame sets
  // the new rect while the pointer moves, and the release ends the tool.
  void Resize(const std::string& AName, const rtl::TRectF& ANewRect, bool AResetPosition = false) {
    Push(rtl::New<TRectChangeAction>(true, AResetPosition, Editor, Root, Stack, Design(AName)));
    const rtl::IPtr<IEditionAction> A = Actions->GetCurrentAction();
    ASSERT_TRUE(A->BeginAction({0, 0}, Keys()));
    Design(AName)->SetRect(ANewRect);
    A->UpdateAction({1, 1}, true);
    EXPECT_FALSE(A->EndAction({1, 1}));
    Actions->PopAction();
  }
  TCorners Corners(const std::string& AName) { return Node<ISceneNode>(AName)->GetGlobalCorners(); }
  // The scene area the canvas shows (the camera places its frustum).
  rtl::TRectF Visible() {
    const rtl::TPointF A = Root->ViewportSpaceToGlobalSpace({0, 0}), B = Root->ViewportSpaceToGlobalSpace({400, 300});
    return {std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X), std::max(A.Y, B.Y)};
  }
};

// Every handle of a zone, also turned and scaled: the zone ends where the frame left it, its rect back
// at the local origin whenever its top-left corner moved, and one step undoes the whole resize.
TEST_F(MouseToolsTest, ResizingAZoneByEachHandleKeepsWhatTheFrameShowsAndUndoesInOneStep) {
  const struct {
    const char* Handle;
    rtl::TRectF NewRect;
  } Handles[] = {{"left", {4, 0, 20, 10}},          {"top", {0, 2, 20, 10}},       {"right", {0, 0, 25, 10}},
                 {"bottom", {0, 0, 20, 14}},        {"top-left", {-3, -1, 20, 10}}, {"top-right", {0, 3, 26, 10}},
                 {"bottom-left", {5, 0, 20, 12}},   {"bottom-right", {0, 0, 9, 4}}};
  const struct {
    float Rotation;
    rtl::TPointF Scaling;
  } Placements[] = {{0, {1, 1}}, {0.7f, {1, 1}}, {-2.1f, {1.5f, 0.5f}}};
  // A turned zone inside Hall keeps its place on the canvas.
  const auto Inner = rtl::New<TZone>();
  Inner->SetName("Inner");
  Inner->SetRect({0, 0, 2, 1});
  Inner->SetDisplacement({3, 1});
  Inner->SetRotation(0.4f);
  Node<INode>("Hall")->AddChild(NodeOf(Inner));
  for (const auto& P : Placements) {
    Node<IShape>("Hall")->SetRotation(P.Rotation);
    Node<IShape>("Hall")->SetScaling(P.Scaling);
    for (const auto& H : Handles) {
      const std::string What = std::string(H.Handle) + " at rotation " + std::to_string(P.Rotation);
      const std::string Before = Xml();
      const int32_t Steps = Stack->GetCommandIndex();
      const rtl::TPointF Start = Design("Hall")->GetDisplacement();
      // What the frame shows: the corners of the new rect in the zone's present placement.
      Design("Hall")->SetRect(H.NewRect);
      const TCorners Shown = Corners("Hall");
      Design("Hall")->SetRect({0, 0, 20, 10});
      const TCorners InnerBefore = Corners("Inner");

      Resize("Hall", H.NewRect);
      ExpectSameCorners(Corners("Hall"), Shown, What);
      ExpectSameCorners(Corners("Inner"), InnerBefore, What + " inner");
      const bool Moved = H.NewRect.Left != 0 || H.NewRect.Top != 0;
      EXPECT_EQ(Design("Hall")->GetRect(),
                Moved ? rtl::TRectF(0, 0, H.NewRect.Width(), H.NewRect.Height()) : H.NewRect)
          << What;
      EXPECT_EQ(Design("Hall")->GetDisplacement() == Start, !Moved) << What;
      EXPECT_EQ(Stack->GetCommandIndex(), Steps + 1) << What;
      const std::string After = Xml();
      ASSERT_TRUE(Stack->Undo());
      EXPECT_EQ(Xml(), Before) << What;
      ASSERT_TRUE(Stack->Redo());
      EXPECT_EQ(Xml(), After) << What;
      ASSERT_TRUE(Stack->Undo());  // back to the 20 x 10 zone for the next handle
    }
  }
}

// The map stays at the origin: shrunk from its left edge it keeps displacement (0, 0) and its whole
// content moves left with the edge.
TEST_F(MouseToolsTest, AMapShrunkFromItsLeftEdgeStaysAtTheOriginAndItsContentFollowsTheEdge) {
  const std::string Before = Xml();
  const std::vector<rtl::TPointF> Room = Points("Room"), Route = Points("Route");
  Resize("Floor", {5, 0, 40, 30}, true);
  EXPECT_EQ(Design("Floor")->GetRect(), (rtl::TRectF{0, 0, 35, 30}));
  EXPECT_EQ(Design("Floor")->GetDisplacement(), rtl::TPointF());
  EXPECT_EQ(Design("B0")->GetDisplacement(), (rtl::TPointF{0, 5}));
  EXPECT_EQ(Design("B1")->GetDisplacement(), (rtl::TPointF{25, 20}));
  EXPECT_EQ(Design("Hall")->GetDisplacement(), (rtl::TPointF{-3, 3}));
  for (size_t I = 0; I < Room.size(); ++I) EXPECT_EQ(Points("Room")[I], Room[I] - rtl::TPointF(5, 0));
  for (size_t I = 0; I < Route.size(); ++I) EXPECT_EQ(Points("Route")[I], Route[I] - rtl::TPointF(5, 0));
  EXPECT_EQ(Count(), 1);
  ExpectUndoRedo(Before, Xml());
}

// A top-left move of a hundredth or less, and any resize of a shape whose points carry its place, is
// a plain bounds change.
TEST_F(MouseToolsTest, SmallOffsetsAndPointShapesArePlainBoundsChanges) {
  const std::string Before = Xml();
  Resize("Hall", {0.01f, 0, 20, 10});
  EXPECT_EQ(Design("Hall")->GetRect(), (rtl::TRectF{0.01f, 0, 20, 10}));
  EXPECT_EQ(Design("Hall")->GetDisplacement(), (rtl::TPointF{2, 3}));
  Resize("Room", {27, 2, 35, 12});
  EXPECT_EQ(Points("Room"), (std::vector<rtl::TPointF>{{27, 2}, {35, 2}, {35, 12}, {27, 12}}));
  EXPECT_EQ(Count(), 2);
  ExpectUndoRedo(Before, Xml());
}

// Esc or another tool in the middle of a drag: nothing is recorded and the object is back as it was,
// so the history still describes the scene.
TEST_F(MouseToolsTest, AnAbortedDragOfTheFrameRecordsNothingAndPutsTheObjectBack) {
  const std::string Before = Xml();
  Push(rtl::New<TRectChangeAction>(true, false, Editor, Root, Stack, Design("Room")));
  Design("Room")->SetRect({20, 0, 40, 20});
  Push(rtl::New<TControlPointUpdateAction>(Editor, Root, Stack, Design("Route"), std::vector<int32_t>{1}));
  Design("Route")->SetControlPoint(1, {12, 25});
  Actions->FinishActions();
  EXPECT_EQ(Xml(), Before);
  EXPECT_EQ(Count(), 0);
  // The history is where it was: a resize after the abort is one step that undoes to the start.
  Resize("Hall", {0, 0, 10, 10});
  EXPECT_EQ(Count(), 1);
  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(Xml(), Before);
  // An invalidated tool leaves the open block alone (its owner closes it).
  const auto Gone = rtl::New<TRectChangeAction>(true, false, Editor, Root, Stack, Design("Hall"));
  Gone->InvalidateAction();
  Gone->ForceCloseAction();
  EXPECT_EQ(Stack->GetCommandCount(), 0);  // still inside the open block
  Stack->Rollback();
  EXPECT_EQ(Stack->GetCommandCount(), 1);
}

TEST_F(MouseToolsTest, ControlPointDragsOfAZoneAndAPathAreOneStepEach) {
  const std::string Before = Xml();
  const struct {
    const char* Object;
    std::vector<int32_t> Dragged;
    std::vector<rtl::TPointF> To;
  } Drags[] = {{"Room", {1, 2}, {{37, 1}, {38, 14}}}, {"Route", {0}, {{-2, 22}}}, {"Route", {3, 2}, {{31, 25}, {19, 26}}}};
  for (const auto& D : Drags) {
    Push(rtl::New<TControlPointUpdateAction>(Editor, Root, Stack, Design(D.Object), D.Dragged));
    const rtl::IPtr<IEditionAction> A = Actions->GetCurrentAction();
    ASSERT_TRUE(A->BeginAction({0, 0}, Keys()));
    for (size_t I = 0; I < D.Dragged.size(); ++I) Design(D.Object)->SetControlPoint(D.Dragged[I], D.To[I]);
    A->UpdateAction({5, 5}, true);
    EXPECT_FALSE(A->EndAction({5, 5}));
    Actions->PopAction();
    for (size_t I = 0; I < D.Dragged.size(); ++I) EXPECT_EQ(Design(D.Object)->GetControlPoint(D.Dragged[I]), D.To[I]);
  }
  EXPECT_EQ(Count(), 3);
  // The path's first node stands where its point went.
  EXPECT_EQ(Node<IShape>("N0")->GetGlobalRect().CenterPoint(), (rtl::TPointF{-2, 22}));
  const std::string After = Xml();
  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(Points("Route")[3], (rtl::TPointF{30, 20}));
  EXPECT_EQ(Points("Route")[0], (rtl::TPointF{-2, 22}));
  ExpectUndoRedo(Before, After);
}

// The middle-button drag: the scene point under the pointer stays under it, and nothing is recorded.
TEST_F(MouseToolsTest, TheCameraToolPansWithThePointerWithoutTouchingTheHistory) {
  const std::string Before = Xml();
  const rtl::TPointF Grabbed = Root->ViewportSpaceToGlobalSpace({100, 100});
  Push(rtl::New<TMoveCameraAction>(Editor, Root, Stack, Camera));
  Drag({100, 100}, {{120, 100}, {150, 90}, {170, 130}});
  EXPECT_FALSE(Actions->GetCurrentAction());
  ExpectNear(Camera->GetDisplacement(), {-7, -3}, "camera");
  ExpectNear(Root->ViewportSpaceToGlobalSpace({170, 130}), Grabbed, "grabbed point");
  // Hovering moves nothing.
  const auto Tool = rtl::New<TMoveCameraAction>(Editor, Root, Stack, Camera);
  Root->MouseMove({10, 10}, false);
  Tool->UpdateAction({10, 10}, false);
  ExpectNear(Camera->GetDisplacement(), {-7, -3}, "after hover");
  EXPECT_EQ(Count(), 0);
  EXPECT_EQ(Xml(), Before);
}

TEST_F(MouseToolsTest, ZoomScalesTheFrustumAboutItsCentreWithinBounds) {
  const struct {
    float Delta, Factor;
  } Cases[] = {{0.5f, 1.5f}, {-0.6f, 0.5f}, {-3, 0.5f}, {2, 2}, {-0.12f, 0.88f}, {0, 1}};
  for (const auto& C : Cases) {
    Camera->SetFrustum({0, 0, 40, 30});
    TMoveCameraAction::Zoom(Camera, Root, C.Delta);
    const rtl::TRectF F = Camera->GetFrustum();
    EXPECT_NEAR(F.Width(), 40 * C.Factor, 1e-4f) << C.Delta;
    EXPECT_NEAR(F.Height(), 30 * C.Factor, 1e-4f) << C.Delta;
    ExpectNear(F.CenterPoint(), {20, 15}, "centre");
  }
  // Zooming in stops before a side shrinks to one unit; zooming out from there works.
  Camera->SetFrustum({0, 0, 1.5f, 1.5f});
  TMoveCameraAction::Zoom(Camera, Root, -0.5f);
  EXPECT_EQ(Camera->GetFrustum(), (rtl::TRectF{0, 0, 1.5f, 1.5f}));
  TMoveCameraAction::Zoom(Camera, Root, 0.5f);
  EXPECT_NEAR(Camera->GetFrustum().Width(), 2.25f, 1e-5f);
  // Turning the wheel back for ever stops at a finite view that still zooms in; a delta that is not
  // a number changes nothing.
  for (int I = 0; I < 300; ++I) TMoveCameraAction::Zoom(Camera, Root, 1);
  const rtl::TRectF Far = Camera->GetFrustum();
  EXPECT_LE(Far.Width(), MaxZoomFrustumExtent);
  EXPECT_GT(Far.Width(), MaxZoomFrustumExtent / 2);
  EXPECT_TRUE(std::isfinite(Root->ViewportSpaceToGlobalSpace({400, 300}).X));
  TMoveCameraAction::Zoom(Camera, Root, std::nanf(""));
  EXPECT_EQ(Camera->GetFrustum(), Far);
  TMoveCameraAction::Zoom(Camera, Root, -0.5f);
  EXPECT_NEAR(Camera->GetFrustum().Width(), Far.Width() / 2, Far.Width() * 1e-5f);
  EXPECT_EQ(Count(), 0);
}

TEST_F(MouseToolsTest, ZoomingToAnObjectOrTheSelectionFitsItsGlobalBounds) {
  const rtl::TRectF Start = Visible();
  TMoveCameraAction::ZoomToSelection(Camera, Root, Selection);
  EXPECT_EQ(Visible(), Start);

  ASSERT_TRUE(TEd::SetObjectSelection(Editor, Selection, Stack, {"Hall", "Room"}, true));
  TMoveCameraAction::ZoomToSelection(Camera, Root, Selection);
  const rtl::TRectF Both = Visible();
  const rtl::TRectF Union(2, 2, 35, 13);
  EXPECT_TRUE(Both.Contains(Union)) << Both;
  ExpectNear(Both.CenterPoint(), Union.CenterPoint(), "selection centre");
  EXPECT_LT(Both.Width(), Union.Width() * 1.1f);

  TMoveCameraAction::ZoomObject(Camera, Root, Design("B1"));
  EXPECT_TRUE(Visible().Contains(Design("B1")->GetGlobalRect())) << Visible();
  ExpectNear(Visible().CenterPoint(), Design("B1")->GetGlobalRect().CenterPoint(), "beacon centre");

  TMoveCameraAction::Displace(Camera, Design("B0"), 1, 2, 4, 7);
  EXPECT_EQ(Design("B0")->GetDisplacement(), (rtl::TPointF{8, 10}));
}

// Turning Hall a quarter round its centre by dragging around it; a release without a turn records
// nothing.
TEST_F(MouseToolsTest, TheRotationToolRecordsOneTurnOfTheSelection) {
  ASSERT_TRUE(TEd::SetObjectSelection(Editor, Selection, Stack, {"Hall"}, true));
  const int32_t Selected = Count();
  const std::string Before = Xml();
  // Hall spans (2, 3)-(22, 13): its centre (12, 8) is canvas point (120, 80). The turn starts inside
  // Hall, off the handles of its frame (a press on one would resize it).
  Push(rtl::New<TRotateObjectAction>(Editor, Root, Stack, Selection));
  Drag({200, 80}, {{190, 150}, {120, 180}});
  EXPECT_NEAR(Design("Hall")->GetRotationAngle(), std::numbers::pi_v<float> / 2, 1e-4f);
  EXPECT_EQ(Count(), Selected + 1);
  const std::string After = Xml();
  ASSERT_TRUE(Stack->Undo());
  EXPECT_EQ(Xml(), Before);
  ASSERT_TRUE(Stack->Redo());
  EXPECT_EQ(Xml(), After);

  Push(rtl::New<TRotateObjectAction>(Editor, Root, Stack, Selection));
  Click({150, 150});
  EXPECT_EQ(Count(), Selected + 1);
  // Aborted halfway, the turn is taken back.
  Push(rtl::New<TRotateObjectAction>(Editor, Root, Stack, Selection));
  const rtl::IPtr<IEditionAction> A = Actions->GetCurrentAction();
  ASSERT_TRUE(A->BeginAction({200, 80}, Keys()));
  A->UpdateAction({120, 180}, true);
  Actions->FinishActions();
  EXPECT_EQ(Xml(), After);
}

}  // namespace
}  // namespace wardling::editor::test
