/*
 * A shape owns its fill and stroke brushes until it is destroyed, and hands the stroke to the
 * canvas before painting.
 */
#include "fmx/Objects.h"

namespace fmx {

OV_DEFINE_CLASS(TShape, "FMX.Objects") {}

TShape::TShape(rtl::TComponent* AOwner)
    : TControl(AOwner), FFill(new TBrush(TBrushKind::Solid, TAlphaColors::Shape)),
      FStroke(new TStrokeBrush(TBrushKind::Solid, TAlphaColors::Black)) {
  FFill->OnChanged = rtl::MakeMethod(this, &TShape::DoFillChanged);
  FStroke->OnChanged = rtl::MakeMethod(this, &TShape::DoStrokeChanged);
}

TShape::~TShape() {
  delete FFill;
  delete FStroke;
}

TRectF TShape::GetShapeRect() const {
  TRectF R = LocalRect();
  if (FStroke->GetKind() != TBrushKind::None) {
    // Half of the line lies on each side of the outline: a thickness of 4 insets each edge by 2,
    // which keeps the stroke within the local rectangle.
    const float H = FStroke->GetThickness() / 2;
    R.Inflate(-H, -H);
  }
  return R;
}

void TShape::FillChanged(rtl::TObject*) { Repaint(); }
void TShape::StrokeChanged(rtl::TObject*) { Repaint(); }

void TShape::Painting() {
  TControl::Painting();
  if (TCanvas* C = Canvas()) C->Stroke()->Assign(FStroke);
}

}  // namespace fmx
