// The scene's hit index against the walk of the tree it stands in for, through seeded random edits:
// every answer (the node, its local point, and the list of all nodes under the point in order) must
// be the walk's, whatever changed since the last test. The index keeps the hit rectangles of the
// rectangle nodes and shapes, so their rectangles change too, through every setter that tells it.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "beacon/scene/System.Beacon.Wardling.Scene.Shapes.h"
#include "beacon/support/TestRectNode.h"
#include "rtl/ClassBuilder.h"

namespace wardling {
namespace {

using test::TTestRectNode;

// A node whose class computes its local matrix from a field of its own: the index cannot keep it.
class TComputedNode : public TSceneNode {
  OV_CLASS(TComputedNode, TSceneNode)
  OV_INTERFACES(TSceneNode, INode, ISceneNode, IShape)
public:
  rtl::TPointF Shift;
  rtl::TMatrix GetLocalMatrix() override { return rtl::TMatrix::CreateTranslation(Shift.X, Shift.Y); }
  rtl::TRectF GetRect() override { return {0, 0, 30, 30}; }
  void SetRect(const rtl::TRectF&) override {}
  rtl::TPointF GetDisplacement() override { return Shift; }
  void SetDisplacement(const rtl::TPointF& D) override { Shift = D; }
  bool ContainsLocalPoint(const rtl::TPointF& P) override { return GetRect().Contains(P); }
};

OV_DEFINE_CLASS(TComputedNode, "Wardling.Tests") {}

std::string Names(const std::vector<rtl::IPtr<ISceneNode>>& AList) {
  std::string S;
  for (const auto& N : AList) S += N->GetName() + " ";
  return S;
}

TEST(HitIndex, AnswersAsTheWalkThroughRandomEdits) {
  std::mt19937 Random(32);
  std::uniform_real_distribution<float> U(0, 1);
  const rtl::IPtr<TScene> Scene = rtl::New<TScene>();
  std::vector<rtl::IPtr<TSceneNode>> Nodes;
  const auto Parent = [&]() -> rtl::IPtr<INode> {
    if (Nodes.empty() || Random() % 4 == 0) return rtl::IPtr<INode>(Scene.Get());
    return rtl::IPtr<INode>(Nodes[Random() % Nodes.size()].Get());
  };
  const auto Add = [&] {
    rtl::IPtr<TSceneNode> N;
    if (Random() % 5 == 0) {
      const rtl::IPtr<TComputedNode> C = rtl::New<TComputedNode>();
      C->Shift = {U(Random) * 60, U(Random) * 60};
      N = C.Get();
    } else {
      // The rectangle kinds: the test node, the shapes the index tests by their rectangle (the
      // rectangle, the segment's bounds) and one that keeps its own test (the ellipse).
      switch (Random() % 4) {
        case 0: N = rtl::New<TRectangle>().Get(); break;
        case 1: N = rtl::New<TEllipse>().Get(); break;
        case 2: N = rtl::New<TSegment>().Get(); break;
        default: N = rtl::New<TTestRectNode>().Get(); break;
      }
      N->SetRect({0, 0, 10 + U(Random) * 30, 10 + U(Random) * 30});
      N->SetDisplacement({U(Random) * 60, U(Random) * 60});
      if (Random() % 3 == 0) N->SetRotation(U(Random));
    }
    N->SetName("n" + std::to_string(Nodes.size()));
    Parent()->AddChild(rtl::IPtr<INode>(static_cast<INode*>(N.Get())));
    Nodes.push_back(N);
  };
  for (int I = 0; I < 40; ++I) Add();

  int Compared = 0, Hit = 0;
  for (int Step = 0; Step < 600; ++Step) {
    const rtl::IPtr<TSceneNode> N = Nodes[Random() % Nodes.size()];
    // Where the edited node lay before the edit: a rectangle the index kept too long shows there.
    const rtl::TRectF Before = N->GetRect();
    const rtl::TPointF WasAt = Before.CenterPoint() * N->GetGlobalMatrix();
    switch (Random() % 12) {
      case 0: N->SetDisplacement({U(Random) * 60, U(Random) * 60}); break;
      case 1: N->SetRotation(U(Random) * 3); break;
      case 2: N->SetScaling({Random() % 6 == 0 ? 0.0f : 0.5f + U(Random), 0.5f + U(Random)}); break;
      case 3: N->SetClipChildren(!N->GetClipChildren()); break;
      case 4:
        if (N->GetMode().Contains(TMode::Active)) N->DisableMode(TMode::Active); else N->EnableMode(TMode::Active);
        break;
      case 5: Parent()->AddChild(rtl::IPtr<INode>(static_cast<INode*>(N.Get()))); break;  // moves it
      case 6:
        if (const rtl::IPtr<INode> P = N->GetParent()) P->MoveChildToFront(P->GetChildIndex(rtl::IPtr<INode>(N.Get())));
        break;
      case 7: N->Detach(); break;
      case 8: Add(); break;
      case 9:
        if (auto* C = dynamic_cast<TComputedNode*>(N.Get())) C->Shift = {U(Random) * 60, U(Random) * 60};
        break;
      case 10: {
        // Now and then turned inside out (left past right), which contains nothing.
        const float L = U(Random) * 20, T = U(Random) * 20;
        N->SetRect({L, T, L + (Random() % 8 == 0 ? -5.0f : 5 + U(Random) * 30), T + 5 + U(Random) * 30});
        break;
      }
      default:
        switch (Random() % 3) {
          case 0: N->SetWidth(U(Random) * 40); break;
          case 1: N->SetHeight(U(Random) * 40); break;
          default:
            if (auto* S = dynamic_cast<TSegment*>(N.Get()))
              S->SetControlPointAt(static_cast<int32_t>(Random() % 2), {U(Random) * 40, U(Random) * 40});
            break;
        }
        break;
    }
    // Random points, and the edited node's old and new centres and a corner of each.
    std::vector<rtl::TPointF> Points{WasAt, Before.TopLeft() * N->GetGlobalMatrix(),
                                     N->GetRect().CenterPoint() * N->GetGlobalMatrix(),
                                     N->GetRect().BottomRight() * N->GetGlobalMatrix()};
    for (int K = 0; K < 4; ++K) Points.emplace_back(U(Random) * 100 - 10, U(Random) * 100 - 10);
    for (const rtl::TPointF& P : Points) {
      rtl::TPointF WalkPoint;
      const rtl::IPtr<ISceneNode> Walk =
          Scene->TSceneNode::GetNodeUnderGlobalPoint(P, WalkPoint, rtl::TMatrix::Identity());
      std::vector<rtl::IPtr<ISceneNode>> WalkAll, IndexAll;
      rtl::TPointF Scratch;
      Scene->TSceneNode::GetNodeUnderGlobalPoint(P, Scratch, rtl::TMatrix::Identity(), WalkAll);
      const rtl::IPtr<ISceneNode> Indexed = Scene->GetSceneNodeUnderGlobalPoint(P);
      Scene->GetSceneNodeUnderGlobalPoint(P, IndexAll);
      ASSERT_EQ(Indexed ? Indexed->GetName() : "-", Walk ? Walk->GetName() : "-") << "step " << Step;
      ASSERT_EQ(Names(IndexAll), Names(WalkAll)) << "step " << Step;
      ++Compared;
      Hit += Walk != nullptr;
    }
  }
  EXPECT_GT(Hit, Compared / 4) << "the points should hit often";
  // The local point the mouse routing hands the pressed node is the walk's too.
  for (const auto& N : Nodes) {
    if (!N->GetScene()) continue;
    const rtl::TPointF P = rtl::TPointF(2, 2) * N->GetGlobalMatrix();
    rtl::TPointF WalkPoint;
    const rtl::IPtr<ISceneNode> Walk = Scene->TSceneNode::GetNodeUnderGlobalPoint(P, WalkPoint, rtl::TMatrix::Identity());
    if (!Walk) continue;
    Scene->MouseDown(nullptr, P);
    EXPECT_NEAR(Scene->GetNodeMouseDownPoint().X, WalkPoint.X, 1e-3f);
    EXPECT_NEAR(Scene->GetNodeMouseDownPoint().Y, WalkPoint.Y, 1e-3f);
    Scene->MouseUp(nullptr, P);
  }
}

}  // namespace
}  // namespace wardling
