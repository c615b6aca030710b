#include "beacon/scene/System.Beacon.Wardling.Canvas.h"

#include <bit>

namespace wardling {

namespace {
// Handle factor of the circle approximation the canvases were tuned with; slightly below the common
// 0.5522848, so the radial error is spread over both signs.
constexpr float HandleFactor = std::bit_cast<float>(uint32_t{0x3F0D4A4E});
}  // namespace

float CircleBezierHandleFactor() { return HandleFactor; }

void GenerateCircleWithBeziers(const rtl::TRectF& ARect, const rtl::TMatrix& AMatrix,
                               std::span<rtl::TPointF, 13> APoints) {
  constexpr float K = HandleFactor;
  // The four quadrant segments on the unit circle (y grows downwards), each listed with its start
  // point; the handles sit at k along the tangent of each end point.
  static constexpr rtl::TPointF Unit[16] = {
      {0, 1},  {K, 1},   {1, K},   {1, 0},   //
      {1, 0},  {1, -K},  {K, -1},  {0, -1},  //
      {0, -1}, {-K, -1}, {-1, -K}, {-1, 0},  //
      {-1, 0}, {-1, K},  {-K, 1},  {0, 1},
  };

  const float RX = ARect.Width() * 0.5f;
  const float RY = ARect.Height() * 0.5f;
  const rtl::TPointF C = ARect.CenterPoint();
  rtl::TPointF Mapped[16];
  for (int I = 0; I < 16; ++I) Mapped[I] = AMatrix.Transform(rtl::TPointF(Unit[I].X * RX, Unit[I].Y * RY) + C);

  // The first segment's start, then control 1, control 2 and end of each segment in turn.
  APoints[0] = Mapped[0];
  for (int S = 0; S < 4; ++S)
    for (int J = 1; J <= 3; ++J) APoints[static_cast<size_t>(S * 3 + J)] = Mapped[S * 4 + J];
}

}  // namespace wardling
