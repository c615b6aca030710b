// Every shape class through the object store: written, read back by its qualified class name, and
// written again to the same text.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "beacon/components/System.Beacon.Wardling.Serializer.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.Shapes.h"

namespace wardling {
namespace {

// Each SerializeToXML call in these tests leaves these two out. A reference count depends on who
// holds the object at the moment of writing, so it could make an exact copy write a different
// text.
const std::vector<std::string> Exclusions = {"RefCount", "Parent"};

class ShapesStore : public ::testing::Test {
protected:
  // The scene classes are set up before the shapes, and TearDown undoes the two in the opposite
  // order.
  void SetUp() override {
    InitializeSystemBeaconWardlingSceneClasses();
    InitializeSystemBeaconWardlingSceneShapes();
  }
  void TearDown() override {
    FinalizeSystemBeaconWardlingSceneShapes();
    FinalizeSystemBeaconWardlingSceneClasses();
  }

  // Writes AnObject, reads the text back and checks that the copy writes the same text.
  template <class T>
  rtl::IPtr<T> RoundTrip(T* AnObject) {
    const std::string Text = SerializeToXML(AnObject, Exclusions);
    // Read is a bare pointer and Keep is the counted reference beside it. The IPtr that is
    // returned is built before Keep is destroyed, so the copy outlives this call.
    rtl::TObject* Read = nullptr;
    rtl::IPtr<rtl::IInterface> Keep;
    EXPECT_TRUE(UnserializeFromXMLString(Read, Keep, Text));
    T* Copy = dynamic_cast<T*>(Read);
    EXPECT_TRUE(Copy) << Text;
    // The checks here are EXPECTs, which do not stop the function, so a failed cast has to return
    // before Copy is used. Callers ASSERT on the result for the same reason.
    if (!Copy) return nullptr;
    EXPECT_EQ(SerializeToXML(Copy, Exclusions), Text);
    return rtl::IPtr<T>(Copy);
  }
};

template <class T>
void Paint(T& AShape) {
  // The alpha byte comes first: 0x80102030 is alpha 128, red 16, green 32, blue 48, and is stored
  // as 16|32|48|128.
  AShape.SetFillColor(0x80102030);
  AShape.SetStrokeColor(0xFF405060);
  // 2.5 and 0.75 are exact in binary, so no rounding can blur the comparison of the two texts.
  AShape.SetStrokeThickness(2.5f);
  AShape.SetOpacity(0.75f);
  AShape.SetName("S1");
}

TEST_F(ShapesStore, RectangleEllipseAndSegment) {
  const rtl::IPtr<TRectangle> R = rtl::New<TRectangle>();
  Paint(*R);
  R->SetRect({1, 2, 30, 40});
  R->SetBitmapPath("images/floor.png");
  R->SetEnableFill(false);
  R->SetDisplacement({5, 6});
  R->SetRotation(0.5f);
  R->SetScaling({2, 3});
  const std::string Text = SerializeToXML(R.Get(), Exclusions);
  // rfind with position 0 tests only whether the text starts with this prefix; the properties
  // after the stroke colour are left to the round trip.
  EXPECT_EQ(Text.rfind("<object class = \"TRectangle\" qualified_class = "
                       "\"System.Beacon.Wardling.Scene.Shapes.TRectangle\"><FillColor>16|32|48|128</FillColor><StrokeColor>64|80|96|255</StrokeColor>",
                       0),
            0u)
      << Text;
  const auto RC = RoundTrip(R.Get());
  ASSERT_TRUE(RC);
  EXPECT_EQ(RC->GetRect(), rtl::TRectF(1, 2, 30, 40));
  EXPECT_EQ(RC->GetBitmapPath(), "images/floor.png");
  EXPECT_FALSE(RC->GetEnableFill());
  EXPECT_EQ(RC->GetStrokeColor(), 0xFF405060u);
  EXPECT_EQ(RC->GetRotation(), 0.5f);

  const rtl::IPtr<TEllipse> E = rtl::New<TEllipse>();
  Paint(*E);
  E->SetRect({0, 0, 100, 50});
  E->SetFitIntoRect(true);
  const auto EC = RoundTrip(E.Get());
  ASSERT_TRUE(EC);
  EXPECT_TRUE(EC->GetFitIntoRect());

  const rtl::IPtr<TSegment> S = rtl::New<TSegment>();
  Paint(*S);
  S->SetControlPointAt(0, {1, 2});
  // The second point lies to the right of the first but has the smaller y, so the stored corners
  // mix both points: x runs from 1 to 7 and y from -3 to 2.
  S->SetControlPointAt(1, {7, -3});
  const auto SC = RoundTrip(S.Get());
  ASSERT_TRUE(SC);
  // A segment stores its points as its rectangle, as the top-left and bottom-right corners.
  EXPECT_EQ(SC->GetRect(), rtl::TRectF(1, -3, 7, 2));
}

TEST_F(ShapesStore, ControlPointShapes) {
  const rtl::IPtr<TControlPointsShape> C = rtl::New<TControlPointsShape>();
  Paint(*C);
  // The rectangle expected below is the bounds of these points: x from -2 to 10, y from 0 to 7.
  C->SetControlPoints({{0, 0}, {10, 5}, {-2, 7}});
  const auto CC = RoundTrip(C.Get());
  ASSERT_TRUE(CC);
  EXPECT_EQ(CC->GetRect(), rtl::TRectF(-2, 0, 10, 7));

  // A self-crossing polygon is complex again once read.
  const rtl::IPtr<TPolygonShape> P = rtl::New<TPolygonShape>();
  Paint(*P);
  // The two diagonals cross at (5, 5), which leaves one triangle on the left and one on the right.
  // So (2, 5) is inside the left one, while (5, 2) lies in the gap below the crossing.
  for (const rtl::TPointF& Q : std::vector<rtl::TPointF>{{0, 0}, {10, 10}, {10, 0}, {0, 10}}) P->AddControlPoint(Q);
  P->SetEnableFill(false);
  ASSERT_TRUE(P->IsComplex());
  const auto PC = RoundTrip(P.Get());
  ASSERT_TRUE(PC);
  EXPECT_TRUE(PC->IsComplex());
  // One command per point: 0 for the first and 1 for each that follows.
  EXPECT_EQ(PC->GetCommands(), (std::vector<uint8_t>{0, 1, 1, 1}));
  EXPECT_FALSE(PC->GetEnableFill());
  // The hit test answers true although filling is switched off.
  EXPECT_TRUE(PC->ContainsLocalPoint({2, 5}));
  EXPECT_FALSE(PC->ContainsLocalPoint({5, 2}));

  const rtl::IPtr<TConnectedControlPointsShape> G = rtl::New<TConnectedControlPointsShape>();
  Paint(*G);
  G->SetControlPoints({{0, 0}, {10, 0}, {10, 10}});
  // Each pair holds two indices into the control points; the last one, 2 to 0, closes the
  // triangle.
  G->SetConnections({{0, 1}, {1, 2}, {2, 0}});
  const auto GC = RoundTrip(G.Get());
  ASSERT_TRUE(GC);
  EXPECT_EQ(GC->GetConnections(), (std::vector<TIntegerPair>{{0, 1}, {1, 2}, {2, 0}}));
}

TEST_F(ShapesStore, ASceneOfShapes) {
  const rtl::IPtr<TScene> Scene = rtl::New<TScene>();
  const rtl::IPtr<TLayer> Layer = rtl::New<TLayer>();
  Scene->AddChild(rtl::IPtr<INode>(static_cast<INode*>(Layer.Get())));
  const rtl::IPtr<TRectangle> R = rtl::New<TRectangle>();
  R->SetRect({0, 0, 4, 4});
  const rtl::IPtr<TPolygonShape> P = rtl::New<TPolygonShape>();
  P->SetControlPoints({{0, 0}, {4, 0}, {4, 4}});
  Layer->AddChild(rtl::IPtr<INode>(static_cast<INode*>(R.Get())));
  // The polygon hangs under the rectangle and not under the layer, so reading has to rebuild
  // children of a shape as well.
  R->AddChild(rtl::IPtr<INode>(static_cast<INode*>(P.Get())));
  const auto Copy = RoundTrip(Scene.Get());
  ASSERT_TRUE(Copy);
  const rtl::IPtr<INode> ReadLayer = Copy->GetChildAt(0);
  ASSERT_TRUE(ReadLayer);
  const rtl::IPtr<INode> ReadRect = ReadLayer->GetChildAt(0);
  ASSERT_TRUE(rtl::Supports<IShape>(ReadRect));
  EXPECT_TRUE(rtl::Supports<IPolygonShape>(ReadRect->GetChildAt(0)));
  // Nothing on the way down sets a displacement, rotation or scaling, so the global rectangle
  // equals the one that was set.
  EXPECT_EQ(rtl::Supports<IShape>(ReadRect)->GetGlobalRect(), rtl::TRectF(0, 0, 4, 4));
}

}  // namespace
}  // namespace wardling
