/*
 * Checks the small value types and drawing helpers the scene code builds on: mode sets as bit
 * codes, the local rectangle, the Bézier circle, and the recording canvas that other tests rely
 * on. The first three are compared with hand-worked values. The canvas is checked through its call
 * log, which must hold the accepted calls and none of the ignored ones.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>

#include "beacon/scene/System.Beacon.Wardling.Canvas.h"
#include "beacon/scene/System.Beacon.Wardling.Scene.h"
#include "beacon/support/RecordingCanvas.h"

namespace wardling {
namespace {

TEST(ModeSet, CodesAndConversions) {
  using S = TModeSet::TModeSetSet;
  struct Case {
    const char* Name;
    TModeSet Modes;
    uint32_t Code;
  };
  // Visible is bit 0, Edit bit 1 and Active bit 2, so Visible with Active gives 0b101. The "not
  // array" form inverts the full 32 bits, including those above these three modes.
  const Case Cases[] = {
      {"empty", TModeSet(), 0},
      {"array", TModeSet::CreateWithArray({TMode::Visible, TMode::Active}), 0b101},
      {"not array of none", TModeSet::CreateWithNotArray({}), 0xFFFFFFFF},
      {"not array of Edit", TModeSet::CreateWithNotArray({TMode::Edit}), ~uint32_t{0b010}},
      {"from set", TModeSet(S{TMode::Edit, TMode::Active}), 0b110},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(C.Modes.GetCode(), C.Code);
  }
  TModeSet M{TMode::Visible, TMode::Active};
  EXPECT_TRUE(M.Contains(TModeSet{TMode::Visible, TMode::Active}));
  EXPECT_FALSE(M.Contains(TModeSet{TMode::Visible, TMode::Edit}));
  EXPECT_TRUE(M.ContainsSomeMode(TModeSet{TMode::Visible, TMode::Edit}));
  // The empty set is contained in any set but shares no mode with it, so the two queries answer
  // differently.
  EXPECT_TRUE(M.Contains(TModeSet()));
  EXPECT_FALSE(M.ContainsSomeMode(TModeSet()));
  M.Disable(TModeSet{TMode::Visible});
  M.Enable(TMode::Edit);
  // From 0b101, removing Visible leaves 0b100 and adding Edit gives 0b110.
  EXPECT_EQ(M.GetCode(), 0b110u);
  M.Init();
  EXPECT_EQ(M.GetCode(), 0u);
}

TEST(SceneTypes, LocalRectKeepsOnlyTheSize) {
  EXPECT_EQ(ToLocalRect(rtl::TRectF(10, 20, 30, 60)), rtl::TRectF(0, 0, 20, 40));
}

TEST(Canvas, CircleWithBeziersGivesThirteenPointsFromTheBottomRound) {
  const float K = CircleBezierHandleFactor();
  // Compares the bit pattern, so a change in the last place of the constant is noticed; the next
  // check gives the same value in readable form.
  EXPECT_EQ(std::bit_cast<uint32_t>(K), 0x3F0D4A4Eu);
  EXPECT_NEAR(K, 0.5519150f, 1e-7f);

  std::array<rtl::TPointF, 13> P;
  // The centre is (1, 1) and the radius 1. Thirteen points are one start plus three for each
  // quarter: two handles and an end point.
  GenerateCircleWithBeziers(rtl::TRectF(0, 0, 2, 2), rtl::TMatrix::Identity(), P);
  const std::array<rtl::TPointF, 13> Expected = {{
      {1, 2},                                            // start: bottom
      {1 + K, 2}, {2, 1 + K}, {2, 1},                    // to the right
      {2, 1 - K}, {1 + K, 0}, {1, 0},                    // to the top
      {1 - K, 0}, {0, 1 - K}, {0, 1},                    // to the left
      {0, 1 + K}, {1 - K, 2}, {1, 2},                    // back to the start
  }};
  for (size_t I = 0; I < P.size(); ++I) {
    SCOPED_TRACE(I);
    EXPECT_FLOAT_EQ(P[I].X, Expected[I].X);
    EXPECT_FLOAT_EQ(P[I].Y, Expected[I].Y);
  }

  // The matrix applies after centring and scaling, so the centre moves with it.
  std::array<rtl::TPointF, 13> Scaled;
  GenerateCircleWithBeziers(rtl::TRectF(10, 10, 14, 12), rtl::TMatrix::CreateScaling(2, 2), Scaled);
  // Points 0, 3, 6 and 9 lie on the curve, the others are handles. The centre is (12, 11) with
  // half sizes 2 and 1, so the bottom is (12, 12), doubled to (24, 24).
  EXPECT_EQ(Scaled[0], rtl::TPointF(24, 24));
  EXPECT_EQ(Scaled[3], rtl::TPointF(28, 22));
  EXPECT_EQ(Scaled[6], rtl::TPointF(24, 20));
  EXPECT_EQ(Scaled[9], rtl::TPointF(20, 22));

  // A degenerate rectangle gives its points on a line, without error.
  std::array<rtl::TPointF, 13> Flat;
  GenerateCircleWithBeziers(rtl::TRectF(5, 0, 5, 4), rtl::TMatrix::Identity(), Flat);
  for (const rtl::TPointF& Q : Flat) EXPECT_EQ(Q.X, 5.0f);
}

TEST(RecordingCanvas, FollowsTheElementContract) {
  using test::TRecordingCanvas;
  auto Canvas = rtl::New<TRecordingCanvas>();
  auto Layer = rtl::NewAs<ILayer, test::TRecordingLayer>();
  auto Foreign = rtl::NewAs<ILayer, test::TRecordingLayer>(GDIPViewLayerCanvasType);
  Canvas->BeginScene(Layer);
  // A layer made for another kind of canvas is ignored: the first one stays bound and no second
  // BeginScene is logged.
  Canvas->BeginScene(Foreign);
  EXPECT_TRUE(rtl::SameObject(Canvas->GetBoundLayer(), Layer));

  EXPECT_EQ(Canvas->CreateBitmap("", "")->GetLocalRect(), rtl::TRectF());
  EXPECT_FALSE(Canvas->CreateBitmap("/nonexistent/image.png", "image"));

  rtl::IPtr<IPolygon> Own = Canvas->CreatePolygon();
  Own->AddPoint({0, 0});
  Own->AddPoint({4, 2});
  auto Alien = rtl::NewAs<IPolygon, test::TRecordingPolygon>(12345);
  Alien->AddPoint({1, 1});
  Canvas->SetFillColor(0xFFFF0000, 0.5f);
  Canvas->DrawPolygon(nullptr);
  Canvas->DrawPolygon(Alien);
  Canvas->DrawPolygon(Own);
  Canvas->EndScene();
  // The null polygon and the one from another canvas leave no entry, and creating bitmaps or
  // polygons is not logged either.
  EXPECT_EQ(Canvas->Calls(), (std::vector<std::string>{"BeginScene", "SetFillColor $FFFF0000 0.5",
                                                       "DrawPolygon (0,0) (4,2)", "EndScene"}));
  // Ending the scene also releases the bound layer.
  EXPECT_FALSE(Canvas->GetBoundLayer());
}

}  // namespace
}  // namespace wardling
