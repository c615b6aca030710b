#pragma once
// Plane geometry on single-precision points for the shapes, the run-time painter and the animations:
// line and segment crossings, closest points on segments and polygon outlines, point-in-polygon tests,
// orientation, rectangle fitting, easing and angle conversion. Stateless; nothing raises.
//
// Polygons are passed as a pointer to the first of Count consecutive points; edge i runs from point i
// to point (i + 1) mod Count. A "not-a-number point" has both coordinates set to a quiet NaN.
#include <cstdint>

#include "rtl/Geometry.h"

namespace wardling {

// The not-a-number point answered where no point exists (parallel lines, too few polygon points).
rtl::TPointF NaNPoint();
// Either coordinate is NaN.
bool IsNaNPoint(const rtl::TPointF& P);

// Crossing of the infinite lines A1A2 and B1B2; the not-a-number point when they are parallel.
rtl::TPointF LinesIntersect(const rtl::TPointF& A1, const rtl::TPointF& A2, const rtl::TPointF& B1,
                            const rtl::TPointF& B2);
// Crossing of the rays P + T*R and Q + U*S. Collinear rays answer true with T and U at +infinity;
// parallel ones (and NaN input) answer false and leave T and U untouched.
bool LineIntersect(const rtl::TPointF& P, const rtl::TPointF& R, const rtl::TPointF& Q, const rtl::TPointF& S,
                   float& T, float& U);
// The segments cross or touch (ends included); collinear segments never count.
bool SegmentIntersect(const rtl::TPointF& A1, const rtl::TPointF& A2, const rtl::TPointF& B1,
                      const rtl::TPointF& B2);
// R scaled uniformly to fit B and centred in it.
rtl::TRectF FitInto(const rtl::TRectF& R, const rtl::TRectF& B);
// The point of segment AB closest to P.
rtl::TPointF GetSegmentClosest(const rtl::TPointF& A, const rtl::TPointF& B, const rtl::TPointF& P);
// Side of P relative to the directed line AB; a point on the line is on neither side.
bool IsOnSegmentLeft(const rtl::TPointF& A, const rtl::TPointF& B, const rtl::TPointF& P);
bool IsOnSegmentRight(const rtl::TPointF& A, const rtl::TPointF& B, const rtl::TPointF& P);
float GetDistanceFromSegmentToPoint(const rtl::TPointF& A, const rtl::TPointF& B, const rtl::TPointF& P);
float RadiansToDegrees(float X);
float DegreesToRadians(float X);
// Hermite easing of X between the edges E0 and E1, in [0, 1].
float SmoothStep(float E0, float E1, float X);
bool IsClockwise(const rtl::TPointF* Points, int32_t Count);
// Index of the edge nearest to P; -1 for fewer than 3 points.
int32_t GetClosestSegmentInPolygonToPoint(const rtl::TPointF* Points, int32_t Count, const rtl::TPointF& P);
// P when it lies on the inner side of its nearest edge, else its closest point on that edge.
rtl::TPointF GetClosestPointToPolygon(const rtl::TPointF* Points, int32_t Count, const rtl::TPointF& P);
// The closest point on the nearest edge.
rtl::TPointF GetClosestPointToPolygonContour(const rtl::TPointF* Points, int32_t Count, const rtl::TPointF& P);
// P when it is inside (even-odd), else the closest point on the outline.
rtl::TPointF GetClosestPointToClosestPolygon(const rtl::TPointF* Points, int32_t Count, const rtl::TPointF& P);
// Side test against the nearest edge: exact for convex outlines.
bool IsPointInPolygon(const rtl::TPointF* Points, int32_t Count, const rtl::TPointF& P);
// Even-odd crossing count: right for any outline, self-crossing ones included.
bool IsPointInComplexPolygon(const rtl::TPointF* Points, int32_t Count, const rtl::TPointF& P);
// R with Left <= Right and Top <= Bottom.
rtl::TRectF ConverToPositiveRect(const rtl::TRectF& R);

}  // namespace wardling
