/*
 * Draws shapes, text and bitmaps into the image of a raster layer, so that tests can look at real
 * pixels. BeginScene makes a painter for the layer and EndScene frees it; drawing outside that
 * pair does nothing. Each shape is first turned into a path whose points are already mapped
 * through FMatrix, then handed to Fill and Stroke, which apply the current colour, bitmap, stroke
 * style and opacity. That state belongs to the canvas and not to the scene, so it carries over
 * from one scene to the next.
 */
#include "beacon/support/RasterCanvas.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "beacon/support/RecordingCanvas.h"
#include "rtl/Streams.h"

namespace wardling::test {

// A failed load empties the image, so pixels from an earlier load don't survive it. Exceptions
// derived from std::exception become a false result.
bool TRasterBitmap::LoadFromFile(const std::string& AFileName, const std::string&) {
  try {
    FImage = gfx::TImage::LoadPNG(AFileName);
    return true;
  } catch (const std::exception&) {
    FImage = gfx::TImage();
    return false;
  }
}

bool TRasterBitmap::LoadFromStream(rtl::TStream* AStream, const std::string& AnImageName) {
  // Takes what is left from the stream's current position, not the whole stream.
  std::string Bytes(static_cast<size_t>(AStream->GetSize() - AStream->GetPosition()), '\0');
  AStream->Read(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  // The process id keeps test processes running side by side apart. Loads within one process share
  // the name, so they must not overlap.
  const std::string File = "/tmp/raster_bitmap_" + std::to_string(::getpid()) + ".png";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before LoadFromFile opens it.
  std::ofstream(File, std::ios::binary) << Bytes;
  const bool Loaded = LoadFromFile(File, AnImageName);
  std::remove(File.c_str());
  return Loaded;
}

rtl::TRectF TRasterBitmap::GetLocalRect() {
  return {0, 0, static_cast<float>(FImage.Width()), static_cast<float>(FImage.Height())};
}

// A null layer or one of another kind is ignored and leaves a scene already open as it was.
void TRasterCanvas::BeginScene(const rtl::IPtr<ILayer>& ALayer) {
  if (!ALayer || ALayer->GetCanvasType() != FMXLayerCanvasType) return;
  auto* Layer = dynamic_cast<TRasterLayer*>(ALayer->GetObject());
  if (!Layer) return;
  // Frees the painter of a scene still open before its pointer is overwritten below.
  EndScene();
  // Holding the layer keeps its image alive for as long as the painter draws into it.
  FLayer = Layer;
  FPainter = new gfx::TPainter(Layer->Image());
}

void TRasterCanvas::EndScene() {
  // The painter goes before the layer whose image it uses. With no scene open this deletes null,
  // which does nothing.
  delete FPainter;
  FPainter = nullptr;
  FLayer = nullptr;
}

rtl::IPtr<IPolygon> TRasterCanvas::CreatePolygon() { return rtl::NewAs<IPolygon, TRecordingPolygon>(); }

rtl::IPtr<IBitmap> TRasterCanvas::CreateBitmap(const std::string& AFileName, const std::string& AnImageName) {
  rtl::IPtr<IBitmap> B = rtl::NewAs<IBitmap, TRasterBitmap>();
  // An empty name gives an empty bitmap to be loaded later; a file that fails to load gives null
  // instead.
  if (AFileName.empty()) return B;
  return B->LoadFromFile(AFileName, AnImageName) ? B : nullptr;
}

void TRasterCanvas::SetFillBitmap(const rtl::IPtr<IBitmap>& ABitmap, float AnOpacity) {
  FOpacity = AnOpacity;
  if (!ABitmap || ABitmap->GetCanvasType() != BitmapCanvasType) return;
  // The type number alone doesn't prove the class, and Fill needs the image that TRasterBitmap
  // holds, so the cast decides. A refused bitmap leaves the previous fill in place.
  if (auto* B = dynamic_cast<TRasterBitmap*>(ABitmap->GetObject())) FFillBitmap = B;
}

void TRasterCanvas::SetFillColor(TAlphaColor AColor, float AnOpacity) {
  // Fill prefers a bitmap to the colour, so the colour takes effect only once the bitmap is
  // dropped.
  FFillBitmap = nullptr;
  FFillColor = AColor;
  FOpacity = AnOpacity;
}

void TRasterCanvas::SetStrokeColor(TAlphaColor AColor, float AnOpacity) {
  FStrokeColor = AColor;
  FOpacity = AnOpacity;
}

// Dash lengths are fixed from the width at the time of the call, so the width must be set first.
// With width 2, Dots gives 2 on and 2 off, and Dash gives 6 on and 2 off.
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
  // Points are mapped as they are added, so changing the matrix in the middle of a path affects
  // only later points.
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
  // The fill comes first so that the stroke lies on top of it.
  if (FPathFill) Fill(FPath);
  if (FPathStroke) Stroke(FPath);
}

void TRasterCanvas::Fill(const gfx::TPath& APath) {
  if (FPainter && FFillBitmap && !FFillBitmap->Image().IsEmpty()) {
    // Stretched over the bounds of the area, each pixel centre inside taking the image's pixel there.
    double L = 1e30, T = 1e30, R = -1e30, B = -1e30;
    for (const gfx::TPath::TElement& E : APath.Elements()) {
      // A curve has three points, a close none, and the other kinds one. Control points count too,
      // so the bounds can be larger than the visible curve.
      const int N = E.Kind == gfx::TPath::TKind::CurveTo ? 3 : E.Kind == gfx::TPath::TKind::Close ? 0 : 1;
      for (int I = 0; I < N; ++I) {
        L = std::min(L, E.X[I]), R = std::max(R, E.X[I]);
        T = std::min(T, E.Y[I]), B = std::max(B, E.Y[I]);
      }
    }
    gfx::TImage& Target = FPainter->Target();
    const gfx::TImage& Source = FFillBitmap->Image();
    // Flat bounds would divide by zero below. A path without points keeps its inverted starting
    // bounds and also stops here.
    if (R <= L || B <= T) return;
    for (int Y = std::max(0, static_cast<int>(T)); Y < std::min(Target.Height(), static_cast<int>(B) + 1); ++Y)
      for (int X = std::max(0, static_cast<int>(L)); X < std::min(Target.Width(), static_cast<int>(R) + 1); ++X) {
        if (!gfx::PathContains(APath, X + 0.5, Y + 0.5, gfx::TFillRule::NonZero)) continue;
        // Picks the nearest source pixel without smoothing. With L = 10, R = 14 and a source 2
        // wide, X = 11 gives 0.75, column 0, and X = 12 gives 1.25, column 1. The clamp keeps
        // rounding at the edges inside the image.
        const int SX = std::clamp(static_cast<int>((X + 0.5 - L) / (R - L) * Source.Width()), 0, Source.Width() - 1);
        const int SY = std::clamp(static_cast<int>((Y + 0.5 - T) / (B - T) * Source.Height()), 0, Source.Height() - 1);
        Target.SetPixel(X, Y, Source.Pixel(SX, SY));
      }
    return;
  }
  if (FPainter) FPainter->Fill(APath, gfx::TPaint::Solid(FFillColor), gfx::TFillRule::NonZero, FOpacity);
}

void TRasterCanvas::Stroke(const gfx::TPath& APath) {
  if (FPainter) FPainter->Stroke(APath, FStroke, gfx::TPaint::Solid(FStrokeColor), FOpacity);
}

void TRasterCanvas::Clear(TAlphaColor AColor) {
  if (FPainter) FPainter->Clear(AColor);
}

// Maps all four corners separately, so a rotating or skewing matrix gives the right four-sided
// shape rather than an upright box.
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
  // One start point and four curves of three points each make 13. They are already mapped, since
  // the generator receives FMatrix; the loop starts curves at 1, 4, 7 and 10.
  std::array<rtl::TPointF, 13> Pts;
  GenerateCircleWithBeziers(ARect, FMatrix, Pts);
  gfx::TPath P;
  P.MoveTo(Pts[0].X, Pts[0].Y);
  for (int I = 1; I < 13; I += 3) P.CurveTo(Pts[I].X, Pts[I].Y, Pts[I + 1].X, Pts[I + 1].Y, Pts[I + 2].X, Pts[I + 2].Y);
  P.Close();
  return P;
}

// The path is left open, so a stroke has no edge from the last point back to the first unless the
// polygon repeats it. The callers check for null beforehand.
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
  // The given position is the top of the text, so the ascent is added to reach the baseline. Only
  // the position is mapped; the matrix doesn't scale or turn the letters.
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
  // Measuring needs a painter but no scene, so a one-pixel image serves. The default font matches
  // the one in DrawText, which keeps both in agreement.
  gfx::TImage Scratch(1, 1);
  gfx::TPainter P(Scratch);
  const gfx::TTextExtents E = P.MeasureText(AText, gfx::TFont());
  return {0, 0, static_cast<float>(E.Width), static_cast<float>(E.Height())};
}

}  // namespace wardling::test
