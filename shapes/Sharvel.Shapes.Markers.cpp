// Sharvel.Shapes: marker and tag.
#include "shapes/Sharvel.Shapes.h"

#include <algorithm>
#include <cmath>

#include "shapes/Sharvel.Shapes.Internal.h"

namespace sharvel {

using fmx::TCanvas;
using namespace detail;

// --- marker and tag --------------------------------------------------------------------------------

OV_DEFINE_CLASS(TSharvelMarker, "Sharvel.Shapes") {
  B.Property("Direction", &TSharvelMarker::GetDirection, &TSharvelMarker::SetDirection)
      .Default(static_cast<int64_t>(TSharvelDirection::Down));
  B.Property("ShowHole", &TSharvelMarker::GetShowHole, &TSharvelMarker::SetShowHole).Default(1);
  B.Property("HoleSize", &TSharvelMarker::GetHoleSize, &TSharvelMarker::SetHoleSize);
}

// The marker creates its hole dimension here and deletes it in the destructor, so the object lives
// as long as the marker does.
TSharvelMarker::TSharvelMarker(rtl::TComponent* AOwner) : TSharvelPathShape(AOwner), FHoleSize(NewDimension(0.4f, 25)) {
  // Bound to this object, the handler lets a change made inside the dimension itself reach the
  // marker, since no setter of the marker runs in that case.
  FHoleSize->OnChanged = rtl::MakeMethod(this, &TSharvelMarker::HoleSizeChanged);
}

TSharvelMarker::~TSharvelMarker() { delete FHoleSize; }

void TSharvelMarker::SetDirection(TSharvelDirection Value) {
  if (!ChangeEnum(FDirection, Value)) return;
  // The path is refreshed before the repaint is asked for; the other way round a paint could show
  // the outline of the old direction.
  UpdatePath();
  Repaint();
}

void TSharvelMarker::SetShowHole(bool Value) {
  if (!ChangeEnum(FShowHole, Value)) return;
  UpdatePath();
  Repaint();
}

// The largest head radius for which the whole marker fits. The tip's half angle is 30 degrees, so
// S is about 0.5 and the length is R + R / S, three radii. Pointing down in 60 by 100, 30 + 60 =
// 90 fits the height and R is 30; in 60 by 80 the height decides and R is 80 / 3, about 26.7.
float TSharvelMarker::CalculateRadius(const TRectF& Rect) const {
  const double S = std::sin(static_cast<double>(0.5235988f)), Fc = (1 / S + 1) / 2;
  const double W = Rect.Width(), H = Rect.Height();
  const bool Vertical = IsVertical(FDirection);
  double R;
  if (H > W * Fc)
    R = Vertical ? (W / 2 + (W / 2) / S <= H ? W / 2 : H / (1 / S + 1)) : W / (1 / S + 1);
  else
    R = Vertical ? H / (1 / S + 1) : (H / 2 + (H / 2) / S <= W ? H / 2 : W / (1 / S + 1));
  return static_cast<float>(R);
}

void TSharvelMarker::DefinePath() {
  const TRectF Sr = GetShapeRect();
  const double L = Sr.Left, T = Sr.Top, R = Sr.Right, B = Sr.Bottom;
  const double CX = L + Sr.Width() / 2, CY = T + Sr.Height() / 2, Th = GetStroke()->GetThickness();
  // A mitre with this half angle reaches Th / 2 / S past its vertex. Drawing the tip back by A
  // leaves Th / 2 of that beyond the unshifted tip: a stroke of 4 gives A = 2.
  const double S = std::sin(static_cast<double>(0.5235988f)), A = Th / 2 * (1 / S - 1);
  // D is the distance from the head's centre to the unshifted tip, at which the sides touch the
  // circle as tangents; Len is the full length from the tip to the far side of the head.
  const double Rh = CalculateRadius(Sr), D = Rh / S, Len = Rh + D;
  TPointF P, Tip;
  float Start = 0;
  // The tip end is set against the side it points to, and spare length stays behind the head. Down
  // in 60 by 100 without a stroke puts the centre at y = 40 and the tip at 100, with 10 free
  // above. The tangent points lie 60 degrees either side of the pointing axis, so for Down (90
  // degrees) the arc starts at 150 and sweeps 240 round the top to 30.
  switch (FDirection) {
    case TSharvelDirection::Up: P = PointF(CX, T + Len - Rh), Tip = PointF(CX, P.Y - D + A), Start = -30; break;
    case TSharvelDirection::Right: P = PointF(R - Len + Rh, CY), Tip = PointF(P.X + D - A, CY), Start = 60; break;
    case TSharvelDirection::Down: P = PointF(CX, B - Len + Rh), Tip = PointF(CX, P.Y + D - A), Start = 150; break;
    case TSharvelDirection::Left: P = PointF(L + Len - Rh, CY), Tip = PointF(P.X - D + A, CY), Start = -120; break;
  }
  FPathData->Clear();
  FPathData->MoveTo(Tip);
  FPathData->AddArc(P, PointF(Rh, Rh), Start, 240);
  FPathData->ClosePath();
  if (FShowHole) {
    // A scaled hole follows the head's radius: 0.4 of 30 gives 12. A pixel size is a diameter,
    // hence the halving: 25 gives 12.5 at whatever size the marker has.
    const double Hr = FHoleSize->GetScaled() ? Rh * FHoleSize->GetScaleFactor() : FHoleSize->GetPixels() / 2.0;
    FPathData->AddEllipse(TRectF(float(P.X - Hr), float(P.Y - Hr), float(P.X + Hr), float(P.Y + Hr)));
    FPathData->ClosePath();
  }
}

OV_DEFINE_CLASS(TSharvelTag, "Sharvel.Shapes") {
  B.Property("Direction", &TSharvelTag::GetDirection, &TSharvelTag::SetDirection)
      .Default(static_cast<int64_t>(TSharvelDirection::Down));
  B.Property("HoleSize", &TSharvelTag::GetHoleSize, &TSharvelTag::SetHoleSize);
  B.Property("ShowHole", &TSharvelTag::GetShowHole, &TSharvelTag::SetShowHole).Default(1);
}

TSharvelTag::TSharvelTag(rtl::TComponent* AOwner) : TSharvelPathShape(AOwner), FHoleSize(NewDimension(0.4f, 25)) {
  FHoleSize->OnChanged = rtl::MakeMethod(this, &TSharvelTag::HoleSizeChanged);
}

TSharvelTag::~TSharvelTag() { delete FHoleSize; }

void TSharvelTag::SetDirection(TSharvelDirection Value) {
  if (!ChangeEnum(FDirection, Value)) return;
  UpdatePath();
  Repaint();
}

void TSharvelTag::SetShowHole(bool Value) {
  if (!ChangeEnum(FShowHole, Value)) return;
  UpdatePath();
  Repaint();
}

// The length cut from both edges at each bevelled corner. Two cuts of at most 0.3 C leave at least
// 40 percent of the end edge, and A / 3 keeps a short tag from becoming all bevel. Pointing up, 60
// by 100 gives min(18, 33.3) = 18 and 100 by 30 gives min(30, 10) = 10.
float TSharvelTag::CalculateCutout(const TRectF& Rect) const {
  const bool Vertical = IsVertical(FDirection);
  const double A = Vertical ? Rect.Height() : Rect.Width(), C = Vertical ? Rect.Width() : Rect.Height();
  return static_cast<float>(std::min(0.3 * C, A / 3));
}

void TSharvelTag::DefinePath() {
  const TRectF S = GetShapeRect();
  const double L = S.Left, T = S.Top, R = S.Right, B = S.Bottom, CX = L + S.Width() / 2, CY = T + S.Height() / 2;
  const double C = CalculateCutout(S);
  // P runs clockwise round the outline, and H is the hole's centre, one cutout in from the
  // bevelled end. The bevels are at the end opposite to the direction: Up in 60 by 100 with C = 18
  // has its cuts at the bottom, from (18, 100) to (0, 82) and from (60, 82) to (42, 100), and its
  // hole at (30, 82).
  TPointF P[6], H;
  switch (FDirection) {
    case TSharvelDirection::Up:
      P[0] = PointF(L + C, B), P[1] = PointF(L, B - C), P[2] = PointF(L, T), P[3] = PointF(R, T), P[4] = PointF(R, B - C),
      P[5] = PointF(R - C, B), H = PointF(CX, B - C);
      break;
    case TSharvelDirection::Right:
      P[0] = PointF(L, T + C), P[1] = PointF(L + C, T), P[2] = PointF(R, T), P[3] = PointF(R, B), P[4] = PointF(L + C, B),
      P[5] = PointF(L, B - C), H = PointF(L + C, CY);
      break;
    case TSharvelDirection::Down:
      P[0] = PointF(R - C, T), P[1] = PointF(R, T + C), P[2] = PointF(R, B), P[3] = PointF(L, B), P[4] = PointF(L, T + C),
      P[5] = PointF(L + C, T), H = PointF(CX, T + C);
      break;
    case TSharvelDirection::Left:
      P[0] = PointF(R, B - C), P[1] = PointF(R - C, B), P[2] = PointF(L, B), P[3] = PointF(L, T), P[4] = PointF(R - C, T),
      P[5] = PointF(R, T + C), H = PointF(R - C, CY);
      break;
  }
  AddPolygon(FPathData, P, 6);
  if (FShowHole) {
    // Unlike the marker's, a scaled hole is measured against the cutout, so 0.4 of 18 gives a
    // radius of 7.2.
    const double Hr = FHoleSize->GetScaled() ? C * FHoleSize->GetScaleFactor() : FHoleSize->GetPixels() / 2.0;
    FPathData->AddEllipse(TRectF(float(H.X - Hr), float(H.Y - Hr), float(H.X + Hr), float(H.Y + Hr)));
    FPathData->ClosePath();
  }
}

}  // namespace sharvel
