// Sharvel.Shapes: the line and the arc.
#include "shapes/Sharvel.Shapes.h"

#include <algorithm>
#include <cmath>

#include "shapes/Sharvel.Shapes.Internal.h"

namespace sharvel {

using fmx::TCanvas;
using namespace detail;

// --- TSharvelLine ----------------------------------------------------------------------------------

OV_DEFINE_CLASS(TSharvelLine, "Sharvel.Shapes") {
  B.Property("ArrowLength", &TSharvelLine::GetArrowLength, &TSharvelLine::SetArrowLength)
      .Stored(&TSharvelLine::StoreArrowLength);
  B.Property("ArrowWidth", &TSharvelLine::GetArrowWidth, &TSharvelLine::SetArrowWidth)
      .Default(static_cast<int64_t>(TSharvelArrowWidth::Normal));
  B.Property("LineSlope", &TSharvelLine::GetLineSlope, &TSharvelLine::SetLineSlope)
      .Default(static_cast<int64_t>(TSharvelLineSlope::Positive));
  B.Property("ShowArrows", &TSharvelLine::GetShowArrows, &TSharvelLine::SetShowArrows)
      .Default(static_cast<int64_t>(TSharvelShowArrows::NoArrows));
}

TSharvelLine::TSharvelLine(rtl::TComponent* AOwner)
    : TSharvelShape(AOwner), FArrowRadians(static_cast<float>(HalfPi / 4)) {}

// The end points depend on the size, which is in place only from here on.
void TSharvelLine::AfterConstruction() {
  TSharvelShape::AfterConstruction();
  RecalcArrowDimensions();
  SetEndPoints();
}

void TSharvelLine::SetArrowLength(float Value) {
  if (ValuesEqual(Value, FArrowLength) || !(Value > 3)) return;
  FArrowLength = Value;
  RecalcArrowDimensions();
  SetEndPoints();
  Repaint();
}

void TSharvelLine::SetArrowWidth(TSharvelArrowWidth Value) {
  if (Value == FArrowWidth) return;
  FArrowWidth = Value;
  switch (Value) {
    case TSharvelArrowWidth::Thin: FArrowRadians = static_cast<float>(HalfPi / 6); break;
    case TSharvelArrowWidth::Normal: FArrowRadians = static_cast<float>(HalfPi / 4); break;
    case TSharvelArrowWidth::Wide: FArrowRadians = static_cast<float>(HalfPi / 3); break;
  }
  RecalcArrowDimensions();
  SetEndPoints();
  Repaint();
}

void TSharvelLine::SetLineSlope(TSharvelLineSlope Value) {
  if (Value == FLineSlope) return;
  FLineSlope = Value;
  SetEndPoints();
  Repaint();
}

void TSharvelLine::SetShowArrows(TSharvelShowArrows Value) {
  if (Value == FShowArrows) return;
  FShowArrows = Value;
  Repaint();
}

bool TSharvelLine::StoreArrowLength() const { return !ValuesEqual(FArrowLength, 15); }

void TSharvelLine::Loaded() {
  TSharvelShape::Loaded();
  RecalcArrowDimensions();
  SetEndPoints();
}

void TSharvelLine::Resize() {
  TSharvelShape::Resize();
  SetEndPoints();
}

void TSharvelLine::StrokeChanged(rtl::TObject* Sender) {
  TSharvelShape::StrokeChanged(Sender);
  RecalcArrowDimensions();
  SetEndPoints();
}

void TSharvelLine::RecalcArrowDimensions() {
  const double T = GetStroke()->GetThickness(), A = FArrowRadians;
  const double P = (T / 2) / std::cos(HalfPi - A);
  const double F = FArrowLength + P + T / 2;
  FArrowPointLength = static_cast<float>(P);
  FFullArrowLength = static_cast<float>(F);
  FFullArrowHalfWidth = static_cast<float>(F * std::sin(A));
  FFullArrowSideLength = static_cast<float>(F / std::cos(A));
}

void TSharvelLine::SetEndPoints() {
  const double L = 0, T = 0, R = Width(), B = Height();
  const double A = FArrowRadians, P = FArrowPointLength, H = FFullArrowHalfWidth, S = FFullArrowSideLength;
  double SX, SY, FX, FY;
  switch (FLineSlope) {
    case TSharvelLineSlope::Positive:
    case TSharvelLineSlope::Negative: {
      const double Theta = !(L != R) ? static_cast<double>(static_cast<float>(HalfPi)) : std::atan((B - T) / (R - L));
      const double DX = P * std::cos(Theta), DY = P * std::sin(Theta);
      SX = L + DX, SY = B - DY, FX = R - DX, FY = T + DY;
      if (Theta > HalfPi - A) {  // steep: the arrowheads' sides would leave the control at the left and right
        const double Shift = std::min(S * std::sin(2 * (A - (HalfPi - Theta))), H);
        SX += Shift;
        FX -= Shift;
      } else if (Theta < A) {  // flat: likewise at the top and bottom
        const double Shift = std::min(S * std::sin(2 * (A - Theta)), H);
        SY -= Shift;
        FY += Shift;
      }
      // In a control too narrow (or too low) for the pull-in the ends would pass each other and the line
      // would slope the other way; they meet in the middle instead.
      if (SX > FX) SX = FX = (L + R) / 2;
      if (SY < FY) SY = FY = (T + B) / 2;
      if (FLineSlope == TSharvelLineSlope::Negative) std::swap(SY, FY);
      break;
    }
    case TSharvelLineSlope::Horizontal:
      SX = L + P, FX = R - P, SY = FY = B / 2;
      if (SX > FX) SX = FX = (L + R) / 2;
      break;
    case TSharvelLineSlope::Vertical:
    default:
      SX = FX = R / 2, SY = B - P, FY = T + P;
      if (SY < FY) SY = FY = (T + B) / 2;
      break;
  }
  FStartPoint = TPointF(static_cast<float>(SX), static_cast<float>(SY));
  FEndPoint = TPointF(static_cast<float>(FX), static_cast<float>(FY));
}

bool TSharvelLine::DoSetSize(fmx::TControlSize* ASize, bool ANewPlatformDefault, float ANewWidth, float ANewHeight,
                             float& ALastWidth, float& ALastHeight) {
  const bool Changed = TSharvelShape::DoSetSize(ASize, ANewPlatformDefault, ANewWidth, ANewHeight, ALastWidth, ALastHeight);
  if (!Changed || FShowArrows == TSharvelShowArrows::NoArrows) return Changed;
  const float Across = 2 * FFullArrowHalfWidth + GetStroke()->GetThickness() / 2;  // room for an arrowhead's base
  const float Along = 2 * FFullArrowLength;                                         // room for two arrowheads
  if (!ValuesEqual(ANewWidth, ALastWidth)) {
    const float Min = FLineSlope == TSharvelLineSlope::Horizontal ? Along : Across;
    if (ANewWidth <= Min) ASize->SetSizeWithoutNotification({Min, ASize->GetHeight()});
  }
  if (!ValuesEqual(ANewHeight, ALastHeight)) {
    const float Min = FLineSlope == TSharvelLineSlope::Vertical ? Along : Across;
    if (ANewHeight <= Min) ASize->SetSizeWithoutNotification({ASize->GetWidth(), Min});
  }
  return Changed;
}

void TSharvelLine::Paint() {
  TSharvelShape::Paint();
  TCanvas* C = Canvas();
  if (!C) return;
  TPointF P = FStartPoint, Q = FEndPoint;
  const double Phi = P.X < Q.X ? std::atan((static_cast<double>(Q.Y) - P.Y) / (static_cast<double>(Q.X) - P.X)) : HalfPi;
  const bool Arrows = FShowArrows != TSharvelShowArrows::NoArrows;
  const bool AtStart = FShowArrows == TSharvelShowArrows::Start || FShowArrows == TSharvelShowArrows::Both;
  const bool AtFinish = FShowArrows == TSharvelShowArrows::Finish || FShowArrows == TSharvelShowArrows::Both;
  if (Arrows) {
    // Half an arrowhead from start towards finish: the line ends inside the arrowheads, not at the tips.
    double OX = FArrowLength / 2.0 * std::cos(Phi), OY = FArrowLength / 2.0 * std::sin(Phi);
    if ((FLineSlope == TSharvelLineSlope::Positive || FLineSlope == TSharvelLineSlope::Vertical) &&
        std::fabs(Phi - HalfPi) < 0.0001) {
      OX = -OX;
      OY = -OY;
    }
    if (AtStart) P = TPointF(static_cast<float>(P.X + OX), static_cast<float>(P.Y + OY));
    if (AtFinish) Q = TPointF(static_cast<float>(Q.X - OX), static_cast<float>(Q.Y - OY));
  }
  const float Opacity = AbsoluteOpacity();
  C->DrawLine(P, Q, Opacity, GetStroke());
  if (!Arrows) return;

  const double AX = std::fabs(FArrowLength * std::cos(Phi)), AY = std::fabs(FArrowLength * std::sin(Phi));
  const double W = FArrowLength * std::tan(static_cast<double>(FArrowRadians));
  const double BX = std::fabs(W * std::cos(HalfPi - Phi)), BY = std::fabs(W * std::sin(HalfPi - Phi));
  const bool Negative = FLineSlope == TSharvelLineSlope::Negative;
  auto Head = [&](const TPointF& Tip, double SignX, double SignY) {
    // SignX, SignY: the direction from the tip to the arrowhead's base.
    const double X = Tip.X, Y = Tip.Y;
    const double CX = X + SignX * AX, CY = Y + SignY * AY;
    // The base's corners lie across the line: (BX, BY) turned to the line's side.
    const double NX = BX, NY = -SignX * SignY * BY;
    fmx::TPathData D;
    D.MoveTo(Tip);
    D.LineTo(TPointF(static_cast<float>(CX - NX), static_cast<float>(CY - NY)));
    D.LineTo(TPointF(static_cast<float>(CX + NX), static_cast<float>(CY + NY)));
    D.ClosePath();
    C->FillPath(D, Opacity, GetFill());
    C->DrawPath(D, Opacity, GetStroke());
  };
  if (AtStart) Head(FStartPoint, 1, Negative ? 1 : -1);
  if (AtFinish) Head(FEndPoint, -1, Negative ? -1 : 1);
}

// The hit area is a band of half-width tol (at least 5 pixels) along the line, measured across the line
// so that a steep line is as easy to hit as a flat one, and only between the ends: within their x range
// (their y range for a vertical line or one of no width), so no point beyond an end hits. The
// arrowheads add nothing.
bool TSharvelLine::PointInObjectLocal(float X, float Y) {
  if (IsDesigning()) return TSharvelShape::PointInObjectLocal(X, Y);
  const double Tol = std::max(2.0 * GetStroke()->GetThickness() / 3, 5.0);
  const double SX = FStartPoint.X, SY = FStartPoint.Y;
  const double DX = FEndPoint.X - SX, DY = FEndPoint.Y - SY;
  const double Len2 = DX * DX + DY * DY;
  if (!(Len2 > 1e-12)) return false;  // a line of no length paints nothing
  const double PX = X - SX, PY = Y - SY;
  const bool ByY = FLineSlope == TSharvelLineSlope::Vertical || !(FStartPoint.X < FEndPoint.X);
  const double Lo = ByY ? std::min(SY, SY + DY) : SX, Hi = ByY ? std::max(SY, SY + DY) : SX + DX;
  const double V = ByY ? Y : X;
  if (!(V >= Lo && V <= Hi)) return false;
  const double U = (PX * DX + PY * DY) / Len2;
  if (!(U >= 0 && U <= 1)) return false;
  return std::fabs(PX * DY - PY * DX) / std::sqrt(Len2) <= Tol;
}

// --- TSharvelArc -----------------------------------------------------------------------------------

OV_DEFINE_CLASS(TSharvelArc, "Sharvel.Shapes") {
  B.Property("CentralAngle", &TSharvelArc::GetCentralAngle, &TSharvelArc::SetCentralAngle)
      .Stored(&TSharvelArc::StoreCentralAngle);
  B.Property("StartAngle", &TSharvelArc::GetStartAngle, &TSharvelArc::SetStartAngle)
      .Stored(&TSharvelArc::StoreStartAngle);
}

TSharvelArc::TSharvelArc(rtl::TComponent* AOwner) : TSharvelShape(AOwner) {
  // A bare stroke unless the form author asks for a fill.
  GetFill()->SetKind(fmx::TBrushKind::None);
  GetFill()->SetDefaultKind(fmx::TBrushKind::None);
}

void TSharvelArc::SetCentralAngle(float Value) {
  if (ValuesEqual(Value, FCentralAngle)) return;
  FCentralAngle = Value;
  Repaint();
}

void TSharvelArc::SetStartAngle(float Value) {
  if (ValuesEqual(Value, FStartAngle)) return;
  FStartAngle = Value;
  Repaint();
}

bool TSharvelArc::StoreCentralAngle() const { return !ValuesEqual(FCentralAngle, 90); }
bool TSharvelArc::StoreStartAngle() const { return !ValuesEqual(FStartAngle, 270); }

void TSharvelArc::Paint() {
  TSharvelShape::Paint();
  TCanvas* C = Canvas();
  if (!C) return;
  const TRectF R = GetShapeRect();
  const TPointF Centre(Width() / 2, Height() / 2), Radius(R.Width() / 2, R.Height() / 2);
  C->FillArc(Centre, Radius, FStartAngle, FCentralAngle, AbsoluteOpacity(), GetFill());
  C->DrawArc(Centre, Radius, FStartAngle, FCentralAngle, AbsoluteOpacity(), GetStroke());
}

// The whole pie slice hits, not only the stroke; with or without a canvas, as for the path shapes.
bool TSharvelArc::PointInObjectLocal(float X, float Y) {
  if (IsDesigning()) return TSharvelShape::PointInObjectLocal(X, Y);
  const TRectF R = GetShapeRect();
  const TPointF Centre(Width() / 2, Height() / 2), Radius(R.Width() / 2, R.Height() / 2);
  fmx::TPathData Pie;
  Pie.MoveTo(Centre);
  Pie.AddArc(Centre, Radius, FStartAngle, FCentralAngle);
  Pie.LineTo(Centre);
  Pie.ClosePath();
  return fmx::PathContainsPoint(Pie, {X, Y});
}

}  // namespace sharvel
