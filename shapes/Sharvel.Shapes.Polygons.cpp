// Sharvel.Shapes: triangles, quadrilaterals and regular polygons.
#include "shapes/Sharvel.Shapes.h"

#include <algorithm>
#include <cmath>

#include "shapes/Sharvel.Shapes.Internal.h"

namespace sharvel {

using fmx::TCanvas;
using namespace detail;

namespace {
// The polygons' trigonometric constants are held in single precision.
double SinF(double X) { return static_cast<float>(std::sin(X)); }
double CosF(double X) { return static_cast<float>(std::cos(X)); }
double TanF(double X) { return static_cast<float>(std::tan(X)); }

// The pull-in that keeps a stroke's mitre at a vertex of interior angle Phi inside the fitted polygon;
// thin strokes use a fixed 4 pixels.
double PolygonPull(double T, double SinHalfPhi) { return T > 3 ? T / 2 * (1 / SinHalfPhi - 1) : 4; }
}  // namespace

// --- triangles and quadrilaterals -----------------------------------------------------------------

OV_DEFINE_CLASS(TSharvelTriangle, "Sharvel.Shapes") {
  B.Property("Direction", &TSharvelTriangle::GetDirection, &TSharvelTriangle::SetDirection)
      .Default(static_cast<int64_t>(TSharvelDirection::Up));
  // This corner matters only while the triangle is not isosceles, just as Direction matters only
  // while it is. The value out of use is kept and applies once TriangleType changes.
  B.Property("RightAngleCorner", &TSharvelTriangle::GetRightAngleCorner, &TSharvelTriangle::SetRightAngleCorner)
      .Default(static_cast<int64_t>(TCorner::BottomLeft));
  B.Property("TriangleType", &TSharvelTriangle::GetTriangleType, &TSharvelTriangle::SetTriangleType)
      .Default(static_cast<int64_t>(TSharvelTriangleType::Isosceles));
}

void TSharvelTriangle::SetDirection(TSharvelDirection Value) {
  if (!ChangeEnum(FDirection, Value)) return;
  // DefinePath reads the fields, so the new value has to be in place before the path is refreshed,
  // and the path before the repaint.
  UpdatePath();
  Repaint();
}

void TSharvelTriangle::SetRightAngleCorner(TCorner Value) {
  if (!ChangeEnum(FRightAngleCorner, Value)) return;
  UpdatePath();
  Repaint();
}

void TSharvelTriangle::SetTriangleType(TSharvelTriangleType Value) {
  if (!ChangeEnum(FTriangleType, Value)) return;
  UpdatePath();
  Repaint();
}

void TSharvelTriangle::DefinePath() {
  const TRectF S = GetShapeRect();
  const double L = S.Left, T = S.Top, R = S.Right, B = S.Bottom, W = S.Width(), H = S.Height();
  const double CX = L + W / 2, CY = T + H / 2, Th = GetStroke()->GetThickness();
  TPointF P[3];
  if (FTriangleType == TSharvelTriangleType::Isosceles) {
    const bool Vertical = FDirection == TSharvelDirection::Up || FDirection == TSharvelDirection::Down;
    // Along: from the base to the apex; Across: the base's length.
    const double Along = Vertical ? H : W, Across = Vertical ? W : H;
    // Alpha is half the apex angle and Beta the angle at either end of the base; together they
    // make 90 degrees. A base of 60 and a height of 40 give about 36.9 and 53.1. atan2 also copes
    // with a height of 0, where a plain quotient would divide by zero.
    const double Alpha = std::atan2(Across / 2, Along), Beta = std::atan2(Along, Across / 2);
    // ApexPull takes the full apex angle, hence the doubling. Each pull is limited by the length
    // it runs along: the apex moves along the axis, the base's ends along the base.
    const double A = Limit(ApexPull(Th, 2 * Alpha), Along), Bp = Limit(CornerPull(Th, Beta), Across);
    // The apex moves inwards by A and the base's ends move towards each other by Bp, while the
    // base itself stays on the rectangle's edge. Up in 60 by 40 with A = 5 and Bp = 3 gives (30,
    // 5), (57, 40) and (3, 40).
    switch (FDirection) {
      case TSharvelDirection::Up: P[0] = PointF(CX, T + A), P[1] = PointF(R - Bp, B), P[2] = PointF(L + Bp, B); break;
      case TSharvelDirection::Right: P[0] = PointF(R - A, CY), P[1] = PointF(L, B - Bp), P[2] = PointF(L, T + Bp); break;
      case TSharvelDirection::Down: P[0] = PointF(CX, B - A), P[1] = PointF(R - Bp, T), P[2] = PointF(L + Bp, T); break;
      case TSharvelDirection::Left: P[0] = PointF(L + A, CY), P[1] = PointF(R, T + Bp), P[2] = PointF(R, B - Bp); break;
    }
  } else {
    // QH belongs to the far end of the horizontal leg, where the angle is atan(H / W), and QV to
    // the far end of the vertical leg. For 30 by 40 these angles are about 53.1 and 36.9 degrees.
    // The vertex at the right angle is not pulled in and stays in the rectangle's corner.
    const double QH = Limit(CornerPull(Th, std::atan2(H, W)), W), QV = Limit(CornerPull(Th, std::atan2(W, H)), H);
    switch (FRightAngleCorner) {
      case TCorner::TopLeft: P[0] = PointF(L, T), P[1] = PointF(R - QH, T), P[2] = PointF(L, B - QV); break;
      case TCorner::TopRight: P[0] = PointF(R, T), P[1] = PointF(R, B - QV), P[2] = PointF(L + QH, T); break;
      case TCorner::BottomLeft: P[0] = PointF(L, B), P[1] = PointF(L, T + QV), P[2] = PointF(R - QH, B); break;
      case TCorner::BottomRight: P[0] = PointF(R, B), P[1] = PointF(L + QH, B), P[2] = PointF(R, T + QV); break;
    }
  }
  // The path object is reused from one call to the next; without the Clear the new triangle would
  // be added to the old one.
  FPathData->Clear();
  FPathData->MoveTo(P[0]);
  FPathData->LineTo(P[1]);
  FPathData->LineTo(P[2]);
  FPathData->ClosePath();
}

OV_DEFINE_CLASS(TSharvelAlertTriangle, "Sharvel.Shapes") {
  B.Property("Direction", &TSharvelAlertTriangle::GetDirection, &TSharvelAlertTriangle::SetDirection)
      .Default(static_cast<int64_t>(TSharvelDirection::Up));
  B.Property("Radius", &TSharvelAlertTriangle::GetRadius, &TSharvelAlertTriangle::SetRadius)
      .Stored(&TSharvelAlertTriangle::StoreRadius);
}

void TSharvelAlertTriangle::SetDirection(TSharvelDirection Value) {
  if (!ChangeEnum(FDirection, Value)) return;
  UpdatePath();
  Repaint();
}

void TSharvelAlertTriangle::SetRadius(float Value) {
  if (ValuesEqual(Value, FRadius)) return;
  FRadius = Value;
  UpdatePath();
  Repaint();
}

bool TSharvelAlertTriangle::StoreRadius() const { return !ValuesEqual(FRadius, 10); }

// Three circles of radius r at the corners of an equilateral triangle of centres, joined by their
// outer tangents; the triangle of centres fits the shape rectangle shrunk by r.
void TSharvelAlertTriangle::DefinePath() {
  const TRectF S = GetShapeRect();
  const double L = S.Left, T = S.Top, R = S.Right, B = S.Bottom, W = S.Width(), H = S.Height();
  const double CX = L + W / 2, CY = T + H / 2, Rad = FRadius;
  const double A60 = static_cast<float>(60 * DegToRad);
  const double Sn = std::sin(A60), Tn = std::tan(A60);
  // The box left for the three centres: 120 by 100 with a radius of 10 leaves 100 by 80.
  const double Wa = W - 2 * Rad, Ha = H - 2 * Rad;
  const bool Vertical = FDirection == TSharvelDirection::Up || FDirection == TSharvelDirection::Down;
  // Tip and base positions along the pointing axis, measured with the tip toward the far side.
  double Half, Tip, Base;
  if (Vertical) {
    // An equilateral triangle of side Wa is Wa * Sn high. If the box is higher than that, the
    // width decides and the triangle is centred in the height: a box of 100 by 100 gives Half = 50
    // and Hh = 86.6, with tip and base 43.3 either side of CY.
    if (Ha > Wa * Sn) {
      Half = Wa / 2;
      const double Hh = Half * Tn;
      Tip = FDirection == TSharvelDirection::Up ? CY - Hh / 2 : CY + Hh / 2;
      Base = FDirection == TSharvelDirection::Up ? CY + Hh / 2 : CY - Hh / 2;
    } else {
      // Here the height decides, so tip and base centres lie one radius inside the top and bottom
      // edges. A box of 100 by 80 needs 86.6 for its full width, so Half becomes 80 / 1.732, about
      // 46.2.
      Half = Ha / Tn;
      Tip = FDirection == TSharvelDirection::Up ? T + Rad : B - Rad;
      Base = FDirection == TSharvelDirection::Up ? B - Rad : T + Rad;
    }
  } else {
    // The same choice with width and height exchanged, since the triangle now points sideways and
    // its base is vertical.
    if (Wa > Ha * Sn) {
      Half = Ha / 2;
      const double Hh = Half * Tn;
      Tip = FDirection == TSharvelDirection::Right ? CX + Hh / 2 : CX - Hh / 2;
      Base = FDirection == TSharvelDirection::Right ? CX - Hh / 2 : CX + Hh / 2;
    } else {
      Half = Wa / Tn;
      Tip = FDirection == TSharvelDirection::Right ? R - Rad : L + Rad;
      Base = FDirection == TSharvelDirection::Right ? L + Rad : R - Rad;
    }
  }
  // P1 is where a clockwise turn carries the Up triangle's right base centre.
  double P0X, P0Y, P1X, P1Y, P2X, P2Y, Turn;
  // P0 is the tip's centre, and P1 and P2 follow it clockwise. Turn is the rotation from the Up
  // triangle in degrees, so the angles worked out for Up serve all directions. Points and Turn
  // must describe the same rotation, or the joining lines would no longer be tangents.
  switch (FDirection) {
    case TSharvelDirection::Up:
      P0X = CX, P0Y = Tip, P1X = CX + Half, P1Y = Base, P2X = CX - Half, P2Y = Base, Turn = 0;
      break;
    case TSharvelDirection::Right:
      P0X = Tip, P0Y = CY, P1X = Base, P1Y = CY + Half, P2X = Base, P2Y = CY - Half, Turn = 90;
      break;
    case TSharvelDirection::Down:
      P0X = CX, P0Y = Tip, P1X = CX - Half, P1Y = Base, P2X = CX + Half, P2Y = Base, Turn = 180;
      break;
    // Sharing this branch with default gives the points and Turn a value whatever the enum holds.
    case TSharvelDirection::Left:
    default:
      P0X = Tip, P0Y = CY, P1X = Base, P1Y = CY - Half, P2X = Base, P2Y = CY + Half, Turn = 270;
      break;
  }
  // Start angles kept within (-180, 180].
  auto Angle = [Turn](double A) {
    // The angles passed in are -150 or more and Turn is not negative, so only the upper bound
    // needs care. For Left, -30 + 270 = 240 becomes -120, and 90 + 270 = 360 becomes 0.
    A += Turn;
    while (A > 180) A -= 360;
    return A;
  };
  // The point at angle Deg on the circle round (X, Y). As y grows downwards, angles increase
  // clockwise: 90 is the lowest point.
  auto On = [Rad](double X, double Y, double Deg) {
    return PointF(X + Rad * std::cos(Deg * DegToRad), Y + Rad * std::sin(Deg * DegToRad));
  };
  const TPointF Radii = PointF(Rad, Rad);
  // These are the outward normals of the three sides of the Up triangle: right side -30, base 90,
  // left side -150. A side's tangent meets both of its circles at this same angle.
  const double A1 = Angle(-30), A2 = Angle(90), A0 = Angle(-150);
  FPathData->Clear();
  // Each line joins two circles at the normal of their common side, and each arc then turns 120
  // degrees to the normal of the next side. For Up the arc at P1 runs from -30 to 90, where the
  // base line begins. Three arcs make a full turn, so the last one ends at the starting point.
  FPathData->MoveTo(On(P0X, P0Y, A1));
  FPathData->LineTo(On(P1X, P1Y, A1));
  FPathData->AddArc(PointF(P1X, P1Y), Radii, static_cast<float>(A1), 120);
  FPathData->LineTo(On(P2X, P2Y, A2));
  FPathData->AddArc(PointF(P2X, P2Y), Radii, static_cast<float>(A2), 120);
  FPathData->LineTo(On(P0X, P0Y, A0));
  FPathData->AddArc(PointF(P0X, P0Y), Radii, static_cast<float>(A0), 120);
  FPathData->ClosePath();
}

OV_DEFINE_CLASS(TSharvelDiamond, "Sharvel.Shapes") {}

void TSharvelDiamond::DefinePath() {
  const TRectF S = GetShapeRect();
  const double L = S.Left, T = S.Top, R = S.Right, B = S.Bottom, HW = S.Width() / 2.0, HH = S.Height() / 2.0;
  const double CX = L + HW, CY = T + HH, Th = GetStroke()->GetThickness();
  // The top and bottom vertices have the full angle 2 * atan(HW / HH), the side vertices the
  // remainder to 180. With HW = 30 and HH = 40 that is about 73.7 and 106.3 degrees, so the
  // sharper pair needs its own pull-in.
  const double PV = Limit(ApexPull(Th, 2 * std::atan2(HW, HH)), 2 * HH);
  const double PH = Limit(ApexPull(Th, 2 * std::atan2(HH, HW)), 2 * HW);
  FPathData->Clear();
  FPathData->MoveTo(PointF(CX, T + PV));
  FPathData->LineTo(PointF(R - PH, CY));
  FPathData->LineTo(PointF(CX, B - PV));
  FPathData->LineTo(PointF(L + PH, CY));
  FPathData->ClosePath();
}

OV_DEFINE_CLASS(TSharvelTrapezoid, "Sharvel.Shapes") {
  B.Property("AcuteAngle", &TSharvelTrapezoid::GetAcuteAngle, &TSharvelTrapezoid::SetAcuteAngle)
      .Stored(&TSharvelTrapezoid::StoreAcuteAngle);
}

void TSharvelTrapezoid::SetAcuteAngle(float Value) {
  if (ValuesEqual(Value, FAcuteAngle)) return;
  FAcuteAngle = Value;
  UpdatePath();
  Repaint();
}

bool TSharvelTrapezoid::StoreAcuteAngle() const { return !ValuesEqual(FAcuteAngle, 60); }

void TSharvelTrapezoid::DefinePath() {
  const TRectF S = GetShapeRect();
  const double L = S.Left, T = S.Top, R = S.Right, B = S.Bottom, W = S.Width(), H = S.Height();
  const double A = FAcuteAngle * DegToRad;
  // The base's ends move inwards by C along the bottom edge. The limit of half the width stops
  // them from passing each other.
  const double C = Limit(CornerPull(GetStroke()->GetThickness(), A), W / 2);
  // X is how far a slanted side runs inwards over the full height: 60 high at 60 degrees gives
  // about 34.6.
  double X = H / std::tan(A);
  // With W = 100, H = 80, 45 degrees and C = 5, X would be 80; it becomes 45 and the top edge runs
  // from 45 to 55. The negated test also catches an angle of 0, where X is infinite, or not a
  // number if the height is 0 too.
  if (!(X + C <= W / 2)) X = W / 2 - C;  // the top edge shrinks to 2c, centred
  FPathData->Clear();
  FPathData->MoveTo(PointF(L + X, T));
  FPathData->LineTo(PointF(R - X, T));
  FPathData->LineTo(PointF(R - C, B));
  FPathData->LineTo(PointF(L + C, B));
  FPathData->ClosePath();
}

OV_DEFINE_CLASS(TSharvelParallelogram, "Sharvel.Shapes") {
  B.Property("SlantAngle", &TSharvelParallelogram::GetSlantAngle, &TSharvelParallelogram::SetSlantAngle)
      .Stored(&TSharvelParallelogram::StoreSlantAngle);
  B.Property("SlantDirection", &TSharvelParallelogram::GetSlantDirection, &TSharvelParallelogram::SetSlantDirection)
      .Default(static_cast<int64_t>(TSharvelDirection::Right));
}

void TSharvelParallelogram::SetSlantAngle(float Value) {
  if (ValuesEqual(Value, FSlantAngle)) return;
  FSlantAngle = Value;
  UpdatePath();
  Repaint();
}

bool TSharvelParallelogram::StoreSlantAngle() const { return !ValuesEqual(FSlantAngle, 60); }

void TSharvelParallelogram::SetSlantDirection(TSharvelDirection Value) {
  if (!ChangeEnum(FSlantDirection, Value)) return;
  UpdatePath();
  Repaint();
}

void TSharvelParallelogram::DefinePath() {
  const TRectF S = GetShapeRect();
  const double L = S.Left, T = S.Top, R = S.Right, B = S.Bottom, W = S.Width(), H = S.Height();
  const double A = FSlantAngle * DegToRad;
  const bool Horizontal = FSlantDirection == TSharvelDirection::Right || FSlantDirection == TSharvelDirection::Left;
  // The pull-in runs along the edges that stay straight: at most half of them.
  const double C = Limit(CornerPull(GetStroke()->GetThickness(), A), Horizontal ? W / 2 : H / 2);
  // XH is the offset for a slant to the left or right and XV the one for a slant up or down; the
  // switch below uses just one of them.
  double XH = H / std::tan(A), XV = W / std::tan(A);
  // An offset and a pull-in together take at most half the side, so a straight edge keeps at least
  // half its length. With W = 100 and C = 5, XH is at most 45 and the top edge for Right then runs
  // from 45 to 95. The negated comparison also handles an angle of 0.
  if (!(XH + C <= W / 2)) XH = W / 2 - C;
  if (!(XV + C <= H / 2)) XV = H / 2 - C;
  TPointF P[4];
  // The obtuse corners take the slant offset and the acute ones the pull-in C. Right shifts the
  // top edge to the right of the bottom one, and Left mirrors this. Up and Down keep the left and
  // right sides vertical, with the edges between them rising or falling towards the right.
  switch (FSlantDirection) {
    case TSharvelDirection::Right:
      P[0] = PointF(L + XH, T), P[1] = PointF(R - C, T), P[2] = PointF(R - XH, B), P[3] = PointF(L + C, B);
      break;
    case TSharvelDirection::Left:
      P[0] = PointF(L + C, T), P[1] = PointF(R - XH, T), P[2] = PointF(R - C, B), P[3] = PointF(L + XH, B);
      break;
    case TSharvelDirection::Up:
      P[0] = PointF(L, T + XV), P[1] = PointF(R, T + C), P[2] = PointF(R, B - XV), P[3] = PointF(L, B - C);
      break;
    case TSharvelDirection::Down:
      P[0] = PointF(L, T + C), P[1] = PointF(R, T + XV), P[2] = PointF(R, B - C), P[3] = PointF(L, B - XV);
      break;
  }
  FPathData->Clear();
  FPathData->MoveTo(P[0]);
  for (int I = 1; I < 4; ++I) FPathData->LineTo(P[I]);
  FPathData->ClosePath();
}

// --- regular polygons ------------------------------------------------------------------------------


OV_DEFINE_CLASS(TSharvelPentagon, "Sharvel.Shapes") {}

// A radius smaller than the pull-in mirrors the pentagon through its centre; nothing clamps it.
void TSharvelPentagon::DefinePath() {
  const TRectF S = GetShapeRect();
  const double W = S.Width(), H = S.Height(), CX = S.Left + W / 2, CY = S.Top + H / 2;
  const double S72 = SinF(2 * M_PI / 5), C72 = CosF(2 * M_PI / 5), S36 = SinF(M_PI / 5), C36 = CosF(M_PI / 5);
  const double D = PolygonPull(GetStroke()->GetThickness(), C36);  // sin(108 / 2) = cos 36
  // K is the height of a regular pentagon divided by its width, about 0.951: one 100 wide is about
  // 95.1 high.
  const double K = (C36 + 1) / (2 * S72);
  double X = CX, Y, A;
  if (H > W * K) {
    // The width decides. Rho, the distance from centre to vertex, is about 52.6 for a width of
    // 100. The top vertex is farther from that centre than the bottom edge is, so Y lies below CY,
    // here by about 5, to centre the outline in the height.
    const double Rho = W / (2 * S72);
    Y = CY + (Rho - Rho * C36) / 2;
    A = Rho - D;
  } else {
    // The height decides: the top vertex would lie on the upper edge and the base on the lower
    // one. A height of 90 gives Rho of about 49.7.
    const double Rho = H / (C36 + 1);
    Y = S.Top + Rho;
    A = Rho - D * K;
  }
  // The vertices go clockwise from the top in steps of 72 degrees. With A = 50 the second lies
  // 47.6 right of and 15.5 above the centre, the third 29.4 right of and 40.5 below it.
  const TPointF P[5] = {PointF(X, Y - A), PointF(X + A * S72, Y - A * C72), PointF(X + A * S36, Y + A * C36),
                        PointF(X - A * S36, Y + A * C36), PointF(X - A * S72, Y - A * C72)};
  AddPolygon(FPathData, P, 5);
}

OV_DEFINE_CLASS(TSharvelHexagon, "Sharvel.Shapes") {}

// Limited by its height the flat edges lie on the rectangle, where the stroke needs no pull-in.
void TSharvelHexagon::DefinePath() {
  const TRectF S = GetShapeRect();
  const double W = S.Width(), H = S.Height(), CX = S.Left + W / 2, CY = S.Top + H / 2;
  const double S30 = SinF(M_PI / 6), C30 = CosF(M_PI / 6);
  double A;
  // With its flat edges at top and bottom the hexagon is 2A wide and 2A * cos 30 high. In 100 by
  // 100 the width decides and the left and right vertices are pulled in; their interior angle is
  // 120, hence the sine of 60. A stroke of 2 gives A = 50 - 4 = 46. In 100 by 80 the height
  // decides and A is about 46.2.
  if (H > W * C30)
    A = W / 2 - PolygonPull(GetStroke()->GetThickness(), SinF(M_PI / 3));
  else
    A = H / 2 / C30;
  // Clockwise from the left end of the top edge; the third and last points are the vertices at the
  // right and left.
  const TPointF P[6] = {PointF(CX - A * S30, CY - A * C30), PointF(CX + A * S30, CY - A * C30), PointF(CX + A, CY),
                        PointF(CX + A * S30, CY + A * C30), PointF(CX - A * S30, CY + A * C30), PointF(CX - A, CY)};
  AddPolygon(FPathData, P, 6);
}

OV_DEFINE_CLASS(TSharvelOctagon, "Sharvel.Shapes") {}

void TSharvelOctagon::DefinePath() {
  const TRectF S = GetShapeRect();
  const double W = S.Width(), H = S.Height(), CX = S.Left + W / 2, CY = S.Top + H / 2;
  // R is the distance from the centre to an edge, not to a vertex, and Half is half an edge's
  // length. 100 by 80 gives R = 40 and Half of about 16.6, so each edge is about 33.1 long. The
  // outermost parts are flat edges on the square of side 2R, and no pull-in is applied.
  const double R = H > W ? W / 2 : H / 2, Half = R * TanF(M_PI / 8);
  const TPointF P[8] = {PointF(CX - Half, CY - R), PointF(CX + Half, CY - R), PointF(CX + R, CY - Half),
                        PointF(CX + R, CY + Half), PointF(CX + Half, CY + R), PointF(CX - Half, CY + R),
                        PointF(CX - R, CY + Half), PointF(CX - R, CY - Half)};
  AddPolygon(FPathData, P, 8);
}

}  // namespace sharvel
