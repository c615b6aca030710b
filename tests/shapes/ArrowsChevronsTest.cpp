/*
 * Checks the outlines of four direction shapes against worked-out corner coordinates, then their
 * property limits, hit testing and behaviour at tiny sizes. Corners are read by index, starting at
 * the tip, so a new vertex order breaks these tests even if the picture stays the same. The shape
 * rectangle is the control inset by half the stroke, and pointed corners are pulled in further to
 * keep the stroke's tips inside. Shapes made directly are freed by the test; those added to a
 * stage are not.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ShapeTestSupport.h"
#include "fmx/FormFile.h"

using namespace sharvel;
using namespace shapetest;

namespace {

// Lets a test turn a shape it holds only by the common base type; a shape that is none of these
// four is left unchanged.
void SetDirection(TSharvelPathShape* S, TSharvelDirection D) {
  if (auto* A = dynamic_cast<TSharvelArrow*>(S)) A->SetDirection(D);
  if (auto* P = dynamic_cast<TSharvelPointer*>(S)) P->SetDirection(D);
  if (auto* C = dynamic_cast<TSharvelChevron*>(S)) C->SetDirection(D);
  if (auto* C = dynamic_cast<TSharvelChevronArrow*>(S)) C->SetDirection(D);
}

}  // namespace

TEST(SharvelDirectionShapes, OutlinesOnSeveralSizes) {
  // The arguments are width, height and stroke thickness. A stroke of 1 takes 0.5 off each side,
  // leaving a rectangle of 99 by 79.
  auto* A = New<TSharvelArrow>(100, 80, 1);
  // The barbs lie halfway down, at 0.5 + 0.5 * 79 = 40, and are pulled in by 99.5 - 98.5718 =
  // 0.9282. Both tail sides move in equally: 0.5 * 99 - 2 * 0.9282 = 47.6436, which is 73.8218 -
  // 26.1782.
  ExpectVertices(A,
                 {F(50, 0.6397), F(98.5718, 40), F(73.8218, 40), F(73.8218, 79.5), F(26.1782, 79.5), F(26.1782, 40),
                  F(1.4282, 40)},
                 "arrow up 100x80");
  // Turned Right in the same control: the axis is now the width (A = 99, C = 79).
  A->SetDirection(TSharvelDirection::Right);
  const auto R = Vertices(A);
  ASSERT_EQ(R.size(), 7u);
  EXPECT_NEAR(R[0].Y, 40, 1e-4);
  EXPECT_NEAR(R[1].X, 0.5 + 49.5, 1e-4);  // barbs at L + tl, tl = 0.5 * 99
  EXPECT_NEAR(R[3].X, 0.5, 1e-4);
  const double Barb = 79.5 - R[1].Y;  // b = q(atan(49.5 / 39.5)), about 0.5397
  // The pull-in is half the stroke times cot(angle / 2) - 1. It is 0 at a right angle and grows as
  // the corner gets sharper.
  EXPECT_NEAR(Barb, 0.5 * (1 / std::tan(std::atan(49.5 / 39.5) / 2) - 1), 1e-4);
  EXPECT_NEAR(R[3].Y - R[4].Y, 0.5 * 79 - 2 * Barb, 1e-3);  // the tail's sides move in by b as well
  A->Free();

  auto* P = New<TSharvelPointer>(50, 50, 1);
  // The notch lies 0.3 of the 49-pixel length in from the back: 49.5 - 14.7 = 34.8. Turned Right,
  // it is 0.5 + 14.7 = 15.2.
  ExpectVertices(P, {F(25, 1.1180), F(48.6246, 48.5547), F(25, 34.8), F(1.3754, 48.5547)}, "pointer up 50x50");
  P->SetDirection(TSharvelDirection::Right);
  ExpectVertices(P, {F(48.882, 25), F(1.4453, 48.6246), F(15.2, 25), F(1.4453, 1.3754)}, "pointer right 50x50");
  P->SetPointerInset(0);
  EXPECT_NEAR(Vertices(P)[2].X, 49.5 - 49, 1e-4);  // the notch point lies on the back edge
  P->Free();

  auto* C = New<TSharvelChevron>(50, 30, 1);
  ExpectVertices(C, {F(25, 0.5774), F(49.5, 14.6451), F(49.5, 29), F(25, 14.8549), F(0.5, 29), F(0.5, 14.6451)},
                 "chevron up 50x30");
  C->SetDirection(TSharvelDirection::Right);
  ExpectVertices(C, {F(49.4226, 15), F(41.0511, 29.5), F(1, 29.5), F(9.3716, 15), F(1, 0.5), F(41.0511, 0.5)},
                 "chevron right 50x30");
  C->Free();

  auto* CA = New<TSharvelChevronArrow>(50, 60, 1);
  // The tail takes 0.2 of the 49-pixel width, centred on x = 25: 29.9 - 20.1 = 9.8.
  ExpectVertices(CA,
                 {F(25, 0.6527), F(49.5, 21.0579), F(49.5, 33.0455), F(29.9, 17.4046), F(29.9, 59.5), F(20.1, 59.5),
                  F(20.1, 17.4046), F(0.5, 33.0455), F(0.5, 21.0579)},
                 "chevron arrow up 50x60");
  CA->Free();

  // No stroke, no pull-in: the tip lies on the top edge, the back corners on the bottom.
  auto* Z = New<TSharvelChevron>(50, 30, 0);
  const auto V = Vertices(Z);
  EXPECT_FLOAT_EQ(V[0].Y, 0);
  EXPECT_FLOAT_EQ(V[2].Y, 30);
  EXPECT_FLOAT_EQ(V[4].Y, 30);
  Z->Free();
}

TEST(SharvelDirectionShapes, DefaultSizesAndLimits) {
  auto* C = rtl::Create<TSharvelChevron>();
  auto* CA = rtl::Create<TSharvelChevronArrow>();
  auto* A = rtl::Create<TSharvelArrow>();
  EXPECT_EQ(C->Width(), 50);
  EXPECT_EQ(C->Height(), 30);
  EXPECT_EQ(CA->Width(), 50);
  EXPECT_EQ(CA->Height(), 60);
  EXPECT_EQ(A->Width(), 100);
  // Angles are held between 30 and 150. NaN fails every ordered comparison, so a simple range
  // check could let it through; it must end at the lower limit.
  struct Case {
    float In, Angle;
  } Angles[] = {{10, 30}, {170, 150}, {90, 90}, {NAN, 30}};
  for (auto K : Angles) {
    C->SetAngle(K.In);
    CA->SetAngle(K.In);
    EXPECT_EQ(C->GetAngle(), K.Angle) << K.In;
    EXPECT_EQ(CA->GetAngle(), K.Angle) << K.In;
  }
  // The tail width is a fraction of the shape, held between 0.1 and 0.9.
  struct TW {
    float In, Out;
  } Widths[] = {{0.95f, 0.9f}, {0, 0.1f}, {0.5f, 0.5f}};
  for (auto K : Widths) {
    CA->SetTailWidth(K.In);
    EXPECT_FLOAT_EQ(CA->GetTailWidth(), K.Out) << K.In;
  }
  // A change within the tolerance neither rebuilds the outline nor stores anything new.
  const auto Before = Vertices(CA);
  CA->SetTailWidth(0.50005f);
  EXPECT_FLOAT_EQ(CA->GetTailWidth(), 0.5f);
  EXPECT_EQ(Vertices(CA)[3].X, Before[3].X);
  C->Free();
  CA->Free();
  A->Free();
}

TEST(SharvelDirectionShapes, ArrowTailInPixelsAndTooLong) {
  auto* A = New<TSharvelArrow>(100, 80, 0);
  // Changing the units alone brings the stored pixel width of 30 into use. At the default half of
  // the width, the first two sizes would give 50 and 100 instead; at 60 wide both readings give
  // 30.
  A->GetTailWidth()->SetUnits(TSharvelDimensionUnits::Pixels);
  for (auto [W, H] : {std::pair{100.f, 80.f}, {200.f, 120.f}, {60.f, 90.f}}) {
    A->SetSize(W, H);
    const auto V = Vertices(A);
    EXPECT_NEAR(V[3].X - V[4].X, 30, 1e-4) << W;  // the tail keeps its pixels
  }
  // A tail as long as the axis leaves a plain rectangle with the head collapsed onto the top edge.
  A->SetSize(100, 80);
  A->GetStroke()->SetThickness(2);
  A->GetTailLength()->SetUnits(TSharvelDimensionUnits::Pixels);
  // Far longer than the 78-pixel axis that a stroke of 2 leaves, so the length must be limited to
  // keep y between 1 and 79.
  A->GetTailLength()->SetPixels(500);
  for (const TPointF& V : Vertices(A)) {
    EXPECT_TRUE(std::isfinite(V.X) && std::isfinite(V.Y));
    EXPECT_TRUE(V.Y >= 1 - 1e-4 && V.Y <= 79 + 1e-4) << V.Y;
  }
  A->Free();
}

TEST(SharvelDirectionShapes, ChevronDepthLimits) {
  // Up or Down with a shape rectangle at most 11 high: depth 1.
  auto* C = New<TSharvelChevron>(50, 11, 0);
  EXPECT_NEAR(Vertices(C)[1].Y, 1, 1e-5);
  C->SetDirection(TSharvelDirection::Down);
  // Down mirrors Up: 11 - 1 = 10.
  EXPECT_NEAR(Vertices(C)[1].Y, 10, 1e-5);
  // Right with a rectangle 8 wide: depth 8 - 10 = -2, still a finite outline.
  C->SetSize(8, 30);
  // This stroke narrows the rectangle to 7, so the depth measured below is 7 - 10 = -3 and the
  // notch falls behind the back corners.
  C->GetStroke()->SetThickness(1);
  C->SetDirection(TSharvelDirection::Right);
  const auto V = Vertices(C);
  for (const TPointF& P : V) EXPECT_TRUE(std::isfinite(P.X) && std::isfinite(P.Y));
  EXPECT_NEAR(V[3].X - V[2].X, -3, 1e-4);  // notch at L + k + d
  C->Free();
}

TEST(SharvelDirectionShapes, HitTestAgreesWithTheFill) {
  // Without antialiasing a pixel is either painted or not, so it can be compared directly with a
  // hit-test answer.
  NoAntialias AA;
  std::vector<std::function<TSharvelPathShape*(TStage&)>> Makers = {
      [](TStage& S) { return S.Add<TSharvelArrow>(90, 70); },
      [](TStage& S) {
        auto* A = S.Add<TSharvelArrow>(90, 70);
        A->SetDirection(TSharvelDirection::Left);
        return A;
      },
      [](TStage& S) { return S.Add<TSharvelPointer>(90, 70); },
      [](TStage& S) {
        auto* P = S.Add<TSharvelPointer>(90, 70);
        P->SetDirection(TSharvelDirection::Down);
        return P;
      },
      [](TStage& S) { return S.Add<TSharvelChevron>(90, 70); },
      [](TStage& S) {
        auto* C = S.Add<TSharvelChevron>(90, 70);
        C->SetDirection(TSharvelDirection::Right);
        return C;
      },
      [](TStage& S) { return S.Add<TSharvelChevronArrow>(90, 70); },
      [](TStage& S) {
        auto* C = S.Add<TSharvelChevronArrow>(90, 70);
        C->SetDirection(TSharvelDirection::Left);
        C->SetTailWidth(0.4f);
        return C;
      },
  };
  for (auto& Make : Makers) {
    TStage Stage(100, 80);
    TSharvelPathShape* S = Make(Stage);
    // With no stroke, the painted pixels are those of the fill alone.
    S->GetStroke()->SetKind(fmx::TBrushKind::None);
    const shapetest::THitTally Hits = shapetest::HitAgainstPaint(Stage, S);
    const int Wrong = Hits.Wrong, Painted = Hits.Painted;
    EXPECT_EQ(Wrong, 0) << S->ClassName();
    // These bounds keep the comparison meaningful: a shape that paints nothing and is never hit
    // would also give no wrong pixels, and so would one that fills its whole rectangle.
    EXPECT_GT(Painted, 600) << S->ClassName();
    EXPECT_LT(Painted, int(S->Width() * S->Height())) << S->ClassName();
  }
}

TEST(SharvelDirectionShapes, EmptyControlsGiveFiniteOutlines) {
  std::vector<TSharvelPathShape*> Shapes = {rtl::Create<TSharvelArrow>(), rtl::Create<TSharvelPointer>(),
                                            rtl::Create<TSharvelChevron>(), rtl::Create<TSharvelChevronArrow>()};
  for (TSharvelPathShape* S : Shapes) {
    // Thicker than the smallest sizes below: a 2 by 2 control less a stroke of 3 leaves -1, so
    // negative extents are covered as well as zero.
    S->GetStroke()->SetThickness(3);
    for (auto D : {TSharvelDirection::Up, TSharvelDirection::Right, TSharvelDirection::Down, TSharvelDirection::Left})
      for (auto [W, H] : {std::pair{0.f, 0.f}, {0.f, 50.f}, {50.f, 0.f}, {2.f, 2.f}}) {
        SetDirection(S, D);
        S->SetSize(W, H);
        for (const auto& P : S->PathData().PointList())
          EXPECT_TRUE(std::isfinite(P.Point.X) && std::isfinite(P.Point.Y))
              << S->ClassName() << " " << W << "x" << H << " dir " << int(D);
      }
    S->Free();
  }
}
