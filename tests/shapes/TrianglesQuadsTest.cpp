/*
 * Checks the outlines of the triangle, alert triangle, diamond, trapezoid and parallelogram
 * against corners worked out here by separate trigonometry. A mitred stroke reaches past its
 * corner, so the expected corners are pulled in by Q or P until the stroke's tip just touches the
 * control's edge. The geometry tests build a lone shape and compare its path; the painting tests
 * put a shape on a TStage and examine pixels or hits; the last test sends shapes through form text
 * and compares text and path. Lone shapes are freed by the test that made them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ShapeTestSupport.h"
#include "fmx/FormFile.h"

using namespace sharvel;
using namespace shapetest;

namespace {

// How far a corner moves along a side of the shape rectangle. Deg is the corner's full angle, so
// Deg * pi / 360 is half of it in radians. The mitre runs T / 2 * cot(half) beyond the corner
// along that side, and the rectangle's own inset already covers T / 2 of it. At 90 degrees the
// result is 0; for T = 3 and 60 degrees it is 1.5 * (1.732 - 1) = 1.098.
double Q(double T, double Deg) { return T / 2 * (1 / std::tan(Deg * M_PI / 360) - 1); }
// The same for a corner whose bisector points straight at the side, such as the tip of an
// isosceles triangle. The mitre tip lies T / 2 / sin(half) from the corner, again less the T / 2
// inset. A sharper corner gives a larger result.
double P(double T, double Deg) { return T / 2 * (1 / std::sin(Deg * M_PI / 360) - 1); }

}  // namespace

TEST(SharvelTriangle, IsoscelesOutlineByDirection) {
  // 100 x 100, stroke 2: shape rectangle (1, 1, 99, 99); apex angle 2 atan(1/2), base angle atan(2).
  const double Deg = 180 / M_PI, A = P(2, 2 * std::atan(0.5) * Deg), B = Q(2, std::atan(2.0) * Deg);
  // Checks the two helpers against known numbers before the outlines rely on them. In the Up row
  // with stroke 2 they put the tip at y = 2.236 and the right base corner at x = 98.382.
  EXPECT_NEAR(A, 1.23607, 1e-5);
  EXPECT_NEAR(B, 0.61803, 1e-5);
  auto F = [](double X, double Y) { return TPointF(float(X), float(Y)); };
  // Each row lists the tip first, then the two base corners. The tip moves inwards by A along the
  // axis, while the base corners slide by B along the base and stay on the rectangle's side.
  struct Case {
    TSharvelDirection D;
    float W, H, T;
    std::vector<TPointF> E;
  } Cases[] = {
      {TSharvelDirection::Up, 100, 100, 0, {F(50, 0), F(100, 100), F(0, 100)}},
      {TSharvelDirection::Up, 100, 100, 2, {F(50, 1 + A), F(99 - B, 99), F(1 + B, 99)}},
      {TSharvelDirection::Right, 100, 100, 2, {F(99 - A, 50), F(1, 99 - B), F(1, 1 + B)}},
      {TSharvelDirection::Down, 100, 100, 2, {F(50, 99 - A), F(99 - B, 1), F(1 + B, 1)}},
      {TSharvelDirection::Left, 100, 100, 2, {F(1 + A, 50), F(99, 1 + B), F(99, 99 - B)}},
      // 60 x 200 pointing right: half apex angle atan(100 / 60).
      {TSharvelDirection::Right, 60, 200, 0, {F(60, 100), F(0, 200), F(0, 0)}},
  };
  for (const Case& C : Cases) {
    auto* S = New<TSharvelTriangle>(C.W, C.H, C.T);
    if (C.T == 0) S->GetStroke()->SetKind(fmx::TBrushKind::None);
    S->SetDirection(C.D);
    ExpectVertices(S, C.E, "direction " + std::to_string(int(C.D)) + " t " + std::to_string(C.T));
    S->Free();
  }
}

// The right-angled corner has a pull-in of 0, so it sits exactly on the shape rectangle's corner.
// The two acute corners slide along their legs: QH is about 6.80 on the long leg, where the angle
// is 25.6 degrees, and QV about 1.18 on the short one.
TEST(SharvelTriangle, RightAngleIgnoresDirectionAndKeepsItsCorner) {
  // 100 x 50, stroke 4: shape rectangle (2, 2, 98, 48), 96 x 46.
  const double Deg = 180 / M_PI, QH = Q(4, std::atan(46.0 / 96) * Deg), QV = Q(4, std::atan(96.0 / 46) * Deg);
  auto F = [](double X, double Y) { return TPointF(float(X), float(Y)); };
  struct Case {
    TCorner Corner;
    std::vector<TPointF> E;
  } Cases[] = {
      {TCorner::TopLeft, {F(2, 2), F(98 - QH, 2), F(2, 48 - QV)}},
      {TCorner::TopRight, {F(98, 2), F(98, 48 - QV), F(2 + QH, 2)}},
      {TCorner::BottomLeft, {F(2, 48), F(2, 2 + QV), F(98 - QH, 48)}},
      {TCorner::BottomRight, {F(98, 48), F(2 + QH, 48), F(98, 2 + QV)}},
  };
  // One shape serves all sixteen combinations, so a path kept from an earlier corner would show up
  // as wrong vertices.
  auto* S = New<TSharvelTriangle>(100, 50, 4);
  S->SetTriangleType(TSharvelTriangleType::RightAngle);
  for (const Case& C : Cases) {
    S->SetRightAngleCorner(C.Corner);
    // Left has to stay last: the text check after the loops expects the direction set here.
    for (auto D : {TSharvelDirection::Up, TSharvelDirection::Right, TSharvelDirection::Down, TSharvelDirection::Left}) {
      S->SetDirection(D);
      ExpectVertices(S, C.E, "corner " + std::to_string(int(C.Corner)) + " direction " + std::to_string(int(D)));
    }
  }
  S->SetName("Shape1");
  EXPECT_NE(fmx::ComponentToText(S).find("Direction = Left"), std::string::npos);  // still stored
  S->Free();
}

// The centres of the three corner circles form an equilateral triangle, and the outline runs at r
// = 10 around it. The centres therefore have the control less 10 on each side to fit in, and the
// tighter of width and height decides. In 100 x 100 the width gives half a side of 40 and a height
// of 69.28. In 60 x 50 the width would allow a height of 34.64, but only 30 is there, so the
// height decides.
TEST(SharvelAlertTriangle, FitsTheTriangleOfCentres) {
  const double H = 40 * std::sqrt(3.0), S60 = std::sin(M_PI / 3);
  struct Case {
    float W, H;
    TSharvelDirection D;
    TPointF Tip;      // centre of the tip circle
    TPointF Start;    // the outline's first point: the tip centre plus r at -30 degrees turned
    TRectF Bounds;
  } Cases[] = {
      // 100 x 100 fits by width: half 40, h 69.28, centred vertically.
      {100, 100, TSharvelDirection::Up, {50, float(50 - H / 2)}, {float(50 + 10 * S60), float(50 - H / 2 - 5)},
       {0, float(40 - H / 2), 100, float(60 + H / 2)}},
      // Right: centred horizontally, base centres at 50 +- 40.
      {100, 100, TSharvelDirection::Right, {float(50 + H / 2), 50}, {float(50 + H / 2 + 5), float(50 + 10 * S60)},
       {float(40 - H / 2), 0, float(60 + H / 2), 100}},
      {100, 100, TSharvelDirection::Down, {50, float(50 + H / 2)}, {float(50 - 10 * S60), float(50 + H / 2 + 5)},
       {0, float(40 - H / 2), 100, float(60 + H / 2)}},
      {100, 100, TSharvelDirection::Left, {float(50 - H / 2), 50}, {float(50 - H / 2 - 5), float(50 - 10 * S60)},
       {float(40 - H / 2), 0, float(60 + H / 2), 100}},
      // 60 x 50 fits by height: h 30, half 17.32, tip centre at T + 10.
      {60, 50, TSharvelDirection::Up, {30, 10}, {float(30 + 10 * S60), 5},
       {float(30 - 30 / std::sqrt(3.0) - 10), 0, float(30 + 30 / std::sqrt(3.0) + 10), 50}},
  };
  for (const Case& C : Cases) {
    // Without a stroke the shape rectangle is the whole control, so the expected numbers hold no
    // inset.
    auto* S = New<TSharvelAlertTriangle>(C.W, C.H, 0);
    S->GetStroke()->SetKind(fmx::TBrushKind::None);
    S->SetDirection(C.D);
    const std::string What = std::to_string(int(C.D)) + " " + std::to_string(C.W);
    // The first point also shows that the path was turned and not just moved. For Up it is the tip
    // centre plus (8.66, -5); a quarter turn for Right makes that (5, 8.66).
    const auto& L = S->PathData().PointList();
    EXPECT_NEAR(L.front().Point.X, C.Start.X, 1e-3) << What;
    EXPECT_NEAR(L.front().Point.Y, C.Start.Y, 1e-3) << What;
    const TRectF B = S->PathData().GetBounds();
    EXPECT_NEAR(B.Left, C.Bounds.Left, 1e-2) << What;
    EXPECT_NEAR(B.Top, C.Bounds.Top, 1e-2) << What;
    EXPECT_NEAR(B.Right, C.Bounds.Right, 1e-2) << What;
    EXPECT_NEAR(B.Bottom, C.Bounds.Bottom, 1e-2) << What;
    // Every point of the outline keeps at least r from the tip circle's centre except on its arc.
    double Nearest = 1e9;
    for (const auto& P : L)
      Nearest = std::min(Nearest, std::hypot(double(P.Point.X) - C.Tip.X, double(P.Point.Y) - C.Tip.Y));
    // Only the listed points are measured, not the lines between them. A smaller minimum would
    // mean a point inside the tip circle, a larger one that no point lies on its arc.
    EXPECT_NEAR(Nearest, 10, 1e-3) << What;
    S->Free();
  }
  auto* D = rtl::Create<TSharvelAlertTriangle>();
  EXPECT_EQ(D->Width(), 60);
  EXPECT_EQ(D->Height(), 50);
  D->Free();
}

TEST(SharvelQuadrilaterals, OutlinesOnSeveralSizes) {
  auto F = [](double X, double Y) { return TPointF(float(X), float(Y)); };
  // Diamond 100 x 60, stroke 2: shape rectangle (1, 1, 99, 59), hw 49, hh 29.
  {
    // Half the top angle has the tangent hw / hh, half the side angle hh / hw. With T / 2 = 1 the
    // pull-ins are 56.94 / 49 - 1 = 0.162 at top and bottom and 56.94 / 29 - 1 = 0.963 at the
    // sides.
    const double Deg = 180 / M_PI, PV = P(2, 2 * std::atan(49.0 / 29) * Deg), PH = P(2, 2 * std::atan(29.0 / 49) * Deg);
    auto* D = New<TSharvelDiamond>(100, 60, 2);
    ExpectVertices(D, {F(50, 1 + PV), F(99 - PH, 30), F(50, 59 - PV), F(1 + PH, 30)}, "diamond");
    D->GetStroke()->SetThickness(0);
    D->GetStroke()->SetKind(fmx::TBrushKind::None);
    ExpectVertices(D, {F(50, 0), F(100, 30), F(50, 60), F(0, 30)}, "diamond t 0");
    D->Free();
  }
  // Trapezoid 80 x 50, stroke 1: shape rectangle (0.5, 0.5, 79.5, 49.5), 79 x 49.
  struct TrapCase {
    float Angle;
    // At 60 degrees the run is 28.29. At 20 it would be 134.6, more than half the 79 wide
    // rectangle, so it is held to 39.5 - 2.34 = 37.16, which leaves a top edge 4.67 wide. At 90
    // the outline is a plain rectangle.
    double X;  // run of a slanted side
  } Traps[] = {{60, 49 / std::tan(M_PI / 3)}, {90, 0}, {20, 39.5 - Q(1, 20)}};  // at 20 degrees the top shrinks to 2c
  for (const TrapCase& C : Traps) {
    auto* T = New<TSharvelTrapezoid>(80, 50, 1);
    T->SetAcuteAngle(C.Angle);
    // The pull-in follows the angle that was set, even at 20 degrees, where the limited run makes
    // the drawn side steeper.
    const double Cq = Q(1, C.Angle);
    ExpectVertices(T, {F(0.5 + C.X, 0.5), F(79.5 - C.X, 0.5), F(79.5 - Cq, 49.5), F(0.5 + Cq, 49.5)},
                   "trapezoid " + std::to_string(C.Angle));
    T->Free();
  }
  // Parallelogram 80 x 50 without stroke: xh = 50 / tan 60; xv = 80 / tan 60 exceeds 25 and becomes 25.
  const double XH = 50 / std::tan(M_PI / 3);
  // Right and Left shift the top edge that way against the bottom one; Up and Down raise or lower
  // the right edge against the left one.
  struct ParCase {
    TSharvelDirection D;
    std::vector<TPointF> E;
  } Pars[] = {
      {TSharvelDirection::Right, {F(XH, 0), F(80, 0), F(80 - XH, 50), F(0, 50)}},
      {TSharvelDirection::Left, {F(0, 0), F(80 - XH, 0), F(80, 50), F(XH, 50)}},
      {TSharvelDirection::Up, {F(0, 25), F(80, 0), F(80, 25), F(0, 50)}},
      {TSharvelDirection::Down, {F(0, 0), F(80, 25), F(80, 50), F(0, 25)}},
  };
  auto* Pg = New<TSharvelParallelogram>(80, 50, 0);
  for (const ParCase& C : Pars) {
    Pg->SetSlantDirection(C.D);
    ExpectVertices(Pg, C.E, "parallelogram " + std::to_string(int(C.D)));
  }
  // With a stroke the acute corners move along their edges by q(60).
  Pg->GetStroke()->SetThickness(3);
  Pg->SetSlantDirection(TSharvelDirection::Right);
  // The pull-in is 1.098 and the run 47 / tan 60 = 27.14. Only the top right and bottom left
  // corners, the acute ones, get the pull-in; the obtuse ones stay at the run itself.
  const double C3 = Q(3, 60), XH3 = 47 / std::tan(M_PI / 3);
  ExpectVertices(Pg, {F(1.5 + XH3, 1.5), F(78.5 - C3, 1.5), F(78.5 - XH3, 48.5), F(1.5 + C3, 48.5)}, "stroked");
  Pg->Free();
}

// The mitred stroke stays inside the control: nothing is painted outside it, and the outline still
// reaches each side it should touch (a mitre tip is thinner than a pixel for its last few pixels).
TEST(SharvelStraightShapes, MitredStrokeStaysInsideTheControl) {
  NoAntialias AA;
  struct Case {
    std::string Name;
    std::function<TSharvelPathShape*(TStage&)> Make;
  } Cases[] = {
      {"triangle up", [](TStage& S) { return S.Add<TSharvelTriangle>(60, 100); }},
      {"triangle left",
       [](TStage& S) {
         auto* T = S.Add<TSharvelTriangle>(100, 60);
         T->SetDirection(TSharvelDirection::Left);
         return T;
       }},
      {"right triangle",
       [](TStage& S) {
         auto* T = S.Add<TSharvelTriangle>(100, 40);
         T->SetTriangleType(TSharvelTriangleType::RightAngle);
         T->SetRightAngleCorner(TCorner::TopRight);
         return T;
       }},
      {"diamond", [](TStage& S) { return S.Add<TSharvelDiamond>(100, 50); }},
      {"trapezoid", [](TStage& S) { return S.Add<TSharvelTrapezoid>(100, 50); }},
      {"parallelogram down",
       [](TStage& S) {
         auto* P = S.Add<TSharvelParallelogram>(50, 100);
         P->SetSlantDirection(TSharvelDirection::Down);
         return P;
       }},
  };
  for (const Case& C : Cases) {
    // Each case gets a new stage, so no earlier shape can be in its picture.
    TStage Stage(160, 160);
    TSharvelPathShape* S = C.Make(Stage);
    // Leaves 30 pixels or more free on each side of the control, so that a stroke running over any
    // edge is seen and not cut off by the form.
    S->GetPosition()->SetPoint({30, 30});
    S->GetStroke()->SetThickness(8);
    S->GetStroke()->SetJoin(fmx::TStrokeJoin::Miter);
    S->GetStroke()->SetColor(fmx::TAlphaColors::Black);
    const int W = int(S->Width()), H = int(S->Height());
    // The starting extremes are impossible values, so a picture with nothing painted fails the
    // four reach checks instead of passing with Outside at 0.
    int Outside = 0, MinX = 999, MinY = 999, MaxX = -1, MaxY = -1;
    fmx::TBitmap& Shot = Stage.Form->Screenshot();
    for (int Y = 0; Y < 160; ++Y)
      for (int X = 0; X < 160; ++X)
        if (gfx::AlphaOf(Shot.Pixel(X, Y))) {
          Outside += X < 30 || Y < 30 || X >= 30 + W || Y >= 30 + H;
          MinX = std::min(MinX, X), MinY = std::min(MinY, Y), MaxX = std::max(MaxX, X), MaxY = std::max(MaxY, Y);
        }
    EXPECT_EQ(Outside, 0) << C.Name;
    // The control covers the pixels 30 to 29 + W across, and likewise down. The slack is 6 pixels
    // on each side, hence 36 at the start and 23 + W at the end.
    EXPECT_LE(MinX, 36) << C.Name;
    EXPECT_LE(MinY, 36) << C.Name;
    EXPECT_GE(MaxX, 23 + W) << C.Name;
    EXPECT_GE(MaxY, 23 + H) << C.Name;
  }
}

// A pull-in larger than half the edge it moves along is kept, as long as the vertices stay in the shape
// rectangle: a flat triangle or diamond with a thick stroke keeps an area instead of folding to a line.
TEST(SharvelStraightShapes, ThickStrokesOnFlatShapesKeepTheirPullIns) {
  auto* T = New<TSharvelTriangle>(100, 20, 12);  // shape rectangle 6..94 x 6..14
  // The base corners' angle is only 10.3 degrees, so each moves by 60.5, well over half of the 88
  // wide base. The right one lands at x = 33.5 and the left one at 66.5: they pass each other but
  // stay within 6..94, and the base is still about 33 wide.
  const double Bp = Q(12, std::atan2(8.0, 44.0) * 180 / M_PI);  // the base corners' angle
  EXPECT_NEAR(Bp, 60.5, 0.1);
  ExpectVertices(T, {F(50, 6 + P(12, 2 * std::atan2(44.0, 8.0) * 180 / M_PI)), F(94 - Bp, 14), F(6 + Bp, 14)},
                 "flat triangle");
  T->Free();
  auto* D = New<TSharvelDiamond>(100, 20, 12);
  const double Ph = P(12, 2 * std::atan2(4.0, 44.0) * 180 / M_PI);
  // Makes sure the case tests what it should: the pull-in of about 60.3 must exceed the half width
  // of 44. The right corner, second in the list after the top one, then lies left of the centre at
  // x = 33.7.
  EXPECT_GT(Ph, 44);
  EXPECT_NEAR(Vertices(D)[1].X, 94 - Ph, 1e-3);
  D->Free();
}

TEST(SharvelStraightShapes, HitTestAgreesWithTheFill) {
  NoAntialias AA;
  std::vector<std::function<TSharvelPathShape*(TStage&)>> Makers = {
      [](TStage& S) { return S.Add<TSharvelTriangle>(90, 70); },
      [](TStage& S) {
        auto* T = S.Add<TSharvelTriangle>(90, 70);
        T->SetTriangleType(TSharvelTriangleType::RightAngle);
        return T;
      },
      [](TStage& S) {
        auto* T = S.Add<TSharvelAlertTriangle>(90, 70);
        T->SetDirection(TSharvelDirection::Right);
        return T;
      },
      [](TStage& S) { return S.Add<TSharvelAlertTriangle>(60, 50); },
      [](TStage& S) { return S.Add<TSharvelDiamond>(90, 70); },
      [](TStage& S) { return S.Add<TSharvelTrapezoid>(90, 70); },
      [](TStage& S) {
        auto* P = S.Add<TSharvelParallelogram>(90, 70);
        P->SetSlantDirection(TSharvelDirection::Up);
        return P;
      },
  };
  for (auto& Make : Makers) {
    TStage Stage(100, 80);
    TSharvelPathShape* S = Make(Stage);
    // With the stroke off, only the fill is painted, and that is what the hit test is compared
    // with.
    S->GetStroke()->SetKind(fmx::TBrushKind::None);
    const shapetest::THitTally Hits = shapetest::HitAgainstPaint(Stage, S);
    const int Wrong = Hits.Wrong, Painted = Hits.Painted;
    EXPECT_EQ(Wrong, 0) << S->ClassName();
    // Zero wrong points alone would also come from a shape that paints nothing and is never hit.
    EXPECT_GT(Painted, 1000) << S->ClassName();
    EXPECT_LT(Painted, int(S->Width() * S->Height())) << S->ClassName();  // not the bounding rectangle
  }
}

// Empty or flat controls and extreme angles give finite outlines inside the control.
TEST(SharvelStraightShapes, DegenerateSizesAndAnglesStayFinite) {
  auto Check = [](TSharvelPathShape* S, const std::string& What) {
    for (const auto& P : S->PathData().PointList())
      EXPECT_TRUE(std::isfinite(P.Point.X) && std::isfinite(P.Point.Y)) << What << " " << S->ClassName();
  };
  std::vector<TSharvelPathShape*> Shapes = {rtl::Create<TSharvelTriangle>(), rtl::Create<TSharvelAlertTriangle>(),
                                            rtl::Create<TSharvelDiamond>(), rtl::Create<TSharvelTrapezoid>(),
                                            rtl::Create<TSharvelParallelogram>()};
  for (TSharvelPathShape* S : Shapes) {
    // A stroke of 3 takes 1.5 off each side, which is more than these small sizes have: 2 x 2
    // would leave a width of -1.
    S->GetStroke()->SetThickness(3);
    for (auto [W, H] : {std::pair{0.f, 0.f}, {0.f, 50.f}, {50.f, 0.f}, {2.f, 2.f}}) {
      S->SetSize(W, H);
      Check(S, std::to_string(W) + "x" + std::to_string(H));
    }
    S->Free();
  }
  auto* T = New<TSharvelTrapezoid>(80, 50, 3);
  auto* Pg = New<TSharvelParallelogram>(80, 50, 3);
  // At 0 degrees the tangent is 0 and both the run and the pull-in grow without bound, so this
  // fails unless they are limited. At 0.5 they are finite but far larger than the control, and at
  // 90 the sides are upright.
  for (float A : {0.f, 0.5f, 90.f}) {
    T->SetAcuteAngle(A);
    Pg->SetSlantAngle(A);
    Check(T, std::to_string(A));
    Check(Pg, std::to_string(A));
    // The acute corners never pass the middle of their edge.
    for (const TPointF& V : Vertices(T)) EXPECT_TRUE(V.X >= 1.5f - 1e-3 && V.X <= 78.5f + 1e-3) << A;
  }
  T->Free();
  Pg->Free();
}

TEST(SharvelStraightShapes, RoundTripThroughAFormFile) {
  shapetest::AllShapeClasses();
  auto* T = rtl::Create<TSharvelTriangle>();
  T->SetDirection(TSharvelDirection::Down);
  T->SetRightAngleCorner(TCorner::TopLeft);
  T->SetTriangleType(TSharvelTriangleType::RightAngle);
  auto* A = rtl::Create<TSharvelAlertTriangle>();
  A->SetDirection(TSharvelDirection::Left);
  A->SetRadius(0);
  auto* D = rtl::Create<TSharvelDiamond>();
  D->SetSize(40, 30);
  auto* Tz = rtl::Create<TSharvelTrapezoid>();
  // The nearest float to one third needs eight digits. With seven, 0.3333333 would read back as
  // the neighbouring float and the outlines below could differ.
  Tz->SetAcuteAngle(1.0f / 3);
  auto* Pg = rtl::Create<TSharvelParallelogram>();
  Pg->SetSlantAngle(45.25f);
  Pg->SetSlantDirection(TSharvelDirection::Up);
  struct Case {
    TSharvelPathShape* Shape;
    std::vector<std::string> Lines;
  } Cases[] = {
      {T, {"Direction = Down", "RightAngleCorner = TopLeft", "TriangleType = RightAngle"}},
      {A, {"Direction = Left", "Radius = 0"}},
      {D, {"Size.Width = 40", "Size.Height = 30"}},
      {Tz, {"AcuteAngle = 0.33333334"}},
      {Pg, {"SlantAngle = 45.25", "SlantDirection = Up"}},
  };
  for (const Case& C : Cases) {
    C.Shape->SetName("Shape1");
    const std::string Text = fmx::ComponentToText(C.Shape);
    for (const std::string& Line : C.Lines) EXPECT_NE(Text.find(Line), std::string::npos) << Line << "\n" << Text;
    auto* L = dynamic_cast<TSharvelPathShape*>(fmx::TextToComponent(Text));
    ASSERT_TRUE(L) << Text;
    EXPECT_EQ(fmx::ComponentToText(L), Text);
    // Equal text shows that the stored properties survive; equal points show that the loaded
    // values also reach the outline.
    EXPECT_EQ(L->PathData().PointList(), C.Shape->PathData().PointList()) << C.Shape->ClassName();
    L->Free();
    C.Shape->Free();
  }
  // Defaults (and the default sizes 60 x 50, 80 x 50) write nothing of their own.
  std::vector<TSharvelPathShape*> Fresh = {rtl::Create<TSharvelTriangle>(), rtl::Create<TSharvelAlertTriangle>(),
                                           rtl::Create<TSharvelTrapezoid>(), rtl::Create<TSharvelParallelogram>()};
  // The unchecked cast relies on the alert triangle being second in the list. The radius is off
  // its default of 10 by less than the tolerance, so it must not be written.
  static_cast<TSharvelAlertTriangle*>(Fresh[1])->SetRadius(10.00005f);
  for (TSharvelPathShape* S : Fresh) {
    const std::string Text = fmx::ComponentToText(S);
    // These are searched as plain substrings: Direction also finds SlantDirection, Slant finds
    // both slant properties, and Size. finds width and height. A class name containing one of them
    // would fail the check too, as it stands in the object line.
    for (const char* Name : {"Direction", "RightAngleCorner", "TriangleType", "Radius", "AcuteAngle", "Slant", "Size."})
      EXPECT_EQ(Text.find(Name), std::string::npos) << Name << "\n" << Text;
    S->Free();
  }
}
