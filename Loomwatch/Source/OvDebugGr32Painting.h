#pragma once
// The debugger's anti-aliased glyphs: breakpoint glyphs, call-stack tags, marker badges, the
// execution-point strip and filled circles. Each routine copies the canvas pixels under its
// rectangle into a 32-bit bitmap, draws there and copies the result back, so that the shapes blend
// with what the editor or window painted before.
//
// Sizes are at 96 DPI, scaled by the target control's DPI (the controls here all are at 96 DPI, so a
// scaled n is n); the glyph unit u is scaled 7. The editor background is the editor library's
// background colour (white while no library is bound).
#include <string>

#include "gr32/GR32.h"
#include "rtl/Geometry.h"
#include "vcl/Controls.h"
#include "vcl/Graphics.h"

namespace loomwatch {

// No thread colour for a breakpoint.
inline constexpr vcl::TColor NoThreadColor = 0x1FFFFFFF;
inline constexpr int GlyphUnit = 7;

// The 96-DPI size Value on Control.
int ScaleValue(const vcl::TControl* Control, int Value);
// The editor's background colour as a plain colour.
vcl::TColor EditorBackgroundColor();

// State: 1 enabled and valid, 2 disabled, 3 enabled but invalid. Kind: 0 plain, 1 plain on the
// execution-point line, 2 add, 3 delete, 4 toggle enabled. Color: a thread colour or NoThreadColor.
void PaintBreakpointGlyph(vcl::TCanvas* Canvas, const rtl::TRect& Rect, int State, int Kind, vcl::TColor Color,
                          const vcl::TControl* Control);
// A tag pointing left; TopOfStack gives the solid look, Adjacent a notched right end. Font and Text
// may be absent for a collapsed tag.
void PaintCallStackTag(vcl::TCanvas* Canvas, const rtl::TRect& Rect, vcl::TColor Color, vcl::TColor Background,
                       bool Adjacent, bool TopOfStack, vcl::TFont* Font, const std::string& Text);
// A flag pointing right with Text; Alpha applies unless it is 255.
void PaintMarkerBadge(vcl::TCanvas* Canvas, const std::string& Text, const rtl::TRect& Rect, uint8_t Alpha,
                      vcl::TFont* Font, vcl::TColor Color);
void PaintExecutionPointStrip(vcl::TCanvas* Canvas, vcl::TColor Color, vcl::TColor Background, const rtl::TRect& Rect);
void PaintFilledCircle(vcl::TCanvas* Canvas, const rtl::TRect& Rect, vcl::TColor OutlineColor, vcl::TColor FillColor);

// The geometry the glyphs share, for a rectangle of the given height at unit u (relative to the
// rectangle's top left).
struct TBreakpointGeometry {
  gr32::TFloatPoint Center;
  float Radius = 0;
  rtl::TRect Square;  // the inner square of the symbols
};
TBreakpointGeometry BreakpointGeometry(int Height, int Unit);

}  // namespace loomwatch
