#pragma once
// Antialiased shapes and glyphs on 32-bit bitmaps: blending, filled and outlined ellipses, circles and
// pies, arcs and the expand and collapse chevrons. Outlines are drawn after fills, as closed polylines
// of width 1 with mitred joins, butt ends and miter limit 4; fills use the alternate rule.
#include "gr32/GR32.h"
#include "rtl/Geometry.h"
#include "vcl/Graphics.h"

namespace penmark {

// Color1 weighted Trunc((1 - Amount) x 255) over Color2; Amount outside 0..1 is an assertion failure.
gr32::TColor32 BlendColors(gr32::TColor32 Color1, gr32::TColor32 Color2, double Amount);
// HSL lightness of at least 0.5.
bool IsLightColor(gr32::TColor32 Color32);
// The number of outline points of an ellipse whose smaller radius is R: Trunc(pi / arccos(r / (r +
// 0.125))) with r = |R|, kept within MinEllipseSteps .. MaxEllipseSteps (the cap is reached at a
// radius of about 400,000 pixels); a radius that is not a number gives the minimum, an infinite one
// the cap.
inline constexpr int MinEllipseSteps = 2;
inline constexpr int MaxEllipseSteps = 4096;
int EllipseSteps(float Radius);
// The ellipse inscribed in Rect 2 pixels in, filled, outlined when the colours differ.
void FillEllipse(gr32::TBitmap32& Bitmap, const rtl::TRect& Rect, gr32::TColor32 OutlineColor,
                 gr32::TColor32 FillColor);
// FillEllipse on the canvas's pixels under Rect (through a temporary bitmap).
void PaintEllipseOnCanvas(vcl::TCanvas* Canvas, const rtl::TRect& Rect, vcl::TColor OutlineColor,
                          vcl::TColor FillColor);
void DrawCircle(gr32::TBitmap32& Bitmap, const gr32::TFloatPoint& Center, float Radius,
                gr32::TColor32 FillColor, gr32::TColor32 OutlineColor);
// Angles in degrees.
void DrawPie(gr32::TBitmap32& Bitmap, const gr32::TFloatPoint& Center, float Radius, float StartAngle,
             float EndAngle, gr32::TColor32 FillColor, gr32::TColor32 OutlineColor);
void DrawArc(gr32::TBitmap32& Bitmap, const gr32::TFloatPoint& Center, float Radius, float StartAngle,
             float EndAngle, gr32::TColor32 Color);

// The chevron's geometry in Rect: its three points (before conversion to fixed point) and the number
// of passes that darken it.
struct TChevronGeometry {
  gr32::TFloatPoint Points[3];
  int Passes = 0;
  float Q = 0, H = 0;
};
TChevronGeometry ChevronRightGeometry(const rtl::TRect& Rect);
TChevronGeometry ChevronDownGeometry(const rtl::TRect& Rect);
void DrawChevronRight(gr32::TBitmap32& Bitmap, const rtl::TRect& Rect, gr32::TColor32 Color);
void DrawChevronDown(gr32::TBitmap32& Bitmap, const rtl::TRect& Rect, gr32::TColor32 Color);

}  // namespace penmark
