// Sharvel.Shapes: rectangle, square, capsule, ellipse and circle.
#include "shapes/Sharvel.Shapes.h"

#include <algorithm>
#include <cmath>

#include "shapes/Sharvel.Shapes.Internal.h"

namespace sharvel {

using fmx::TCanvas;
using namespace detail;

// --- TSharvelRectangle -----------------------------------------------------------------------------

OV_DEFINE_CLASS(TSharvelRectangle, "Sharvel.Shapes") {
  // The sets and the radii are streamed by their Store methods and CornerType by its ordinal
  // default. Both must agree with the values the constructor sets, or a property left out of a
  // form would load as something else.
  B.Property("Corners", &TSharvelRectangle::GetCorners, &TSharvelRectangle::SetCorners)
      .Stored(&TSharvelRectangle::StoreCorners);
  B.Property("CornerType", &TSharvelRectangle::GetCornerType, &TSharvelRectangle::SetCornerType)
      .Default(static_cast<int64_t>(TCornerType::Round));
  B.Property("Sides", &TSharvelRectangle::GetSides, &TSharvelRectangle::SetSides).Stored(&TSharvelRectangle::StoreSides);
  B.Property("XRadius", &TSharvelRectangle::GetXRadius, &TSharvelRectangle::SetXRadius)
      .Stored(&TSharvelRectangle::StoreXRadius);
  B.Property("YRadius", &TSharvelRectangle::GetYRadius, &TSharvelRectangle::SetYRadius)
      .Stored(&TSharvelRectangle::StoreYRadius);
}

TSharvelRectangle::TSharvelRectangle(rtl::TComponent* AOwner)
    : TSharvelShape(AOwner), FCorners(fmx::AllCorners), FCornerType(TCornerType::Round), FSides(fmx::AllSides),
      FYRadius(0), FXRadius(0) {}

void TSharvelRectangle::SetCorners(TCorners Value) {
  if (Value == FCorners) return;
  FCorners = Value;
  Repaint();
}

void TSharvelRectangle::SetCornerType(TCornerType Value) {
  if (Value == FCornerType) return;
  FCornerType = Value;
  Repaint();
}

void TSharvelRectangle::SetSides(TSides Value) {
  if (Value == FSides) return;
  FSides = Value;
  Repaint();
}

// The radius is kept as given, even when it is too large for the present size. Paint caps it on
// each call, so the full value takes effect again once the control grows.
void TSharvelRectangle::SetXRadius(float Value) {
  if (ValuesEqual(Value, FXRadius)) return;
  FXRadius = Value;
  Repaint();
}

void TSharvelRectangle::SetYRadius(float Value) {
  if (ValuesEqual(Value, FYRadius)) return;
  FYRadius = Value;
  Repaint();
}

bool TSharvelRectangle::StoreCorners() const { return !(FCorners == fmx::AllCorners); }
bool TSharvelRectangle::StoreSides() const { return !(FSides == fmx::AllSides); }
bool TSharvelRectangle::StoreXRadius() const { return !ValuesEqual(FXRadius, 0); }
bool TSharvelRectangle::StoreYRadius() const { return !ValuesEqual(FYRadius, 0); }

void TSharvelRectangle::Paint() {
  TSharvelShape::Paint();
  TCanvas* C = Canvas();
  if (!C) return;
  // Both radii share one cap, half the control's shorter side, so that two corners on one side
  // cannot overlap: in 100 by 40 an XRadius of 30 is drawn as 20.
  const float M = std::min(Width() / 2, Height() / 2);
  const float RX = std::min(FXRadius, M), RY = std::min(FYRadius, M);
  const TRectF R = GetShapeRect();
  const float Opacity = AbsoluteOpacity();
  // With all sides present a single outline will do; the branch below is for outlines with gaps.
  // In both, the fill comes first so that the stroke lies on top of it.
  if (FSides == fmx::AllSides) {
    C->FillRect(R, RX, RY, FCorners, Opacity, GetFill(), FCornerType);
    C->DrawRect(R, RX, RY, FCorners, Opacity, GetStroke(), FCornerType);
    return;
  }
  // Where a side is not drawn the fill reaches the control's edge.
  const float D = R.Left;
  TRectF FillR = R;
  // D is the left inset of the shape rectangle and serves all four sides, which relies on an equal
  // inset all round. With an inset of 2 in a control 40 high and no top side, the fill runs from y
  // = 0 to 38 instead of from 2.
  if (!FSides.Contains(TSide::Top)) FillR.Top -= D;
  if (!FSides.Contains(TSide::Left)) FillR.Left -= D;
  if (!FSides.Contains(TSide::Bottom)) FillR.Bottom += D;
  if (!FSides.Contains(TSide::Right)) FillR.Right += D;
  C->FillRect(FillR, RX, RY, FCorners, Opacity, GetFill(), FCornerType);
  // The sides are stroked on R, not on the widened FillR, so the remaining ones stay where they
  // are when another is switched off.
  C->DrawRectSides(R, RX, RY, FCorners, Opacity, FSides, GetStroke(), FCornerType);
}

// --- TSharvelSquare and TSharvelCircle -------------------------------------------------------------

OV_DEFINE_CLASS(TSharvelSquare, "Sharvel.Shapes") {}

// The square is cached in FSquareRect, which Paint and the hit test both read. It is worked out
// here for the first time, then again on each resize and stroke change; any new input to the shape
// rectangle needs a refresh as well.
void TSharvelSquare::AfterConstruction() {
  TSharvelShape::AfterConstruction();
  UpdateSquareRect();
}

void TSharvelSquare::UpdateSquareRect() { FSquareRect = CentredSquare(GetShapeRect()); }

void TSharvelSquare::Resize() {
  TSharvelShape::Resize();
  UpdateSquareRect();
}

// The hit test adds half the current thickness to the cached square, so a square left over from
// the old stroke would be paired with the new width.
void TSharvelSquare::StrokeChanged(rtl::TObject* Sender) {
  TSharvelShape::StrokeChanged(Sender);
  UpdateSquareRect();
}

void TSharvelSquare::Paint() {
  TSharvelShape::Paint();
  TCanvas* C = Canvas();
  if (!C) return;
  C->FillRect(FSquareRect, 0, 0, fmx::AllCorners, AbsoluteOpacity(), GetFill(), TCornerType::Round);
  C->DrawRect(FSquareRect, 0, 0, fmx::AllCorners, AbsoluteOpacity(), GetStroke(), TCornerType::Round);
}

bool TSharvelSquare::PointInObjectLocal(float X, float Y) {
  if (IsDesigning()) return TSharvelShape::PointInObjectLocal(X, Y);
  // The stroke is centred on the square's edge and half of it lies outside. A square from 2 to 38
  // with a stroke of 4 is hit from 0 up to, but not including, 40.
  const float H = GetStroke()->GetThickness() / 2;
  // Left and top edges inside, right and bottom edges outside.
  return X >= FSquareRect.Left - H && X < FSquareRect.Right + H && Y >= FSquareRect.Top - H &&
         Y < FSquareRect.Bottom + H;
}

OV_DEFINE_CLASS(TSharvelCircle, "Sharvel.Shapes") {}

void TSharvelCircle::AfterConstruction() {
  TSharvelShape::AfterConstruction();
  UpdateCircleRect();
}

// FCircleRect is the circle's bounding square and is kept up to date at the same three moments as
// the square's rectangle.
void TSharvelCircle::UpdateCircleRect() { FCircleRect = CentredSquare(GetShapeRect()); }

void TSharvelCircle::Resize() {
  TSharvelShape::Resize();
  UpdateCircleRect();
}

void TSharvelCircle::StrokeChanged(rtl::TObject* Sender) {
  TSharvelShape::StrokeChanged(Sender);
  UpdateCircleRect();
}

void TSharvelCircle::Paint() {
  TSharvelShape::Paint();
  TCanvas* C = Canvas();
  if (!C) return;
  C->FillEllipse(FCircleRect, AbsoluteOpacity(), GetFill());
  C->DrawEllipse(FCircleRect, AbsoluteOpacity(), GetStroke());
}

bool TSharvelCircle::PointInObjectLocal(float X, float Y) {
  if (IsDesigning()) return TSharvelShape::PointInObjectLocal(X, Y);
  // The circle is taken from the control's size, not from FCircleRect. In 100 by 40 the centre is
  // (50, 20) and the radius 20, so (70, 20) on the rim hits and (71, 20) misses. Comparing squares
  // saves the root.
  const double DX = X - Width() / 2.0, DY = Y - Height() / 2.0, R = std::min(Width(), Height()) / 2.0;
  return DX * DX + DY * DY <= R * R;
}

// --- TSharvelCapsule and TSharvelEllipse -----------------------------------------------------------

OV_DEFINE_CLASS(TSharvelCapsule, "Sharvel.Shapes") {
  B.Property("Corners", &TSharvelCapsule::GetCorners, &TSharvelCapsule::SetCorners)
      .Stored(&TSharvelCapsule::StoreCorners);
}

void TSharvelCapsule::SetCorners(TCorners Value) {
  if (Value == FCorners) return;
  FCorners = Value;
  Repaint();
}

bool TSharvelCapsule::StoreCorners() const { return !(FCorners == fmx::AllCorners); }

void TSharvelCapsule::Paint() {
  TSharvelShape::Paint();
  TCanvas* C = Canvas();
  if (!C) return;
  const TRectF R = GetShapeRect();
  // Half the shorter side turns the short ends into semicircles: a shape rectangle of 96 by 36
  // gets a radius of 18. The control's own size picks the side, the shape rectangle supplies its
  // length. A corner left out of FCorners is not rounded.
  const float Radius = Height() < Width() ? R.Height() / 2 : R.Width() / 2;
  C->FillRect(R, Radius, Radius, FCorners, AbsoluteOpacity(), GetFill(), TCornerType::Round);
  C->DrawRect(R, Radius, Radius, FCorners, AbsoluteOpacity(), GetStroke(), TCornerType::Round);
}

OV_DEFINE_CLASS(TSharvelEllipse, "Sharvel.Shapes") {}

void TSharvelEllipse::Paint() {
  TSharvelShape::Paint();
  TCanvas* C = Canvas();
  if (!C) return;
  const TRectF R = GetShapeRect();
  C->FillEllipse(R, AbsoluteOpacity(), GetFill());
  C->DrawEllipse(R, AbsoluteOpacity(), GetStroke());
}

bool TSharvelEllipse::PointInObjectLocal(float X, float Y) {
  if (IsDesigning()) return TSharvelShape::PointInObjectLocal(X, Y);
  const double W = Width(), H = Height();
  // A control without width or height has no area to hit, and the next line would divide by zero.
  if (W * H == 0) return false;
  // The point is mapped so that the control spans -1 to 1 both ways and the ellipse becomes the
  // unit circle. In 100 by 40, (75, 20) gives 0.25 + 0 and hits, while the corner (0, 0) gives 1 +
  // 1 and misses.
  const double EX = (2 * X - W) / W, EY = (2 * Y - H) / H;
  return EX * EX + EY * EY <= 1;
}

}  // namespace sharvel
