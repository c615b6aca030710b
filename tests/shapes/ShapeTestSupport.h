#pragma once
// Shared helpers of the shape tests: a form to paint on, pixel probes, outline comparison, hit tests
// against the painted pixels, form-file text and round trips, and a small outline shape that exercises
// the path-shape framework.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fmx/FormFile.h"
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

// --- outlines ---------------------------------------------------------------------------------------

inline TPointF F(double X, double Y) { return TPointF(static_cast<float>(X), static_cast<float>(Y)); }

// The points of the outline in order, closing marks left out (a curve gives its three points).
std::vector<TPointF> Vertices(const sharvel::TSharvelPathShape* S);
// The outline's points equal E within Tol, and the outline ends closed.
void ExpectVertices(const sharvel::TSharvelPathShape* S, const std::vector<TPointF>& E, const std::string& What,
                    double Tol = 1e-3);
// Number of figures (MoveTo points) of the outline.
int Figures(const sharvel::TSharvelPathShape* S);
// The bounds of each figure of a path, in order.
std::vector<TRectF> FigureBounds(const fmx::TPathData& P);
void ExpectRect(const TRectF& A, const TRectF& E, const std::string& What, double Tol = 1e-3);

// Makes a shape of the given size and stroke thickness, not placed on a form; Stroked false turns the
// stroke off (the shape rectangle is then the whole control).
template <class T>
T* New(float W, float H, float Thickness, bool Stroked = true) {
  T* S = rtl::Create<T>();
  S->SetSize(W, H);
  S->GetStroke()->SetThickness(Thickness);
  if (!Stroked) S->GetStroke()->SetKind(fmx::TBrushKind::None);
  return S;
}

// --- hit tests against the painted pixels -------------------------------------------------------------

struct THitTally {
  int Wrong = 0;    // pixels whose centre hits and is not painted, or is painted and does not hit
  int Painted = 0;  // painted pixels
  int Checked = 0;  // pixels compared
};
// Compares the hit test at every pixel centre of the stage with the stage's painted pixels (one
// screenshot). With SkipEdges, pixels whose hit changes within a quarter pixel of the centre are left
// out, for outlines the rasterizer may round either way.
THitTally HitAgainstPaint(TStage& Stage, fmx::TControl* S, bool SkipEdges = false);

// --- form files ----------------------------------------------------------------------------------------

inline std::string Text(rtl::TComponent* C) { return fmx::ComponentToText(C); }
// The text has a property line of the root object that starts with Line, or is exactly Line.
inline bool Has(const std::string& T, const std::string& Line) { return T.find("\n  " + Line) != std::string::npos; }
inline bool HasLine(const std::string& T, const std::string& Line) {
  return T.find("\n  " + Line + "\n") != std::string::npos;
}
inline bool HasName(const std::string& T, const std::string& Name) {
  return T.find("\n  " + Name + " = ") != std::string::npos;
}
// Every published, streamed value of an object tree as "Path = text", for comparing two objects.
std::map<std::string, std::string> PublishedValues(rtl::TObject* O);
// Writes S to a form file, reads it back and expects the same published values and the same text;
// returns the text.
std::string ExpectRoundTrip(sharvel::TSharvelShape* S);

// Every class this build registers, plus the test outline, for the tests that run over all of them.
std::vector<rtl::TClass> AllShapeClasses();

}  // namespace shapetest
