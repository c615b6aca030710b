#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "beacon/designer/Wardling.Editor.Scene.Selection.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Shapes.h"
#include "beacon/support/RecordingCanvas.h"
#include "beacon/support/RecordingInvalidator.h"
#include "beacon/support/TestRectNode.h"
#include "rtl/ClassBuilder.h"

namespace wardling::editor {
namespace {

using test::TRecordingCanvas;
using test::TRecordingInvalidator;
using test::TTestRectNode;
using Log = std::vector<std::string>;

void ExpectPoint(const rtl::TPointF& Actual, float X, float Y) {
  EXPECT_NEAR(Actual.X, X, 1e-4f) << Actual;
  EXPECT_NEAR(Actual.Y, Y, 1e-4f) << Actual;
}

// A rectangle that may not be resized.
class TFixedRectNode : public TTestRectNode {
  OV_CLASS(TFixedRectNode, TTestRectNode)
public:
  bool GetAllowRectModification() override { return false; }
};
OV_DEFINE_CLASS(TFixedRectNode, "Wardling.Tests") {}

// Writes the frame's four callbacks.
class TCallbackLog : public rtl::TObject {
public:
  Log L;
  void BeginRect(const rtl::IPtr<IShape>& S) { L.push_back("begin rect " + S->GetName()); }
  void EndRect(const rtl::IPtr<IShape>& S, bool Changed) {
    L.push_back("end rect " + S->GetName() + (Changed ? " changed" : ""));
  }
  void BeginPoints(const rtl::IPtr<IControlPointsShape>& S, const std::vector<int32_t>& Sel) {
    L.push_back("begin points " + S->GetName() + " " + Indexes(Sel));
  }
  void EndPoints(const rtl::IPtr<IControlPointsShape>& S, const std::vector<int32_t>& Sel, bool Changed) {
    L.push_back("end points " + S->GetName() + " " + Indexes(Sel) + (Changed ? " changed" : ""));
  }
  void Watch(TSelection& F) {
    F.SetSelectionOnBeginRectUpdate(rtl::MakeMethod(this, &TCallbackLog::BeginRect));
    F.SetSelectionOnEndRectUpdate(rtl::MakeMethod(this, &TCallbackLog::EndRect));
    F.SetSelectionOnBeginControlPointUpdate(rtl::MakeMethod(this, &TCallbackLog::BeginPoints));
    F.SetSelectionOnEndControlPointUpdate(rtl::MakeMethod(this, &TCallbackLog::EndPoints));
  }

private:
  static std::string Indexes(const std::vector<int32_t>& Sel) {
    std::string S = "[";
    for (int32_t I : Sel) S += (S.size() > 1 ? "," : "") + std::to_string(I);
    return S + "]";
  }
};

// A scene with a 40 x 30 rectangle at (10, 20) and a frame around it at the scene root.
class SelectionFrame : public ::testing::Test {
protected:
  void SetUp() override {
    Scene = rtl::New<TScene>();
    Scene->SetInvalidator(rtl::IPtr<IInvalidateRegion>(Inv.Get()));
    Shape = test::MakeRectNode("Box", {0, 0, 40, 30}, {10, 20});
    Scene->AddChild(rtl::IPtr<INode>(static_cast<INode*>(Shape.Get())));
  }
  rtl::IPtr<TSelection> Frame(const rtl::IPtr<IShape>& AShape) {
    const rtl::IPtr<TSelection> F = rtl::New<TSelection>();
    Scene->AddChild(rtl::IPtr<INode>(static_cast<INode*>(F.Get())));
    F->SetShape(AShape);
    return F;
  }
  rtl::IPtr<IShape> BoxShape() { return rtl::IPtr<IShape>(static_cast<IShape*>(Shape.Get())); }
  // One drag of a handle: pressed at AGrab (its own frame), then moved to each of ASteps, released.
  static void Drag(const rtl::IPtr<IControlPoint>& H, const rtl::TPointF& AGrab,
                   const std::vector<rtl::TPointF>& ASteps) {
    H->MouseDown(nullptr, AGrab);
    for (const rtl::TPointF& P : ASteps) H->MouseMove(nullptr, P, true);
    H->MouseUp(nullptr, ASteps.empty() ? AGrab : ASteps.back());
  }

  rtl::IPtr<TRecordingInvalidator> Inv = rtl::New<TRecordingInvalidator>();
  rtl::IPtr<TScene> Scene;
  rtl::IPtr<TTestRectNode> Shape;
};

TEST_F(SelectionFrame, PaintsADashedOutlineOutsideTheMarginsAndAnEightPixelSquarePerHandle) {
  const auto F = Frame(BoxShape());
  ASSERT_EQ(F->BoundsControlPoints().size(), 8u);
  // The handles sit on the rectangle itself, in the shape's frame; the anchor order is not clockwise.
  const std::vector<rtl::TPointF> Anchors{{0, 0}, {40, 0}, {0, 30}, {40, 30}, {20, 0}, {20, 30}, {0, 15}, {40, 15}};
  for (size_t I = 0; I < 8; ++I) ExpectPoint(F->BoundsControlPoints()[I]->GetDisplacement(), Anchors[I].X, Anchors[I].Y);

  const rtl::IPtr<TRecordingCanvas> C = rtl::New<TRecordingCanvas>();
  F->Paint(rtl::IPtr<ICanvas>(C.Get()), rtl::TMatrix::Identity());
  const Log& Calls = C->Calls();
  const Log Outline(Calls.begin(), Calls.begin() + 12);
  EXPECT_EQ(Outline, (Log{"SetStrokeColor $FF000000 1", "SetStrokePattern Dash", "SetStrokeWidth 1 true",
                          "SetFillColor $FFFFFFFF 1", "SetMatrix [1 0 0; 0 1 0; 0 0 1]", "BeginPath stroke",
                          "MoveTo (8,18)", "LineTo (52,18)", "LineTo (52,52)", "LineTo (8,52)", "LineTo (8,18)",
                          "EndPath"}));
  const Log Squares = C->CallsStartingWith("DrawPolygon");
  ASSERT_EQ(Squares.size(), 8u);
  EXPECT_EQ(Squares[0], "DrawPolygon (6,16) (14,16) (14,24) (6,24) (6,16)");  // handle 0 at the shape's (10, 20)
  EXPECT_EQ(Squares[7], "DrawPolygon (46,31) (54,31) (54,39) (46,39) (46,31)");
  EXPECT_EQ(Calls.back(), "SetStrokePattern Solid");

  // The square keeps its 8 pixels at any zoom, and the hovered one is green.
  Scene->FViewProjectionViewportMatrix = rtl::TMatrix::CreateScaling(3, 3);
  F->BoundsControlPoints()[0]->MouseEnter();
  C->ClearCalls();
  F->Paint(rtl::IPtr<ICanvas>(C.Get()), rtl::TMatrix::Identity());
  EXPECT_EQ(C->CallsStartingWith("DrawPolygon")[0], "DrawPolygon (26,56) (34,56) (34,64) (26,64) (26,56)");
  EXPECT_EQ(C->CallsStartingWith("SetFillColor $FF00FF00").size(), 1u);
}

// The scene finds a handle through its hit index by the handle's 8-pixel square, also outside the
// shape, so a press on a handle reaches it and not the shape below.
TEST_F(SelectionFrame, TheScenesHitTestFindsAHandleByItsPixelSquare) {
  const auto F = Frame(BoxShape());
  const rtl::IPtr<ISceneNode> Handle = rtl::Supports<ISceneNode>(F->BoundsControlPoints()[0]);
  // Without a camera a pixel is a scene unit: handle 0 on the shape's (10, 20) spans 6 to 14, 16 to 24.
  EXPECT_EQ(Scene->GetNodeUnderGlobalPoint({13.5f, 23.5f}), Handle);
  EXPECT_EQ(Scene->GetNodeUnderGlobalPoint({7, 17}), Handle);  // outside the shape
  EXPECT_NE(Scene->GetNodeUnderGlobalPoint({14.5f, 22}), Handle);
  EXPECT_EQ(Scene->GetNodeUnderGlobalPoint({5.5f, 20}), nullptr);
}

// Handle drags, each pressed one unit right and down of the handle's centre: the handle follows the
// pointer without jumping by the grab offset, and the rectangle follows the anchor's axes.
TEST_F(SelectionFrame, DraggingAResizeHandleEditsTheRectangleAlongItsAnchorsAxes) {
  struct TCase {
    int32_t Anchor;
    rtl::TRectF Expected;
    rtl::TPointF HandleAt;
  };
  const std::vector<TCase> Cases{
      {0, {3, 2, 40, 30}, {3, 2}},      // both axes
      {4, {0, 2, 40, 30}, {20, 2}},     // vertical only: the handle keeps its X
      {7, {0, 0, 43, 30}, {43, 15}},    // horizontal only
      {3, {0, 0, 43, 32}, {43, 32}},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Anchor);
    Shape->SetRect({0, 0, 40, 30});
    const auto F = Frame(BoxShape());
    TCallbackLog CB;
    CB.Watch(*F);
    const rtl::IPtr<IControlPoint> H = F->BoundsControlPoints()[static_cast<size_t>(Case.Anchor)];
    // Two steps of (1, 1) and (2, 1): one begin and one end for the whole drag.
    Drag(H, {1, 1}, {{2, 2}, {3, 2}});
    EXPECT_TRUE(Shape->GetRect().EqualsTo(Case.Expected, 1e-4f)) << Shape->GetRect();
    ExpectPoint(H->GetDisplacement(), Case.HandleAt.X, Case.HandleAt.Y);
    const rtl::TRectF R = Shape->GetRect();
    for (int32_t K = 0; K < 8; ++K) {
      const rtl::TPointF P = TSelection::GetPositionForAnchor(R, K);
      if (K != Case.Anchor) ExpectPoint(F->BoundsControlPoints()[static_cast<size_t>(K)]->GetDisplacement(), P.X, P.Y);
    }
    EXPECT_EQ(CB.L, (Log{"begin rect Box", "end rect Box changed"}));
    EXPECT_TRUE(Inv->Requested());
    F->Detach();
  }
}

TEST_F(SelectionFrame, AClickWithoutMovementRaisesNoCallbackAndAFrameMovingItsHandlesEditsNothing) {
  const auto F = Frame(BoxShape());
  TCallbackLog CB;
  CB.Watch(*F);
  Drag(F->BoundsControlPoints()[0], {1, 1}, {});
  F->BoundsControlPoints()[3]->SetDisplacement({100, 100});  // not a drag
  Shape->SetDisplacement({0, 0});  // the shape moves: the handles follow, the rectangle stays
  EXPECT_TRUE(CB.L.empty());
  EXPECT_TRUE(Shape->GetRect().EqualsTo({0, 0, 40, 30}, 0));
  ExpectPoint(F->BoundsControlPoints()[3]->GetDisplacement(), 40, 30);
  EXPECT_TRUE(F->GetUseControlPoints());
}

TEST_F(SelectionFrame, NoResizeHandlesWhereResizingIsRefused) {
  const rtl::IPtr<TFixedRectNode> Fixed = rtl::New<TFixedRectNode>();
  EXPECT_TRUE(Frame(rtl::IPtr<IShape>(static_cast<IShape*>(Fixed.Get())))->BoundsControlPoints().empty());

  TSelection::FAllowBoundsModification = false;
  const auto Refused = Frame(BoxShape());
  TSelection::FAllowBoundsModification = true;
  EXPECT_TRUE(Refused->BoundsControlPoints().empty());
  EXPECT_EQ(Refused->GetSceneChildCount(), 0);

  const rtl::IPtr<TSelection> Off = rtl::New<TSelection>();
  Off->SetUseControlPoints(false);
  Off->SetShape(BoxShape());
  EXPECT_TRUE(Off->BoundsControlPoints().empty());
}

// A control-points shape with three points, framed.
class ControlPointFrame : public SelectionFrame {
protected:
  void SetUp() override {
    SelectionFrame::SetUp();
    Points = rtl::New<TControlPointsShape>();
    Points->SetName("Line");
    Points->SetControlPoints({{0, 0}, {10, 0}, {10, 10}});
    Scene->AddChild(rtl::IPtr<INode>(static_cast<INode*>(Points.Get())));
  }
  rtl::IPtr<IShape> LineShape() { return rtl::IPtr<IShape>(static_cast<IShape*>(Points.Get())); }
  rtl::IPtr<TControlPointsShape> Points;
};

TEST_F(ControlPointFrame, DraggingAPointHandleMovesThatPointOnly) {
  const auto F = Frame(LineShape());
  TCallbackLog CB;
  CB.Watch(*F);
  ASSERT_EQ(F->ShapeControlPoints().size(), 3u);
  ExpectPoint(F->ShapeControlPoints()[2]->GetDisplacement(), 10, 10);
  Drag(F->ShapeControlPoints()[1], {1, 1}, {{3, 4}, {4, 5}});
  ExpectPoint(Points->GetControlPointAt(1), 15, 7);
  ExpectPoint(Points->GetControlPointAt(0), 0, 0);
  EXPECT_EQ(CB.L, (Log{"begin points Line [1]", "end points Line [1] changed"}));
}

TEST_F(ControlPointFrame, HandlesFollowAddedAndRemovedPointsAtTheEnd) {
  const auto F = Frame(LineShape());
  Points->AddControlPoint({5, 5});
  Points->AddControlPoint({6, 6});
  ASSERT_EQ(F->ShapeControlPoints().size(), 5u);
  ExpectPoint(F->ShapeControlPoints()[4]->GetDisplacement(), 6, 6);
  const rtl::IPtr<IControlPoint> Last = F->ShapeControlPoints()[4];
  Points->RemoveControlPoint(3);  // an inner point: the rectangle does not change
  ASSERT_EQ(F->ShapeControlPoints().size(), 4u);
  EXPECT_FALSE(Last->GetParent());  // the handle at the end left the frame
  // The remaining handles keep their places until the points next move without a resize.
  ExpectPoint(F->ShapeControlPoints()[3]->GetDisplacement(), 5, 5);
  Points->SetControlPointAt(3, {6, 7});
  ExpectPoint(F->ShapeControlPoints()[3]->GetDisplacement(), 6, 7);
  ExpectPoint(F->ShapeControlPoints()[2]->GetDisplacement(), 10, 10);

  F->SetShape(nullptr);
  EXPECT_TRUE(F->ShapeControlPoints().empty());
  EXPECT_TRUE(F->BoundsControlPoints().empty());
  EXPECT_EQ(F->GetSceneChildCount(), 0);
}

TEST_F(ControlPointFrame, WithoutControlPointsAFrameKeepsPointHandlesThatEditNothing) {
  const rtl::IPtr<TSelection> F = rtl::New<TSelection>();
  F->SetUseControlPoints(false);
  F->SetShape(LineShape());
  EXPECT_TRUE(F->BoundsControlPoints().empty());
  ASSERT_EQ(F->ShapeControlPoints().size(), 3u);
  Drag(F->ShapeControlPoints()[1], {0, 0}, {{5, 5}});
  ExpectPoint(Points->GetControlPointAt(1), 10, 0);
}

}  // namespace
}  // namespace wardling::editor

