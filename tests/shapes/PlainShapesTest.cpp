#include <gtest/gtest.h>

#include "ShapeTestSupport.h"

using namespace sharvel;
using shapetest::NoAntialias;
using shapetest::TStage;

TEST(SharvelRectangle, RadiiAreLimitedByTheControl) {
  NoAntialias AA;
  TStage Stage;
  auto* R = Stage.Add<TSharvelRectangle>(100, 40);
  R->GetStroke()->SetKind(fmx::TBrushKind::None);
  R->SetXRadius(50);  // limited to 20, half the smaller side
  R->SetYRadius(10);
  EXPECT_EQ(R->GetXRadius(), 50);  // the property keeps what was set
  EXPECT_TRUE(Stage.Painted(10, 2));   // inside a 20 x 10 corner ellipse, outside a 50 x 10 one
  EXPECT_FALSE(Stage.Painted(2, 2));
  EXPECT_TRUE(Stage.Painted(50, 0));
  R->SetYRadius(50);
  EXPECT_FALSE(Stage.Painted(5, 5));   // a 20 x 20 corner
  EXPECT_TRUE(Stage.Painted(7, 7));
}

TEST(SharvelRectangle, SidesAndCorners) {
  NoAntialias AA;
  TStage Stage;
  auto* R = Stage.Add<TSharvelRectangle>(100, 40);
  R->GetStroke()->SetThickness(4);
  R->GetStroke()->SetColor(fmx::TAlphaColors::Black);
  R->GetFill()->SetColor(fmx::TAlphaColors::Red);
  R->SetSides({TSide::Top, TSide::Bottom});
  fmx::TBitmap& Shot = Stage.Form->Screenshot();
  EXPECT_EQ(Shot.Pixel(50, 1), fmx::TAlphaColors::Black);   // top stroke
  EXPECT_EQ(Shot.Pixel(50, 38), fmx::TAlphaColors::Black);  // bottom stroke
  EXPECT_EQ(Shot.Pixel(0, 20), fmx::TAlphaColors::Red);     // the fill reaches x = 0 ...
  EXPECT_EQ(Shot.Pixel(99, 20), fmx::TAlphaColors::Red);    // ... and x = Width
  EXPECT_EQ(Shot.Pixel(100, 20), 0u);

  // Only the top-left corner is shaped, each corner type its own way.
  struct Case {
    TCornerType Type;
    bool At2, At6;  // painted at (2, 2) and (6, 6)
  } Cases[] = {{TCornerType::Round, false, true},
               {TCornerType::Bevel, false, true},
               {TCornerType::InnerRound, false, false},
               {TCornerType::InnerLine, false, false}};
  R->SetSides(fmx::AllSides);
  R->GetStroke()->SetKind(fmx::TBrushKind::None);
  R->SetCorners({TCorner::TopLeft});
  R->SetXRadius(10);
  R->SetYRadius(10);
  for (const Case& C : Cases) {
    R->SetCornerType(C.Type);
    EXPECT_EQ(Stage.Painted(2, 2), C.At2) << int(C.Type);
    EXPECT_EQ(Stage.Painted(6, 6), C.At6) << int(C.Type);
    EXPECT_EQ(Stage.Painted(11, 11), true) << int(C.Type);
    EXPECT_TRUE(Stage.Painted(99, 0) && Stage.Painted(0, 39) && Stage.Painted(99, 39));  // square elsewhere
  }
  R->SetCornerType(TCornerType::InnerRound);
  EXPECT_TRUE(Stage.Painted(8, 8));   // outside the inner quarter circle of radius 10
  R->SetCornerType(TCornerType::InnerLine);
  EXPECT_FALSE(Stage.Painted(8, 8));  // inside the square notch
  EXPECT_TRUE(Stage.Painted(10, 10));
}

TEST(SharvelSquareAndCircle, CentredInTheShapeRectangle) {
  TSharvelSquare* Sq = rtl::Create<TSharvelSquare>();
  Sq->SetSize(200, 100);
  Sq->GetStroke()->SetThickness(2);
  EXPECT_EQ(Sq->SquareRect(), TRectF(51, 1, 149, 99));
  EXPECT_FALSE(Sq->PointInObjectLocal(40, 50));
  EXPECT_TRUE(Sq->PointInObjectLocal(60, 50));
  EXPECT_TRUE(Sq->PointInObjectLocal(50, 0));     // the stroke's outer edge, left and top inclusive
  EXPECT_FALSE(Sq->PointInObjectLocal(150, 50));  // right edge exclusive
  Sq->SetSize(100, 200);
  EXPECT_EQ(Sq->SquareRect(), TRectF(1, 51, 99, 149));
  Sq->Free();

  TSharvelCircle* C = rtl::Create<TSharvelCircle>();
  C->SetSize(120, 80);
  C->GetStroke()->SetThickness(4);
  const TRectF R = C->CircleRect();
  EXPECT_FLOAT_EQ(R.Width(), 76);  // 80 - t
  EXPECT_FLOAT_EQ(R.Height(), 76);
  EXPECT_EQ(R.CenterPoint(), TPointF(60, 40));
  EXPECT_TRUE(C->PointInObjectLocal(60, 0.5f));   // radius 40 around (60, 40): the stroke's outside
  EXPECT_FALSE(C->PointInObjectLocal(60 + 29, 40 + 29));
  EXPECT_FALSE(C->PointInObjectLocal(15, 40));
  C->SetDesigning(true);
  EXPECT_TRUE(C->PointInObjectLocal(15, 40));  // designed: the control's rectangle
  C->Free();
}

TEST(SharvelCapsuleAndEllipse, RoundedShortSidesAndEllipseHitTest) {
  NoAntialias AA;
  TStage Stage;
  auto* Cap = Stage.Add<TSharvelCapsule>(200, 100);
  Cap->GetStroke()->SetThickness(2);
  EXPECT_FALSE(Stage.Painted(4, 4));    // radius 49 corners
  EXPECT_TRUE(Stage.Painted(50, 1));    // the top side, straight between the half circles
  EXPECT_TRUE(Stage.Painted(1, 50));    // the leftmost point of the left half circle
  EXPECT_FALSE(Stage.Painted(1, 20));
  Cap->SetCorners({});
  EXPECT_TRUE(Stage.Painted(1, 1));     // a plain rectangle
  Cap->SetCorners({TCorner::TopRight});
  EXPECT_TRUE(Stage.Painted(1, 1) && Stage.Painted(1, 98));
  EXPECT_FALSE(Stage.Painted(197, 3));

  TSharvelEllipse* E = rtl::Create<TSharvelEllipse>();
  EXPECT_TRUE(E->PointInObjectLocal(50, 25));
  EXPECT_TRUE(E->PointInObjectLocal(0, 25));   // the full bounds, stroke included
  EXPECT_FALSE(E->PointInObjectLocal(5, 5));
  E->SetSize(0, 50);
  EXPECT_FALSE(E->PointInObjectLocal(0, 25));
  E->Free();
}

// What a shape reports as hit is what it paints: every pixel centre clear of the outline (by a quarter
// pixel, the room the curves' approximation needs) answers the hit test as the pixel is painted.
TEST(SharvelHitTest, AgreesWithThePaintedPixels) {
  NoAntialias AA;
  struct Case {
    const char* Name;
    std::function<TSharvelShape*(TStage&)> Make;
  } Cases[] = {
      {"square", [](TStage& S) { auto* X = S.Add<TSharvelSquare>(150, 90); X->GetStroke()->SetThickness(3); return X; }},
      {"circle", [](TStage& S) { auto* X = S.Add<TSharvelCircle>(121, 80); X->GetStroke()->SetThickness(5); return X; }},
      {"ellipse", [](TStage& S) { auto* X = S.Add<TSharvelEllipse>(150, 70); X->GetStroke()->SetThickness(1); return X; }},
      {"rectangle", [](TStage& S) { return S.Add<TSharvelRectangle>(150, 90); }},
      {"capsule", [](TStage& S) {
         auto* X = S.Add<TSharvelCapsule>(150, 60);
         X->SetCorners({});
         return X;
       }},
      {"outline", [](TStage& S) {
         auto* X = S.Add<shapetest::TTestOutline>(150, 110);
         X->GetStroke()->SetKind(fmx::TBrushKind::None);  // the hit area is the filled outline
         X->SetBulge(7.3f);
         return X;
       }},
  };
  for (const Case& C : Cases) {
    TStage Stage(200, 140);
    TSharvelShape* S = C.Make(Stage);
    const shapetest::THitTally Hits = shapetest::HitAgainstPaint(Stage, S, true);
    const int Checked = Hits.Checked, Mismatch = Hits.Wrong;
    EXPECT_EQ(Mismatch, 0) << C.Name;
    EXPECT_GT(Checked, 200 * 140 * 9 / 10) << C.Name;
  }
}
