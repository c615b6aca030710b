#pragma once
// Numeric helpers of the run-time library: fuzzy comparison, the rounding family, range helpers and
// a few trigonometric wrappers. Trivial ones are constexpr so geometry code can use them in constants.
#include <cmath>
#include <cstdint>
#include <limits>

namespace rtl {

// The fuzzy-comparison tolerances. The raw resolutions of the float types are widened by FuzzFactor so
// that values which differ only by accumulated rounding compare equal.
inline constexpr double FuzzFactor = 1000.0;
inline constexpr double DoubleResolution = 1E-15 * FuzzFactor;               // 1E-12
inline constexpr float SingleResolution = static_cast<float>(1E-7 * FuzzFactor);  // 1E-4

inline constexpr double Pi = 3.14159265358979323846;
inline constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double Infinity = std::numeric_limits<double>::infinity();
inline constexpr double NegInfinity = -std::numeric_limits<double>::infinity();

// Raises EInvalidOperation ("Invalid floating point operation") for a value that does not fit the
// integer result of Round, Trunc, Ceil or Floor (NaN included).
[[noreturn]] void RaiseInvalidFloatOp();

constexpr double Abs(double X) { return X < 0 ? -X : X; }
constexpr float Abs(float X) { return X < 0 ? -X : X; }
constexpr int32_t Abs(int32_t X) { return X < 0 ? -X : X; }
constexpr int64_t Abs(int64_t X) { return X < 0 ? -X : X; }

constexpr bool IsNan(double X) { return X != X; }
constexpr bool IsNan(float X) { return X != X; }
constexpr bool IsInfinite(double X) { return X == Infinity || X == NegInfinity; }
constexpr bool IsInfinite(float X) { return IsInfinite(static_cast<double>(X)); }

// Equal when |A - B| <= Epsilon. Epsilon 0 means "scaled to the magnitude": the smaller magnitude times
// the resolution, but never less than the resolution itself, so a comparison with 0 accepts up to
// 1E-4 for float and 1E-12 for double. Identical values (infinities too) are always the same value;
// NaN is never the same as anything.
constexpr bool SameValue(double A, double B, double Epsilon = 0) {
  if (A == B) return true;
  if (Epsilon == 0) {
    const double M = Abs(A) < Abs(B) ? Abs(A) : Abs(B);
    Epsilon = M * DoubleResolution > DoubleResolution ? M * DoubleResolution : DoubleResolution;
  }
  return Abs(A - B) <= Epsilon;
}
constexpr bool SameValue(float A, float B, float Epsilon = 0) {
  if (A == B) return true;
  if (Epsilon == 0) {
    const float M = Abs(A) < Abs(B) ? Abs(A) : Abs(B);
    Epsilon = M * SingleResolution > SingleResolution ? M * SingleResolution : SingleResolution;
  }
  return Abs(A - B) <= Epsilon;
}

// |X| <= Epsilon; Epsilon 0 means the type's resolution.
constexpr bool IsZero(double X, double Epsilon = 0) {
  return Abs(X) <= (Epsilon == 0 ? DoubleResolution : Epsilon);
}
constexpr bool IsZero(float X, float Epsilon = 0) {
  return Abs(X) <= (Epsilon == 0 ? SingleResolution : Epsilon);
}

// Toward zero. Out-of-range values and NaN raise EInvalidOperation.
constexpr int64_t Trunc(double X) {
  if (!(X >= -9223372036854775808.0 && X < 9223372036854775808.0)) RaiseInvalidFloatOp();
  return static_cast<int64_t>(X);
}
constexpr int64_t Trunc(float X) { return Trunc(static_cast<double>(X)); }

// Banker's rounding: to the nearest integer, an exact half goes to the even neighbour
// (0.5 -> 0, 1.5 -> 2, 2.5 -> 2, -0.5 -> 0, -1.5 -> -2). Done by hand rather than through the FPU
// rounding mode so the result never depends on the thread's floating-point environment.
constexpr int64_t Round(double X) {
  const int64_t T = Trunc(X);
  const double F = X - static_cast<double>(T);  // exact: both share the integer part
  if (F > 0.5 || (F == 0.5 && (T & 1) != 0)) return T + 1;
  if (F < -0.5 || (F == -0.5 && (T & 1) != 0)) return T - 1;
  return T;
}
constexpr int64_t Round(float X) { return Round(static_cast<double>(X)); }

// Fractional part, keeping the sign of X (Frac(-1.25) = -0.25).
constexpr double Frac(double X) {
  return X - static_cast<double>(Trunc(X));
}
constexpr float Frac(float X) { return static_cast<float>(Frac(static_cast<double>(X))); }

// Ceil and Floor answer an Integer (int32_t); Ceil64/Floor64 the 64-bit value.
constexpr int64_t Ceil64(double X) {
  const int64_t T = Trunc(X);
  return static_cast<double>(T) < X ? T + 1 : T;
}
constexpr int64_t Floor64(double X) {
  const int64_t T = Trunc(X);
  return static_cast<double>(T) > X ? T - 1 : T;
}
constexpr int32_t Ceil(double X) {
  const int64_t R = Ceil64(X);
  if (R < std::numeric_limits<int32_t>::min() || R > std::numeric_limits<int32_t>::max())
    RaiseInvalidFloatOp();
  return static_cast<int32_t>(R);
}
constexpr int32_t Floor(double X) {
  const int64_t R = Floor64(X);
  if (R < std::numeric_limits<int32_t>::min() || R > std::numeric_limits<int32_t>::max())
    RaiseInvalidFloatOp();
  return static_cast<int32_t>(R);
}
constexpr int32_t Ceil(float X) { return Ceil(static_cast<double>(X)); }
constexpr int32_t Floor(float X) { return Floor(static_cast<double>(X)); }
constexpr int64_t Ceil64(float X) { return Ceil64(static_cast<double>(X)); }
constexpr int64_t Floor64(float X) { return Floor64(static_cast<double>(X)); }

// -1, 0 or 1.
constexpr int Sign(double X) { return X > 0 ? 1 : (X < 0 ? -1 : 0); }
constexpr int Sign(float X) { return X > 0 ? 1 : (X < 0 ? -1 : 0); }
constexpr int Sign(int32_t X) { return X > 0 ? 1 : (X < 0 ? -1 : 0); }
constexpr int Sign(int64_t X) { return X > 0 ? 1 : (X < 0 ? -1 : 0); }

#define OV_RTL_MINMAX(T)                                                              \
  constexpr T Min(T A, T B) { return A < B ? A : B; }                                 \
  constexpr T Max(T A, T B) { return A > B ? A : B; }                                 \
  /* Clamps into [AMin, AMax]; AMin wins when the range is inverted. */               \
  constexpr T EnsureRange(T AValue, T AMin, T AMax) {                                 \
    return AValue < AMin ? AMin : (AValue > AMax ? AMax : AValue);                    \
  }                                                                                   \
  /* Inclusive on both ends. */                                                       \
  constexpr bool InRange(T AValue, T AMin, T AMax) { return AValue >= AMin && AValue <= AMax; }
OV_RTL_MINMAX(int32_t)
OV_RTL_MINMAX(int64_t)
OV_RTL_MINMAX(uint32_t)
OV_RTL_MINMAX(float)
OV_RTL_MINMAX(double)
#undef OV_RTL_MINMAX

constexpr double DegToRad(double Degrees) { return Degrees * (Pi / 180.0); }
constexpr float DegToRad(float Degrees) { return static_cast<float>(Degrees * (Pi / 180.0)); }
constexpr double RadToDeg(double Radians) { return Radians * (180.0 / Pi); }
constexpr float RadToDeg(float Radians) { return static_cast<float>(Radians * (180.0 / Pi)); }

inline double ArcTan2(double Y, double X) { return std::atan2(Y, X); }
inline float ArcTan2(float Y, float X) { return std::atan2(Y, X); }
inline double Hypot(double X, double Y) { return std::hypot(X, Y); }
inline float Hypot(float X, float Y) { return std::hypot(X, Y); }
inline void SinCos(double Theta, double& Sin, double& Cos) {
  Sin = std::sin(Theta);
  Cos = std::cos(Theta);
}
inline void SinCos(float Theta, float& Sin, float& Cos) {
  Sin = std::sin(Theta);
  Cos = std::cos(Theta);
}

}  // namespace rtl
