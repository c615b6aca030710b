#include <gtest/gtest.h>

#include <cmath>

#include "ShapeTestSupport.h"
#include "fmx/FormFile.h"

using namespace sharvel;
using namespace shapetest;

namespace {

// Pixels where the hit test and the fill disagree (stroke off, antialiasing off), and how many were
// painted at all.
std::pair<int, int> HitMismatches(TStage& Stage, TSharvelShape* S) {
  const THitTally T = HitAgainstPaint(Stage, S);
  return {T.Wrong, T.Painted};
}

TPointF Polar(double CX, double CY, double R, double Deg) {
  const double A = Deg * M_PI / 180;
  return {static_cast<float>(CX + R * std::cos(A)), static_cast<float>(CY + R * std::sin(A))};
}

}  // namespace

TEST(SharvelFrame, OutlineOnSeveralSizes) {
  struct Case {
    float W, H, T;
    TRectF Outer, Inner;
  } Cases[] = {
      {100, 50, 1, {0.5f, 0.5f, 99.5f, 49.5f}, {10.3f, 10.3f, 89.7f, 39.7f}},  // frame 0.2 x 49 = 9.8
      {50, 100, 0, {0, 0, 50, 100}, {10, 10, 40, 90}},
      {200, 200, 4, {2, 2, 198, 198}, {41.2f, 41.2f, 158.8f, 158.8f}},
  };
  for (const Case& C : Cases) {
    auto* F = rtl::Create<TSharvelFrame>();
    F->SetSize(C.W, C.H);
    F->GetStroke()->SetThickness(C.T);
    const auto B = FigureBounds(F->PathData());
    ASSERT_EQ(B.size(), 2u);
    ExpectRect(B[0], C.Outer, "outer");
    ExpectRect(B[1], C.Inner, "inner");
    // Both rectangles run clockwise from the top-left corner.
    EXPECT_EQ(F->PathData().Points(0).Point, TPointF(C.Outer.Left, C.Outer.Top));
    EXPECT_EQ(F->PathData().Points(1).Point, TPointF(C.Outer.Right, C.Outer.Top));
    F->Free();
  }
  auto* F = rtl::Create<TSharvelFrame>();
  EXPECT_EQ(F->Width(), 100);
  EXPECT_EQ(F->Height(), 50);
  F->Free();
}

TEST(SharvelFrame, PaintsAHoleAndSurvivesAnOversizedFrame) {
  NoAntialias AA;
  TStage Stage;
  auto* F = Stage.Add<TSharvelFrame>(100, 50);
  F->GetStroke()->SetKind(fmx::TBrushKind::None);
  EXPECT_TRUE(Stage.Painted(5, 25));
  EXPECT_FALSE(Stage.Painted(50, 25));  // the hole
  auto [Wrong, Painted] = HitMismatches(Stage, F);
  EXPECT_EQ(Wrong, 0);
  EXPECT_GT(Painted, 1000);

  // Larger than half the smaller side: the inner rectangle turns inside out, still built and painted.
  F->GetFrameSize()->SetUnits(TSharvelDimensionUnits::Pixels);
  F->GetFrameSize()->SetPixels(30);
  const auto B = FigureBounds(F->PathData());
  ASSERT_EQ(B.size(), 2u);
  EXPECT_FLOAT_EQ(F->PathData().Points(5).Point.Y, 30);  // inner top below its bottom (20)
  EXPECT_FLOAT_EQ(F->PathData().Points(7).Point.Y, 20);
  EXPECT_TRUE(Stage.Painted(5, 25));
  EXPECT_EQ(HitMismatches(Stage, F).first, 0);
}

TEST(SharvelRing, CircleOrStretchedEllipse) {
  struct Case {
    bool Stretch;
    float T;
    TRectF Outer, Inner;
  } Cases[] = {
      {false, 0, {50, 0, 150, 100}, {70, 20, 130, 80}},  // radius 50, inner 50 - 0.4 x 50 = 30
      {true, 0, {0, 0, 200, 100}, {20, 20, 180, 80}},
      {false, 2, {51, 1, 149, 99}, {70.6f, 20.6f, 129.4f, 79.4f}},
  };
  for (const Case& C : Cases) {
    auto* R = rtl::Create<TSharvelRing>();
    R->SetSize(200, 100);
    R->GetStroke()->SetThickness(C.T);
    if (C.T == 0) R->GetStroke()->SetKind(fmx::TBrushKind::None);
    R->SetStretch(C.Stretch);
    const auto B = FigureBounds(R->PathData());
    ASSERT_EQ(B.size(), 2u);
    ExpectRect(B[0], C.Outer, "outer");
    ExpectRect(B[1], C.Inner, "inner");
    R->Free();
  }
}

TEST(SharvelRing, HoleIsEmptyAndHitsAgree) {
  NoAntialias AA;
  TStage Stage;
  auto* R = Stage.Add<TSharvelRing>(200, 100);
  R->GetStroke()->SetKind(fmx::TBrushKind::None);
  EXPECT_FALSE(Stage.Painted(100, 50));
  EXPECT_TRUE(Stage.Painted(100, 10));
  EXPECT_FALSE(Stage.Painted(20, 50));  // outside the circle
  EXPECT_EQ(HitMismatches(Stage, R).first, 0);
  R->SetStretch(true);
  EXPECT_TRUE(Stage.Painted(10, 50));
  EXPECT_EQ(HitMismatches(Stage, R).first, 0);
}

// The hit test of sectors at points around the centre of a 100 x 100 control without stroke, by angle
// (degrees, 0 along +x, 90 down) and distance from the centre.
TEST(SharvelSector, PieAndRingSegmentByAngles) {
  NoAntialias AA;
  TStage Stage;
  auto* S = Stage.Add<TSharvelSector>(100, 100);
  S->GetStroke()->SetKind(fmx::TBrushKind::None);
  struct Case {
    float Start, Sweep;
    bool Ring;
    double Angle, Dist;
    bool Hit;
  } Cases[] = {
      {270, 90, false, 315, 30, true},  // default: straight up to straight right
      {270, 90, false, 300, 5, true},
      {270, 90, false, 225, 30, false},
      {270, 90, false, 45, 30, false},
      {270, 90, false, 315, 49, true},
      {270, 90, true, 315, 45, true},   // ring of 0.4 x 50 = 20: from radius 30 to 50
      {270, 90, true, 315, 25, false},
      {270, 90, true, 225, 45, false},
      {270, -90, false, 225, 30, true},  // a negative sweep runs counter-clockwise
      {270, -90, false, 315, 30, false},
      {0, 270, false, 135, 30, true},
      {0, 270, false, 315, 30, false},
      {0, 270, true, 90, 40, true},
      {0, 270, true, 90, 20, false},
  };
  for (const Case& C : Cases) {
    S->SetStartAngle(C.Start);
    S->SetCentralAngle(C.Sweep);
    S->SetUseRingSize(C.Ring);
    const TPointF P = Polar(50, 50, C.Dist, C.Angle);
    EXPECT_EQ(S->PointInObjectLocal(P.X, P.Y), C.Hit)
        << C.Start << "/" << C.Sweep << (C.Ring ? " ring" : " pie") << " at " << C.Angle << "," << C.Dist;
    EXPECT_EQ(Stage.Painted(int(P.X), int(P.Y)), C.Hit) << C.Start << "/" << C.Sweep << " at " << C.Angle;
  }
}

TEST(SharvelSector, OutlineFollowsTheShapeRectangle) {
  NoAntialias AA;
  TStage Stage;
  auto* S = Stage.Add<TSharvelSector>(200, 100);
  S->GetStroke()->SetThickness(2);
  // Quarter pie of radius 49 around (100, 50): from (100, 1) to (149, 50).
  ExpectRect(S->PathData().GetBounds(), {100, 1, 149, 50}, "pie");
  S->SetStretch(true);
  ExpectRect(S->PathData().GetBounds(), {100, 1, 199, 50}, "stretched");
  S->SetUseRingSize(true);
  S->GetRingSize()->SetUnits(TSharvelDimensionUnits::Pixels);  // 20 pixels: inner radii 79 x 29
  const auto& L = S->PathData().PointList();
  EXPECT_NEAR(L.front().Point.X, 100, 1e-3);
  EXPECT_NEAR(L.front().Point.Y, 1, 1e-3);
  // The inner arc runs back from straight right to straight up.
  bool InnerEnd = false;
  for (const auto& P : L) InnerEnd |= std::fabs(P.Point.X - 100) < 1e-3 && std::fabs(P.Point.Y - 21) < 1e-3;
  EXPECT_TRUE(InnerEnd);
  S->GetStroke()->SetKind(fmx::TBrushKind::None);
  for (bool Ring : {false, true}) {
    S->SetUseRingSize(Ring);
    EXPECT_EQ(HitMismatches(Stage, S).first, 0) << Ring;
  }
}

TEST(SharvelSectorRing, RimOverTheAnglesAndAWholeDiscBeyondTheRadius) {
  NoAntialias AA;
  TStage Stage;
  auto* S = Stage.Add<TSharvelSectorRing>(200, 100);
  S->GetStroke()->SetKind(fmx::TBrushKind::None);
  // Default: radius 50, rim 0.2 x 50 = 10, opening from 210 to 330 degrees (the upper part).
  struct Probe {
    double Angle, Dist;
    bool Hit;
  } Probes[] = {{270, 20, false}, {270, 45, true}, {90, 20, true}, {0, 30, true}, {215, 30, false}, {205, 30, true}};
  for (const Probe& P : Probes) {
    const TPointF Q = Polar(100, 50, P.Dist, P.Angle);
    EXPECT_EQ(S->PointInObjectLocal(Q.X, Q.Y), P.Hit) << P.Angle << "," << P.Dist;
  }
  EXPECT_EQ(HitMismatches(Stage, S).first, 0);
  // A rim wider than the radius takes the whole radius: a full disc.
  S->GetRingSize()->SetUnits(TSharvelDimensionUnits::Pixels);
  S->GetRingSize()->SetPixels(80);
  for (double A : {270.0, 250.0, 300.0}) {
    const TPointF Q = Polar(100, 50, 20, A);
    EXPECT_TRUE(S->PointInObjectLocal(Q.X, Q.Y)) << A;
    EXPECT_TRUE(Stage.Painted(int(Q.X), int(Q.Y))) << A;
  }
  EXPECT_EQ(HitMismatches(Stage, S).first, 0);
}

TEST(SharvelNoRing, DefaultGeometry) {
  auto* N = rtl::Create<TSharvelNoRing>();
  N->SetSize(100, 100);
  N->GetStroke()->SetKind(fmx::TBrushKind::None);
  N->GetStroke()->SetThickness(0);
  // t = 15, r = 35, h = 7.5, d = 5.303, beta = 12.095: openings from -122.905 and 57.095 degrees,
  // each sweeping 155.810.
  const double D = 7.5 * std::sin(M_PI / 4), Beta = std::atan(7.5 / 35) * 180 / M_PI;
  EXPECT_NEAR(Beta, 12.095, 1e-3);
  const auto& L = N->PathData().PointList();
  std::vector<size_t> Moves;
  for (size_t I = 0; I < L.size(); ++I)
    if (L[I].Kind == fmx::TPathPointKind::MoveTo) Moves.push_back(I);
  ASSERT_EQ(Moves.size(), 3u);  // the outer circle and two openings
  struct Opening {
    double SX, SY, From, Sweep;
  } Openings[] = {{50 + D, 50 - D, Beta - 135, 180 - 2 * Beta}, {50 - D, 50 + D, Beta + 45, 180 - 2 * Beta}};
  for (int K = 0; K < 2; ++K) {
    const Opening& O = Openings[K];
    const size_t I = Moves[K + 1];
    EXPECT_NEAR(L[I].Point.X, O.SX, 1e-4);
    EXPECT_NEAR(L[I].Point.Y, O.SY, 1e-4);
    const TPointF A = Polar(50, 50, 35, O.From);  // joined to the arc's first point by a line
    EXPECT_EQ(L[I + 1].Kind, fmx::TPathPointKind::LineTo);
    EXPECT_NEAR(L[I + 1].Point.X, A.X, 1e-3);
    EXPECT_NEAR(L[I + 1].Point.Y, A.Y, 1e-3);
    const size_t End = K == 0 ? Moves[2] : L.size();
    ASSERT_EQ(L[End - 1].Kind, fmx::TPathPointKind::Close);
    const TPointF E = Polar(50, 50, 35, O.From + O.Sweep);
    EXPECT_NEAR(L[End - 2].Point.X, E.X, 1e-3) << K;
    EXPECT_NEAR(L[End - 2].Point.Y, E.Y, 1e-3) << K;
  }
  EXPECT_NEAR(Beta - 135, -122.905, 1e-3);
  EXPECT_NEAR(180 - 2 * Beta, 155.810, 1e-3);
  N->Free();
}

TEST(SharvelNoRing, BarAndRingPaintAndHitAlike) {
  NoAntialias AA;
  TStage Stage;
  auto* N = Stage.Add<TSharvelNoRing>(100, 100);
  N->GetStroke()->SetKind(fmx::TBrushKind::None);
  struct Probe {
    int X, Y;
    bool Painted;
  } Probes[] = {{50, 50, true}, {30, 30, true}, {70, 70, true},     // the bar
                {70, 30, false}, {30, 70, false},                   // the openings
                {50, 8, true}, {8, 50, true}, {2, 2, false}};       // the ring, outside it
  for (const Probe& P : Probes) EXPECT_EQ(Stage.Painted(P.X, P.Y), P.Painted) << P.X << "," << P.Y;
  EXPECT_EQ(HitMismatches(Stage, N).first, 0);
  // Degenerate ring sizes still build a sound outline: no ring (nothing painted but nothing broken)
  // and a ring that takes the whole radius (a full disc).
  N->GetRingSize()->SetScaleFactor(0);
  EXPECT_EQ(HitMismatches(Stage, N).first, 0);
  N->GetRingSize()->SetUnits(TSharvelDimensionUnits::Pixels);
  N->GetRingSize()->SetPixels(500);
  EXPECT_TRUE(Stage.Painted(70, 30));
  EXPECT_EQ(HitMismatches(Stage, N).first, 0);
  N->SetSize(0, 0);  // an empty control: no NaN in the outline
  for (const auto& P : N->PathData().PointList()) EXPECT_TRUE(std::isfinite(P.Point.X) && std::isfinite(P.Point.Y));
}

// Every dimension handler rebuilds at once outside an update bracket and once when a bracket closes.
TEST(SharvelRingShapes, DimensionChangesRebuildTheOutline) {
  std::vector<std::pair<TSharvelPathShape*, TSharvelDimension*>> Shapes;
  auto Add = [&](auto* S, TSharvelDimension* D) { Shapes.emplace_back(S, D); };
  auto* F = rtl::Create<TSharvelFrame>();
  Add(F, F->GetFrameSize());
  auto* R = rtl::Create<TSharvelRing>();
  Add(R, R->GetRingSize());
  auto* S = rtl::Create<TSharvelSector>();
  S->SetUseRingSize(true);
  Add(S, S->GetRingSize());
  auto* SR = rtl::Create<TSharvelSectorRing>();
  Add(SR, SR->GetRingSize());
  auto* N = rtl::Create<TSharvelNoRing>();
  Add(N, N->GetRingSize());
  for (auto [Shape, Dim] : Shapes) {
    const auto Before = Shape->PathData().PointList();
    Dim->SetScaleFactor(0.1f);
    const auto After = Shape->PathData().PointList();
    EXPECT_NE(After, Before) << Shape->ClassName();
    Shape->BeginUpdate();
    Dim->SetScaleFactor(0.15f);
    EXPECT_EQ(Shape->PathData().PointList(), After) << Shape->ClassName();
    Shape->EndUpdate();
    EXPECT_NE(Shape->PathData().PointList(), After) << Shape->ClassName();
    Shape->Free();
  }
}

TEST(SharvelRingShapes, RoundTripThroughAFormFile) {
  shapetest::AllShapeClasses();
  auto* F = rtl::Create<TSharvelFrame>();
  F->GetFrameSize()->SetUnits(TSharvelDimensionUnits::Pixels);
  F->GetFrameSize()->SetPixels(7.5f);
  auto* R = rtl::Create<TSharvelRing>();
  R->GetRingSize()->SetScaleFactor(0);
  R->SetStretch(true);
  auto* S = rtl::Create<TSharvelSector>();
  S->SetCentralAngle(-45.5f);
  S->SetStartAngle(0);
  S->SetUseRingSize(true);
  S->SetStretch(true);
  S->GetRingSize()->SetScaleFactor(0.25f);
  auto* SR = rtl::Create<TSharvelSectorRing>();
  SR->SetCentralAngle(0);
  SR->SetStartAngle(1.0f / 3);
  SR->GetRingSize()->SetUnits(TSharvelDimensionUnits::Pixels);
  auto* N = rtl::Create<TSharvelNoRing>();
  N->GetRingSize()->SetScaleFactor(0.99f);
  struct Case {
    TSharvelPathShape* Shape;
    std::vector<std::string> Lines;
  } Cases[] = {
      {F, {"FrameSize.Units = Pixels", "FrameSize.Pixels = 7.5"}},
      {R, {"RingSize.ScaleFactor = 0", "Stretch = True"}},
      {S, {"CentralAngle = -45.5", "StartAngle = 0", "UseRingSize = True", "Stretch = True", "RingSize.ScaleFactor = 0.25"}},
      {SR, {"CentralAngle = 0", "StartAngle = 0.33333334", "RingSize.Units = Pixels"}},
      {N, {"RingSize.ScaleFactor = 0.99"}},
  };
  for (const Case& C : Cases) {
    C.Shape->SetName("Shape1");
    const std::string T = fmx::ComponentToText(C.Shape);
    for (const std::string& Line : C.Lines) EXPECT_NE(T.find(Line), std::string::npos) << Line << "\n" << T;
    EXPECT_EQ(T.find("RingSize.Pixels"), std::string::npos) << T;  // pixels at their default
    auto* L = dynamic_cast<TSharvelPathShape*>(fmx::TextToComponent(T));
    ASSERT_TRUE(L) << T;
    EXPECT_EQ(fmx::ComponentToText(L), T);
    EXPECT_EQ(L->PathData().PointList(), C.Shape->PathData().PointList()) << C.Shape->ClassName();
    L->Free();
    C.Shape->Free();
  }
  // At their defaults the angles and flags write nothing.
  auto* D = rtl::Create<TSharvelSector>();
  D->SetCentralAngle(90.00005f);
  const std::string T = fmx::ComponentToText(D);
  for (const char* Name : {"CentralAngle", "StartAngle", "UseRingSize", "Stretch", "RingSize", "Size."})
    EXPECT_EQ(T.find(Name), std::string::npos) << Name << "\n" << T;
  D->Free();
}
