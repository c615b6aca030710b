#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ShapeTestSupport.h"

using namespace sharvel;
using namespace shapetest;

namespace {

}  // namespace

TEST(SharvelBanner, OutlinesAndLimits) {
  auto* B = rtl::Create<TSharvelBanner>();
  ASSERT_EQ(B->Width(), 50);
  ASSERT_EQ(B->Height(), 100);
  B->GetStroke()->SetThickness(1);
  const double H = 24.5 * std::tan(M_PI / 6), M1 = 0.5 * (1 / std::tan(M_PI / 6) - 1);
  EXPECT_NEAR(H, 14.1451, 1e-4);
  ExpectVertices(B, {F(25, 99.5 - M1 - H), F(0.5, 99.5 - M1), F(0.5, 0.5), F(49.5, 0.5), F(49.5, 99.5 - M1)},
                 "default bookmark");
  // Chevron pointing Up is Down's outline turned half round the centre.
  B->SetEndStyle(TSharvelBannerEndStyle::Chevron);
  const auto Down = Vertices(B);
  B->SetDirection(TSharvelDirection::Up);
  const auto Up = Vertices(B);
  ASSERT_EQ(Up.size(), 5u);
  for (size_t I = 0; I < 5; ++I) {
    EXPECT_NEAR(Up[I].X, 50 - Down[I].X, 1e-4) << I;
    EXPECT_NEAR(Up[I].Y, 100 - Down[I].Y, 1e-4) << I;
  }
  EXPECT_NEAR(Up[0].Y - 0.5, Up[1].Y - 0.5 - H, 1e-4);  // tip and side corners share the pull-in
  // A V deeper than the length less 10 gets depth along - 10; shorter than 10, the depth turns negative.
  B->SetEndStyle(TSharvelBannerEndStyle::Bookmark);
  B->SetDirection(TSharvelDirection::Right);
  B->GetStroke()->SetThickness(0);
  B->SetSize(30, 100);
  EXPECT_NEAR(Vertices(B)[0].X, 30 - 20, 1e-4);
  B->SetSize(6, 100);
  EXPECT_NEAR(Vertices(B)[0].X, 6 + 4, 1e-4);
  struct Case {
    float In, Out;
  } Angles[] = {{10, 30}, {170, 150}, {60, 60}, {NAN, 30}};
  for (auto K : Angles) {
    B->SetAngle(K.In);
    EXPECT_EQ(B->GetAngle(), K.Out) << K.In;
  }
  B->Free();
}

// The bookmark's end corners are pulled in by their own angle (pi/2 - alpha between the side and the V),
// so a narrow opening keeps them inside the shape rectangle and a long flat banner does not cross itself.
TEST(SharvelBanner, BookmarkCornersStayInside) {
  struct Case {
    float W, H, T, Angle;
  } Cases[] = {{50, 100, 1, 30}, {50, 100, 2, 30}, {404, 44, 4, 120}, {50, 100, 1, 120}};
  for (const Case& C : Cases) {
    auto* B = New<TSharvelBanner>(C.W, C.H, C.T);
    B->SetAngle(C.Angle);
    const TRectF R = B->GetShapeRect();
    const auto V = Vertices(B);
    const std::string What = std::to_string(C.W) + "x" + std::to_string(C.H) + " t" + std::to_string(C.T);
    for (const TPointF& Pt : V) EXPECT_TRUE(Pt.Y >= R.Top - 1e-4 && Pt.Y <= R.Bottom + 1e-4) << What;
    EXPECT_GT(V[0].Y, R.Top) << What;  // the V's middle stays below the top edge: no crossing
    const double Alpha = std::atan2(V[1].Y - V[0].Y, R.Width() / 2);  // slope of the V against the end
    EXPECT_NEAR(R.Bottom - V[1].Y, C.T / 2 * (1 / std::tan(M_PI / 4 - Alpha / 2) - 1), 1e-3) << What;
    B->Free();
  }
}

TEST(SharvelStar, RadiusAndLimits) {
  auto* S = rtl::Create<TSharvelStar>();
  ASSERT_EQ(S->Width(), 60);
  ASSERT_EQ(S->Height(), 50);
  S->GetStroke()->SetThickness(1);
  // The height limits: R = 49 / (1 + cos 36°) less the fixed 4 pixels; the top point 4 below the top.
  const double R = 49 / (1 + std::cos(M_PI / 5));
  EXPECT_NEAR(S->Radius(), R - 4, 1e-4);
  EXPECT_NEAR(S->Center().Y, 0.5 + R, 1e-4);
  auto V = Vertices(S);
  ASSERT_EQ(V.size(), 10u);
  EXPECT_NEAR(V[0].X, 30, 1e-4);
  EXPECT_NEAR(V[0].Y, 4.5, 1e-4);
  EXPECT_NEAR(S->InnerRadius(), (R - 4) * std::cos(2 * M_PI / 5) / std::cos(M_PI / 5), 1e-4);
  // A thick stroke pulls the points in along their bisector instead.
  S->GetStroke()->SetThickness(6);
  EXPECT_LT(S->Radius(), R - 4);

  S->SetPoints(3);
  EXPECT_EQ(S->GetPoints(), 5);
  S->SetPoints(8);
  EXPECT_EQ(Vertices(S).size(), 16u);
  S->SetPoints(30000000);  // a stored count cannot ask for millions of points
  EXPECT_EQ(S->GetPoints(), TSharvelStar::MaxPoints);
  EXPECT_EQ(Vertices(S).size(), size_t(2 * TSharvelStar::MaxPoints));
  S->SetPoints(8);
  S->SetInnerRadiusScaleFactor(0);
  EXPECT_FLOAT_EQ(S->GetInnerRadiusScaleFactor(), 0.1f);
  // Beyond the chord limit every factor gives the same outline.
  S->SetInnerRadiusScaleFactor(3);
  const auto A = Vertices(S);
  S->SetInnerRadiusScaleFactor(10);
  const auto B = Vertices(S);
  ASSERT_EQ(A.size(), B.size());
  for (size_t I = 0; I < A.size(); ++I) EXPECT_NEAR(A[I].Y, B[I].Y, 1e-5);
  EXPECT_NEAR(S->InnerRadius(), S->Radius() * std::cos(M_PI / 8), 1e-4);
  S->Free();
}

TEST(SharvelBannerStar, HitTestAgreesWithTheFill) {
  NoAntialias AA;
  std::vector<std::function<TSharvelPathShape*(TStage&)>> Makers = {
      [](TStage& S) { return S.Add<TSharvelBanner>(60, 75); },
      [](TStage& S) {
        auto* B = S.Add<TSharvelBanner>(90, 70);
        B->SetDirection(TSharvelDirection::Left);
        B->SetEndStyle(TSharvelBannerEndStyle::Chevron);
        return B;
      },
      [](TStage& S) { return S.Add<TSharvelStar>(90, 75); },
      [](TStage& S) {
        auto* St = S.Add<TSharvelStar>(90, 75);
        St->SetPoints(6);
        return St;
      },
  };
  for (auto& Make : Makers) {
    TStage Stage(100, 80);
    TSharvelPathShape* S = Make(Stage);
    S->GetStroke()->SetKind(fmx::TBrushKind::None);
    const shapetest::THitTally Hits = shapetest::HitAgainstPaint(Stage, S);
    const int Wrong = Hits.Wrong, Painted = Hits.Painted;
    EXPECT_EQ(Wrong, 0) << S->ClassName();
    EXPECT_GT(Painted, 1000) << S->ClassName();
    EXPECT_LT(Painted, int(S->Width() * S->Height())) << S->ClassName();
  }
}

TEST(SharvelBannerStar, EmptyControlsGiveFiniteOutlines) {
  std::vector<TSharvelPathShape*> Shapes = {rtl::Create<TSharvelBanner>(), rtl::Create<TSharvelStar>()};
  for (TSharvelPathShape* S : Shapes)
    for (float T : {1.f, 5.f})
      for (auto [W, H] : {std::pair{0.f, 0.f}, {0.f, 50.f}, {50.f, 0.f}, {2.f, 2.f}}) {
        S->GetStroke()->SetThickness(T);
        S->SetSize(W, H);
        for (const auto& P : S->PathData().PointList())
          EXPECT_TRUE(std::isfinite(P.Point.X) && std::isfinite(P.Point.Y)) << S->ClassName() << " " << W << "x" << H;
      }
  for (auto* S : Shapes) S->Free();
}
