#include <gtest/gtest.h>

#include <cmath>

#include "Loomwatch/Source/OvDebugGr32Painting.h"
#include "Shared/OvColorUtils.h"
#include "Shared/OvGR32Helpers.h"
#include "vcl/Graphics.h"

namespace {

using namespace loomwatch;

constexpr vcl::TColor Paper = vcl::clWhite;

// A bitmap of the given size filled with Paper, painted on through its canvas.
struct TSheet {
  vcl::TBitmap Bitmap;
  TSheet(int W, int H) : Bitmap(W, H) { Bitmap.Fill(Paper); }
  vcl::TCanvas* Canvas() { return Bitmap.GetCanvas(); }
  vcl::TColor At(int X, int Y) const { return Bitmap.GetPixel(X, Y); }
  vcl::TColor At(double X, double Y) const { return At(static_cast<int>(std::floor(X)), static_cast<int>(std::floor(Y))); }
};

vcl::TColor Blend(vcl::TColor A, vcl::TColor B, double X) {
  return gr32::WinColor(penmark::BlendColors(gr32::Color32(A) | 0xFF000000u, gr32::Color32(B) | 0xFF000000u, X));
}

// The pixel of the glyph (16 high, unit 7: centre (8, 8)) deepest inside the sector between two angles
// (degrees counter-clockwise on the screen) within a radius: the one farthest from both sides.
std::pair<int, int> DeepestIn(double From, double To, double MaxRadius) {
  std::pair<int, int> Best{0, 0};
  double BestDepth = -1;
  for (int Y = 0; Y < 16; ++Y)
    for (int X = 0; X < 16; ++X) {
      const double DX = X + 0.5 - 8, DY = 8 - (Y + 0.5), R = std::hypot(DX, DY);
      double A = std::atan2(DY, DX) * 180 / M_PI;
      if (A < 0) A += 360;
      if (R > MaxRadius || A < From || A > To) continue;
      const double Depth = std::min({R * std::sin((A - From) * M_PI / 180), R * std::sin((To - A) * M_PI / 180), MaxRadius - R});
      if (Depth > BestDepth) BestDepth = Depth, Best = {X, Y};
    }
  return Best;
}

TEST(Painting, BreakpointGlyphGeometry) {
  const TBreakpointGeometry G = BreakpointGeometry(16, GlyphUnit);
  EXPECT_EQ(G.Center.X, 8.0f);
  EXPECT_EQ(G.Center.Y, 8.0f);
  EXPECT_EQ(G.Radius, 7.0f);
  EXPECT_EQ(G.Square, rtl::TRect(0, 1, 15, 16));  // half-size 7, odd: one more right and down
  EXPECT_EQ(BreakpointGeometry(12, GlyphUnit).Square, rtl::TRect(2, 1, 13, 12));  // half-size 5 from the height
  EXPECT_EQ(BreakpointGeometry(20, GlyphUnit).Square, rtl::TRect(0, 3, 15, 18));
}

TEST(Painting, AnEnabledBreakpointWithoutThreadIsAWheelAndWithOneADisc) {
  TSheet Wheel(30, 16);
  PaintBreakpointGlyph(Wheel.Canvas(), rtl::TRect(0, 0, 30, 16), 1, 0, NoThreadColor, nullptr);
  // Segment i spans 22 i .. 22 (i + 1) degrees in hue i / 16; the last 8 degrees stay unpainted.
  for (int I : {0, 3, 8, 15}) {
    auto [X, Y] = DeepestIn(22 * I, 22 * I + 22, 6.5);
    EXPECT_EQ(Wheel.At(X, Y), vcl::ColorToRGB(penmark::HSPToColor(I / 16.0, 1, 0.5))) << "segment " << I;
  }
  // The gap is 8 degrees, under a pixel wide even at the rim: paper shows through there.
  auto [GapX, GapY] = DeepestIn(352, 360, 7);
  auto Sum = [](vcl::TColor C) { return vcl::GetRValue(C) + vcl::GetGValue(C) + vcl::GetBValue(C); };
  EXPECT_GT(Sum(Wheel.At(GapX, GapY)), Sum(vcl::ColorToRGB(penmark::HSPToColor(15 / 16.0, 1, 0.5))) + 150);
  EXPECT_EQ(Wheel.At(20, 8), Paper);  // nothing right of the glyph

  const vcl::TColor Thread = vcl::RGB(40, 120, 200);
  TSheet Disc(16, 16), Marked(16, 16);
  PaintBreakpointGlyph(Disc.Canvas(), rtl::TRect(0, 0, 16, 16), 1, 0, Thread, nullptr);
  PaintBreakpointGlyph(Marked.Canvas(), rtl::TRect(0, 0, 16, 16), 1, 1, Thread, nullptr);
  EXPECT_EQ(Disc.At(8, 8), Thread);
  EXPECT_EQ(Marked.At(8, 8), Thread);
  // On the execution-point line the disc gets a white outline.
  EXPECT_GT(vcl::GetGValue(Marked.At(14, 8)), vcl::GetGValue(Disc.At(14, 8)) + 40);

  // The wheel's marker: a white ring around smaller segments.
  TSheet Ring(16, 16);
  PaintBreakpointGlyph(Ring.Canvas(), rtl::TRect(0, 0, 16, 16), 1, 1, NoThreadColor, nullptr);
  const int RX = 7, RY = 1;  // on the rim at the top
  EXPECT_EQ(Ring.At(RX, RY), vcl::clWhite);
  auto [IX, IY] = DeepestIn(88, 110, 5.5);
  EXPECT_EQ(Ring.At(IX, IY), vcl::ColorToRGB(penmark::HSPToColor(4 / 16.0, 1, 0.5)));
}

TEST(Painting, DisabledInvalidAddDeleteAndToggleGlyphs) {
  const rtl::TRect R(0, 0, 16, 16);
  TSheet Disabled(16, 16), Invalid(16, 16), Add(16, 16), AddDisabled(16, 16), Delete(16, 16), Toggle(16, 16);
  PaintBreakpointGlyph(Disabled.Canvas(), R, 2, 0, NoThreadColor, nullptr);
  PaintBreakpointGlyph(Invalid.Canvas(), R, 3, 0, NoThreadColor, nullptr);
  PaintBreakpointGlyph(Add.Canvas(), R, 1, 2, NoThreadColor, nullptr);
  PaintBreakpointGlyph(AddDisabled.Canvas(), R, 2, 2, NoThreadColor, nullptr);
  PaintBreakpointGlyph(Delete.Canvas(), R, 1, 3, NoThreadColor, nullptr);
  PaintBreakpointGlyph(Toggle.Canvas(), R, 1, 4, NoThreadColor, nullptr);

  EXPECT_EQ(Disabled.At(8, 8), vcl::RGB(0x7F, 0x7F, 0x7F));
  // Invalid: grey, crossed in silver with the canvas pen (width 3) corner to corner of the inner
  // square shrunk by 3 + 1 pixels.
  EXPECT_EQ(Invalid.At(7, 8), vcl::clSilver);
  EXPECT_EQ(Invalid.At(6, 7), vcl::clSilver);
  EXPECT_EQ(Invalid.At(9, 7), vcl::clSilver);
  EXPECT_EQ(Invalid.At(8, 3), vcl::RGB(0x7F, 0x7F, 0x7F));

  // Add: a faded disc (red, or grey with the disabled state) with a green plus whose inner stroke is
  // the green faded too.
  const vcl::TColor Green = vcl::RGB(0, 157, 44);
  EXPECT_EQ(Add.At(4, 4), Blend(vcl::clRed, Paper, 0.5));
  EXPECT_EQ(AddDisabled.At(4, 4), Blend(vcl::RGB(0x7F, 0x7F, 0x7F), Paper, 0.5));
  EXPECT_EQ(Add.At(6, 3), Green);  // the outer stroke of the vertical bar (x 6 .. 9)
  EXPECT_EQ(Add.At(7, 8), vcl::ColorToRGB(penmark::MixColors(Green, Paper, 0.5)));
  // Delete: a faded disc with a red X.
  EXPECT_EQ(Delete.At(7, 8), vcl::RGB(194, 26, 0));
  EXPECT_EQ(Delete.At(7, 4), Blend(vcl::clRed, Paper, 0.5));
  // Toggle: red and grey halves split on the diagonal.
  EXPECT_EQ(Toggle.At(11, 5), vcl::clRed);
  EXPECT_EQ(Toggle.At(4, 11), vcl::RGB(0x7F, 0x7F, 0x7F));
}

TEST(Painting, CallStackTagsPointLeftWithTheirDot) {
  const vcl::TColor Tag = vcl::RGB(200, 60, 20);
  const rtl::TRect R(10, 2, 70, 18);  // 60 x 16: e = 8
  TSheet Top(80, 20), Adjacent(80, 20), Lower(80, 20), Dark(80, 20);
  PaintCallStackTag(Top.Canvas(), R, Tag, Paper, false, true, nullptr, "");
  PaintCallStackTag(Adjacent.Canvas(), R, Tag, Paper, true, true, nullptr, "");
  PaintCallStackTag(Lower.Canvas(), R, Tag, Paper, false, false, nullptr, "");
  Dark.Bitmap.Fill(vcl::clBlack);
  PaintCallStackTag(Dark.Canvas(), R, Tag, vcl::clBlack, false, false, nullptr, "");

  EXPECT_EQ(Top.At(60, 10), Tag);
  EXPECT_EQ(Top.At(68, 10), Tag);
  EXPECT_EQ(Adjacent.At(68, 10), Paper) << "the notch of an adjacent tag";
  EXPECT_EQ(Top.At(11, 3), Paper) << "outside the left tip";
  EXPECT_EQ(Top.At(9, 10), Paper);
  EXPECT_EQ(Top.At(71, 10), Paper);
  // Lower entries: the body is the colour blended with the background (0.8 on light, 0.6 on dark).
  EXPECT_EQ(Lower.At(60, 10), Blend(Tag, Paper, 0.8));
  EXPECT_EQ(Dark.At(60, 10), Blend(Tag, vcl::clBlack, 0.6));
  // The dot: radius 6 at x = 10 + 6 + 0.9 * 8 without text; filled with the tag colour.
  EXPECT_EQ(Lower.At(23, 10), Tag);
  EXPECT_EQ(Top.At(23, 10), Tag);
  EXPECT_GT(vcl::GetGValue(Top.At(29, 10)), vcl::GetGValue(Tag) + 40) << "its outline in the background colour";
}

// The columns in which two sheets differ: first and last (-1, -1 when they do not).
std::pair<int, int> DifferingColumns(const TSheet& A, const TSheet& B) {
  int First = -1, Last = -1;
  for (int X = 0; X < A.Bitmap.GetWidth(); ++X)
    for (int Y = 0; Y < A.Bitmap.GetHeight(); ++Y)
      if (A.At(X, Y) != B.At(X, Y)) {
        if (First < 0) First = X;
        Last = X;
      }
  return {First, Last};
}

TEST(Painting, TagAndBadgeTextsEndWhereTheyShould) {
  vcl::TFont Font;
  Font.SetColor(vcl::clBlack);
  const vcl::TColor Tag = vcl::RGB(200, 60, 20);
  const rtl::TRect R(10, 2, 110, 18);  // e = 8
  // The dot moves by 0.1 e when there is a text, so both sheets carry one.
  TSheet Plain(120, 20), Texted(120, 20), Adjacent(120, 20), PlainAdjacent(120, 20);
  PaintCallStackTag(Plain.Canvas(), R, Tag, Paper, false, false, &Font, " ");
  PaintCallStackTag(Texted.Canvas(), R, Tag, Paper, false, false, &Font, "Main");
  PaintCallStackTag(PlainAdjacent.Canvas(), R, Tag, Paper, true, false, &Font, " ");
  PaintCallStackTag(Adjacent.Canvas(), R, Tag, Paper, true, false, &Font, "Main");
  auto [First, Last] = DifferingColumns(Plain, Texted);
  EXPECT_GT(First, 30);
  EXPECT_LE(Last, 110 - 8 - 3 - 1);
  EXPECT_GE(Last, 110 - 8 - 3 - 4);
  auto [AFirst, ALast] = DifferingColumns(PlainAdjacent, Adjacent);
  EXPECT_EQ(ALast - Last, 8) << "an adjacent tag's text ends e further right";
  EXPECT_EQ(AFirst - First, 8);
  EXPECT_EQ(Texted.Canvas()->GetFont()->GetColor(), vcl::TFont().GetColor()) << "the canvas keeps its own font";

  TSheet Badge(80, 20), TextBadge(80, 20);
  PaintMarkerBadge(Badge.Canvas(), "", rtl::TRect(0, 2, 70, 18), 255, &Font, vcl::clYellow);
  PaintMarkerBadge(TextBadge.Canvas(), "7", rtl::TRect(0, 2, 70, 18), 255, &Font, vcl::clYellow);
  const int XWidth = TextBadge.Canvas()->TextWidth("X");
  EXPECT_LE(DifferingColumns(Badge, TextBadge).second, 70 - static_cast<int>(std::lround(2.2 * XWidth)) + 1 - 1);
  EXPECT_GE(DifferingColumns(Badge, TextBadge).first, 0);
}

TEST(Painting, MarkerBadgeStripAndFilledCircle) {
  const vcl::TColor Mark = vcl::RGB(30, 90, 180);
  TSheet Badge(40, 20), Faint(40, 20);
  PaintMarkerBadge(Badge.Canvas(), "", rtl::TRect(5, 2, 35, 18), 255, nullptr, Mark);
  PaintMarkerBadge(Faint.Canvas(), "", rtl::TRect(5, 2, 35, 18), 128, nullptr, Mark);
  EXPECT_EQ(Badge.At(6, 10), Mark);
  EXPECT_EQ(Badge.At(32, 10), Mark);   // the flag's point
  EXPECT_EQ(Badge.At(33, 3), Paper);   // cut away above the point
  EXPECT_EQ(Badge.At(4, 10), Paper);
  const vcl::TColor F = Faint.At(10, 10);
  EXPECT_NEAR(vcl::GetRValue(F), (30 + 255) / 2, 2);
  EXPECT_NEAR(vcl::GetBValue(F), (180 + 255) / 2, 2);

  // The strip: the colour blended 0.7 into the background, at alpha 0x80, darkening a light
  // background; the first and last rows 0.4 at alpha 0xBC.
  TSheet Strip(20, 10);
  Strip.Bitmap.SetPixel(5, 5, vcl::RGB(100, 100, 100));
  PaintExecutionPointStrip(Strip.Canvas(), vcl::clBlack, Paper, rtl::TRect(2, 1, 18, 9));
  auto Darken = [](int D, int S, int A) { return D + (std::min(D, S) - D) * A / 255; };
  const int Fill = vcl::GetRValue(Blend(vcl::clBlack, Paper, 0.7)), Edge = vcl::GetRValue(Blend(vcl::clBlack, Paper, 0.4));
  EXPECT_EQ(vcl::GetRValue(Strip.At(10, 4)), Darken(255, Fill, 0x80));
  EXPECT_EQ(vcl::GetRValue(Strip.At(10, 1)), Darken(255, Edge, 0xBC));
  EXPECT_EQ(vcl::GetRValue(Strip.At(10, 8)), Darken(255, Edge, 0xBC));
  EXPECT_EQ(vcl::GetRValue(Strip.At(5, 5)), Darken(100, Fill, 0x80)) << "a darker pixel below stays darker";
  EXPECT_EQ(Strip.At(1, 4), Paper);
  EXPECT_EQ(Strip.At(10, 9), Paper);

  TSheet Circle(20, 20);
  PaintFilledCircle(Circle.Canvas(), rtl::TRect(0, 0, 20, 20), vcl::clBlack, Mark);
  EXPECT_EQ(Circle.At(10, 10), Mark);
  EXPECT_EQ(Circle.At(1, 1), Paper);
  EXPECT_EQ(Circle.At(0, 10), Paper) << "inset by 2";
  EXPECT_NE(Circle.At(1, 10), Paper) << "the outline, half on this pixel";
}

}  // namespace
