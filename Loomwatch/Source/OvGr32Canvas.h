#pragma once
// How the debugger's anti-aliased routines draw on a canvas: on a 32-bit copy of the pixels under
// the rectangle, put back afterwards, so that shapes blend with what was painted before.
#include "gr32/GR32.h"
#include "rtl/Geometry.h"
#include "vcl/Graphics.h"

namespace loomwatch {

template <class TDraw>
void DrawOnCanvasPixels(vcl::TCanvas* Canvas, const rtl::TRect& Rect, TDraw Draw) {
  if (!Canvas || Rect.Width() <= 0 || Rect.Height() <= 0) return;
  // A new bitmap is transparent and the copy covers all of it: no clearing first.
  gr32::TBitmap32 B(Rect.Width(), Rect.Height());
  B.CopyFromCanvas(Canvas, Rect);
  Draw(B);
  B.DrawTo(Canvas, Rect.Left, Rect.Top);
}

// The opaque 32-bit colour of a colour (system colours resolved).
inline gr32::TColor32 OpaqueColor32(vcl::TColor C) { return gr32::Color32(vcl::ColorToRGB(C)) | 0xFF000000u; }

}  // namespace loomwatch
