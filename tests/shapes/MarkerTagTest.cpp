/*
 * Checks the marker and tag outlines against coordinates worked out by hand, their hit tests
 * against painted pixels, and their outlines at degenerate sizes. The geometry tests keep changing
 * one shape, so each expectation depends on the direction, size and stroke left by the lines
 * before it. Shapes made without a stage are freed by the test itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ShapeTestSupport.h"

using namespace sharvel;
using namespace shapetest;

namespace {

// Distances from (X, Y) of the points of the last figure, the hole (its Bezier control points
// lie off the circle, up to 1.1424 times its radius away).
std::pair<double, double> HoleSpan(const TSharvelPathShape* S, double X, double Y) {
  const auto& L = S->PathData().PointList();
  size_t I = L.size();
  while (I > 0 && L[I - 1].Kind != fmx::TPathPointKind::MoveTo) --I;
  double Lo = 1e9, Hi = 0;
  for (size_t K = I - 1; K < L.size(); ++K)
    if (L[K].Kind != fmx::TPathPointKind::Close) {
      const double D = std::hypot(L[K].Point.X - X, L[K].Point.Y - Y);
      Lo = std::min(Lo, D), Hi = std::max(Hi, D);
    }
  return {Lo, Hi};
}

}  // namespace

TEST(SharvelMarker, HeadTipAndHole) {
  auto* M = New<TSharvelMarker>(50, 50, 1);
  EXPECT_NEAR(M->CalculateRadius(M->GetShapeRect()), 49.0 / 3, 1e-4);
  // Down (the default): centre (25, 16.8333), tip (25, 49).
  auto V = Vertices(M);
  EXPECT_NEAR(V[0].X, 25, 1e-4);
  EXPECT_NEAR(V[0].Y, 49, 1e-4);
  EXPECT_EQ(Figures(M), 2);
  M->SetDirection(TSharvelDirection::Up);
  V = Vertices(M);
  EXPECT_NEAR(V[0].Y, 1, 1e-4);
  // Pointing up, the head rests on the bottom of the shape rectangle: the centre is at 49.5 -
  // 16.3333 = 33.1667 and the hole radius is 0.4 * 16.3333 = 6.5333.
  const double R = 49.0 / 3, Cy = 0.5 + 49 - R, Hr = 0.4 * R;
  auto [Lo, Hi] = HoleSpan(M, 25, Cy);
  EXPECT_NEAR(Lo, Hr, 1e-3);
  EXPECT_LT(Hi, Hr * 1.1425);
  M->SetShowHole(false);
  EXPECT_EQ(Figures(M), 1);
  // Tall and narrow: r = W/2 and the pin lies against the top edge.
  M->SetSize(40, 100);
  EXPECT_NEAR(M->CalculateRadius(M->GetShapeRect()), 19.5, 1e-4);
  for (const TPointF& P : Vertices(M)) EXPECT_LT(P.Y, 62);  // head bottom at 59, arc control points a little beyond
  // No stroke: the tip lies on the edge.
  M->GetStroke()->SetThickness(0);
  EXPECT_NEAR(Vertices(M)[0].Y, 0, 1e-4);
  M->Free();
}

TEST(SharvelTag, OutlineCutoutAndHole) {
  auto* T = rtl::Create<TSharvelTag>();
  ASSERT_EQ(T->Width(), 50);
  ASSERT_EQ(T->Height(), 80);
  T->GetStroke()->SetThickness(1);
  // The cutout is 0.3 of the 49 wide shape rectangle, 14.7, giving 0.5 + 14.7 = 15.2 and 49.5 -
  // 14.7 = 34.8. The points run clockwise from the right end of the top edge.
  const std::vector<TPointF> E = {{34.8f, 0.5f}, {49.5f, 15.2f}, {49.5f, 79.5f},
                                  {0.5f, 79.5f}, {0.5f, 15.2f},  {15.2f, 0.5f}};
  auto V = Vertices(T);
  ASSERT_GT(V.size(), 6u);
  for (size_t I = 0; I < 6; ++I) {
    EXPECT_NEAR(V[I].X, E[I].X, 1e-3) << I;
    EXPECT_NEAR(V[I].Y, E[I].Y, 1e-3) << I;
  }
  EXPECT_NEAR(HoleSpan(T, 25, 15.2).first, 5.88, 1e-3);
  T->SetDirection(TSharvelDirection::Right);
  EXPECT_NEAR(T->CalculateCutout(T->GetShapeRect()), 49.0 / 3, 1e-4);
  // A hole in pixels keeps its diameter whatever the size.
  T->SetDirection(TSharvelDirection::Down);
  T->GetHoleSize()->SetUnits(TSharvelDimensionUnits::Pixels);
  for (float S : {100.f, 200.f}) {
    T->SetSize(S, S);
    const float Cy = 0.5f + T->CalculateCutout(T->GetShapeRect()), Cx = S / 2;
    EXPECT_NEAR(HoleSpan(T, Cx, Cy).first, 12.5, 1e-3) << S;
  }
  T->SetShowHole(false);
  EXPECT_EQ(Figures(T), 1);
  T->Free();
}

TEST(SharvelMarkerTag, HitTestAgreesWithTheFill) {
  NoAntialias AA;
  std::vector<std::function<TSharvelPathShape*(TStage&)>> Makers = {
      [](TStage& S) { return S.Add<TSharvelMarker>(70, 75); },
      [](TStage& S) {
        auto* M = S.Add<TSharvelMarker>(90, 70);
        M->SetDirection(TSharvelDirection::Right);
        return M;
      },
      [](TStage& S) { return S.Add<TSharvelTag>(60, 80); },
      [](TStage& S) {
        auto* T = S.Add<TSharvelTag>(90, 60);
        T->SetDirection(TSharvelDirection::Left);
        return T;
      },
  };
  for (auto& Make : Makers) {
    TStage Stage(100, 80);
    TSharvelPathShape* S = Make(Stage);
    S->GetStroke()->SetKind(fmx::TBrushKind::None);
    const shapetest::THitTally Hits = shapetest::HitAgainstPaint(Stage, S);
    const int Wrong = Hits.Wrong, Painted = Hits.Painted;
    EXPECT_EQ(Wrong, 0) << S->ClassName();
    // Hit test and paint would also agree on a blank or a completely filled control, so the
    // painted count must lie between these two bounds.
    EXPECT_GT(Painted, 1000) << S->ClassName();
    EXPECT_LT(Painted, int(S->Width() * S->Height())) << S->ClassName();
  }
}

TEST(SharvelMarkerTag, EmptyControlsGiveFiniteOutlines) {
  std::vector<TSharvelPathShape*> Shapes = {rtl::Create<TSharvelMarker>(), rtl::Create<TSharvelTag>()};
  for (TSharvelPathShape* S : Shapes) {
    S->GetStroke()->SetThickness(3);
    // The stroke of 3 exceeds the smaller side of each of these sizes, so insetting by half of it
    // on both sides leaves no room for the shape.
    for (auto [W, H] : {std::pair{0.f, 0.f}, {0.f, 50.f}, {50.f, 0.f}, {2.f, 2.f}}) {
      S->SetSize(W, H);
      for (const auto& P : S->PathData().PointList())
        EXPECT_TRUE(std::isfinite(P.Point.X) && std::isfinite(P.Point.Y)) << S->ClassName() << " " << W << "x" << H;
    }
    S->Free();
  }
}
