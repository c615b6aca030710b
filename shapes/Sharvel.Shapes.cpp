#include "shapes/Sharvel.Shapes.h"

#include <algorithm>
#include <cmath>

#include "fmx/Types.h"

namespace sharvel {

using fmx::TCanvas;

// |A - B| is max(A, B) - min(A, B); written this way a NaN on either side compares unequal (std::max
// and std::min would quietly drop it).
bool ValuesEqual(double A, double B) { return std::fabs(A - B) <= 0.0001; }

// --- TSharvelDimension -----------------------------------------------------------------------------

OV_DEFINE_CLASS(TSharvelDimension, "Sharvel.Shapes") {
  B.Property("Units", &TSharvelDimension::GetUnits, &TSharvelDimension::SetUnits)
      .Stored(&TSharvelDimension::StoreUnits);
  B.Property("Pixels", &TSharvelDimension::GetPixels, &TSharvelDimension::SetPixels)
      .Stored(&TSharvelDimension::StorePixels);
  B.Property("ScaleFactor", &TSharvelDimension::GetScaleFactor, &TSharvelDimension::SetScaleFactor)
      .Stored(&TSharvelDimension::StoreScaleFactor);
}

TSharvelDimension::TSharvelDimension(TSharvelDimensionUnits ADefaultUnits, float ADefaultScaleFactor,
                                     float ADefaultPixels)
    : FDefaultUnits(ADefaultUnits), FUnits(ADefaultUnits), FDefaultPixels(ADefaultPixels), FPixels(ADefaultPixels),
      FDefaultScaleFactor(ADefaultScaleFactor), FScaleFactor(ADefaultScaleFactor) {}

void TSharvelDimension::Assign(rtl::TPersistent* Source) {
  auto* S = dynamic_cast<TSharvelDimension*>(Source);
  if (!S) return rtl::TPersistent::Assign(Source);
  // The defaults belong to the owning shape's class and decide what is written to a form file, so
  // they are not taken over from another shape's dimension.
  rtl::TNotifyEvent Saved = OnChanged;
  OnChanged.Clear();
  FUnits = S->FUnits;
  if (FUnits == TSharvelDimensionUnits::Pixels)
    FPixels = S->FPixels;
  else
    FScaleFactor = S->FScaleFactor;
  OnChanged = Saved;
  if (OnChanged) OnChanged(this);
}

void TSharvelDimension::SetUnits(TSharvelDimensionUnits Value) {
  if (Value == FUnits) return;
  FUnits = Value;
  Changed();
}

// The lower bounds are written so that NaN fails them and is clamped too.
void TSharvelDimension::SetPixels(float Value) {
  if (!(Value >= 0)) Value = 0;
  if (ValuesEqual(Value, FPixels)) return;
  FPixels = Value;
  Changed();
}

void TSharvelDimension::SetScaleFactor(float Value) {
  if (!(Value >= 0)) Value = 0;
  if (Value > 0.99f) Value = 0.99f;
  if (ValuesEqual(Value, FScaleFactor)) return;
  FScaleFactor = Value;
  Changed();
}

void TSharvelDimension::SetScaled(bool Value) {
  SetUnits(Value ? TSharvelDimensionUnits::ScaleFactor : TSharvelDimensionUnits::Pixels);
}

bool TSharvelDimension::StoreUnits() const { return FUnits != FDefaultUnits; }
bool TSharvelDimension::StorePixels() const {
  return FUnits == TSharvelDimensionUnits::Pixels && !ValuesEqual(FPixels, FDefaultPixels);
}
bool TSharvelDimension::StoreScaleFactor() const {
  return FUnits == TSharvelDimensionUnits::ScaleFactor && !ValuesEqual(FScaleFactor, FDefaultScaleFactor);
}

float TSharvelDimension::ResolvedSize(double ReferenceLength) const {
  return GetScaled() ? static_cast<float>(static_cast<double>(FScaleFactor) * ReferenceLength) : FPixels;
}

void TSharvelDimension::Changed() {
  if (OnChanged) OnChanged(this);
}

// --- TSharvelShape ---------------------------------------------------------------------------------

OV_DEFINE_CLASS(TSharvelShape, "Sharvel.Shapes") {
  using fmx::TControl;
  using fmx::TShape;
  B.Property("About", &TSharvelShape::GetAbout, &TSharvelShape::SetAbout).Stored(false);
  B.Property("ScaleStrokeThickness", &TSharvelShape::GetScaleStrokeThickness, &TSharvelShape::SetScaleStrokeThickness)
      .Default(0);
  B.Property("Align", &TControl::GetAlign, &TControl::SetAlign).Default(static_cast<int64_t>(fmx::TAlignLayout::None));
  B.Property("Anchors", &TControl::GetAnchors, &TControl::SetAnchors)
      .Default(static_cast<int64_t>(fmx::AnchorAlign.Bits()));
  B.Property("ClipChildren", &TControl::GetClipChildren, &TControl::SetClipChildren).Default(0);
  B.Property("ClipParent", &TControl::GetClipParent, &TControl::SetClipParent).Default(0);
  B.Property("Cursor", &TControl::GetCursor, &TControl::SetCursor).Default(fmx::crDefault);
  B.Property("DragMode", &TControl::GetDragMode, &TControl::SetDragMode)
      .Default(static_cast<int64_t>(fmx::TDragMode::dmManual));
  B.Property("EnableDragHighlight", &TControl::GetEnableDragHighlight, &TControl::SetEnableDragHighlight).Default(1);
  B.Property("Enabled", &TControl::GetEnabled, &TControl::SetEnabled).Default(1);
  B.Property("Fill", &TShape::GetFill, &TShape::SetFill);
  B.Property("Locked", &TControl::GetLocked, &TControl::SetLocked).Default(0);
  B.Property("Height", &TControl::Height, &TControl::SetHeight).Stored(false);
  B.Property("HitTest", &TControl::GetHitTest, &TControl::SetHitTest).Default(1);
  B.Property("Margins", &TControl::GetMargins, &TControl::SetMargins);
  B.Property("Opacity", &TControl::GetOpacity, &TControl::SetOpacity).Stored(&TControl::IsOpacityStored);
  B.Property("Padding", &TControl::GetPadding, &TControl::SetPadding);
  B.Property("Position", &TControl::GetPosition, &TControl::SetPosition);
  B.Property("RotationAngle", &TControl::GetRotationAngle, &TControl::SetRotationAngle)
      .Stored(&TControl::IsRotationAngleStored);
  B.Property("RotationCenter", &TControl::GetRotationCenter, &TControl::SetRotationCenter);
  B.Property("Scale", &TControl::GetScale, &TControl::SetScale);
  B.Property("Size", &TControl::GetSize, &TControl::SetSizeProp).Stored(&TControl::IsSizeStored);
  B.Property("Stroke", &TShape::GetStroke, &TShape::SetStroke);
  B.Property("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(1);
  B.Property("Width", &TControl::Width, &TControl::SetWidth).Stored(false);
  // Read by trigger animations and effects; not streamed.
  B.ReadOnly("IsMouseDown", &TSharvelShape::IsMouseDown);
}

TSharvelShape::TSharvelShape(rtl::TComponent* AOwner) : fmx::TShape(AOwner) {}

void TSharvelShape::AfterConstruction() {
  fmx::TShape::AfterConstruction();  // the default size is in place from here on
  FOriginalWidth = Width();
  FOriginalHeight = Height();
  FOriginalThickness = GetStroke()->GetThickness();
}

void TSharvelShape::SetScaleStrokeThickness(bool Value) {
  if (Value != FScaleStrokeThickness) FScaleStrokeThickness = Value;
  if (Value && !IsDesigning()) {
    FOriginalWidth = Width();
    FOriginalHeight = Height();
    FOriginalThickness = GetStroke()->GetThickness();
    // A new reference: no change has been applied against it yet.
    FLastW = 0;
    FLastH = 0;
  }
}

void TSharvelShape::Loaded() {
  fmx::TShape::Loaded();
  if (FScaleStrokeThickness && !IsDesigning()) {
    FOriginalWidth = Width();
    FOriginalHeight = Height();
    FOriginalThickness = GetStroke()->GetThickness();
    // The loaded size is the reference, so the change applied so far is none.
    FLastW = 0;
    FLastH = 0;
  }
}

void TSharvelShape::Resize() {
  fmx::TShape::Resize();
  ScaleStroke();
}

// The thickness follows the ratio of the current to the reference length along the axis that changed
// less. It is recomputed whenever the size differs from the one last scaled for, and written only when
// it differs from the thickness in force.
void TSharvelShape::ScaleStroke() {
  if (!FScaleStrokeThickness || IsDesigning() || IsLoading()) return;
  const float DW = static_cast<float>(Width() - FOriginalWidth);
  const float DH = static_cast<float>(Height() - FOriginalHeight);
  if (ValuesEqual(DW, FLastW) && ValuesEqual(DH, FLastH)) return;
  FLastW = DW;
  FLastH = DH;
  const bool ByWidth = DW < DH;
  const double Reference = ByWidth ? FOriginalWidth : FOriginalHeight;
  const double Current = ByWidth ? Width() : Height();
  if (!(Reference > 0)) return;  // no reference length to scale from: the thickness stays
  const float Thickness = static_cast<float>(static_cast<double>(FOriginalThickness) * Current / Reference);
  if (!ValuesEqual(Thickness, GetStroke()->GetThickness())) GetStroke()->SetThickness(Thickness);
}

bool TSharvelShape::IsSizeStored() const {
  const TSizeF D = GetDefaultSize();
  return !(ValuesEqual(GetSize()->GetWidth(), D.Width()) && ValuesEqual(GetSize()->GetHeight(), D.Height()));
}

void TSharvelShape::MouseDown(fmx::TMouseButton Button, fmx::TShiftState Shift, float X, float Y) {
  fmx::TShape::MouseDown(Button, Shift, X, Y);
  if (Button == fmx::TMouseButton::mbLeft) {
    FIsMouseDown = true;
    StartTriggerAnimation(this, "IsMouseDown");
    ApplyTriggerEffect(this, "IsMouseDown");
  }
}

void TSharvelShape::MouseUp(fmx::TMouseButton Button, fmx::TShiftState Shift, float X, float Y) {
  fmx::TShape::MouseUp(Button, Shift, X, Y);
  if (Button == fmx::TMouseButton::mbLeft && FIsMouseDown) {
    FIsMouseDown = false;
    StartTriggerAnimation(this, "IsMouseDown");
    ApplyTriggerEffect(this, "IsMouseDown");
  }
}

void TSharvelShape::Painting() {
  fmx::TShape::Painting();
  if (TCanvas* C = Canvas()) C->Fill()->Assign(GetFill());
}

void TSharvelShape::Paint() { fmx::TShape::Paint(); }

// --- TSharvelPathShape -----------------------------------------------------------------------------

OV_DEFINE_CLASS(TSharvelPathShape, "Sharvel.Shapes") {}

TSharvelPathShape::TSharvelPathShape(rtl::TComponent* AOwner) : TSharvelShape(AOwner), FPathData(new fmx::TPathData) {}

TSharvelPathShape::~TSharvelPathShape() { delete FPathData; }

void TSharvelPathShape::AfterConstruction() {
  TSharvelShape::AfterConstruction();
  UpdatePath();
}

void TSharvelPathShape::UpdatePath() {
  if (IsLoading() || IsReading()) return;
  DefinePath();
}

void TSharvelPathShape::DefinePath() {
  FPathData->Clear();
  FPathData->ClosePath();
}

void TSharvelPathShape::DimensionChanged() {
  if (UpdateCount() == 0) {
    UpdatePath();
    Repaint();
  } else {
    FPathPending = true;
  }
}

void TSharvelPathShape::DoEndUpdate() {
  if (FPathPending) {
    FPathPending = false;
    UpdatePath();
  }
  TSharvelShape::DoEndUpdate();
}

void TSharvelPathShape::Loaded() {
  TSharvelShape::Loaded();
  UpdatePath();
}

void TSharvelPathShape::Resize() {
  TSharvelShape::Resize();
  UpdatePath();
}

void TSharvelPathShape::StrokeChanged(rtl::TObject* Sender) {
  TSharvelShape::StrokeChanged(Sender);
  UpdatePath();
}

void TSharvelPathShape::Paint() {
  TSharvelShape::Paint();
  TCanvas* C = Canvas();
  if (!C) return;
  C->FillPath(*FPathData, AbsoluteOpacity(), GetFill());
  C->DrawPath(*FPathData, AbsoluteOpacity(), GetStroke());
}

bool TSharvelPathShape::PointInObjectLocal(float X, float Y) {
  TCanvas* C = Canvas();
  if (!C || IsDesigning()) return TSharvelShape::PointInObjectLocal(X, Y);
  return C->PtInPath({X, Y}, *FPathData);
}

// --- TSharvelSvgPathShape --------------------------------------------------------------------------

OV_DEFINE_CLASS(TSharvelSvgPathShape, "Sharvel.Shapes") {}

TSharvelSvgPathShape::TSharvelSvgPathShape(rtl::TComponent* AOwner)
    : TSharvelPathShape(AOwner), FSvgPath(new fmx::TPathData) {}

TSharvelSvgPathShape::~TSharvelSvgPathShape() { delete FSvgPath; }

void TSharvelSvgPathShape::AfterConstruction() {
  UpdateSvgPathData();
  TSharvelPathShape::AfterConstruction();
}

std::string TSharvelSvgPathShape::SvgPathString() { return {}; }

void TSharvelSvgPathShape::UpdateSvgPathData() { FSvgPath->SetPathString(SvgPathString()); }

void TSharvelSvgPathShape::SetStretch(bool Value) {
  if (Value == FStretch) return;
  FStretch = Value;
  UpdatePath();
  Repaint();
}

// --- TSharvelLine ----------------------------------------------------------------------------------

namespace {
constexpr double HalfPi = 1.5707963267948966;
}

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

// The hit area is a band of half-width tol (at least 5 pixels) along the line between its end points,
// measured across the line so that a steep line is as easy to hit as a flat one and every pixel of the
// drawn stroke is inside it; the arrowheads add nothing.
bool TSharvelLine::PointInObjectLocal(float X, float Y) {
  if (IsDesigning()) return TSharvelShape::PointInObjectLocal(X, Y);
  const double Tol = std::max(2.0 * GetStroke()->GetThickness() / 3, 5.0);
  const double SX = FStartPoint.X, SY = FStartPoint.Y;
  const double DX = FEndPoint.X - SX, DY = FEndPoint.Y - SY;
  const double Len2 = DX * DX + DY * DY;
  if (!(Len2 > 1e-12)) return false;  // a line of no length paints nothing
  const double PX = X - SX, PY = Y - SY;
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

// The whole pie slice hits, not only the stroke.
bool TSharvelArc::PointInObjectLocal(float X, float Y) {
  TCanvas* C = Canvas();
  if (!C || IsDesigning()) return TSharvelShape::PointInObjectLocal(X, Y);
  const TRectF R = GetShapeRect();
  const TPointF Centre(Width() / 2, Height() / 2), Radius(R.Width() / 2, R.Height() / 2);
  fmx::TPathData Pie;
  Pie.MoveTo(Centre);
  Pie.AddArc(Centre, Radius, FStartAngle, FCentralAngle);
  Pie.LineTo(Centre);
  Pie.ClosePath();
  return C->PtInPath({X, Y}, Pie);
}

// --- TSharvelRectangle -----------------------------------------------------------------------------

OV_DEFINE_CLASS(TSharvelRectangle, "Sharvel.Shapes") {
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
      FYRadius(0), FXRadius(0), FRadiusMax(0) {}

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
  const float M = std::min(Width() / 2, Height() / 2);
  const float RX = std::min(FXRadius, M), RY = std::min(FYRadius, M);
  const TRectF R = GetShapeRect();
  const float Opacity = AbsoluteOpacity();
  if (FSides == fmx::AllSides) {
    C->FillRect(R, RX, RY, FCorners, Opacity, GetFill(), FCornerType);
    C->DrawRect(R, RX, RY, FCorners, Opacity, GetStroke(), FCornerType);
    return;
  }
  // Where a side is not drawn the fill reaches the control's edge.
  const float D = R.Left;
  TRectF FillR = R;
  if (!FSides.Contains(TSide::Top)) FillR.Top -= D;
  if (!FSides.Contains(TSide::Left)) FillR.Left -= D;
  if (!FSides.Contains(TSide::Bottom)) FillR.Bottom += D;
  if (!FSides.Contains(TSide::Right)) FillR.Right += D;
  C->FillRect(FillR, RX, RY, FCorners, Opacity, GetFill(), FCornerType);
  C->DrawRectSides(R, RX, RY, FCorners, Opacity, FSides, GetStroke(), FCornerType);
}

// --- TSharvelSquare and TSharvelCircle -------------------------------------------------------------

namespace {
// The largest square centred in the shape rectangle.
TRectF CentredSquare(const TRectF& S) {
  const double L = S.Left, T = S.Top, W = S.Width(), H = S.Height();
  const double Half = std::min(W, H) / 2;
  if (W >= H) {
    const double CX = L + W / 2;
    return {static_cast<float>(CX - Half), S.Top, static_cast<float>(CX + Half), S.Bottom};
  }
  const double CY = T + H / 2;
  return {S.Left, static_cast<float>(CY - Half), S.Right, static_cast<float>(CY + Half)};
}
}  // namespace

OV_DEFINE_CLASS(TSharvelSquare, "Sharvel.Shapes") {}

void TSharvelSquare::AfterConstruction() {
  TSharvelShape::AfterConstruction();
  UpdateSquareRect();
}

void TSharvelSquare::UpdateSquareRect() { FSquareRect = CentredSquare(GetShapeRect()); }

void TSharvelSquare::Resize() {
  TSharvelShape::Resize();
  UpdateSquareRect();
}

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
  if (W * H == 0) return false;
  const double EX = (2 * X - W) / W, EY = (2 * Y - H) / H;
  return EX * EX + EY * EY <= 1;
}

// --- frame, ring and sector shapes ----------------------------------------------------------------

namespace {
TSharvelDimension* NewDimension(float DefaultScaleFactor, float DefaultPixels) {
  return new TSharvelDimension(TSharvelDimensionUnits::ScaleFactor, DefaultScaleFactor, DefaultPixels);
}

TRectF Inset(const TRectF& R, double D) {
  return {static_cast<float>(R.Left + D), static_cast<float>(R.Top + D), static_cast<float>(R.Right - D),
          static_cast<float>(R.Bottom - D)};
}

TPointF PointF(double X, double Y) { return {static_cast<float>(X), static_cast<float>(Y)}; }

constexpr double RadToDeg = 57.29577951308232;
}  // namespace

OV_DEFINE_CLASS(TSharvelFrame, "Sharvel.Shapes") {
  B.Property("FrameSize", &TSharvelFrame::GetFrameSize, &TSharvelFrame::SetFrameSize);
}

TSharvelFrame::TSharvelFrame(rtl::TComponent* AOwner) : TSharvelPathShape(AOwner), FFrameSize(NewDimension(0.2f, 20)) {
  FFrameSize->OnChanged = rtl::MakeMethod(this, &TSharvelFrame::FrameSizeChanged);
}

TSharvelFrame::~TSharvelFrame() { delete FFrameSize; }

// Nothing limits the frame size: beyond half the smaller side the inner rectangle turns inside out.
void TSharvelFrame::DefinePath() {
  const TRectF S = GetShapeRect();
  FPathData->Clear();
  auto AddRect = [this](const TRectF& R) {
    FPathData->MoveTo({R.Left, R.Top});
    FPathData->LineTo({R.Right, R.Top});
    FPathData->LineTo({R.Right, R.Bottom});
    FPathData->LineTo({R.Left, R.Bottom});
    FPathData->ClosePath();
  };
  AddRect(S);
  const double F = FFrameSize->ResolvedSize(std::min<double>(S.Width(), S.Height()));
  AddRect(Inset(S, F));
}

OV_DEFINE_CLASS(TSharvelRing, "Sharvel.Shapes") {
  B.Property("RingSize", &TSharvelRing::GetRingSize, &TSharvelRing::SetRingSize);
  B.Property("Stretch", &TSharvelRing::GetStretch, &TSharvelRing::SetStretch).Default(0);
}

TSharvelRing::TSharvelRing(rtl::TComponent* AOwner) : TSharvelPathShape(AOwner), FRingSize(NewDimension(0.4f, 20)) {
  FRingSize->OnChanged = rtl::MakeMethod(this, &TSharvelRing::RingSizeChanged);
}

TSharvelRing::~TSharvelRing() { delete FRingSize; }

void TSharvelRing::SetStretch(bool Value) {
  if (Value == FStretch) return;
  FStretch = Value;
  UpdatePath();
  Repaint();
}

void TSharvelRing::DefinePath() {
  const TRectF S = FStretch ? GetShapeRect() : CentredSquare(GetShapeRect());
  FPathData->Clear();
  FPathData->AddEllipse(S);
  FPathData->ClosePath();
  const double T = FRingSize->ResolvedSize(std::min<double>(S.Width(), S.Height()) / 2);
  FPathData->AddEllipse(Inset(S, T));
  FPathData->ClosePath();
}

OV_DEFINE_CLASS(TSharvelSector, "Sharvel.Shapes") {
  B.Property("CentralAngle", &TSharvelSector::GetCentralAngle, &TSharvelSector::SetCentralAngle)
      .Stored(&TSharvelSector::StoreCentralAngle);
  B.Property("StartAngle", &TSharvelSector::GetStartAngle, &TSharvelSector::SetStartAngle)
      .Stored(&TSharvelSector::StoreStartAngle);
  B.Property("RingSize", &TSharvelSector::GetRingSize, &TSharvelSector::SetRingSize);
  B.Property("UseRingSize", &TSharvelSector::GetUseRingSize, &TSharvelSector::SetUseRingSize).Default(0);
  B.Property("Stretch", &TSharvelSector::GetStretch, &TSharvelSector::SetStretch).Default(0);
}

TSharvelSector::TSharvelSector(rtl::TComponent* AOwner) : TSharvelPathShape(AOwner), FRingSize(NewDimension(0.4f, 20)) {
  FRingSize->OnChanged = rtl::MakeMethod(this, &TSharvelSector::RingSizeChanged);
}

TSharvelSector::~TSharvelSector() { delete FRingSize; }

void TSharvelSector::SetCentralAngle(float Value) {
  if (ValuesEqual(Value, FCentralAngle)) return;
  FCentralAngle = Value;
  UpdatePath();
  Repaint();
}

void TSharvelSector::SetStartAngle(float Value) {
  if (ValuesEqual(Value, FStartAngle)) return;
  FStartAngle = Value;
  UpdatePath();
  Repaint();
}

bool TSharvelSector::StoreCentralAngle() const { return !ValuesEqual(FCentralAngle, 90); }
bool TSharvelSector::StoreStartAngle() const { return !ValuesEqual(FStartAngle, 270); }

void TSharvelSector::SetUseRingSize(bool Value) {
  if (Value == FUseRingSize) return;
  FUseRingSize = Value;
  UpdatePath();
  Repaint();
}

void TSharvelSector::SetStretch(bool Value) {
  if (Value == FStretch) return;
  FStretch = Value;
  UpdatePath();
  Repaint();
}

// AddArc joins the current point to the arc's start, so the pie's radii and the ring segment's ends
// are the straight joins and ClosePath's last edge.
void TSharvelSector::DefinePath() {
  const TPointF C(Width() / 2, Height() / 2);
  const TRectF S = FStretch ? GetShapeRect() : CentredSquare(GetShapeRect());
  const double RX = S.Width() / 2.0, RY = S.Height() / 2.0;
  FPathData->Clear();
  if (FUseRingSize) {
    const double T = FRingSize->ResolvedSize(std::min(RX, RY));
    FPathData->AddArc(C, PointF(RX, RY), FStartAngle, FCentralAngle);
    FPathData->AddArc(C, PointF(RX - T, RY - T), FStartAngle + FCentralAngle, -FCentralAngle);
  } else {
    FPathData->MoveTo(C);
    FPathData->AddArc(C, PointF(RX, RY), FStartAngle, FCentralAngle);
  }
  FPathData->ClosePath();
}

OV_DEFINE_CLASS(TSharvelSectorRing, "Sharvel.Shapes") {
  B.Property("CentralAngle", &TSharvelSectorRing::GetCentralAngle, &TSharvelSectorRing::SetCentralAngle)
      .Stored(&TSharvelSectorRing::StoreCentralAngle);
  B.Property("StartAngle", &TSharvelSectorRing::GetStartAngle, &TSharvelSectorRing::SetStartAngle)
      .Stored(&TSharvelSectorRing::StoreStartAngle);
  B.Property("RingSize", &TSharvelSectorRing::GetRingSize, &TSharvelSectorRing::SetRingSize);
}

TSharvelSectorRing::TSharvelSectorRing(rtl::TComponent* AOwner)
    : TSharvelPathShape(AOwner), FRingSize(NewDimension(0.2f, 10)) {
  FRingSize->OnChanged = rtl::MakeMethod(this, &TSharvelSectorRing::RingSizeChanged);
}

TSharvelSectorRing::~TSharvelSectorRing() { delete FRingSize; }

void TSharvelSectorRing::SetCentralAngle(float Value) {
  if (ValuesEqual(Value, FCentralAngle)) return;
  FCentralAngle = Value;
  UpdatePath();
  Repaint();
}

void TSharvelSectorRing::SetStartAngle(float Value) {
  if (ValuesEqual(Value, FStartAngle)) return;
  FStartAngle = Value;
  UpdatePath();
  Repaint();
}

bool TSharvelSectorRing::StoreCentralAngle() const { return !ValuesEqual(FCentralAngle, 120); }
bool TSharvelSectorRing::StoreStartAngle() const { return !ValuesEqual(FStartAngle, 210); }

// The whole disc, then a pie of the inner radius that the even-odd fill cuts out of it.
void TSharvelSectorRing::DefinePath() {
  const TRectF S = CentredSquare(GetShapeRect());
  const TPointF C = S.CenterPoint();
  const double Side = std::min(S.Width(), S.Height());
  const double T = std::min<double>(FRingSize->ResolvedSize(Side / 2), Side / 2);
  const double R = Side / 2 - T;
  FPathData->Clear();
  FPathData->AddEllipse(S);
  FPathData->ClosePath();
  FPathData->MoveTo(C);
  FPathData->AddArc(C, PointF(R, R), FStartAngle, FCentralAngle);
  FPathData->ClosePath();
}

OV_DEFINE_CLASS(TSharvelNoRing, "Sharvel.Shapes") {
  B.Property("RingSize", &TSharvelNoRing::GetRingSize, &TSharvelNoRing::SetRingSize);
}

TSharvelNoRing::TSharvelNoRing(rtl::TComponent* AOwner) : TSharvelPathShape(AOwner), FRingSize(NewDimension(0.3f, 15)) {
  FRingSize->OnChanged = rtl::MakeMethod(this, &TSharvelNoRing::RingSizeChanged);
}

TSharvelNoRing::~TSharvelNoRing() { delete FRingSize; }

// The outer circle, then the two half-disc openings on either side of the bar; each opening starts
// at a point of the bar's edge at distance h from the centre and follows the inner circle.
void TSharvelNoRing::DefinePath() {
  const TRectF S = CentredSquare(GetShapeRect());
  const TPointF C = S.CenterPoint();
  const double Side = std::min(S.Width(), S.Height());
  const double T = std::min<double>(FRingSize->ResolvedSize(Side / 2), Side / 2);
  const double R = Side / 2 - T, H = T / 2;
  const double D = H * static_cast<double>(static_cast<float>(std::sin(45 / RadToDeg)));
  // atan2 rather than atan(h / r): an empty control (h = r = 0) gives 0 instead of a NaN angle.
  const double Beta = std::atan2(H, R) * RadToDeg;
  FPathData->Clear();
  FPathData->AddEllipse(S);
  FPathData->MoveTo(PointF(C.X + D, C.Y - D));
  FPathData->AddArc(C, PointF(R, R), static_cast<float>(Beta - 135), static_cast<float>(180 - 2 * Beta));
  FPathData->ClosePath();
  FPathData->MoveTo(PointF(C.X - D, C.Y + D));
  FPathData->AddArc(C, PointF(R, R), static_cast<float>(Beta + 45), static_cast<float>(180 - 2 * Beta));
  FPathData->ClosePath();
}

// --- triangles and quadrilaterals -----------------------------------------------------------------

namespace {
// Pull-ins of acute vertices for a stroke of thickness T: along the bisector for an apex of interior
// angle Theta (radians), along the edge for a corner. No stroke, no pull-in; an angle of 0 (an empty
// control) gives an infinite pull-in, which the callers limit to the room there is.
double ApexPull(double T, double Theta) {
  if (T == 0) return 0;
  return T / 2 * (1 / std::sin(Theta / 2) - 1);
}
double CornerPull(double T, double Theta) {
  if (T == 0) return 0;
  return T / 2 * (1 / std::tan(Theta / 2) - 1);
}
double Limit(double V, double Max) { return std::isnan(V) ? Max : std::min(V, Max); }

constexpr double DegToRad = 0.017453292519943295;

template <class E>
bool ChangeEnum(E& Field, E Value) {
  if (Field == Value) return false;
  Field = Value;
  return true;
}
}  // namespace

OV_DEFINE_CLASS(TSharvelTriangle, "Sharvel.Shapes") {
  B.Property("Direction", &TSharvelTriangle::GetDirection, &TSharvelTriangle::SetDirection)
      .Default(static_cast<int64_t>(TSharvelDirection::Up));
  B.Property("RightAngleCorner", &TSharvelTriangle::GetRightAngleCorner, &TSharvelTriangle::SetRightAngleCorner)
      .Default(static_cast<int64_t>(TCorner::BottomLeft));
  B.Property("TriangleType", &TSharvelTriangle::GetTriangleType, &TSharvelTriangle::SetTriangleType)
      .Default(static_cast<int64_t>(TSharvelTriangleType::Isosceles));
}

void TSharvelTriangle::SetDirection(TSharvelDirection Value) {
  if (!ChangeEnum(FDirection, Value)) return;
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
    const double Alpha = std::atan2(Across / 2, Along), Beta = std::atan2(Along, Across / 2);
    const double A = Limit(ApexPull(Th, 2 * Alpha), Along), Bp = Limit(CornerPull(Th, Beta), Across / 2);
    switch (FDirection) {
      case TSharvelDirection::Up: P[0] = PointF(CX, T + A), P[1] = PointF(R - Bp, B), P[2] = PointF(L + Bp, B); break;
      case TSharvelDirection::Right: P[0] = PointF(R - A, CY), P[1] = PointF(L, B - Bp), P[2] = PointF(L, T + Bp); break;
      case TSharvelDirection::Down: P[0] = PointF(CX, B - A), P[1] = PointF(R - Bp, T), P[2] = PointF(L + Bp, T); break;
      case TSharvelDirection::Left: P[0] = PointF(L + A, CY), P[1] = PointF(R, T + Bp), P[2] = PointF(R, B - Bp); break;
    }
  } else {
    const double QH = Limit(CornerPull(Th, std::atan2(H, W)), W), QV = Limit(CornerPull(Th, std::atan2(W, H)), H);
    switch (FRightAngleCorner) {
      case TCorner::TopLeft: P[0] = PointF(L, T), P[1] = PointF(R - QH, T), P[2] = PointF(L, B - QV); break;
      case TCorner::TopRight: P[0] = PointF(R, T), P[1] = PointF(R, B - QV), P[2] = PointF(L + QH, T); break;
      case TCorner::BottomLeft: P[0] = PointF(L, B), P[1] = PointF(L, T + QV), P[2] = PointF(R - QH, B); break;
      case TCorner::BottomRight: P[0] = PointF(R, B), P[1] = PointF(L + QH, B), P[2] = PointF(R, T + QV); break;
    }
  }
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
  const double Wa = W - 2 * Rad, Ha = H - 2 * Rad;
  const bool Vertical = FDirection == TSharvelDirection::Up || FDirection == TSharvelDirection::Down;
  // Tip and base positions along the pointing axis, measured with the tip toward the far side.
  double Half, Tip, Base;
  if (Vertical) {
    if (Ha > Wa * Sn) {
      Half = Wa / 2;
      const double Hh = Half * Tn;
      Tip = FDirection == TSharvelDirection::Up ? CY - Hh / 2 : CY + Hh / 2;
      Base = FDirection == TSharvelDirection::Up ? CY + Hh / 2 : CY - Hh / 2;
    } else {
      Half = Ha / Tn;
      Tip = FDirection == TSharvelDirection::Up ? T + Rad : B - Rad;
      Base = FDirection == TSharvelDirection::Up ? B - Rad : T + Rad;
    }
  } else {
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
    case TSharvelDirection::Left:
    default:
      P0X = Tip, P0Y = CY, P1X = Base, P1Y = CY - Half, P2X = Base, P2Y = CY + Half, Turn = 270;
      break;
  }
  // Start angles kept within (-180, 180].
  auto Angle = [Turn](double A) {
    A += Turn;
    while (A > 180) A -= 360;
    return A;
  };
  auto On = [Rad](double X, double Y, double Deg) {
    return PointF(X + Rad * std::cos(Deg * DegToRad), Y + Rad * std::sin(Deg * DegToRad));
  };
  const TPointF Radii = PointF(Rad, Rad);
  const double A1 = Angle(-30), A2 = Angle(90), A0 = Angle(-150);
  FPathData->Clear();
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
  const double PV = Limit(ApexPull(Th, 2 * std::atan2(HW, HH)), HH);
  const double PH = Limit(ApexPull(Th, 2 * std::atan2(HH, HW)), HW);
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
  const double C = Limit(CornerPull(GetStroke()->GetThickness(), A), W / 2);
  double X = H / std::tan(A);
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
  double XH = H / std::tan(A), XV = W / std::tan(A);
  if (!(XH + C <= W / 2)) XH = W / 2 - C;
  if (!(XV + C <= H / 2)) XV = H / 2 - C;
  TPointF P[4];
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

namespace {
// The polygons' trigonometric constants are held in single precision.
double SinF(double X) { return static_cast<float>(std::sin(X)); }
double CosF(double X) { return static_cast<float>(std::cos(X)); }
double TanF(double X) { return static_cast<float>(std::tan(X)); }

// The pull-in that keeps a stroke's mitre at a vertex of interior angle Phi inside the fitted polygon;
// thin strokes use a fixed 4 pixels.
double PolygonPull(double T, double SinHalfPhi) { return T > 3 ? T / 2 * (1 / SinHalfPhi - 1) : 4; }

void AddPolygon(fmx::TPathData* Path, const TPointF* P, int N) {
  Path->Clear();
  Path->MoveTo(P[0]);
  for (int I = 1; I < N; ++I) Path->LineTo(P[I]);
  Path->ClosePath();
}
}  // namespace

OV_DEFINE_CLASS(TSharvelPentagon, "Sharvel.Shapes") {}

// A radius smaller than the pull-in mirrors the pentagon through its centre; nothing clamps it.
void TSharvelPentagon::DefinePath() {
  const TRectF S = GetShapeRect();
  const double W = S.Width(), H = S.Height(), CX = S.Left + W / 2, CY = S.Top + H / 2;
  const double S72 = SinF(2 * M_PI / 5), C72 = CosF(2 * M_PI / 5), S36 = SinF(M_PI / 5), C36 = CosF(M_PI / 5);
  const double D = PolygonPull(GetStroke()->GetThickness(), C36);  // sin(108 / 2) = cos 36
  const double K = (C36 + 1) / (2 * S72);
  double X = CX, Y, A;
  if (H > W * K) {
    const double Rho = W / (2 * S72);
    Y = CY + (Rho - Rho * C36) / 2;
    A = Rho - D;
  } else {
    const double Rho = H / (C36 + 1);
    Y = S.Top + Rho;
    A = Rho - D * K;
  }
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
  if (H > W * C30)
    A = W / 2 - PolygonPull(GetStroke()->GetThickness(), SinF(M_PI / 3));
  else
    A = H / 2 / C30;
  const TPointF P[6] = {PointF(CX - A * S30, CY - A * C30), PointF(CX + A * S30, CY - A * C30), PointF(CX + A, CY),
                        PointF(CX + A * S30, CY + A * C30), PointF(CX - A * S30, CY + A * C30), PointF(CX - A, CY)};
  AddPolygon(FPathData, P, 6);
}

OV_DEFINE_CLASS(TSharvelOctagon, "Sharvel.Shapes") {}

void TSharvelOctagon::DefinePath() {
  const TRectF S = GetShapeRect();
  const double W = S.Width(), H = S.Height(), CX = S.Left + W / 2, CY = S.Top + H / 2;
  const double R = H > W ? W / 2 : H / 2, Half = R * TanF(M_PI / 8);
  const TPointF P[8] = {PointF(CX - Half, CY - R), PointF(CX + Half, CY - R), PointF(CX + R, CY - Half),
                        PointF(CX + R, CY + Half), PointF(CX + Half, CY + R), PointF(CX - Half, CY + R),
                        PointF(CX - R, CY + Half), PointF(CX - R, CY - Half)};
  AddPolygon(FPathData, P, 8);
}

// --- bar symbols -----------------------------------------------------------------------------------

OV_DEFINE_CLASS(TSharvelBarSymbol, "Sharvel.Shapes") {
  B.Property("BarSize", &TSharvelBarSymbol::GetBarSize, &TSharvelBarSymbol::SetBarSize);
}

TSharvelBarSymbol::TSharvelBarSymbol(rtl::TComponent* AOwner)
    : TSharvelPathShape(AOwner), FBarSize(NewDimension(0.25f, 20)) {
  FBarSize->OnChanged = rtl::MakeMethod(this, &TSharvelBarSymbol::BarSizeChanged);
}

TSharvelBarSymbol::~TSharvelBarSymbol() { delete FBarSize; }

namespace {
double S45() { return static_cast<float>(std::sin(M_PI / 4)); }

template <size_t N>
void AddBars(fmx::TPathData* Path, const TPointF (&P)[N]) {
  AddPolygon(Path, P, static_cast<int>(N));
}
}  // namespace

OV_DEFINE_CLASS(TSharvelCheck, "Sharvel.Shapes") {}

void TSharvelCheck::DefinePath() {
  const double S45v = S45(), Th = GetStroke()->GetThickness();
  const TRectF S = Inset(GetShapeRect(), Th / 2 * (1 - S45v));
  const double W = S.Width(), H = S.Height(), Ratio = 0.8f;
  double X0 = S.Left, Y0 = S.Top, Wc = W, Hc = H;
  if (H > W * Ratio) {
    Hc = W * Ratio;
    Y0 += (H - Hc) / 2;
  } else {
    Wc = H / Ratio;
    X0 += (W - Wc) / 2;
  }
  const double X1 = X0 + Wc, Y1 = Y0 + Hc;
  double B = FBarSize->ResolvedSize(Hc);
  if (B > 0.4 * Hc) B = 0.4 * Hc;
  const double Bs = B * S45v, K = Wc - Hc + Bs;
  const TPointF P[6] = {PointF(X1, Y0 + Bs),          PointF(X0 + K, Y1),           PointF(X0, Y1 - K),
                        PointF(X0 + Bs, Y1 - K - Bs), PointF(X0 + K, Y1 - B / S45v), PointF(X1 - Bs, Y0)};
  AddBars(FPathData, P);
}

OV_DEFINE_CLASS(TSharvelX, "Sharvel.Shapes") {}

void TSharvelX::DefinePath() {
  const TRectF S = GetShapeRect();
  const double W = S.Width(), H = S.Height(), CX = S.Left + W / 2, CY = S.Top + H / 2, S45v = S45();
  const double R = std::min(W, H) / 2, Hb = FBarSize->ResolvedSize(std::min(W, H)) / 2;
  const double A = R * S45v, Allow = GetStroke()->GetThickness() / 2 * (1 - S45v);
  double D = Hb * S45v, C = Hb / S45v;
  if (A + D + Allow > R) {  // thinner bars keep their end corners inside
    D = R - A - Allow;
    C = D / S45v / S45v;
  }
  const TPointF P[12] = {PointF(CX + A - D, CY - A - D), PointF(CX + A + D, CY - A + D), PointF(CX + C, CY),
                         PointF(CX + A + D, CY + A - D), PointF(CX + A - D, CY + A + D), PointF(CX, CY + C),
                         PointF(CX - A + D, CY + A + D), PointF(CX - A - D, CY + A - D), PointF(CX - C, CY),
                         PointF(CX - A - D, CY - A + D), PointF(CX - A + D, CY - A - D), PointF(CX, CY - C)};
  AddBars(FPathData, P);
}

OV_DEFINE_CLASS(TSharvelPlus, "Sharvel.Shapes") {}

// A stroke thicker than r makes the half thickness negative and turns the outline inside out.
void TSharvelPlus::DefinePath() {
  const TRectF S = GetShapeRect();
  const double W = S.Width(), H = S.Height(), CX = S.Left + W / 2, CY = S.Top + H / 2;
  const double R = std::min(W, H) / 2, T = GetStroke()->GetThickness();
  double Hb = FBarSize->ResolvedSize(std::min(W, H)) / 2;
  if (Hb + T > R) Hb = R - T;
  const TPointF P[12] = {PointF(CX + Hb, CY - R), PointF(CX + Hb, CY - Hb), PointF(CX + R, CY - Hb),
                         PointF(CX + R, CY + Hb), PointF(CX + Hb, CY + Hb), PointF(CX + Hb, CY + R),
                         PointF(CX - Hb, CY + R), PointF(CX - Hb, CY + Hb), PointF(CX - R, CY + Hb),
                         PointF(CX - R, CY - Hb), PointF(CX - Hb, CY - Hb), PointF(CX - Hb, CY - R)};
  AddBars(FPathData, P);
}

OV_DEFINE_CLASS(TSharvelMinus, "Sharvel.Shapes") {}

// Nothing limits the thickness: in Pixels it may exceed the control's height.
void TSharvelMinus::DefinePath() {
  const TRectF S = GetShapeRect();
  const double W = S.Width(), H = S.Height(), CX = S.Left + W / 2, CY = S.Top + H / 2;
  const double R = std::min(W, H) / 2, Hb = FBarSize->ResolvedSize(std::min(W, H)) / 2;
  const TPointF P[4] = {PointF(CX + R, CY - Hb), PointF(CX + R, CY + Hb), PointF(CX - R, CY + Hb),
                        PointF(CX - R, CY - Hb)};
  AddBars(FPathData, P);
}

// --- unit initialization ---------------------------------------------------------------------------

// --- arrow, pointer and chevrons -------------------------------------------------------------------

namespace {
// Places a point of an outline given for Up in the shape rectangle turned to D: U is measured along
// the axis from the tip's edge, V across it from the left edge of the Up outline.
TPointF Turned(const TRectF& S, TSharvelDirection D, double U, double V) {
  switch (D) {
    case TSharvelDirection::Up: return PointF(S.Left + V, S.Top + U);
    case TSharvelDirection::Right: return PointF(S.Right - U, S.Top + V);
    case TSharvelDirection::Down: return PointF(S.Right - V, S.Bottom - U);
    case TSharvelDirection::Left: break;
  }
  return PointF(S.Left + U, S.Bottom - V);
}

bool IsVertical(TSharvelDirection D) { return D == TSharvelDirection::Up || D == TSharvelDirection::Down; }

// Angles above Max become Max, then below Min (and NaN) become Min.
float ClampTo(float Value, float Min, float Max) {
  if (Value > Max) Value = Max;
  if (!(Value >= Min)) Value = Min;
  return Value;
}
}  // namespace

OV_DEFINE_CLASS(TSharvelArrow, "Sharvel.Shapes") {
  B.Property("Direction", &TSharvelArrow::GetDirection, &TSharvelArrow::SetDirection)
      .Default(static_cast<int64_t>(TSharvelDirection::Up));
  B.Property("TailLength", &TSharvelArrow::GetTailLength, &TSharvelArrow::SetTailLength);
  B.Property("TailWidth", &TSharvelArrow::GetTailWidth, &TSharvelArrow::SetTailWidth);
}

TSharvelArrow::TSharvelArrow(rtl::TComponent* AOwner)
    : TSharvelPathShape(AOwner), FTailLength(NewDimension(0.5f, 30)), FTailWidth(NewDimension(0.5f, 30)) {
  FTailLength->OnChanged = rtl::MakeMethod(this, &TSharvelArrow::TailLengthChanged);
  FTailWidth->OnChanged = rtl::MakeMethod(this, &TSharvelArrow::TailWidthChanged);
}

TSharvelArrow::~TSharvelArrow() {
  delete FTailLength;
  delete FTailWidth;
}

void TSharvelArrow::SetDirection(TSharvelDirection Value) {
  if (!ChangeEnum(FDirection, Value)) return;
  UpdatePath();
  Repaint();
}

// A tail as long as the axis (or longer) leaves no head: the outline is then the tail alone, with no
// barb to pull in.
void TSharvelArrow::DefinePath() {
  const TRectF S = GetShapeRect();
  const double L = S.Left, T = S.Top, R = S.Right, B = S.Bottom, W = S.Width(), H = S.Height();
  const double CX = L + W / 2, CY = T + H / 2, Th = GetStroke()->GetThickness();
  const bool Vertical = IsVertical(FDirection);
  const double A = Vertical ? H : W, C = Vertical ? W : H;
  const double Tl = std::min<double>(FTailLength->ResolvedSize(A), A), Tw = FTailWidth->ResolvedSize(C);
  const double E = (C - Tw) / 2, Lh = A - Tl;
  double Ap = 0, Bp = 0;
  if (Lh > 0) {
    const double Alpha = std::atan2(C / 2, Lh), Beta = std::atan2(Lh, C / 2);
    Ap = Limit(ApexPull(Th, 2 * Alpha), A);
    Bp = Limit(CornerPull(Th, Beta), C / 2);
  }
  const double Be = Bp + E;
  TPointF P[7];
  switch (FDirection) {
    case TSharvelDirection::Up:
      P[0] = PointF(CX, T + Ap), P[1] = PointF(R - Bp, B - Tl), P[2] = PointF(R - Be, B - Tl), P[3] = PointF(R - Be, B),
      P[4] = PointF(L + Be, B), P[5] = PointF(L + Be, B - Tl), P[6] = PointF(L + Bp, B - Tl);
      break;
    case TSharvelDirection::Right:
      P[0] = PointF(R - Ap, CY), P[1] = PointF(L + Tl, B - Bp), P[2] = PointF(L + Tl, B - Be), P[3] = PointF(L, B - Be),
      P[4] = PointF(L, T + Be), P[5] = PointF(L + Tl, T + Be), P[6] = PointF(L + Tl, T + Bp);
      break;
    case TSharvelDirection::Down:
      P[0] = PointF(CX, B - Ap), P[1] = PointF(R - Bp, T + Tl), P[2] = PointF(R - Be, T + Tl), P[3] = PointF(R - Be, T),
      P[4] = PointF(L + Be, T), P[5] = PointF(L + Be, T + Tl), P[6] = PointF(L + Bp, T + Tl);
      break;
    case TSharvelDirection::Left:
      P[0] = PointF(L + Ap, CY), P[1] = PointF(R - Tl, T + Bp), P[2] = PointF(R - Tl, T + Be), P[3] = PointF(R, T + Be),
      P[4] = PointF(R, B - Be), P[5] = PointF(R - Tl, B - Be), P[6] = PointF(R - Tl, B - Bp);
      break;
  }
  AddPolygon(FPathData, P, 7);
}

OV_DEFINE_CLASS(TSharvelPointer, "Sharvel.Shapes") {
  B.Property("Direction", &TSharvelPointer::GetDirection, &TSharvelPointer::SetDirection)
      .Default(static_cast<int64_t>(TSharvelDirection::Up));
  B.Property("PointerInset", &TSharvelPointer::GetPointerInset, &TSharvelPointer::SetPointerInset)
      .Stored(&TSharvelPointer::StorePointerInset);
}

void TSharvelPointer::SetDirection(TSharvelDirection Value) {
  if (!ChangeEnum(FDirection, Value)) return;
  UpdatePath();
  Repaint();
}

void TSharvelPointer::SetPointerInset(float Value) {
  if (ValuesEqual(Value, FPointerInset)) return;
  FPointerInset = Value;
  UpdatePath();
  Repaint();
}

bool TSharvelPointer::StorePointerInset() const { return !ValuesEqual(FPointerInset, 0.3); }

// A notch as deep as the axis (or deeper) folds the back corners to an angle of 0 or less; they are then
// left where they are.
void TSharvelPointer::DefinePath() {
  const TRectF S = GetShapeRect();
  const double Th = GetStroke()->GetThickness();
  const bool Vertical = IsVertical(FDirection);
  const double A = Vertical ? S.Height() : S.Width(), C = Vertical ? S.Width() : S.Height();
  const double N = A * FPointerInset;
  const double Theta1 = std::atan2(A, C / 2), Theta2 = std::atan2(C / 2, A), Theta3 = std::atan2(N, C / 2);
  const double Ap = Limit(ApexPull(Th, 2 * Theta2), A);
  const double Corner = Theta1 - Theta3;
  const double M = Corner > 0 ? Limit(ApexPull(Th, Corner), C / 2) : 0;
  const double Phi = (Theta1 + Theta3) / 2;
  const TPointF P[4] = {Turned(S, FDirection, Ap, C / 2),
                        Turned(S, FDirection, A - M * std::sin(Phi), C - M * std::cos(Phi)),
                        Turned(S, FDirection, A - N, C / 2),
                        Turned(S, FDirection, A - M * std::sin(Phi), M * std::cos(Phi))};
  AddPolygon(FPathData, P, 4);
}

OV_DEFINE_CLASS(TSharvelChevron, "Sharvel.Shapes") {
  B.Property("Angle", &TSharvelChevron::GetAngle, &TSharvelChevron::SetAngle).Stored(&TSharvelChevron::StoreAngle);
  B.Property("Direction", &TSharvelChevron::GetDirection, &TSharvelChevron::SetDirection)
      .Default(static_cast<int64_t>(TSharvelDirection::Up));
}

void TSharvelChevron::SetAngle(float Value) {
  Value = ClampTo(Value, 30, 150);
  if (ValuesEqual(Value, FAngle)) return;
  FAngle = Value;
  UpdatePath();
  Repaint();
}

bool TSharvelChevron::StoreAngle() const { return !ValuesEqual(FAngle, 120); }

void TSharvelChevron::SetDirection(TSharvelDirection Value) {
  if (!ChangeEnum(FDirection, Value)) return;
  UpdatePath();
  Repaint();
}

// A depth of 0 or less (Right and Left in a rectangle at most 10 wide) is drawn with a flat tip angle,
// so the pull-ins stay finite.
void TSharvelChevron::DefinePath() {
  const TRectF S = GetShapeRect();
  const double L = S.Left, T = S.Top, R = S.Right, B = S.Bottom, W = S.Width(), H = S.Height();
  const double CX = L + W / 2, CY = T + H / 2, Th = GetStroke()->GetThickness();
  const double Half = static_cast<float>(FAngle * DegToRad) / 2.0;
  const bool Vertical = IsVertical(FDirection);
  const double A = Vertical ? H : W, C = Vertical ? W : H;
  const double D = Vertical ? std::max(std::min(H - 10, (W / 2) / std::tan(Half)), 1.0)
                            : std::min(W - 10, (H / 2) / std::tan(Half));
  const double Psi = std::atan2(C / 2, std::max(D, 0.0));
  const double Ap = Limit(ApexPull(Th, 2 * Psi), A), K = Limit(ApexPull(Th, Psi), A);
  TPointF P[6];
  switch (FDirection) {
    case TSharvelDirection::Up:
      P[0] = PointF(CX, T + Ap), P[1] = PointF(R, T + D), P[2] = PointF(R, B - K), P[3] = PointF(CX, B - K - D),
      P[4] = PointF(L, B - K), P[5] = PointF(L, T + D);
      break;
    case TSharvelDirection::Right:
      P[0] = PointF(R - Ap, CY), P[1] = PointF(R - Ap - D, B), P[2] = PointF(L + K, B), P[3] = PointF(L + K + D, CY),
      P[4] = PointF(L + K, T), P[5] = PointF(R - Ap - D, T);
      break;
    case TSharvelDirection::Down:
      P[0] = PointF(CX, B - Ap), P[1] = PointF(L, B - Ap - D), P[2] = PointF(L, T + K), P[3] = PointF(CX, T + K + D),
      P[4] = PointF(R, T + K), P[5] = PointF(R, B - Ap - D);
      break;
    case TSharvelDirection::Left:
      P[0] = PointF(L + Ap, CY), P[1] = PointF(L + Ap + D, T), P[2] = PointF(R - K, T), P[3] = PointF(R - K - D, CY),
      P[4] = PointF(R - K, B), P[5] = PointF(L + Ap + D, B);
      break;
  }
  AddPolygon(FPathData, P, 6);
}

OV_DEFINE_CLASS(TSharvelChevronArrow, "Sharvel.Shapes") {
  B.Property("Angle", &TSharvelChevronArrow::GetAngle, &TSharvelChevronArrow::SetAngle)
      .Stored(&TSharvelChevronArrow::StoreAngle);
  B.Property("Direction", &TSharvelChevronArrow::GetDirection, &TSharvelChevronArrow::SetDirection)
      .Default(static_cast<int64_t>(TSharvelDirection::Up));
  B.Property("TailWidth", &TSharvelChevronArrow::GetTailWidth, &TSharvelChevronArrow::SetTailWidth)
      .Stored(&TSharvelChevronArrow::StoreTailWidth);
}

void TSharvelChevronArrow::SetAngle(float Value) {
  Value = ClampTo(Value, 30, 150);
  if (ValuesEqual(Value, FAngle)) return;
  FAngle = Value;
  UpdatePath();
  Repaint();
}

bool TSharvelChevronArrow::StoreAngle() const { return !ValuesEqual(FAngle, 100); }

void TSharvelChevronArrow::SetDirection(TSharvelDirection Value) {
  if (!ChangeEnum(FDirection, Value)) return;
  UpdatePath();
  Repaint();
}

void TSharvelChevronArrow::SetTailWidth(float Value) {
  Value = ClampTo(Value, 0.1f, 0.9f);
  if (ValuesEqual(Value, FTailWidth)) return;
  FTailWidth = Value;
  UpdatePath();
  Repaint();
}

bool TSharvelChevronArrow::StoreTailWidth() const { return !ValuesEqual(FTailWidth, 0.2); }

// An empty cross extent gives a tip angle of 0: the tail and arms then have no thickness and no
// pull-in is needed beyond the room there is.
void TSharvelChevronArrow::DefinePath() {
  const TRectF S = GetShapeRect();
  const double W = S.Width(), H = S.Height(), Th = GetStroke()->GetThickness();
  const double Half = static_cast<float>(FAngle * DegToRad) / 2.0;
  const bool Vertical = IsVertical(FDirection);
  const double A = Vertical ? H : W, C = Vertical ? W : H;
  const double D = Vertical ? std::min(0.7 * H, (W / 2) / std::tan(Half)) : std::min(W - 10, (H / 2) / std::tan(Half));
  const double Psi = std::atan2(C / 2, std::max(D, 0.0)), Sn = std::sin(Psi), Tn = std::tan(Psi);
  double Tw = C * FTailWidth;
  if ((A - D) * Sn < Tw) Tw = (A - D) * Sn;
  const double Ap = Th == 0 ? 0 : Limit(Th / 2 * (1 / Sn - 1), A);
  const double Cp = Th == 0 ? 0 : Limit(Th / 2 * (2 / Sn - 1), A);
  const double G = Sn > 0 ? Tw / Sn : 0, K = Tn > 0 ? (C - Tw) / (2 * Tn) : 0;
  const double Mid = C / 2;
  const TPointF P[9] = {Turned(S, FDirection, Ap, Mid),
                        Turned(S, FDirection, D, C),
                        Turned(S, FDirection, D + G - Cp, C),
                        Turned(S, FDirection, D + G - K, Mid + Tw / 2),
                        Turned(S, FDirection, A, Mid + Tw / 2),
                        Turned(S, FDirection, A, Mid - Tw / 2),
                        Turned(S, FDirection, D + G - K, Mid - Tw / 2),
                        Turned(S, FDirection, D + G - Cp, 0),
                        Turned(S, FDirection, D, 0)};
  AddPolygon(FPathData, P, 9);
}

// --- banner and star -------------------------------------------------------------------------------

namespace {
constexpr double Pi = 3.141592653589793;
}

OV_DEFINE_CLASS(TSharvelBanner, "Sharvel.Shapes") {
  B.Property("Angle", &TSharvelBanner::GetAngle, &TSharvelBanner::SetAngle).Stored(&TSharvelBanner::StoreAngle);
  B.Property("Direction", &TSharvelBanner::GetDirection, &TSharvelBanner::SetDirection)
      .Default(static_cast<int64_t>(TSharvelDirection::Down));
  B.Property("EndStyle", &TSharvelBanner::GetEndStyle, &TSharvelBanner::SetEndStyle)
      .Default(static_cast<int64_t>(TSharvelBannerEndStyle::Bookmark));
}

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
  const double Hd = std::min(Along - 10, Across * std::tan(HalfPi - Half));
  const double Alpha = std::atan2(Hd, Across), Beta = std::atan2(Across, Hd);
  const double M = FEndStyle == TSharvelBannerEndStyle::Bookmark ? Limit(CornerPull(Th, 2 * Alpha), Along)
                                                                  : Limit(ApexPull(Th, 2 * Beta), Along);
  // Bookmark: the V's middle lies h further in than its corners; Chevron: the tip lies h further out.
  const bool Mark = FEndStyle == TSharvelBannerEndStyle::Bookmark;
  const double Mid = Mark ? M + Hd : M, Side = Mark ? M : M + Hd;
  TPointF P[5];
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

OV_DEFINE_CLASS(TSharvelStar, "Sharvel.Shapes") {
  B.Property("Points", &TSharvelStar::GetPoints, &TSharvelStar::SetPoints).Default(5);
  B.Property("InnerRadiusScaleFactor", &TSharvelStar::GetInnerRadiusScaleFactor,
             &TSharvelStar::SetInnerRadiusScaleFactor)
      .Stored(&TSharvelStar::StoreInnerRadiusScaleFactor);
}

void TSharvelStar::SetPoints(int Value) {
  if (Value < 5) Value = 5;
  if (Value == FPoints) return;
  FPoints = Value;
  FAlpha = static_cast<float>(2 * Pi / FPoints);
  UpdateRadius();
  UpdatePath();
  Repaint();
}

void TSharvelStar::SetInnerRadiusScaleFactor(float Value) {
  if (!(Value >= 0.1f)) Value = 0.1f;
  if (ValuesEqual(Value, FInnerRadiusScaleFactor)) return;
  FInnerRadiusScaleFactor = Value;
  UpdateRadius();
  UpdatePath();
  Repaint();
}

bool TSharvelStar::StoreInnerRadiusScaleFactor() const { return !ValuesEqual(FInnerRadiusScaleFactor, 1); }

double TSharvelStar::DefaultInnerRadius() const {
  return FRadius * std::cos(2 * Pi / FPoints) / std::cos(Pi / FPoints);
}

void TSharvelStar::RecalcInnerRadius() {
  FInnerRadius = static_cast<float>(
      std::min(DefaultInnerRadius() * FInnerRadiusScaleFactor, FRadius * std::cos(Pi / FPoints)));
}

// The stroke pull-in is capped at the radius: an empty control has no point angle to divide by.
void TSharvelStar::UpdateRadius() {
  const TRectF S = GetShapeRect();
  const double W = S.Width(), H = S.Height(), CX = S.Left + W / 2, CY = S.Top + H / 2, A = FAlpha;
  const int N = FPoints;
  const double K = N == 5 ? (std::cos(A / 2) + 1) / (2 * std::sin(A)) : N == 6 ? 1 / std::sin(A) : 1;
  double R;
  if (H > W * K) {
    R = N == 6 ? W / (2 * std::cos(A / 2)) : W / 2;
    FCenter = N % 2 ? PointF(CX, CY + W / (std::cos(A / 2) + 1) - W / 2) : PointF(CX, CY);
  } else {
    R = N % 2 ? H / (std::cos(A / 2) + 1) : H / 2;
    FCenter = PointF(CX, S.Top + R);
  }
  FRadius = static_cast<float>(R);
  RecalcInnerRadius();
  const double Th = GetStroke()->GetThickness(), Ri = FInnerRadius;
  const double Phi = std::atan2(Ri * std::sin(A / 2), R - Ri * std::cos(A / 2));
  const double D = Th > 3 ? Limit(Th / 2 / std::sin(Phi), R) : 4;
  FRadius = static_cast<float>(R - D);
  RecalcInnerRadius();
}

void TSharvelStar::DefinePath() {
  UpdateRadius();
  FPathData->Clear();
  const double Cx = FCenter.X, Cy = FCenter.Y, R = FRadius, Ri = FInnerRadius, A = FAlpha;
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

// --- marker and tag --------------------------------------------------------------------------------

OV_DEFINE_CLASS(TSharvelMarker, "Sharvel.Shapes") {
  B.Property("Direction", &TSharvelMarker::GetDirection, &TSharvelMarker::SetDirection)
      .Default(static_cast<int64_t>(TSharvelDirection::Down));
  B.Property("ShowHole", &TSharvelMarker::GetShowHole, &TSharvelMarker::SetShowHole).Default(1);
  B.Property("HoleSize", &TSharvelMarker::GetHoleSize, &TSharvelMarker::SetHoleSize);
}

TSharvelMarker::TSharvelMarker(rtl::TComponent* AOwner) : TSharvelPathShape(AOwner), FHoleSize(NewDimension(0.4f, 25)) {
  FHoleSize->OnChanged = rtl::MakeMethod(this, &TSharvelMarker::HoleSizeChanged);
}

TSharvelMarker::~TSharvelMarker() { delete FHoleSize; }

void TSharvelMarker::SetDirection(TSharvelDirection Value) {
  if (!ChangeEnum(FDirection, Value)) return;
  UpdatePath();
  Repaint();
}

void TSharvelMarker::SetShowHole(bool Value) {
  if (!ChangeEnum(FShowHole, Value)) return;
  UpdatePath();
  Repaint();
}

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
  const double S = std::sin(static_cast<double>(0.5235988f)), A = Th / 2 * (1 / S - 1);
  const double Rh = CalculateRadius(Sr), D = Rh / S, Len = Rh + D;
  TPointF P, Tip;
  float Start = 0;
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

float TSharvelTag::CalculateCutout(const TRectF& Rect) const {
  const bool Vertical = IsVertical(FDirection);
  const double A = Vertical ? Rect.Height() : Rect.Width(), C = Vertical ? Rect.Width() : Rect.Height();
  return static_cast<float>(std::min(0.3 * C, A / 3));
}

void TSharvelTag::DefinePath() {
  const TRectF S = GetShapeRect();
  const double L = S.Left, T = S.Top, R = S.Right, B = S.Bottom, CX = L + S.Width() / 2, CY = T + S.Height() / 2;
  const double C = CalculateCutout(S);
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
    const double Hr = FHoleSize->GetScaled() ? C * FHoleSize->GetScaleFactor() : FHoleSize->GetPixels() / 2.0;
    FPathData->AddEllipse(TRectF(float(H.X - Hr), float(H.Y - Hr), float(H.X + Hr), float(H.Y + Hr)));
    FPathData->ClosePath();
  }
}

namespace {
int GInitCount = 0;
}

void InitializeSharvelShapes() {
  if (GInitCount++ > 0) return;
  // In the package's order; the other shape families join this list as they are built.
  fmx::RegisterFmxClasses({TSharvelLine::StaticClass(), TSharvelArc::StaticClass(), TSharvelRectangle::StaticClass(), TSharvelSquare::StaticClass(),
                           TSharvelFrame::StaticClass(), TSharvelCapsule::StaticClass(), TSharvelEllipse::StaticClass(),
                           TSharvelCircle::StaticClass(), TSharvelRing::StaticClass(), TSharvelSector::StaticClass(),
                           TSharvelSectorRing::StaticClass(), TSharvelNoRing::StaticClass(), TSharvelTriangle::StaticClass(),
                           TSharvelAlertTriangle::StaticClass(), TSharvelDiamond::StaticClass(),
                           TSharvelTrapezoid::StaticClass(), TSharvelParallelogram::StaticClass(),
                           TSharvelPentagon::StaticClass(), TSharvelHexagon::StaticClass(), TSharvelOctagon::StaticClass(),
                           TSharvelArrow::StaticClass(), TSharvelPointer::StaticClass(), TSharvelChevron::StaticClass(),
                           TSharvelChevronArrow::StaticClass(),
                           TSharvelCheck::StaticClass(), TSharvelX::StaticClass(), TSharvelPlus::StaticClass(),
                           TSharvelMinus::StaticClass(), TSharvelMarker::StaticClass(),
                           TSharvelTag::StaticClass(), TSharvelBanner::StaticClass(), TSharvelStar::StaticClass()});
}

void FinalizeSharvelShapes() {
  if (GInitCount > 0) --GInitCount;
}

}  // namespace sharvel
