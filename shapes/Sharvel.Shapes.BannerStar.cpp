// Sharvel.Shapes: banner and star.
#include "shapes/Sharvel.Shapes.h"

#include <algorithm>
#include <cmath>

#include "shapes/Sharvel.Shapes.Internal.h"

namespace sharvel {

using fmx::TCanvas;
using namespace detail;

// --- banner and star -------------------------------------------------------------------------------

OV_DEFINE_CLASS(TSharvelBanner, "Sharvel.Shapes") {
  B.Property("Angle", &TSharvelBanner::GetAngle, &TSharvelBanner::SetAngle).Stored(&TSharvelBanner::StoreAngle);
  B.Property("Direction", &TSharvelBanner::GetDirection, &TSharvelBanner::SetDirection)
      .Default(static_cast<int64_t>(TSharvelDirection::Down));
  B.Property("EndStyle", &TSharvelBanner::GetEndStyle, &TSharvelBanner::SetEndStyle)
      .Default(static_cast<int64_t>(TSharvelBannerEndStyle::Bookmark));
}

// ClampTo runs before the comparison, so NaN is taken as 30, and 200 assigned to a banner already
// at 150 returns without a rebuild. The 30 to 150 range also keeps the tangent in DefinePath
// finite and above zero.
void TSharvelBanner::SetAngle(float Value) {
  Value = ClampTo(Value, 30, 150);
  if (ValuesEqual(Value, FAngle)) return;
  FAngle = Value;
  UpdatePath();
  Repaint();
}

bool TSharvelBanner::StoreAngle() const { return !ValuesEqual(FAngle, 120); }

void TSharvelBanner::SetDirection(TSharvelDirection Value) {
  if (!ChangeEnum(FDirection, Value)) return;
  UpdatePath();
  Repaint();
}

void TSharvelBanner::SetEndStyle(TSharvelBannerEndStyle Value) {
  if (!ChangeEnum(FEndStyle, Value)) return;
  UpdatePath();
  Repaint();
}

// A banner shorter than 10 pixels along its axis gets a negative depth (the V turns outward); the
// pull-ins use atan2 and are capped at the banner's length, so empty controls stay finite.
void TSharvelBanner::DefinePath() {
  const TRectF S = GetShapeRect();
  const double L = S.Left, T = S.Top, R = S.Right, B = S.Bottom, W = S.Width(), H = S.Height();
  const double CX = L + W / 2, CY = T + H / 2, Th = GetStroke()->GetThickness();
  const double Half = FAngle * DegToRad / 2;
  const bool Vertical = IsVertical(FDirection);
  const double Across = Vertical ? W / 2 : H / 2, Along = Vertical ? H : W;
  // Hd is the depth of the V, from half the end's width and half its angle. A width of 100 at 120
  // degrees gives 50 * tan(30) = 28.9; with a height of only 30 the cap makes it 20.
  const double Hd = std::min(Along - 10, Across * std::tan(HalfPi - Half));
  // Both angles come from the capped depth rather than from FAngle, so the pull-ins fit the V that
  // is really drawn. Without the cap, 2 * Beta equals FAngle.
  const double Alpha = std::atan2(Hd, Across), Beta = std::atan2(Across, Hd);
  // The bookmark's end corners have the interior angle pi/2 - alpha between the side and the V.
  const double M = FEndStyle == TSharvelBannerEndStyle::Bookmark ? Limit(CornerPull(Th, HalfPi - Alpha), Along)
                                                                  : Limit(ApexPull(Th, 2 * Beta), Along);
  // Bookmark: the V's middle lies h further in than its corners; Chevron: the tip lies h further out.
  const bool Mark = FEndStyle == TSharvelBannerEndStyle::Bookmark;
  // For a width of 100, a height of 200, 120 degrees and a stroke of 2, Bookmark has M = 0.73, so
  // the corners sit 0.73 and the middle 29.6 from the edge. Chevron has M = 0.15, with the middle
  // at 0.15 and the corners at 29.0.
  const double Mid = Mark ? M + Hd : M, Side = Mark ? M : M + Hd;
  TPointF P[5];
  // Each case is the same five-point outline turned: P[0] is the middle of the shaped end, P[2]
  // and P[3] are the flat end, and the points run clockwise on screen.
  switch (FDirection) {
    case TSharvelDirection::Down:
      P[0] = PointF(CX, B - Mid), P[1] = PointF(L, B - Side), P[2] = PointF(L, T), P[3] = PointF(R, T),
      P[4] = PointF(R, B - Side);
      break;
    case TSharvelDirection::Up:
      P[0] = PointF(CX, T + Mid), P[1] = PointF(R, T + Side), P[2] = PointF(R, B), P[3] = PointF(L, B),
      P[4] = PointF(L, T + Side);
      break;
    case TSharvelDirection::Right:
      P[0] = PointF(R - Mid, CY), P[1] = PointF(R - Side, B), P[2] = PointF(L, B), P[3] = PointF(L, T),
      P[4] = PointF(R - Side, T);
      break;
    case TSharvelDirection::Left:
      P[0] = PointF(L + Mid, CY), P[1] = PointF(L + Side, T), P[2] = PointF(R, T), P[3] = PointF(R, B),
      P[4] = PointF(L + Side, B);
      break;
  }
  AddPolygon(FPathData, P, 5);
}

// Draws a star by alternating points on an outer and an inner circle. The setters refresh the
// radii before asking for a new path, and DefinePath works them out again for the rectangle and
// stroke in force.
OV_DEFINE_CLASS(TSharvelStar, "Sharvel.Shapes") {
  B.Property("Points", &TSharvelStar::GetPoints, &TSharvelStar::SetPoints).Default(5);
  B.Property("InnerRadiusScaleFactor", &TSharvelStar::GetInnerRadiusScaleFactor,
             &TSharvelStar::SetInnerRadiusScaleFactor)
      .Stored(&TSharvelStar::StoreInnerRadiusScaleFactor);
}

void TSharvelStar::SetPoints(int Value) {
  if (Value < 5) Value = 5;
  if (Value > MaxPoints) Value = MaxPoints;
  if (Value == FPoints) return;
  FPoints = Value;
  // FAlpha is the angle between neighbouring outer points, 72 degrees for five. It must be set
  // before UpdateRadius, which reads it.
  FAlpha = static_cast<float>(2 * Pi / FPoints);
  UpdateRadius();
  UpdatePath();
  Repaint();
}

void TSharvelStar::SetInnerRadiusScaleFactor(float Value) {
  // The negated test also turns NaN into 0.1. There is no upper limit here because
  // RecalcInnerRadius caps the result.
  if (!(Value >= 0.1f)) Value = 0.1f;
  if (ValuesEqual(Value, FInnerRadiusScaleFactor)) return;
  FInnerRadiusScaleFactor = Value;
  UpdateRadius();
  UpdatePath();
  Repaint();
}

bool TSharvelStar::StoreInnerRadiusScaleFactor() const { return !ValuesEqual(FInnerRadiusScaleFactor, 1); }

// The inner radius at which the edges line up with those of other points, as in a star drawn with
// straight lines: 0.382 of FRadius for five points, 0.577 for six.
double TSharvelStar::DefaultInnerRadius() const {
  return FRadius * std::cos(2 * Pi / FPoints) / std::cos(Pi / FPoints);
}

// The cap is the distance from the centre to the straight line between two neighbouring outer
// points, so the inner points never bulge past it. With five points that is 0.809 of FRadius,
// reached at a scale factor of about 2.12.
void TSharvelStar::RecalcInnerRadius() {
  FInnerRadius = static_cast<float>(
      std::min(DefaultInnerRadius() * FInnerRadiusScaleFactor, FRadius * std::cos(Pi / FPoints)));
}

// The stroke pull-in is capped at the radius: an empty control has no point angle to divide by.
void TSharvelStar::UpdateRadius() {
  const TRectF S = GetShapeRect();
  const double W = S.Width(), H = S.Height(), CX = S.Left + W / 2, CY = S.Top + H / 2, A = FAlpha;
  const int N = FPoints;
  // K is the height-to-width ratio that decides whether width or height sets the radius: 0.951 for
  // five points, 1.155 for six and 1 for other counts, which are treated as a full circle.
  const double K = N == 5 ? (std::cos(A / 2) + 1) / (2 * std::sin(A)) : N == 6 ? 1 / std::sin(A) : 1;
  double R;
  if (H > W * K) {
    R = N == 6 ? W / (2 * std::cos(A / 2)) : W / 2;
    FCenter = N % 2 ? PointF(CX, CY + W / (std::cos(A / 2) + 1) - W / 2) : PointF(CX, CY);
  } else {
    // An odd star has a point at the top but only a pair of points at the bottom, so its height is
    // R * (1 + cos(A / 2)). For five points and a height of 90, R is 49.7.
    R = N % 2 ? H / (std::cos(A / 2) + 1) : H / 2;
    FCenter = PointF(CX, S.Top + R);
  }
  FRadius = static_cast<float>(R);
  RecalcInnerRadius();
  const double Th = GetStroke()->GetThickness(), Ri = FInnerRadius;
  // Phi is half the angle of an outer point, 18 degrees for five points at scale factor 1. It
  // needs the inner radius of the unreduced star, hence the first RecalcInnerRadius; the second
  // one brings the inner radius back into proportion with the reduced FRadius.
  const double Phi = std::atan2(Ri * std::sin(A / 2), R - Ri * std::cos(A / 2));
  const double D = Th > 3 ? Limit(Th / 2 / std::sin(Phi), R) : 4;
  FRadius = static_cast<float>(R - D);
  RecalcInnerRadius();
}

void TSharvelStar::DefinePath() {
  UpdateRadius();
  FPathData->Clear();
  const double Cx = FCenter.X, Cy = FCenter.Y, R = FRadius, Ri = FInnerRadius, A = FAlpha;
  // Subtracting from the centre with y growing downwards puts point 0 at the top and runs
  // clockwise. Inner points lie half a step further on.
  auto Outer = [&](int I) { return PointF(Cx - R * std::cos(HalfPi + I * A), Cy - R * std::sin(HalfPi + I * A)); };
  auto Inner = [&](int I) {
    return PointF(Cx - Ri * std::cos(HalfPi + I * A + A / 2), Cy - Ri * std::sin(HalfPi + I * A + A / 2));
  };
  FPathData->MoveTo(Outer(0));
  FPathData->LineTo(Inner(0));
  for (int I = 1; I < FPoints; ++I) {
    FPathData->LineTo(Outer(I));
    FPathData->LineTo(Inner(I));
  }
  FPathData->ClosePath();
}

}  // namespace sharvel
