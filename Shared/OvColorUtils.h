#pragma once
// Colour arithmetic on class-library colours: HSL conversions, grey detection, interpolation in HSL
// and in RGB, mixing that keeps a colour's hue towards greys, and HSP colours of equal perceived
// brightness. System colours are resolved to RGB first.
#include "vcl/Graphics.h"

namespace penmark {

// Hue, saturation and lightness, each 0..1, as the 32-bit bitmap library converts them.
struct THSL {
  float H = 0, S = 0, L = 0;
};

void ColorToHSL(vcl::TColor Color, THSL& HSL);
vcl::TColor HSLToColor(const THSL& HSL);
// Every channel lies within 14 of the channels' integer mean.
bool IsNearGrey(vcl::TColor Color);
// Component-wise (1 - Amount) x first + Amount x second, the hue too (no wrapping). Amount outside
// 0..1 is an assertion failure.
void InterpolateHSL(const THSL& HSL1, const THSL& HSL2, THSL& HSL, double Amount);
// Interpolates in HSL; towards a near-grey colour only the lightness moves (to the grey's red
// channel / 255), so the first colour keeps its hue and saturation.
vcl::TColor MixColors(vcl::TColor Color1, vcl::TColor Color2, double Amount);
// Each RGB channel Trunc((1 - Amount) x first + Amount x second); assertion failure "Interpolation out
// of range" for Amount outside 0..1.
vcl::TColor InterpolateColor(vcl::TColor Color1, vcl::TColor Color2, double Amount);
// The colour of hue H, saturation S and perceived brightness P (each 0..1) in the HSP model
// (weights 0.299, 0.587, 0.114).
vcl::TColor HSPToColor(double H, double S, double P);

}  // namespace penmark
