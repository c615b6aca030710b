#include "gfx/Path.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "CairoBridge.h"

namespace gfx {

namespace {
// The handle length, as a fraction of the radius, of the cubic that best follows a quarter circle.
constexpr double KQuarterCircleHandle = 4.0 / 3.0 * (std::numbers::sqrt2 - 1);
}  // namespace

TAffine TAffine::Rotation(double Radians) {
  const double S = std::sin(Radians), C = std::cos(Radians);
  return {C, S, -S, C, 0, 0};
}

TAffine TAffine::Then(const TAffine& B) const {
  // p' = B(A(p))
  TAffine R;
  R.XX = B.XX * XX + B.XY * YX;
  R.XY = B.XX * XY + B.XY * YY;
  R.X0 = B.XX * X0 + B.XY * Y0 + B.X0;
  R.YX = B.YX * XX + B.YY * YX;
  R.YY = B.YX * XY + B.YY * YY;
  R.Y0 = B.YX * X0 + B.YY * Y0 + B.Y0;
  return R;
}

TAffine TAffine::Inverse() const {
  const double D = XX * YY - XY * YX;
  if (D == 0 || !std::isfinite(D)) return {};
  TAffine R;
  R.XX = YY / D;
  R.XY = -XY / D;
  R.YX = -YX / D;
  R.YY = XX / D;
  R.X0 = -(R.XX * X0 + R.XY * Y0);
  R.Y0 = -(R.YX * X0 + R.YY * Y0);
  return R;
}

void TPath::MoveTo(double X, double Y) { FElements.push_back({TKind::MoveTo, {X, 0, 0}, {Y, 0, 0}}); }
void TPath::LineTo(double X, double Y) { FElements.push_back({TKind::LineTo, {X, 0, 0}, {Y, 0, 0}}); }
void TPath::CurveTo(double X1, double Y1, double X2, double Y2, double X3, double Y3) {
  FElements.push_back({TKind::CurveTo, {X1, X2, X3}, {Y1, Y2, Y3}});
}
void TPath::Close() { FElements.push_back({TKind::Close, {0, 0, 0}, {0, 0, 0}}); }

void TPath::AddRect(double X, double Y, double W, double H) {
  MoveTo(X, Y);
  LineTo(X + W, Y);
  LineTo(X + W, Y + H);
  LineTo(X, Y + H);
  Close();
}

void TPath::AddEllipse(double CX, double CY, double RX, double RY) {
  // Four quarter Béziers; K places the control points so the curve meets the circle at 45 degrees.
  constexpr double K = KQuarterCircleHandle;
  MoveTo(CX + RX, CY);
  CurveTo(CX + RX, CY + K * RY, CX + K * RX, CY + RY, CX, CY + RY);
  CurveTo(CX - K * RX, CY + RY, CX - RX, CY + K * RY, CX - RX, CY);
  CurveTo(CX - RX, CY - K * RY, CX - K * RX, CY - RY, CX, CY - RY);
  CurveTo(CX + K * RX, CY - RY, CX + RX, CY - K * RY, CX + RX, CY);
  Close();
}

TPath TPath::Transformed(const TAffine& M) const {
  TPath R = *this;
  for (TElement& E : R.FElements)
    for (int I = 0; I < 3; ++I) M.Apply(E.X[I], E.Y[I]);
  return R;
}

// cairo keeps path coordinates in 24.8 fixed point on the device: beyond about 8.4 million pixels
// they wrap around, and far beyond it the rasterizer crashes. Nothing that far out can show on a
// surface (at most 32767 pixels a side), so points are clamped on the device well inside that range,
// which keeps every segment's visible part where it was unless an end lies past the limit.
constexpr double KDeviceLimit = 4194304;  // 2^22 pixels

void AppendToCairo(cairo_t* C, const TPath& Path) {
  cairo_new_path(C);
  for (const TPath::TElement& E : Path.Elements())
    for (int I = 0; I < 3; ++I)
      if (!std::isfinite(E.X[I]) || !std::isfinite(E.Y[I])) return;  // no shape: nothing to paint
  // Points go in in device space (as cairo stores them); the pen still follows the user matrix, which
  // is back in place before the path is filled or stroked.
  cairo_matrix_t User;
  cairo_get_matrix(C, &User);
  cairo_identity_matrix(C);
  auto Device = [&](double X, double Y, double& DX, double& DY) {
    DX = User.xx * X + User.xy * Y + User.x0;
    DY = User.yx * X + User.yy * Y + User.y0;
    DX = std::isfinite(DX) ? std::clamp(DX, -KDeviceLimit, KDeviceLimit) : 0;
    DY = std::isfinite(DY) ? std::clamp(DY, -KDeviceLimit, KDeviceLimit) : 0;
  };
  double X[3], Y[3];
  for (const TPath::TElement& E : Path.Elements()) {
    const int N = E.Kind == TPath::TKind::CurveTo ? 3 : E.Kind == TPath::TKind::Close ? 0 : 1;
    for (int I = 0; I < N; ++I) Device(E.X[I], E.Y[I], X[I], Y[I]);
    switch (E.Kind) {
      case TPath::TKind::MoveTo: cairo_move_to(C, X[0], Y[0]); break;
      case TPath::TKind::LineTo: cairo_line_to(C, X[0], Y[0]); break;
      case TPath::TKind::CurveTo: cairo_curve_to(C, X[0], Y[0], X[1], Y[1], X[2], Y[2]); break;
      case TPath::TKind::Close: cairo_close_path(C); break;
    }
  }
  cairo_set_matrix(C, &User);
}

bool PathContains(const TPath& Path, double X, double Y, TFillRule Rule) {
  if (Path.IsEmpty() || !std::isfinite(X) || !std::isfinite(Y)) return false;
  // Rasterize around the point with the painter's settings and read the pixel back: the answer is the
  // rasterizer's own. The probe is 3 x 3 with the point at the centre pixel's centre, because cairo
  // takes shortcuts on single-pixel surfaces that do not match its ordinary fills.
  cairo_surface_t* S = cairo_image_surface_create(CAIRO_FORMAT_A8, 3, 3);
  cairo_t* C = cairo_create(S);
  cairo_set_antialias(C, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(C, Rule == TFillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
  cairo_translate(C, 1.5 - X, 1.5 - Y);
  AppendToCairo(C, Path);
  cairo_set_source_rgba(C, 0, 0, 0, 1);
  cairo_fill(C);
  cairo_destroy(C);
  cairo_surface_flush(S);
  const bool Inside = cairo_image_surface_get_data(S)[cairo_image_surface_get_stride(S) + 1] != 0;
  cairo_surface_destroy(S);
  return Inside;
}

}  // namespace gfx
