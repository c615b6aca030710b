// Sharvel.Shapes: the shape framework (dimension, base shapes) and the unit's initialization; the
// shape families live in Sharvel.Shapes.<Family>.cpp.
#include "shapes/Sharvel.Shapes.h"

#include <algorithm>
#include <cmath>

#include "fmx/Menus.h"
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

// The current values start out equal to the defaults, so a new dimension has nothing to store
// until one of them is changed.
TSharvelDimension::TSharvelDimension(TSharvelDimensionUnits ADefaultUnits, float ADefaultScaleFactor,
                                     float ADefaultPixels)
    : FDefaultUnits(ADefaultUnits), FUnits(ADefaultUnits), FDefaultPixels(ADefaultPixels), FPixels(ADefaultPixels),
      FDefaultScaleFactor(ADefaultScaleFactor), FScaleFactor(ADefaultScaleFactor) {}

void TSharvelDimension::Assign(rtl::TPersistent* Source) {
  // The cast yields null for a null source as well as for an object of another class, and both are
  // left to the base class.
  auto* S = dynamic_cast<TSharvelDimension*>(Source);
  if (!S) return rtl::TPersistent::Assign(Source);
  // The defaults belong to the owning shape's class and decide what is written to a form file, so
  // they are not taken over from another shape's dimension.
  rtl::TNotifyEvent Saved = OnChanged;
  OnChanged.Clear();
  FUnits = S->FUnits;
  // Only the number that belongs to the source's units is taken over, and the other one keeps its
  // old value here. A source set to 12 pixels changes FPixels and leaves FScaleFactor alone.
  if (FUnits == TSharvelDimensionUnits::Pixels)
    FPixels = S->FPixels;
  else
    FScaleFactor = S->FScaleFactor;
  OnChanged = Saved;
  // The fields were written directly, so this is the single notification for the whole assignment.
  // It is sent even when the values were already the same.
  if (OnChanged) OnChanged(this);
}

// Switching units converts nothing. Both numbers are kept side by side, and ResolvedSize merely
// starts to read the other one, so switching back restores the earlier size.
void TSharvelDimension::SetUnits(TSharvelDimensionUnits Value) {
  if (Value == FUnits) return;
  FUnits = Value;
  Changed();
}

// The lower bounds are written so that NaN fails them and is clamped too.
void TSharvelDimension::SetPixels(float Value) {
  if (!(Value >= 0)) Value = 0;
  // The comparison comes after the clamp, so setting -5 on a dimension that is already 0 raises no
  // event.
  if (ValuesEqual(Value, FPixels)) return;
  FPixels = Value;
  Changed();
}

void TSharvelDimension::SetScaleFactor(float Value) {
  if (!(Value >= 0)) Value = 0;
  // The factor stays below 1, so a scaled size is always shorter than a positive reference length.
  // A value of 1.5 is stored as 0.99.
  if (Value > 0.99f) Value = 0.99f;
  if (ValuesEqual(Value, FScaleFactor)) return;
  FScaleFactor = Value;
  Changed();
}

void TSharvelDimension::SetScaled(bool Value) {
  SetUnits(Value ? TSharvelDimensionUnits::ScaleFactor : TSharvelDimensionUnits::Pixels);
}

bool TSharvelDimension::StoreUnits() const { return FUnits != FDefaultUnits; }
// Only the number in force is written. A pixel value set while the units are ScaleFactor is
// therefore lost when the form is saved and loaded again.
bool TSharvelDimension::StorePixels() const {
  return FUnits == TSharvelDimensionUnits::Pixels && !ValuesEqual(FPixels, FDefaultPixels);
}
bool TSharvelDimension::StoreScaleFactor() const {
  return FUnits == TSharvelDimensionUnits::ScaleFactor && !ValuesEqual(FScaleFactor, FDefaultScaleFactor);
}

// The shape passes in the length that its factor refers to: 0.25 of 80 gives 20. In Pixels the
// reference is ignored and the result can exceed it, so a shape that needs an upper limit has to
// apply it itself.
float TSharvelDimension::ResolvedSize(double ReferenceLength) const {
  return GetScaled() ? static_cast<float>(static_cast<double>(FScaleFactor) * ReferenceLength) : FPixels;
}

void TSharvelDimension::Changed() {
  // No handler is attached until the owning shape sets one, so the event has to be tested first.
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
  // Height and Width are not stored because Size already carries both.
  B.Property("Height", &TControl::Height, &TControl::SetHeight).Stored(false);
  B.Property("HitTest", &TControl::GetHitTest, &TControl::SetHitTest).Default(1);
  B.Property("Margins", &TControl::GetMargins, &TControl::SetMargins);
  B.Property("Opacity", &TControl::GetOpacity, &TControl::SetOpacity).Stored(&TControl::IsOpacityStored);
  B.Property("Padding", &TControl::GetPadding, &TControl::SetPadding);
  B.Property("PopupMenu", &TControl::GetPopupMenu, &TControl::SetPopupMenu);
  B.Property("Position", &TControl::GetPosition, &TControl::SetPosition);
  B.Property("RotationAngle", &TControl::GetRotationAngle, &TControl::SetRotationAngle)
      .Stored(&TControl::IsRotationAngleStored);
  B.Property("RotationCenter", &TControl::GetRotationCenter, &TControl::SetRotationCenter);
  B.Property("Scale", &TControl::GetScale, &TControl::SetScale);
  B.Property("Size", &TControl::GetSize, &TControl::SetSizeProp).Stored(&TControl::IsSizeStored);
  B.Property("Stroke", &TShape::GetStroke, &TShape::SetStroke);
  B.Property("Visible", &TControl::GetVisible, &TControl::SetVisible).Default(1);
  B.Property("Width", &TControl::Width, &TControl::SetWidth).Stored(false);
  // The events are plain fields, so the same member pointer serves for reading and for writing.
  B.Property("OnClick", &TControl::OnClick, &TControl::OnClick);
  B.Property("OnDblClick", &TControl::OnDblClick, &TControl::OnDblClick);
  B.Property("OnDragEnter", &TControl::OnDragEnter, &TControl::OnDragEnter);
  B.Property("OnDragLeave", &TControl::OnDragLeave, &TControl::OnDragLeave);
  B.Property("OnDragOver", &TControl::OnDragOver, &TControl::OnDragOver);
  B.Property("OnDragDrop", &TControl::OnDragDrop, &TControl::OnDragDrop);
  B.Property("OnDragEnd", &TControl::OnDragEnd, &TControl::OnDragEnd);
  B.Property("OnMouseDown", &TControl::OnMouseDown, &TControl::OnMouseDown);
  B.Property("OnMouseMove", &TControl::OnMouseMove, &TControl::OnMouseMove);
  B.Property("OnMouseUp", &TControl::OnMouseUp, &TControl::OnMouseUp);
  B.Property("OnMouseWheel", &TControl::OnMouseWheel, &TControl::OnMouseWheel);
  B.Property("OnMouseEnter", &TControl::OnMouseEnter, &TControl::OnMouseEnter);
  B.Property("OnMouseLeave", &TControl::OnMouseLeave, &TControl::OnMouseLeave);
  B.Property("OnPainting", &TControl::OnPainting, &TControl::OnPainting);
  B.Property("OnPaint", &TControl::OnPaint, &TControl::OnPaint);
  B.Property("OnResize", &TControl::OnResize, &TControl::OnResize);
  // Read by trigger animations and effects; not streamed.
  B.ReadOnly("IsMouseDown", &TSharvelShape::IsMouseDown);
}

TSharvelShape::TSharvelShape(rtl::TComponent* AOwner) : fmx::TShape(AOwner) {}

void TSharvelShape::AfterConstruction() {
  fmx::TShape::AfterConstruction();  // the default size is in place from here on
  // These three values are the reference that ScaleStroke measures against. They stand until
  // ScaleStrokeThickness is switched on or a form has been loaded.
  FOriginalWidth = Width();
  FOriginalHeight = Height();
  FOriginalThickness = GetStroke()->GetThickness();
}

void TSharvelShape::SetScaleStrokeThickness(bool Value) {
  if (Value != FScaleStrokeThickness) FScaleStrokeThickness = Value;
  // Setting true takes a new reference even if the property was true already, so a caller can use
  // it to accept the present size and thickness as the new base.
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
  // The setter may have run in the middle of loading, before the size and the stroke were read, so
  // the reference is taken again now that all values are in place.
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
  // During loading the size passes through intermediate values, and scaling against those would
  // spoil the thickness that was read from the form.
  if (!FScaleStrokeThickness || IsDesigning() || IsLoading()) return;
  const float DW = static_cast<float>(Width() - FOriginalWidth);
  const float DH = static_cast<float>(Height() - FOriginalHeight);
  if (ValuesEqual(DW, FLastW) && ValuesEqual(DH, FLastH)) return;
  FLastW = DW;
  FLastH = DH;
  // The differences are signed, so a shrinking axis wins over one that stays or grows, and a tie
  // goes to the height. From 100 by 50 to 200 by 75 the changes are 100 and 25, so the height
  // decides and a thickness of 4 becomes 4 * 75 / 50 = 6. From 100 by 50 to 60 by 50 the width
  // decides and gives 2.4.
  const bool ByWidth = DW < DH;
  const double Reference = ByWidth ? FOriginalWidth : FOriginalHeight;
  const double Current = ByWidth ? Width() : Height();
  if (!(Reference > 0)) return;  // no reference length to scale from: the thickness stays
  // Starting from the original thickness keeps rounding from building up over many resizes and
  // brings the old value back at the reference size. A thickness set by other code in the meantime
  // is replaced at the next scaling unless a new reference is taken.
  const float Thickness = static_cast<float>(static_cast<double>(FOriginalThickness) * Current / Reference);
  if (!ValuesEqual(Thickness, GetStroke()->GetThickness())) GetStroke()->SetThickness(Thickness);
}

// The size is skipped only when width and height both match the default. A difference in one of
// them is enough to store it.
bool TSharvelShape::IsSizeStored() const {
  const TSizeF D = GetDefaultSize();
  return !(ValuesEqual(GetSize()->GetWidth(), D.Width()) && ValuesEqual(GetSize()->GetHeight(), D.Height()));
}

void TSharvelShape::MouseDown(fmx::TMouseButton Button, fmx::TShiftState Shift, float X, float Y) {
  fmx::TShape::MouseDown(Button, Shift, X, Y);
  if (Button == fmx::TMouseButton::mbLeft) {
    // The flag has to change before the trigger calls, because they look up the property by name
    // and must find its new value.
    FIsMouseDown = true;
    StartTriggerAnimation(this, "IsMouseDown");
    ApplyTriggerEffect(this, "IsMouseDown");
  }
}

void TSharvelShape::MouseUp(fmx::TMouseButton Button, fmx::TShiftState Shift, float X, float Y) {
  fmx::TShape::MouseUp(Button, Shift, X, Y);
  // A release counts only after a press that was seen here, so a button let go over the shape
  // after being pressed elsewhere starts no trigger.
  if (Button == fmx::TMouseButton::mbLeft && FIsMouseDown) {
    FIsMouseDown = false;
    StartTriggerAnimation(this, "IsMouseDown");
    ApplyTriggerEffect(this, "IsMouseDown");
  }
}

void TSharvelShape::Painting() {
  fmx::TShape::Painting();
  // Loads the shape's fill into the canvas before painting. There may be no canvas yet, in which
  // case nothing is prepared.
  if (TCanvas* C = Canvas()) C->Fill()->Assign(GetFill());
}

void TSharvelShape::Paint() { fmx::TShape::Paint(); }

// --- TSharvelPathShape -----------------------------------------------------------------------------

OV_DEFINE_CLASS(TSharvelPathShape, "Sharvel.Shapes") {}

TSharvelPathShape::TSharvelPathShape(rtl::TComponent* AOwner) : TSharvelShape(AOwner), FPathData(new fmx::TPathData) {}

TSharvelPathShape::~TSharvelPathShape() { delete FPathData; }

void TSharvelPathShape::AfterConstruction() {
  TSharvelShape::AfterConstruction();
  // DefinePath is virtual and would not reach the derived class from a base constructor, so the
  // first path is built here, when the object is complete and has its size.
  UpdatePath();
}

// Property setters also run while a form is being read, and each would rebuild the path from
// half-set values. They can call this freely, since Loaded builds the path once at the end.
void TSharvelPathShape::UpdatePath() {
  if (IsLoading() || IsReading()) return;
  DefinePath();
}

// A shape that does not override this ends up with an empty outline. Overrides start with Clear
// too or hand their points to AddPolygon, as the path object is reused.
void TSharvelPathShape::DefinePath() {
  FPathData->Clear();
  FPathData->ClosePath();
}

void TSharvelPathShape::DimensionChanged() {
  // Between the start and end of an update the change is only noted, so several edits of a
  // dimension cost one rebuild. Setters such as SetStretch call UpdatePath directly and do not
  // wait.
  if (UpdateCount() == 0) {
    UpdatePath();
    Repaint();
  } else {
    FPathPending = true;
  }
}

// The pending path is rebuilt before the base class finishes the update, so anything it sets off
// already finds the new outline.
void TSharvelPathShape::DoEndUpdate() {
  if (FPathPending) {
    FPathPending = false;
    UpdatePath();
  }
  TSharvelShape::DoEndUpdate();
}

void TSharvelPathShape::Loaded() {
  // The base call must come first: UpdatePath returns without doing anything for as long as the
  // shape counts as loading.
  TSharvelShape::Loaded();
  UpdatePath();
}

void TSharvelPathShape::Resize() {
  // The base class may scale the stroke here. The path is defined afterwards because some outlines
  // are computed from the thickness.
  TSharvelShape::Resize();
  UpdatePath();
}

// The check, X and plus outlines use the stroke's thickness, so a stroke change calls for new
// corners and not just a repaint.
void TSharvelPathShape::StrokeChanged(rtl::TObject* Sender) {
  TSharvelShape::StrokeChanged(Sender);
  UpdatePath();
}

void TSharvelPathShape::Paint() {
  TSharvelShape::Paint();
  TCanvas* C = Canvas();
  if (!C) return;
  // The fill goes first so that the stroke is drawn over its edge and keeps its full width.
  C->FillPath(*FPathData, AbsoluteOpacity(), GetFill());
  C->DrawPath(*FPathData, AbsoluteOpacity(), GetStroke());
}

// The outline decides whether or not the shape is on a form with a canvas: the rectangle test that a
// shape without a canvas would get hits where nothing is painted (a hole, the empty part of a tall
// marker), so a shape would answer differently once placed.
bool TSharvelPathShape::PointInObjectLocal(float X, float Y) {
  // At design time the base class decides, so a shape can still be picked in the designer where
  // its outline has a hole.
  if (IsDesigning()) return TSharvelShape::PointInObjectLocal(X, Y);
  return fmx::PathContainsPoint(*FPathData, {X, Y});
}

// --- TSharvelSvgPathShape --------------------------------------------------------------------------

OV_DEFINE_CLASS(TSharvelSvgPathShape, "Sharvel.Shapes") {}

TSharvelSvgPathShape::TSharvelSvgPathShape(rtl::TComponent* AOwner)
    : TSharvelPathShape(AOwner), FSvgPath(new fmx::TPathData) {}

TSharvelSvgPathShape::~TSharvelSvgPathShape() { delete FSvgPath; }

void TSharvelSvgPathShape::AfterConstruction() {
  // The SVG data is set before the base call, since that call ends by defining the path. It cannot
  // move into the constructor, where SvgPathString would not yet reach the derived class.
  UpdateSvgPathData();
  TSharvelPathShape::AfterConstruction();
}

std::string TSharvelSvgPathShape::SvgPathString() { return {}; }

void TSharvelSvgPathShape::UpdateSvgPathData() { FSvgPath->SetPathString(SvgPathString()); }

// Only the fitted path is redefined. The SVG string is not parsed again, because Stretch does not
// alter it.
void TSharvelSvgPathShape::SetStretch(bool Value) {
  if (Value == FStretch) return;
  FStretch = Value;
  UpdatePath();
  Repaint();
}

// --- unit initialization ---------------------------------------------------------------------------

namespace {
// Counts the initialize calls that have not been matched by a finalize call.
int GInitCount = 0;
}

void InitializeSharvelShapes() {
  // The test uses the value before the increment, so the first call sees 0 and registers the
  // classes while nested calls only add to the count.
  if (GInitCount++ > 0) return;
  // In the package's order.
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
                           TSharvelTag::StaticClass(), TSharvelBanner::StaticClass(), TSharvelStar::StaticClass(),
                           TSharvelCallout::StaticClass(), TSharvelGear::StaticClass(), TSharvelShield::StaticClass()});
}

void FinalizeSharvelShapes() {
  // The count never drops below zero, so a surplus call has no effect. Nothing is unregistered
  // here, and once the count is back at 0 the next initialize call registers the classes again.
  if (GInitCount > 0) --GInitCount;
}

}  // namespace sharvel
