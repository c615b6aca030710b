// Sharvel.Shapes: the callout.
#include <cmath>

#include "shapes/Sharvel.Shapes.Internal.h"

namespace sharvel {

using namespace detail;

// Draws a rounded rectangle with a triangular pointer on one side, as a single closed outline. The
// setters store a changed value, then ask for a new path and a repaint; an unchanged value returns
// early. DefinePath first shrinks the body on the pointer's side to make room for it, then walks
// the four edges and corners, offering each edge to a helper that adds points only on the chosen
// side.
OV_DEFINE_CLASS(TSharvelCallout, "Sharvel.Shapes") {
  B.Property("CalloutAlignment", &TSharvelCallout::GetCalloutAlignment, &TSharvelCallout::SetCalloutAlignment)
      .Default(static_cast<int64_t>(TSharvelCalloutAlignment::Leading));
  B.Property("CalloutOffset", &TSharvelCallout::GetCalloutOffset, &TSharvelCallout::SetCalloutOffset)
      .Stored(&TSharvelCallout::StoreCalloutOffset);
  B.Property("CalloutSide", &TSharvelCallout::GetCalloutSide, &TSharvelCallout::SetCalloutSide)
      .Default(static_cast<int64_t>(TSide::Bottom));
  B.Property("CalloutSize", &TSharvelCallout::GetCalloutSize, &TSharvelCallout::SetCalloutSize)
      .Stored(&TSharvelCallout::StoreCalloutSize);
  B.Property("CornerRadius", &TSharvelCallout::GetCornerRadius, &TSharvelCallout::SetCornerRadius)
      .Stored(&TSharvelCallout::StoreCornerRadius);
}

void TSharvelCallout::SetCalloutAlignment(TSharvelCalloutAlignment Value) {
  if (!ChangeEnum(FCalloutAlignment, Value)) return;
  UpdatePath();
  Repaint();
}

// The value is taken as it comes, negative ones included. It counts from the end of the rounded
// corner, and DefinePath uses it for Leading and Trailing pointers but not for Center.
void TSharvelCallout::SetCalloutOffset(float Value) {
  if (ValuesEqual(Value, FCalloutOffset)) return;
  FCalloutOffset = Value;
  UpdatePath();
  Repaint();
}

void TSharvelCallout::SetCalloutSide(TSide Value) {
  if (!ChangeEnum(FCalloutSide, Value)) return;
  UpdatePath();
  Repaint();
}

void TSharvelCallout::SetCalloutSize(float Value) {
  if (ValuesEqual(Value, FCalloutSize)) return;
  FCalloutSize = Value;
  UpdatePath();
  Repaint();
}

void TSharvelCallout::SetCornerRadius(float Value) {
  if (ValuesEqual(Value, FCornerRadius)) return;
  FCornerRadius = Value;
  UpdatePath();
  Repaint();
}

// These three report whether a value differs from 10, 20 and 10 respectively, and serve as the
// Stored conditions of the float properties registered above.
bool TSharvelCallout::StoreCalloutOffset() const { return !ValuesEqual(FCalloutOffset, 10); }
bool TSharvelCallout::StoreCalloutSize() const { return !ValuesEqual(FCalloutSize, 20); }
bool TSharvelCallout::StoreCornerRadius() const { return !ValuesEqual(FCornerRadius, 10); }

// The body traced clockwise from just after its top-left corner, the pointer's three points inserted
// into the edge on CalloutSide. Nothing is limited: an offset or size beyond the far corner, a radius
// beyond half the body or a negative value gives an overlapping outline.
void TSharvelCallout::DefinePath() {
  const TRectF S = GetShapeRect();
  const double L = S.Left, T = S.Top, R = S.Right, B = S.Bottom;
  const double CX = L + S.Width() / 2.0, CY = T + S.Height() / 2.0;
  const double Sz = FCalloutSize, O = FCalloutOffset, Rad = FCornerRadius, H = Rad / 2;
  // The apex pull-in of a 45-degree tip, which the Center pointer's tip uses too.
  const double M = GetStroke()->GetThickness() / 2.0 * (1 / std::sin(static_cast<double>(0.3926991f)) - 1);
  // Only the pointer's side of the body moves in, by the pointer's size plus the pull-in. With
  // Bottom, B = 100, a size of 20 and a stroke of 2, M is 1.61, so B1 is 78.39 and the tip lands
  // at 98.39, leaving 1.61 for the stroke's point.
  double L1 = L, T1 = T, R1 = R, B1 = B;
  switch (FCalloutSide) {
    case TSide::Top: T1 = T + Sz + M; break;
    case TSide::Left: L1 = L + Sz + M; break;
    case TSide::Bottom: B1 = B - Sz - M; break;
    case TSide::Right: R1 = R - Sz - M; break;
  }
  const bool Leading = FCalloutAlignment == TSharvelCalloutAlignment::Leading;
  // Trailing has no flag of its own: it is the final else in each case below.
  const bool Center = FCalloutAlignment == TSharvelCalloutAlignment::Center;
  // Where a Leading pointer's straight side stands and where a Trailing one's does, along the side.
  const double HLead = L + Rad + O, HTrail = R - Rad - O, VLead = T + Rad + O, VTrail = B - Rad - O;
  // Called once per edge, in drawing order. The three points must follow the clockwise direction
  // of that edge, or the outline would cross itself.
  auto Pointer = [&](TSide Side) {
    if (Side != FCalloutSide) return;
    TPointF P[3];
    switch (Side) {
      case TSide::Top:
        // Leading and Trailing are right triangles with both legs Sz long, the tip standing
        // straight over one end of the base. With L = 0 and radius and offset both 10, a Leading
        // base runs from 20 to 40 with the tip at 20. Center puts the tip over the middle of its
        // base.
        if (Leading)
          P[0] = PointF(HLead, T1), P[1] = PointF(HLead, T1 - Sz), P[2] = PointF(HLead + Sz, T1);
        else if (Center)
          P[0] = PointF(CX - Sz / 2, T1), P[1] = PointF(CX, T1 - Sz), P[2] = PointF(CX + Sz / 2, T1);
        else
          P[0] = PointF(HTrail - Sz, T1), P[1] = PointF(HTrail, T1 - Sz), P[2] = PointF(HTrail, T1);
        break;
      case TSide::Right:
        if (Leading)
          P[0] = PointF(R1, VLead), P[1] = PointF(R1 + Sz, VLead), P[2] = PointF(R1, VLead + Sz);
        else if (Center)
          P[0] = PointF(R1, CY - Sz / 2), P[1] = PointF(R1 + Sz, CY), P[2] = PointF(R1, CY + Sz / 2);
        else
          P[0] = PointF(R1, VTrail - Sz), P[1] = PointF(R1 + Sz, VTrail), P[2] = PointF(R1, VTrail);
        break;
      case TSide::Bottom:
        // This edge is drawn from right to left, so the base point with the larger x comes first.
        // The left edge likewise starts from the larger y.
        if (Leading)
          P[0] = PointF(HLead + Sz, B1), P[1] = PointF(HLead, B1 + Sz), P[2] = PointF(HLead, B1);
        else if (Center)
          P[0] = PointF(CX + Sz / 2, B1), P[1] = PointF(CX, B1 + Sz), P[2] = PointF(CX - Sz / 2, B1);
        else
          P[0] = PointF(HTrail, B1), P[1] = PointF(HTrail, B1 + Sz), P[2] = PointF(HTrail - Sz, B1);
        break;
      case TSide::Left:
        if (Leading)
          P[0] = PointF(L1, VLead + Sz), P[1] = PointF(L1 - Sz, VLead), P[2] = PointF(L1, VLead);
        else if (Center)
          P[0] = PointF(L1, CY + Sz / 2), P[1] = PointF(L1 - Sz, CY), P[2] = PointF(L1, CY - Sz / 2);
        else
          P[0] = PointF(L1, VTrail), P[1] = PointF(L1 - Sz, VTrail), P[2] = PointF(L1, VTrail - Sz);
        break;
    }
    // The first LineTo also draws the stretch of edge between the previous corner and the pointer.
    for (const TPointF& Q : P) FPathData->LineTo(Q);
  };
  // A corner: a cubic curve whose control points lie halfway between the body's corner and the ends.
  auto Corner = [&](double C1X, double C1Y, double C2X, double C2Y, double EX, double EY) {
    // With a radius of 0 the edge lines already end on the body's corner, so skipping the curve
    // leaves a square corner with no gap.
    if (Rad > 0) FPathData->CurveTo(PointF(C1X, C1Y), PointF(C2X, C2Y), PointF(EX, EY));
  };
  FPathData->Clear();
  // The start point is also where the last Corner call ends, so the outline meets itself before
  // ClosePath.
  FPathData->MoveTo(PointF(L1 + Rad, T1));
  Pointer(TSide::Top);
  FPathData->LineTo(PointF(R1 - Rad, T1));
  // With R1 = 100, T1 = 0 and a radius of 10, the curve leaves (90, 0), uses control points (95,
  // 0) and (100, 5), and ends at (100, 10), where the right edge begins.
  Corner(R1 - H, T1, R1, T1 + H, R1, T1 + Rad);
  Pointer(TSide::Right);
  FPathData->LineTo(PointF(R1, B1 - Rad));
  Corner(R1, B1 - H, R1 - H, B1, R1 - Rad, B1);
  Pointer(TSide::Bottom);
  FPathData->LineTo(PointF(L1 + Rad, B1));
  Corner(L1 + H, B1, L1, B1 - H, L1, B1 - Rad);
  // The pointer has to come before the LineTo that finishes its edge, as on the other sides; after
  // it, the outline would double back from the corner.
  Pointer(TSide::Left);
  FPathData->LineTo(PointF(L1, T1 + Rad));
  Corner(L1, T1 + H, L1 + H, T1, L1 + Rad, T1);
  FPathData->ClosePath();
}

}  // namespace sharvel
