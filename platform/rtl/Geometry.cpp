/*
 * Holds the larger geometry routines, which fit a rectangle into another, find the bounds of a set
 * of points and invert a 3x3 matrix, plus stream output of the types as readable text. Input with
 * no usable answer gives a neutral result, such as a ratio of 1 or the identity matrix, instead of
 * an exception.
 */
#include "rtl/Geometry.h"

#include <fmt/format.h>

#include <ostream>

namespace rtl {

// Scales this rectangle to fit ABounds, keeping its proportions, and centres it there. The larger
// ratio wins so that both sides fit: 200 x 100 into 100 x 100 gives ratios 2 and 1, so the size is
// divided by 2 to 100 x 50. Smaller rectangles are enlarged. The result is the divisor used.
float TRectF::Fit(const TRectF& ABounds) {
  if (ABounds.IsEmpty()) return 1;
  const float WRatio = Width() / ABounds.Width();
  const float HRatio = Height() / ABounds.Height();
  const float Ratio = WRatio > HRatio ? WRatio : HRatio;
  // Written as a negation so that NaN is caught too; the rectangle then stays as it was.
  if (!(Ratio > 0) || IsInfinite(Ratio)) return 1;
  const float W = Width() / Ratio, H = Height() / Ratio;
  const TPointF C = ABounds.CenterPoint();
  *this = TRectF(C.X - W / 2, C.Y - H / 2, C.X + W / 2, C.Y + H / 2);
  return Ratio;
}

TRectF NormalizeRectF(const TPointF* Points, std::size_t Count) {
  if (Count == 0) return TRectF::Empty();
  // Starts from the first point, not from zero, so the origin is included only if the points reach
  // it.
  TRectF R(Points[0], Points[0]);
  for (std::size_t I = 1; I < Count; ++I) {
    const TPointF& P = Points[I];
    R.Left = Min(R.Left, P.X);
    R.Top = Min(R.Top, P.Y);
    R.Right = Max(R.Right, P.X);
    R.Bottom = Max(R.Bottom, P.Y);
  }
  return R;
}

TMatrix TMatrix::Inverse() const {
  const double A11 = m11, A12 = m12, A13 = m13, A21 = m21, A22 = m22, A23 = m23, A31 = m31, A32 = m32,
               A33 = m33;
  // Cofactors in double: the float adjugate of a nearly singular matrix loses too much.
  const double C11 = A22 * A33 - A23 * A32, C12 = -(A21 * A33 - A23 * A31), C13 = A21 * A32 - A22 * A31;
  const double Det = A11 * C11 + A12 * C12 + A13 * C13;
  // A caller cannot tell a singular matrix from the identity by the result alone.
  if (Det == 0 || !std::isfinite(Det)) return Identity();
  const double K = 1.0 / Det;
  const auto F = [K](double V) { return static_cast<float>(V * K); };
  // The cofactors are placed transposed and divided by the determinant. For a scale by 2 and 4,
  // C11 is 4 and Det is 8, so the first element is 0.5.
  return {F(C11), F(-(A12 * A33 - A13 * A32)), F(A12 * A23 - A13 * A22),
          F(C12), F(A11 * A33 - A13 * A31),    F(-(A11 * A23 - A13 * A21)),
          F(C13), F(-(A11 * A32 - A12 * A31)), F(A11 * A22 - A12 * A21)};
}

std::ostream& operator<<(std::ostream& S, const TPoint& P) { return S << fmt::format("({}, {})", P.X, P.Y); }
std::ostream& operator<<(std::ostream& S, const TSize& Sz) { return S << fmt::format("{} x {}", Sz.cx, Sz.cy); }
std::ostream& operator<<(std::ostream& S, const TRect& R) {
  return S << fmt::format("({}, {})-({}, {})", R.Left, R.Top, R.Right, R.Bottom);
}
std::ostream& operator<<(std::ostream& S, const TPointF& P) { return S << fmt::format("({}, {})", P.X, P.Y); }
std::ostream& operator<<(std::ostream& S, const TSizeF& Sz) { return S << fmt::format("{} x {}", Sz.cx, Sz.cy); }
std::ostream& operator<<(std::ostream& S, const TRectF& R) {
  return S << fmt::format("({}, {})-({}, {})", R.Left, R.Top, R.Right, R.Bottom);
}
std::ostream& operator<<(std::ostream& S, const TMatrix& M) {
  return S << fmt::format("[{} {} {}; {} {} {}; {} {} {}]", M.m11, M.m12, M.m13, M.m21, M.m22, M.m23, M.m31,
                          M.m32, M.m33);
}

}  // namespace rtl
