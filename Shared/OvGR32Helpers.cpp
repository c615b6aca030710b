/*
 * Draws antialiased ellipses, circles, pies, arcs and chevrons on 32-bit bitmaps, with two small
 * colour helpers beside them. Closed shapes become a floating-point outline that one shared helper
 * fills and then strokes, while arcs and chevrons go to the fixed-point polyline routine as open
 * lines. Chevron geometry is computed apart from the drawing, so it can be had without a bitmap.
 * Drawing on a canvas goes through a temporary bitmap and ends in the same ellipse code.
 */
#include "Shared/OvGR32Helpers.h"

#include <algorithm>
#include <cmath>

#include "rtl/Exceptions.h"

namespace penmark {

gr32::TColor32 BlendColors(gr32::TColor32 Color1, gr32::TColor32 Color2, double Amount) {
  OV_ASSERT(Amount >= 0 && Amount <= 1);
  // The weight belongs to Color1 and falls as Amount grows: 0 gives 255, 0.25 gives 191 and 1
  // gives 0.
  const auto W = static_cast<uint32_t>(std::trunc((1 - Amount) * 255));
  // The blend here works on plain integers: there is no multimedia state to reset afterwards.
  return gr32::CombineReg(Color1, Color2, W);
}

bool IsLightColor(gr32::TColor32 Color32) {
  float H, S, L;
  gr32::RGBtoHSL(Color32, H, S, L);
  return L >= 0.5f;
}

int EllipseSteps(float Radius) {
  const double R = std::abs(static_cast<double>(Radius));
  // No radius: the fewest points. A radius that gives more than the cap (or none, infinite) gives the
  // cap, so the count always fits an int and an outline never takes millions of points.
  if (std::isnan(R)) return MinEllipseSteps;
  if (std::isinf(R)) return MaxEllipseSteps;
  // The arccosine is the half-angle between neighbouring points at which a circle of radius R +
  // 0.125 has chords touching radius R, so the count grows with size: radius 100 gives 62 points,
  // radius 0 gives 2.
  const double Steps = std::trunc(M_PI / std::acos(R / (R + 0.125)));
  // Negated so that an infinite count is caught too: for a huge R the quotient rounds to 1 and its
  // arccosine to 0. The cast to int below needs a finite, small value.
  if (!(Steps < MaxEllipseSteps)) return MaxEllipseSteps;
  return std::max(static_cast<int>(Steps), MinEllipseSteps);
}

namespace {

void FillAndOutline(gr32::TBitmap32& Bitmap, const gr32::TArrayOfFloatPoint& Outline, gr32::TColor32 FillColor,
                    gr32::TColor32 OutlineColor) {
  gr32::PolygonFS(Bitmap, Outline, FillColor, gr32::TPolyFillMode::pfAlternate);
  // Equal colours mean no stroke at all, so the shape ends at the edge of its fill.
  if (OutlineColor != FillColor)
    gr32::PolylineFS(Bitmap, Outline, OutlineColor, true, 1.0f, gr32::TJoinStyle::jsMiter, gr32::TEndStyle::esButt, 4.0f);
}

gr32::TFloatRect SquareAround(const gr32::TFloatPoint& Center, float Radius) {
  return {Center.X - Radius, Center.Y - Radius, Center.X + Radius, Center.Y + Radius};
}

constexpr double DegToRad = M_PI / 180;

}  // namespace

void FillEllipse(gr32::TBitmap32& Bitmap, const rtl::TRect& Rect, gr32::TColor32 OutlineColor,
                 gr32::TColor32 FillColor) {
  const float CX = Rect.Left + Rect.Width() * 0.5f, CY = Rect.Top + Rect.Height() * 0.5f;
  // A Rect 20 pixels wide gives a radius of 8. Below 4 pixels the radius turns negative, which is
  // why the step count is taken from absolute values.
  const float RX = Rect.Width() * 0.5f - 2, RY = Rect.Height() * 0.5f - 2;
  // The helper takes the fill colour first, the reverse of this function's own parameters. Both
  // have the same type, so the compiler would not notice a swap.
  FillAndOutline(Bitmap, gr32::Ellipse(CX, CY, RX, RY, EllipseSteps(std::min(std::abs(RX), std::abs(RY)))),
                 FillColor, OutlineColor);
}

void PaintEllipseOnCanvas(vcl::TCanvas* Canvas, const rtl::TRect& Rect, vcl::TColor OutlineColor,
                          vcl::TColor FillColor) {
  // Freed however drawing ends; made transparent, and the copy covers all of it.
  gr32::TBitmap32 Bitmap(Rect.Width(), Rect.Height());
  // The existing pixels must be in the bitmap before drawing: the soft edges blend with them, and
  // the corners outside the ellipse go back to the canvas as they were.
  Bitmap.CopyFromCanvas(Canvas, Rect);
  // The bitmap has its own origin, so drawing uses its bounds; Rect serves for the copy in and the
  // position of the copy out.
  FillEllipse(Bitmap, Bitmap.BoundsRect(), gr32::Color32(OutlineColor), gr32::Color32(FillColor));
  Bitmap.DrawTo(Canvas, Rect.Left, Rect.Top);
}

void DrawCircle(gr32::TBitmap32& Bitmap, const gr32::TFloatPoint& Center, float Radius, gr32::TColor32 FillColor,
                gr32::TColor32 OutlineColor) {
  FillAndOutline(Bitmap, gr32::Ellipse(Center.X, Center.Y, Radius, Radius, EllipseSteps(Radius)), FillColor,
                 OutlineColor);
}

void DrawPie(gr32::TBitmap32& Bitmap, const gr32::TFloatPoint& Center, float Radius, float StartAngle, float EndAngle,
             gr32::TColor32 FillColor, gr32::TColor32 OutlineColor) {
  gr32::TArrayOfFloatPoint Outline;
  // The pie outline arrives in fixed point, while the shared helper takes floating-point points.
  for (const gr32::TFixedPoint& P :
       gr32::PieOutline(SquareAround(Center, Radius), StartAngle * DegToRad, EndAngle * DegToRad))
    Outline.push_back(gr32::FloatPoint(P));
  FillAndOutline(Bitmap, Outline, FillColor, OutlineColor);
}

void DrawArc(gr32::TBitmap32& Bitmap, const gr32::TFloatPoint& Center, float Radius, float StartAngle, float EndAngle,
             gr32::TColor32 Color) {
  gr32::PolylineXS(Bitmap, gr32::ArcOutline(SquareAround(Center, Radius), StartAngle * DegToRad, EndAngle * DegToRad),
                   Color, false);
}

namespace {

struct TChevronBase {
  float CX, CY, Q, H;
  int N;
};

TChevronBase ChevronBase(const rtl::TRect& Rect) {
  const rtl::TPoint C = Rect.CenterPoint();
  // A 16 x 16 Rect at the origin gives centre 8, 8, N = 2, Q = 4 and H = 2. Widths below 24 all
  // give N = 2, so a chevron is drawn at least twice.
  const int N = std::max(Rect.Width() / 8, 2);
  const float S = static_cast<float>(std::min(Rect.Width(), Rect.Height()));
  const float Q = S * 0.25f;
  return {static_cast<float>(C.X), static_cast<float>(C.Y), Q, Q * 0.5f, N};
}

void DrawChevron(gr32::TBitmap32& Bitmap, const TChevronGeometry& G, gr32::TColor32 Color, bool MoveRight) {
  gr32::TArrayOfFixedPoint Points;
  for (const gr32::TFloatPoint& P : G.Points) Points.push_back(gr32::FixedPoint(P.X, P.Y));
  // Each pass strokes over the one before, which builds up the antialiased edges. Between passes
  // just the first point moves, along X for the right chevron and along Y for the down one.
  for (int K = 0; K < G.Passes; ++K) {
    gr32::PolylineXS(Bitmap, Points, Color, false);
    (MoveRight ? Points[0].X : Points[0].Y) += 1;
  }
}

}  // namespace

TChevronGeometry ChevronRightGeometry(const rtl::TRect& Rect) {
  const TChevronBase B = ChevronBase(Rect);
  const float N = static_cast<float>(B.N);
  // In a 16 x 16 Rect at the origin the points are (4, 4), (8, 8) and (3.5, 12.5).
  return {{{B.CX - B.H - N, B.CY - B.Q}, {B.CX + B.H - N, B.CY}, {B.CX - B.H - N - 0.5f, B.CY + B.Q + 0.5f}},
          B.N, B.Q, B.H};
}

TChevronGeometry ChevronDownGeometry(const rtl::TRect& Rect) {
  const TChevronBase B = ChevronBase(Rect);
  const float N = static_cast<float>(B.N);
  // In a 16 x 16 Rect at the origin the points are (2, 4), (6, 8) and (11.5, 3.5).
  return {{{B.CX - B.Q - 2, B.CY - B.H - N}, {B.CX - 2, B.CY + B.H - N}, {B.CX + B.Q - 0.5f, B.CY - B.H - N - 0.5f}},
          B.N, B.Q, B.H};
}

void DrawChevronRight(gr32::TBitmap32& Bitmap, const rtl::TRect& Rect, gr32::TColor32 Color) {
  DrawChevron(Bitmap, ChevronRightGeometry(Rect), Color, true);
}

void DrawChevronDown(gr32::TBitmap32& Bitmap, const rtl::TRect& Rect, gr32::TColor32 Color) {
  DrawChevron(Bitmap, ChevronDownGeometry(Rect), Color, false);
}

}  // namespace penmark
