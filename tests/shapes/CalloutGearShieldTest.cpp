#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ShapeTestSupport.h"

using namespace sharvel;
using namespace shapetest;
using fmx::TPathPointKind;

namespace {

// The parsed SVG outline of a shield, before it is fitted.
class TShieldProbe : public TSharvelShield {
  OV_CLASS(TShieldProbe, TSharvelShield)
public:
  explicit TShieldProbe(rtl::TComponent* AOwner = nullptr) : TSharvelShield(AOwner) {}
  const fmx::TPathData& Svg() const { return *FSvgPath; }
};

constexpr TSharvelShieldStyle AllStyles[] = {
    TSharvelShieldStyle::Traditional, TSharvelShieldStyle::Pointed, TSharvelShieldStyle::Concave,
    TSharvelShieldStyle::Curved,      TSharvelShieldStyle::Angled,  TSharvelShieldStyle::Medieval,
    TSharvelShieldStyle::Rounded,     TSharvelShieldStyle::Badge,   TSharvelShieldStyle::Interstate,
    TSharvelShieldStyle::Route};

}  // namespace

OV_DEFINE_CLASS(TShieldProbe, "ShapeTest") {}

// --- callout -----------------------------------------------------------------------------------------

TEST(SharvelCallout, DefaultPathPointByPoint) {
  auto* C = New<TSharvelCallout>(100, 100, 1);
  ASSERT_EQ(C->Width(), 100);
  using K = TPathPointKind;
  const std::vector<std::pair<K, TPointF>> E = {
      {K::MoveTo, {10.5f, 0.5f}},      {K::LineTo, {89.5f, 0.5f}},      {K::CurveTo, {94.5f, 0.5f}},
      {K::CurveTo, {99.5f, 5.5f}},     {K::CurveTo, {99.5f, 10.5f}},    {K::LineTo, {99.5f, 68.6934f}},
      {K::CurveTo, {99.5f, 73.6934f}}, {K::CurveTo, {94.5f, 78.6934f}}, {K::CurveTo, {89.5f, 78.6934f}},
      {K::LineTo, {40.5f, 78.6934f}},  {K::LineTo, {20.5f, 98.6934f}},  {K::LineTo, {20.5f, 78.6934f}},
      {K::LineTo, {10.5f, 78.6934f}},  {K::CurveTo, {5.5f, 78.6934f}},  {K::CurveTo, {0.5f, 73.6934f}},
      {K::CurveTo, {0.5f, 68.6934f}},  {K::LineTo, {0.5f, 10.5f}},      {K::CurveTo, {0.5f, 5.5f}},
      {K::CurveTo, {5.5f, 0.5f}},      {K::CurveTo, {10.5f, 0.5f}},     {K::Close, {}}};
  const auto& P = C->PathData().PointList();
  ASSERT_EQ(P.size(), E.size());
  for (size_t I = 0; I < E.size(); ++I) {
    EXPECT_EQ(P[I].Kind, E[I].first) << I;
    if (E[I].first == K::Close) continue;
    EXPECT_NEAR(P[I].Point.X, E[I].second.X, 1e-4) << I;
    EXPECT_NEAR(P[I].Point.Y, E[I].second.Y, 1e-4) << I;
  }
  C->Free();
}

// Every cell of the pointer table, in the default 100 x 100 callout with stroke 1 (shape rectangle 0.5 to
// 99.5, size 20, offset 10, radius 10, tip pull-in 0.8066): the moved edge lies at 21.3066 or 78.6934.
TEST(SharvelCallout, PointerOnEverySideAndAlignment) {
  const float Lo = 21.3066f, Hi = 78.6934f, TipLo = 1.3066f, TipHi = 98.6934f;
  using A = TSharvelCalloutAlignment;
  struct Case {
    TSide Side;
    A Align;
    size_t At;  // index of the pointer's first point in the path
    std::vector<TPointF> Points;
  } Cases[] = {
      {TSide::Top, A::Leading, 1, {{20.5f, Lo}, {20.5f, TipLo}, {40.5f, Lo}}},
      {TSide::Top, A::Center, 1, {{40, Lo}, {50, TipLo}, {60, Lo}}},
      {TSide::Top, A::Trailing, 1, {{59.5f, Lo}, {79.5f, TipLo}, {79.5f, Lo}}},
      {TSide::Right, A::Leading, 5, {{Hi, 20.5f}, {TipHi, 20.5f}, {Hi, 40.5f}}},
      {TSide::Right, A::Center, 5, {{Hi, 40}, {TipHi, 50}, {Hi, 60}}},
      {TSide::Right, A::Trailing, 5, {{Hi, 59.5f}, {TipHi, 79.5f}, {Hi, 79.5f}}},
      {TSide::Bottom, A::Leading, 9, {{40.5f, Hi}, {20.5f, TipHi}, {20.5f, Hi}}},
      {TSide::Bottom, A::Center, 9, {{60, Hi}, {50, TipHi}, {40, Hi}}},
      {TSide::Bottom, A::Trailing, 9, {{79.5f, Hi}, {79.5f, TipHi}, {59.5f, Hi}}},
      {TSide::Left, A::Leading, 13, {{Lo, 40.5f}, {TipLo, 20.5f}, {Lo, 20.5f}}},
      {TSide::Left, A::Center, 13, {{Lo, 60}, {TipLo, 50}, {Lo, 40}}},
      {TSide::Left, A::Trailing, 13, {{Lo, 79.5f}, {TipLo, 79.5f}, {Lo, 59.5f}}},
  };
  auto* C = New<TSharvelCallout>(100, 100, 1);
  for (const Case& K : Cases) {
    C->SetCalloutSide(K.Side);
    C->SetCalloutAlignment(K.Align);
    const std::string What = std::to_string(int(K.Side)) + "/" + std::to_string(int(K.Align));
    const auto& P = C->PathData().PointList();
    ASSERT_EQ(P.size(), 21u) << What;
    for (size_t I = 0; I < 3; ++I) {
      EXPECT_EQ(P[K.At + I].Kind, TPathPointKind::LineTo) << What;
      EXPECT_NEAR(P[K.At + I].Point.X, K.Points[I].X, 1e-4) << What << " point " << I;
      EXPECT_NEAR(P[K.At + I].Point.Y, K.Points[I].Y, 1e-4) << What << " point " << I;
    }
    // Only the edge on the pointer's side moves: the body's other edges stay on the shape rectangle.
    const TRectF B = C->PathData().GetBounds();
    EXPECT_NEAR(B.Left, K.Side == TSide::Left ? TipLo : 0.5f, 1e-4) << What;
    EXPECT_NEAR(B.Bottom, K.Side == TSide::Bottom ? TipHi : 99.5f, 1e-4) << What;
  }
  C->Free();
}

TEST(SharvelCallout, SquareCornersAndNoStroke) {
  auto* C = New<TSharvelCallout>(100, 100, 1);
  C->SetCornerRadius(0);
  int Curves = 0;
  for (const auto& P : C->PathData().PointList()) Curves += P.Kind == TPathPointKind::CurveTo;
  EXPECT_EQ(Curves, 0);
  EXPECT_EQ(Vertices(C)[0], TPointF(0.5f, 0.5f));  // the lines meet at the body's corners
  // Thickness 0: no pull-in, the tip touches the shape rectangle's edge.
  C->GetStroke()->SetThickness(0);
  EXPECT_NEAR(C->PathData().GetBounds().Bottom, 100, 1e-5);
  // A radius of 0 or less gives square corners; a negative one enters the outline unchanged.
  C->SetCornerRadius(-5);
  EXPECT_EQ(Vertices(C)[0], TPointF(-5, 0));
  C->Free();
}

// --- gear ----------------------------------------------------------------------------------------------

TEST(SharvelGear, FirstPointsHoleAndCounts) {
  auto* G = New<TSharvelGear>(50, 50, 1);
  const auto V = Vertices(G);
  ASSERT_GE(V.size(), 5u);
  const std::vector<TPointF> First = {F(22.8647, 0.5932), F(27.1353, 0.5932), F(29.7558, 7.2511), F(32.7656, 8.3466),
                                      F(39.0526, 4.9308)};
  for (size_t I = 0; I < First.size(); ++I) {
    EXPECT_NEAR(V[I].X, First[I].X, 1e-3) << I;
    EXPECT_NEAR(V[I].Y, First[I].Y, 1e-3) << I;
  }
  EXPECT_EQ(Figures(G), 2);
  const auto B = FigureBounds(G->PathData());
  ExpectRect(B[1], {17.65f, 17.65f, 32.35f, 32.35f}, "hole");
  EXPECT_EQ(G->PathData().PointList()[36].Kind, TPathPointKind::Close);  // 9 teeth of 4 points

  struct Case {
    int Set, Cogs;
  } Counts[] = {{3, 6}, {12, 12}, {-7, 6}, {2147483647, TSharvelGear::MaxCogs}};
  G->SetShowHole(false);
  for (auto [Set, Cogs] : Counts) {
    G->SetCogs(Set);
    EXPECT_EQ(G->GetCogs(), Cogs) << Set;
    EXPECT_EQ(Vertices(G).size(), size_t(4 * Cogs)) << Set;
  }
  // A hole in pixels is a diameter.
  G->SetShowHole(true);
  G->GetHoleSize()->SetScaled(false);
  EXPECT_NEAR(FigureBounds(G->PathData()).back().Width(), 15, 1e-3);
  G->Free();
}

TEST(SharvelGear, CircularAndCentredInAnyRectangle) {
  auto* G = New<TSharvelGear>(101, 51, 1);  // shape rectangle 100 x 50
  const TRectF B = FigureBounds(G->PathData())[0];
  EXPECT_NEAR(B.Top, 0.5, 0.1);       // the tooth at the top reaches the edge
  EXPECT_LT(B.Width(), 50.001);  // outer radius 25: half the height, not the width
  EXPECT_GT(B.Height(), 48);
  EXPECT_NEAR((B.Left + B.Right) / 2, 50.5, 1e-3);
  // A cog deeper than the outer radius puts the roots beyond the centre; the outline stays finite.
  G->GetCogSize()->SetScaled(false);
  G->GetCogSize()->SetPixels(40);
  for (const TPointF& P : Vertices(G)) EXPECT_TRUE(std::isfinite(P.X) && std::isfinite(P.Y));
  G->Free();
}

// --- shield --------------------------------------------------------------------------------------------

TEST(SharvelShield, TenOutlinesParseToOneClosedFigure) {
  shapetest::AllShapeClasses();
  auto* S = rtl::Create<TShieldProbe>();
  for (TSharvelShieldStyle Style : AllStyles) {
    S->SetShieldStyle(Style);
    const std::string What = rtl::TypeInfoOf<TSharvelShieldStyle>()->GetEnumName(int(Style));
    const fmx::TPathData& P = S->Svg();
    int Moves = 0;
    for (const auto& Q : P.PointList()) Moves += Q.Kind == TPathPointKind::MoveTo;
    EXPECT_EQ(Moves, 1) << What;
    EXPECT_EQ(P.PointList().back().Kind, TPathPointKind::Close) << What;
    // Each design in a box of about 2835 x 3335 units.
    const TRectF B = P.GetBounds();
    EXPECT_GT(B.Left, -5) << What;
    EXPECT_GT(B.Top, -5) << What;
    EXPECT_NEAR(B.Width(), 2835, 20) << What;
    EXPECT_NEAR(B.Height(), 3335, 20) << What;
    // Fitted with its proportions into the shape rectangle: inside it, touching one pair of sides.
    const TRectF R = S->GetShapeRect(), O = S->PathData().GetBounds();
    EXPECT_TRUE(O.Left >= R.Left - 1e-3 && O.Right <= R.Right + 1e-3 && O.Top >= R.Top - 1e-3 &&
                O.Bottom <= R.Bottom + 1e-3)
        << What;
    EXPECT_NEAR(O.Height(), R.Height() - S->PointOffsetTop() - S->PointOffsetBottom(), 1e-2) << What;
  }
  S->Free();
}

TEST(SharvelShield, AllowancesFollowTheStroke) {
  auto* S = New<TSharvelShield>(200, 120, 4);  // the height limits the fitted outline
  S->SetShieldStyle(TSharvelShieldStyle::Route);
  EXPECT_EQ(S->PointOffsetTop(), 1);
  EXPECT_EQ(S->PointOffsetBottom(), 2);
  EXPECT_EQ(S->PointOffsetSides(), 2);
  const TRectF R = S->GetShapeRect();
  EXPECT_NEAR(S->PathData().GetBounds().Top, R.Top + 1, 1e-3);
  EXPECT_NEAR(S->PathData().GetBounds().Bottom, R.Bottom - 2, 1e-3);
  // A later change of the thickness (by stroke scaling too) takes new allowances at once.
  S->GetStroke()->SetThickness(8);
  EXPECT_EQ(S->PointOffsetTop(), 2);
  EXPECT_EQ(S->PointOffsetSides(), 4);
  EXPECT_NEAR(S->PathData().GetBounds().Bottom, S->GetShapeRect().Bottom - 4, 1e-3);
  S->SetScaleStrokeThickness(true);
  S->SetSize(400, 240);
  EXPECT_EQ(S->GetStroke()->GetThickness(), 16);
  EXPECT_EQ(S->PointOffsetBottom(), 8);
  // Setting the current style again changes nothing.
  const std::string Before = S->PathData().GetPathString();
  S->SetShieldStyle(TSharvelShieldStyle::Route);
  EXPECT_EQ(S->PathData().GetPathString(), Before);
  S->SetShieldStyle(TSharvelShieldStyle::Pointed);
  EXPECT_EQ(S->PointOffsetTop() + S->PointOffsetBottom() + S->PointOffsetSides(), 0);
  EXPECT_NE(S->PathData().GetPathString(), Before);
  S->Free();
}

// Stretched, the outline fills the shrunk rectangle exactly, with the stroke drawn or not.
TEST(SharvelShield, StretchFillsTheShrunkRectangle) {
  for (bool Stroked : {true, false})
    for (auto [W, H] : {std::pair{200.f, 60.f}, {60.f, 200.f}}) {
      auto* S = New<TSharvelShield>(W, H, 4, Stroked);
      S->SetShieldStyle(TSharvelShieldStyle::Route);
      S->SetStretch(true);
      const TRectF R = S->GetShapeRect();
      const TRectF Q(R.Left + 2, R.Top + 1, R.Right - 2, R.Bottom - 2);
      ExpectRect(S->PathData().GetBounds(), Q, std::to_string(W) + (Stroked ? " stroked" : " bare"), 1e-2);
      S->Free();
    }
}

// --- all three ----------------------------------------------------------------------------------------

TEST(SharvelCalloutGearShield, HitTestAgreesWithTheFill) {
  NoAntialias AA;
  std::vector<std::function<TSharvelPathShape*(TStage&)>> Makers = {
      [](TStage& S) { return S.Add<TSharvelCallout>(90, 75); },
      [](TStage& S) {
        auto* C = S.Add<TSharvelCallout>(95, 70);
        C->SetCalloutSide(TSide::Right);
        C->SetCalloutAlignment(TSharvelCalloutAlignment::Trailing);
        return C;
      },
      [](TStage& S) { return S.Add<TSharvelGear>(80, 80); },
  };
  for (TSharvelShieldStyle Style : AllStyles)
    Makers.push_back([Style](TStage& S) {
      auto* Sh = S.Add<TSharvelShield>(70, 80);
      Sh->SetShieldStyle(Style);
      return Sh;
    });
  for (auto& Make : Makers) {
    TStage Stage(100, 80);
    TSharvelPathShape* S = Make(Stage);
    S->GetStroke()->SetKind(fmx::TBrushKind::None);
    const THitTally Hits = HitAgainstPaint(Stage, S);
    EXPECT_EQ(Hits.Wrong, 0) << S->ClassName();
    EXPECT_GT(Hits.Painted, 1500) << S->ClassName();
    EXPECT_LT(Hits.Painted, int(S->Width() * S->Height())) << S->ClassName();
  }
}

TEST(SharvelCalloutGearShield, RoundTripThroughAFormFile) {
  shapetest::AllShapeClasses();
  auto* C = rtl::Create<TSharvelCallout>();
  C->SetCalloutAlignment(TSharvelCalloutAlignment::Trailing);
  C->SetCalloutOffset(0);
  C->SetCalloutSide(TSide::Top);
  C->SetCalloutSize(12.5f);
  C->SetCornerRadius(-1);
  std::string T = ExpectRoundTrip(C);
  for (const char* L : {"CalloutAlignment = Trailing", "CalloutOffset = 0", "CalloutSide = Top", "CalloutSize = 12.5",
                        "CornerRadius = -1"})
    EXPECT_TRUE(HasLine(T, L)) << L << "\n" << T;
  C->Free();

  auto* G = rtl::Create<TSharvelGear>();
  G->SetCogs(7);
  G->GetCogSize()->SetScaled(false);
  G->GetCogSize()->SetPixels(4);
  G->GetHoleSize()->SetScaleFactor(0);
  G->SetShowHole(false);
  T = ExpectRoundTrip(G);
  for (const char* L : {"Cogs = 7", "CogSize.Units = Pixels", "CogSize.Pixels = 4", "HoleSize.ScaleFactor = 0",
                        "ShowHole = False"})
    EXPECT_TRUE(HasLine(T, L)) << L << "\n" << T;
  G->Free();

  auto* S = rtl::Create<TSharvelShield>();
  S->SetShieldStyle(TSharvelShieldStyle::Interstate);
  T = ExpectRoundTrip(S);
  EXPECT_TRUE(HasLine(T, "ShieldStyle = Interstate")) << T;
  EXPECT_FALSE(HasName(T, "Stretch"));  // public, not published
  S->Free();
}
