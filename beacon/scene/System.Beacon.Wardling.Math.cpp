/*
 * Answers plane-geometry questions about lines, segments, rectangles and polygons with free
 * functions that keep no state. The polygon queries build on one another:
 * GetClosestSegmentInPolygonToPoint picks the nearest edge, IsClockwise tells which side of it is
 * outside, and GetSegmentClosest projects the point onto it. IsPointInComplexPolygon stands apart
 * and counts edge crossings instead. Missing results travel as index -1 or as a NaN point, so
 * callers check for those before using an answer.
 */
#include "beacon/scene/System.Beacon.Wardling.Math.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "rtl/Math.h"

namespace wardling {

using rtl::TPointF;
using rtl::TRectF;

namespace {

float Cross(const TPointF& A, const TPointF& B) { return A.X * B.Y - A.Y * B.X; }

float Side(const TPointF& A, const TPointF& B, const TPointF& P) {
  return (B.X - A.X) * (P.Y - A.Y) - (P.X - A.X) * (B.Y - A.Y);
}

bool ValidPolygon(const TPointF* Points, int32_t Count) { return Points != nullptr && Count >= 3; }

// The modulo closes the outline: for Count 4, index 4 gives point 0, the end of the last edge.
// Count must be above 0.
const TPointF& At(const TPointF* Points, int32_t Count, int32_t I) { return Points[I % Count]; }

}  // namespace

// NaN never equals itself, so test the result with IsNaNPoint rather than by comparing
// coordinates.
TPointF NaNPoint() {
  const float N = std::numeric_limits<float>::quiet_NaN();
  return {N, N};
}

bool IsNaNPoint(const TPointF& P) { return rtl::IsNan(P.X) || rtl::IsNan(P.Y); }

// Each line is written as a*x + b*y + c = 0 and the pair is solved by determinants. For
// (0,0)-(2,2) and (0,2)-(2,0), D is -8, C1 is 0 and C2 is 4, which gives (1, 1).
TPointF LinesIntersect(const TPointF& A1, const TPointF& A2, const TPointF& B1, const TPointF& B2) {
  const float D = (A2.Y - A1.Y) * (B1.X - B2.X) - (B2.Y - B1.Y) * (A1.X - A2.X);
  if (rtl::SameValue(D, 0.0f)) return NaNPoint();
  const float C1 = A2.X * A1.Y - A1.X * A2.Y;
  const float C2 = B2.X * B1.Y - B1.X * B2.Y;
  return {((A1.X - A2.X) * C2 - (B1.X - B2.X) * C1) / D, ((B2.Y - B1.Y) * C1 - (A2.Y - A1.Y) * C2) / D};
}

// Crossing P + T*R = Q + U*S with S and then with R eliminates one unknown at a time, hence T = N1
// / D and U = N2 / D. Eps is an absolute tolerance, so it does not scale with the coordinates.
bool LineIntersect(const TPointF& P, const TPointF& R, const TPointF& Q, const TPointF& S, float& T, float& U) {
  constexpr float Eps = 0.00001f;
  const TPointF W = Q - P;
  const float D = Cross(R, S);
  const float N1 = Cross(W, S);
  const float N2 = Cross(W, R);
  // NaN input has no crossing; without this it would answer true with NaN parameters.
  if (rtl::IsNan(D) || rtl::IsNan(N1) || rtl::IsNan(N2)) return false;
  if (std::fabs(N1) < Eps && std::fabs(N2) < Eps && std::fabs(D) < Eps) {
    T = std::numeric_limits<float>::infinity();
    U = std::numeric_limits<float>::infinity();
    return true;
  }
  if (std::fabs(D) < Eps) return false;
  T = N1 / D;
  U = N2 / D;
  return true;
}

bool SegmentIntersect(const TPointF& A1, const TPointF& A2, const TPointF& B1, const TPointF& B2) {
  float T = 0, U = 0;
  // Collinear input arrives here with infinite T and U, which the upper bound of 1 rejects.
  return LineIntersect(A1, A2 - A1, B1, B2 - B1, T, U) && T >= 0 && T <= 1 && U >= 0 && U <= 1;
}

TRectF FitInto(const TRectF& R, const TRectF& B) {
  // The negated comparisons also catch NaN extents; R then comes back unchanged.
  if (!(B.Width() > 0) || !(B.Height() > 0)) return R;
  // The larger ratio decides, so both sides fit. R of 200 x 100 in B of 100 x 100 gives K = 2 and
  // a centred result of 100 x 50.
  const float K = std::max(R.Width() / B.Width(), R.Height() / B.Height());
  const float CX = (B.Left + B.Right) / 2, CY = (B.Top + B.Bottom) / 2;
  // A rectangle without extent cannot be scaled: it sits as a point at B's centre instead of
  // turning into NaN or infinity.
  if (!(K > 0) || !std::isfinite(K)) return {CX, CY, CX, CY};
  const float HW = R.Width() / K / 2, HH = R.Height() / K / 2;
  return {CX - HW, CY - HH, CX + HW, CY + HH};
}

TPointF GetSegmentClosest(const TPointF& A, const TPointF& B, const TPointF& P) {
  const TPointF AB = B - A;
  const float L = AB.DotProduct(AB);
  if (L == 0) return A;
  // T is the projection of P along AB as a fraction of its length. With A (0,0), B (10,0) and P
  // (3,4) it is 30 / 100 = 0.3, giving (3, 0).
  const float T = (P - A).DotProduct(AB) / L;
  if (T < 0) return A;
  if (T > 1) return B;
  return A + AB * T;
}

bool IsOnSegmentLeft(const TPointF& A, const TPointF& B, const TPointF& P) { return Side(A, B, P) < 0; }

bool IsOnSegmentRight(const TPointF& A, const TPointF& B, const TPointF& P) { return Side(A, B, P) > 0; }

float GetDistanceFromSegmentToPoint(const TPointF& A, const TPointF& B, const TPointF& P) {
  return P.Distance(GetSegmentClosest(A, B, P));
}

float RadiansToDegrees(float X) { return static_cast<float>(X * 57.29577951308232); }

float DegreesToRadians(float X) { return static_cast<float>(X * 0.017453292519943295); }

float SmoothStep(float E0, float E1, float X) {
  if (rtl::IsNan(X) || rtl::IsNan(E0) || rtl::IsNan(E1)) return std::numeric_limits<float>::quiet_NaN();
  // Coinciding edges make a hard step instead of a division by zero.
  if (E0 == E1) return X < E0 ? 0.0f : 1.0f;
  float T = (X - E0) / (E1 - E0);
  if (T < 0) T = 0;
  if (T > 1) T = 1;
  // For edges 0 and 2 and X = 0.5, T is 0.25 and the result 0.0625 * 2.5 = 0.15625.
  return T * T * (3 - 2 * T);
}

// Sums the edges' trapezoid terms, closing edge included; the sign gives the turning direction as
// seen with y growing downwards. The square (0,0), (1,0), (1,1), (0,1) sums to -2 and is
// clockwise. Zero area answers false.
bool IsClockwise(const TPointF* Points, int32_t Count) {
  if (Points == nullptr || Count < 1) return false;
  float S = 0;
  for (int32_t I = 0; I + 1 < Count; ++I)
    S += (Points[I + 1].X - Points[I].X) * (Points[I + 1].Y + Points[I].Y);
  const TPointF& First = Points[0];
  const TPointF& Last = Points[Count - 1];
  S += (First.X - Last.X) * (First.Y + Last.Y);
  return S < 0;
}

int32_t GetClosestSegmentInPolygonToPoint(const TPointF* Points, int32_t Count, const TPointF& P) {
  if (!ValidPolygon(Points, Count)) return -1;
  int32_t Best = -1;
  float BestDistance = std::numeric_limits<float>::infinity();
  for (int32_t I = 0; I < Count; ++I) {
    const float D = GetDistanceFromSegmentToPoint(Points[I], At(Points, Count, I + 1), P);
    // NaN distances never win, so one bad vertex does not hide the real nearest edge.
    if (D < BestDistance || (Best < 0 && D == BestDistance)) {
      // Equal distances keep the earlier edge. If every distance is NaN, Best stays -1 even for a
      // polygon with enough points.
      Best = I;
      BestDistance = D;
    }
  }
  return Best;
}

TPointF GetClosestPointToPolygon(const TPointF* Points, int32_t Count, const TPointF& P) {
  const int32_t I = GetClosestSegmentInPolygonToPoint(Points, Count, P);
  if (I < 0) return NaNPoint();
  const TPointF& A = Points[I];
  const TPointF& B = At(Points, Count, I + 1);
  const bool Outside = IsClockwise(Points, Count) ? IsOnSegmentLeft(A, B, P) : IsOnSegmentRight(A, B, P);
  return Outside ? GetSegmentClosest(A, B, P) : P;
}

TPointF GetClosestPointToPolygonContour(const TPointF* Points, int32_t Count, const TPointF& P) {
  const int32_t I = GetClosestSegmentInPolygonToPoint(Points, Count, P);
  if (I < 0) return NaNPoint();
  return GetSegmentClosest(Points[I], At(Points, Count, I + 1), P);
}

TPointF GetClosestPointToClosestPolygon(const TPointF* Points, int32_t Count, const TPointF& P) {
  if (IsPointInComplexPolygon(Points, Count, P)) return P;
  return GetClosestPointToPolygonContour(Points, Count, P);
}

bool IsPointInPolygon(const TPointF* Points, int32_t Count, const TPointF& P) {
  const int32_t I = GetClosestSegmentInPolygonToPoint(Points, Count, P);
  if (I < 0) return false;
  const TPointF& A = Points[I];
  const TPointF& B = At(Points, Count, I + 1);
  // Negating the outside test makes a point exactly on the edge's line count as inside.
  return IsClockwise(Points, Count) ? !IsOnSegmentLeft(A, B, P) : !IsOnSegmentRight(A, B, P);
}

bool IsPointInComplexPolygon(const TPointF* Points, int32_t Count, const TPointF& P) {
  if (Points == nullptr || Count < 1) return false;
  bool Inside = false;
  int32_t J = Count - 1;
  for (int32_t I = 0; I < Count; J = I++) {
    const TPointF& PI = Points[I];
    const TPointF& PJ = Points[J];
    // One end must be strictly above P and the other level or below, so a shared vertex is not
    // counted twice and horizontal edges drop out, which keeps the divisor below from being zero.
    if (((PI.Y < P.Y && PJ.Y >= P.Y) || (PJ.Y < P.Y && PI.Y >= P.Y)) && (PI.X <= P.X || PJ.X <= P.X)) {
      // Counts crossings to the left of P. In the square from (0,0) to (2,2), P (1,1) has only the
      // edge at X = 0 there, so one toggle leaves it inside.
      if (PI.X + (P.Y - PI.Y) / (PJ.Y - PI.Y) * (PJ.X - PI.X) < P.X) Inside = !Inside;
    }
  }
  return Inside;
}

TRectF ConverToPositiveRect(const TRectF& R) {
  TRectF Out = R;
  if (Out.Left > Out.Right) std::swap(Out.Left, Out.Right);
  if (Out.Top > Out.Bottom) std::swap(Out.Top, Out.Bottom);
  return Out;
}

}  // namespace wardling
