/*
 * Compares pentagon, hexagon and octagon outlines with vertices computed here by trigonometry. The
 * tables pair a size and stroke with the expected points, and cover polygons limited by the width
 * as well as by the height. The remaining tests look at default sizes, rebuilding after a setter,
 * agreement between hit test and paint, and zero sizes. Vertices are compared in order, so a shape
 * that starts at another corner fails even when it draws the same polygon.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ShapeTestSupport.h"
#include "fmx/FormFile.h"

using namespace sharvel;
using shapetest::F;
using shapetest::Vertices;
using shapetest::New;
using shapetest::NoAntialias;
using shapetest::TStage;

namespace {

// Loosens the default tolerance of 1e-3 to 2e-3 for the comparisons in this file.
void ExpectVertices(const TSharvelPathShape* S, const std::vector<TPointF>& E, const std::string& What) {
  shapetest::ExpectVertices(S, E, What, 2e-3);
}

// KPent is the height of an upright regular pentagon divided by its width: circumradius * (1 + cos
// 36) over circumradius * 2 sin 72. A rectangle whose height is more than 0.951 of its width is
// therefore limited by the width.
const double S72 = std::sin(0.4 * M_PI), C72 = std::cos(0.4 * M_PI), S36 = std::sin(0.2 * M_PI),
             C36 = std::cos(0.2 * M_PI), KPent = (C36 + 1) / (2 * S72), C30 = std::cos(M_PI / 6);

// (X, Y) is the circumcentre and A the circumradius. The points start at the apex and run
// clockwise on screen, Y growing downwards. A negative A sends each vertex to the opposite side of
// the centre, which the smallest pentagon case relies on.
std::vector<TPointF> Pentagon(double X, double Y, double A) {
  return {F(X, Y - A), F(X + A * S72, Y - A * C72), F(X + A * S36, Y + A * C36), F(X - A * S36, Y + A * C36),
          F(X - A * S72, Y - A * C72)};
}

// A is the circumradius, equal to the side length. The hexagon has flat top and bottom edges, so
// it is 2 * A wide but only 2 * A * C30 high; the points start at the top left.
std::vector<TPointF> Hexagon(double X, double Y, double A) {
  return {F(X - A / 2, Y - A * C30), F(X + A / 2, Y - A * C30), F(X + A, Y),
          F(X + A / 2, Y + A * C30), F(X - A / 2, Y + A * C30), F(X - A, Y)};
}

}  // namespace

TEST(SharvelPentagon, FitsByWidthOrHeightWithItsPullIn) {
  EXPECT_NEAR(KPent, 0.9510565, 1e-6);
  // Half the thickness times the excess of the mitre over it: 1.75 * (1.23607 - 1) = 0.4131. The
  // factor 1 / cos 36 is 1 / sin 54, 54 degrees being half the pentagon's interior angle.
  const double D35 = 3.5 / 2 * (1 / C36 - 1);
  EXPECT_NEAR(D35, 0.4131, 1e-3);
  struct Case {
    float W, H, T;
    bool Stroked;
    std::vector<TPointF> E;
  } Cases[] = {
      // Square: the width limits (1 > 0.951); circumradius 50 / sin 72 centred vertically, radius less 4.
      [] {
        // The pentagon reaches Rho above its centre but only Rho * C36 below, so centring its
        // height moves the circumcentre down by half the difference. Here Rho is 52.573, Y is
        // 55.02 and the final radius 48.573.
        const double Rho = 100 / (2 * S72), Y = 50 + (Rho - Rho * C36) / 2;
        return Case{100, 100, 1, false, Pentagon(50, Y, Rho - 4)};
      }(),
      // Wide: the height limits; the pull-in of 4 is scaled by k. Stroke 2 insets the rectangle by 1.
      [] {
        // Rho = 48 / 1.809 = 26.534 fills the height, with the unreduced apex on the rectangle's
        // top at 1. The pull-in is 4 * 0.951 = 3.804, leaving a radius of 22.730 around the same
        // centre.
        const double Rho = 48 / (C36 + 1);
        return Case{120, 50, 2, true, Pentagon(60, 1 + Rho, Rho - 4 * KPent)};
      }(),
      // Thickness 3.5 uses the mitre formula instead of the fixed 4.
      [&] {
        const double W = 100 - 3.5, Rho = W / (2 * S72), Y = 50 + (Rho - Rho * C36) / 2;
        return Case{100, 100, 3.5, true, Pentagon(50, Y, Rho - D35)};
      }(),
      // Too small for the pull-in: the radius goes negative and the pentagon is mirrored, unclamped.
      [] {
        // Rho is 2.103, so the radius becomes -1.897 and the apex lands at about Y = 4.098, just
        // below the 4 high control.
        const double Rho = 4 / (2 * S72), Y = 2 + (Rho - Rho * C36) / 2;
        return Case{4, 4, 1, false, Pentagon(2, Y, Rho - 4)};
      }(),
  };
  for (const Case& C : Cases) {
    auto* S = New<TSharvelPentagon>(C.W, C.H, C.T, C.Stroked);
    ExpectVertices(S, C.E, std::to_string(C.W) + "x" + std::to_string(C.H) + " t " + std::to_string(C.T));
    S->Free();
  }
}

TEST(SharvelHexagon, WidthLimitedPullsInHeightLimitedSitsOnTheRectangle) {
  // Same mitre rule with the hexagon's half angle of 60 degrees: 2.5 * (1.1547 - 1) = 0.387, so
  // the second case expects a radius of 47.113.
  const double D5 = 5.0 / 2 * (1 / std::sin(M_PI / 3) - 1);
  struct Case {
    float W, H, T;
    bool Stroked;
    std::vector<TPointF> E;
  } Cases[] = {
      {100, 100, 1, false, Hexagon(50, 50, 46)},        // width limits: 50 less 4
      {100, 100, 5, true, Hexagon(50, 50, 47.5 - D5)},  // mitre formula above 3
      // Height limits: top and bottom edges exactly on the shape rectangle, whatever the thickness.
      {120, 50, 1, false, Hexagon(60, 25, 25 / C30)},
      {120, 50, 8, true, Hexagon(60, 25, 21 / C30)},
  };
  for (const Case& C : Cases) {
    auto* S = New<TSharvelHexagon>(C.W, C.H, C.T, C.Stroked);
    const std::string What = std::to_string(C.W) + "x" + std::to_string(C.H) + " t " + std::to_string(C.T);
    ExpectVertices(S, C.E, What);
    // Selects the height-limited cases, 50 <= 120 * 0.866 = 103.9. The test uses the control's
    // size instead of the inset rectangle, which picks the same rows for the sizes in this table.
    if (C.H <= C.W * C30) {
      const TRectF R = S->PathData().GetBounds();
      const float Inset = C.Stroked ? C.T / 2 : 0;
      EXPECT_NEAR(R.Top, Inset, 1e-4) << What;
      EXPECT_NEAR(R.Bottom, C.H - Inset, 1e-4) << What;
    }
    S->Free();
  }
}

TEST(SharvelOctagon, FlatEdgesOnTheCentredSquare) {
  const double T8 = std::tan(M_PI / 8);
  auto Oct = [T8](double CX, double CY, double R) {
    // R is the apothem, the distance from the centre to an edge, and S is half an edge. For R =
    // 50, S is 20.71.
    const double S = R * T8;
    return std::vector<TPointF>{F(CX - S, CY - R), F(CX + S, CY - R), F(CX + R, CY - S), F(CX + R, CY + S),
                                F(CX + S, CY + R), F(CX - S, CY + R), F(CX - R, CY + S), F(CX - R, CY - S)};
  };
  struct Case {
    float W, H, T;
    bool Stroked;
    std::vector<TPointF> E;
  } Cases[] = {
      {100, 100, 1, false, Oct(50, 50, 50)},  // touches all four sides, no pull-in
      {160, 60, 4, true, Oct(80, 30, 28)},    // wide: centred horizontally, apothem H / 2
      {40, 90, 2, true, Oct(20, 45, 19)},     // tall: apothem W / 2
  };
  for (const Case& C : Cases) {
    auto* S = New<TSharvelOctagon>(C.W, C.H, C.T, C.Stroked);
    ExpectVertices(S, C.E, std::to_string(C.W) + "x" + std::to_string(C.H));
    S->Free();
  }
}

TEST(SharvelRegularPolygons, DefaultSizesAndTheirStorage) {
  shapetest::AllShapeClasses();  // registers the classes created by name below
  struct Case {
    rtl::TClass C;
    float W, H;
  } Cases[] = {{TSharvelPentagon::StaticClass(), 60, 50},
               {TSharvelHexagon::StaticClass(), 60, 50},
               {TSharvelOctagon::StaticClass(), 100, 100}};
  for (const Case& C : Cases) {
    auto* S = rtl::As<TSharvelPathShape>(rtl::CreateObjectByName(C.C->Name));
    ASSERT_NE(S, nullptr) << C.C->Name;
    EXPECT_FLOAT_EQ(S->Width(), C.W) << C.C->Name;
    EXPECT_FLOAT_EQ(S->Height(), C.H) << C.C->Name;
    EXPECT_FALSE(S->IsSizeStored()) << C.C->Name;
    EXPECT_FALSE(Vertices(S).empty()) << C.C->Name;  // built for the default size
    // Even a change of 0.001 from the default must mark the size as stored.
    S->SetSize(C.W + 0.001f, C.H);
    EXPECT_TRUE(S->IsSizeStored()) << C.C->Name;
    S->Free();
  }
}

TEST(SharvelRegularPolygons, OutlineFollowsSizeAndStroke) {
  auto* S = New<TSharvelHexagon>(100, 100, 1, false);
  ExpectVertices(S, Hexagon(50, 50, 46), "first");
  // 100 is below 200 * 0.866 = 173.2, so the limit switches from width to height and the pull-in
  // disappears. No rebuild is requested here: the setters alone must refresh the outline.
  S->SetSize(200, 100);  // now height-limited
  ExpectVertices(S, Hexagon(100, 50, 50 / C30), "resized");
  S->GetStroke()->SetKind(fmx::TBrushKind::Solid);
  S->GetStroke()->SetThickness(10);
  ExpectVertices(S, Hexagon(100, 50, 45 / C30), "stroked");
  S->Free();
}

TEST(SharvelRegularPolygons, HitTestAgreesWithTheFill) {
  NoAntialias AA;
  // The pentagon and the hexagon each appear once limited by height and once by width, since the
  // two branches place the outline differently.
  std::vector<std::function<TSharvelPathShape*(TStage&)>> Makers = {
      [](TStage& S) { return S.Add<TSharvelPentagon>(90, 70); },
      [](TStage& S) { return S.Add<TSharvelPentagon>(70, 80); },
      [](TStage& S) { return S.Add<TSharvelHexagon>(90, 70); },
      [](TStage& S) { return S.Add<TSharvelHexagon>(60, 80); },
      [](TStage& S) { return S.Add<TSharvelOctagon>(90, 70); },
  };
  for (auto& Make : Makers) {
    TStage Stage(100, 90);
    TSharvelPathShape* S = Make(Stage);
    S->GetStroke()->SetKind(fmx::TBrushKind::None);
    const shapetest::THitTally Hits = shapetest::HitAgainstPaint(Stage, S);
    const int Wrong = Hits.Wrong, Painted = Hits.Painted;
    EXPECT_EQ(Wrong, 0) << S->ClassName();
    EXPECT_GT(Painted, 1000) << S->ClassName();
    EXPECT_LT(Painted, int(S->Width() * S->Height())) << S->ClassName();
  }
}

TEST(SharvelRegularPolygons, EmptyControlsGiveFiniteOutlines) {
  std::vector<TSharvelPathShape*> Shapes = {rtl::Create<TSharvelPentagon>(), rtl::Create<TSharvelHexagon>(),
                                            rtl::Create<TSharvelOctagon>()};
  for (auto* S : Shapes) {
    // With no size, what remains is the pull-in and the stroke inset; 6 lies above the thickness
    // of 3 where the mitre formula takes over.
    for (float T : {0.f, 1.f, 6.f}) {
      S->SetSize(0, 0);
      S->GetStroke()->SetThickness(T);
      for (const auto& P : S->PathData().PointList())
        EXPECT_TRUE(std::isfinite(P.Point.X) && std::isfinite(P.Point.Y)) << S->ClassName() << " t " << T;
    }
    S->Free();
  }
}
