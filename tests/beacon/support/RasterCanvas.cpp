#include "beacon/support/RasterCanvas.h"

#include <array>
#include <memory>

#include "beacon/support/RecordingCanvas.h"

namespace wardling::test {

void TRasterCanvas::BeginScene(const rtl::IPtr<ILayer>& ALayer) {
  if (!ALayer || ALayer->GetCanvasType() != FMXLayerCanvasType) return;
  auto* Layer = dynamic_cast<TRasterLayer*>(ALayer->GetObject());
  if (!Layer) return;
  EndScene();
  FLayer = Layer;
  FPainter = new gfx::TPainter(Layer->Image());
}

void TRasterCanvas::EndScene() {
  delete FPainter;
  FPainter = nullptr;
  FLayer = nullptr;
}

rtl::IPtr<IPolygon> TRasterCanvas::CreatePolygon() { return rtl::NewAs<IPolygon, TRecordingPolygon>(); }

rtl::IPtr<IBitmap> TRasterCanvas::CreateBitmap(const std::string& AFileName, const std::string& AnImageName) {
  rtl::IPtr<IBitmap> B = rtl::NewAs<IBitmap, TRecordingBitmap>();
  if (AFileName.empty()) return B;
  return B->LoadFromFile(AFileName, AnImageName) ? B : nullptr;
}

void TRasterCanvas::SetFillColor(TAlphaColor AColor, float AnOpacity) {
  FFillColor = AColor;
  FOpacity = AnOpacity;
}

void TRasterCanvas::SetStrokeColor(TAlphaColor AColor, float AnOpacity) {
  FStrokeColor = AColor;
  FOpacity = AnOpacity;
}

void TRasterCanvas::SetStrokePattern(TStrokePattern APattern) {
  const double W = FStroke.Width;
  switch (APattern) {
    case TStrokePattern::Solid: FStroke.Dashes.clear(); break;
    case TStrokePattern::Dots: FStroke.Dashes = {W, W}; break;
    case TStrokePattern::Dash: FStroke.Dashes = {3 * W, W}; break;
  }
}

void TRasterCanvas::BeginPath(bool AStroke, bool AFill) {
  FPath.Clear();
  FPathStroke = AStroke;
  FPathFill = AFill;
}

void TRasterCanvas::MoveTo(const rtl::TPointF& APoint) {
  const rtl::TPointF P = APoint * FMatrix;
  FPath.MoveTo(P.X, P.Y);
}

void TRasterCanvas::LineTo(const rtl::TPointF& APoint) {
  const rtl::TPointF P = APoint * FMatrix;
  FPath.LineTo(P.X, P.Y);
}

void TRasterCanvas::CubicBezierTo(const rtl::TPointF& AControl1, const rtl::TPointF& AControl2,
                                  const rtl::TPointF& AnEnd) {
  const rtl::TPointF A = AControl1 * FMatrix, B = AControl2 * FMatrix, C = AnEnd * FMatrix;
  FPath.CurveTo(A.X, A.Y, B.X, B.Y, C.X, C.Y);
}

void TRasterCanvas::EndPath() {
  if (FPathFill) Fill(FPath);
  if (FPathStroke) Stroke(FPath);
}

void TRasterCanvas::Fill(const gfx::TPath& APath) {
  if (FPainter) FPainter->Fill(APath, gfx::TPaint::Solid(FFillColor), gfx::TFillRule::NonZero, FOpacity);
}

void TRasterCanvas::Stroke(const gfx::TPath& APath) {
  if (FPainter) FPainter->Stroke(APath, FStroke, gfx::TPaint::Solid(FStrokeColor), FOpacity);
}

void TRasterCanvas::Clear(TAlphaColor AColor) {
  if (FPainter) FPainter->Clear(AColor);
}

gfx::TPath TRasterCanvas::RectPath(const rtl::TRectF& ARect) const {
  gfx::TPath P;
  const rtl::TPointF C[4] = {ARect.TopLeft() * FMatrix, rtl::TPointF(ARect.Right, ARect.Top) * FMatrix,
                             ARect.BottomRight() * FMatrix, rtl::TPointF(ARect.Left, ARect.Bottom) * FMatrix};
  P.MoveTo(C[0].X, C[0].Y);
  for (int I = 1; I < 4; ++I) P.LineTo(C[I].X, C[I].Y);
  P.Close();
  return P;
}

gfx::TPath TRasterCanvas::EllipsePath(const rtl::TRectF& ARect) const {
  std::array<rtl::TPointF, 13> Pts;
  GenerateCircleWithBeziers(ARect, FMatrix, Pts);
  gfx::TPath P;
  P.MoveTo(Pts[0].X, Pts[0].Y);
  for (int I = 1; I < 13; I += 3) P.CurveTo(Pts[I].X, Pts[I].Y, Pts[I + 1].X, Pts[I + 1].Y, Pts[I + 2].X, Pts[I + 2].Y);
  P.Close();
  return P;
}

gfx::TPath TRasterCanvas::PolygonPath(const rtl::IPtr<IPolygon>& APolygon) const {
  gfx::TPath P;
  for (int32_t I = 0; I < APolygon->GetPointCount(); ++I) {
    const rtl::TPointF Q = APolygon->GetPointAt(I) * FMatrix;
    I == 0 ? P.MoveTo(Q.X, Q.Y) : P.LineTo(Q.X, Q.Y);
  }
  return P;
}

void TRasterCanvas::DrawText(const std::string& AText, const rtl::TPointF& APosition) {
  if (!FPainter) return;
  const gfx::TFont Font;
  const gfx::TTextExtents E = FPainter->MeasureText(AText, Font);
  const rtl::TPointF P = APosition * FMatrix;
  FPainter->DrawText(P.X, P.Y + E.Ascent, AText, Font, gfx::TPaint::Solid(FFillColor), FOpacity);
}

void TRasterCanvas::DrawLine(const rtl::TPointF& AFirst, const rtl::TPointF& ASecond) {
  const rtl::TPointF A = AFirst * FMatrix, B = ASecond * FMatrix;
  gfx::TPath P;
  P.MoveTo(A.X, A.Y);
  P.LineTo(B.X, B.Y);
  Stroke(P);
}

void TRasterCanvas::DrawRectangle(const rtl::TRectF& ARect) {
  const gfx::TPath P = RectPath(ARect);
  Fill(P);
  Stroke(P);
}

void TRasterCanvas::DrawEllipse(const rtl::TRectF& ARect) {
  const gfx::TPath P = EllipsePath(ARect);
  Fill(P);
  Stroke(P);
}

void TRasterCanvas::DrawPolygon(const rtl::IPtr<IPolygon>& APolygon) {
  if (!APolygon || APolygon->GetCanvasType() != PolygonCanvasType) return;
  const gfx::TPath P = PolygonPath(APolygon);
  Fill(P);
  Stroke(P);
}

void TRasterCanvas::StrokeRectangle(const rtl::TRectF& ARect) { Stroke(RectPath(ARect)); }

void TRasterCanvas::StrokePolygon(const rtl::IPtr<IPolygon>& APolygon) {
  if (APolygon && APolygon->GetCanvasType() == PolygonCanvasType) Stroke(PolygonPath(APolygon));
}

void TRasterCanvas::StrokeEllipse(const rtl::TRectF& ARect) { Stroke(EllipsePath(ARect)); }
void TRasterCanvas::FillEllipse(const rtl::TRectF& ARect) { Fill(EllipsePath(ARect)); }
void TRasterCanvas::FillRect(const rtl::TRectF& ARect) { Fill(RectPath(ARect)); }

rtl::TRectF TRasterCanvas::MeasureString(const std::string& AText) {
  gfx::TImage Scratch(1, 1);
  gfx::TPainter P(Scratch);
  const gfx::TTextExtents E = P.MeasureText(AText, gfx::TFont());
  return {0, 0, static_cast<float>(E.Width), static_cast<float>(E.Height())};
}

}  // namespace wardling::test
