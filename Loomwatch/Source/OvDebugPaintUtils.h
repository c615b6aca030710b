#pragma once
// Glyphs of the gutter and the call-stack tree: the IDE's own gutter images, the "N/A" text, the
// call-stack entry dot and the expand and collapse chevrons.
#include "rtl/Geometry.h"
#include "vcl/Graphics.h"

namespace loomwatch {

// Kind 0 .. 4 draws image 0, 3, 5, 6 or 8 of the image list "LargeGutterImages" of the data module
// "EnvironmentOptions", centred in Rect; nothing when the IDE has no such module or list.
void PaintIDEGutterImage(vcl::TCanvas* Canvas, const rtl::TRect& Rect, int Kind);
// "N/A" in bold, Rect.Width() / 2 + 1 pixels high, in clGrayText, centred; the canvas font is kept.
void PaintNotAvailableText(vcl::TCanvas* Canvas, const rtl::TRect& Rect);
// A filled circle of radius height / 4 - 1, centred 3 + radius pixels left of the right edge.
void PaintCallStackEntryDot(vcl::TCanvas* Canvas, const rtl::TRect& Rect, vcl::TColor Color);
void PaintExpandedChevron(vcl::TCanvas* Canvas, const rtl::TRect& Rect, vcl::TColor Color);
void PaintCollapsedChevron(vcl::TCanvas* Canvas, const rtl::TRect& Rect, vcl::TColor Color);

}  // namespace loomwatch
