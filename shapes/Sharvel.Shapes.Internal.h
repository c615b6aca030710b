#pragma once
// Helpers shared by the shape families' sources (not part of the unit's interface: users include
// Sharvel.Shapes.h only).
#include <algorithm>
#include <cmath>

#include "shapes/Sharvel.Shapes.h"

namespace sharvel::detail {

constexpr double Pi = 3.141592653589793;
constexpr double HalfPi = 1.5707963267948966;
constexpr double RadToDeg = 57.29577951308232;
constexpr double DegToRad = 0.017453292519943295;

inline TSharvelDimension* NewDimension(float DefaultScaleFactor, float DefaultPixels) {
  return new TSharvelDimension(TSharvelDimensionUnits::ScaleFactor, DefaultScaleFactor, DefaultPixels);
}

inline TRectF Inset(const TRectF& R, double D) {
  return {static_cast<float>(R.Left + D), static_cast<float>(R.Top + D), static_cast<float>(R.Right - D),
          static_cast<float>(R.Bottom - D)};
}

inline TPointF PointF(double X, double Y) { return {static_cast<float>(X), static_cast<float>(Y)}; }

// The largest square centred in the shape rectangle.
inline TRectF CentredSquare(const TRectF& S) {
  const double L = S.Left, T = S.Top, W = S.Width(), H = S.Height();
  const double Half = std::min(W, H) / 2;
  if (W >= H) {
    const double CX = L + W / 2;
    return {static_cast<float>(CX - Half), S.Top, static_cast<float>(CX + Half), S.Bottom};
  }
  const double CY = T + H / 2;
  return {S.Left, static_cast<float>(CY - Half), S.Right, static_cast<float>(CY + Half)};
}

// Pull-ins of acute vertices for a stroke of thickness T: along the bisector for an apex of interior
// angle Theta (radians), along the edge for a corner. No stroke, no pull-in; an angle of 0 (an empty
// control) gives an infinite pull-in. The callers limit a pull-in to the most that keeps the vertices
// inside the shape rectangle, so only such degenerate angles meet the limit and every other outline
// keeps its exact pull-in (a thick stroke on a flat triangle narrows its base rather than folding it
// to a line).
inline double ApexPull(double T, double Theta) {
  if (T == 0) return 0;
  return T / 2 * (1 / std::sin(Theta / 2) - 1);
}
inline double CornerPull(double T, double Theta) {
  if (T == 0) return 0;
  return T / 2 * (1 / std::tan(Theta / 2) - 1);
}
inline double Limit(double V, double Max) { return std::isnan(V) ? Max : std::min(V, Max); }

template <class E>
bool ChangeEnum(E& Field, E Value) {
  if (Field == Value) return false;
  Field = Value;
  return true;
}

inline void AddPolygon(fmx::TPathData* Path, const TPointF* P, int N) {
  Path->Clear();
  Path->MoveTo(P[0]);
  for (int I = 1; I < N; ++I) Path->LineTo(P[I]);
  Path->ClosePath();
}

// Places a point of an outline given for Up in the shape rectangle turned to D: U is measured along
// the axis from the tip's edge, V across it from the left edge of the Up outline.
inline TPointF Turned(const TRectF& S, TSharvelDirection D, double U, double V) {
  switch (D) {
    case TSharvelDirection::Up: return PointF(S.Left + V, S.Top + U);
    case TSharvelDirection::Right: return PointF(S.Right - U, S.Top + V);
    case TSharvelDirection::Down: return PointF(S.Right - V, S.Bottom - U);
    case TSharvelDirection::Left: break;
  }
  return PointF(S.Left + U, S.Bottom - V);
}

inline bool IsVertical(TSharvelDirection D) { return D == TSharvelDirection::Up || D == TSharvelDirection::Down; }

// Angles above Max become Max, then below Min (and NaN) become Min.
inline float ClampTo(float Value, float Min, float Max) {
  if (Value > Max) Value = Max;
  if (!(Value >= Min)) Value = Min;
  return Value;
}

}  // namespace sharvel::detail
