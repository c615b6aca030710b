#include <gtest/gtest.h>

#include <cmath>

#include "fmx/Graphics.h"

using namespace fmx;

namespace {
struct NoAntialias {
  NoAntialias() { gfx::SetDefaultAntialias(false); }
  ~NoAntialias() { gfx::SetDefaultAntialias(true); }
};
bool Painted(const TBitmap& B, int X, int Y) { return gfx::AlphaOf(B.Pixel(X, Y)) != 0; }
}  // namespace

TEST(Canvas, PointInPathAgreesWithTheEvenOddFill) {
  NoAntialias AA;
  TPathData P;
  P.SetPathString("M10.3 5.7 L90.1 12.2 C120 60 40 130 20.6 80.4 Z");
  P.AddEllipse({30.2f, 35.4f, 70.7f, 64.9f});  // a hole
  P.ClosePath();
  P.AddRectangle({0.7f, 0.7f, 30.8f, 20.6f}, 6, 6, AllCorners);  // overlaps the figure: even-odd cuts it out
  TBitmap B(130, 140);
  TCanvas* C = B.Canvas();
  TBrush Red(TBrushKind::Solid, TAlphaColors::Red);
  C->FillPath(P, 1, &Red);
  int Mismatch = 0, Hits = 0;
  for (int Y = 0; Y < B.Height(); ++Y)
    for (int X = 0; X < B.Width(); ++X) {
      const bool Hit = C->PtInPath({X + 0.5f, Y + 0.5f}, P);
      Hits += Hit;
      Mismatch += Hit != Painted(B, X, Y);
    }
  EXPECT_EQ(Mismatch, 0);
  EXPECT_GT(Hits, 2000);
  EXPECT_FALSE(C->PtInPath({50.5f, 50.5f}, P));  // inside the hole
  EXPECT_FALSE(C->PtInPath({12.5f, 8.5f}, P));   // where the rectangle overlaps the figure
}

TEST(Canvas, RectSidesPieAndOpacity) {
  NoAntialias AA;
  TBitmap B(60, 40);
  TCanvas* C = B.Canvas();
  TStrokeBrush S(TBrushKind::Solid, TAlphaColors::Black);
  S.SetThickness(2);
  C->DrawRectSides({10, 10, 50, 30}, 0, 0, AllCorners, 1, {TSide::Top, TSide::Bottom}, &S);
  EXPECT_TRUE(Painted(B, 10, 9) && Painted(B, 30, 10) && Painted(B, 49, 30));  // top and bottom, full length
  EXPECT_FALSE(Painted(B, 9, 20) || Painted(B, 10, 20) || Painted(B, 50, 20));  // no left or right side

  TBitmap R(60, 40);
  R.Canvas()->DrawRectSides({10, 10, 50, 30}, 5, 5, AllCorners, 1, {TSide::Top, TSide::Right}, &S);
  EXPECT_TRUE(Painted(R, 30, 10) && Painted(R, 50, 20));
  EXPECT_FALSE(Painted(R, 49, 10));   // the top-right corner between two drawn sides is rounded
  EXPECT_TRUE(Painted(R, 10, 10));    // the top side runs straight to the undrawn left side's corner
  EXPECT_FALSE(Painted(R, 30, 30) || Painted(R, 10, 20));

  // The default arc angles (270, sweep 90): the upper-right quarter of the ellipse.
  TBitmap A(40, 40);
  TBrush Fill(TBrushKind::Solid, TAlphaColors::Blue);
  A.Canvas()->FillArc({20, 20}, {15, 15}, 270, 90, 1, &Fill);
  EXPECT_TRUE(Painted(A, 25, 14));
  EXPECT_FALSE(Painted(A, 14, 14) || Painted(A, 25, 25) || Painted(A, 14, 25));

  TBitmap O(10, 10);
  O.Canvas()->FillRect({0, 0, 10, 10}, 0.25f, &Fill);
  EXPECT_NEAR(gfx::AlphaOf(O.Pixel(5, 5)), 64, 1);
  TBrush None(TBrushKind::None, TAlphaColors::Blue);
  TBitmap N(10, 10);
  N.Canvas()->FillRect({0, 0, 10, 10}, 1, &None);
  EXPECT_FALSE(Painted(N, 5, 5));
}

// Drawing chosen sides and drawing the whole rectangle shape a corner alike, for every corner type.
TEST(Canvas, RectSidesShapeCornersLikeTheRectangle) {
  NoAntialias AA;
  TStrokeBrush S(TBrushKind::Solid, TAlphaColors::Black);
  S.SetThickness(2);
  for (TCornerType Type : {TCornerType::Round, TCornerType::Bevel, TCornerType::InnerRound, TCornerType::InnerLine}) {
    SCOPED_TRACE(static_cast<int>(Type));
    TBitmap Sides(60, 40), Whole(60, 40);
    Sides.Canvas()->DrawRectSides({10, 10, 50, 30}, 8, 8, {TCorner::TopRight}, 1, {TSide::Top, TSide::Right}, &S, Type);
    Whole.Canvas()->DrawRect({10, 10, 50, 30}, 8, 8, {TCorner::TopRight}, 1, &S, Type);
    int Differ = 0, Ink = 0;
    for (int Y = 5; Y <= 20; ++Y)  // the top-right quarter, away from the open ends of the sides
      for (int X = 30; X <= 55; ++X) {
        Differ += Sides.Pixel(X, Y) != Whole.Pixel(X, Y);
        Ink += Painted(Sides, X, Y);
      }
    EXPECT_EQ(Differ, 0);
    EXPECT_GT(Ink, 40);
  }
}

// An opacity or thickness that is not a number paints nothing, on the canvas and on the painter
// beneath it (by the clamps, not by what the rasterizer happens to make of NaN).
// Path data with coordinates of 1e22 (which crashed the rasterizer when filled) fills and strokes
// without harm, and the canvas goes on painting.
TEST(Canvas, PathsFarOffTheSurfacePaintSafely) {
  NoAntialias AA;
  TPathData P;
  P.SetPathString("M1 4444044444t1-11044444444422205-11044444444222205 0-11044444444422205 0");
  TBitmap B(40, 40);
  TCanvas* C = B.Canvas();
  TBrush Red(TBrushKind::Solid, TAlphaColors::Red);
  TStrokeBrush S(TBrushKind::Solid, TAlphaColors::Black);
  S.SetThickness(3);
  C->FillPath(P, 1, &Red);
  C->DrawPath(P, 1, &S);
  C->FillRect({0, 0, 5, 5}, 1, &Red);
  EXPECT_TRUE(Painted(B, 2, 2));
}

TEST(Canvas, NaNOpacityOrThicknessPaintsNothing) {
  NoAntialias AA;
  TBrush Fill(TBrushKind::Solid, TAlphaColors::Blue);
  TBitmap B(10, 10);
  B.Canvas()->FillRect({0, 0, 10, 10}, std::nanf(""), &Fill);
  EXPECT_FALSE(Painted(B, 5, 5));
  TStrokeBrush S(TBrushKind::Solid, TAlphaColors::Black);
  S.SetThickness(std::nanf(""));  // a thickness that is not a number is none
  EXPECT_EQ(S.GetThickness(), 0);

  gfx::TImage I(10, 10);
  gfx::TPainter P(I);
  gfx::TPath Square;
  Square.AddRect(0, 0, 10, 10);
  P.Fill(Square, gfx::TPaint::Solid(TAlphaColors::Blue), gfx::TFillRule::NonZero, std::nan(""));
  EXPECT_EQ(gfx::AlphaOf(I.Pixel(5, 5)), 0);
}

TEST(Canvas, MatrixStatesAndText) {
  NoAntialias AA;
  TBitmap B(100, 40);
  TCanvas* C = B.Canvas();
  TBrush Fill(TBrushKind::Solid, TAlphaColors::Red);
  C->SaveState();
  C->SetMatrix(rtl::TMatrix::CreateTranslation(50, 0));
  C->IntersectClipRect({0, 0, 5, 5});
  C->FillRect({0, 0, 10, 10}, 1, &Fill);
  C->RestoreState();
  EXPECT_TRUE(Painted(B, 52, 2));
  EXPECT_FALSE(Painted(B, 2, 2) || Painted(B, 57, 2));
  EXPECT_EQ(C->Matrix(), rtl::TMatrix::Identity());

  C->Fill()->SetColor(TAlphaColors::Black);
  C->Font()->SetSize(14);
  C->FillText({0, 10, 100, 40}, "Text", false, 1, TTextAlign::Leading);
  int Ink = 0;
  for (int Y = 10; Y < 40; ++Y)
    for (int X = 0; X < 50; ++X) Ink += Painted(B, X, Y);
  EXPECT_GT(Ink, 20);
  EXPECT_GT(C->TextWidth("Text"), 20);
}
