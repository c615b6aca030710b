#pragma once
// Geometry records of the run-time library: integer points and rectangles, their single-precision
// counterparts and the 3x3 affine matrix. All are plain trivially copyable records (zero-filled when
// default-constructed, like a record field of an object) with helper members, usable in constant
// expressions where no square root or trigonometry is involved.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <type_traits>
#include <vector>

#include "rtl/Math.h"

namespace rtl {

namespace detail {
// Narrows a rounded coordinate to Integer; a value outside its range is an invalid float operation
// rather than a silently wrapped coordinate.
constexpr int32_t ToInt32(int64_t V) {
  if (V < std::numeric_limits<int32_t>::min() || V > std::numeric_limits<int32_t>::max())
    RaiseInvalidFloatOp();
  return static_cast<int32_t>(V);
}
template <typename T>
constexpr void Swap(T& A, T& B) {
  T C = A;
  A = B;
  B = C;
}
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Integer geometry

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;

  constexpr TPoint() = default;
  constexpr TPoint(int32_t AX, int32_t AY) : X(AX), Y(AY) {}
  static constexpr TPoint Zero() { return TPoint(); }

  constexpr void Offset(int32_t DX, int32_t DY) { X += DX; Y += DY; }
  constexpr void Offset(const TPoint& D) { Offset(D.X, D.Y); }
  // Computed in double so distant points do not overflow the squares.
  double Distance(const TPoint& P) const {
    return std::hypot(static_cast<double>(P.X) - X, static_cast<double>(P.Y) - Y);
  }
  constexpr bool IsZero() const { return X == 0 && Y == 0; }

  friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
  friend constexpr TPoint operator+(const TPoint& A, const TPoint& B) { return {A.X + B.X, A.Y + B.Y}; }
  friend constexpr TPoint operator-(const TPoint& A, const TPoint& B) { return {A.X - B.X, A.Y - B.Y}; }
  friend constexpr TPoint operator-(const TPoint& A) { return {-A.X, -A.Y}; }
  constexpr TPoint& operator+=(const TPoint& B) { Offset(B); return *this; }
  constexpr TPoint& operator-=(const TPoint& B) { Offset(-B.X, -B.Y); return *this; }
};

struct TSize {
  int32_t cx = 0;
  int32_t cy = 0;

  constexpr TSize() = default;
  constexpr TSize(int32_t W, int32_t H) : cx(W), cy(H) {}
  constexpr int32_t Width() const { return cx; }
  constexpr int32_t Height() const { return cy; }
  constexpr void SetWidth(int32_t V) { cx = V; }
  constexpr void SetHeight(int32_t V) { cy = V; }
  constexpr bool IsZero() const { return cx == 0 && cy == 0; }
  friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

// Left/Top are inside the rectangle, Right/Bottom just outside it.
struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;

  constexpr TRect() = default;
  constexpr TRect(int32_t L, int32_t T, int32_t R, int32_t B) : Left(L), Top(T), Right(R), Bottom(B) {}
  constexpr TRect(const TPoint& P1, const TPoint& P2, bool Normalize = false)
      : Left(P1.X), Top(P1.Y), Right(P2.X), Bottom(P2.Y) {
    if (Normalize) NormalizeRect();
  }
  constexpr TRect(const TPoint& Origin, int32_t AWidth, int32_t AHeight)
      : Left(Origin.X), Top(Origin.Y), Right(Origin.X + AWidth), Bottom(Origin.Y + AHeight) {}
  static constexpr TRect Empty() { return TRect(); }

  constexpr int32_t Width() const { return Right - Left; }
  constexpr int32_t Height() const { return Bottom - Top; }
  constexpr void SetWidth(int32_t V) { Right = Left + V; }
  constexpr void SetHeight(int32_t V) { Bottom = Top + V; }
  constexpr TSize Size() const { return {Width(), Height()}; }
  constexpr TPoint TopLeft() const { return {Left, Top}; }
  constexpr TPoint BottomRight() const { return {Right, Bottom}; }
  // Integer halving of the extent, truncated toward zero, added to the near edge.
  constexpr TPoint CenterPoint() const { return {Left + (Right - Left) / 2, Top + (Bottom - Top) / 2}; }

  // Right and bottom edges are excluded.
  constexpr bool Contains(const TPoint& P) const {
    return P.X >= Left && P.X < Right && P.Y >= Top && P.Y < Bottom;
  }
  // R lies within this rectangle; shared edges count as inside.
  constexpr bool Contains(const TRect& R) const {
    return Left <= R.Left && R.Right <= Right && Top <= R.Top && R.Bottom <= Bottom;
  }
  // Overlap of a positive area; rectangles that only touch do not intersect.
  constexpr bool IntersectsWith(const TRect& R) const {
    return Left < R.Right && R.Left < Right && Top < R.Bottom && R.Top < Bottom;
  }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }

  constexpr void Offset(int32_t DX, int32_t DY) { Left += DX; Right += DX; Top += DY; Bottom += DY; }
  constexpr void Offset(const TPoint& D) { Offset(D.X, D.Y); }
  constexpr void Inflate(int32_t DX, int32_t DY) { Left -= DX; Right += DX; Top -= DY; Bottom += DY; }
  constexpr void Inflate(int32_t DL, int32_t DT, int32_t DR, int32_t DB) {
    Left -= DL; Top -= DT; Right += DR; Bottom += DB;
  }
  constexpr void NormalizeRect() {
    if (Left > Right) detail::Swap(Left, Right);
    if (Top > Bottom) detail::Swap(Top, Bottom);
  }

  // The common part; Empty() when the two do not overlap.
  static constexpr TRect Intersect(const TRect& A, const TRect& B) {
    TRect R(A.Left > B.Left ? A.Left : B.Left, A.Top > B.Top ? A.Top : B.Top,
            A.Right < B.Right ? A.Right : B.Right, A.Bottom < B.Bottom ? A.Bottom : B.Bottom);
    return R.IsEmpty() ? Empty() : R;
  }
  constexpr void Intersect(const TRect& R) { *this = Intersect(*this, R); }
  // The smallest rectangle holding both. An empty rectangle adds nothing, so the union with an empty
  // one is the other; two empty ones give Empty().
  static constexpr TRect Union(const TRect& A, const TRect& B) {
    if (A.IsEmpty()) return B.IsEmpty() ? Empty() : B;
    if (B.IsEmpty()) return A;
    return TRect(A.Left < B.Left ? A.Left : B.Left, A.Top < B.Top ? A.Top : B.Top,
                 A.Right > B.Right ? A.Right : B.Right, A.Bottom > B.Bottom ? A.Bottom : B.Bottom);
  }
  constexpr void Union(const TRect& R) { *this = Union(*this, R); }

  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

constexpr TPoint Point(int32_t X, int32_t Y) { return {X, Y}; }
constexpr TRect Rect(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) { return {Left, Top, Right, Bottom}; }
constexpr TRect Bounds(int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
  return {Left, Top, Left + Width, Top + Height};
}
constexpr bool PtInRect(const TRect& R, const TPoint& P) { return R.Contains(P); }
constexpr bool IsRectEmpty(const TRect& R) { return R.IsEmpty(); }
constexpr bool EqualRect(const TRect& A, const TRect& B) { return A == B; }
// Out receives the intersection (Empty() when there is none); the result tells whether it is non-empty.
constexpr bool IntersectRect(TRect& Out, const TRect& A, const TRect& B) {
  Out = TRect::Intersect(A, B);
  return !Out.IsEmpty();
}
constexpr bool UnionRect(TRect& Out, const TRect& A, const TRect& B) {
  Out = TRect::Union(A, B);
  return !Out.IsEmpty();
}
constexpr bool InflateRect(TRect& R, int32_t DX, int32_t DY) { R.Inflate(DX, DY); return true; }
constexpr bool OffsetRect(TRect& R, int32_t DX, int32_t DY) { R.Offset(DX, DY); return true; }

// ---------------------------------------------------------------------------------------------
// Single-precision geometry

struct TPointF {
  float X = 0;
  float Y = 0;

  constexpr TPointF() = default;
  constexpr TPointF(float AX, float AY) : X(AX), Y(AY) {}
  constexpr explicit TPointF(const TPoint& P) : X(static_cast<float>(P.X)), Y(static_cast<float>(P.Y)) {}
  static constexpr TPointF Zero() { return TPointF(); }

  // Exact comparison; use EqualsTo for a tolerant one.
  friend constexpr bool operator==(const TPointF&, const TPointF&) = default;
  friend constexpr TPointF operator+(const TPointF& A, const TPointF& B) { return {A.X + B.X, A.Y + B.Y}; }
  friend constexpr TPointF operator-(const TPointF& A, const TPointF& B) { return {A.X - B.X, A.Y - B.Y}; }
  friend constexpr TPointF operator-(const TPointF& A) { return {-A.X, -A.Y}; }
  friend constexpr TPointF operator*(const TPointF& A, float F) { return {A.X * F, A.Y * F}; }
  friend constexpr TPointF operator*(float F, const TPointF& A) { return {A.X * F, A.Y * F}; }
  // Component-wise product, as used for applying a per-axis scaling.
  friend constexpr TPointF operator*(const TPointF& A, const TPointF& B) { return {A.X * B.X, A.Y * B.Y}; }
  friend constexpr TPointF operator/(const TPointF& A, float F) { return {A.X / F, A.Y / F}; }
  constexpr TPointF& operator+=(const TPointF& B) { X += B.X; Y += B.Y; return *this; }
  constexpr TPointF& operator-=(const TPointF& B) { X -= B.X; Y -= B.Y; return *this; }
  constexpr TPointF& operator*=(float F) { X *= F; Y *= F; return *this; }
  constexpr TPointF& operator/=(float F) { X /= F; Y /= F; return *this; }

  constexpr void Offset(float DX, float DY) { X += DX; Y += DY; }
  constexpr void Offset(const TPointF& D) { Offset(D.X, D.Y); }
  constexpr TPointF Scale(float F) const { return *this * F; }
  constexpr TPointF MidPoint(const TPointF& P) const { return {(X + P.X) / 2, (Y + P.Y) / 2}; }

  float Length() const { return std::sqrt(X * X + Y * Y); }
  float Distance(const TPointF& P) const { return (P - *this).Length(); }
  // Unit vector in the same direction; the zero vector stays zero.
  TPointF Normalize() const {
    const float L = Length();
    return L == 0 ? TPointF() : TPointF(X / L, Y / L);
  }
  constexpr float DotProduct(const TPointF& P) const { return X * P.X + Y * P.Y; }
  // The z component of the 3D cross product: positive when P lies counter-clockwise of this vector
  // (with y pointing up).
  constexpr float CrossProduct(const TPointF& P) const { return X * P.Y - Y * P.X; }
  // Direction of this vector in radians, atan2(Y, X).
  float Angle() const { return std::atan2(Y, X); }
  // Direction from Origin to this point, atan2(Y - Origin.Y, X - Origin.X).
  float Angle(const TPointF& Origin) const { return std::atan2(Y - Origin.Y, X - Origin.X); }
  // Rotated about the origin by AAngle radians, the same turn as TMatrix::CreateRotation(AAngle).
  TPointF Rotate(float AAngle) const {
    const float S = std::sin(AAngle), C = std::cos(AAngle);
    return {X * C - Y * S, X * S + Y * C};
  }

  // Both coordinates are zero within the single-precision resolution.
  constexpr bool IsZero() const { return rtl::IsZero(X) && rtl::IsZero(Y); }
  // Coordinate-wise SameValue; Epsilon 0 is SameValue's magnitude-scaled default.
  constexpr bool EqualsTo(const TPointF& P, float Epsilon = 0) const {
    return SameValue(X, P.X, Epsilon) && SameValue(Y, P.Y, Epsilon);
  }
  // Banker's rounding per coordinate.
  constexpr TPoint Round() const { return {detail::ToInt32(rtl::Round(X)), detail::ToInt32(rtl::Round(Y))}; }
  constexpr TPoint Truncate() const { return {detail::ToInt32(Trunc(X)), detail::ToInt32(Trunc(Y))}; }
  constexpr TPoint Ceiling() const { return {Ceil(X), Ceil(Y)}; }
};

constexpr TPointF PointF(float X, float Y) { return {X, Y}; }

using TPolygon = std::vector<TPointF>;

struct TSizeF {
  float cx = 0;
  float cy = 0;

  constexpr TSizeF() = default;
  constexpr TSizeF(float W, float H) : cx(W), cy(H) {}
  constexpr explicit TSizeF(const TSize& S) : cx(static_cast<float>(S.cx)), cy(static_cast<float>(S.cy)) {}
  constexpr float Width() const { return cx; }
  constexpr float Height() const { return cy; }
  constexpr void SetWidth(float V) { cx = V; }
  constexpr void SetHeight(float V) { cy = V; }
  constexpr bool IsZero() const { return rtl::IsZero(cx) && rtl::IsZero(cy); }
  friend constexpr bool operator==(const TSizeF&, const TSizeF&) = default;
};

struct TRectF {
  float Left = 0;
  float Top = 0;
  float Right = 0;
  float Bottom = 0;

  constexpr TRectF() = default;
  constexpr TRectF(float L, float T, float R, float B) : Left(L), Top(T), Right(R), Bottom(B) {}
  constexpr TRectF(const TPointF& P1, const TPointF& P2, bool ANormalize = false)
      : Left(P1.X), Top(P1.Y), Right(P2.X), Bottom(P2.Y) {
    if (ANormalize) Normalize();
  }
  constexpr TRectF(const TPointF& Origin, float AWidth, float AHeight)
      : Left(Origin.X), Top(Origin.Y), Right(Origin.X + AWidth), Bottom(Origin.Y + AHeight) {}
  constexpr explicit TRectF(const TRect& R)
      : Left(static_cast<float>(R.Left)), Top(static_cast<float>(R.Top)),
        Right(static_cast<float>(R.Right)), Bottom(static_cast<float>(R.Bottom)) {}
  static constexpr TRectF Empty() { return TRectF(); }

  constexpr float Width() const { return Right - Left; }
  constexpr float Height() const { return Bottom - Top; }
  constexpr void SetWidth(float V) { Right = Left + V; }
  constexpr void SetHeight(float V) { Bottom = Top + V; }
  constexpr TSizeF Size() const { return {Width(), Height()}; }
  constexpr void SetSize(const TSizeF& S) { SetWidth(S.cx); SetHeight(S.cy); }
  constexpr TPointF TopLeft() const { return {Left, Top}; }
  constexpr TPointF BottomRight() const { return {Right, Bottom}; }
  constexpr TPointF CenterPoint() const { return {(Left + Right) / 2, (Top + Bottom) / 2}; }

  // Unlike TRect, every edge belongs to a TRectF: a point on the right or bottom edge is inside. Hit
  // tests on shapes rely on their outline counting as part of them.
  constexpr bool Contains(const TPointF& P) const {
    return P.X >= Left && P.X <= Right && P.Y >= Top && P.Y <= Bottom;
  }
  constexpr bool Contains(const TRectF& R) const {
    return Left <= R.Left && R.Right <= Right && Top <= R.Top && R.Bottom <= Bottom;
  }
  // Overlap of a positive area; rectangles that only touch do not intersect.
  constexpr bool IntersectsWith(const TRectF& R) const {
    return Left < R.Right && R.Left < Right && Top < R.Bottom && R.Top < Bottom;
  }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }

  constexpr void Offset(float DX, float DY) { Left += DX; Right += DX; Top += DY; Bottom += DY; }
  constexpr void Offset(const TPointF& D) { Offset(D.X, D.Y); }
  constexpr void Inflate(float DX, float DY) { Left -= DX; Right += DX; Top -= DY; Bottom += DY; }
  constexpr void Inflate(float DL, float DT, float DR, float DB) {
    Left -= DL; Top -= DT; Right += DR; Bottom += DB;
  }
  // Swaps edges so that Left <= Right and Top <= Bottom.
  constexpr void Normalize() {
    if (Left > Right) detail::Swap(Left, Right);
    if (Top > Bottom) detail::Swap(Top, Bottom);
  }

  // The common part; Empty() when the two do not overlap.
  static constexpr TRectF Intersect(const TRectF& A, const TRectF& B) {
    TRectF R(A.Left > B.Left ? A.Left : B.Left, A.Top > B.Top ? A.Top : B.Top,
             A.Right < B.Right ? A.Right : B.Right, A.Bottom < B.Bottom ? A.Bottom : B.Bottom);
    return R.IsEmpty() ? Empty() : R;
  }
  constexpr void Intersect(const TRectF& R) { *this = Intersect(*this, R); }
  // The smallest rectangle holding both. An empty rectangle adds nothing (its position is ignored), so
  // the union with an empty one is the other; two empty ones give Empty().
  static constexpr TRectF Union(const TRectF& A, const TRectF& B) {
    if (A.IsEmpty()) return B.IsEmpty() ? Empty() : B;
    if (B.IsEmpty()) return A;
    return TRectF(A.Left < B.Left ? A.Left : B.Left, A.Top < B.Top ? A.Top : B.Top,
                  A.Right > B.Right ? A.Right : B.Right, A.Bottom > B.Bottom ? A.Bottom : B.Bottom);
  }
  constexpr void Union(const TRectF& R) { *this = Union(*this, R); }

  // Corners rounded (banker's rounding) or truncated to integers.
  constexpr TRect Round() const { return TRect(TopLeft().Round(), BottomRight().Round()); }
  constexpr TRect Truncate() const { return TRect(TopLeft().Truncate(), BottomRight().Truncate()); }

  // Scales this rectangle, keeping its aspect ratio, to the largest size that fits in ABounds (larger or
  // smaller than now) and centres it there. Answers the ratio the size was divided by (2 when the
  // rectangle had to shrink to half). With an empty ABounds or a zero-sized rectangle nothing changes
  // and the answer is 1.
  float Fit(const TRectF& ABounds);

  // Edge-wise SameValue; Epsilon 0 is SameValue's magnitude-scaled default.
  constexpr bool EqualsTo(const TRectF& R, float Epsilon = 0) const {
    return SameValue(Left, R.Left, Epsilon) && SameValue(Top, R.Top, Epsilon) &&
           SameValue(Right, R.Right, Epsilon) && SameValue(Bottom, R.Bottom, Epsilon);
  }
  // Exact comparison.
  friend constexpr bool operator==(const TRectF&, const TRectF&) = default;
};

constexpr TRectF RectF(float Left, float Top, float Right, float Bottom) { return {Left, Top, Right, Bottom}; }
constexpr TRectF NormalizeRectF(const TRectF& R) {
  TRectF N = R;
  N.Normalize();
  return N;
}
// The bounding rectangle of Count points (Empty() for none).
TRectF NormalizeRectF(const TPointF* Points, std::size_t Count);
inline TRectF NormalizeRectF(const TPolygon& Points) { return NormalizeRectF(Points.data(), Points.size()); }
// Out receives the intersection (Empty() when there is none); the result tells whether it is non-empty.
constexpr bool IntersectRectF(TRectF& Out, const TRectF& A, const TRectF& B) {
  Out = TRectF::Intersect(A, B);
  return !Out.IsEmpty();
}
constexpr bool UnionRectF(TRectF& Out, const TRectF& A, const TRectF& B) {
  Out = TRectF::Union(A, B);
  return !Out.IsEmpty();
}
constexpr bool IntersectRect(TRectF& Out, const TRectF& A, const TRectF& B) { return IntersectRectF(Out, A, B); }
constexpr bool UnionRect(TRectF& Out, const TRectF& A, const TRectF& B) { return UnionRectF(Out, A, B); }
constexpr bool PtInRect(const TRectF& R, const TPointF& P) { return R.Contains(P); }
constexpr bool IsRectEmpty(const TRectF& R) { return R.IsEmpty(); }
constexpr bool InflateRect(TRectF& R, float DX, float DY) { R.Inflate(DX, DY); return true; }
constexpr bool OffsetRect(TRectF& R, float DX, float DY) { R.Offset(DX, DY); return true; }

// ---------------------------------------------------------------------------------------------
// TMatrix: a 3x3 single-precision affine matrix. Points are row vectors transformed as p x M:
//   X' = X*m11 + Y*m21 + m31,  Y' = X*m12 + Y*m22 + m32
// so the translation sits in the third row, and in A * B the transformation A is applied first.
// A default-constructed matrix is all zeros (use Identity()).

struct TMatrix {
  float m11 = 0, m12 = 0, m13 = 0;
  float m21 = 0, m22 = 0, m23 = 0;
  float m31 = 0, m32 = 0, m33 = 0;

  constexpr TMatrix() = default;
  constexpr TMatrix(float A11, float A12, float A13, float A21, float A22, float A23, float A31, float A32,
                    float A33)
      : m11(A11), m12(A12), m13(A13), m21(A21), m22(A22), m23(A23), m31(A31), m32(A32), m33(A33) {}

  static constexpr TMatrix Identity() { return {1, 0, 0, 0, 1, 0, 0, 0, 1}; }
  static constexpr TMatrix CreateTranslation(float DX, float DY) { return {1, 0, 0, 0, 1, 0, DX, DY, 1}; }
  static constexpr TMatrix CreateScaling(float SX, float SY) { return {SX, 0, 0, 0, SY, 0, 0, 0, 1}; }
  // Counter-clockwise by AAngle radians with y up (clockwise on a y-down screen): (1, 0) goes to
  // (cos, sin).
  static TMatrix CreateRotation(float AAngle) {
    const float S = std::sin(AAngle), C = std::cos(AAngle);
    return {C, S, 0, -S, C, 0, 0, 0, 1};
  }

  // Cell by zero-based row and column, a view of the nine fields as M[3][3].
  constexpr float& At(int Row, int Col) { return this->*Cells[Row][Col]; }
  constexpr float At(int Row, int Col) const { return this->*Cells[Row][Col]; }

  // The plain matrix product; p * (A * B) == (p * A) * B.
  friend constexpr TMatrix operator*(const TMatrix& A, const TMatrix& B) {
    TMatrix R;
    for (int I = 0; I < 3; ++I)
      for (int J = 0; J < 3; ++J)
        R.At(I, J) = A.At(I, 0) * B.At(0, J) + A.At(I, 1) * B.At(1, J) + A.At(I, 2) * B.At(2, J);
    return R;
  }
  constexpr TMatrix& operator*=(const TMatrix& B) { return *this = *this * B; }

  // The affine image of P (the third column is not used: no perspective division).
  constexpr TPointF Transform(const TPointF& P) const {
    return {P.X * m11 + P.Y * m21 + m31, P.X * m12 + P.Y * m22 + m32};
  }

  // Evaluated in double so products of large and small cells do not lose the result.
  constexpr float Determinant() const {
    const double A11 = m11, A12 = m12, A13 = m13, A21 = m21, A22 = m22, A23 = m23, A31 = m31, A32 = m32,
                 A33 = m33;
    return static_cast<float>(A11 * (A22 * A33 - A23 * A32) - A12 * (A21 * A33 - A23 * A31) +
                              A13 * (A21 * A32 - A22 * A31));
  }
  // The adjugate: the transposed matrix of cofactors, so M * Adjoint() == Determinant() * I.
  constexpr TMatrix Adjoint() const {
    return {m22 * m33 - m23 * m32, -(m12 * m33 - m13 * m32), m12 * m23 - m13 * m22,
            -(m21 * m33 - m23 * m31), m11 * m33 - m13 * m31, -(m11 * m23 - m13 * m21),
            m21 * m32 - m22 * m31, -(m11 * m32 - m12 * m31), m11 * m22 - m12 * m21};
  }
  // The inverse. A singular matrix (determinant exactly 0, or not finite) has none; the answer is then
  // Identity(), so a degenerate transformation maps points back unchanged instead of to NaN.
  TMatrix Inverse() const;

  // Scale factors along the two axes: the lengths of the first two rows' linear parts.
  TPointF ExtractScale() const {
    return {std::sqrt(m11 * m11 + m12 * m12), std::sqrt(m21 * m21 + m22 * m22)};
  }

  // Cell-wise SameValue; Epsilon 0 is SameValue's magnitude-scaled default.
  constexpr bool EqualsTo(const TMatrix& M, float Epsilon = 0) const {
    for (int I = 0; I < 3; ++I)
      for (int J = 0; J < 3; ++J)
        if (!SameValue(At(I, J), M.At(I, J), Epsilon)) return false;
    return true;
  }
  // Exact comparison.
  friend constexpr bool operator==(const TMatrix&, const TMatrix&) = default;

private:
  static constexpr float TMatrix::* Cells[3][3] = {{&TMatrix::m11, &TMatrix::m12, &TMatrix::m13},
                                                   {&TMatrix::m21, &TMatrix::m22, &TMatrix::m23},
                                                   {&TMatrix::m31, &TMatrix::m32, &TMatrix::m33}};
};

constexpr TPointF operator*(const TPointF& P, const TMatrix& M) { return M.Transform(P); }
constexpr TPointF& operator*=(TPointF& P, const TMatrix& M) { return P = M.Transform(P); }

// Readable forms for diagnostics and test output: "(X, Y)", "(L, T)-(R, B)", "[m11 m12 m13; ...]".
std::ostream& operator<<(std::ostream& S, const TPoint& P);
std::ostream& operator<<(std::ostream& S, const TSize& Sz);
std::ostream& operator<<(std::ostream& S, const TRect& R);
std::ostream& operator<<(std::ostream& S, const TPointF& P);
std::ostream& operator<<(std::ostream& S, const TSizeF& Sz);
std::ostream& operator<<(std::ostream& S, const TRectF& R);
std::ostream& operator<<(std::ostream& S, const TMatrix& M);

#define OV_RTL_PLAIN_RECORD(T)                                                  \
  static_assert(std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T>, \
                #T " must stay a plain record")
OV_RTL_PLAIN_RECORD(TPoint);
OV_RTL_PLAIN_RECORD(TSize);
OV_RTL_PLAIN_RECORD(TRect);
OV_RTL_PLAIN_RECORD(TPointF);
OV_RTL_PLAIN_RECORD(TSizeF);
OV_RTL_PLAIN_RECORD(TRectF);
OV_RTL_PLAIN_RECORD(TMatrix);
#undef OV_RTL_PLAIN_RECORD
static_assert(sizeof(TPointF) == 8 && sizeof(TRectF) == 16 && sizeof(TMatrix) == 36);

}  // namespace rtl
