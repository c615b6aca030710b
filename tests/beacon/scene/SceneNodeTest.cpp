#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "beacon/scene/System.Beacon.Wardling.Scene.Classes.h"
#include "beacon/support/RecordingCanvas.h"
#include "beacon/support/RecordingInvalidator.h"
#include "beacon/support/TestRectNode.h"

namespace wardling {
namespace {

using test::MakeRectNode;
using test::TRecordingCanvas;
using test::TRecordingInvalidator;
using test::TTestRectNode;

void ExpectPoint(const rtl::TPointF& Actual, float X, float Y) {
  EXPECT_NEAR(Actual.X, X, 1e-3f);
  EXPECT_NEAR(Actual.Y, Y, 1e-3f);
}

void ExpectRect(const rtl::TRectF& Actual, const rtl::TRectF& Expected) {
  EXPECT_NEAR(Actual.Left, Expected.Left, 1e-3f) << Actual;
  EXPECT_NEAR(Actual.Top, Expected.Top, 1e-3f) << Actual;
  EXPECT_NEAR(Actual.Right, Expected.Right, 1e-3f) << Actual;
  EXPECT_NEAR(Actual.Bottom, Expected.Bottom, 1e-3f) << Actual;
}

std::string NameOf(const rtl::IPtr<ISceneNode>& N) { return N ? N->GetName() : "-"; }

TEST(SceneNodeMatrices, ParentMatrixStandsOnTheLeft) {
  // The parent's scaling does not scale the child's displacement: the child's origin lies at the
  // parent's displacement plus the child's own.
  const auto Parent = MakeRectNode("P", {0, 0, 10, 10}, {100, 0});
  Parent->SetScaling({2, 2});
  const auto Child = MakeRectNode("C", {0, 0, 10, 10}, {10, 0});
  Parent->AddChild(rtl::IPtr<INode>(Child.Get()));

  const rtl::TMatrix G = Child->GetGlobalMatrix();
  EXPECT_EQ(G, Parent->GetLocalMatrix() * Child->GetLocalMatrix());
  ExpectPoint(rtl::TPointF(0, 0) * G, 110, 0);
  ExpectPoint(rtl::TPointF(1, 0) * G, 112, 0);
  ExpectPoint(Child->GlobalToLocal({112, 4}), 1, 2);
  ExpectRect(Child->GetGlobalRect(), {110, 0, 130, 20});
}

TEST(SceneNodeMatrices, LocationMatrixIsScalingRotationTranslation) {
  const auto N = MakeRectNode("N", {0, 0, 10, 10}, {5, 7});
  N->SetScaling({2, 3});
  N->SetRotation(0.000001f);
  EXPECT_EQ(N->GetLocalMatrix(), rtl::TMatrix(2, 0, 0, 0, 3, 0, 5, 7, 1));
  N->SetRotation(0.1f);
  EXPECT_TRUE(N->GetLocalMatrix().EqualsTo(rtl::TMatrix::CreateScaling(2, 3) * rtl::TMatrix::CreateRotation(0.1f) *
                                               rtl::TMatrix::CreateTranslation(5, 7),
                                           1e-6f));
  // Scaled first, then rotated about the local origin, then moved.
  ExpectPoint(rtl::TPointF(1, 0) * N->GetLocalMatrix(), 5 + 2 * std::cos(0.1f), 7 + 2 * std::sin(0.1f));
}

// Three siblings under a root: A (0..10) and B (5..15) overlap, B above A; C lies inside A's area as
// A's own child at (2, 2)..(4, 4).
class SceneHitTest : public ::testing::Test {
protected:
  void SetUp() override {
    Root = MakeRectNode("Root", {0, 0, 100, 100});
    A = MakeRectNode("A", {0, 0, 10, 10});
    B = MakeRectNode("B", {5, 0, 15, 10});
    C = MakeRectNode("C", {0, 0, 2, 2}, {2, 2});
    Root->AddChild(rtl::IPtr<INode>(A.Get()));
    Root->AddChild(rtl::IPtr<INode>(B.Get()));
    A->AddChild(rtl::IPtr<INode>(C.Get()));
  }
  std::string Hit(float X, float Y) { return NameOf(Root->GetNodeUnderGlobalPoint(rtl::TPointF(X, Y))); }

  rtl::IPtr<TTestRectNode> Root, A, B, C;
};

TEST_F(SceneHitTest, TopmostAndDeepestFirst) {
  EXPECT_EQ(Hit(7, 5), "B");     // B is painted after A
  EXPECT_EQ(Hit(3, 3), "C");     // a child wins over its parent
  EXPECT_EQ(Hit(1, 8), "A");
  EXPECT_EQ(Hit(50, 50), "Root");
  EXPECT_EQ(Hit(200, 0), "-");

  Root->MoveChildToBack(0);  // A above B now
  EXPECT_EQ(Hit(7, 5), "A");
}

TEST_F(SceneHitTest, LocalPointIsInTheHitNode) {
  rtl::TPointF L;
  const auto N = Root->GetNodeUnderGlobalPoint(rtl::TPointF(3.5f, 3), L, rtl::TMatrix::Identity());
  EXPECT_EQ(NameOf(N), "C");
  ExpectPoint(L, 1.5f, 1);
}

TEST_F(SceneHitTest, InactiveSubtreesAndClippingHideChildren) {
  A->DisableModes({TMode::Active});
  EXPECT_EQ(Hit(3, 3), "Root");  // neither A nor its child C
  A->EnableModes({TMode::Active});

  // C pokes out of A (and of the root): outside A's rectangle it is hit only while A does not clip.
  C->SetDisplacement({-1, 9});
  EXPECT_EQ(Hit(-0.5f, 10.5f), "C");
  A->SetClipChildren(true);
  EXPECT_EQ(Hit(-0.5f, 10.5f), "-");
  EXPECT_EQ(Hit(0.5f, 9.5f), "C");  // inside A, so its children are asked
}

TEST_F(SceneHitTest, NodeSqueezedToNothingIsNeverHit) {
  A->SetScaling({0, 1});
  EXPECT_EQ(Hit(3, 3), "Root");
  EXPECT_EQ(Hit(1, 8), "Root");
}

TEST_F(SceneHitTest, ArrayListsEveryNodeUnderThePointEachAfterItsChildren) {
  // A is moved and scaled, so its own test must use its own local point, not C's.
  A->SetDisplacement({20, 20});
  A->SetScaling({2, 2});
  std::vector<rtl::IPtr<ISceneNode>> All;
  rtl::TPointF L;
  const auto Top = Root->GetNodeUnderGlobalPoint(rtl::TPointF(25, 25), L, rtl::TMatrix::Identity(), All);
  EXPECT_EQ(NameOf(Top), "C");
  ExpectPoint(L, 1.5f, 1.5f);
  std::string Names;
  for (const auto& N : All) Names += N->GetName() + " ";
  EXPECT_EQ(Names, "C A Root ");
}

TEST(SceneHitTestProperty, AgreesWithTheLastPaintedNodeUnderThePoint) {
  // Random trees four levels deep with rotations, scalings, clipping and inactive nodes. The node hit
  // must be the last one in paint order (pre-order) that contains the point, where a subtree counts
  // only when it is active and, below a clipping node, only where that node contains the point.
  std::mt19937 Random(7);
  std::uniform_real_distribution<float> U(0, 1);
  for (int Round = 0; Round < 20; ++Round) {
    const rtl::IPtr<TScene> Scene = rtl::New<TScene>();
    std::vector<rtl::IPtr<TTestRectNode>> Nodes;
    const std::function<void(INode*, int)> Grow = [&](INode* AParent, int ADepth) {
      if (ADepth == 4) return;
      const int Count = 1 + static_cast<int>(U(Random) * 4);
      for (int I = 0; I < Count; ++I) {
        const auto N = MakeRectNode("N" + std::to_string(Nodes.size()), {0, 0, 10 + 40 * U(Random), 10 + 40 * U(Random)},
                                    {100 * U(Random) - 20, 100 * U(Random) - 20});
        if (U(Random) < 0.3f) N->SetRotation(U(Random) * 3);
        if (U(Random) < 0.3f) N->SetScaling({0.5f + U(Random), 0.5f + U(Random)});
        if (U(Random) < 0.15f) N->SetClipChildren(true);
        if (U(Random) < 0.1f) N->DisableMode(TMode::Active);
        AParent->AddChild(rtl::IPtr<INode>(N.Get()));
        Nodes.push_back(N);
        Grow(N.Get(), ADepth + 1);
      }
    };
    Grow(Scene.Get(), 0);

    for (int K = 0; K < 200; ++K) {
      const rtl::TPointF P(200 * U(Random) - 50, 200 * U(Random) - 50);
      std::string Expected = "-";
      const std::function<void(ISceneNode*)> Walk = [&](ISceneNode* N) {
        auto* R = dynamic_cast<TTestRectNode*>(N->GetObject());
        if (!R->GetMode().Contains(TMode::Active)) return;
        const bool Inside = R->IsUnderGlobalPoint(P);
        if (Inside) Expected = R->GetName();
        if (R->GetClipChildren() && !Inside) return;
        for (int32_t I = 0; I < N->GetSceneChildCount(); ++I) Walk(N->GetSceneChildAt(I).Get());
      };
      for (int32_t I = 0; I < Scene->GetSceneChildCount(); ++I) Walk(Scene->GetSceneChildAt(I).Get());
      ASSERT_EQ(NameOf(Scene->GetSceneNodeUnderGlobalPoint(P)), Expected) << "round " << Round << " at " << P;
    }
  }
}

// A scene with its own invalidator, nodes placed under it.
class SceneRepaint : public ::testing::Test {
protected:
  void SetUp() override {
    Scene = rtl::New<TScene>();
    Scene->SetInvalidator(rtl::IPtr<IInvalidateRegion>(Inv.Get()));
  }
  rtl::IPtr<TScene> Scene;
  rtl::IPtr<TRecordingInvalidator> Inv = rtl::New<TRecordingInvalidator>();
};

TEST_F(SceneRepaint, RepaintRectIsTheScreenRectangleGrownByFive) {
  const auto N = MakeRectNode("N", {0, 0, 10, 10}, {10, 10});
  Scene->AddChild(rtl::IPtr<INode>(N.Get()));
  ExpectRect(N->GetRepaintRect(false, 5), {5, 5, 25, 25});
  Inv->Clear();
  N->Repaint();
  ASSERT_EQ(Inv->Rects().size(), 1u);
  ExpectRect(Inv->Rects()[0], {5, 5, 25, 25});
}

TEST_F(SceneRepaint, MovingANodeRepaintsOldAndNewAreaUnderMovedAndScaledParents) {
  const auto Parent = MakeRectNode("P", {0, 0, 1, 1}, {100, 0});
  Parent->SetScaling({2, 2});
  const auto Child = MakeRectNode("C", {0, 0, 10, 10}, {10, 0});
  Parent->AddChild(rtl::IPtr<INode>(Child.Get()));
  Scene->AddChild(rtl::IPtr<INode>(Parent.Get()));

  Inv->Clear();
  Child->SetDisplacement({20, 0});
  ASSERT_EQ(Inv->Rects().size(), 1u);
  // Before: global (110, 0)-(130, 20); after: (120, 0)-(140, 20) (the parent's scaling does not scale
  // the child's displacement); both together, grown by 5.
  ExpectRect(Inv->Rects()[0], {105, -5, 145, 25});

  Inv->Clear();
  Child->SetDisplacement({20, 0});  // unchanged: nothing happens
  EXPECT_FALSE(Inv->Requested());
}

TEST_F(SceneRepaint, LayerRepaintsWhereItsShapesAreUnderAMovedAndScaledParent) {
  const auto Map = MakeRectNode("Map", {0, 0, 1, 1}, {100, 50});
  Map->SetScaling({2, 2});
  const rtl::IPtr<TLayer> Layer = rtl::New<TLayer>();
  Map->AddChild(rtl::IPtr<INode>(Layer.Get()));
  Layer->AddChild(rtl::IPtr<INode>(MakeRectNode("S1", {0, 0, 10, 10}).Get()));
  Layer->AddChild(rtl::IPtr<INode>(MakeRectNode("S2", {0, 0, 10, 10}, {20, 0}).Get()));
  Scene->AddChild(rtl::IPtr<INode>(Map.Get()));

  // The shapes lie at global (100, 50)-(120, 70) and (120, 50)-(140, 70) (the map's scaling does not
  // scale their displacements); the layer's rectangles are that area, mapped once.
  ExpectRect(Layer->GetGlobalRect(), {100, 50, 140, 70});
  ExpectRect(Layer->GetGlobalRectWithChildren(0), {100, 50, 140, 70});
  ExpectRect(Layer->GetRepaintRect(true, 5), {95, 45, 145, 75});
  ExpectRect(Layer->GetScreenRect(), {100, 50, 140, 70});
  const TCorners G = Layer->GetGlobalCorners();
  ExpectPoint(G.Points[0], 100, 50);
  ExpectPoint(G.Points[2], 140, 70);
}

TEST_F(SceneRepaint, ReorderingFollowsTheChildListAndRepaints) {
  const auto A = MakeRectNode("A", {0, 0, 10, 10});
  const auto B = MakeRectNode("B", {0, 0, 10, 10}, {5, 0});
  const auto C = MakeRectNode("C", {0, 0, 10, 10}, {40, 0});
  for (const auto& N : {A, B, C}) Scene->AddChild(rtl::IPtr<INode>(N.Get()));
  const auto Top = [&] { return NameOf(Scene->GetSceneNodeUnderGlobalPoint(rtl::TPointF(7, 5))); };
  EXPECT_EQ(Top(), "B");

  Inv->Clear();
  Scene->MoveChildToFront(1);  // B to index 0: beneath A
  EXPECT_EQ(Top(), "A");
  ASSERT_EQ(Inv->Rects().size(), 1u);
  ExpectRect(Inv->Rects()[0], {0, -5, 20, 15});  // B's area

  Inv->Clear();
  Scene->ReorderChildren({"A", "B"});  // C leaves the list
  EXPECT_EQ(Top(), "B");
  EXPECT_EQ(Scene->GetSceneChildCount(), 2);
  EXPECT_EQ(Inv->WholeViewCount(), 1);

  EXPECT_TRUE(Scene->SetChildIndex(rtl::IPtr<INode>(B.Get()), 0));
  EXPECT_EQ(Top(), "A");
  EXPECT_EQ(Scene->GetSceneChildIndex(rtl::IPtr<INode>(B.Get())), 0);

  Inv->Clear();
  A->RepaintRect({5, 5, 50, 50});  // only the part inside A's rectangle
  ASSERT_EQ(Inv->Rects().size(), 1u);
  ExpectRect(Inv->Rects()[0], {5, 5, 10, 10});
}

TEST_F(SceneRepaint, NodeOutsideASceneInvalidatesNothing) {
  const auto N = MakeRectNode("N", {0, 0, 10, 10});
  N->SetDisplacement({3, 3});
  N->Repaint();
  EXPECT_FALSE(Inv->Requested());
  ExpectRect(N->GetRepaintRect(false, 5), {-2, -2, 18, 18});  // global, not screen
}

TEST(ScenePainting, PaintsTheSubtreeInChildOrderAndSkipsInvisibleNodes) {
  const rtl::IPtr<TScene> Scene = rtl::New<TScene>();
  const auto A = MakeRectNode("A", {0, 0, 10, 10}, {5, 0}, 0xFFFF0000);
  const auto B = MakeRectNode("B", {0, 0, 4, 4}, {1, 1}, 0xFF00FF00);
  const auto Hidden = MakeRectNode("H", {0, 0, 4, 4}, {}, 0xFF0000FF);
  A->AddChild(rtl::IPtr<INode>(B.Get()));
  Scene->AddChild(rtl::IPtr<INode>(A.Get()));
  Scene->AddChild(rtl::IPtr<INode>(Hidden.Get()));
  Hidden->AddChild(rtl::IPtr<INode>(MakeRectNode("HC", {0, 0, 1, 1}).Get()));
  Hidden->DisableModes({TMode::Visible});

  const rtl::IPtr<TRecordingCanvas> Canvas = rtl::New<TRecordingCanvas>();
  const rtl::IPtr<test::TRecordingLayer> Layer = rtl::New<test::TRecordingLayer>();
  Scene->PaintScene(rtl::IPtr<ILayer>(Layer.Get()), rtl::IPtr<ICanvas>(Canvas.Get()));
  const std::vector<std::string> Expected = {
      "BeginScene",
      "SetMatrix " + TRecordingCanvas::Text(rtl::TMatrix::CreateTranslation(5, 0)),
      "SetFillColor $FFFF0000 1",
      "FillRect (0,0,10,10)",
      "SetMatrix " + TRecordingCanvas::Text(rtl::TMatrix::CreateTranslation(6, 1)),
      "SetFillColor $FF00FF00 1",
      "FillRect (0,0,4,4)",
      "EndScene"};
  EXPECT_EQ(Canvas->Calls(), Expected);
  EXPECT_FALSE(Scene->FDrawingScene);
  EXPECT_EQ(Scene->FLastCanvas.Get(), static_cast<ICanvas*>(Canvas.Get()));
}

}  // namespace
}  // namespace wardling
