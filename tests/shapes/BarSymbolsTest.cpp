#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ShapeTestSupport.h"

using namespace sharvel;
using shapetest::F;
using shapetest::Vertices;
using shapetest::NoAntialias;
using shapetest::TStage;

namespace {

void ExpectVertices(const TSharvelPathShape* S, const std::vector<TPointF>& E, const std::string& What) {
  shapetest::ExpectVertices(S, E, What, 2e-3);
}

// Thickness 0 with no stroke: the shape rectangle is the control and nothing is allowed for a stroke.
template <class T>
T* New(float W, float H, float Thickness = 0, bool Stroked = false) {
  return shapetest::New<T>(W, H, Thickness, Stroked);
}

const double S45 = std::sqrt(0.5);

std::vector<TPointF> Minus(double CX, double CY, double R, double Hb) {
  return {F(CX + R, CY - Hb), F(CX + R, CY + Hb), F(CX - R, CY + Hb), F(CX - R, CY - Hb)};
}

std::vector<TPointF> Plus(double CX, double CY, double R, double Hb) {
  return {F(CX + Hb, CY - R), F(CX + Hb, CY - Hb), F(CX + R, CY - Hb), F(CX + R, CY + Hb),
          F(CX + Hb, CY + Hb), F(CX + Hb, CY + R), F(CX - Hb, CY + R), F(CX - Hb, CY + Hb),
          F(CX - R, CY + Hb), F(CX - R, CY - Hb), F(CX - Hb, CY - Hb), F(CX - Hb, CY - R)};
}

std::vector<TPointF> Cross(double CX, double CY, double A, double D, double C) {
  return {F(CX + A - D, CY - A - D), F(CX + A + D, CY - A + D), F(CX + C, CY), F(CX + A + D, CY + A - D),
          F(CX + A - D, CY + A + D), F(CX, CY + C), F(CX - A + D, CY + A + D), F(CX - A - D, CY + A - D),
          F(CX - C, CY), F(CX - A - D, CY - A + D), F(CX - A + D, CY - A - D), F(CX, CY - C)};
}

std::vector<TPointF> Check(double X0, double Y0, double Wc, double Hc, double B) {
  const double Bs = B * S45, K = Wc - Hc + Bs, X1 = X0 + Wc, Y1 = Y0 + Hc;
  return {F(X1, Y0 + Bs), F(X0 + K, Y1), F(X0, Y1 - K), F(X0 + Bs, Y1 - K - Bs), F(X0 + K, Y1 - B / S45),
          F(X1 - Bs, Y0)};
}

}  // namespace

TEST(SharvelBarSymbols, NewSymbolsUseAQuarterOfTheSmallerSide) {
  auto* M = New<TSharvelMinus>(100, 40);
  EXPECT_TRUE(M->GetBarSize()->GetScaled());
  EXPECT_FLOAT_EQ(M->GetBarSize()->GetScaleFactor(), 0.25f);
  EXPECT_FLOAT_EQ(M->GetBarSize()->GetPixels(), 20);
  ExpectVertices(M, Minus(50, 20, 20, 5), "minus 100x40");  // 40 long, 10 thick, centred
  M->Free();
}

TEST(SharvelBarSymbols, OutlinesOnSeveralSizes) {
  struct Case {
    std::function<TSharvelPathShape*()> Make;
    std::vector<TPointF> E;
    const char* What;
  } Cases[] = {
      {[] { return New<TSharvelMinus>(60, 100); }, Minus(30, 50, 30, 7.5), "minus tall"},
      {[] { return New<TSharvelPlus>(100, 100); }, Plus(50, 50, 50, 12.5), "plus square"},
      {[] { return New<TSharvelPlus>(160, 80); }, Plus(80, 40, 40, 10), "plus wide"},
      {[] { return New<TSharvelX>(100, 100); }, Cross(50, 50, 50 * S45, 12.5 * S45, 12.5 / S45), "x square"},
      {[] { return New<TSharvelX>(80, 140); }, Cross(40, 70, 40 * S45, 10 * S45, 10 / S45), "x tall"},
      // 100 x 80 is exactly 5 : 4 (not taller than 0.8 W): full height, b = 20.
      {[] { return New<TSharvelCheck>(100, 80); }, Check(0, 0, 100, 80, 20), "check 5:4"},
      // Tall: full width, box height 80 centred vertically.
      {[] { return New<TSharvelCheck>(100, 200); }, Check(0, 60, 100, 80, 20), "check tall"},
      // Wide: full height, box width 125 centred horizontally.
      {[] { return New<TSharvelCheck>(200, 100); }, Check(37.5, 0, 125, 100, 25), "check wide"},
      // Stroke 4: shape rectangle inset by 2, then by (t/2)(1 - s45) on every side.
      {[] { return New<TSharvelCheck>(104, 84, 4, true); },
       [] {
         const double E = 2 + 2 * (1 - S45), W = 104 - 2 * E, H = 84 - 2 * E, Wc = H / 0.8f;
         return Check(E + (W - Wc) / 2, E, Wc, H, 0.25 * H);
       }(),
       "check stroked"},
  };
  for (const Case& C : Cases) {
    TSharvelPathShape* S = C.Make();
    ExpectVertices(S, C.E, C.What);
    S->Free();
  }
}

TEST(SharvelBarSymbols, ThicknessLimits) {
  struct Case {
    std::function<TSharvelPathShape*()> Make;
    std::vector<TPointF> E;
    const char* What;
  } Cases[] = {
      // The check's bars are at most 0.4 of the box height.
      {[] {
         auto* S = New<TSharvelCheck>(100, 80);
         S->GetBarSize()->SetScaleFactor(0.99f);
         return S;
       },
       Check(0, 0, 100, 80, 32), "check at 0.99"},
      // The X's end corners stay within r less (t/2)(1 - s45): d = r - a - allowance, c = d / s45^2.
      {[] {
         auto* S = New<TSharvelX>(104, 104, 4, true);
         S->GetBarSize()->SetScaleFactor(0.99f);
         return S;
       },
       [] {
         const double R = 50, A = R * S45, D = R - A - 2 * (1 - S45);
         return Cross(52, 52, A, D, D / 0.5);
       }(),
       "x at 0.99"},
      // The plus's half thickness is at most r - t (the whole thickness).
      {[] {
         auto* S = New<TSharvelPlus>(120, 120, 10, true);
         S->GetBarSize()->SetUnits(TSharvelDimensionUnits::Pixels);
         S->GetBarSize()->SetPixels(100);
         return S;
       },
       Plus(60, 60, 55, 45), "plus limited"},
      // A stroke thicker than r: negative half thickness, the outline inside out, not prevented.
      {[] { return New<TSharvelPlus>(100, 100, 60, true); }, Plus(50, 50, 20, -40), "plus inside out"},
      // The minus has no limit: 150 pixels in a 40-high control.
      {[] {
         auto* S = New<TSharvelMinus>(100, 40);
         S->GetBarSize()->SetUnits(TSharvelDimensionUnits::Pixels);
         S->GetBarSize()->SetPixels(150);
         return S;
       },
       Minus(50, 20, 20, 75), "minus taller than the control"},
  };
  for (const Case& C : Cases) {
    TSharvelPathShape* S = C.Make();
    ExpectVertices(S, C.E, C.What);
    S->Free();
  }
}

TEST(SharvelBarSymbols, BarSizeChangesRebuildTheOutline) {
  auto* M = New<TSharvelMinus>(100, 40);
  // Pixels changes while the scale factor is in force: the outline is rebuilt and keeps its shape.
  M->GetBarSize()->SetPixels(30);
  ExpectVertices(M, Minus(50, 20, 20, 5), "pixels changed, still scaled");
  M->GetBarSize()->SetUnits(TSharvelDimensionUnits::Pixels);
  ExpectVertices(M, Minus(50, 20, 20, 15), "switched to pixels");
  M->GetBarSize()->SetScaled(true);
  ExpectVertices(M, Minus(50, 20, 20, 5), "back to the kept scale factor");

  // Assigning the whole dimension goes through the same handler.
  TSharvelDimension Other(TSharvelDimensionUnits::ScaleFactor, 0.25f, 20);
  Other.SetScaleFactor(0.5f);
  M->SetBarSize(&Other);
  ExpectVertices(M, Minus(50, 20, 20, 10), "assigned");
  EXPECT_NE(M->GetBarSize(), &Other);  // the owned dimension is kept

  // Inside an update bracket nothing is rebuilt until the bracket closes.
  M->BeginUpdate();
  M->GetBarSize()->SetScaleFactor(0.75f);
  ExpectVertices(M, Minus(50, 20, 20, 10), "inside the update");
  M->EndUpdate();
  ExpectVertices(M, Minus(50, 20, 20, 15), "after the update");
  M->Free();
}

TEST(SharvelBarSymbols, BaseKeepsAnEmptyOutlineAndIsNotRegistered) {
  shapetest::AllShapeClasses();
  EXPECT_EQ(rtl::GetClass("TSharvelBarSymbol"), nullptr);
  auto* B = rtl::Create<TSharvelBarSymbol>();
  EXPECT_TRUE(Vertices(B).empty());
  EXPECT_FLOAT_EQ(B->GetBarSize()->GetScaleFactor(), 0.25f);
  B->Free();
  for (const char* Name : {"TSharvelCheck", "TSharvelX", "TSharvelPlus", "TSharvelMinus"}) {
    auto* S = rtl::As<TSharvelBarSymbol>(rtl::CreateObjectByName(Name));
    ASSERT_NE(S, nullptr) << Name;
    EXPECT_FALSE(S->IsSizeStored()) << Name;  // the inherited default size
    EXPECT_FALSE(Vertices(S).empty()) << Name;
    S->Free();
  }
}

TEST(SharvelBarSymbols, HitTestAgreesWithTheFill) {
  NoAntialias AA;
  std::vector<std::function<TSharvelPathShape*(TStage&)>> Makers = {
      [](TStage& S) { return S.Add<TSharvelCheck>(90, 70); },
      [](TStage& S) { return S.Add<TSharvelX>(90, 70); },
      [](TStage& S) { return S.Add<TSharvelPlus>(70, 80); },
      [](TStage& S) { return S.Add<TSharvelMinus>(90, 70); },
  };
  for (auto& Make : Makers) {
    TStage Stage(100, 90);
    TSharvelPathShape* S = Make(Stage);
    S->GetStroke()->SetKind(fmx::TBrushKind::None);
    const shapetest::THitTally Hits = shapetest::HitAgainstPaint(Stage, S);
    const int Wrong = Hits.Wrong, Painted = Hits.Painted;
    EXPECT_EQ(Wrong, 0) << S->ClassName();
    EXPECT_GT(Painted, 800) << S->ClassName();
    EXPECT_LT(Painted, int(S->Width() * S->Height()) / 2) << S->ClassName();
  }
}

TEST(SharvelBarSymbols, EmptyControlsGiveFiniteOutlines) {
  std::vector<TSharvelPathShape*> Shapes = {rtl::Create<TSharvelCheck>(), rtl::Create<TSharvelX>(),
                                            rtl::Create<TSharvelPlus>(), rtl::Create<TSharvelMinus>()};
  for (auto* S : Shapes) {
    for (float T : {0.f, 1.f, 6.f}) {
      S->SetSize(0, 0);
      S->GetStroke()->SetThickness(T);
      for (const auto& P : S->PathData().PointList())
        EXPECT_TRUE(std::isfinite(P.Point.X) && std::isfinite(P.Point.Y)) << S->ClassName() << " t " << T;
    }
    S->Free();
  }
}
