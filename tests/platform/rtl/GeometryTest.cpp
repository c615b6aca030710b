/*
 * Checks the numeric helpers and then the integer and float points, rectangles and matrices built
 * on them. Many tests run a table whose rows hold the input and the expected result, and print the
 * input when a row fails. Exact comparison is used where the result is representable, a tolerance
 * where rotation, scaling or inversion leaves rounding errors. The tests share no state, so their
 * order does not matter.
 */
#include "rtl/Geometry.h"

#include <gtest/gtest.h>

#include "rtl/Exceptions.h"
#include "rtl/Math.h"

namespace rtl {
namespace {

// The records are meant for constant expressions; this must keep compiling.
static_assert(Round(2.5) == 2 && TRect::Intersect(Rect(0, 0, 4, 4), Rect(2, 2, 6, 6)) == Rect(2, 2, 4, 4));
// A point is a row vector on the left of the matrix, and the translation adds to it: (1 + 3, 2 +
// 4) is (4, 6). A mistake here stops the build before a test runs.
static_assert((PointF(1, 2) * TMatrix::CreateTranslation(3, 4)) == PointF(4, 6));

// The rows enclose the double tolerance from both sides: between 1e-13 and 1e-11 around 0, and
// between 1e-7 and 1e-5 at 1e6. A fixed tolerance could not meet both.
TEST(MathTest, SameValueDefaultToleranceScalesWithMagnitudeAndHasAFloor) {
  struct DCase { double A, B; bool Same; };
  for (const DCase& C : {DCase{1.0, 1.0 + 1e-16, true}, DCase{1.0, 1.0 + 1e-11, false},
                         DCase{0.0, 1e-13, true}, DCase{0.0, 1e-11, false},
                         DCase{1e6, 1e6 + 1e-7, true}, DCase{1e6, 1e6 + 1e-5, false}})
    EXPECT_EQ(SameValue(C.A, C.B), C.Same) << C.A << " vs " << C.B;

  // Float: 1E-4 around 0, 1E-4 relative elsewhere.
  struct FCase { float A, B; bool Same; };
  // At 1000 the relative tolerance is 0.1, so a gap of 0.05 passes and one of 0.2 does not.
  for (const FCase& C : {FCase{0.0f, 5e-5f, true}, FCase{0.0f, 2e-4f, false}, FCase{1.0f, 1.00005f, true},
                         FCase{1000.0f, 1000.05f, true}, FCase{1000.0f, 1000.2f, false}})
    EXPECT_EQ(SameValue(C.A, C.B), C.Same) << C.A << " vs " << C.B;

  EXPECT_TRUE(SameValue(1.0, 1.1, 0.2));
  EXPECT_FALSE(SameValue(1.0f, 1.1f, 0.05f));
  // Infinity minus itself is NaN, so a test of the difference alone would fail here; equal values
  // have to be accepted first. NaN equals nothing, itself included.
  EXPECT_TRUE(SameValue(Infinity, Infinity));
  EXPECT_FALSE(SameValue(NaN, NaN));
  EXPECT_TRUE(IsZero(5e-5f));
  EXPECT_FALSE(IsZero(2e-4f));
  EXPECT_FALSE(IsZero(1e-11));
  EXPECT_TRUE(IsNan(NaN) && IsInfinite(NegInfinity) && !IsInfinite(1e308));
}

TEST(MathTest, RoundGoesHalfToEven) {
  struct Case { double X; int64_t R; };
  // The last two rows rule out rounding by adding 0.5 and cutting off. The largest double below
  // 0.5 would become 1, and 4503599627370497, where doubles are 1 apart, would move to the next
  // even number.
  for (const Case& C : {Case{0.5, 0}, Case{1.5, 2}, Case{2.5, 2}, Case{3.5, 4}, Case{-0.5, 0}, Case{-1.5, -2},
                        Case{-2.5, -2}, Case{2.50001, 3}, Case{-2.7, -3},
                        Case{0.49999999999999994, 0}, Case{4503599627370497.0, 4503599627370497}}) {
    EXPECT_EQ(Round(C.X), C.R) << C.X;
    // The large row is left out for float, which has 24 significant bits and could not hold its
    // odd value.
    if (std::abs(C.X) < 1e6) {
      EXPECT_EQ(Round(static_cast<float>(C.X)), C.R) << C.X << "f";
    }
  }
  EXPECT_THROW(Round(NaN), EInvalidOperation);
  // 1e19 lies above the int64_t maximum of about 9.22e18, so there is no result to return.
  EXPECT_THROW(Round(1e19), EInvalidOperation);
}

TEST(MathTest, TruncCeilFloorFrac) {
  struct Case { double X; int64_t T; int32_t C, F; double Fr; };
  // The negative row separates the functions: for -1.5, Trunc and Ceil give -1 and Floor gives -2.
  // Frac keeps the sign, so Trunc plus Frac restores the input.
  for (const Case& C : {Case{1.5, 1, 2, 1, 0.5}, Case{-1.5, -1, -1, -2, -0.5}, Case{2.0, 2, 2, 2, 0.0},
                        Case{-0.25, 0, 0, -1, -0.25}}) {
    EXPECT_EQ(Trunc(C.X), C.T) << C.X;
    EXPECT_EQ(Ceil(C.X), C.C) << C.X;
    EXPECT_EQ(Floor(C.X), C.F) << C.X;
    EXPECT_EQ(Frac(C.X), C.Fr) << C.X;
  }
  EXPECT_THROW(Ceil(3e9), EInvalidOperation);  // Integer result
  EXPECT_EQ(Ceil64(3e9), 3000000000);
  EXPECT_EQ(EnsureRange(15, 0, 10), 10);
  EXPECT_TRUE(InRange(10.0, 0.0, 10.0));
}

TEST(RectTest, ContainsExcludesRightAndBottomEdges) {
  const TRect R = Rect(0, 0, 10, 10);
  struct Case { TPoint P; bool In; };
  for (const Case& C : {Case{{0, 0}, true}, Case{{9, 9}, true}, Case{{10, 5}, false}, Case{{5, 10}, false},
                        Case{{-1, 5}, false}})
    EXPECT_EQ(R.Contains(C.P), C.In) << C.P;
  // A rectangle contains itself, so its right and bottom edges are compared as edges and not
  // tested as points, which the rows above exclude.
  EXPECT_TRUE(R.Contains(R));
  EXPECT_FALSE(R.Contains(Rect(1, 1, 11, 9)));
  EXPECT_FALSE(Rect(5, 5, 5, 9).Contains(Point(5, 6)));  // empty holds no point
}

TEST(RectTest, CenterPointHalvesTheExtentTowardZero) {
  EXPECT_EQ(Rect(0, 0, 5, 5).CenterPoint(), Point(2, 2));
  // The extent is 5, half of it cut to 2, and -5 + 2 is -3.
  EXPECT_EQ(Rect(-5, -5, 0, 0).CenterPoint(), Point(-3, -3));  // not (L + R) / 2 = -2
  EXPECT_EQ(Bounds(1, 1, 3, 7).CenterPoint(), Point(2, 4));
}

TEST(RectTest, IntersectAndUnion) {
  struct Case { TRect A, B, Inter, Uni; };
  const Case Cases[] = {
      {Rect(0, 0, 10, 10), Rect(5, 5, 15, 15), Rect(5, 5, 10, 10), Rect(0, 0, 15, 15)},
      {Rect(0, 0, 10, 10), Rect(10, 0, 20, 10), TRect::Empty(), Rect(0, 0, 20, 10)},  // touching
      {Rect(0, 0, 10, 10), Rect(20, 20, 30, 30), TRect::Empty(), Rect(0, 0, 30, 30)},
      {Rect(50, 50, 50, 60), Rect(0, 0, 10, 10), TRect::Empty(), Rect(0, 0, 10, 10)},  // empty adds nothing
      {Rect(0, 0, 10, 10), Rect(-5, -5, -5, -5), TRect::Empty(), Rect(0, 0, 10, 10)},
      {Rect(3, 3, 3, 3), Rect(7, 7, 7, 7), TRect::Empty(), TRect::Empty()},
  };
  for (const Case& C : Cases) {
    // Each row runs in both orders, since neither operation may depend on which operand comes
    // first.
    for (const auto& [A, B] : {std::pair{C.A, C.B}, std::pair{C.B, C.A}}) {
      // Starts with values that match no expected result, so a call that returns false must still
      // have written the empty rectangle.
      TRect Out(1, 2, 3, 4);
      EXPECT_EQ(IntersectRect(Out, A, B), !C.Inter.IsEmpty()) << A << " & " << B;
      EXPECT_EQ(Out, C.Inter) << A << " & " << B;
      EXPECT_EQ(A.IntersectsWith(B), !C.Inter.IsEmpty()) << A << " & " << B;
      EXPECT_EQ(UnionRect(Out, A, B), !C.Uni.IsEmpty()) << A << " | " << B;
      EXPECT_EQ(Out, C.Uni) << A << " | " << B;
      // The member form changes its object, so it works on a copy.
      TRect M = A;
      M.Union(B);
      EXPECT_EQ(M, C.Uni);
    }
  }
}

// Float rectangles are closed on all sides, unlike TRect, whose right and bottom edges are
// outside.
TEST(RectFTest, ContainsIncludesEveryEdge) {
  const TRectF R = RectF(0, 0, 10, 10);
  EXPECT_TRUE(R.Contains(PointF(10, 10)));
  EXPECT_TRUE(R.Contains(PointF(0, 5)));
  EXPECT_FALSE(R.Contains(PointF(10.001f, 5)));
  EXPECT_FALSE(R.Contains(PointF(5, -0.001f)));
}

TEST(RectFTest, UnionIgnoresEmptyAndIntersectOfDisjointIsEmpty) {
  const TRectF A = RectF(10, 10, 20, 20);
  // Has height but no width. If it counted, the union with A would reach out to -100.
  const TRectF FarEmpty = RectF(-100, -100, -100, 50);
  EXPECT_EQ(TRectF::Union(A, FarEmpty), A);
  EXPECT_EQ(TRectF::Union(FarEmpty, A), A);
  EXPECT_EQ(TRectF::Union(A, RectF(0, 15, 12, 30)), RectF(0, 10, 20, 30));
  TRectF Out;
  EXPECT_FALSE(UnionRectF(Out, FarEmpty, TRectF::Empty()));
  EXPECT_EQ(Out, TRectF::Empty());
  EXPECT_FALSE(IntersectRectF(Out, A, RectF(30, 30, 40, 40)));
  EXPECT_EQ(Out, TRectF::Empty());
  EXPECT_TRUE(IntersectRectF(Out, A, RectF(15, 0, 40, 12)));
  EXPECT_EQ(Out, RectF(15, 10, 20, 12));
  // The result is the bounding box of the points: x runs from -1 to 3 and y from -2 to 8.
  EXPECT_EQ(NormalizeRectF(TPolygon{{3, 4}, {-1, 8}, {2, -2}}), RectF(-1, -2, 3, 8));
}

TEST(RectFTest, FitKeepsAspectCentresAndAnswersTheRatio) {
  struct Case { TRectF R, Bounds, Fitted; float Ratio; };
  // The ratio is the larger of width by width and height by height. In the first row max(200 /
  // 100, 100 / 100) is 2, giving 100 by 50 with 25 free above and below. In the second max(0.1,
  // 0.2) is 0.2, giving 50 by 100, centred from x = 35.
  const Case Cases[] = {
      {RectF(0, 0, 200, 100), RectF(0, 0, 100, 100), RectF(0, 25, 100, 75), 2},     // shrinks
      {RectF(7, 7, 17, 27), RectF(10, 0, 110, 100), RectF(35, 0, 85, 100), 0.2f},   // grows
      {RectF(0, 0, 10, 10), RectF(0, 0, 0, 100), RectF(0, 0, 10, 10), 1},           // empty bounds
      {RectF(4, 4, 4, 4), RectF(0, 0, 100, 100), RectF(4, 4, 4, 4), 1},             // nothing to scale
  };
  for (const Case& C : Cases) {
    TRectF R = C.R;
    EXPECT_FLOAT_EQ(R.Fit(C.Bounds), C.Ratio) << C.R;
    EXPECT_TRUE(R.EqualsTo(C.Fitted, 1e-4f)) << C.R << " -> " << R;
  }
}

TEST(RectFTest, RoundUsesBankersRoundingPerCorner) {
  // The ties 0.5 and 2.5 go to the even 0 and 2. Corners are rounded one by one, so the size may
  // change: the height of 2.2 becomes 2.
  EXPECT_EQ(RectF(0.5f, 1.5f, 2.5f, 3.7f).Round(), Rect(0, 2, 2, 4));
  EXPECT_EQ(RectF(-0.7f, 1.9f, 2.5f, 3.7f).Truncate(), Rect(0, 1, 2, 3));
}

TEST(MatrixTest, ProductAppliesTheLeftMatrixFirst) {
  const TMatrix T = TMatrix::CreateTranslation(10, 0);
  const TMatrix R = TMatrix::CreateRotation(static_cast<float>(Pi / 2));
  const TPointF P = PointF(1, 0);
  EXPECT_TRUE((P * R).EqualsTo(PointF(0, 1))) << P * R;
  // (1, 0) moves to (11, 0) and then turns to (0, 11). In the other order it turns to (0, 1) and
  // moves to (10, 1).
  EXPECT_TRUE((P * (T * R)).EqualsTo(PointF(0, 11))) << P * (T * R);  // translate, then rotate
  EXPECT_TRUE((P * (R * T)).EqualsTo(PointF(10, 1))) << P * (R * T);  // rotate, then translate
  EXPECT_TRUE(P.Rotate(static_cast<float>(Pi / 2)).EqualsTo(P * R));

  const TMatrix S = TMatrix::CreateScaling(2, 3);
  const TPointF Q = PointF(-1.5f, 4);
  EXPECT_TRUE((Q * (S * R * T)).EqualsTo(((Q * S) * R) * T));
  // The scaling comes first in the product, so the rotation does not mix the two factors.
  EXPECT_TRUE((S * R).ExtractScale().EqualsTo(PointF(2, 3)));
}

TEST(MatrixTest, InverseRoundTripsAndSingularGivesIdentity) {
  const TMatrix Affine = TMatrix::CreateScaling(2, 0.5f) * TMatrix::CreateRotation(0.7f) *
                         TMatrix::CreateTranslation(5, -4);
  const TMatrix General(2, 1, 0.5f, -1, 3, 0.25f, 4, -2, 1.5f);  // third column in use as well
  for (const TMatrix& M : {Affine, General}) {
    const TMatrix Inv = M.Inverse();
    EXPECT_TRUE((M * Inv).EqualsTo(TMatrix::Identity(), 1e-5f)) << M * Inv;
    EXPECT_TRUE((Inv * M).EqualsTo(TMatrix::Identity(), 1e-5f)) << Inv * M;
    // The determinants of a matrix and its inverse multiply to 1, which checks both functions
    // against each other.
    EXPECT_NEAR(M.Determinant() * Inv.Determinant(), 1.0f, 1e-5f);
  }
  const TPointF P = PointF(3, -7);
  EXPECT_TRUE((P * Affine * Affine.Inverse()).EqualsTo(P, 1e-4f));

  EXPECT_FLOAT_EQ(TMatrix::CreateScaling(2, 3).Determinant(), 6);
  // A zero factor makes the determinant 0, so no inverse exists and the identity is the agreed
  // answer.
  EXPECT_EQ(TMatrix::CreateScaling(0, 1).Inverse(), TMatrix::Identity());
  EXPECT_EQ(TMatrix().Inverse(), TMatrix::Identity());
  // A tiny but regular scaling is still inverted, not taken for singular.
  EXPECT_TRUE(TMatrix::CreateScaling(1e-3f, 1e-3f).Inverse().EqualsTo(TMatrix::CreateScaling(1000, 1000)));
}

TEST(PointFTest, VectorHelpers) {
  // The zero vector has no direction; it comes back unchanged and is not divided by its length.
  EXPECT_EQ(TPointF().Normalize(), TPointF());
  EXPECT_TRUE(PointF(3, 4).Normalize().EqualsTo(PointF(0.6f, 0.8f)));
  EXPECT_FLOAT_EQ(PointF(1, 1).Distance(PointF(4, 5)), 5);
  EXPECT_GT(PointF(1, 0).CrossProduct(PointF(0, 1)), 0);
  EXPECT_FLOAT_EQ(PointF(0, 2).Angle(), static_cast<float>(Pi / 2));
  // With an argument the angle is that of the line from the argument to the point: (1, 3) less (1,
  // 1) is (0, 2), straight along y.
  EXPECT_FLOAT_EQ(PointF(1, 3).Angle(PointF(1, 1)), static_cast<float>(Pi / 2));
  EXPECT_EQ(PointF(2.5f, -1.5f).Round(), Point(2, -2));
}

}  // namespace
}  // namespace rtl
