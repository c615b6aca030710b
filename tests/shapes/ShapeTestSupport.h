#pragma once
// Shared helpers of the shape tests: a form to paint on, pixel probes and a small outline shape that
// exercises the path-shape framework.
#include <functional>
#include <string>
#include <vector>

#include "fmx/Forms.h"
#include "shapes/Sharvel.Shapes.h"

namespace shapetest {

using rtl::TPointF;
using rtl::TRectF;

// Antialiasing off while it lives, so pixels are either painted or not.
struct NoAntialias {
  NoAntialias() { gfx::SetDefaultAntialias(false); }
  ~NoAntialias() { gfx::SetDefaultAntialias(true); }
};

// A form with one shape at (0, 0): screenshots show the shape's pixels at local coordinates.
struct TStage {
  explicit TStage(int W = 220, int H = 140);
  ~TStage();
  template <class T>
  T* Add(float Width, float Height) {
    T* S = rtl::Create<T>(Form);
    Form->AddObject(S);
    S->SetSize(Width, Height);
    return S;
  }
  // Whether the shape painted anything at the pixel (the form is transparent).
  bool Painted(int X, int Y);
  fmx::TForm* Form;
};

// A square outline inset from the shape rectangle by a dimension, with a square hole; counts and
// records its rebuilds.
class TTestOutline : public sharvel::TSharvelPathShape {
  OV_CLASS(TTestOutline, sharvel::TSharvelPathShape)
public:
  explicit TTestOutline(rtl::TComponent* AOwner = nullptr);
  ~TTestOutline() override;
  sharvel::TSharvelDimension* GetInset() const { return FInset; }
  void SetInset(sharvel::TSharvelDimension* V) { FInset->Assign(V); }
  float GetBulge() const { return FBulge; }
  void SetBulge(float V);
  bool StoreBulge() const { return !sharvel::ValuesEqual(FBulge, 0); }
  using TSharvelPathShape::DimensionChanged;

  int Builds = 0;
  int BuildsWhileLoading = 0;
  float LastInset = -1;

protected:
  void DefinePath() override;

private:
  void InsetChanged(rtl::TObject*) { DimensionChanged(); }
  sharvel::TSharvelDimension* FInset;
  float FBulge = 0;
};

// Every class this build registers, plus the test outline, for the tests that run over all of them.
std::vector<rtl::TClass> AllShapeClasses();

}  // namespace shapetest
