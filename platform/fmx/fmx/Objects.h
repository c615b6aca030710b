#pragma once
// TShape: a control painted with a fill brush and a stroke brush inside its shape rectangle.
#include "fmx/Controls.h"

namespace fmx {

class TShape : public TControl {
  OV_CLASS(TShape, TControl)
public:
  explicit TShape(rtl::TComponent* AOwner = nullptr);
  ~TShape() override;

  TBrush* GetFill() const { return FFill; }
  void SetFill(TBrush* V) { FFill->Assign(V); }
  TStrokeBrush* GetStroke() const { return FStroke; }
  void SetStroke(TStrokeBrush* V) { FStroke->Assign(V); }

  // The local rectangle inset by half the stroke thickness on every side when the stroke is drawn.
  TRectF GetShapeRect() const;

protected:
  virtual void FillChanged(rtl::TObject* Sender);
  virtual void StrokeChanged(rtl::TObject* Sender);
  void Painting() override;

private:
  // Brush notifications arrive here and dispatch to the virtual handlers.
  void DoFillChanged(rtl::TObject* Sender) { FillChanged(Sender); }
  void DoStrokeChanged(rtl::TObject* Sender) { StrokeChanged(Sender); }
  TBrush* FFill;
  TStrokeBrush* FStroke;
};

}  // namespace fmx
