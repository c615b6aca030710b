/*
 * Draws shapes, text and pictures onto a gfx image, and holds the bitmap class that owns such an
 * image. Shape calls build a path and pass it with its bounds to Fill or Stroke, which ask the
 * brush for a paint and hand the work to the gfx painter. The canvas keeps its own matrix,
 * brushes, font and state stack while the painter keeps a transform and a stack beside them, so
 * the two must change together. A bitmap creates its canvas on first request and drops it when its
 * image is replaced.
 */
#include <algorithm>
#include <cmath>
#include <sstream>

#include "CornerShapes.h"
#include "fmx/Graphics.h"
#include "rtl/Exceptions.h"
#include "rtl/Streams.h"

namespace fmx {

namespace {
gfx::TAffine ToAffine(const rtl::TMatrix& M) { return {M.m11, M.m12, M.m21, M.m22, M.m31, M.m32}; }

TRectF Normalized(const TRectF& R) {
  TRectF N = R;
  N.Normalize();
  return N;
}

// NaN gives 0: a comparison with NaN is false, so it must fail the lower test, not pass both.
float Clamp01(float V) { return !(V >= 0) ? 0 : (V > 1 ? 1 : V); }
}  // namespace

// A brush's gradient holds a handler bound to the brush's address. FStates keeps each state behind
// a pointer, so the brushes do not move when the stack grows.
struct TCanvas::TState {
  rtl::TMatrix Matrix;
  TBrush Fill;
  TStrokeBrush Stroke;
  TFont Font;
};

OV_DEFINE_CLASS(TCanvas, "FMX.Graphics") {}

// Target is referenced, not copied, and must outlive the canvas.
TCanvas::TCanvas(gfx::TImage& Target)
    : FTarget(&Target), FPainter(std::make_unique<gfx::TPainter>(Target)),
      FFill(std::make_unique<TBrush>(TBrushKind::Solid, TAlphaColors::White)),
      FStroke(std::make_unique<TStrokeBrush>(TBrushKind::Solid, TAlphaColors::Black)),
      FFont(std::make_unique<TFont>()) {}

TCanvas::~TCanvas() = default;

bool TCanvas::BeginScene() {
  // The outermost scene alone resets: states left over from an unbalanced earlier scene are
  // unwound, then the matrix starts from identity. A nested call keeps the caller's matrix.
  if (FSceneCount++ == 0) {
    while (!FStates.empty()) RestoreState();
    SetMatrix(rtl::TMatrix::Identity());
  }
  return true;
}

void TCanvas::EndScene() {
  // Surplus calls are ignored, so the count cannot go negative and make a later BeginScene skip
  // its reset.
  if (FSceneCount > 0) --FSceneCount;
}

void TCanvas::ApplyMatrix() { FPainter->SetTransform(ToAffine(FMatrix)); }

void TCanvas::SetMatrix(const rtl::TMatrix& M) {
  FMatrix = M;
  ApplyMatrix();
}

// M goes in front, so it acts on points before the current matrix. With a current shift of 10 and
// M scaling by 2, x = 3 becomes 6 and then 16.
void TCanvas::MultiplyMatrix(const rtl::TMatrix& M) { SetMatrix(M * FMatrix); }

// The clip is not part of TState and lives in the painter. Each push therefore has a matching
// painter Save, and both stacks must stay equally deep.
void TCanvas::SaveState() {
  auto S = std::make_unique<TState>();
  S->Matrix = FMatrix;
  S->Fill.Assign(FFill.get());
  S->Stroke.Assign(FStroke.get());
  S->Font.Assign(FFont.get());
  FStates.push_back(std::move(S));
  FPainter->Save();
}

void TCanvas::RestoreState() {
  if (FStates.empty()) return;
  // S refers to the top entry, so everything is copied out before pop_back destroys it. Assigning
  // into the existing brushes keeps their addresses and handlers.
  TState& S = *FStates.back();
  FFill->Assign(&S.Fill);
  FStroke->Assign(&S.Stroke);
  FFont->Assign(&S.Font);
  FMatrix = S.Matrix;
  FStates.pop_back();
  FPainter->Restore();
  ApplyMatrix();
}

void TCanvas::IntersectClipRect(const TRectF& ARect) {
  const TRectF R = Normalized(ARect);
  FPainter->ClipRect(R.Left, R.Top, R.Width(), R.Height());
}

void TCanvas::Clear(TAlphaColor Color) { FPainter->Clear(Color); }

// Bounds positions gradient and bitmap paints. Even-odd filling turns a figure nested inside
// another into a hole.
void TCanvas::Fill(const gfx::TPath& P, const TRectF& Bounds, float AOpacity, const TBrush* ABrush) {
  gfx::TPaint Paint;
  if (!ABrush || !ABrush->ToPaint(Bounds, Paint)) return;
  FPainter->Fill(P, Paint, gfx::TFillRule::EvenOdd, Clamp01(AOpacity));
}

void TCanvas::Stroke(const gfx::TPath& P, const TRectF& Bounds, float AOpacity, const TStrokeBrush* AStroke) {
  gfx::TPaint Paint;
  if (!AStroke || AStroke->GetThickness() <= 0 || !AStroke->ToPaint(Bounds, Paint)) return;
  FPainter->Stroke(P, AStroke->ToStyle(), Paint, Clamp01(AOpacity));
}

void TCanvas::FillPath(const TPathData& APath, float AOpacity, const TBrush* ABrush) {
  gfx::TPath P;
  APath.ToGfx(P);
  Fill(P, APath.GetBounds(), AOpacity, ABrush);
}

void TCanvas::DrawPath(const TPathData& APath, float AOpacity, const TStrokeBrush* AStroke) {
  gfx::TPath P;
  APath.ToGfx(P);
  Stroke(P, APath.GetBounds(), AOpacity, AStroke);
}

void TCanvas::DrawLine(const TPointF& P1, const TPointF& P2, float AOpacity, const TStrokeBrush* AStroke) {
  gfx::TPath P;
  P.MoveTo(P1.X, P1.Y);
  P.LineTo(P2.X, P2.Y);
  Stroke(P, TRectF(P1, P2, true), AOpacity, AStroke);
}

// The last point is not joined to the first, so the outline stays open unless the caller repeats
// that point.
void TCanvas::DrawPolygon(const TPolygon& Points, float AOpacity) {
  if (Points.empty()) return;
  gfx::TPath P;
  for (size_t I = 0; I < Points.size(); ++I) I == 0 ? P.MoveTo(Points[I].X, Points[I].Y) : P.LineTo(Points[I].X, Points[I].Y);
  TRectF Bounds(Points[0], Points[0], true);
  for (const TPointF& Q : Points) Bounds = TRectF(std::min(Bounds.Left, Q.X), std::min(Bounds.Top, Q.Y),
                                                 std::max(Bounds.Right, Q.X), std::max(Bounds.Bottom, Q.Y));
  Stroke(P, Bounds, AOpacity, FStroke.get());
}

void TCanvas::FillRect(const TRectF& ARect, float XRadius, float YRadius, TCorners ACorners, float AOpacity,
                       const TBrush* ABrush, TCornerType ACornerType) {
  TPathData D;
  D.AddRectangle(Normalized(ARect), XRadius, YRadius, ACorners, ACornerType);
  FillPath(D, AOpacity, ABrush);
}

void TCanvas::DrawRect(const TRectF& ARect, float XRadius, float YRadius, TCorners ACorners, float AOpacity,
                       const TStrokeBrush* AStroke, TCornerType ACornerType) {
  TPathData D;
  D.AddRectangle(Normalized(ARect), XRadius, YRadius, ACorners, ACornerType);
  DrawPath(D, AOpacity, AStroke);
}

void TCanvas::DrawRectSides(const TRectF& ARect, float XRadius, float YRadius, TCorners ACorners, float AOpacity,
                            TSides ASides, const TStrokeBrush* AStroke, TCornerType ACornerType) {
  if (ASides == AllSides) return DrawRect(ARect, XRadius, YRadius, ACorners, AOpacity, AStroke, ACornerType);
  // With the all and none cases gone, some drawn side must follow an undrawn one, so the search
  // for First below ends.
  if (ASides.IsEmpty()) return;
  using namespace corners;
  const TRectF R = Normalized(ARect);
  float XR = XRadius, YR = YRadius;
  LimitRadii(R, XR, YR);
  TCornerGeom G[4];
  RectCorners(R, XR, YR, G);
  const TSide Sides[4] = {TSide::Top, TSide::Right, TSide::Bottom, TSide::Left};
  // Adding 4 lets callers ask for side -1, which is Left. Side S runs from corner S to corner S +
  // 1, so corner C lies between sides C - 1 and C.
  auto Drawn = [&](int Side) { return ASides.Contains(Sides[(Side + 4) % 4]); };
  auto CornerDrawn = [&](int C) { return XR > 0 && ACorners.Contains(G[C % 4].Which) && Drawn(C - 1) && Drawn(C); };
  // Start on a drawn side that follows an undrawn one, so every run is one open figure.
  int First = 0;
  while (!(Drawn(First) && !Drawn(First - 1))) ++First;
  TPathData D;
  bool Open = false;
  for (int N = 0; N < 4; ++N) {
    // For Top and Left, First is 3: Left runs from corner 3 to corner 0 and Top follows it.
    // Starting at Top would split the pair at their shared corner.
    const int S = (First + N) % 4, Before = S, After = (S + 1) % 4;
    if (!Drawn(S)) {
      Open = false;
      continue;
    }
    // Next to a corner shape the side starts where that shape ends (Out); without one it starts at
    // the plain corner point K.
    if (!Open) D.MoveTo(CornerDrawn(Before) ? G[Before].Out : G[Before].K);
    D.LineTo(CornerDrawn(After) ? G[After].In : G[After].K);
    Open = CornerDrawn(After);
    if (Open) AddCornerShape(D, G[After], ACornerType);
  }
  DrawPath(D, AOpacity, AStroke);
}

void TCanvas::FillEllipse(const TRectF& ARect, float AOpacity, const TBrush* ABrush) {
  TPathData D;
  D.AddEllipse(ARect);
  D.ClosePath();
  FillPath(D, AOpacity, ABrush);
}

void TCanvas::DrawEllipse(const TRectF& ARect, float AOpacity, const TStrokeBrush* AStroke) {
  TPathData D;
  D.AddEllipse(ARect);
  D.ClosePath();
  DrawPath(D, AOpacity, AStroke);
}

void TCanvas::FillArc(const TPointF& Center, const TPointF& Radius, float StartAngle, float SweepAngle,
                      float AOpacity, const TBrush* ABrush) {
  TPathData D;
  // Starting at the centre and closing gives a pie slice; DrawArc leaves out both steps and
  // strokes just the curve.
  D.MoveTo(Center);
  D.AddArc(Center, Radius, StartAngle, SweepAngle);
  D.ClosePath();
  FillPath(D, AOpacity, ABrush);
}

void TCanvas::DrawArc(const TPointF& Center, const TPointF& Radius, float StartAngle, float SweepAngle,
                      float AOpacity, const TStrokeBrush* AStroke) {
  TPathData D;
  D.AddArc(Center, Radius, StartAngle, SweepAngle);
  DrawPath(D, AOpacity, AStroke);
}

bool PathContainsPoint(const TPathData& APath, const TPointF& APoint) {
  gfx::TPath P;
  APath.ToGfx(P);
  // Uses the same even-odd rule as TCanvas::Fill, so a point in a hole counts as outside. APoint
  // is in path coordinates; no canvas matrix is applied.
  return gfx::PathContains(P, APoint.X, APoint.Y, gfx::TFillRule::EvenOdd);
}

bool TCanvas::PtInPath(const TPointF& APoint, const TPathData& APath) const { return PathContainsPoint(APath, APoint); }

void TCanvas::FillText(const TRectF& ARect, const std::string& AText, bool WordWrap, float AOpacity,
                       TTextAlign ATextAlign, TTextAlign AVTextAlign) {
  const gfx::TFont Font = FFont->ToGfx();
  const TRectF R = Normalized(ARect);
  std::vector<std::string> Lines;
  std::istringstream In(AText);
  for (std::string Para; std::getline(In, Para);) {
    if (!WordWrap) {
      Lines.push_back(Para);
      continue;
    }
    std::istringstream Words(Para);
    std::string Line;
    for (std::string W; Words >> W;) {
      std::string Try = Line.empty() ? W : Line + " " + W;
      // Greedy wrapping: a word that would overflow starts the next line. A single word wider than
      // the rectangle stays whole on its own line and is cut by the clip.
      if (!Line.empty() && FPainter->MeasureText(Try, Font).Width > R.Width()) {
        Lines.push_back(Line);
        Line = W;
      } else {
        Line = Try;
      }
    }
    Lines.push_back(Line);
  }
  if (Lines.empty()) return;
  const gfx::TTextExtents E = FPainter->MeasureText("Ag", Font);
  const double LineH = E.Height(), Total = LineH * Lines.size();
  // Three lines of 20 in a height of 100 total 60, so centred text starts 20 below the top.
  double Y = AVTextAlign == TTextAlign::Leading    ? R.Top
             : AVTextAlign == TTextAlign::Trailing ? R.Bottom - Total
                                                   : R.Top + (R.Height() - Total) / 2;
  gfx::TPaint Paint;
  if (!FFill->ToPaint(R, Paint)) return;
  FPainter->Save();
  FPainter->ClipRect(R.Left, R.Top, R.Width(), R.Height());
  for (const std::string& L : Lines) {
    const double W = FPainter->MeasureText(L, Font).Width;
    const double X = ATextAlign == TTextAlign::Leading    ? R.Left
                     : ATextAlign == TTextAlign::Trailing ? R.Right - W
                                                          : R.Left + (R.Width() - W) / 2;
    FPainter->DrawText(X, Y + E.Ascent, L, Font, Paint, Clamp01(AOpacity));
    Y += LineH;
  }
  FPainter->Restore();
}

float TCanvas::TextWidth(const std::string& AText) {
  return static_cast<float>(FPainter->MeasureText(AText, FFont->ToGfx()).Width);
}

float TCanvas::TextHeight(const std::string& AText) {
  return static_cast<float>(FPainter->MeasureText(AText, FFont->ToGfx()).Height());
}

void TCanvas::DrawBitmap(const TBitmap& ABitmap, const TRectF& SrcRect, const TRectF& DstRect, float AOpacity) {
  const TRectF S = Normalized(SrcRect), D = Normalized(DstRect);
  if (ABitmap.IsEmpty() || S.Width() <= 0 || S.Height() <= 0 || D.Width() <= 0 || D.Height() <= 0) return;
  FPainter->Save();
  // The clip is set under the canvas matrix, before the transform switches to picture coordinates.
  // It hides what lies outside SrcRect, because DrawImage is given the whole picture.
  FPainter->ClipRect(D.Left, D.Top, D.Width(), D.Height());
  const double SX = D.Width() / S.Width(), SY = D.Height() / S.Height();
  // Maps S onto D. For S from x = 10 to 30 and D from 0 to 40, SX is 2 and the shift is -20, so 10
  // lands on 0 and 30 on 40.
  const gfx::TAffine Place{SX, 0, 0, SY, D.Left - S.Left * SX, D.Top - S.Top * SY};
  FPainter->SetTransform(Place.Then(ToAffine(FMatrix)));
  FPainter->DrawImage(ABitmap.Image(), 0, 0, Clamp01(AOpacity));
  FPainter->Restore();
}

// --- TBitmap ---------------------------------------------------------------------------------------

OV_DEFINE_CLASS(TBitmap, "FMX.Graphics") {}

TBitmap::TBitmap(int AWidth, int AHeight) : FImage(AWidth, AHeight) {}

TBitmap::~TBitmap() = default;

void TBitmap::Assign(rtl::TPersistent* Source) {
  auto* B = dynamic_cast<TBitmap*>(Source);
  if (!B) return rtl::TPersistent::Assign(Source);
  if (B == this) return;
  // The canvas was built on the old image, so it goes first. A pointer obtained from Canvas() is
  // no longer valid after this, nor after SetSize or a successful load.
  FCanvas.reset();
  FImage = B->FImage;
}

void TBitmap::SetSize(int AWidth, int AHeight) {
  FCanvas.reset();
  FImage = gfx::TImage(AWidth, AHeight);
}

void TBitmap::Clear(TAlphaColor Color) { FImage.Clear(Color); }

TCanvas* TBitmap::Canvas() {
  if (!FCanvas) FCanvas = std::make_unique<TCanvas>(FImage);
  return FCanvas.get();
}

void TBitmap::LoadFromFile(const std::string& FileName) {
  // Decoded into a local first: if that throws, the bitmap and its canvas are unchanged.
  gfx::TImage I = gfx::TImage::LoadPNG(FileName);
  FCanvas.reset();
  FImage = std::move(I);
}

void TBitmap::LoadFromStream(rtl::TStream* AStream) {
  if (!AStream) throw rtl::EInOutError("No stream to read a bitmap from");
  const int64_t Left = AStream->GetSize() - AStream->GetPosition();
  std::string Bytes;
  if (Left > 0) {
    // A size the stream cannot hold is refused rather than allocated; the decoder refuses the rest.
    if (Left > (int64_t{1} << 31)) throw rtl::EInOutError("The bitmap stream is too large");
    Bytes.resize(static_cast<size_t>(Left));
    // Trims the buffer to the bytes actually read, in case the stream delivers fewer than its size
    // promised.
    Bytes.resize(static_cast<size_t>(AStream->Read(Bytes.data(), Left)));
  }
  gfx::TImage I = gfx::TImage::DecodePNG(Bytes);
  FCanvas.reset();
  FImage = std::move(I);
}

}  // namespace fmx
