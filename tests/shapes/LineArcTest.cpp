#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ShapeTestSupport.h"
#include "fmx/FormFile.h"

using namespace sharvel;
using shapetest::HasLine;
using shapetest::HasName;
using shapetest::Text;
using shapetest::NoAntialias;
using shapetest::TStage;

namespace {

constexpr double Pi = 3.14159265358979323846;


TSharvelLine* NewLine(float W, float H, TSharvelLineSlope Slope = TSharvelLineSlope::Positive) {
  auto* L = rtl::Create<TSharvelLine>();
  L->SetSize(W, H);
  L->SetLineSlope(Slope);
  return L;
}

// Number of painted pixels in a column between two rows.
int PaintedInColumn(TStage& S, int X, int Y0, int Y1) {
  int N = 0;
  for (int Y = Y0; Y < Y1; ++Y) N += S.Painted(X, Y);
  return N;
}

}  // namespace

TEST(SharvelLine, EndPointsOfTheFourSlopes) {
  TSharvelLine* L = NewLine(100, 100);
  const double P = 0.5 / std::sin(Pi / 8);
  EXPECT_NEAR(L->ArrowPointLength(), P, 1e-5);
  EXPECT_NEAR(P, 1.30656, 1e-4);
  const double D = P * std::cos(Pi / 4);
  EXPECT_NEAR(L->StartPoint().X, D, 1e-4);  // (0.924, 99.076)
  EXPECT_NEAR(L->StartPoint().Y, 100 - D, 1e-4);
  EXPECT_NEAR(L->EndPoint().X, 100 - D, 1e-4);
  EXPECT_NEAR(L->EndPoint().Y, D, 1e-4);

  L->SetLineSlope(TSharvelLineSlope::Negative);  // top-left to bottom-right
  EXPECT_NEAR(L->StartPoint().Y, D, 1e-4);
  EXPECT_NEAR(L->EndPoint().Y, 100 - D, 1e-4);
  EXPECT_NEAR(L->StartPoint().X, D, 1e-4);

  L->SetSize(80, 30);
  L->SetLineSlope(TSharvelLineSlope::Horizontal);
  EXPECT_NEAR(L->StartPoint().X, P, 1e-5);
  EXPECT_NEAR(L->EndPoint().X, 80 - P, 1e-5);
  EXPECT_TRUE(L->StartPoint().Y == 15 && L->EndPoint().Y == 15);
  L->SetLineSlope(TSharvelLineSlope::Vertical);  // bottom to top
  EXPECT_NEAR(L->StartPoint().Y, 30 - P, 1e-5);
  EXPECT_NEAR(L->EndPoint().Y, P, 1e-5);
  EXPECT_TRUE(L->StartPoint().X == 40 && L->EndPoint().X == 40);

  // A thicker stroke pulls the ends further in (and a resize moves them with the size).
  L->GetStroke()->SetThickness(4);
  EXPECT_NEAR(L->EndPoint().Y, 2 / std::sin(Pi / 8), 1e-4);
  L->SetSize(80, 60);
  EXPECT_NEAR(L->StartPoint().Y, 60 - 2 / std::sin(Pi / 8), 1e-4);
  L->Free();
}

// Below the arrowhead's half-angle the ends move towards the middle across the line's main direction,
// by at most the arrowhead's half width; and they never pass each other, however narrow the control.
TEST(SharvelLine, FlatAndSteepLinesPullTheirEndsIn) {
  struct Case {
    float W, H;
    TSharvelArrowWidth Width;
  } Cases[] = {{200, 20, TSharvelArrowWidth::Normal}, {300, 10, TSharvelArrowWidth::Wide},
               {200, 50, TSharvelArrowWidth::Thin}};
  for (const Case& C : Cases) {
    for (bool Steep : {false, true}) {
      const float W = Steep ? C.H : C.W, H = Steep ? C.W : C.H;
      TSharvelLine* L = NewLine(W, H);
      L->SetArrowWidth(C.Width);
      const double Theta = W == 0 ? Pi / 2 : std::atan(double(H) / W);
      const double P = L->ArrowPointLength(), Max = L->FullArrowHalfWidth();
      const TPointF S = L->StartPoint(), F = L->EndPoint();
      const double Along = Steep ? S.Y : S.X, AlongExpected = Steep ? H - P * std::sin(Theta) : P * std::cos(Theta);
      const double Shift = Steep ? S.X - P * std::cos(Theta) : (H - P * std::sin(Theta)) - S.Y;
      EXPECT_NEAR(Along, AlongExpected, 1e-4) << W << "x" << H;
      EXPECT_GT(Shift, 0) << W << "x" << H;
      EXPECT_LE(Shift, Max + 1e-4) << W << "x" << H;
      EXPECT_TRUE(S.X <= F.X && S.Y >= F.Y) << W << "x" << H;  // still bottom-left to top-right
      EXPECT_NEAR(S.X + F.X, W, 1e-3);                          // symmetric about the centre
      EXPECT_NEAR(S.Y + F.Y, H, 1e-3);
      L->Free();
    }
  }
  // A control of no height: the flat pull-in would push the ends out of it; they stay on its middle.
  TSharvelLine* Z = NewLine(200, 0);
  EXPECT_TRUE(Z->StartPoint().Y == 0 && Z->EndPoint().Y == 0);
  EXPECT_LT(Z->StartPoint().X, Z->EndPoint().X);
  Z->Free();
  // A steep line in a control narrower than the pull-in: the ends meet at the middle instead of
  // crossing over (which would draw the line sloping the other way).
  TSharvelLine* L = NewLine(6, 100);
  EXPECT_FLOAT_EQ(L->StartPoint().X, 3);
  EXPECT_FLOAT_EQ(L->EndPoint().X, 3);
  EXPECT_GT(L->StartPoint().Y, L->EndPoint().Y);
  L->Free();
}

TEST(SharvelLine, ArrowLengthAndWidth) {
  TSharvelLine* L = NewLine(100, 100);
  L->SetArrowLength(3);
  EXPECT_EQ(L->GetArrowLength(), 15);  // 3 or less is ignored, not clamped
  L->SetArrowLength(-50);
  EXPECT_EQ(L->GetArrowLength(), 15);
  L->SetArrowLength(std::nanf(""));
  EXPECT_EQ(L->GetArrowLength(), 15);
  L->SetArrowLength(3.01f);
  EXPECT_FLOAT_EQ(L->GetArrowLength(), 3.01f);
  EXPECT_NEAR(L->FullArrowLength(), 3.01 + L->ArrowPointLength() + 0.5, 1e-5);
  L->Free();

  // The arrowheads' tip angles: 30, 45 and 60 degrees. Only the fill is painted (no stroke), on a
  // horizontal line whose finish arrowhead points right; a column 12 pixels behind the tip is as wide
  // as 2 x 12 x tan(half-angle).
  NoAntialias AA;
  struct Case {
    TSharvelArrowWidth Width;
    double HalfAngle;
  } Cases[] = {{TSharvelArrowWidth::Thin, Pi / 12}, {TSharvelArrowWidth::Normal, Pi / 8}, {TSharvelArrowWidth::Wide, Pi / 6}};
  for (const Case& C : Cases) {
    TStage Stage;
    auto* A = Stage.Add<TSharvelLine>(120, 40);
    A->SetLineSlope(TSharvelLineSlope::Horizontal);
    A->SetShowArrows(TSharvelShowArrows::Finish);
    A->SetArrowWidth(C.Width);
    A->GetStroke()->SetKind(fmx::TBrushKind::None);
    const double Tip = A->EndPoint().X;
    const int Column = int(Tip - 12);
    const double Behind = Tip - (Column + 0.5);
    const int N = PaintedInColumn(Stage, Column, 0, 40);
    EXPECT_NEAR(N, 2 * Behind * std::tan(C.HalfAngle), 1.01) << int(C.Width);
    EXPECT_FALSE(Stage.Painted(int(Tip) + 1, 20));
    EXPECT_EQ(PaintedInColumn(Stage, int(Tip - 15) - 1, 0, 40), 0);  // behind the base: no line, no fill
  }
}

TEST(SharvelLine, LineStopsHalfAnArrowheadShortOfEachArrowedEnd) {
  NoAntialias AA;
  TStage Stage;
  auto* L = Stage.Add<TSharvelLine>(160, 40);
  L->SetLineSlope(TSharvelLineSlope::Horizontal);
  L->GetStroke()->SetThickness(2);
  L->GetFill()->SetKind(fmx::TBrushKind::None);  // arrowheads only outlined
  const float S = L->StartPoint().X, F = L->EndPoint().X;
  EXPECT_TRUE(Stage.Painted(int(F - 4), 20));  // no arrows: the line reaches the ends
  L->SetShowArrows(TSharvelShowArrows::Finish);
  EXPECT_FALSE(Stage.Painted(int(F - 4), 20));  // inside the finish arrowhead, past the line's end
  EXPECT_TRUE(Stage.Painted(int(F - 11), 20));  // the line reaches half way into it
  EXPECT_TRUE(Stage.Painted(int(S + 4), 20));   // no arrowhead at the start
  L->SetShowArrows(TSharvelShowArrows::Both);
  EXPECT_FALSE(Stage.Painted(int(S + 4), 20));
  EXPECT_TRUE(Stage.Painted(int(S + 11), 20));
  EXPECT_TRUE(Stage.Painted(int(F) - 1, 20));  // the outline's tip
  // Vertical (bottom to top) and the two diagonals point their arrowheads outwards too: the tips are painted.
  for (TSharvelLineSlope Slope : {TSharvelLineSlope::Vertical, TSharvelLineSlope::Positive, TSharvelLineSlope::Negative}) {
    L->SetSize(100, 100);
    L->SetLineSlope(Slope);
    L->GetFill()->SetKind(fmx::TBrushKind::Solid);
    for (TPointF Tip : {L->StartPoint(), L->EndPoint()}) {
      // A point a few pixels inside each arrowhead, along the line from its tip.
      const TPointF Other = Tip == L->StartPoint() ? L->EndPoint() : L->StartPoint();
      const double DX = Other.X - Tip.X, DY = Other.Y - Tip.Y, Len = std::hypot(DX, DY);
      EXPECT_TRUE(Stage.Painted(int(Tip.X + 5 * DX / Len), int(Tip.Y + 5 * DY / Len))) << int(Slope);
      // Beside the arrowhead's base, across the line by more than its half width: not painted.
      const double BX = Tip.X + 15 * DX / Len, BY = Tip.Y + 15 * DY / Len;
      EXPECT_FALSE(Stage.Painted(int(BX - 11 * DY / Len), int(BY + 11 * DX / Len))) << int(Slope);
    }
  }
}

TEST(SharvelLine, ArrowsKeepTheControlLargeEnough) {
  TSharvelLine* L = NewLine(100, 100, TSharvelLineSlope::Vertical);
  L->SetSize(100, 10);  // no arrows: anything goes
  EXPECT_EQ(L->Height(), 10);
  L->SetShowArrows(TSharvelShowArrows::Both);
  EXPECT_EQ(L->Height(), 10);  // switching on does not resize
  const float F2 = 2 * L->FullArrowLength(), Across = 2 * L->FullArrowHalfWidth() + 0.5f;
  L->SetSize(100, F2 - 1);
  EXPECT_FLOAT_EQ(L->Height(), F2);
  L->SetSize(100, F2);  // equal is refused too (it becomes the same value)
  EXPECT_FLOAT_EQ(L->Height(), F2);
  L->SetSize(100, F2 + 1);
  EXPECT_FLOAT_EQ(L->Height(), F2 + 1);
  L->SetSize(3, F2 + 1);  // across the vertical line: room for an arrowhead's base
  EXPECT_FLOAT_EQ(L->Width(), Across);
  EXPECT_FLOAT_EQ(L->StartPoint().X, Across / 2);  // the end points follow the constrained size

  L->SetLineSlope(TSharvelLineSlope::Horizontal);
  L->SetSize(F2 - 5, 2);
  EXPECT_FLOAT_EQ(L->Width(), F2);
  EXPECT_FLOAT_EQ(L->Height(), Across);
  L->SetLineSlope(TSharvelLineSlope::Positive);
  L->SetSize(1, 1);
  EXPECT_FLOAT_EQ(L->Width(), Across);
  EXPECT_FLOAT_EQ(L->Height(), Across);
  L->Free();
}

TEST(SharvelLine, HitBandAroundTheLine) {
  // The band's half-width: 5 pixels for thin strokes, 2t/3 for thick ones, measured across the line.
  for (auto [Thickness, Tol] : {std::pair{1.0f, 5.0}, {12.0f, 8.0}}) {
    for (TSharvelLineSlope Slope : {TSharvelLineSlope::Horizontal, TSharvelLineSlope::Positive, TSharvelLineSlope::Negative,
                                    TSharvelLineSlope::Vertical}) {
      TSharvelLine* L = NewLine(120, 90, Slope);
      L->GetStroke()->SetThickness(Thickness);
      const TPointF S = L->StartPoint(), F = L->EndPoint();
      const double DX = F.X - S.X, DY = F.Y - S.Y, Len = std::hypot(DX, DY);
      const double NX = -DY / Len, NY = DX / Len;  // across the line
      const double MX = (S.X + F.X) / 2, MY = (S.Y + F.Y) / 2;
      for (double Side : {-1.0, 1.0}) {
        EXPECT_TRUE(L->PointInObjectLocal(MX + Side * (Tol - 0.1) * NX, MY + Side * (Tol - 0.1) * NY)) << int(Slope);
        EXPECT_FALSE(L->PointInObjectLocal(MX + Side * (Tol + 0.1) * NX, MY + Side * (Tol + 0.1) * NY)) << int(Slope);
      }
      // Beyond either end point nothing hits, even right on the line's extension.
      EXPECT_FALSE(L->PointInObjectLocal(S.X - 0.2 * DX / Len, S.Y - 0.2 * DY / Len)) << int(Slope);
      EXPECT_FALSE(L->PointInObjectLocal(F.X + 0.2 * DX / Len, F.Y + 0.2 * DY / Len)) << int(Slope);
      EXPECT_TRUE(L->PointInObjectLocal(F.X - 0.2 * DX / Len, F.Y - 0.2 * DY / Len)) << int(Slope);
      L->SetDesigning(true);
      EXPECT_TRUE(L->PointInObjectLocal(1, 1));  // designed: the control's rectangle
      L->Free();
    }
  }
  // Measured across the line: 6 pixels above a steep line is less than a pixel across it, and hits;
  // beyond the ends' x range nothing hits, however close to the line.
  TSharvelLine* L = NewLine(20, 200);
  const float X = (L->StartPoint().X + L->EndPoint().X) / 2;
  EXPECT_TRUE(L->PointInObjectLocal(X, 106));
  EXPECT_TRUE(L->PointInObjectLocal(X + 3, 100));
  EXPECT_FALSE(L->PointInObjectLocal(L->EndPoint().X + 0.2f, 100));
  // The default line: (99.5, 5) is 3.2 pixels across the line but beyond its finish.
  TSharvelLine* D = NewLine(100, 100);
  EXPECT_FALSE(D->PointInObjectLocal(99.5f, 5));
  EXPECT_TRUE(D->PointInObjectLocal(98.5f, 5));
  D->Free();
  L->SetSize(0, 0);  // a line of no length
  EXPECT_FALSE(L->PointInObjectLocal(0, 0));
  L->Free();
}

// Every pixel the line paints (arrows off) between its ends is inside its hit area, for slopes flat,
// diagonal and steep; the corners of a thick stroke's flat caps reach past the ends, where nothing hits.
TEST(SharvelLine, PaintedPixelsAreHits) {
  NoAntialias AA;
  struct Case {
    float W, H, T;
    TSharvelLineSlope Slope;
  } Cases[] = {{180, 120, 1, TSharvelLineSlope::Positive}, {200, 12, 3, TSharvelLineSlope::Negative},
               {25, 140, 2, TSharvelLineSlope::Positive},  {8, 140, 1, TSharvelLineSlope::Negative},
               {200, 60, 9, TSharvelLineSlope::Horizontal}, {70, 140, 14, TSharvelLineSlope::Vertical},
               {140, 130, 12, TSharvelLineSlope::Negative}};
  for (const Case& C : Cases) {
    TStage Stage(200, 140);
    auto* L = Stage.Add<TSharvelLine>(C.W, C.H);
    L->SetLineSlope(C.Slope);
    L->GetStroke()->SetThickness(C.T);
    const TPointF S = L->StartPoint(), F = L->EndPoint();
    const bool ByY = C.Slope == TSharvelLineSlope::Vertical || !(S.X < F.X);
    auto Between = [&](float X, float Y) {
      return ByY ? Y >= std::min(S.Y, F.Y) && Y <= std::max(S.Y, F.Y) : X >= S.X && X <= F.X;
    };
    const fmx::TBitmap& Shot = Stage.Form->Screenshot();
    int Painted = 0, Missed = 0;
    for (int Y = 0; Y < 140; ++Y)
      for (int X = 0; X < 200; ++X)
        if (gfx::AlphaOf(Shot.Pixel(X, Y)) != 0 && Between(X + 0.5f, Y + 0.5f)) {
          ++Painted;
          Missed += !L->PointInObjectLocal(X + 0.5f, Y + 0.5f);
        }
    EXPECT_GT(Painted, 50) << C.W << "x" << C.H;
    EXPECT_EQ(Missed, 0) << C.W << "x" << C.H;
  }
}

TEST(SharvelArc, DefaultIsABareQuarterFromStraightUp) {
  NoAntialias AA;
  TStage Stage;
  auto* A = Stage.Add<TSharvelArc>(100, 100);
  EXPECT_EQ(A->GetFill()->GetKind(), fmx::TBrushKind::None);
  EXPECT_EQ(A->GetStartAngle(), 270);
  EXPECT_EQ(A->GetCentralAngle(), 90);
  // The stroke alone: the arc's pixels, but not the pie's inside.
  EXPECT_TRUE(Stage.Painted(50, 0));
  EXPECT_TRUE(Stage.Painted(99, 48));
  EXPECT_TRUE(Stage.Painted(84, 14));
  EXPECT_FALSE(Stage.Painted(70, 30));
  EXPECT_FALSE(Stage.Painted(14, 14));   // the arc does not run through the upper-left ...
  EXPECT_FALSE(Stage.Painted(85, 85));   // ... nor the lower-right
  // The hit area is the pie slice: the upper-right quarter, inside included.
  for (auto [X, Y] : {std::pair{70.f, 30.f}, {52.f, 48.f}, {51.f, 2.f}, {98.f, 49.f}, {84.f, 16.f}})
    EXPECT_TRUE(A->PointInObjectLocal(X, Y)) << X << "," << Y;
  for (auto [X, Y] : {std::pair{30.f, 30.f}, {70.f, 70.f}, {30.f, 70.f}, {48.f, 30.f}, {70.f, 52.f}, {97.f, 3.f}})
    EXPECT_FALSE(A->PointInObjectLocal(X, Y)) << X << "," << Y;
  A->GetFill()->SetKind(fmx::TBrushKind::Solid);  // fills the slice
  EXPECT_TRUE(Stage.Painted(70, 30));
  EXPECT_FALSE(Stage.Painted(30, 30));
  A->SetDesigning(true);
  EXPECT_TRUE(A->PointInObjectLocal(30, 70));
}

// The filled slice and the hit area agree pixel for pixel, for angles in and out of 0..360 and for
// negative sweeps, which go to the canvas as they are.
TEST(SharvelArc, FilledSliceAgreesWithTheHitTest) {
  NoAntialias AA;
  struct Case {
    float Start, Sweep;
    TPointF In, Out;  // a point the slice must cover, one it must not
  } Cases[] = {{270, 90, {150, 30}, {50, 30}},   {0, 180, {100, 110}, {100, 30}},
               {-45, -90, {100, 20}, {150, 70}}, {450, 45, {85, 120}, {150, 100}},
               {30, 300, {30, 70}, {180, 80}},    {10, 0, {-1, -1}, {150, 70}}};
  for (const Case& C : Cases) {
    TStage Stage(200, 140);
    auto* A = Stage.Add<TSharvelArc>(200, 140);
    A->GetStroke()->SetKind(fmx::TBrushKind::None);
    A->GetFill()->SetKind(fmx::TBrushKind::Solid);
    A->SetStartAngle(C.Start);
    A->SetCentralAngle(C.Sweep);
    if (C.In.X >= 0) {
      EXPECT_TRUE(A->PointInObjectLocal(C.In.X, C.In.Y)) << C.Start << "/" << C.Sweep;
    }
    EXPECT_FALSE(A->PointInObjectLocal(C.Out.X, C.Out.Y)) << C.Start << "/" << C.Sweep;
    const shapetest::THitTally Hits = shapetest::HitAgainstPaint(Stage, A, true);
    const int Checked = Hits.Checked, Mismatch = Hits.Wrong;
    EXPECT_EQ(Mismatch, 0) << C.Start << "/" << C.Sweep;
    EXPECT_GT(Checked, 200 * 140 * 9 / 10);
  }
}

TEST(SharvelLineAndArc, StoredRulesAndFormFileRoundTrip) {
  shapetest::AllShapeClasses();  // the reader creates registered classes only
  TSharvelLine* L = rtl::Create<TSharvelLine>();
  L->SetArrowLength(15.00005f);
  EXPECT_FALSE(HasName(Text(L), "ArrowLength"));
  L->SetArrowLength(15.001f);
  EXPECT_TRUE(HasLine(Text(L), "ArrowLength = 15.001"));
  L->Free();

  TSharvelArc* A = rtl::Create<TSharvelArc>();
  EXPECT_EQ(Text(A), "object TSharvelArc\nend\n");  // Fill.Kind None is the arc's default
  A->GetFill()->SetKind(fmx::TBrushKind::Solid);
  A->SetCentralAngle(90.00005f);
  const std::string T = Text(A);
  EXPECT_TRUE(HasLine(T, "Fill.Kind = Solid")) << T;
  EXPECT_FALSE(HasName(T, "CentralAngle"));
  A->Free();

  // Non-default values, the zeros and first enumeration values among them, read back exactly, and
  // the loaded line computes the same geometry as the one that was saved.
  auto* SL = rtl::Create<TSharvelLine>();
  SL->SetName("Line1");
  SL->GetStroke()->SetThickness(0);
  SL->SetSize(140, 44);
  SL->SetArrowLength(3.5f);
  SL->SetArrowWidth(TSharvelArrowWidth::Thin);
  SL->SetLineSlope(TSharvelLineSlope::Negative);
  SL->SetShowArrows(TSharvelShowArrows::Both);
  auto* SA = rtl::Create<TSharvelArc>();
  SA->SetName("Arc1");
  SA->SetStartAngle(0);
  SA->SetCentralAngle(0);
  SA->GetFill()->SetKind(fmx::TBrushKind::Solid);
  struct Check {
    rtl::TComponent* Saved;
    std::vector<std::string> Lines;
    std::function<void(rtl::TComponent*)> Same;
  } Checks[] = {
      {SL,
       {"ArrowLength = 3.5", "ArrowWidth = Thin", "LineSlope = Negative", "ShowArrows = Both", "Stroke.Thickness = 0"},
       [SL](rtl::TComponent* C) {
         auto* X = dynamic_cast<TSharvelLine*>(C);
         ASSERT_TRUE(X);
         EXPECT_EQ(X->GetArrowLength(), 3.5f);
         EXPECT_EQ(X->GetArrowWidth(), TSharvelArrowWidth::Thin);
         EXPECT_EQ(X->GetLineSlope(), TSharvelLineSlope::Negative);
         EXPECT_EQ(X->GetShowArrows(), TSharvelShowArrows::Both);
         EXPECT_EQ(X->StartPoint(), SL->StartPoint());
         EXPECT_EQ(X->EndPoint(), SL->EndPoint());
         EXPECT_EQ(X->FullArrowHalfWidth(), SL->FullArrowHalfWidth());
       }},
      {SA,
       {"StartAngle = 0", "CentralAngle = 0", "Fill.Kind = Solid"},
       [](rtl::TComponent* C) {
         auto* X = dynamic_cast<TSharvelArc*>(C);
         ASSERT_TRUE(X);
         EXPECT_EQ(X->GetStartAngle(), 0);
         EXPECT_EQ(X->GetCentralAngle(), 0);
         EXPECT_EQ(X->GetFill()->GetKind(), fmx::TBrushKind::Solid);
       }},
  };
  for (const Check& C : Checks) {
    const std::string Saved = Text(C.Saved);
    for (const std::string& Line : C.Lines) EXPECT_TRUE(HasLine(Saved, Line)) << Line << "\n" << Saved;
    rtl::TComponent* Loaded = fmx::TextToComponent(Saved);
    C.Same(Loaded);
    EXPECT_EQ(Text(Loaded), Saved);
    Loaded->Free();
    C.Saved->Free();
  }
}
