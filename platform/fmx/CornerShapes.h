#pragma once
// Rectangle corner geometry shared by the path builder and the canvas (internal to this library; the
// public headers live in fmx/).
#include <algorithm>
#include <cmath>
#include <numbers>

#include "fmx/Graphics.h"

namespace fmx::corners {

// The handle length, as a fraction of the radius, of the cubic that best follows a quarter circle.
inline constexpr double KQuarterCircleHandle = 4.0 / 3.0 * (std::numbers::sqrt2 - 1);

// The corner geometry of a rectangle in clockwise order from the top-left; corner I sits between side I-1
// and side I (sides Top, Right, Bottom, Left).
struct TCornerGeom {
  TCorner Which;
  TPointF K, In, Out, Inner;  // corner, tangent point on the side before, on the side after, inner box corner
};

inline void RectCorners(const TRectF& R, float XR, float YR, TCornerGeom G[4]) {
  const float L = R.Left, T = R.Top, Rt = R.Right, B = R.Bottom;
  G[0] = {TCorner::TopLeft, {L, T}, {L, T + YR}, {L + XR, T}, {L + XR, T + YR}};
  G[1] = {TCorner::TopRight, {Rt, T}, {Rt - XR, T}, {Rt, T + YR}, {Rt - XR, T + YR}};
  G[2] = {TCorner::BottomRight, {Rt, B}, {Rt, B - YR}, {Rt - XR, B}, {Rt - XR, B - YR}};
  G[3] = {TCorner::BottomLeft, {L, B}, {L + XR, B}, {L, B - YR}, {L + XR, B - YR}};
}

// The corner's shape from its In point (the current point) to its Out point.
inline void AddCornerShape(TPathData& P, const TCornerGeom& C, TCornerType Type) {
  constexpr float K = static_cast<float>(KQuarterCircleHandle);
  switch (Type) {
    case TCornerType::Round: P.CurveTo(C.In + (C.K - C.In) * K, C.Out + (C.K - C.Out) * K, C.Out); break;
    case TCornerType::Bevel: P.LineTo(C.Out); break;
    case TCornerType::InnerRound:
      P.CurveTo(C.In + (C.Inner - C.In) * K, C.Out + (C.Inner - C.Out) * K, C.Out);
      break;
    case TCornerType::InnerLine:
      P.LineTo(C.Inner);
      P.LineTo(C.Out);
      break;
  }
}

// Radii beyond half a side would fold the outline over itself; a radius that is not positive (NaN
// included) means square corners.
inline void LimitRadii(const TRectF& R, float& XR, float& YR) {
  XR = std::min(XR, std::fabs(R.Width()) / 2);
  YR = std::min(YR, std::fabs(R.Height()) / 2);
  if (!(XR > 0) || !(YR > 0)) XR = YR = 0;
}

}  // namespace fmx::corners
