// The colour formulas and glyph geometry the debugger's painting relies on.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Shared/OvColorUtils.h"
#include "Shared/OvGR32Helpers.h"
#include "rtl/Exceptions.h"

namespace {

using namespace penmark;
using vcl::RGB;

TEST(OvColorUtils, FormulaTable) {
  struct {
    const char* What;
    vcl::TColor Got, Expected;
  } Cases[] = {
      {"InterpolateColor black-white 0.5 truncates", InterpolateColor(vcl::clBlack, vcl::clWhite, 0.5), RGB(127, 127, 127)},
      {"InterpolateColor at 0 is the first", InterpolateColor(vcl::clRed, vcl::clBlue, 0), vcl::clRed},
      {"InterpolateColor resolves system colours", InterpolateColor(vcl::clWindow, vcl::clWindow, 0.3), vcl::clWhite},
      {"HSPToColor red at P 0.5", HSPToColor(0, 1, 0.5), RGB(static_cast<uint8_t>(std::trunc(std::sqrt(0.25 / 0.299) * 255)), 0, 0)},
      {"HSPToColor red is 233", HSPToColor(0, 1, 0.5), RGB(233, 0, 0)},
      {"HSPToColor grey", HSPToColor(0.3, 0, 0.5), RGB(127, 127, 127)},
      {"MixColors red-white 0.5", MixColors(vcl::clRed, vcl::clWhite, 0.5), RGB(255, 128, 128)},
      {"MixColors towards black keeps the hue", MixColors(vcl::clRed, vcl::clBlack, 0.5), RGB(128, 0, 0)},
      {"HSLToColor of ColorToHSL", [] { THSL H; ColorToHSL(RGB(10, 200, 90), H); return HSLToColor(H); }(), RGB(10, 200, 90)},
  };
  for (const auto& C : Cases) EXPECT_EQ(C.Got, C.Expected) << C.What;

  THSL Red, White, Mixed;
  ColorToHSL(vcl::clRed, Red);
  // White keeps the hue and saturation of red, so only the lightness can move: halfway between 0.5
  // and 1 is 0.75.
  White = Red;
  White.L = 1;
  InterpolateHSL(Red, White, Mixed, 0.5);
  EXPECT_FLOAT_EQ(Mixed.H, 0);
  EXPECT_FLOAT_EQ(Mixed.S, 1);
  EXPECT_FLOAT_EQ(Mixed.L, 0.75f);
  // HSP keeps its perceived brightness across hues.
  for (double H : {0.0, 0.2, 0.45, 0.6, 0.8, 0.95}) {
    const vcl::TColor C = HSPToColor(H, 0.6, 0.5);
    // Works the brightness back out of the finished colour as the root of the weighted squares of
    // its channels. The tolerance of 0.01 covers what is lost when the channels become whole
    // bytes.
    const double P = std::sqrt(0.299 * std::pow(vcl::GetRValue(C) / 255.0, 2) + 0.587 * std::pow(vcl::GetGValue(C) / 255.0, 2) +
                               0.114 * std::pow(vcl::GetBValue(C) / 255.0, 2));
    EXPECT_NEAR(P, 0.5, 0.01) << H;
  }
}

TEST(OvColorUtils, NearGreyAndAmountChecks) {
  // Green differs from the equal red and blue by 14, 15, 30, 0 and 55. A difference of 15 still
  // counts as grey, 30 does not.
  struct {
    uint8_t R, G, B;
    bool Grey;
  } Cases[] = {{100, 114, 100, true}, {100, 115, 100, true}, {100, 130, 100, false}, {0, 0, 0, true}, {255, 200, 255, false}};
  for (const auto& C : Cases) EXPECT_EQ(IsNearGrey(RGB(C.R, C.G, C.B)), C.Grey) << int(C.R) << "," << int(C.G) << "," << int(C.B);
  THSL A, Out;
  EXPECT_THROW(InterpolateHSL(A, A, Out, 1.5), rtl::EAssertionFailed);
  EXPECT_THROW(MixColors(vcl::clRed, vcl::clWhite, -0.1), rtl::EAssertionFailed);
  // Caught by hand because the start of the message matters too; rfind with position 0 matches
  // only at the very beginning.
  try {
    InterpolateColor(vcl::clRed, vcl::clWhite, 2);
    FAIL();
  } catch (const rtl::EAssertionFailed& E) {
    EXPECT_EQ(std::string(E.what()).rfind("Interpolation out of range", 0), 0u) << E.what();
  }
  EXPECT_THROW(BlendColors(0, 0, 1.01), rtl::EAssertionFailed);
}

TEST(OvGR32Helpers, BlendLightnessAndSteps) {
  // An amount of 0 gives the first colour unchanged and 1 the second.
  EXPECT_EQ(BlendColors(0xFFFF0000, 0xFF0000FF, 0), 0xFFFF0000u);
  EXPECT_EQ(BlendColors(0xFFFF0000, 0xFF0000FF, 1), 0xFF0000FFu);
  // W = Trunc(0.5 x 255) = 127 of the first colour.
  EXPECT_EQ(BlendColors(0xFFFF0000, 0xFF000000, 0.5), 0xFF7F0000u);
  EXPECT_TRUE(IsLightColor(0xFFFFFFFF));
  // The two greys are neighbours, so together they pin the border: 0x80 is light and 0x7F is not.
  EXPECT_TRUE(IsLightColor(0xFF808080));
  EXPECT_FALSE(IsLightColor(0xFF7F7F7F));
  EXPECT_EQ(EllipseSteps(0), 2);
  // Only the size of the radius counts, not its sign, so a rectangle turned inside out still gets
  // enough points.
  EXPECT_EQ(EllipseSteps(-10), EllipseSteps(10));
  EXPECT_LT(EllipseSteps(4), EllipseSteps(40));
  // Radii whose formula gives no number, or far too many points, stay within the bounds.
  struct {
    float Radius;
    int Steps;
  } Bounded[] = {{std::nanf(""), MinEllipseSteps},
                 {std::numeric_limits<float>::infinity(), MaxEllipseSteps},
                 {-std::numeric_limits<float>::infinity(), MaxEllipseSteps},
                 {1e15f, MaxEllipseSteps},
                 {std::numeric_limits<float>::max(), MaxEllipseSteps},
                 {std::numeric_limits<float>::denorm_min(), MinEllipseSteps}};
  // Converting NaN, infinity or a float beyond the range of int to int is undefined, so the bounds
  // have to be applied before the conversion. NaN ends at the minimum, both infinities at the
  // maximum.
  for (const auto& B : Bounded) EXPECT_EQ(EllipseSteps(B.Radius), B.Steps) << B.Radius;
  EXPECT_LT(EllipseSteps(50000), MaxEllipseSteps) << "ordinary radii keep the formula";
}

TEST(OvGR32Helpers, ChevronGeometryIn16Pixels) {
  // The middle point is the tip. The third reaches half a pixel beyond the mirror image of the
  // first: (4, 12) becomes (3.5, 12.5).
  const TChevronGeometry R = ChevronRightGeometry(rtl::TRect(0, 0, 16, 16));
  EXPECT_EQ(R.Passes, 2);
  EXPECT_FLOAT_EQ(R.Q, 4);
  EXPECT_FLOAT_EQ(R.H, 2);
  EXPECT_EQ(R.Points[0], (gr32::TFloatPoint{4, 4}));
  EXPECT_EQ(R.Points[1], (gr32::TFloatPoint{8, 8}));
  EXPECT_EQ(R.Points[2], (gr32::TFloatPoint{3.5f, 12.5f}));
  const TChevronGeometry D = ChevronDownGeometry(rtl::TRect(0, 0, 16, 16));
  // The down chevron has points of its own and is not the right one with X and Y exchanged: its
  // tip is at (6, 8), not at (8, 8).
  EXPECT_EQ(D.Points[0], (gr32::TFloatPoint{2, 4}));
  EXPECT_EQ(D.Points[1], (gr32::TFloatPoint{6, 8}));
  EXPECT_EQ(D.Points[2], (gr32::TFloatPoint{11.5f, 3.5f}));
  // Larger rectangles take more passes: 2 for 16 pixels, 5 for 40.
  EXPECT_EQ(ChevronRightGeometry(rtl::TRect(0, 0, 40, 40)).Passes, 5);

  gr32::TBitmap32 B(16, 16);
  DrawChevronRight(B, rtl::TRect(0, 0, 16, 16), 0xFF000000);
  // Pixel (6, 6) lies on the line from (4, 4) to (8, 8). Only some coverage is asked for, so the
  // exact blending of the stroke is left open.
  EXPECT_GT(gr32::AlphaComponent(B.GetPixel(6, 6)), 0);  // on the upper stroke
  EXPECT_EQ(B.GetPixel(12, 2), 0u);                      // far from it
}

TEST(OvGR32Helpers, EllipsesAndPiesFillAndOutline) {
  gr32::TBitmap32 Same(20, 20), Outlined(20, 20);
  FillEllipse(Same, rtl::TRect(0, 0, 20, 20), 0xFF00FF00, 0xFF00FF00);
  FillEllipse(Outlined, rtl::TRect(0, 0, 20, 20), 0xFF0000FF, 0xFF00FF00);
  EXPECT_EQ(Same.GetPixel(10, 10), 0xFF00FF00u);
  EXPECT_EQ(Same.GetPixel(1, 1), 0u);  // the 2-pixel inset
  // With both colours the same green, no pixel may contain blue. With blue as one of two colours
  // some pixel must be clearly blue; blended edge pixels alone could stay faint, hence the limit
  // of 128.
  bool SameHasBlue = false, OutlinedHasBlue = false;
  for (int Y = 0; Y < 20; ++Y)
    for (int X = 0; X < 20; ++X) {
      SameHasBlue |= gr32::BlueComponent(Same.GetPixel(X, Y)) > 0;
      OutlinedHasBlue |= gr32::BlueComponent(Outlined.GetPixel(X, Y)) > 128;
    }
  EXPECT_FALSE(SameHasBlue);
  EXPECT_TRUE(OutlinedHasBlue);

  gr32::TBitmap32 Pie(40, 40);
  DrawPie(Pie, {20, 20}, 15, 0, 90, 0xFFFF0000, 0xFFFF0000);  // the upper right quarter
  // Y grows downwards, so (27, 13) is 7 right of and 7 above the centre, about 9.9 away and well
  // within the radius of 15. Its mirror image (13, 27) is as near but outside the angle.
  EXPECT_EQ(Pie.GetPixel(27, 13), 0xFFFF0000u);
  EXPECT_EQ(Pie.GetPixel(13, 27), 0u);

  vcl::TBitmap Canvas(20, 20);
  Canvas.Fill(vcl::clWhite);
  // The ellipse has to be laid over what the canvas already shows, not replace the whole
  // rectangle.
  PaintEllipseOnCanvas(Canvas.GetCanvas(), rtl::TRect(0, 0, 20, 20), vcl::clRed, vcl::clRed);
  EXPECT_EQ(Canvas.GetPixel(10, 10), vcl::clRed);
  EXPECT_EQ(Canvas.GetPixel(0, 0), vcl::clWhite);  // the canvas under the corners kept
}

}  // namespace
