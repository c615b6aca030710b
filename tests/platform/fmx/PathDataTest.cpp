#include <gtest/gtest.h>

#include <limits>

#include "fmx/Graphics.h"
#include "rtl/Exceptions.h"

using namespace fmx;

namespace {
void ExpectRect(const TRectF& R, float L, float T, float Rt, float B, float Tol = 1e-3f) {
  EXPECT_NEAR(R.Left, L, Tol);
  EXPECT_NEAR(R.Top, T, Tol);
  EXPECT_NEAR(R.Right, Rt, Tol);
  EXPECT_NEAR(R.Bottom, B, Tol);
}
}  // namespace

TEST(PathData, SvgCommandsAbsoluteRelativeAndImplicit) {
  struct Case {
    const char* Text;
    TRectF Bounds;
    int Points;
  } Cases[] = {
      {"M10 20 L30 40", {10, 20, 30, 40}, 2},
      {"m10,20 l20,20", {10, 20, 30, 40}, 2},
      {"M0 0 H50 V25 h-10 v5 z", {0, 0, 50, 30}, 6},
      {"M0 0 10 10 20 0", {0, 0, 20, 10}, 3},          // pairs after a moveto are linetos
      {"m5 5 10 0 0 10z m2 2 1 1", {5, 5, 15, 15}, 6},  // relative after z starts at the figure's start
      {"M1-2.5.5 3e1,4E-1 7", {0.4f, -2.5f, 1, 30}, 3},  // compact numbers and exponents
      {"M0 0 C0 -10 10 -10 10 0", {0, -7.5f, 10, 0}, 4},  // the curve's own extreme, not the control points
      {"M0 0 Q5 -10 10 0 T20 0", {0, -5, 20, 5}, 7},
      {"M0 0 C0 10 10 10 10 0 S20 -10 20 0", {0, -7.5f, 20, 7.5f}, 7},
      {"M0 0 A10 10 0 0 1 20 0", {0, -10, 20, 0}, 7},      // upper half circle, clockwise on screen
      {"M0 0 a10 10 0 1 0 20 0", {0, 0, 20, 10}, 7},      // the other half
      {"M0 0 A0 5 0 0 1 20 0", {0, 0, 20, 0}, 2},         // a zero radius is a line
  };
  for (const Case& C : Cases) {
    TPathData P;
    P.SetPathString(C.Text);
    ExpectRect(P.GetBounds(), C.Bounds.Left, C.Bounds.Top, C.Bounds.Right, C.Bounds.Bottom, 0.02f);
    EXPECT_EQ(P.Count(), C.Points) << C.Text;
  }
}

TEST(PathData, MalformedTextRaisesAndKeepsThePath) {
  TPathData P;
  P.SetPathString("M1 1 L2 2");
  for (const char* Bad : {"L", "M1", "X1 2", "M1 2 z 3", "10 10", "M1 2 A1 1 0 2 0 3 3"}) {
    EXPECT_THROW(P.SetPathString(Bad), rtl::EConvertError) << Bad;
    EXPECT_EQ(P.Count(), 2);
  }
}

// Numbers past the range of Single, or steps that add up past it, are refused (and the path kept):
// stored, they would be infinities that the text cannot carry.
TEST(PathData, CoordinatesOutOfSingleRangeAreRefused) {
  TPathData P;
  P.SetPathString("M1 1 L2 2");
  for (const char* Bad : {"M3.5e38 0", "M0 -1e39", "M0 0 L1e400 0", "M0 0 L3e38 0 l3e38 0", "M0 0 A1e300 1e300 0 0 1 5 5"}) {
    try {
      P.SetPathString(Bad);
      ADD_FAILURE() << Bad << " was accepted";
    } catch (const rtl::EConvertError& E) {
      EXPECT_NE(E.Message().find("out of range"), std::string::npos) << E.Message();
    }
    EXPECT_EQ(P.Count(), 2) << Bad;
  }
  // Points moved out of range by a transformation are written at the edge of the range.
  P.Scale(std::numeric_limits<float>::infinity(), 1e38f);
  const std::string Text = P.GetPathString();
  EXPECT_EQ(Text.find("inf"), std::string::npos) << Text;
  TPathData Back;
  Back.SetPathString(Text);
  EXPECT_EQ(Back.Points(1).Point.X, std::numeric_limits<float>::max());
}

TEST(PathData, PathStringRoundTripIsExact) {
  TPathData P;
  P.MoveTo({0.1f, 1.0f / 3});
  P.LineTo({-2.5e-7f, 12345.678f});
  P.CurveTo({1, 2}, {3, 4}, {5.000001f, 6});
  P.ClosePath();
  TPathData Q;
  Q.SetPathString(P.GetPathString());
  EXPECT_EQ(Q.PointList(), P.PointList());
}

TEST(PathData, ArcsJoinOrStartFigures) {
  TPathData P;
  P.AddArc({50, 50}, {10, 20}, 270, 90);  // empty path: a new figure at the arc's start (50, 30)
  ASSERT_EQ(P.Points(0).Kind, TPathPointKind::MoveTo);
  EXPECT_NEAR(P.Points(0).Point.X, 50, 1e-4);
  EXPECT_NEAR(P.Points(0).Point.Y, 30, 1e-4);
  EXPECT_NEAR(P.LastPoint().X, 60, 1e-4);  // ends straight right of the centre
  EXPECT_NEAR(P.LastPoint().Y, 50, 1e-4);
  ExpectRect(P.GetBounds(), 50, 30, 60, 50);

  TPathData Pie;
  Pie.MoveTo({0, 0});
  Pie.AddArc({0, 0}, {10, 10}, 0, 90);  // joined by a straight line
  EXPECT_EQ(Pie.Points(1).Kind, TPathPointKind::LineTo);
  Pie.ClosePath();
  Pie.AddArc({0, 0}, {5, 5}, 0, -360);  // after a close: a figure of its own
  EXPECT_EQ(Pie.Points(Pie.Count() - 13).Kind, TPathPointKind::MoveTo);
  ExpectRect(Pie.GetBounds(), -5, -5, 10, 10);

  Pie.ClosePath();
  const int N = Pie.Count();
  Pie.ClosePath();  // a second close adds nothing
  EXPECT_EQ(Pie.Count(), N);
}

// A sweep beyond a turn draws the full ellipse once; an angle that is not a number draws nothing.
TEST(PathData, ArcSweepIsBoundedAndNonFiniteAnglesAddNothing) {
  const float Inf = std::numeric_limits<float>::infinity(), NaN = std::numeric_limits<float>::quiet_NaN();
  for (float Sweep : {360.0f, -720.0f, 3600.0f, 1e30f, -1e30f}) {
    SCOPED_TRACE(Sweep);
    TPathData P;
    P.AddArc({0, 0}, {5, 5}, 0, Sweep);
    EXPECT_EQ(P.Count(), 13);  // the start and four quarter curves
    EXPECT_NEAR(P.LastPoint().X, 5, 1e-4);
    EXPECT_NEAR(P.LastPoint().Y, 0, 1e-4);
    ExpectRect(P.GetBounds(), -5, -5, 5, 5);
  }
  const struct {
    float Start, Sweep;
  } Bad[] = {{NaN, 90}, {Inf, 90}, {0, NaN}, {0, Inf}, {0, -Inf}};
  for (const auto& B : Bad) {
    TPathData P;
    P.MoveTo({1, 2});
    P.AddArc({0, 0}, {5, 5}, B.Start, B.Sweep);
    EXPECT_EQ(P.Count(), 1) << B.Start << " " << B.Sweep;
  }
}

TEST(PathData, BoundsTransformsAndFitting) {
  TPathData P;
  EXPECT_EQ(P.GetBounds(), TRectF());
  P.AddEllipse({10, 20, 50, 40});
  ExpectRect(P.GetBounds(), 10, 20, 50, 40);

  P.Translate(-10, -20);
  P.Scale(2, 0.5f);
  ExpectRect(P.GetBounds(), 0, 0, 80, 10);

  P.FitToRect({0, 0, 100, 100});  // uniform: the wide figure fills the width, centred vertically
  ExpectRect(P.GetBounds(), 0, 43.75f, 100, 56.25f);

  TPathData Copy;
  Copy.Assign(&P);
  EXPECT_EQ(Copy.PointList(), P.PointList());
}

TEST(PathData, RectangleCornerTypes) {
  // Only the top-left corner is shaped; its outline passes through different points per type.
  struct Case {
    TCornerType Type;
    TPointF OnOutline;  // a point the top-left corner's outline goes through
  } Cases[] = {{TCornerType::Round, {2.9289f, 2.9289f}},
               {TCornerType::Bevel, {5, 5}},
               {TCornerType::InnerRound, {7.0711f, 7.0711f}},
               {TCornerType::InnerLine, {10, 10}}};
  for (const Case& C : Cases) {
    TPathData P;
    P.AddRectangle({0, 0, 100, 50}, 10, 10, {TCorner::TopLeft}, C.Type);
    gfx::TPath G;
    P.ToGfx(G);
    // Just inside and just outside the corner's outline, along the diagonal.
    const float D = 0.3f;
    EXPECT_TRUE(gfx::PathContains(G, C.OnOutline.X + D, C.OnOutline.Y + D, gfx::TFillRule::EvenOdd)) << int(C.Type);
    EXPECT_FALSE(gfx::PathContains(G, C.OnOutline.X - D, C.OnOutline.Y - D, gfx::TFillRule::EvenOdd)) << int(C.Type);
    EXPECT_TRUE(gfx::PathContains(G, 99.5f, 0.5f, gfx::TFillRule::EvenOdd));  // other corners stay square
  }
}
