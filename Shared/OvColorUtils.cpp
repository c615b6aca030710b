/*
 * Converts colours between the class library's form and HSL, blends pairs of them, and solves for
 * a colour of given hue, saturation and perceived brightness. Both blends resolve their inputs to
 * plain RGB before reading channels; the HSL one then runs through the grey test, the conversions
 * and the interpolation in turn. No state is kept between calls.
 */
#include "Shared/OvColorUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gr32/GR32.h"
#include "rtl/Exceptions.h"

namespace penmark {

void ColorToHSL(vcl::TColor Color, THSL& HSL) { gr32::RGBtoHSL(gr32::Color32(Color), HSL.H, HSL.S, HSL.L); }

vcl::TColor HSLToColor(const THSL& HSL) { return gr32::WinColor(gr32::HSLtoRGB(HSL.H, HSL.S, HSL.L, 255)); }

bool IsNearGrey(vcl::TColor Color) {
  const vcl::TColor C = vcl::ColorToRGB(Color);
  const int R = vcl::GetRValue(C), G = vcl::GetGValue(C), B = vcl::GetBValue(C);
  // Integer division rounds the mean down. Channels 100, 114, 128 have mean 114 and differ by at
  // most 14, so they pass; 99, 114, 129 differ by 15 and fail.
  const int M = (R + G + B) / 3;
  return std::abs(R - M) < 15 && std::abs(G - M) < 15 && std::abs(B - M) < 15;
}

void InterpolateHSL(const THSL& HSL1, const THSL& HSL2, THSL& HSL, double Amount) {
  OV_ASSERT(Amount >= 0 && Amount <= 1);
  HSL.H = static_cast<float>((1 - Amount) * HSL1.H + Amount * HSL2.H);
  HSL.S = static_cast<float>((1 - Amount) * HSL1.S + Amount * HSL2.S);
  HSL.L = static_cast<float>((1 - Amount) * HSL1.L + Amount * HSL2.L);
}

vcl::TColor MixColors(vcl::TColor Color1, vcl::TColor Color2, double Amount) {
  const vcl::TColor C1 = vcl::ColorToRGB(Color1), C2 = vcl::ColorToRGB(Color2);
  THSL HSL1, HSL2, HSL;
  ColorToHSL(C1, HSL1);
  if (IsNearGrey(C2)) {
    // A grey has no meaningful hue, so interpolating towards its converted hue would tint the
    // result. Copying the first colour leaves lightness as the one component that differs.
    HSL2 = HSL1;
    HSL2.L = vcl::GetRValue(C2) / 255.0f;
  } else {
    ColorToHSL(C2, HSL2);
  }
  InterpolateHSL(HSL1, HSL2, HSL, Amount);
  return HSLToColor(HSL);
}

vcl::TColor InterpolateColor(vcl::TColor Color1, vcl::TColor Color2, double Amount) {
  OV_ASSERT(Amount >= 0 && Amount <= 1, "Interpolation out of range");
  const vcl::TColor C1 = vcl::ColorToRGB(Color1), C2 = vcl::ColorToRGB(Color2);
  auto Mix = [Amount](int A, int B) { return static_cast<uint8_t>(std::trunc((1 - Amount) * A + Amount * B)); };
  return vcl::RGB(Mix(vcl::GetRValue(C1), vcl::GetRValue(C2)), Mix(vcl::GetGValue(C1), vcl::GetGValue(C2)),
                  Mix(vcl::GetBValue(C1), vcl::GetBValue(C2)));
}

vcl::TColor HSPToColor(double H, double S, double P) {
  constexpr double Pr = 0.299, Pg = 0.587, Pb = 0.114;
  const double M = 1 - S;
  // The sextant fixes which channel is largest, middle and smallest; h runs 0..1 inside it.
  double* Largest;
  double* Middle;
  double* Smallest;
  double WL, WM, WS, Hh;
  double R = 0, G = 0, B = 0;
  if (H < 1.0 / 6) {
    // Hh rises and falls in alternate sextants, which keeps the colour continuous at their
    // borders: at H = 1/6 both sides give Hh = 1, with red equal to green.
    Largest = &R, Middle = &G, Smallest = &B, WL = Pr, WM = Pg, WS = Pb, Hh = 6 * H;
  } else if (H < 2.0 / 6) {
    Largest = &G, Middle = &R, Smallest = &B, WL = Pg, WM = Pr, WS = Pb, Hh = 6 * (2.0 / 6 - H);
  } else if (H < 3.0 / 6) {
    Largest = &G, Middle = &B, Smallest = &R, WL = Pg, WM = Pb, WS = Pr, Hh = 6 * (H - 2.0 / 6);
  } else if (H < 4.0 / 6) {
    Largest = &B, Middle = &G, Smallest = &R, WL = Pb, WM = Pg, WS = Pr, Hh = 6 * (4.0 / 6 - H);
  } else if (H < 5.0 / 6) {
    Largest = &B, Middle = &R, Smallest = &G, WL = Pb, WM = Pr, WS = Pg, Hh = 6 * (H - 4.0 / 6);
  } else {
    Largest = &R, Middle = &B, Smallest = &G, WL = Pr, WM = Pb, WS = Pg, Hh = 6 * (1 - H);
  }
  // Full saturation makes M zero, and the first branch would divide by it. For H = 0, S = 1, P =
  // 0.5 the other branch gives red 0.914, stored as 233.
  if (M > 0) {
    // Middle equals Smallest x Part and Largest equals Smallest / M; the weighted sum of squares
    // set equal to P squared then yields Smallest. At S = 0 both factors are 1, so every channel
    // equals P.
    const double Part = 1 + Hh * (1 / M - 1);
    *Smallest = P / std::sqrt(WL / (M * M) + WM * Part * Part + WS);
    *Largest = *Smallest / M;
    *Middle = *Smallest + Hh * (*Largest - *Smallest);
  } else {
    *Largest = std::sqrt(P * P / (WL + WM * Hh * Hh));
    *Middle = *Largest * Hh;
    *Smallest = 0;
  }
  // Negative and NaN inputs (from H, S or P outside 0..1) give 0 rather than an undefined conversion.
  auto Channel = [](double V) { return static_cast<uint8_t>(!(V > 0) ? 0 : std::trunc(std::min(V, 1.0) * 255)); };
  return vcl::RGB(Channel(R), Channel(G), Channel(B));
}

}  // namespace penmark
